#!/usr/bin/env bash
# An Ardour session saved with the earlier LV2 (fixtures/earlier-lv2-session:
# "04: Sub-Harmonic Bass Titan" chosen, Dry/Wet then set to 70 %), whose state
# held every value and whose controls held none, opened in Ardour 7 headless
# with the built bundle. Its sound must survive: the plug-in keeps the
# session's values although Ardour's controls stand at their defaults, and
# the state Ardour saves again holds exactly those values, so that the
# re-saved session opens with them too.
#
# Usage: ardour_reopens_a_session_of_the_earlier_lv2.sh LV2_BUNDLE SESSION_SCRIPT FIXTURE
set -u

bundle="$1"
session_script="$2"
fixture="$3"

for tool in ardour7-lua python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no bundle at $bundle"; exit 1; }

work=$(mktemp -d)
ardour_pid=""
cleanup() {
    [ -n "$ardour_pid" ] && kill -KILL "$ardour_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"

# Opens, reads and saves the session in `$1` once. ardour7-lua sometimes aborts
# with heap corruption at teardown, after its work is done; done.txt is the
# script's last step, so such an abort is Ardour's own.
reopen() {
    rm -f "$1/done.txt"
    ORRELIN_SESSION_DIR="$1" ORRELIN_SESSION_NAME=earlier ardour7-lua "$session_script" >"$work/ardour.log" 2>&1 &
    ardour_pid=$!
    local ticks=240
    while kill -0 "$ardour_pid" 2>/dev/null && [ ! -f "$1/done.txt" ] && [ "$ticks" -gt 0 ]; do
        sleep 0.5
        ticks=$((ticks - 1))
    done
    sleep 2
    kill -KILL "$ardour_pid" 2>/dev/null
    wait "$ardour_pid" 2>/dev/null
    ardour_pid=""
    [ -f "$1/done.txt" ]
}

# The parameters of the plug-in's newest saved state, "id value" lines, from
# the state block (JUCE's base64) under its session key.
saved_values() {
    local state
    state=$(find "$1/plugins" -name state.ttl -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2)
    python3 - "$state" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
match = re.search(r'orrelin:Session> "(\d+)\.([^"]*)"', text)
if not match:
    sys.exit("the saved state holds no session block")
size, body = int(match.group(1)), match.group(2)
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
block, bit = bytearray(size), 0
for c in body:
    v = alphabet.index(c)
    for i in range(6):
        if bit >= size * 8:
            break
        if v >> i & 1:
            block[bit // 8] |= 1 << bit % 8
        bit += 1
for id_, value in re.findall(r'<PARAM id="([^"]+)" value="([^"]+)"', block[8:].decode()):
    print(id_, value)
PY
}

failures=0
fail() { echo "$*"; failures=1; }
expect_saved() { # session folder, id, value, when
    local got
    got=$(saved_values "$1" | awk -v id="$2" '$1 == id { print $2 }')
    awk -v a="$got" -v b="$3" 'BEGIN { exit !(a != "" && a + 0 == b + 0) }' ||
        fail "$4: the saved state holds $2 = '${got:-nothing}', not $3"
}

session="$work/session"
cp -R "$fixture" "$session"
for when in "opened and saved again" "the re-saved session opened and saved"; do
    attempt=1
    until reopen "$session"; do
        [ "$attempt" -lt 3 ] || { echo "$when: Ardour failed three times:"; tail -20 "$work/ardour.log"; exit 1; }
        attempt=$((attempt + 1))
    done
    # Program 4's octave down and darker tank, and the mix set after it.
    expect_saved "$session" pitch_ratio 0.5 "$when"
    expect_saved "$session" fb_damp_hz 4200 "$when"
    expect_saved "$session" dry_wet 70 "$when"
    # Ardour's controls never held the earlier session's values.
    grep -qP '^Pitch Ratio\t1$' "$session/controls.txt" ||
        fail "$when: Ardour's Pitch Ratio reads $(grep '^Pitch Ratio' "$session/controls.txt"), not its default"
done

[ "$failures" -eq 0 ] || exit 1
echo "the earlier session opens with program 4's values and 70 % wet, and keeps them when saved again:"
saved_values "$session" | grep -E '^(pitch_ratio|fb_damp_hz|dry_wet) '

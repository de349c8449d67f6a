#!/usr/bin/env bash
# Loads the built LV2 bundle into jalv, a real LV2 host, against a JACK server
# with the dummy backend (no sound card needed), and checks that jalv lists every
# parameter of the plug-in as a control and every program as a preset.
#
# Usage: jalv_lists_controls.sh LV2_BUNDLE PLUGIN_URI ORRELIN_RENDER
set -u

bundle="$1"
uri="$2"
renderer="$3"

for tool in jackd jack_wait jalv; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

work=$(mktemp -d)
jackd_pid=""
stop_jackd() {
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop_jackd EXIT

# A private server name and HOME keep this run apart from any other JACK user.
export HOME="$work"
export JACK_DEFAULT_SERVER="orrelin-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
# jalv finds plug-ins through lilv, which reads LV2_PATH.
LV2_PATH="$(dirname "$bundle")"
export LV2_PATH

# The server lives at most two minutes even if this script is killed.
timeout 120 jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!

if ! jack_wait --wait --timeout 20 >/dev/null 2>&1; then
    echo "jackd did not start:"
    cat "$work/jackd.log"
    exit 1
fi

# jalv reads its commands from stdin and quits at the end of it.
printf 'controls\npresets\n' | timeout 60 jalv -n "orrelin-test-$$" "$uri" >"$work/jalv.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "jalv failed with exit code $status:"
    cat "$work/jalv.log"
    exit 1
fi

failures=0
# Every parameter id the build knows must be a control of the hosted plug-in.
ids=$("$renderer" --list-params | awk 'NR > 1 { print $1 }')
[ "$(printf '%s\n' "$ids" | wc -l)" -eq 38 ] || { echo "the renderer lists no 38 parameters"; failures=1; }
for id in $ids; do
    if ! grep -Eq "^(> )?[A-Za-z0-9_]*_${id} = " "$work/jalv.log"; then
        echo "jalv lists no control for $id"
        failures=1
    fi
done

# Every program must be a preset, by name.
names=$("$renderer" --list-programs | awk -F '  +' 'NR > 1 && $3 != "User" { print $2 }')
[ "$(printf '%s\n' "$names" | wc -l)" -eq 12 ] || { echo "the renderer lists no 12 programs"; failures=1; }
while IFS= read -r name; do
    if ! grep -Fq "($name)" "$work/jalv.log"; then
        echo "jalv lists no preset \"$name\""
        failures=1
    fi
done <<<"$names"

if [ "$failures" -ne 0 ]; then
    echo "--- what jalv printed:"
    cat "$work/jalv.log"
    exit 1
fi
echo "jalv lists all 38 controls and 12 presets of $uri"

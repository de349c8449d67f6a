#!/usr/bin/env bash
# Ardour 7, a real DAW, hosts the built plug-in headless (ardour7-lua, Dummy
# backend: no sound card): a session with a stereo track holding a test phrase,
# Orrelin inserted on it, "03: Cascading Octave Shimmer" selected by name, and
# two exports. Checks:
# - with Dry/Wet at 0 the export is the phrase bit for bit;
# - with pitch ratio 2 all wet (detune and pitch drift off), the held tone's
#   dominant frequency doubles within 1 %, as it does in orrelin-render's
#   output with the same settings;
# - Ardour files the program as the bundle's own preset and shows the program's
#   values in its controls; for LV2, every parameter as a control with its range.
#
# Usage: ardour_hosts_orrelin.sh VST3|LV2 BUNDLE PLUGIN_URI ORRELIN_RENDER SESSION_SCRIPT
set -u

format="$1"
bundle="$2"
uri="$3"
renderer="$4"
session_script="$5"
preset="03: Cascading Octave Shimmer"
rate=48000
# 38 whole cycles in the program's 95 ms splice span: each splice keeps the
# tone's phase, so the shifted tone is one clean line at twice the frequency
# (other tones split it into lines a few hertz to either side).
tone_hz=400

ardour_libs=/usr/lib/ardour7
for tool in ardour7-lua sox; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$ardour_libs/ardour-vst3-scanner" ] || { echo "Ardour's VST3 scanner is missing"; exit 1; }
[ -d "$bundle" ] || { echo "no bundle at $bundle"; exit 1; }

work=$(mktemp -d)
ardour_pid=""
cleanup() {
    [ -n "$ardour_pid" ] && kill -KILL "$ardour_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$format: $*"; failures=1; }
failures=0

# A home of its own: Ardour's configuration, caches and plug-in folders.
export HOME="$work/home"
mkdir -p "$HOME/.config/ardour7/export" "$work/phrase"

# The phrase: a pluck, a held tone, a noise burst and silence; the right
# channel is the left at half level, so that swapped channels show.
synth() { sox -R -n -r "$rate" -c 1 -b 32 -e floating-point "$@"; }
synth "$work/pluck.wav" synth 0.5 pluck %-12 fade 0 0.5 0.2 gain -n -6
synth "$work/tone.wav" synth 2.5 sine "$tone_hz" fade 0.05 2.5 0.2 gain -n -12
synth "$work/burst.wav" synth 0.3 whitenoise fade 0.001 0.3 0.29 gain -n -12 pad 0 0.7
sox "$work/pluck.wav" "$work/tone.wav" "$work/burst.wav" -b 32 -e floating-point "$work/phrase.wav" remix 1 1v0.5
sox "$work/phrase.wav" "$work/phrase/phrase%L.wav" remix 1
sox "$work/phrase.wav" "$work/phrase/phrase%R.wav" remix 2
frames=$(soxi -s "$work/phrase.wav" 2>/dev/null)

# The export: 32-bit float WAV at the session's rate, no dither, no normalising.
export_preset_id="6a3c1f52-8f0e-4d5b-9b61-2f4c7e1d0a93"
cat >"$HOME/.config/ardour7/export/orrelin-test.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset_id" name="Orrelin test">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

# Where Ardour looks for each format. A VST3 is listed only once Ardour's own
# scanner has indexed it, and only when its index is newer than the module.
case "$format" in
    VST3)
        mkdir -p "$HOME/.vst3"
        cp -R "$bundle" "$HOME/.vst3/"
        find "$HOME/.vst3" -exec touch -d '-1 minute' {} +
        LD_LIBRARY_PATH="$ardour_libs" "$ardour_libs/ardour-vst3-scanner" -q -f "$HOME/.vst3/$(basename "$bundle")" ||
            { echo "Ardour's VST3 scanner refuses the bundle"; exit 1; }
        plugin="Orrelin"
        ;;
    LV2)
        export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
        plugin="$uri"
        ;;
    *) echo "unknown format $format"; exit 1 ;;
esac

# ardour7-lua sometimes aborts at teardown with heap corruption, with or without
# any plug-in, after its work is done. The script writes done.txt as its last
# step, so an abort after it is Ardour's own; a missing or short export is
# always a failure. The whole run is bounded and stopped by its process id.
export_of() { find "$session" -maxdepth 1 -name "*$1.wav" | head -1; }
is_silent() { [ "$(sox -V1 "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')" = "0.000000" ]; }

# One run of the session script in a new session folder. Succeeds when the
# script finished and both exports hold sound. Ardour 7.3 fails in two ways of
# its own, with or without any plug-in on the track: the interpreter sometimes
# aborts with heap corruption (mostly at teardown, after the work is done), and
# an export sometimes comes out silent.
run_ardour() { # attempt number
    session="$work/attempt$1/orrelin"
    mkdir -p "$work/attempt$1"
    local start stopped="" status ticks_left=240
    start=$(date +%s)
    ORRELIN_SESSION_DIR="$session" ORRELIN_PHRASE_DIR="$work/phrase" ORRELIN_PHRASE_FRAMES="$frames" \
    ORRELIN_PLUGIN="$plugin" ORRELIN_FORMAT="$format" ORRELIN_PRESET="$preset" \
    ORRELIN_EXPORT_PRESET="$export_preset_id" \
        ardour7-lua "$session_script" >"$work/ardour$1.log" 2>&1 &
    ardour_pid=$!
    # Half-second ticks: up to 120 s for the work, then 5 s for Ardour to exit.
    while kill -0 "$ardour_pid" 2>/dev/null && [ ! -f "$session/done.txt" ] && [ "$ticks_left" -gt 0 ]; do
        sleep 0.5
        ticks_left=$((ticks_left - 1))
    done
    for _ in $(seq 1 10); do
        kill -0 "$ardour_pid" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$ardour_pid" 2>/dev/null; then
        kill -KILL "$ardour_pid"
        stopped=" (stopped by this test)"
    fi
    wait "$ardour_pid" 2>/dev/null
    status=$?
    ardour_pid=""
    echo "attempt $1: ardour7-lua ran $(($(date +%s) - start)) s and ended with status $status$stopped"
    if [ ! -f "$session/done.txt" ]; then
        echo "attempt $1: the session script did not finish; the end of what ardour7-lua printed:"
        grep -v "Ignored format" "$work/ardour$1.log" | tail -8
        return 1
    fi
    [ "$status" -eq 0 ] || echo "attempt $1: it ended so after its work was done: Ardour's own teardown, not counted"
    local name file
    for name in dry wet; do
        file=$(export_of "$name")
        [ -n "$file" ] || { echo "attempt $1: the export $name is missing"; return 1; }
        if is_silent "$file"; then
            echo "attempt $1: the export $name came out silent"
            return 1
        fi
    done
}

# A failure of Ardour's own is tried again, twice at most; the plug-in's
# faults show in every attempt.
attempt=1
until run_ardour "$attempt"; do
    attempt=$((attempt + 1))
    [ "$attempt" -le 3 ] || { echo "$format: three attempts in Ardour failed"; exit 1; }
done

dry=$(export_of dry)
wet=$(export_of wet)
[ -n "$dry" ] && [ -n "$wet" ] || { echo "an export is missing:"; ls "$session"; exit 1; }

# Both exports hold the whole phrase.
for file in "$dry" "$wet"; do
    got=$(soxi -s "$file" 2>/dev/null)
    [ "$got" -ge "$frames" ] || fail "$(basename "$file") holds $got samples, the phrase $frames"
    [ "$(soxi -c "$file" 2>/dev/null)" -eq 2 ] || fail "$(basename "$file") is not stereo"
done

# Dry/Wet at 0: the phrase bit for bit (as raw 32-bit floats).
sox -V1 "$work/phrase.wav" -t f32 "$work/phrase.f32"
sox -V1 "$dry" -t f32 "$work/dry.f32" trim 0 "${frames}s"
cmp -s "$work/phrase.f32" "$work/dry.f32" || fail "with Dry/Wet at 0 the export differs from the phrase"

# shellcheck source=../support/dominant_frequency.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/dominant_frequency.sh"

"$renderer" --quiet --force --program "$preset" --set pitch_ratio=2 --set dry_wet=100 \
    --set fine_detune=0 --set pitch_rand=0 --set lc_drift=0 \
    "$work/phrase.wav" "$work/rendered.wav" || fail "orrelin-render failed"
expected=$((2 * tone_hz))
for file in "$wet" "$work/rendered.wav"; do
    # In the middle of the held tone, between 1.0 and 2.5 s.
    hz=$(dominant_hz "$file" trim 1.2 0.4)
    echo "$(basename "$file"): dominant frequency $hz Hz (the tone: $tone_hz Hz)"
    within_one_percent "$hz" "$expected" ||
        fail "$(basename "$file") has its dominant frequency at $hz Hz, not within 1 % of $expected Hz"
done

# What Ardour's generic controls show once the program is selected: the
# program's pitch ratio 2 and its mix of 45 %, normalised for VST3 (read from
# the plug-in) and plain for LV2 (the preset's port values).
control() { awk -F '\t' -v name="$1" -v field="$2" '$1 == name { print $field }' "$session/controls.txt"; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a - b < 1e-4 && b - a < 1e-4) }'; }
case "$format" in
    VST3) program_values=("Pitch Ratio=1" "Dry / Wet Mix=0.45") ;;
    LV2) program_values=("Pitch Ratio=2" "Dry / Wet Mix=45") ;;
esac
for pair in "${program_values[@]}"; do
    name="${pair%=*}"
    want="${pair#*=}"
    got=$(control "$name" 2)
    near "$got" "$want" || fail "Ardour's control $name reads '$got', the plug-in holds $want"
done
# Every LV2 parameter is a control port, by its name, with its own range.
if [ "$format" = LV2 ]; then
    shown=0
    while IFS=$'\t' read -r name lower upper; do
        [ -n "$(control "$name" 1)" ] || { fail "Ardour shows no control for $name"; continue; }
        shown=$((shown + 1))
        near "$(control "$name" 3)" "$lower" && near "$(control "$name" 4)" "$upper" ||
            fail "Ardour's control $name spans $(control "$name" 3) to $(control "$name" 4), not $lower to $upper"
    done < <("$renderer" --list-params | awk -F '  +' 'NR > 1 {
                 if ($3 ~ / to /) { split($3, range, " to "); print $2 "\t" range[1] "\t" range[2] }
                 else if ($3 == "off or on") print $2 "\t0\t1" }')
    [ "$shown" -eq 43 ] || fail "Ardour shows $shown of the 43 parameters"
fi

if [ "$failures" -ne 0 ]; then
    echo "--- the end of what ardour7-lua printed:"
    grep -v "Ignored format" "$work/ardour$attempt.log" | tail -20
    exit 1
fi
echo "$format in Ardour: Dry/Wet 0 exports the phrase bit for bit, pitch ratio 2 doubles the tone"

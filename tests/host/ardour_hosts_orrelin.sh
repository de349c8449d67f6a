#!/usr/bin/env bash
# Ardour 7, a real DAW, hosts the built plug-in headless (ardour7-lua, Dummy
# backend: no sound card): a session with a stereo track holding a test phrase,
# Orrelin inserted on it, "03: Cascading Octave Shimmer" selected by name, and
# exports, each step a run of Ardour of its own. Checks:
# - with Dry/Wet at 0 the export is the phrase bit for bit;
# - with pitch ratio 2 all wet (detune and pitch drift off), the held tone's
#   dominant frequency doubles within 1 %, as it does in orrelin-render's
#   output with the same settings;
# - Ardour files the program as the bundle's own preset and shows the program's
#   values in its controls; for LV2, every parameter as a control with its range
#   and the program's value;
# - LV2: Pitch Ratio automated from 1 to 2 in the middle of the held tone plays
#   so in a third export (the tone first unmoved, then doubled), and values set
#   in the session, saved, and loaded by a new run of Ardour read as they did,
#   the automation with them.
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
# The held tone lasts from 0.5 to 3 s; the automation moves Pitch Ratio at 1.75 s.
automation_switch=$((rate * 7 / 4))
# Values set in the session before it is saved (ids and plain values): a range,
# a choice and a switch, each away from the program's value.
saved_settings=(feedback=37 sat_flavor=2 semitone_snap=1)
# What the wet export plays with, on top of the program.
wet_settings=(pitch_ratio=2 dry_wet=100 fine_detune=0 pitch_rand=0 lc_drift=0)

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
# any plug-in, after its work is done. Each step of the script writes a file as
# its last act, so an abort after it is Ardour's own; a missing or short export
# is always a failure.
export_of() { find "$session" -maxdepth 1 -name "*$1.wav" | head -1; }
is_silent() { [ "$(sox -V1 "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')" = "0.000000" ]; }

# Each parameter's id and name, tab-separated.
"$renderer" --list-params | awk -F '  +' 'NR > 1 { print $1 "\t" $2 }' >"$work/names.txt"
name_of() { awk -F '\t' -v id="$1" '$1 == id { print $2 }' "$work/names.txt"; }
# A controls file of Ardour's as "id value" lines: Ardour names an LV2 control
# by its parameter's name.
values_by_id() { # CONTROLS FILE
    awk -F '\t' 'NR == FNR { id[$2] = $1; next } $1 in id { print id[$1], $2 }' "$work/names.txt" "$1"
}
saved_values=""
for setting in "${saved_settings[@]}"; do
    saved_values+="$(name_of "${setting%%=*}")"$'\t'"${setting#*=}"$'\n'
done

# One step of the session script (see it) in the folder $session, bounded and
# stopped by its process id. Succeeds when the step wrote DONE, its last file.
run_step() { # STEP LOG DONE WHAT
    local start stopped="" status ticks_left=240
    start=$(date +%s)
    ORRELIN_STEP="$1" ORRELIN_SESSION_DIR="$session" ORRELIN_PHRASE_DIR="$work/phrase" ORRELIN_PHRASE_FRAMES="$frames" \
    ORRELIN_PLUGIN="$plugin" ORRELIN_FORMAT="$format" ORRELIN_PRESET="$preset" \
    ORRELIN_EXPORT_PRESET="$export_preset_id" ORRELIN_AUTOMATION_SWITCH="$automation_switch" \
    ORRELIN_SAVED_VALUES="$saved_values" \
        ardour7-lua "$session_script" >"$2" 2>&1 &
    ardour_pid=$!
    # Half-second ticks: up to 120 s for the work, then 5 s for Ardour to exit.
    while kill -0 "$ardour_pid" 2>/dev/null && [ ! -f "$3" ] && [ "$ticks_left" -gt 0 ]; do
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
    echo "$4: ardour7-lua ran $(($(date +%s) - start)) s and ended with status $status$stopped"
    if [ ! -f "$3" ]; then
        echo "$4: the session script did not finish; the end of what ardour7-lua printed:"
        grep -v "Ignored format" "$2" | tail -8
        return 1
    fi
    [ "$status" -eq 0 ] || echo "$4: it ended so after its work was done: Ardour's own teardown, not counted"
}

# Succeeds when each export named is there and holds sound.
exports_hold_sound() { # WHAT NAME...
    local what="$1" name file
    shift
    for name in "$@"; do
        file=$(export_of "$name")
        [ -n "$file" ] || { echo "$what: the export $name is missing"; return 1; }
        if is_silent "$file"; then
            echo "$what: the export $name came out silent"
            return 1
        fi
    done
}

# One attempt in a new session folder: the session created, then played.
# Ardour 7.3 fails in two ways of its own, with or without any plug-in on the
# track: the interpreter sometimes aborts with heap corruption (mostly at
# teardown, after the work is done), and an export sometimes comes out silent.
run_ardour() { # attempt number
    session="$work/attempt$1/orrelin"
    mkdir -p "$work/attempt$1"
    run_step create "$work/create$1.log" "$session/created.txt" "attempt $1, creating the session" &&
        run_step play "$work/ardour$1.log" "$session/done.txt" "attempt $1" &&
        exports_hold_sound "attempt $1" dry wet
}

# A failure of Ardour's own is tried again, twice at most; the plug-in's
# faults show in every attempt.
attempt=1
until run_ardour "$attempt"; do
    attempt=$((attempt + 1))
    [ "$attempt" -le 3 ] || { echo "$format: three attempts in Ardour failed"; exit 1; }
done

# A later step in the saved session, tried three times at most likewise.
retry_step() { # STEP DONE [EXPORT...]
    local step="$1" done="$2" try
    shift 2
    for try in 1 2 3; do
        run_step "$step" "$work/$step$try.log" "$done" "$step, try $try" && exports_hold_sound "$step, try $try" "$@" &&
            return 0
    done
    fail "three tries of the step $step in Ardour failed"
    return 1
}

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

sets() { local setting; for setting in "$@"; do printf -- '--set\n%s\n' "$setting"; done; }
mapfile -t wet_sets < <(sets "${wet_settings[@]}")
"$renderer" --quiet --force --program "$preset" "${wet_sets[@]}" \
    "$work/phrase.wav" "$work/rendered.wav" || fail "orrelin-render failed"
expected=$((2 * tone_hz))
for file in "$wet" "$work/rendered.wav"; do
    # In the middle of the held tone, between 1.0 and 2.5 s.
    expect_dominant_hz "$file" "$expected" "$tone_hz" trim 1.2 0.4
done

# shellcheck source=../support/plugin_values.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/plugin_values.sh"

# LV2: every control holds the program's value once the preset is loaded; the
# automation played; the values set outlive saving and a new run of Ardour.
check_what_an_lv2_session_keeps() {
    values_after "$renderer" "$work" --program "$preset" >"$work/program.values" || fail "orrelin-render failed"
    values_by_id "$session/controls.txt" >"$work/shown.values"
    values_match "$work/program.values" "$work/shown.values" "after the preset" || failures=1

    # Pitch ratio 1 before the switch at 1.75 s, 2 after it.
    retry_step automate "$session/automated.txt" automated || return
    local automated from want
    automated=$(export_of automated)
    while read -r from want; do
        hz=$(dominant_hz "$automated" trim "$from" 0.6)
        echo "$(basename "$automated") from $from s: dominant frequency $hz Hz"
        within_one_percent "$hz" "$want" ||
            fail "with Pitch Ratio automated, the export has its dominant frequency at $hz Hz from $from s, not $want Hz"
    done <<<"0.9 $tone_hz
2.1 $expected"

    # The saved session loaded by a new run of Ardour.
    retry_step reload "$session/reloaded.txt" || return
    mapfile -t saved_sets < <(sets "${saved_settings[@]}")
    values_after "$renderer" "$work" --program "$preset" "${wet_sets[@]}" "${saved_sets[@]}" |
        grep -v '^pitch_ratio ' >"$work/saved.values" || fail "orrelin-render failed"
    local when
    for when in saved reloaded; do
        values_by_id "$session/$when-controls.txt" >"$work/$when.shown"
        values_match "$work/saved.values" "$work/$when.shown" "$when" || failures=1
    done
    local state before after
    IFS=$'\t' read -r state before after <"$session/reloaded-automation.txt"
    [ "$state" = Play ] && near "$before" 1 && near "$after" 2 ||
        fail "the reloaded session's automation of Pitch Ratio is in state $state, at $before at 1 s and $after at 2.5 s"
}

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
if [ "$format" = LV2 ]; then check_what_an_lv2_session_keeps; fi

if [ "$failures" -ne 0 ]; then
    echo "--- the end of what ardour7-lua printed:"
    grep -v "Ignored format" "$work/ardour$attempt.log" | tail -20
    exit 1
fi
echo "$format in Ardour: Dry/Wet 0 exports the phrase bit for bit, pitch ratio 2 doubles the tone"
if [ "$format" = LV2 ]; then
    echo "LV2 in Ardour: the controls show the program, the automation plays, the values outlive a reload"
fi

#!/usr/bin/env bash
# Loads the built LV2 bundle into jalv's console host, a real LV2 host, against
# a JACK server with the dummy backend (no sound card needed), and checks what
# its `controls` command shows: every parameter as a control port named by its
# id, holding the plug-in's value
# - at load (the ports' defaults must be the parameters' defaults),
# - after `set` of a range and of a choice (others keep their defaults),
# - after `preset` of "03: Cascading Octave Shimmer" (the preset's port values
#   must be the program's);
# and that every program is a preset, by name.
#
# Usage: jalv_lists_controls.sh LV2_BUNDLE PLUGIN_URI ORRELIN_RENDER
set -u

bundle="$1"
uri="$2"
renderer="$3"

work=$(mktemp -d)
jalv_tools=jalv
# shellcheck source=jalv_on_dummy_jack.sh
. "$(dirname "${BASH_SOURCE[0]}")/jalv_on_dummy_jack.sh"
# shellcheck source=../support/plugin_values.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/plugin_values.sh"

# Runs jalv with the given commands on stdin (it quits at the end of them);
# its output goes to LOG. A private server for each run: the JACK server stops
# when a client quits, whatever the plug-in.
run_jalv() { # LOG COMMANDS
    start_jackd orrelin-jalv
    printf '%s' "$2" | timeout 60 jalv -n orrelin-test "$uri" >"$1" 2>"$1.stderr"
    local status=$?
    stop_jackd
    [ "$status" -eq 0 ] && return 0
    echo "jalv failed with exit code $status:"
    cat "$1" "$1.stderr"
    exit 1
}

# Prints the "symbol value" lines jalv printed in answer to its Nth command:
# jalv prompts "> " before reading each one.
controls_in_block() { # LOG N
    awk -v want="$2" '
        { line = $0; while (substr(line, 1, 2) == "> ") { block++; line = substr(line, 3) } }
        block == want && line ~ / = / { split(line, pair, " = "); print pair[1], pair[2] }' "$1"
}

failures=0
check_values() { # WHEN SHOWN [ORRELIN-RENDER OPTION...]
    local when="$1" shown="$2"
    shift 2
    values_after "$renderer" "$work" "$@" >"$work/expected.txt" || exit 1
    values_match "$work/expected.txt" "$shown" "$when" || failures=1
}

run_jalv "$work/load.log" $'controls\npresets\n'
controls_in_block "$work/load.log" 1 >"$work/load.values"
check_values "at load" "$work/load.values"

# Every program must be a preset, by name.
names=$("$renderer" --list-programs | awk -F '  +' 'NR > 1 && $3 != "User" { print $2 }')
[ "$(printf '%s\n' "$names" | wc -l)" -eq 12 ] || { echo "the renderer lists no 12 programs"; failures=1; }
while IFS= read -r name; do
    grep -Fq "($name)" "$work/load.log" || { echo "jalv lists no preset \"$name\""; failures=1; }
done <<<"$names"

program=3
program_name=$(printf '%s\n' "$names" | sed -n "${program}p")
preset=$(grep -F "($program_name)" "$work/load.log" | head -1 | sed 's/^[> ]*//; s/ (.*//')
if [ -z "$preset" ]; then
    echo "jalv lists no preset URI for \"$program_name\""
    failures=1
else
    # jalv's console applies a preset only once `presets` has loaded them all.
    run_jalv "$work/changes.log" "presets
set pitch_ratio 1.5
set sat_flavor 2
controls
preset $preset
controls
"
    controls_in_block "$work/changes.log" 4 >"$work/set.values"
    check_values "after set" "$work/set.values" --set pitch_ratio=1.5 --set sat_flavor=2
    controls_in_block "$work/changes.log" 6 >"$work/preset.values"
    check_values "after the preset $program_name" "$work/preset.values" --program "$program"
fi

if [ "$failures" -ne 0 ]; then
    for log in "$work/load.log" "$work/changes.log"; do
        [ -f "$log" ] || continue
        echo "--- the start of what jalv printed ($(basename "$log")):"
        head -c 1500 "$log" "$log.stderr"
    done
    exit 1
fi
echo "jalv lists all 43 controls with the plug-in's values at load, after set and after"
echo "the preset \"$program_name\"; and all 12 presets of $uri"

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

work=$(mktemp -d)
jalv_tools=jalv
# shellcheck source=jalv_on_dummy_jack.sh
. "$(dirname "${BASH_SOURCE[0]}")/jalv_on_dummy_jack.sh"
start_jackd "orrelin-test-$$"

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
[ "$(printf '%s\n' "$ids" | wc -l)" -eq 43 ] || { echo "the renderer lists no 43 parameters"; failures=1; }
for id in $ids; do
    if ! grep -Eq "^(> )?${id} = " "$work/jalv.log"; then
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
echo "jalv lists all 43 controls and 12 presets of $uri"

#!/usr/bin/env bash
# Loads the built LV2 bundle into jalv's GTK host with its generic controls (a
# real LV2 host, against a JACK server with the dummy backend) and reads what
# the plug-in tells the host: jalv's dump of the plug-in's messages. A host can
# show a parameter only by the patch:Set messages it receives, so every one of
# the 43 parameters must arrive with its real value, at load and again after a
# preset is loaded.
#
# jalv's console host cannot show this: it never reads the plug-in's messages,
# so its "controls" list 0 for every parameter of any plug-in that has them.
#
# Usage: jalv_receives_every_value.sh LV2_BUNDLE PLUGIN_URI ORRELIN_RENDER
# Needs a display (ctest runs it under xvfb-run).
set -u

bundle="$1"
uri="$2"
renderer="$3"

work=$(mktemp -d)
jalv_tools=jalv.gtk3
# A private server for each run: a JACK server does not always outlive a client
# that is stopped while it runs.
# shellcheck source=jalv_on_dummy_jack.sh
. "$(dirname "${BASH_SOURCE[0]}")/jalv_on_dummy_jack.sh"

# Runs jalv for a few seconds with the given options and prints, for every
# parameter id the plug-in sent, the last value it sent and how many times it
# sent one: "id value count".
values_jalv_receives() { # log name, jalv options...
    local log="$work/$1.log"
    start_jackd "orrelin-values-$1-$$"
    shift
    # jalv runs until it is stopped; the timeout ends it once the messages are in.
    timeout -s INT 5 jalv.gtk3 --generic-ui --dump --jack-name "orrelin-values" "$@" "$uri" >"$log" 2>"$log.stderr"
    stop_jackd
    # The dump shows each message from the plug-in as a block:
    #   ## Plugin => UI (56 bytes) ##
    #   [] a patch:Set ; patch:property <URI:id> ; patch:value "1.0"^^xsd:float .
    awk -v prefix="$uri:" '
        /^## Plugin => UI/ { fromPlugin = 1; property = ""; next }
        /^## /             { fromPlugin = 0; next }
        fromPlugin && /patch:property/ {
            property = $2; gsub(/[<>]/, "", property); sub(prefix, "", property)
        }
        fromPlugin && /patch:value/ && property != "" {
            value = $2; gsub(/"|\^\^xsd:float/, "", value); last[property] = value; count[property]++
        }
        END { for (p in last) print p, last[p], count[p] }' "$log" | sort
}

failures=0
expect() { # values file, id, expected value, when
    local got
    got=$(awk -v id="$2" '$1 == id { print $2 }' "$1")
    if [ -z "$got" ]; then
        echo "$4: jalv received no value for $2"
        failures=1
    elif ! awk -v a="$got" -v b="$3" 'BEGIN { exit !(a + 0 == b + 0) }'; then
        echo "$4: jalv received $2 = $got, expected $3"
        failures=1
    fi
}

ids=$("$renderer" --list-params | awk 'NR > 1 { print $1 }')
[ "$(printf '%s\n' "$ids" | wc -l)" -eq 43 ] || { echo "the renderer lists no 43 parameters"; exit 1; }

values_jalv_receives load >"$work/load.values"
values_jalv_receives preset --preset "$uri:preset4" >"$work/preset.values"

for when in load preset; do
    for id in $ids; do
        grep -q "^$id " "$work/$when.values" || { echo "$when: jalv received no value for $id"; failures=1; }
    done
done
# jalv asks for every value with patch:Get as it starts: the plug-in sends each
# value once on its first run and once more in answer.
grep -q "a patch:Get" "$work/load.log" || { echo "jalv sent no patch:Get"; failures=1; }
while read -r id _ count; do
    [ "$count" -ge 2 ] || { echo "at load: jalv received $id $count time(s), not in answer to patch:Get too"; failures=1; }
done <"$work/load.values"

# Defaults at load; "04: Sub-Harmonic Bass Titan" sets an octave down and a darker tank.
expect "$work/load.values" pitch_ratio 1 "at load"
expect "$work/load.values" fb_damp_hz 8500 "at load"
expect "$work/load.values" drive 15 "at load"
expect "$work/preset.values" pitch_ratio 0.5 "after the preset"
expect "$work/preset.values" fb_damp_hz 4200 "after the preset"

if [ "$failures" -ne 0 ]; then
    for when in load preset; do
        echo "--- the start of what jalv printed ($when):"
        head -c 1500 "$work/$when.log"
    done
    exit 1
fi
echo "jalv received all 43 values of $uri at load and after a preset:"
grep -E "^(pitch_ratio|fb_damp_hz) " "$work/load.values" "$work/preset.values" | sed "s|$work/||"

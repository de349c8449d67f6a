#!/usr/bin/env bash
# Reads the built LV2 bundle's metadata the way hosts read it (lilv's lv2info and
# the triples themselves) and checks what hosts show from it: the maintainer's
# address, the plug-in's class, every parameter as a control port with its
# range and unit, switches and choices as such, the presets as the bundle's own
# with a value for every port, and no validation errors.
#
# Usage: lv2_metadata_serves_hosts.sh LV2_BUNDLE PLUGIN_URI ORRELIN_RENDER
set -u

bundle="$1"
uri="$2"
renderer="$3"

for tool in lv2info sordi sord_validate; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "$*"; failures=1; }

# The schemas that come with LV2, and the classes hosts name.
schemas=$(dpkg -L lv2-dev | grep -E '/usr/lib/lv2/.*\.ttl$')
[ -n "$schemas" ] || { echo "the LV2 schemas are missing (scripts/setup.sh installs lv2-dev)"; exit 1; }

LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2" lv2info "$uri" >"$work/lv2info.txt" 2>&1
grep -q "Author Email: *mailto:support@talvenor.com$" "$work/lv2info.txt" ||
    fail "lv2info shows no mailto: address: $(grep 'Author Email' "$work/lv2info.txt")"
grep -q "Class: *Pitch Shifter Plugin$" "$work/lv2info.txt" ||
    fail "lv2info shows another class: $(grep -m1 'Class:' "$work/lv2info.txt")"
[ "$(sed -n '/Presets:/,/^$/p' "$work/lv2info.txt" | grep -c '[0-9][0-9]: ')" -eq 12 ] ||
    fail "lv2info lists no 12 presets"

# Every statement of the bundle as N-Triples, one per line.
for file in "$bundle"/*.ttl; do
    sordi -o ntriples "file://$file" 2>/dev/null
done >"$work/triples.nt"

lv2="http://lv2plug.in/ns/lv2core#"
units="http://lv2plug.in/ns/extensions/units#"
rdfs="http://www.w3.org/2000/01/rdf-schema#"

# Each port's properties by its symbol, one "symbol predicate object" line each
# (from dsp.ttl alone: blank node names are each file's own).
sordi -o ntriples "file://$bundle/dsp.ttl" 2>/dev/null | awk -v lv2="$lv2" '
    { subject = $1; predicate = $2; object = $3; for (i = 4; i < NF; ++i) object = object " " $i }
    subject ~ /^_:/ { about[subject] = about[subject] "\n" predicate " " object }
    subject ~ /^_:/ && predicate == "<" lv2 "symbol>" { symbolOf[subject] = object }
    END { for (s in symbolOf) { n = split(about[s], lines, "\n"); for (i = 2; i <= n; ++i) print symbolOf[s], lines[i] } }
' | tr -d '"' >"$work/ports.txt"
portSays() { grep -qF "$1 <$2> $3" "$work/ports.txt"; }
portValue() { awk -v s="$1" -v p="<$2>" '$1 == s && $2 == p { print $3; exit }' "$work/ports.txt"; }

# Every parameter is a control input port named by its id, in its own units and range.
declare -A unitFor=([dB]=db ['%']=pc [ms]=ms [Hz]=hz [ct]=cent [st]=semitone12TET)
"$renderer" --list-params | awk 'NR > 1 { print $1 }' >"$work/ids.txt"
[ "$(wc -l <"$work/ids.txt")" -eq 43 ] || fail "the renderer lists no 43 parameters"
withUnits=0
while read -r id; do
    row=$("$renderer" --list-params | awk -v id="$id" '$1 == id { print }')
    portSays "$id" "http://www.w3.org/1999/02/22-rdf-syntax-ns#type" "<${lv2}ControlPort>" &&
        portSays "$id" "http://www.w3.org/1999/02/22-rdf-syntax-ns#type" "<${lv2}InputPort>" ||
        { fail "$id is no control input port"; continue; }
    label=$(grep -oE ' (dB|%|ms|Hz|ct|st)( |$)' <<<"$row" | tr -d ' ' | head -1)
    stated=$(portValue "$id" "${units}unit" | sed -E 's/.*#([A-Za-z0-9]+)>$/\1/')
    if [ -n "$label" ]; then
        withUnits=$((withUnits + 1))
        [ "$stated" = "${unitFor[$label]}" ] || fail "$id is in $label but its port says '${stated:-no unit}'"
    else
        [ -z "$stated" ] || fail "$id has no unit but its port says $stated"
    fi
    if [[ "$row" =~ \ off\ or\ on\  ]]; then
        portSays "$id" "${lv2}portProperty" "<${lv2}toggled>" || fail "$id is a switch but its port is no toggle"
    elif [[ "$row" =~ \ (-?[0-9.]+)\ to\ (-?[0-9.]+)\  ]]; then
        low="${BASH_REMATCH[1]}" high="${BASH_REMATCH[2]}"
        awk -v a="$(portValue "$id" "${lv2}minimum" | cut -d^ -f1)" -v b="$low" \
            -v c="$(portValue "$id" "${lv2}maximum" | cut -d^ -f1)" -v d="$high" 'BEGIN { exit !(a == b && c == d) }' ||
            fail "$id ranges from $low to $high but its port from $(portValue "$id" "${lv2}minimum") to $(portValue "$id" "${lv2}maximum")"
    fi
    choices=$(awk -F '  +' -v id="$id" '$1 == id { print $NF }' < <("$renderer" --list-params) | grep -c ',')
    if [ "$choices" -gt 0 ]; then
        portSays "$id" "${lv2}portProperty" "<${lv2}enumeration>" || fail "$id is a choice but its port is no enumeration"
    fi
done <"$work/ids.txt"
[ "$withUnits" -ge 20 ] || fail "only $withUnits parameters carry a unit"

# Hosts take a preset without an rdfs:seeAlso for one the user saved.
presets=$(grep -F "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/ext/presets#Preset> ." \
          "$work/triples.nt" | awk '{ print $1 }' | sort -u)
[ "$(printf '%s\n' "$presets" | grep -c .)" -eq 12 ] || fail "the bundle holds no 12 presets"
for preset in $presets; do
    grep -qF "$preset <${rdfs}seeAlso> " "$work/triples.nt" || fail "the preset $preset has no rdfs:seeAlso"
done

# Every factory preset gives every parameter port a value.
pset="http://lv2plug.in/ns/ext/presets#"
for preset in $presets; do
    valued=$(grep -F "$preset <${lv2}port> " "$work/triples.nt" | wc -l)
    [ "$valued" -eq 43 ] || fail "the preset $preset sets $valued ports, not 43"
done
grep -qF "<${pset}value>" "$work/triples.nt" || fail "no preset holds a port value"

# shellcheck disable=SC2086
sord_validate $schemas "$bundle"/*.ttl >"$work/validate.txt" 2>&1
errors=$(grep -c '^error:' "$work/validate.txt")
[ "$errors" -eq 0 ] || {
    fail "sord_validate finds $errors errors:"
    grep -A3 '^error:' "$work/validate.txt" | head -60
}

if [ "$failures" -ne 0 ]; then
    echo "--- lv2info:"
    head -20 "$work/lv2info.txt"
    exit 1
fi
echo "the LV2 metadata gives a mailto: address, the Pitch Shifter class, 43 control ports ($withUnits with"
echo "units) and 12 presets of the bundle's own with every port's value; sord_validate finds no errors"

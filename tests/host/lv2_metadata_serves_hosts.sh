#!/usr/bin/env bash
# Reads the built LV2 bundle's metadata the way hosts read it (lilv's lv2info and
# the triples themselves) and checks what hosts show from it: the maintainer's
# address, the plug-in's class, each parameter's unit, the presets as the
# bundle's own, and no validation errors beyond those of JUCE's own generator.
#
# Usage: lv2_metadata_serves_hosts.sh LV2_BUNDLE PLUGIN_URI ORRELIN_RENDER CMAKE FIX_SCRIPT
# (FIX_SCRIPT: the post-build step that mends the metadata, run again here to
# show that a second run changes nothing.)
set -u

bundle="$1"
uri="$2"
renderer="$3"
cmake="$4"
fix_script="$5"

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

# Each parameter's unit as the renderer lists it (its own table) against the metadata.
declare -A unitFor=([dB]=db ['%']=pc [ms]=ms [Hz]=hz [ct]=cent [st]=semitone12TET)
"$renderer" --list-params | awk 'NR > 1 { print $1 }' >"$work/ids.txt"
[ "$(wc -l <"$work/ids.txt")" -eq 43 ] || fail "the renderer lists no 43 parameters"
withUnits=0
while read -r id; do
    label=$("$renderer" --list-params | awk -v id="$id" '$1 == id { print }' |
            grep -oE ' (dB|%|ms|Hz|ct|st)( |$)' | tr -d ' ' | head -1)
    stated=$(grep -F "<$uri:$id> <${units}unit> " "$work/triples.nt" | sed -E 's/.*#([A-Za-z0-9]+)> \.$/\1/')
    if [ -n "$label" ]; then
        withUnits=$((withUnits + 1))
        [ "$stated" = "${unitFor[$label]}" ] || fail "$id is in $label but its metadata says '${stated:-no unit}'"
    else
        [ -z "$stated" ] || fail "$id has no unit but its metadata says $stated"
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

# JUCE's own generator leaves 50 errors that the schemas can find (parameters in
# port groups, the maintainer on a plug-in, the program key without a label);
# the metadata may not add any.
# shellcheck disable=SC2086
sord_validate $schemas "$bundle"/*.ttl >"$work/validate.txt" 2>&1
errors=$(grep -c '^error:' "$work/validate.txt")
juceErrors=50
[ "$errors" -le "$juceErrors" ] || {
    fail "sord_validate finds $errors errors, more than the $juceErrors of JUCE's generator:"
    grep -A3 '^error:' "$work/validate.txt" | head -60
}

# The build runs the mending step after every link; once mended, the files stay as they are.
cp -R "$bundle" "$work/again.lv2"
"$cmake" -DBUNDLE="$work/again.lv2" -DPLUGIN_CLASS=PitchPlugin -P "$fix_script" ||
    fail "the mending step fails on mended metadata"
diff -r "$bundle" "$work/again.lv2" >/dev/null || fail "mending the metadata a second time changes it"

if [ "$failures" -ne 0 ]; then
    echo "--- lv2info:"
    head -20 "$work/lv2info.txt"
    exit 1
fi
echo "the LV2 metadata gives a mailto: address, the Pitch Shifter class, $withUnits units and 12 presets"
echo "of the bundle's own; sord_validate finds $errors errors (JUCE's generator alone: $juceErrors)"

#!/usr/bin/env bash
# Audacity 3.2 (Debian builds it without VST3, so LV2 is its way to Orrelin),
# started headless with a settings folder of its own, scans the built bundle
# and must register Orrelin as a valid effect it enables, where a bundle it
# cannot load is registered invalid and disabled ("Incompatible plugin(s)
# found"). Audacity's script pipe does not answer reliably on a virtual
# display, so the registry is what this test reads.
#
# Usage: audacity_takes_the_lv2.sh LV2_BUNDLE PLUGIN_URI
set -u

bundle="$1"
uri="$2"

for tool in audacity xvfb-run setsid; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }
bundle=$(cd "$bundle" && pwd)

work=$(mktemp -d)
audacity_group=""
cleanup() {
    [ -n "$audacity_group" ] && kill -KILL -- "-$audacity_group" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Settings of its own: no welcome dialog, projects in the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
settings="$XDG_CONFIG_HOME/audacity"
mkdir -p "$settings" "$work/projects"
cat >"$settings/audacity.cfg" <<CFG
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$work/projects
CFG

setsid xvfb-run -a audacity >"$work/audacity.log" 2>&1 &
audacity_group=$!
registry="$settings/pluginregistry.cfg"
# Its scan at start-up writes the registry within seconds; a minute allows for a busy machine.
for _ in $(seq 1 120); do
    grep -qF "Path=$uri" "$registry" 2>/dev/null && break
    sleep 0.5
done
sleep 1
kill -KILL -- "-$audacity_group" 2>/dev/null
wait "$audacity_group" 2>/dev/null
audacity_group=""

# The registry's entry for the plug-in: its lines from Path= to the next section.
entry=$(awk -v path="Path=$uri" '$0 == path { found = 1; next } found && /^\[/ { exit } found' "$registry" 2>/dev/null)
if [ -z "$entry" ]; then
    echo "Audacity registered no effect at $uri; what it printed:"
    tail -20 "$work/audacity.log"
    exit 1
fi
failures=0
for expected in Valid=1 Enabled=1 EffectFamily=LV2 EffectType=Process; do
    grep -qx "$expected" <<<"$entry" || { echo "Audacity's entry for Orrelin lacks $expected"; failures=1; }
done
[ "$failures" -eq 0 ] || { echo "$entry"; exit 1; }
echo "Audacity registers Orrelin as a valid LV2 effect and enables it:"
grep -E '^(Name|Vendor|EffectFamily|Valid|Enabled)=' <<<"$entry"

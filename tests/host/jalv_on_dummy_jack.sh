# Sourced by the jalv tests: a private JACK server with the dummy backend (see
# tests/support/private_jack.sh), and jalv pointed at the built bundle. Needs
# `bundle` (the LV2 bundle) and `work` (a temporary folder) and the names of
# the jalv frontends in `jalv_tools`.

for tool in $jalv_tools; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

# shellcheck source=../support/private_jack.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/private_jack.sh"

# jalv finds plug-ins through lilv, which reads LV2_PATH.
LV2_PATH="$(dirname "$bundle")"
export LV2_PATH

#!/usr/bin/env bash
# Sets up the machine, builds the standalone app and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target Orrelin_Standalone
exec "$build_dir/Orrelin_artefacts/Release/Standalone/Orrelin" "$@"

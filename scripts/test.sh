#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through ctest.
# Tests that need a window start their own virtual display (xvfb-run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure -j "${ORRELIN_JOBS:-2}"

#!/usr/bin/env bash
# Configures (once) and builds Orrelin in ./build. Extra arguments go to the
# build step, e.g. `scripts/build.sh --target Orrelin_Standalone`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
jobs="${ORRELIN_JOBS:-2}"

# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere
# (as CI makes) still hits the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# The sanitizer trees carry line tables; keep the build folder out of their cache
# key as well, at the price of debug paths naming the folder that filled the cache.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    # ORRELIN_CMAKE_ARGS: extra configure options, split on spaces.
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release ${ORRELIN_CMAKE_ARGS:-}
else
    # Catch up with the CMake files changed since the tree was configured, so that a
    # target added since exists before it is asked for by name.
    cmake --build "$build_dir" --target cmake_check_build_system >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" "$@"

#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through ctest.
# Tests that need a window start their own virtual display (xvfb-run).
#
# Before that, the unit tests also run in a checked build, where any JUCE
# assertion the product trips fails the test that tripped it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
checked_dir="${ORRELIN_CHECKED_BUILD_DIR:-$root/build-checked}"
jobs="${ORRELIN_JOBS:-2}"

"$root/scripts/setup.sh"

ORRELIN_BUILD_DIR="$checked_dir" ORRELIN_CMAKE_ARGS="-DORRELIN_LOG_ASSERTIONS=ON -DORRELIN_BUILD_BENCHMARKS=OFF" \
    "$root/scripts/build.sh" --target orrelin_tests
echo "Unit tests with JUCE assertions trapped:"
ORRELIN_FAIL_ON_JUCE_ASSERTION=1 "$checked_dir/tests/orrelin_tests" --gtest_brief=1

"$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure -j "$jobs"

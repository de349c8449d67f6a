#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through ctest.
# Tests that need a window start their own virtual display (xvfb-run).
#
# Before that, two extra trees catch what a plain build cannot see:
# - build-sanitize: AddressSanitizer and UndefinedBehaviorSanitizer, with JUCE's
#   assertions logged. The whole ctest suite runs there (the plug-ins, tools and
#   host tests instrumented too) and fails on any sanitizer report and on any JUCE
#   assertion the product trips. Only jalv and Ardour are left out: an
#   instrumented plug-in cannot load into an uninstrumented host.
# - build-tsan: ThreadSanitizer, for the test that runs the audio, message and
#   automation threads on one processor at once.
# After them, build-fuzz (clang) runs each libFuzzer target for a minute
# (scripts/fuzz.sh): saved states, the renderer's arguments and its input sound files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
sanitize_dir="${ORRELIN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
tsan_dir="${ORRELIN_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${ORRELIN_JOBS:-2}"

"$root/scripts/setup.sh"

# Any finding stops the program with a non-zero exit and a whole stack. Leaks
# are checked when each test binary exits; the only ones let through are listed,
# with their reasons, in tests/sanitizers/lsan.supp (none of them ours).
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

ORRELIN_BUILD_DIR="$sanitize_dir" \
ORRELIN_CMAKE_ARGS="-DORRELIN_SANITIZE=address,undefined -DORRELIN_LOG_ASSERTIONS=ON -DORRELIN_BUILD_BENCHMARKS=OFF" \
    "$root/scripts/build.sh"
echo "Every test under AddressSanitizer and UndefinedBehaviorSanitizer, JUCE assertions trapped:"
(cd "$sanitize_dir" && ORRELIN_FAIL_ON_JUCE_ASSERTION=1 ctest --output-on-failure -j "$jobs" -E "^(jalv|ardour)_")

ORRELIN_BUILD_DIR="$tsan_dir" \
ORRELIN_CMAKE_ARGS="-DORRELIN_SANITIZE=thread -DORRELIN_BUILD_BENCHMARKS=OFF" \
    "$root/scripts/build.sh" --target orrelin_concurrency_tests
echo "Audio, message and automation threads under ThreadSanitizer:"
"$tsan_dir/tests/orrelin_concurrency_tests" --gtest_brief=1

unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS
"$root/scripts/build.sh"
(cd "$build_dir" && ctest --output-on-failure -j "$jobs")

"$root/scripts/fuzz.sh" 60

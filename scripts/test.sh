#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through ctest, the
# quickest tree first so that a plain failure shows within minutes:
# 1. build: the shipped plug-ins, the tools and the whole suite, with the hosted
#    formats, jalv and Ardour. Tests that need a window start their own virtual
#    display (xvfb-run).
# 2. build-tsan: ThreadSanitizer, only for the test that runs the audio, message
#    and automation threads on one processor at once.
# 3. build-sanitize (clang): AddressSanitizer and UndefinedBehaviorSanitizer, with
#    JUCE's assertions logged. The whole suite runs again (the plug-ins, tools and
#    host tests instrumented too) and fails on any sanitizer report and on any JUCE
#    assertion the product trips; only the tests in other programs' hosts and on a
#    JACK server are left out (see below). Then each
#    libFuzzer target of the same tree runs for a minute (scripts/fuzz.sh): saved
#    states, the renderer's arguments, its input sound files and MIDI files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORRELIN_BUILD_DIR:-$root/build}"
sanitize_dir="${ORRELIN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
tsan_dir="${ORRELIN_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${ORRELIN_JOBS:-2}"
# shellcheck source=trees.sh
source "$root/scripts/trees.sh"

"$root/scripts/setup.sh"

"$root/scripts/build.sh"
echo "Every test in the plain tree:"
(cd "$build_dir" && ctest --output-on-failure -j "$jobs")

# Any finding stops the program with a non-zero exit and a whole stack. Leaks
# are checked when each test binary exits; the only ones let through are listed,
# with their reasons, in tests/sanitizers/lsan.supp (none of them ours).
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

ORRELIN_BUILD_DIR="$tsan_dir" ORRELIN_CMAKE_ARGS="$tsan_tree_args" \
    "$root/scripts/build.sh" --target orrelin_concurrency_tests
echo "Audio, message and automation threads under ThreadSanitizer:"
"$tsan_dir/tests/orrelin_concurrency_tests" --gtest_brief=1

forget_tree_of_another_compiler "$sanitize_dir" clang++
ORRELIN_BUILD_DIR="$sanitize_dir" ORRELIN_CMAKE_ARGS="$sanitize_tree_args" "$root/scripts/build.sh"
echo "Every test under AddressSanitizer and UndefinedBehaviorSanitizer, JUCE assertions trapped:"
# Left out: the tests whose host is another program (label "foreign": an
# instrumented plug-in cannot load into an uninstrumented host) and the tests on a
# JACK server (the app must keep up with JACK's period in real time, as an
# instrumented build cannot be relied on to).
(cd "$sanitize_dir" && ORRELIN_FAIL_ON_JUCE_ASSERTION=1 ctest --output-on-failure -j "$jobs" -LE "foreign|jack")

unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS
ORRELIN_FUZZ_BUILD_DIR="$sanitize_dir" "$root/scripts/fuzz.sh" --no-build 60

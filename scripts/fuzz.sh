#!/usr/bin/env bash
# Builds the libFuzzer targets in ./build-sanitize (clang, AddressSanitizer, UBSan:
# the tree where scripts/test.sh also runs the suite under those sanitizers) and
# runs each for a bounded time, as many at once as there are jobs (ORRELIN_JOBS,
# default 2; each target is one process on one core, so each gets its whole time):
#   orrelin_fuzz_state           arbitrary bytes as a saved state of the plug-in
#   orrelin_fuzz_parameter_text  arbitrary text as orrelin-render's arguments
#   orrelin_fuzz_sound_files     arbitrary bytes as orrelin-render's input sound file
#   orrelin_fuzz_midi_files      arbitrary bytes as orrelin-render's --midi file
#
# Usage: scripts/fuzz.sh [--no-build] [seconds per target, default 60]
#
# Each target starts from its seeds in tests/fuzz/corpus/<name>/ (for sound_files and
# midi_files: good files that orrelin_fuzz_sound_seeds and orrelin_fuzz_midi_seeds
# make, and the findings kept as regression cases there), copied into
# build-sanitize/fuzz-corpus/<name>/, where the inputs it finds accumulate from run
# to run; nothing is ever written into tests/. A finding (crash, sanitizer report,
# hang, leak) is kept in build-sanitize/fuzz-findings/<name>/ and makes the script
# exit non-zero once every target has had its turn. Replay one with
#   build-sanitize/tests/fuzz/orrelin_fuzz_<name> build-sanitize/fuzz-findings/<name>/crash-...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz_dir="${ORRELIN_FUZZ_BUILD_DIR:-$root/build-sanitize}"
parallel="${ORRELIN_JOBS:-2}"
# shellcheck source=trees.sh
source "$root/scripts/trees.sh"

build=1
if [ "${1:-}" = "--no-build" ]; then
    build=0
    shift
fi
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [--no-build] [seconds per target, default 60]" >&2
    exit 2
fi

# One input taking this long counts as a hang; real ones take milliseconds.
input_timeout=10
targets=(state parameter_text sound_files midi_files)
# A render's memory does not grow with its input: a sound or MIDI file that makes
# it allocate this much is a finding.
declare -A memory_limits=([sound_files]="-rss_limit_mb=1024 -malloc_limit_mb=256"
                          [midi_files]="-rss_limit_mb=1024 -malloc_limit_mb=256")
# The programs that write a target's good files into its corpus before each run.
declare -A seed_makers=([sound_files]=orrelin_fuzz_sound_seeds [midi_files]=orrelin_fuzz_midi_seeds)

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    forget_tree_of_another_compiler "$fuzz_dir" clang++
    ORRELIN_BUILD_DIR="$fuzz_dir" ORRELIN_CMAKE_ARGS="$sanitize_tree_args" \
        "$root/scripts/build.sh" --target "${targets[@]/#/orrelin_fuzz_}" "${seed_makers[@]}"
fi

# The targets stop on every finding by themselves; these add whole stacks.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs one target for its time; its verdict goes to its status file, its output to its log.
fuzz_target() {
    local name="$1"
    local binary="$fuzz_dir/tests/fuzz/orrelin_fuzz_$name"
    local corpus="$fuzz_dir/fuzz-corpus/$name"
    local findings="$fuzz_dir/fuzz-findings/$name"
    local log="$fuzz_dir/fuzz-logs/$name.log"
    local status=0
    # shellcheck disable=SC2086 # the memory limits are separate options
    "$binary" "$corpus" \
        -dict="$root/tests/fuzz/$name.dict" \
        -max_total_time="$seconds" \
        -timeout="$input_timeout" \
        -max_len=16384 \
        ${memory_limits[$name]:-} \
        -artifact_prefix="$findings/" \
        -print_final_stats=1 \
        > "$log" 2>&1 || status=$?
    echo "$status" > "$fuzz_dir/fuzz-logs/$name.status"
}

# Seeds each target's corpus from the checkout and its seed maker.
prepare_corpus() {
    local name="$1"
    local corpus="$fuzz_dir/fuzz-corpus/$name"
    mkdir -p "$corpus" "$fuzz_dir/fuzz-findings/$name" "$fuzz_dir/fuzz-logs"
    if [ -d "$root/tests/fuzz/corpus/$name" ]; then
        cp -R "$root/tests/fuzz/corpus/$name/." "$corpus/"
    fi
    if [ -n "${seed_makers[$name]:-}" ]; then
        "$fuzz_dir/tests/fuzz/${seed_makers[$name]}" "$corpus" > /dev/null
    fi
}

report() {
    local name="$1"
    local log="$fuzz_dir/fuzz-logs/$name.log"
    local status runs
    status="$(cat "$fuzz_dir/fuzz-logs/$name.status" 2>/dev/null || echo missing)"
    runs="$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || true)"
    if [ "$status" = 0 ] && [ -n "$runs" ]; then
        echo "  $name: ${runs}s, no findings"
    else
        echo "  $name: FINDING (exit code $status); the end of its log:"
        tail -n 60 "$log" | sed 's/^/    /'
        failed+=("$name")
    fi
}

for name in "${targets[@]}"; do
    prepare_corpus "$name"
    rm -f "$fuzz_dir/fuzz-logs/$name.status"
done

failed=()
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
    batch=("${targets[@]:first:parallel}")
    for name in "${batch[@]}"; do
        echo "Fuzzing $name for $seconds s (log: $fuzz_dir/fuzz-logs/$name.log)"
        fuzz_target "$name" &
    done
    wait
    for name in "${batch[@]}"; do
        report "$name"
    done
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $fuzz_dir/fuzz-findings/)" >&2
    exit 1
fi

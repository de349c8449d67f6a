#!/usr/bin/env bash
# Builds the libFuzzer targets in ./build-fuzz (clang, AddressSanitizer, UBSan)
# and runs each for a bounded time:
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
# build-fuzz/fuzz-corpus/<name>/, where the inputs it finds accumulate from run to
# run; nothing is ever written into tests/. A finding (crash, sanitizer report,
# hang, leak) is kept in build-fuzz/fuzz-findings/<name>/ and makes the script exit
# non-zero once every target has had its turn. Replay one with
#   build-fuzz/tests/fuzz/orrelin_fuzz_<name> build-fuzz/fuzz-findings/<name>/crash-...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz_dir="${ORRELIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"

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
    ORRELIN_BUILD_DIR="$fuzz_dir" \
    ORRELIN_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORRELIN_FUZZ=ON -DORRELIN_LOG_ASSERTIONS=ON -DORRELIN_BUILD_TESTS=OFF -DORRELIN_BUILD_BENCHMARKS=OFF" \
        "$root/scripts/build.sh" --target "${targets[@]/#/orrelin_fuzz_}" "${seed_makers[@]}"
fi

# The targets stop on every finding by themselves; these add whole stacks.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for name in "${targets[@]}"; do
    binary="$fuzz_dir/tests/fuzz/orrelin_fuzz_$name"
    corpus="$fuzz_dir/fuzz-corpus/$name"
    findings="$fuzz_dir/fuzz-findings/$name"
    log="$fuzz_dir/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    if [ -d "$root/tests/fuzz/corpus/$name" ]; then
        cp -R "$root/tests/fuzz/corpus/$name/." "$corpus/"
    fi
    if [ -n "${seed_makers[$name]:-}" ]; then
        "$fuzz_dir/tests/fuzz/${seed_makers[$name]}" "$corpus" > /dev/null
    fi

    echo "Fuzzing $name for $seconds s (log: $log)"
    status=0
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

    runs="$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || true)"
    if [ "$status" -eq 0 ] && [ -n "$runs" ]; then
        echo "  $name: ${runs}s, no findings"
    else
        echo "  $name: FINDING (exit code $status); the end of its log:"
        tail -n 60 "$log" | sed 's/^/    /'
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $fuzz_dir/fuzz-findings/)" >&2
    exit 1
fi

# The configure options of the instrumented build trees, in one place for the
# scripts that build them (sourced by test.sh and fuzz.sh).
#
# build-sanitize (clang): AddressSanitizer and UndefinedBehaviorSanitizer for the
# whole suite, JUCE's assertions logged, and the libFuzzer targets of the same
# build (cmake/Fuzzing.cmake instruments every target for them).
# shellcheck disable=SC2034 # used by the scripts that source this file
sanitize_tree_args="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORRELIN_FUZZ=ON -DORRELIN_LOG_ASSERTIONS=ON -DORRELIN_BUILD_BENCHMARKS=OFF"
# build-tsan: ThreadSanitizer, for the one test that runs every thread at once.
# shellcheck disable=SC2034
tsan_tree_args="-DORRELIN_SANITIZE=thread -DORRELIN_BUILD_BENCHMARKS=OFF"

# A tree configured for another compiler (build-sanitize was once built with g++)
# cannot be switched in place: CMake keeps the compiler of its first configure.
forget_tree_of_another_compiler() {
    local dir="$1" compiler="$2"
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$compiler\$" "$dir/CMakeCache.txt"; then
        echo "Making $dir anew for $compiler"
        rm -rf "$dir"
    fi
}

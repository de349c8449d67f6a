# ORRELIN_FUZZ=ON builds the libFuzzer targets of tests/fuzz, and needs a tree
# configured with clang (scripts/test.sh and scripts/fuzz.sh make one in
# build-sanitize/, where the whole suite runs under the same sanitizers). Included
# before Sanitizers.cmake, which then builds every target
# of the tree, the product library and JUCE's modules included, with AddressSanitizer
# and UBSan. The coverage instrumentation is global for the same reason: libFuzzer
# steers by the branches it reaches, and most of those a state block reaches lie in
# the product's and JUCE's code, not in the fuzz targets themselves.
option(ORRELIN_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

if(ORRELIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORRELIN_FUZZ needs clang: configure a tree of its own with "
                            "-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
    # A fuzzer without AddressSanitizer misses the overflows it is there to find.
    if(NOT ORRELIN_SANITIZE MATCHES "address")
        set(ORRELIN_SANITIZE "address,undefined" CACHE STRING
            "Sanitizers to build every target with, as for -fsanitize= (e.g. address,undefined or thread); empty for none"
            FORCE)
    endif()
    # Instrumented for coverage everywhere; only the fuzz targets link libFuzzer's
    # main, and the tests of the tree take the coverage hooks from the sanitizer runtime.
    add_compile_options(-fsanitize=fuzzer-no-link)
    message(STATUS "Orrelin: fuzz targets on, every target instrumented for libFuzzer")
endif()

# ORRELIN_SANITIZE=address,undefined or ORRELIN_SANITIZE=thread builds every
# target of the tree with those sanitizers: the product library (and with it the
# JUCE module sources compiled into it), the plug-in formats, the tools and every
# test. Set globally, before any target exists, so that no target is left
# uninstrumented: ThreadSanitizer misses races and AddressSanitizer misses
# overflows in code that was not compiled with them.
set(ORRELIN_SANITIZE "" CACHE STRING
    "Sanitizers to build every target with, as for -fsanitize= (e.g. address,undefined or thread); empty for none")

if(ORRELIN_SANITIZE)
    set(orrelin_sanitizer_flags
        "-fsanitize=${ORRELIN_SANITIZE}"
        # Whole stack traces in the reports, cheaply.
        -fno-omit-frame-pointer
        # Line numbers in the reports, without full debug information.
        -g1)
    if(ORRELIN_SANITIZE MATCHES "undefined")
        # Undefined behaviour stops the run like any other finding, rather than
        # printing a line that a passing test run would hide.
        list(APPEND orrelin_sanitizer_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${orrelin_sanitizer_flags})
    add_link_options(${orrelin_sanitizer_flags})
    # These trees are for finding faults, not for speed: -O1 keeps the reports
    # readable and compiles in far less time than the -O3 of the shipped build.
    # The product's arithmetic is plain IEEE either way, so its sound is the same.
    set(CMAKE_C_FLAGS_RELEASE "-O1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELEASE "-O1 -DNDEBUG")
    message(STATUS "Orrelin: every target built with -fsanitize=${ORRELIN_SANITIZE}")
endif()

# JUCE's FLAC reader shifts negative samples left: undefined in the standard,
# and on every compiler here the arithmetic shift that JUCE means. The module is
# built without that one check in the targets given, so that the tools and tests
# that read FLAC files run under the undefined-behaviour sanitizer at all.
function(orrelin_exempt_juce_flac_shift)
    if(NOT ORRELIN_SANITIZE MATCHES "undefined")
        return()
    endif()
    get_target_property(modules juce::juce_audio_formats INTERFACE_JUCE_MODULE_PATH)
    set_property(SOURCE "${modules}/juce_audio_formats/juce_audio_formats.cpp"
        TARGET_DIRECTORY ${ARGN}
        APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=shift-base)
endfunction()

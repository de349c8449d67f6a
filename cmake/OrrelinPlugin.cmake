# The plug-in and the one library that holds all of the product's code.
#
# juce_add_plugin makes the static library target `Orrelin` (the shared code);
# the Standalone, VST3 and LV2 targets link it, and so do the tests and benchmarks
# through `orrelin_link_product`.

# Hosts store sessions by these codes and this URI: never change them.
set(ORRELIN_LV2_URI "https://talvenor.com/plugins/orrelin")

juce_add_plugin(Orrelin
    PRODUCT_NAME "Orrelin"
    COMPANY_NAME "Talvenor"
    COMPANY_WEBSITE "https://talvenor.com"
    COMPANY_EMAIL "support@talvenor.com"
    PLUGIN_MANUFACTURER_CODE Tlvn
    PLUGIN_CODE Orln
    FORMATS Standalone VST3 LV2
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx "Pitch Shift"
    LV2URI "${ORRELIN_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# clang links its sanitizer runtimes into executables only: an instrumented
# plug-in leaves their symbols to the host that loads it, so it cannot be linked
# with JUCE's --no-undefined.
if(ORRELIN_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(Orrelin_VST3 PRIVATE -Wl,-z,undefs)
    target_link_options(Orrelin_LV2 PRIVATE -Wl,-z,undefs)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/JuceWrapperFixes.cmake")
orrelin_mend_juce_wrappers(Orrelin_VST3)

# Every source of the product: the processor, the engine and the editor.
file(GLOB_RECURSE ORRELIN_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp")

include("${CMAKE_CURRENT_LIST_DIR}/CompileTogether.cmake")
orrelin_compile_together(Orrelin ${ORRELIN_SOURCES})

# Our own code is held to -Wall -Wextra; JUCE's module sources are not ours to police.
# No fused multiply-adds: the sound is defined by the formulas as written, on every CPU.
set_source_files_properties(${ORRELIN_BATCHES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-ffp-contract=off")

target_include_directories(Orrelin PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")

target_compile_definitions(Orrelin
    PUBLIC
        # Debian's JUCE ignores LV2URI unless the macro is defined here as well.
        JucePlugin_LV2URI="${ORRELIN_LV2_URI}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        # The MIDI input plays the harmony's notes; controllers mean nothing to it, so
        # no parameter stands in for each of them beside the plug-in's own.
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

# A checked build logs every JUCE assertion even with optimisation on, so that
# the tests can fail on any assertion the product trips.
option(ORRELIN_LOG_ASSERTIONS "Log JUCE assertions in optimised builds (for test runs)" OFF)
if(ORRELIN_LOG_ASSERTIONS)
    target_compile_definitions(Orrelin PUBLIC JUCE_LOG_ASSERTIONS=1)
endif()

target_link_libraries(Orrelin
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        PkgConfig::ORRELIN_SYSTEM_CODECS
        PkgConfig::ORRELIN_ICU)
# JUCE's recommended configuration adds only -O3 to Release builds, which the
# instrumented trees replace with -O1 (cmake/Sanitizers.cmake). It stays with the
# product library: the tests that link it choose their own level.
if(NOT ORRELIN_SANITIZE)
    target_link_libraries(Orrelin PRIVATE juce::juce_recommended_config_flags)
endif()

# Gives a test, benchmark or tool target everything it needs to use the product's
# classes: the compiled library plus the JUCE headers and settings it was built with.
function(orrelin_link_product target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Orrelin,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Orrelin,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Orrelin PkgConfig::ORRELIN_SYSTEM_CODECS PkgConfig::ORRELIN_ICU)
endfunction()

# The LV2 plug-in is our own wrapper around the processor (lv2/), in place of
# JUCE's: every parameter a control port, as every LV2 host expects, and the
# plug-in tolerant of what real hosts pass. The build's metadata step (JUCE's
# juce_lv2_helper) asks the library itself to write the bundle's Turtle.
get_target_property(ORRELIN_LV2_CLIENT_SOURCES juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
set(ORRELIN_LV2_UNIT_REGEX "/juce_audio_plugin_client_LV2\\.cpp$")
list(FILTER ORRELIN_LV2_CLIENT_SOURCES INCLUDE REGEX "${ORRELIN_LV2_UNIT_REGEX}")
if(NOT ORRELIN_LV2_CLIENT_SOURCES)
    # Both wrappers would define the plug-in's entry points.
    message(FATAL_ERROR "JUCE's juce_audio_plugin_client_LV2 target no longer compiles juce_audio_plugin_client_LV2.cpp: "
                        "find how this JUCE builds its LV2 wrapper and take it out of Orrelin_LV2 (cmake/README.md).")
endif()
get_target_property(ORRELIN_LV2_CLIENT_SOURCES juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list(FILTER ORRELIN_LV2_CLIENT_SOURCES EXCLUDE REGEX "${ORRELIN_LV2_UNIT_REGEX}")
set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${ORRELIN_LV2_CLIENT_SOURCES}")

# The wrapper compiles against the LV2 headers of the system's lv2-dev, so JUCE's
# bundled copy, which JUCE puts on the path of every user of its plug-in formats,
# is left out of its include path.
file(GLOB ORRELIN_LV2_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lv2/*.cpp")

# Compiles `target` as the LV2 wrapper is compiled: the product's headers and
# settings, with the system's LV2 headers in place of JUCE's copy.
function(orrelin_compile_as_lv2_wrapper target)
    target_include_directories(${target} PRIVATE
        "$<FILTER:$<TARGET_PROPERTY:Orrelin,INCLUDE_DIRECTORIES>,EXCLUDE,/LV2_SDK>")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Orrelin,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()

add_library(orrelin_lv2_wrapper OBJECT ${ORRELIN_LV2_SOURCES})
orrelin_compile_as_lv2_wrapper(orrelin_lv2_wrapper)
target_compile_options(orrelin_lv2_wrapper PRIVATE -Wall -Wextra)
set_target_properties(orrelin_lv2_wrapper PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(Orrelin_LV2 PRIVATE orrelin_lv2_wrapper)

# The standalone app is our own small application class around JUCE's window, for
# the Zoom submenu in its Options menu and its use of JACK (standalone/).
file(GLOB ORRELIN_STANDALONE_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/standalone/*.cpp")
target_sources(Orrelin_Standalone PRIVATE ${ORRELIN_STANDALONE_SOURCES})
target_compile_definitions(Orrelin_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
set_source_files_properties(${ORRELIN_STANDALONE_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")

# JACK, and PipeWire's JACK, for the standalone: JUCE's JACK device opens libjack
# when the app looks for devices, so nothing links it. The definition goes on
# the unit of JUCE's audio-device module alone, which only the product library
# compiles; the plug-ins carry the device but never open one. The device's MIDI
# input comes with the JACK mends.
get_target_property(ORRELIN_AUDIO_DEVICE_UNIT juce_audio_devices INTERFACE_SOURCES)
list(FILTER ORRELIN_AUDIO_DEVICE_UNIT INCLUDE REGEX "/juce_audio_devices\\.cpp$")
set_property(SOURCE ${ORRELIN_AUDIO_DEVICE_UNIT} TARGET_DIRECTORY Orrelin APPEND PROPERTY COMPILE_DEFINITIONS JUCE_JACK=1)
if(ORRELIN_JUCE_MENDS)
    target_compile_definitions(Orrelin_Standalone PRIVATE ORRELIN_JACK_MIDI_INPUT=1)
endif()

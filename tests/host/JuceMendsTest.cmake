# Checks that cmake/JuceWrapperFixes.cmake fails loudly: a mend whose line JUCE
# no longer holds stops the configuration with its own name, another JUCE release
# is refused unless the mends are off, and a wrapper target that no longer
# compiles the swapped source is refused too. Each case runs in a cmake of its
# own, since a refusal ends the run.
#
# Usage: cmake -DFIXES=<JuceWrapperFixes.cmake> -DMODULES=<JUCE's modules folder>
#              -DWORK=<scratch folder> -P JuceMendsTest.cmake
cmake_minimum_required(VERSION 3.22)

foreach(required FIXES MODULES WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "pass -D${required}=...")
    endif()
endforeach()
include("${FIXES}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures 0)

# Runs `code` after including the mends, with `options` (-D...) on the command
# line, and checks that it ends as `outcome` (passes or stops) and that its
# output holds each of the SAYS texts and none of the NOT_SAYS texts.
function(expect_run case outcome code)
    cmake_parse_arguments(PARSE_ARGV 3 expect "" "" "OPTIONS;SAYS;NOT_SAYS")
    set(script "${WORK}/${case}.cmake")
    file(WRITE "${script}" "cmake_minimum_required(VERSION 3.22)\ninclude(\"${FIXES}\")\n${code}\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" ${expect_OPTIONS} -P "${script}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # CMake wraps and indents its messages.
    string(REGEX REPLACE "[ \t\n]+" " " output "${output}")

    set(problems "")
    if(outcome STREQUAL "passes" AND NOT status EQUAL 0)
        list(APPEND problems "it stopped")
    elseif(outcome STREQUAL "stops" AND status EQUAL 0)
        list(APPEND problems "it passed")
    endif()
    foreach(text IN LISTS expect_SAYS)
        string(FIND "${output}" "${text}" at)
        if(at EQUAL -1)
            list(APPEND problems "it does not say '${text}'")
        endif()
    endforeach()
    foreach(text IN LISTS expect_NOT_SAYS)
        string(FIND "${output}" "${text}" at)
        if(NOT at EQUAL -1)
            list(APPEND problems "it says '${text}'")
        endif()
    endforeach()

    if(problems)
        list(JOIN problems ", " problems)
        message(SEND_ERROR "${case}: ${problems}. Its output:\n${output}")
    endif()
endfunction()

# The files mended, each with its mends.
set(vst3_common_file "juce_audio_processors/format_types/juce_VST3Common.h")
set(vst3_common_mends ${ORRELIN_VST3_COMMON_MENDS})
set(jack_device_file "juce_audio_devices/native/juce_linux_JackAudio.cpp")
set(jack_device_mends ${ORRELIN_JACK_DEVICE_MENDS})
set(window_peer_file "juce_gui_basics/native/juce_linux_Windowing.cpp")
set(window_peer_mends ${ORRELIN_WINDOW_PEER_MENDS})
set(vblank_attachment_file "juce_gui_basics/windows/juce_VBlankAttachement.cpp")
set(vblank_attachment_mends ${ORRELIN_VBLANK_ATTACHMENT_MENDS})

# JUCE's own sources take every mend.
set(every_file_mended "")
foreach(mended_file vst3_common jack_device window_peer vblank_attachment)
    string(APPEND every_file_mended "orrelin_write_mended_copy(\"${MODULES}/${${mended_file}_file}\" "
                                    "\"${WORK}/as_shipped/${mended_file}\" ${${mended_file}_mends})\n")
endforeach()
expect_run(every_mend_applies_to_juce_as_shipped passes "${every_file_mended}")

# A copy of the `mended_file` with `line` spaced out, as a reformatted JUCE would
# hold it, stops that file's mends naming `mend` alone, and no mended copy is written.
function(expect_mend_stops mended_file mend line)
    file(READ "${MODULES}/${${mended_file}_file}" text)
    string(REPLACE " " "  " moved_line "${line}")
    string(REPLACE "${line}" "${moved_line}" text "${text}")
    get_filename_component(name "${${mended_file}_file}" NAME)
    set(copy "${WORK}/${mend}/${name}")
    file(WRITE "${copy}" "${text}")

    set(others ${ORRELIN_JUCE_MENDS_LIST})
    list(REMOVE_ITEM others ${mend})
    list(TRANSFORM others PREPEND "JUCE mend ")
    expect_run(${mend}_stops_when_its_line_moved stops
        "orrelin_write_mended_copy(\"${copy}\" \"${WORK}/${mend}/mended\" ${${mended_file}_mends})"
        SAYS "JUCE mend ${mend} cannot be made in ${copy}" NOT_SAYS ${others})
    if(EXISTS "${WORK}/${mend}/mended")
        message(SEND_ERROR "${mend}: a mended copy was written although the mend failed")
    endif()
endfunction()

expect_mend_stops(vst3_common vst3_mapping_by_reference "const auto mapping = map[busIndex]")
# The third of its edits: an edit late in a mend stops it as the first would.
expect_mend_stops(jack_device jack_midi_input "xruns.store (0, std::memory_order_relaxed)")
expect_mend_stops(jack_device jack_shutdown_seen_across_threads "bool deviceIsOpen = false")
expect_mend_stops(window_peer vblank_timer_rests_while_idle "repainter->repaint (area.getIntersection (bounds.withZeroOrigin()))")
expect_mend_stops(vblank_attachment vblank_attachment_wakes_its_window "peer->addVBlankListener (this)")

# Only the JUCE release the mends were written against is taken, unless they are off.
list(JOIN ORRELIN_JUCE_MENDS_LIST ", " all_mends)
expect_run(mended_release_is_taken passes "orrelin_check_juce_version(${ORRELIN_JUCE_MENDED_VERSION})")
expect_run(another_release_is_refused stops "orrelin_check_juce_version(7.0.6)"
    SAYS "JUCE 7.0.6 was found" "${all_mends}" "-DORRELIN_JUCE_MENDS=OFF")
expect_run(another_release_builds_unmended_with_the_mends_off passes "orrelin_check_juce_version(7.0.6)"
    OPTIONS -DORRELIN_JUCE_MENDS=OFF SAYS "ORRELIN_JUCE_MENDS is OFF" "${all_mends}")

# The mended JACK device is compiled only if the swap of JUCE's unit finds it.
expect_run(swap_that_finds_nothing_stops stops "
    set(sources \"${WORK}/other_unit.cpp\")
    _orrelin_swap_source(sources \"${WORK}/devices_unit.cpp\" \"${WORK}/mended_unit.cpp\" \"\${ORRELIN_JACK_DEVICE_MENDS}\")"
    SAYS "JUCE mend jack_midi_input, jack_shutdown_seen_across_threads"
         "${WORK}/devices_unit.cpp")

message(STATUS "each mend stops the configuration on its own when its line moved; "
               "another JUCE is refused unless the mends are off; an empty swap stops")

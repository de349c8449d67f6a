# Two of JUCE 7.0.5's plug-in wrappers allocate on the host's audio thread:
# - the VST3 wrapper copies each input bus's channel mapping, a std::vector, on
#   every block;
# - the LV2 wrapper reallocates its audio buffer whenever a block is longer than
#   the one before, which hosts that split blocks at automation points do all
#   the time.
# Both are mended in copies of the wrapper sources inside the build tree; the
# installed JUCE is left alone. A JUCE whose sources no longer hold those lines
# is used as it is, with a warning.

# Writes `source` to `destination` with `original` replaced by `mended`; sets
# `applied` in the caller to whether the line was found. The copy is rewritten
# only when it changes, so configuring again rebuilds nothing.
function(_orrelin_mended_copy source destination original mended applied)
    file(READ "${source}" text)
    string(FIND "${text}" "${original}" position)
    if(position EQUAL -1)
        message(WARNING "${source} no longer holds the line mended for the audio thread; it is used unchanged")
        set(${applied} FALSE PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "${original}" "${mended}" text "${text}")
    file(WRITE "${destination}.new" "${text}")
    configure_file("${destination}.new" "${destination}" COPYONLY)
    set(${applied} TRUE PARENT_SCOPE)
endfunction()

function(orrelin_mend_juce_wrappers vst3_target)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(mended_dir "${CMAKE_BINARY_DIR}/juce-wrapper-fixes")

    # VST3: the wrapper includes this header through the module path, so a
    # mended copy earlier on the include path takes its place.
    _orrelin_mended_copy("${modules}/juce_audio_processors/format_types/juce_VST3Common.h"
        "${mended_dir}/include/juce_audio_processors/format_types/juce_VST3Common.h"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];"
        vst3_mended)
    if(vst3_mended)
        target_include_directories(${vst3_target} BEFORE PRIVATE "${mended_dir}/include")
    endif()

    # LV2: the buffer is allocated for the largest block when the plug-in is
    # prepared; resizing it without keeping its contents then never allocates,
    # and the wrapper overwrites every input channel right after.
    set(lv2_client "${modules}/juce_audio_plugin_client")
    _orrelin_mended_copy("${lv2_client}/LV2/juce_LV2_Client.cpp"
        "${mended_dir}/LV2/juce_LV2_Client.cpp"
        "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);"
        "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);"
        lv2_mended)
    if(lv2_mended)
        # The unit that includes the client by a relative path, copied beside the mended client.
        configure_file("${lv2_client}/juce_audio_plugin_client_LV2.cpp"
            "${mended_dir}/juce_audio_plugin_client_LV2.cpp" COPYONLY)
        get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${lv2_client}/juce_audio_plugin_client_LV2.cpp$"
            "${mended_dir}/juce_audio_plugin_client_LV2.cpp")
        set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${sources}")
    endif()
endfunction()

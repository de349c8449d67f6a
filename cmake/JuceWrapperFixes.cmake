# JUCE 7.0.5's plug-in wrappers are mended in copies of their sources inside the
# build tree; the installed JUCE is left alone. A JUCE whose sources no longer
# hold the lines mended is used as it is, with a warning.
#
# Two of the wrappers allocate on the host's audio thread:
# - the VST3 wrapper copies each input bus's channel mapping, a std::vector, on
#   every block;
# - the LV2 wrapper reallocates its audio buffer whenever a block is longer than
#   the one before, which hosts that split blocks at automation points do all
#   the time.
# And the LV2 wrapper tells its host a parameter's value only when it changes
# after the plug-in was loaded, so hosts show 0 for every parameter until it is
# moved. The mended wrapper sends every value on the first run, after a state or
# preset is restored, after a program change the plug-in reports, and whenever
# the host asks with patch:Get. Its metadata writer also gives each parameter
# the unit of its label.

# Replaces `original` with `mended` in the variable named `text_var`; sets
# `found` in the caller to whether the text held `original`.
function(_orrelin_mend text_var original mended found)
    string(FIND "${${text_var}}" "${original}" position)
    if(position EQUAL -1)
        set(${found} FALSE PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "${original}" "${mended}" text "${${text_var}}")
    set(${text_var} "${text}" PARENT_SCOPE)
    set(${found} TRUE PARENT_SCOPE)
endfunction()

# Writes `text` to `destination`, rewriting the copy only when it changes, so
# configuring again rebuilds nothing.
function(_orrelin_write_mended_copy destination text)
    file(WRITE "${destination}.new" "${text}")
    configure_file("${destination}.new" "${destination}" COPYONLY)
endfunction()

# Writes `source` to `destination` with `original` replaced by `mended`; sets
# `applied` in the caller to whether the line was found.
function(_orrelin_mended_copy source destination original mended applied)
    file(READ "${source}" text)
    _orrelin_mend(text "${original}" "${mended}" found)
    if(NOT found)
        message(WARNING "${source} no longer holds the line mended for the audio thread; it is used unchanged")
        set(${applied} FALSE PARENT_SCOPE)
        return()
    endif()
    _orrelin_write_mended_copy("${destination}" "${text}")
    set(${applied} TRUE PARENT_SCOPE)
endfunction()

# One mend of the LV2 client: works on `text` and clears `all_found` in the
# caller when the original is missing.
function(_orrelin_lv2_mend original mended)
    _orrelin_mend(text "${original}" "${mended}" found)
    set(text "${text}" PARENT_SCOPE)
    if(NOT found)
        set(all_found FALSE PARENT_SCOPE)
    endif()
endfunction()

# The LV2 client with every mend applied, or unchanged (with a warning) when
# any of the lines it mends is missing: the mends depend on each other.
function(_orrelin_mend_lv2_client source destination applied)
    file(READ "${source}" text)
    set(all_found TRUE)

    # The buffer is allocated for the largest block when the plug-in is
    # prepared; resizing it without keeping its contents then never allocates,
    # and the wrapper overwrites every input channel right after.
    _orrelin_lv2_mend(
        "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);"
        "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);")

    # A way to queue every parameter's value for the next run. The cache is
    # atomic, so any thread may call it, the audio thread included.
    _orrelin_lv2_mend([=[
    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)]=] [=[
    void markAllForSending() noexcept
    {
        for (size_t index = 0; index < stateCache.size(); ++index)
            if (auto* param = legacyParameters.getParamForIndex ((int) index))
                stateCache.setValueAndBits (index, param->getValue(), newClientValue);
    }

    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)]=])

    # The first run after instantiation tells the host every value.
    _orrelin_lv2_mend([=[
        prepare (sampleRate, (int) maxBlockSize);
    }]=] [=[
        prepare (sampleRate, (int) maxBlockSize);
        parameters.markAllForSending();
    }]=])

    # patch:Get, with or without a property, is answered with every value.
    _orrelin_lv2_mend([=[
            patchSetHelper.processPatchSet (event, Callback { *this });
]=] [=[
            patchSetHelper.processPatchSet (event, Callback { *this });

            if (isPatchGet (event))
                parameters.markAllForSending();
]=])
    _orrelin_lv2_mend([=[
    LV2_URID map (StringRef uri) const { return mapFeature.map (mapFeature.handle, uri); }]=] [=[
    bool isPatchGet (const LV2_Atom_Event* event) const noexcept
    {
        const auto type = event->body.type;
        return (type == mLV2_ATOM__Object || type == mLV2_ATOM__Blank)
            && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == mLV2_PATCH__Get;
    }

    LV2_URID map (StringRef uri) const { return mapFeature.map (mapFeature.handle, uri); }]=])
    _orrelin_lv2_mend([=[
    X (LV2_PATCH__Set)
]=] [=[
    X (LV2_PATCH__Set)
    X (LV2_PATCH__Get)
    X (LV2_ATOM__Object)
    X (LV2_ATOM__Blank)
]=])

    # A program or state restored by the host, and a program change that the
    # plug-in reports, are followed by every value.
    _orrelin_lv2_mend([=[
            processor->setCurrentProgram (programIndex);
            return LV2_STATE_SUCCESS;]=] [=[
            processor->setCurrentProgram (programIndex);
            parameters.markAllForSending();
            return LV2_STATE_SUCCESS;]=])
    _orrelin_lv2_mend([=[
        processor->setStateInformation (block.getData(), (int) block.getSize());
]=] [=[
        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.markAllForSending();
]=])
    _orrelin_lv2_mend([=[
        if (details.nonParameterStateChanged)
            shouldSendStateChange = true;]=] [=[
        if (details.nonParameterStateChanged)
            shouldSendStateChange = true;

        if (details.programChanged)
            parameters.markAllForSending();]=])

    # The metadata gives each parameter the unit its label names, so that hosts
    # show dB, %, ms, Hz and cents beside the values.
    _orrelin_lv2_mend([=[
            os << "\trdfs:range atom:Float ;\n";
]=] [=[
            os << "\trdfs:range atom:Float ;\n";

            static constexpr std::pair<const char*, const char*> unitsByLabel[] {
                { "dB", "db" }, { "%", "pc" }, { "ms", "ms" }, { "s", "s" },
                { "Hz", "hz" }, { "ct", "cent" }, { "st", "semitone12TET" }
            };

            for (const auto& [label, unit] : unitsByLabel)
                if (param.getLabel() == label)
                    os << "\tunits:unit units:" << unit << " ;\n";
]=])

    if(NOT all_found)
        message(WARNING "${source} no longer holds the lines mended for the audio thread, for telling "
                        "the host every value and for units; it is used unchanged")
        set(${applied} FALSE PARENT_SCOPE)
        return()
    endif()
    _orrelin_write_mended_copy("${destination}" "${text}")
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

    set(lv2_client "${modules}/juce_audio_plugin_client")
    _orrelin_mend_lv2_client("${lv2_client}/LV2/juce_LV2_Client.cpp"
        "${mended_dir}/LV2/juce_LV2_Client.cpp" lv2_mended)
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

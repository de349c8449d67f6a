# JUCE 7.0.5's plug-in wrappers, JACK device and Linux windows are mended in copies
# of their sources inside the build tree; the installed JUCE is left alone. cmake/README.md lists each mend
# with the test that guards it.
#
# A mend is written against the exact text of one JUCE release, so the build asks
# for that release, and a mend that no longer finds its line stops the
# configuration with its name: building the wrapper unmended would ship a plug-in
# that allocates on the audio thread or hides its values from the host, which
# only the long hosted tests would notice. ORRELIN_JUCE_MENDS=OFF builds the
# wrappers as JUCE ships them, knowingly.

include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/TextRewriting.cmake")

set(ORRELIN_JUCE_MENDED_VERSION 7.0.5)
option(ORRELIN_JUCE_MENDS "Mend JUCE ${ORRELIN_JUCE_MENDED_VERSION}'s plug-in wrappers (see cmake/README.md)" ON)

# The mends, by the file of JUCE's modules that each one changes. The edits of
# each are added with _orrelin_add_edit below.
set(ORRELIN_VST3_COMMON_MENDS vst3_mapping_by_reference)
set(ORRELIN_JACK_DEVICE_MENDS jack_midi_input jack_shutdown_seen_across_threads)
set(ORRELIN_WINDOW_PEER_MENDS vblank_timer_rests_while_idle)
set(ORRELIN_VBLANK_ATTACHMENT_MENDS vblank_attachment_wakes_its_window)
set(ORRELIN_JUCE_MENDS_LIST ${ORRELIN_VST3_COMMON_MENDS} ${ORRELIN_JACK_DEVICE_MENDS}
    ${ORRELIN_WINDOW_PEER_MENDS} ${ORRELIN_VBLANK_ATTACHMENT_MENDS})

# Stops the configuration, naming the `mends` (one or a list) and the file they
# could not be made in.
function(_orrelin_mend_failed mends file why)
    list(JOIN mends ", " names)
    message(FATAL_ERROR "JUCE mend ${names} cannot be made in ${file}: ${why}\n"
                        "Re-check it against this JUCE (cmake/README.md), or configure with "
                        "-DORRELIN_JUCE_MENDS=OFF to build JUCE's wrappers unmended.")
endfunction()

# Stops the configuration unless `text`, read from `file`, holds `line`.
function(_orrelin_require_line text mends file line)
    string(FIND "${text}" "${line}" position)
    if(position EQUAL -1)
        _orrelin_mend_failed("${mends}" "${file}" "it no longer holds\n${line}")
    endif()
endfunction()

# Stops the configuration unless JUCE `version` is the one the mends were written
# against; with the mends off, any JUCE is built as it ships.
function(orrelin_check_juce_version version)
    list(JOIN ORRELIN_JUCE_MENDS_LIST ", " names)
    list(JOIN version ", " version)
    if(NOT ORRELIN_JUCE_MENDS)
        message(WARNING "ORRELIN_JUCE_MENDS is OFF: JUCE ${version}'s plug-in wrappers are built unmended, "
                        "without ${names} (cmake/README.md says what each fixes).")
        return()
    endif()
    if(NOT version VERSION_EQUAL ORRELIN_JUCE_MENDED_VERSION)
        message(FATAL_ERROR "JUCE ${version} was found, but its plug-in wrappers' mends were written against "
                            "JUCE ${ORRELIN_JUCE_MENDED_VERSION}. Re-check each of ${names} "
                            "(cmake/README.md) and then ORRELIN_JUCE_MENDED_VERSION in cmake/JuceWrapperFixes.cmake, "
                            "or configure with -DORRELIN_JUCE_MENDS=OFF to build JUCE's wrappers unmended.")
    endif()
endfunction()

# Finds JUCE: with the mends on, only the release they were written against, and
# the releases found instead are named in the refusal; with them off, any. A
# macro, so that JUCE's variables reach the caller.
macro(orrelin_find_juce)
    if(ORRELIN_JUCE_MENDS)
        find_package(JUCE ${ORRELIN_JUCE_MENDED_VERSION} EXACT CONFIG QUIET)
        if(NOT JUCE_FOUND AND JUCE_CONSIDERED_VERSIONS)
            orrelin_check_juce_version("${JUCE_CONSIDERED_VERSIONS}")
        endif()
    endif()
    if(NOT JUCE_FOUND)
        find_package(JUCE CONFIG REQUIRED)
        orrelin_check_juce_version("${JUCE_VERSION}")
    endif()
endmacro()

# Adds an edit to `mend`: `original`, a piece of JUCE's source, becomes `mended`.
# A mend's edits are made in the order they are added.
function(_orrelin_add_edit mend original mended)
    get_property(count GLOBAL PROPERTY _orrelin_mend_${mend}_edits)
    if(NOT count)
        set(count 0)
    endif()
    set_property(GLOBAL PROPERTY _orrelin_mend_${mend}_original_${count} "${original}")
    set_property(GLOBAL PROPERTY _orrelin_mend_${mend}_mended_${count} "${mended}")
    math(EXPR count "${count} + 1")
    set_property(GLOBAL PROPERTY _orrelin_mend_${mend}_edits ${count})
endfunction()

# Makes every edit of `mend` in the variable named `text_var`, which holds the
# text of `source`.
function(_orrelin_apply_mend text_var mend source)
    get_property(count GLOBAL PROPERTY _orrelin_mend_${mend}_edits)
    if(NOT count)
        message(FATAL_ERROR "There is no JUCE mend named ${mend}")
    endif()
    set(edited "${${text_var}}")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        get_property(original GLOBAL PROPERTY _orrelin_mend_${mend}_original_${index})
        get_property(mended GLOBAL PROPERTY _orrelin_mend_${mend}_mended_${index})
        _orrelin_require_line("${edited}" "${mend}" "${source}" "${original}")
        string(REPLACE "${original}" "${mended}" edited "${edited}")
    endforeach()
    set(${text_var} "${edited}" PARENT_SCOPE)
endfunction()

# Copies `source` to `destination` with each mend named after them applied in turn.
function(orrelin_write_mended_copy source destination)
    file(READ "${source}" text)
    foreach(mend IN LISTS ARGN)
        _orrelin_apply_mend(text ${mend} "${source}")
    endforeach()
    orrelin_write_if_changed("${destination}" "${text}")
endfunction()

# The VST3 wrapper copies each input bus's channel mapping, a std::vector, on
# every block, on the host's audio thread; a reference reads the same mapping.
_orrelin_add_edit(vst3_mapping_by_reference
    "const auto mapping = map[busIndex];"
    "const auto& mapping = map[busIndex];")

# JUCE's JACK device registers audio ports only, so a JACK patchbay cannot
# route a keyboard to the harmony. The mended device has a MIDI input, "midi_in",
# whose events go to the MidiMessageCollector an application hands it through
# juce::setJackMidiMessageCollector; its edits depend on each other.
_orrelin_add_edit(jack_midi_input [=[
namespace juce
{

static void* juce_libjackHandle = nullptr;]=] [=[
#include <jack/midiport.h>

namespace juce
{

static void* juce_libjackHandle = nullptr;]=])
_orrelin_add_edit(jack_midi_input [=[
            inChans.calloc (totalNumberOfInputChannels + 2);]=] [=[
            midiInputPort = juce::jack_port_register (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

            inChans.calloc (totalNumberOfInputChannels + 2);]=])
_orrelin_add_edit(jack_midi_input [=[
        xruns.store (0, std::memory_order_relaxed);]=] [=[
        midiSampleRate = (double) juce::jack_get_sample_rate (client);
        xruns.store (0, std::memory_order_relaxed);]=])
_orrelin_add_edit(jack_midi_input [=[
        const ScopedLock sl (callbackLock);

        if (callback != nullptr)
        {
]=] [=[
        const ScopedLock sl (callbackLock);

        if (callback != nullptr)
        {
            queueMidiInput (numSamples);

]=])
_orrelin_add_edit(jack_midi_input [=[
    String inputName, outputName;

private:]=] [=[
    // Hands the events that reach the MIDI input to `collector` from the next
    // block on, or to nothing when it is null. Each block holds the same lock,
    // so no block touches the old collector once this returns.
    void setMidiMessageCollector (MidiMessageCollector* collector)
    {
        const ScopedLock sl (callbackLock);
        midiCollector = collector;
    }

    String inputName, outputName;

private:
    // Queues the block's MIDI events, each stamped with the time of its own
    // frame, so that the collector puts it on that frame of the block.
    void queueMidiInput (int numSamples)
    {
        if (midiCollector == nullptr || midiInputPort == nullptr
             || midiEventCount == nullptr || midiEventGet == nullptr)
            return;

        auto* events = juce::jack_port_get_buffer (midiInputPort, static_cast<jack_nframes_t> (numSamples));

        if (events == nullptr)
            return;

        const auto blockStartSeconds = Time::getMillisecondCounterHiRes() * 0.001 - numSamples / midiSampleRate;
        const auto count = midiEventCount (events);

        for (uint32_t index = 0; index < count; ++index)
        {
            jack_midi_event_t event;

            if (midiEventGet (&event, events, index) == 0 && isShortMessage (event))
                midiCollector->addMessageToQueue (MidiMessage (event.buffer, (int) event.size,
                                                               blockStartSeconds + event.time / midiSampleRate));
        }
    }

    // Notes, controllers, the pitch wheel and the like: up to three bytes, which
    // a MidiMessage holds without allocating. System exclusive data is dropped;
    // nothing the device plays into reads it.
    static bool isShortMessage (const jack_midi_event_t& event)
    {
        return event.size > 0 && event.size <= 3 && event.buffer[0] >= 0x80
            && MidiMessage::getMessageLengthFromFirstByte (event.buffer[0]) == (int) event.size;
    }]=])
_orrelin_add_edit(jack_midi_input [=[
    std::atomic<int> xruns { 0 };
]=] [=[
    std::atomic<int> xruns { 0 };

    // libjack's MIDI functions are looked up with the device, not on the first
    // block: a symbol lookup takes the dynamic loader's lock.
    using MidiEventCount = uint32_t (*) (void*);
    using MidiEventGet = int (*) (jack_midi_event_t*, void*, uint32_t);
    const MidiEventCount midiEventCount = (MidiEventCount) juce_loadJackFunction ("jack_midi_get_event_count");
    const MidiEventGet midiEventGet = (MidiEventGet) juce_loadJackFunction ("jack_midi_event_get");
    jack_port_t* midiInputPort = nullptr;
    MidiMessageCollector* midiCollector = nullptr;
    double midiSampleRate = 48000.0;
]=])
_orrelin_add_edit(jack_midi_input [=[
class JackAudioIODeviceType;
]=] [=[
// The MIDI input of `device` feeds `collector` (null: nothing); false when
// `device` is not a JACK device. The device's class is private to this file.
bool setJackMidiMessageCollector (AudioIODevice& device, MidiMessageCollector* collector)
{
    if (auto* jack = dynamic_cast<JackAudioIODevice*> (&device))
    {
        jack->setMidiMessageCollector (collector);
        return true;
    }

    return false;
}

class JackAudioIODeviceType;
]=])

# When the server goes away, JACK's own thread marks the device closed while
# the message thread may be asking whether it is open; an application notices
# the loss by that question, so the answer must be safe to read there.
_orrelin_add_edit(jack_shutdown_seen_across_threads
    "    bool deviceIsOpen = false;"
    "    std::atomic<bool> deviceIsOpen { false };")

# Every window's peer runs a timer at the display's rate (100 Hz where the display
# gives none) for as long as the window exists, to paint the areas asked for since
# the last frame and to call the vblank listeners: an idle editor wakes the process
# that often for nothing. The mended timer runs at that rate only while frames have
# something to do, and rests at a few calls a second otherwise; a repaint, or a
# VBlankAttachment added (vblank_attachment_wakes_its_window), wakes it at once.
_orrelin_add_edit(vblank_timer_rests_while_idle [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }
]=] [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }

        // Areas wait to be painted, or paints sent to the X server are unfinished.
        bool hasRepaintsPending() const
        {
            return ! regionsNeedingRepaint.isEmpty()
                || XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0;
        }
]=])
_orrelin_add_edit(vblank_timer_rests_while_idle [=[
    class LinuxVBlankManager  : public Timer
    {
    public:
        explicit LinuxVBlankManager (std::function<void()> cb)  : callback (std::move (cb))
        {
            jassert (callback);
        }

        ~LinuxVBlankManager() override           { stopTimer(); }

        //==============================================================================
        void timerCallback() override            { callback(); }

    private:
        std::function<void()> callback;
]=] [=[
    // Runs the window's frames at the display's rate while they have something to do,
    // and rests once they have had nothing for a moment. At rest it still runs a frame
    // a few times a second: that releases the backing image 3 s after its last use, and
    // notices a vblank listener that was added without waking it.
    class LinuxVBlankManager  : public Timer
    {
    public:
        // `cb` runs a frame and says whether the next one has anything to do.
        explicit LinuxVBlankManager (std::function<bool()> cb)  : callback (std::move (cb))
        {
            jassert (callback);
        }

        ~LinuxVBlankManager() override           { stopTimer(); }

        void setFrameRateHz (int frameRateHz)
        {
            frameIntervalMs = 1000 / jmax (1, frameRateHz);
            wake();
        }

        // Frames at the display's rate from the next one on. A timer already at that
        // rate keeps its phase: a burst of repaints must not put off the frame.
        void wake()
        {
            lastBusyMs = Time::getMillisecondCounter();

            if (getTimerInterval() != frameIntervalMs)
                startTimer (frameIntervalMs);
        }

        //==============================================================================
        void timerCallback() override
        {
            if (callback())
                wake();
            else if (Time::getMillisecondCounter() - lastBusyMs >= idleMsBeforeResting
                      && getTimerInterval() != restIntervalMs)
                startTimer (restIntervalMs);
        }

    private:
        static constexpr int restIntervalMs = 250;
        static constexpr uint32 idleMsBeforeResting = 100;

        std::function<bool()> callback;
        int frameIntervalMs = 10;
        uint32 lastBusyMs = 0;
]=])
_orrelin_add_edit(vblank_timer_rests_while_idle [=[
    void onVBlank()
    {
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });

        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]=] [=[
    // A frame: the vblank listeners' callbacks, then the repaints waiting for it.
    // Says whether the next frame has anything to do.
    bool onVBlank()
    {
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });

        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        return ! vBlankListeners.isEmpty() || (repainter != nullptr && repainter->hasRepaintsPending());
    }
]=])
_orrelin_add_edit(vblank_timer_rests_while_idle [=[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
]=] [=[
            vBlankManager.setFrameRateHz (frequencyToUse);
]=])
_orrelin_add_edit(vblank_timer_rests_while_idle
    "LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };"
    "LinuxVBlankManager vBlankManager { [this] { return onVBlank(); } };")
_orrelin_add_edit(vblank_timer_rests_while_idle [=[
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }
]=] [=[
        if (repainter != nullptr)
        {
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
            vBlankManager.wake();
        }
    }

    // A vblank listener's callbacks start with the next frame, even from rest.
    void vBlankListenerAdded()
    {
        vBlankManager.wake();
    }
]=])
_orrelin_add_edit(vblank_timer_rests_while_idle [=[
bool LinuxComponentPeer::isActiveApplication = false;
]=] [=[
bool LinuxComponentPeer::isActiveApplication = false;

void juce_vBlankListenerAdded (ComponentPeer& peer)
{
    if (auto* linuxPeer = dynamic_cast<LinuxComponentPeer*> (&peer))
        linuxPeer->vBlankListenerAdded();
}
]=])

# A VBlankAttachment adds itself to its component's window as a vblank listener,
# which JUCE's peer cannot see: it tells the window, whose frames may be resting
# (vblank_timer_rests_while_idle), so that its callbacks start with the next frame.
_orrelin_add_edit(vblank_attachment_wakes_its_window [=[
namespace juce
{

VBlankAttachment::VBlankAttachment]=] [=[
namespace juce
{

#if JUCE_LINUX || JUCE_BSD
// Defined with the Linux window's peer.
void juce_vBlankListenerAdded (ComponentPeer&);
#endif

VBlankAttachment::VBlankAttachment]=])
_orrelin_add_edit(vblank_attachment_wakes_its_window [=[
            peer->addVBlankListener (this);
]=] [=[
            peer->addVBlankListener (this);
           #if JUCE_LINUX || JUCE_BSD
            juce_vBlankListenerAdded (*peer);
           #endif
]=])

# Replaces `original` with `replacement` in the list named `sources_var`, and
# stops the configuration, naming `mends`, when the list does not hold it: the
# mended copy would then never be compiled.
function(_orrelin_swap_source sources_var original replacement mends)
    list(FIND ${sources_var} "${original}" at)
    if(at EQUAL -1)
        _orrelin_mend_failed("${mends}" "${original}" "no JUCE target compiles it any more")
    endif()
    set(swapped "${${sources_var}}")
    list(REMOVE_AT swapped ${at})
    list(INSERT swapped ${at} "${replacement}")
    set(${sources_var} "${swapped}" PARENT_SCOPE)
endfunction()

# VST3: the wrapper includes the header through the module path, so a mended copy
# earlier on the include path takes its place.
function(_orrelin_mend_vst3_wrapper vst3_target modules mended_dir)
    set(header "juce_audio_processors/format_types/juce_VST3Common.h")
    set(wrapper "${modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    file(READ "${wrapper}" wrapper_text)
    _orrelin_require_line("${wrapper_text}" "${ORRELIN_VST3_COMMON_MENDS}" "${wrapper}" "#include <${header}>")

    orrelin_write_mended_copy("${modules}/${header}" "${mended_dir}/include/${header}" ${ORRELIN_VST3_COMMON_MENDS})
    target_include_directories(${vst3_target} BEFORE PRIVATE "${mended_dir}/include")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper}" "${modules}/${header}")
endfunction()

# A module of JUCE compiles its files inside its one unit, which includes them by
# paths relative to itself. A copy of that unit beside mended copies of some of
# them takes the unit's place: it finds the mended files beside it first, and the
# module's other files in JUCE's own folder through a quote-include path of its own.
# ARGN pairs a file within the module with the variable that lists its mends, e.g.
# native/juce_linux_JackAudio.cpp ORRELIN_JACK_DEVICE_MENDS.
function(_orrelin_mend_module_unit modules mended_dir module)
    set(module_dir "${modules}/${module}")
    set(unit "${module_dir}/${module}.cpp")
    set(mended_unit "${mended_dir}/${module}/${module}.cpp")
    set(files_and_mends ${ARGN})
    set(mends "")
    while(files_and_mends)
        list(POP_FRONT files_and_mends file mends_var)
        list(APPEND mends ${${mends_var}})
        orrelin_write_mended_copy("${module_dir}/${file}" "${mended_dir}/${module}/${file}" ${${mends_var}})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module_dir}/${file}")
    endwhile()
    if(NOT TARGET ${module})
        _orrelin_mend_failed("${mends}" "${unit}" "JUCE defines no target ${module}")
    endif()

    configure_file("${unit}" "${mended_unit}" COPYONLY)
    set_source_files_properties("${mended_unit}" PROPERTIES COMPILE_OPTIONS "-iquote;${module_dir}")
    get_target_property(sources ${module} INTERFACE_SOURCES)
    _orrelin_swap_source(sources "${unit}" "${mended_unit}" "${mends}")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()

function(orrelin_mend_juce_wrappers vst3_target)
    if(NOT ORRELIN_JUCE_MENDS)
        return()
    endif()
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(mended_dir "${CMAKE_BINARY_DIR}/juce-wrapper-fixes")
    _orrelin_mend_vst3_wrapper(${vst3_target} "${modules}" "${mended_dir}")
    _orrelin_mend_module_unit("${modules}" "${mended_dir}" juce_audio_devices
        native/juce_linux_JackAudio.cpp ORRELIN_JACK_DEVICE_MENDS)
    _orrelin_mend_module_unit("${modules}" "${mended_dir}" juce_gui_basics
        native/juce_linux_Windowing.cpp ORRELIN_WINDOW_PEER_MENDS
        windows/juce_VBlankAttachement.cpp ORRELIN_VBLANK_ATTACHMENT_MENDS)
endfunction()

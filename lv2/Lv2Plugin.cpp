// JUCE's message thread for plug-ins needs JUCE's X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "lv2/Lv2Plugin.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "lv2/Lv2Metadata.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>

#include <cstring>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace orrelin::lv2
{
namespace
{
// The bytes of MIDI one piece may carry; the buffer is reserved for them up front,
// so that adding events never allocates on the audio thread.
constexpr int midiBytesPerPiece = 8192;
constexpr int largestMaxBlock = 16384;

} // namespace

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

std::unique_ptr<juce::AudioProcessor> createProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->enableAllBuses();
    return processor;
}

namespace
{
// 0, LV2's "no URID", for every URI when the host maps none.
LV2_URID mapUri (const LV2_URID_Map* map, const char* uri) { return map != nullptr ? map->map (map->handle, uri) : 0; }

// The ids of the parameters a state block names, or nothing when it is not a
// block of ours.
std::optional<juce::StringArray> parametersNamedIn (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return std::nullopt;
    juce::StringArray ids;
    for (const auto* child : xml->getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    return ids;
}
} // namespace

std::optional<std::int64_t> blockLengthOption (const LV2_Feature* const* features, const LV2_URID_Map* map,
                                               const char* optionUri)
{
    if (map == nullptr)
        return std::nullopt;
    const auto* option = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    const auto key = mapUri (map, optionUri);
    const auto intType = mapUri (map, LV2_ATOM__Int), longType = mapUri (map, LV2_ATOM__Long);
    for (; option != nullptr && option->key != 0; ++option)
    {
        if (option->key != key || option->value == nullptr || (option->type != intType && option->type != longType))
            continue;
        // The size, not the type, says how wide the number is: hosts disagree on the type.
        if (option->size == sizeof (std::int32_t))
            return juce::readUnaligned<std::int32_t> (option->value);
        if (option->size == sizeof (std::int64_t))
            return juce::readUnaligned<std::int64_t> (option->value);
    }
    return std::nullopt;
}

Lv2Plugin::Urids::Urids (const LV2_URID_Map* map)
    : atomString (mapUri (map, LV2_ATOM__String)),
      atomInt (mapUri (map, LV2_ATOM__Int)),
      atomFloat (mapUri (map, LV2_ATOM__Float)),
      atomDouble (mapUri (map, LV2_ATOM__Double)),
      atomObject (mapUri (map, LV2_ATOM__Object)),
      atomBlank (mapUri (map, LV2_ATOM__Blank)),
      midiEvent (mapUri (map, LV2_MIDI__MidiEvent)),
      timePosition (mapUri (map, LV2_TIME__Position)),
      timeSpeed (mapUri (map, LV2_TIME__speed)),
      timeBeatsPerMinute (mapUri (map, LV2_TIME__beatsPerMinute)),
      legacyState (mapUri (map, legacyStateKey.toRawUTF8())),
      program (mapUri (map, programKey.toRawUTF8())),
      session (mapUri (map, sessionKey.toRawUTF8()))
{
}

std::unique_ptr<Lv2Plugin> Lv2Plugin::create (double sampleRate, const LV2_Feature* const* features)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return nullptr;
    // Without a URID map the plug-in plays, but reads no MIDI, no time position and
    // no options, and keeps no state: simple hosts offer only audio and control ports.
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    // Without the options, or with a length that is no use, runs are split into
    // pieces of the default length.
    auto maxBlock = blockLengthOption (features, map, LV2_BUF_SIZE__maxBlockLength).value_or (defaultMaxBlock);
    if (maxBlock <= 0)
        maxBlock = defaultMaxBlock;
    return std::unique_ptr<Lv2Plugin> (new Lv2Plugin (sampleRate, (int) std::min<std::int64_t> (maxBlock, largestMaxBlock), map));
}

Lv2Plugin::Lv2Plugin (double sampleRate, int maxBlockIn, const LV2_URID_Map* map)
    : messageThread (std::make_shared<juce::SharedResourcePointer<juce::MessageThread>>()),
      processor (createProcessor()),
      parameterPorts (*processor),
      urids (map),
      maxBlock (maxBlockIn)
{
    processor->setPlayHead (&hostPosition);
    processor->setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor->prepareToPlay (sampleRate, maxBlock);
    buffer.setSize (audioChannels, maxBlock);
    midi.ensureSize (midiBytesPerPiece);
}

Lv2Plugin::~Lv2Plugin()
{
    processor->releaseResources();
}

void Lv2Plugin::connect (std::uint32_t port, void* data) noexcept
{
    switch (port)
    {
        case audioInLeft:
        case audioInRight: inputs[port - audioInLeft] = static_cast<const float*> (data); return;
        case audioOutLeft:
        case audioOutRight: outputs[port - audioOutLeft] = static_cast<float*> (data); return;
        case events: eventPort = static_cast<const LV2_Atom_Sequence*> (data); return;
        case latency: latencyPort = static_cast<float*> (data); return;
        case freeWheeling: freeWheelingPort = static_cast<const float*> (data); return;
        case enabled: enabledPort = static_cast<const float*> (data); return;
        default: parameterPorts.connect ((int) (port - firstParameter), static_cast<const float*> (data)); return;
    }
}

void Lv2Plugin::run (std::uint32_t frames) noexcept
{
    parameterPorts.applyChangedPorts();
    readEvents();
    processor->setNonRealtime (freeWheelingPort != nullptr && *freeWheelingPort > 0.5f);

    for (std::uint32_t offset = 0; offset < frames; offset += (std::uint32_t) maxBlock)
        processPiece (offset, (int) std::min<std::uint32_t> (frames - offset, (std::uint32_t) maxBlock), frames);

    if (latencyPort != nullptr)
        *latencyPort = (float) processor->getLatencySamples();
}

void Lv2Plugin::readEvents() noexcept
{
    if (eventPort == nullptr || urids.midiEvent == 0)
        return;
    LV2_ATOM_SEQUENCE_FOREACH (eventPort, event)
    {
        const auto type = event->body.type;
        if (type == urids.atomObject || type == urids.atomBlank)
        {
            const auto& object = *reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object.body.otype == urids.timePosition)
                readPosition (object);
        }
    }
}

void Lv2Plugin::readPosition (const LV2_Atom_Object& object) noexcept
{
    const LV2_Atom* speed = nullptr;
    const LV2_Atom* beatsPerMinute = nullptr;
    lv2_atom_object_get (&object, urids.timeSpeed, &speed, urids.timeBeatsPerMinute, &beatsPerMinute, 0);

    const auto number = [this] (const LV2_Atom* atom) -> std::optional<double> {
        if (atom == nullptr)
            return std::nullopt;
        if (atom->type == urids.atomFloat && atom->size == sizeof (float))
            return ((const LV2_Atom_Float*) atom)->body;
        if (atom->type == urids.atomDouble && atom->size == sizeof (double))
            return ((const LV2_Atom_Double*) atom)->body;
        return std::nullopt;
    };
    if (const auto bpm = number (beatsPerMinute))
        hostPosition.position.setBpm (*bpm);
    if (const auto rolling = number (speed))
        hostPosition.position.setIsPlaying (*rolling != 0.0);
}

// The MIDI events of the piece at `offset`, at times counted from its start.
// Events stamped outside the run still play: early ones at the start of the
// first piece, late ones at the end of the last.
void Lv2Plugin::gatherMidi (std::int64_t offset, int length, bool lastPiece) noexcept
{
    midi.clear();
    if (eventPort == nullptr || urids.midiEvent == 0)
        return;
    int bytes = 0;
    LV2_ATOM_SEQUENCE_FOREACH (eventPort, event)
    {
        const auto time = event->time.frames;
        if (event->body.type != urids.midiEvent || (time < offset && offset > 0)
            || (time >= offset + length && ! lastPiece))
            continue;
        const auto size = (int) event->body.size;
        bytes += size + (int) (sizeof (std::int32_t) + sizeof (std::uint16_t));
        if (bytes > midiBytesPerPiece)
            return;
        const auto sample = (int) juce::jlimit<std::int64_t> (0, length - 1, time - offset);
        midi.addEvent (LV2_ATOM_BODY_CONST (&event->body), size, sample);
    }
}

void Lv2Plugin::processPiece (std::uint32_t offset, int length, std::uint32_t frames) noexcept
{
    gatherMidi (offset, length, offset + (std::uint32_t) length >= frames);

    buffer.setSize (audioChannels, length, false, false, true);
    for (int channel = 0; channel < audioChannels; ++channel)
    {
        if (const auto* input = inputs[(size_t) channel])
            buffer.copyFrom (channel, 0, input + offset, length);
        else
            buffer.clear (channel, 0, length);
    }

    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        if (processor->isSuspended())
            buffer.clear();
        else if (enabledPort == nullptr || *enabledPort > 0.5f)
            processor->processBlock (buffer, midi);
        else
            processor->processBlockBypassed (buffer, midi);
    }

    for (int channel = 0; channel < audioChannels; ++channel)
        if (auto* output = outputs[(size_t) channel])
            std::memcpy (output + offset, buffer.getReadPointer (channel), sizeof (float) * (size_t) length);
}

// The state block as the processor writes it, less the parameters whose ports hold
// their values: those the host restores through the ports.
juce::MemoryBlock Lv2Plugin::sessionBlock()
{
    juce::MemoryBlock whole;
    processor->getStateInformation (whole);
    auto xml = juce::AudioProcessor::getXmlFromBinary (whole.getData(), (int) whole.getSize());
    if (xml == nullptr)
        return whole;
    for (int i = 0; i < parameterPorts.size(); ++i)
        if (parameterPorts.portHoldsValue (i))
            if (auto* child = xml->getChildByAttribute ("id", parameterPorts.parameter (i).paramID))
                xml->removeChildElement (child, true);
    juce::MemoryBlock session;
    juce::AudioProcessor::copyXmlToBinary (*xml, session);
    return session;
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (urids.session == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    const auto text = sessionBlock().toBase64Encoding();
    return store (handle, urids.session, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids.atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

std::optional<juce::MemoryBlock> Lv2Plugin::retrieveBlock (LV2_State_Retrieve_Function retrieve,
                                                           LV2_State_Handle handle, LV2_URID key) const
{
    size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, key, &size, &type, &flags));
    if (data == nullptr || type != urids.atomString || size == 0)
        return std::nullopt;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (data, (int) strnlen (data, size))))
        return std::nullopt;
    return block;
}

std::optional<int> Lv2Plugin::retrieveInt (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                           LV2_URID key) const
{
    size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const auto* data = retrieve (handle, key, &size, &type, &flags);
    if (data == nullptr || type != urids.atomInt || size != sizeof (std::int32_t))
        return std::nullopt;
    return juce::readUnaligned<std::int32_t> (data);
}

// The parameters the block names stand against their ports; the others are the
// ports' again from the next run, whatever the host set them to.
void Lv2Plugin::restoreSession (const juce::MemoryBlock& block)
{
    const auto named = parametersNamedIn (block);
    if (! named.has_value())
        return;
    processor->setStateInformation (block.getData(), (int) block.getSize());
    for (int i = 0; i < parameterPorts.size(); ++i)
    {
        if (named->contains (parameterPorts.parameter (i).paramID))
            parameterPorts.keepAgainstPort (i);
        else
            parameterPorts.takeFromPort (i);
    }
}

// A state of an earlier build holds every parameter, and its host held none in a
// port: its values stand until the host moves a port.
void Lv2Plugin::restoreWholeState (const juce::MemoryBlock& block)
{
    processor->setStateInformation (block.getData(), (int) block.getSize());
    for (int i = 0; i < parameterPorts.size(); ++i)
        parameterPorts.keepAgainstPort (i);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (urids.session == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    if (const auto session = retrieveBlock (retrieve, handle, urids.session))
    {
        restoreSession (*session);
        return LV2_STATE_SUCCESS;
    }
    if (const auto legacy = retrieveBlock (retrieve, handle, urids.legacyState))
    {
        restoreWholeState (*legacy);
        return LV2_STATE_SUCCESS;
    }
    // A factory preset: the program chosen as the host's program change chooses it,
    // its values standing until a port moves. Hosts that apply the preset's port
    // values too set the same values.
    if (const auto program = retrieveInt (retrieve, handle, urids.program))
    {
        processor->setCurrentProgram (*program);
        for (int i = 0; i < parameterPorts.size(); ++i)
            parameterPorts.keepAgainstPort (i);
        return LV2_STATE_SUCCESS;
    }
    return LV2_STATE_ERR_NO_PROPERTY;
}
} // namespace orrelin::lv2

namespace
{
using orrelin::lv2::Lv2Plugin;

Lv2Plugin& pluginOf (LV2_Handle instance) { return *static_cast<Lv2Plugin*> (instance); }

// The build's metadata step asks the library itself to write the bundle's Turtle.
struct TurtleRecall
{
    int (*writeBundle) (const char* libraryPath);
};

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t,
            const LV2_Feature* const*) { return pluginOf (instance).save (store, handle); },
        [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t,
            const LV2_Feature* const*) { return pluginOf (instance).restore (retrieve, handle); }
    };
    static const TurtleRecall recall { [] (const char* libraryPath) {
        return orrelin::lv2::writeBundleMetadata (libraryPath) ? 0 : 1;
    } };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp (uri, "https://lv2-extensions.juce.com/turtle_recall") == 0)
        return &recall;
    return nullptr;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    static const std::string uri = orrelin::lv2::pluginUri.toStdString();
    static const LV2_Descriptor descriptor {
        uri.c_str(),
        [] (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
            return Lv2Plugin::create (sampleRate, features).release();
        },
        [] (LV2_Handle instance, std::uint32_t port, void* data) { pluginOf (instance).connect (port, data); },
        [] (LV2_Handle) {},
        [] (LV2_Handle instance, std::uint32_t frames) { pluginOf (instance).run (frames); },
        [] (LV2_Handle) {},
        [] (LV2_Handle instance) { delete static_cast<Lv2Plugin*> (instance); },
        extensionData
    };
    return index == 0 ? &descriptor : nullptr;
}

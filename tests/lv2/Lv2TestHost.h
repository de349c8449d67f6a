/*
 * Stands in for an LV2 host so tests can drive the plug-in through its C descriptor. FakeHost
 * hands out URIDs and builds the feature array, with an optional block-length option.
 * FakeStateStore supplies the store and retrieve callbacks of the state interface and keeps values
 * by key. HostedInstance instantiates descriptor 0 with those features, keeps its own audio and
 * control buffers, and wires them to the ports. MidiSequence writes an atom sequence that the
 * instance's events port reads during a run. A FakeHost must outlive every instance made from it,
 * because the plug-in keeps pointers into the host's features.
 */
#pragma once

// A stand-in LV2 host for the tests: a URID map, options, a state store, and an
// instance of the plug-in with every port connected to buffers of its own.

#include "lv2/Lv2Layout.h"
#include "lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <list>
#include <map>
#include <string>
#include <vector>

// Every instance and test here asks for index 0.
extern "C" const LV2_Descriptor* lv2_descriptor (std::uint32_t index);

namespace orrelin::test
{
using namespace orrelin::lv2;

// Used both to instantiate the plug-in and to compute the test tone, so its pitch in samples
// follows from it.
constexpr double sampleRate = 48000.0;

// What a host gives the plug-in: a URID map and, optionally, options.
class FakeHost
{
public:
    // IDs start at 1 because the argument is evaluated before the insert, and a URI seen before
    // keeps its first ID because emplace never overwrites: mapping "a", "b", "a" gives 1, 2, 1.
    LV2_URID map (const std::string& uri)
    {
        const auto [it, added] = urids.emplace (uri, (LV2_URID) urids.size() + 1);
        return it->second;
    }

    // The array is rebuilt on every call and ends with nullptr. Options get a copy ending in a
    // zeroed entry, since an LV2 options array ends at a key of 0. The pointers returned stay
    // valid only until the next call.
    const LV2_Feature* const* features (bool withMap = true)
    {
        featureList.clear();
        if (withMap)
            featureList.push_back (&mapFeature);
        if (! options.empty())
        {
            terminatedOptions = options;
            terminatedOptions.push_back ({});
            optionsFeature.data = terminatedOptions.data();
            featureList.push_back (&optionsFeature);
        }
        featureList.push_back (nullptr);
        return featureList.data();
    }

    const LV2_URID_Map& uridMap() const { return mapData; }

    // Values live in a std::list so the pointer stored in each option survives later additions.
    // The declared size and type may disagree with the int64 storage, which lets tests hand over a
    // 4-byte Int or a mismatched Long.
    void addBlockLengthOption (const char* type, std::uint32_t size, std::int64_t value)
    {
        auto& stored = optionValues.emplace_back (value);
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), size, map (type), &stored });
    }

private:
    std::map<std::string, LV2_URID> urids;
    // The handle is this object, so the C callback reaches this host's table; the host must not
    // move while the plug-in holds the feature.
    LV2_URID_Map mapData { this, [] (LV2_URID_Map_Handle self, const char* uri) {
                              return static_cast<FakeHost*> (self)->map (uri);
                          } };
    LV2_Feature mapFeature { LV2_URID__map, &mapData };
    // options is what tests add; terminatedOptions is the copy with the terminator that the
    // feature actually points at.
    std::vector<LV2_Options_Option> options, terminatedOptions;
    std::list<std::int64_t> optionValues; // little-endian: the first four bytes read as an int32
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    std::vector<const LV2_Feature*> featureList;
};

// A state as a host keeps it: values by key.
struct FakeStateStore
{
    struct Value
    {
        std::uint32_t type;
        std::vector<char> bytes;
    };
    std::map<LV2_URID, Value> values;

    // Flags are ignored, and storing the same key twice keeps only the last value.
    static LV2_State_Status store (LV2_State_Handle handle, std::uint32_t key, const void* value, size_t size,
                                   std::uint32_t type, std::uint32_t)
    {
        const auto* bytes = static_cast<const char*> (value);
        static_cast<FakeStateStore*> (handle)->values[key] = { type, { bytes, bytes + size } };
        return LV2_STATE_SUCCESS;
    }

    // A missing key returns nullptr and leaves the out-parameters untouched. A found one points
    // into the stored vector, which stays valid until that key is stored again.
    static const void* retrieve (LV2_State_Handle handle, std::uint32_t key, size_t* size, std::uint32_t* type,
                                 std::uint32_t* flags)
    {
        const auto& values = static_cast<FakeStateStore*> (handle)->values;
        const auto it = values.find (key);
        if (it == values.end())
            return nullptr;
        *size = it->second.bytes.size();
        *type = it->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return it->second.bytes.data();
    }
};

// Keeps only ranged parameters, in getParameters order. Control i is wired to port firstParameter
// + i, so this order must match the one ParameterPorts uses.
inline std::vector<juce::RangedAudioParameter*> parametersOf (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> ranged;
    for (auto* p : processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged.push_back (r);
    return ranged;
}

// One instance with every port connected to buffers of its own; the control
// ports start at the parameters' defaults, as a host sets them from the metadata.
// An atom sequence of MIDI events, as a host fills the events port for one run.
class MidiSequence
{
public:
    explicit MidiSequence (FakeHost& host)
        : midiEvent (host.map (LV2_MIDI__MidiEvent)),
          frameTime (host.map (LV2_ATOM__frameTime)),
          sequenceType (host.map (LV2_ATOM__Sequence))
    {
        clear();
    }

    // A sequence whose size covers only the body header holds no events; its times are in frames.
    void clear()
    {
        std::fill (storage.begin(), storage.end(), 0);
        auto& s = sequence();
        s.atom.type = sequenceType;
        s.atom.size = sizeof (LV2_Atom_Sequence_Body);
        s.body.unit = frameTime;
    }

    // Each event goes right after the current contents. The size grows by the padded event length,
    // so 3 MIDI bytes take 16 + 3 = 19 bytes, padded to 24. The frame is relative to the start of
    // the run it is sent with.
    void add (std::int64_t frame, std::initializer_list<std::uint8_t> bytes)
    {
        auto& s = sequence();
        auto* event = reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<char*> (&s.body) + s.atom.size);
        event->time.frames = frame;
        event->body.type = midiEvent;
        event->body.size = (std::uint32_t) bytes.size();
        std::copy (bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*> (event + 1));
        s.atom.size += (std::uint32_t) lv2_atom_pad_size (sizeof (LV2_Atom_Event) + bytes.size());
    }

    LV2_Atom_Sequence& sequence() { return *reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }

private:
    LV2_URID midiEvent, frameTime, sequenceType;
    // Atoms must start on 8-byte boundaries, hence the alignment.
    alignas (8) std::array<std::uint8_t, 4096> storage {};
};

class HostedInstance
{
public:
    // Controls are filled before connectAll because the ports keep the addresses of vector
    // elements, and a later push could reallocate them. With connectPorts false every port stays
    // unconnected; with withMap false the URID map feature is left out.
    explicit HostedInstance (FakeHost& host, bool withMap = true, bool connectPorts = true)
        : descriptor (*lv2_descriptor (0)),
          handle (descriptor.instantiate (&descriptor, sampleRate, "", host.features (withMap)))
    {
        auto& processor = plugin().getProcessor();
        for (auto* parameter : parametersOf (processor))
            controls.push_back (parameter->convertFrom0to1 (parameter->getDefaultValue()));
        if (connectPorts)
            connectAll();
    }

    ~HostedInstance() { descriptor.cleanup (handle); }

    // An event sequence on the events port; empty until notes are added.
    void connectEvents (const LV2_Atom_Sequence* sequence) { descriptor.connect_port (handle, events, (void*) sequence); }

    // Audio ports are paired per channel from audioInLeft and audioOutLeft; control i goes to
    // firstParameter + i.
    void connectAll()
    {
        for (int channel = 0; channel < audioChannels; ++channel)
        {
            descriptor.connect_port (handle, audioInLeft + (std::uint32_t) channel, inputs[(size_t) channel].data());
            descriptor.connect_port (handle, audioOutLeft + (std::uint32_t) channel, outputs[(size_t) channel].data());
        }
        for (size_t i = 0; i < controls.size(); ++i)
            descriptor.connect_port (handle, firstParameter + (std::uint32_t) i, &controls[i]);
    }

    Lv2Plugin& plugin() { return *static_cast<Lv2Plugin*> (handle); }
    juce::AudioProcessor& processor() { return plugin().getProcessor(); }

    // The port reads this float on the next run, so writing it is how a test moves a host port.
    float& control (const juce::String& id) { return controls[(size_t) plugin().getParameterPorts().indexOf (id)]; }
    // Reads the parameter itself, not the port buffer, so it shows what the plug-in actually
    // applied.
    float value (const juce::String& id)
    {
        return orrelin::ParameterPorts::plainValueOf (
            plugin().getParameterPorts().parameter (plugin().getParameterPorts().indexOf (id)));
    }
    // Changes the parameter without touching its port, the way the editor would.
    void setAsTheEditorDoes (const juce::String& id, float plain)
    {
        auto& parameter = plugin().getParameterPorts().parameter (plugin().getParameterPorts().indexOf (id));
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    // A run of `frames` of a tone on both inputs, its output kept.
    std::vector<float> run (int frames, int startFrame = 0)
    {
        // The phase comes from startFrame + i, so consecutive runs continue one sine; at
        // startFrame 250 and i 0 the sample equals frame 250 of a single long run. frames must not
        // exceed longestRun.
        for (int i = 0; i < frames; ++i)
            for (auto& input : inputs)
                input[(size_t) i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                                              * (startFrame + i) / sampleRate);
        descriptor.run (handle, (std::uint32_t) frames);
        // Returns the left channel's frames followed by the right channel's.
        std::vector<float> out;
        for (auto& output : outputs)
            out.insert (out.end(), output.begin(), output.begin() + frames);
        return out;
    }

    FakeStateStore save()
    {
        FakeStateStore store;
        // A failed save is recorded as a test failure, but the store is still returned.
        const auto* state = static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
        EXPECT_EQ (state->save (handle, FakeStateStore::store, &store, 0, nullptr), LV2_STATE_SUCCESS);
        return store;
    }

    LV2_State_Status restore (FakeStateStore& store)
    {
        const auto* state = static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
        return state->restore (handle, FakeStateStore::retrieve, &store, 0, nullptr);
    }

    static constexpr int longestRun = 10000;
    std::array<std::vector<float>, audioChannels> inputs { std::vector<float> (longestRun),
                                                           std::vector<float> (longestRun) };
    std::array<std::vector<float>, audioChannels> outputs { std::vector<float> (longestRun),
                                                            std::vector<float> (longestRun) };
    std::vector<float> controls;

private:
    const LV2_Descriptor& descriptor;
    LV2_Handle handle;
};

} // namespace orrelin::test

#include "standalone/JackConnection.h"

#if ORRELIN_JACK_MIDI_INPUT
namespace juce
{
// Defined in the mended copy of JUCE's JACK device (cmake/JuceWrapperFixes.cmake).
bool setJackMidiMessageCollector (AudioIODevice& device, MidiMessageCollector* collector);
} // namespace juce
#endif

namespace orrelin
{
namespace
{
// The key under which JUCE's standalone window keeps its audio setup.
const char* const audioSetupKey = "audioSetup";
const juce::String alsaTypeName { "ALSA" };

// Told after the device the app fell back to: how JACK comes back.
const char* const howJackComesBack = " Choose JACK in Audio/MIDI Settings once a server runs; "
                                     "the next start with a server running uses it by itself.";

// Often enough that a lost server is noticed before the user wonders why the
// sound stopped; the check is a flag read.
constexpr int serverCheckIntervalMs = 250;

bool isJack (juce::AudioIODevice* device)
{
    return device != nullptr && device->getTypeName() == jackTypeName;
}

// JUCE's JACK device type after a scan: its device names are the running
// server's clients, and there are none without a server (or without libjack).
std::unique_ptr<juce::AudioIODeviceType> scannedJackType()
{
    std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack != nullptr)
        jack->scanForDevices();
    return jack;
}

bool hasDevices (const juce::AudioIODeviceType& type)
{
    return ! type.getDeviceNames (true).isEmpty() || ! type.getDeviceNames (false).isEmpty();
}

juce::String defaultDeviceName (const juce::AudioIODeviceType& type, bool input)
{
    return type.getDeviceNames (input)[type.getDefaultDeviceIndex (input)];
}
} // namespace

void chooseJackWhenServerRuns (juce::PropertySet& settings)
{
    if (settings.containsKey (audioSetupKey))
        return;

    const auto jack = scannedJackType();
    if (jack == nullptr || ! hasDevices (*jack))
        return;

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", jackTypeName);
    setup.setAttribute ("audioInputDeviceName", defaultDeviceName (*jack, true));
    setup.setAttribute ("audioOutputDeviceName", defaultDeviceName (*jack, false));
    settings.setValue (audioSetupKey, &setup);
}

bool savedSetupUsesJack (juce::PropertySet& settings)
{
    const auto setup = settings.getXmlValue (audioSetupKey);
    return setup != nullptr && setup->getStringAttribute ("deviceType") == jackTypeName;
}

JackConnection::JackConnection (juce::AudioDeviceManager& devicesToWatch, juce::MidiMessageCollector& collector,
                                bool jackWasChosen, Notice notice)
    : devices (devicesToWatch), midiCollector (collector), tellUser (std::move (notice))
{
    devices.addChangeListener (this);
    feedMidiFrom (devices.getCurrentAudioDevice());

    if (jackWasChosen && ! isJack (devices.getCurrentAudioDevice()))
        tellUser ("No JACK server is running: Orrelin " + describeDeviceInUse() + "." + howJackComesBack);

    startTimer (serverCheckIntervalMs);
}

JackConnection::~JackConnection()
{
    stopTimer();
    devices.removeChangeListener (this);

   #if ORRELIN_JACK_MIDI_INPUT
    // The collector belongs to the player, which goes before the device does.
    if (auto* device = devices.getCurrentAudioDevice())
        juce::setJackMidiMessageCollector (*device, nullptr);
   #endif
}

// The device manager announces every change of device.
void JackConnection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    feedMidiFrom (devices.getCurrentAudioDevice());
}

void JackConnection::feedMidiFrom ([[maybe_unused]] juce::AudioIODevice* device)
{
   #if ORRELIN_JACK_MIDI_INPUT
    if (device != nullptr)
        juce::setJackMidiMessageCollector (*device, &midiCollector);
   #endif
}

// JUCE's JACK device closes itself when its server goes away, and tells no one.
void JackConnection::timerCallback()
{
    auto* device = devices.getCurrentAudioDevice();
    if (isJack (device) && ! device->isOpen())
        fallBackFromJack();
}

void JackConnection::fallBackFromJack()
{
    // Closed first, the dead device is not waited for by the change of type below.
    devices.closeAudioDevice();
    // Not as a chosen device: the saved setup stays JACK.
    devices.setCurrentAudioDeviceType (alsaTypeName, false);

    tellUser ("The JACK server stopped: Orrelin now " + describeDeviceInUse() + "." + howJackComesBack);
}

juce::String JackConnection::describeDeviceInUse() const
{
    if (auto* device = devices.getCurrentAudioDevice())
        return "plays through " + device->getTypeName() + " (" + device->getName() + ")";
    return "has no audio device";
}
} // namespace orrelin

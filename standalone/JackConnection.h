#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace orrelin
{
// The name JUCE's JACK device type goes by in the audio settings.
inline const juce::String jackTypeName { "JACK" };

// Makes JACK the app's audio device when no audio setup has been saved yet and a
// JACK server (or PipeWire's JACK) is running: the server's default ports become
// the saved setup that JUCE's window opens. Call it before the window exists.
void chooseJackWhenServerRuns (juce::PropertySet& settings);

// True when the saved audio setup is a JACK one.
bool savedSetupUsesJack (juce::PropertySet& settings);

// Looks after the app's JACK device while the window lives: the device's MIDI
// input feeds the player's collector, and when the server goes away the app
// moves to ALSA's default device, or to none, and tells the user why. JACK stays
// the saved choice, so the next start with a server uses it again.
class JackConnection : private juce::ChangeListener,
                       private juce::Timer
{
public:
    using Notice = std::function<void (const juce::String&)>;

    // `jackWasChosen`: the saved setup asked for JACK, so a start without a
    // server is told about as well.
    JackConnection (juce::AudioDeviceManager& devices, juce::MidiMessageCollector& midiCollector,
                    bool jackWasChosen, Notice tellUser);
    ~JackConnection() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void feedMidiFrom (juce::AudioIODevice* device);
    void fallBackFromJack();
    juce::String describeDeviceInUse() const;

    juce::AudioDeviceManager& devices;
    juce::MidiMessageCollector& midiCollector;
    Notice tellUser;
};
} // namespace orrelin

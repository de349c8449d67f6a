#pragma once

#include <array>
#include <cstdint>

namespace orrelin
{
enum class HarmonyMode
{
    off,
    scale,
    midi
};

struct HarmonySettings
{
    HarmonyMode mode = HarmonyMode::off;
    int key = 0;         // 0 = C ... 11 = B
    int scale = 0;       // an index into the harmony scales
    int interval = 2;    // scale steps, -7..7
    float glideSeconds = 0.02f;
};

// The pitch of the harmony voice, sample by sample: from the tracked input and the
// key in scale mode, from the held MIDI note in MIDI mode. It gives the shifter its
// ratio and the voice its level; the engine feeds it the tracker's readings and the
// block's MIDI. Holds no buffers: nothing to prepare but the rate.
class HarmonyVoice
{
public:
    HarmonyVoice() noexcept { updateLengths(); }

    void prepare (float sampleRate) noexcept;

    // Forgets the notes heard and held, and settles on the interval from the tonic.
    void reset() noexcept;

    // The same, but the keys held stay held.
    void forgetWhatWasHeard() noexcept;

    void setSettings (const HarmonySettings& newSettings) noexcept;

    // Raw MIDI bytes of one short message; any channel.
    void handleMidi (const std::uint8_t* bytes, int numBytes) noexcept;

    struct Sample
    {
        float ratio = 1.0f;
        float gain = 1.0f;
    };

    // One sample's ratio and voice level, given the tracker's latest reading.
    Sample next (float trackedHz, bool voiced) noexcept;

    // For the editor's readout: the tracked note now (or -1 while unvoiced), and the
    // shift the voice is heading to, in semitones.
    int getTrackedNote() const noexcept { return voicedNow ? heardNote : -1; }
    float getTargetShift() const noexcept { return targetShift; }
    bool isNoteHeld() const noexcept { return heldCount > 0; }

    static constexpr float bendRangeSemitones = 2.0f;

private:
    // A straight glide in semitones that reaches each new target in the glide time.
    struct Glide
    {
        float value = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        int remaining = 0;

        void jumpTo (float newTarget) noexcept;
        void aimAt (float newTarget, int samples) noexcept;
        float advance() noexcept;
        bool isMoving() const noexcept { return remaining > 0; }
    };

    int glideSamples() const noexcept { return glideLength; }
    int fadeSamples() const noexcept { return fadeLength; }
    void updateLengths() noexcept;
    void followTrackedNote (float trackedHz) noexcept;
    void aimAtScaleShift() noexcept;
    void aimAtHeldNote() noexcept;
    void noteOn (int note) noexcept;
    void noteOff (int note) noexcept;
    void releaseAll() noexcept;
    Sample nextInScale (float trackedHz, bool voiced) noexcept;
    Sample nextFromKeyboard (float trackedHz, bool voiced) noexcept;
    float ratioOf (float semitones) noexcept;

    float sampleRate = 48000.0f;
    HarmonySettings settings;

    // Scale mode: the note last heard, with hysteresis so that a note sung near the
    // edge between two semitones does not flip between their harmonies.
    int heardNote = -1;
    bool voicedNow = false;
    float targetShift = 0.0f;
    Glide shift;

    // MIDI mode: the held notes in the order pressed, the bend and the last pitch heard.
    std::array<std::uint8_t, 128> held {};
    int heldCount = 0;
    float bendSemitones = 0.0f;
    float lastTrackedHz = 0.0f;
    Glide note, level;

    // The glide and the voice's fade in samples, worked out when the rate or the
    // settings change rather than on every sample.
    int glideLength = 0, fadeLength = 0;

    // exp2 of the last shift, kept while it holds still.
    float lastSemitones = 0.0f, lastRatio = 1.0f;
};
} // namespace orrelin

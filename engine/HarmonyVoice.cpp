#include "engine/HarmonyVoice.h"

#include "engine/ScaleHarmony.h"

#include <algorithm>
#include <cmath>

namespace orrelin
{
namespace
{
// A sung note must stray this far past the middle between two semitones before its
// harmony follows it to the other one.
constexpr float noteHysteresisSemitones = 0.15f;
// The shortest fade of the voice, so that a glide of zero still does not click.
constexpr float shortestFadeSeconds = 0.002f;
constexpr float lowestTrackedHz = 20.0f;

float semitonesOf (float hz) noexcept { return 69.0f + 12.0f * std::log2 (hz / 440.0f); }
} // namespace

//==============================================================================
void HarmonyVoice::Glide::jumpTo (float newTarget) noexcept
{
    value = target = newTarget;
    remaining = 0;
}

void HarmonyVoice::Glide::aimAt (float newTarget, int samples) noexcept
{
    if (newTarget == target)
        return;
    target = newTarget;
    if (samples <= 0)
    {
        jumpTo (newTarget);
        return;
    }
    remaining = samples;
    step = (target - value) / (float) samples;
}

float HarmonyVoice::Glide::advance() noexcept
{
    if (remaining > 0)
        value = --remaining == 0 ? target : value + step;
    return value;
}

//==============================================================================
void HarmonyVoice::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateLengths();
    reset();
}

void HarmonyVoice::reset() noexcept
{
    held.fill (0);
    heldCount = 0;
    bendSemitones = 0.0f;
    forgetWhatWasHeard();
}

void HarmonyVoice::forgetWhatWasHeard() noexcept
{
    heardNote = -1;
    voicedNow = false;
    lastTrackedHz = 0.0f;
    level.jumpTo (0.0f);
    note.jumpTo (0.0f);
    aimAtScaleShift();
    shift.jumpTo (targetShift);
}

void HarmonyVoice::setSettings (const HarmonySettings& newSettings) noexcept
{
    settings = newSettings;
    settings.key = std::clamp (settings.key, 0, 11);
    settings.interval = std::clamp (settings.interval, -7, 7);
    settings.glideSeconds = std::max (settings.glideSeconds, 0.0f);
    updateLengths();
    aimAtScaleShift();
}

void HarmonyVoice::updateLengths() noexcept
{
    glideLength = (int) std::lround (settings.glideSeconds * sampleRate);
    fadeLength = std::max (glideLength, (int) std::lround (shortestFadeSeconds * sampleRate));
}

//==============================================================================
void HarmonyVoice::handleMidi (const std::uint8_t* bytes, int numBytes) noexcept
{
    if (numBytes < 1)
        return;
    const int status = bytes[0] & 0xf0;
    const int first = numBytes > 1 ? bytes[1] & 0x7f : 0;
    const int second = numBytes > 2 ? bytes[2] & 0x7f : 0;

    if (status == 0x90 && numBytes > 2)
        second > 0 ? noteOn (first) : noteOff (first);
    else if (status == 0x80 && numBytes > 2)
        noteOff (first);
    else if (status == 0xe0 && numBytes > 2)
        bendSemitones = (float) ((second << 7 | first) - 8192) / 8192.0f * bendRangeSemitones;
    else if (status == 0xb0 && numBytes > 2 && (first == 120 || first == 123))
        releaseAll(); // all sound off, all notes off
}

void HarmonyVoice::noteOn (int pressed) noexcept
{
    noteOff (pressed); // pressed again: it becomes the newest
    held[(size_t) heldCount++] = (std::uint8_t) pressed;
}

void HarmonyVoice::noteOff (int released) noexcept
{
    const auto end = held.begin() + heldCount;
    const auto it = std::find (held.begin(), end, (std::uint8_t) released);
    if (it == end)
        return;
    std::copy (it + 1, end, it);
    --heldCount;
}

void HarmonyVoice::releaseAll() noexcept { heldCount = 0; }

//==============================================================================
HarmonyVoice::Sample HarmonyVoice::next (float trackedHz, bool voiced) noexcept
{
    voicedNow = voiced && trackedHz >= lowestTrackedHz;
    return settings.mode == HarmonyMode::midi ? nextFromKeyboard (trackedHz, voicedNow)
                                              : nextInScale (trackedHz, voicedNow);
}

void HarmonyVoice::followTrackedNote (float trackedHz) noexcept
{
    const float sung = semitonesOf (trackedHz);
    if (heardNote < 0 || std::abs (sung - (float) heardNote) > 0.5f + noteHysteresisSemitones)
    {
        heardNote = (int) std::lround (sung);
        aimAtScaleShift();
    }
}

void HarmonyVoice::aimAtScaleShift() noexcept
{
    const int semitones = heardNote >= 0
                              ? harmony::semitonesBetweenSteps (heardNote, settings.key, settings.scale, settings.interval)
                              : harmony::semitonesFromTonic (settings.key, settings.scale, settings.interval);
    targetShift = harmony::withinAnOctave ((float) semitones);
}

HarmonyVoice::Sample HarmonyVoice::nextInScale (float trackedHz, bool voiced) noexcept
{
    // While unvoiced the last note heard holds; before any, the interval from the tonic.
    // The target moves only with a new note heard or new settings.
    if (voiced)
        followTrackedNote (trackedHz);
    shift.aimAt (targetShift, glideSamples());
    return { ratioOf (shift.advance()), 1.0f };
}

void HarmonyVoice::aimAtHeldNote() noexcept
{
    const float wanted = (float) held[(size_t) heldCount - 1] + bendSemitones;
    // A voice that has faded out starts on its new note; a held one glides there.
    if (level.value == 0.0f)
        note.jumpTo (wanted);
    else
        note.aimAt (wanted, glideSamples());
}

HarmonyVoice::Sample HarmonyVoice::nextFromKeyboard (float trackedHz, bool voiced) noexcept
{
    if (voiced)
    {
        lastTrackedHz = trackedHz;
        heardNote = (int) std::lround (semitonesOf (trackedHz));
    }
    if (heldCount > 0)
        aimAtHeldNote();
    level.aimAt (heldCount > 0 ? 1.0f : 0.0f, fadeSamples());

    const float gain = level.advance();
    const float played = note.advance();
    // Until a pitch has been heard there is nothing to shift from: the voice plays as it is.
    targetShift = lastTrackedHz > 0.0f ? harmony::withinAnOctave (played - semitonesOf (lastTrackedHz)) : 0.0f;
    return { ratioOf (targetShift), gain };
}

float HarmonyVoice::ratioOf (float semitones) noexcept
{
    if (semitones != lastSemitones)
    {
        lastSemitones = semitones;
        lastRatio = std::exp2 (semitones / 12.0f);
    }
    return lastRatio;
}
} // namespace orrelin

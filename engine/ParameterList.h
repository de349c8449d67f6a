#pragma once

#include "engine/ScaleHarmony.h"

#include <array>

// Every automatable parameter, once, in the order hosts enumerate them. Saved
// states and host sessions refer to the ids: never rename or reuse one, and add
// new parameters at the end only.
//
// The list is a macro so that one row gives the id constant, the engine's index
// and the host's parameter: the four kinds of row expand through the macros a
// reader passes in, each taking (name, id, display name, ...):
//   CONTINUOUS (name, id, display name, minimum, maximum, step, skew, default, unit label)
//   RANDOM     (name, id, display name): an attenurandomizer amount, -100 to +100 %
//   TOGGLE     (name, id, display name, on by default)
//   CHOICE     (name, id, display name, choice texts (an array in orrelin::choices), default index)
#define ORRELIN_PARAMETERS(CONTINUOUS, RANDOM, TOGGLE, CHOICE, INTEGER)                                                   \
    TOGGLE (masterClockSync, "master_clock_sync", "Master Clock Sync", false)                                      \
    CHOICE (syncSubdiv, "sync_subdiv", "Sync Subdivision", syncSubdivisions, 2)                                    \
    CONTINUOUS (inputTrimDb, "input_trim_db", "Input Trim", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB")                 \
    CONTINUOUS (drive, "drive", "Drive", 0.0f, 100.0f, 0.1f, 1.0f, 15.0f, "%")                                     \
    RANDOM (driveRand, "drive_rand", "Drive Attenurandomizer")                                                     \
    CHOICE (satFlavor, "sat_flavor", "Saturation Flavor", saturationFlavours, 0)                                   \
    TOGGLE (autoGain, "auto_gain", "Auto-Gain", true)                                                              \
    CONTINUOUS (pitchRatio, "pitch_ratio", "Pitch Ratio", 0.5f, 2.0f, 0.001f, 0.65f, 1.0f, "")                     \
    RANDOM (pitchRand, "pitch_rand", "Fine Detune Attenurandomizer")                                               \
    CONTINUOUS (fineDetune, "fine_detune", "Fine Detune", -50.0f, 50.0f, 0.1f, 1.0f, 9.0f, "ct")                   \
    TOGGLE (semitoneSnap, "semitone_snap", "Semitone Snap", false)                                                 \
    TOGGLE (detuneSpread, "detune_spread", "Fine Stereo Spread", true)                                             \
    CONTINUOUS (spliceSpanMs, "splice_span_ms", "Splice Span", 25.0f, 150.0f, 0.1f, 1.0f, 75.0f, "ms")             \
    RANDOM (spliceSpanRand, "splice_span_rand", "Splice Span Attenurandomizer")                                    \
    CONTINUOUS (spliceWindowMs, "splice_window_ms", "Splice Window", 0.0f, 30.0f, 0.1f, 1.0f, 25.0f, "ms")         \
    TOGGLE (interpolationCubic, "interpolation_cubic", "Cubic Interpolation", true)                                \
    CONTINUOUS (lcDrift, "lc_drift", "LC Clock Drift", 0.0f, 100.0f, 0.1f, 1.0f, 25.0f, "%")                       \
    CONTINUOUS (fmRateHz, "fm_rate_hz", "Anti-Feedback FM Rate", 20.0f, 200.0f, 0.1f, 0.5f, 45.0f, "Hz")           \
    CONTINUOUS (fmDepth, "fm_depth", "Anti-Feedback FM Depth", 0.0f, 15.0f, 0.05f, 1.0f, 0.0f, "%")                \
    CONTINUOUS (envSens, "env_sens", "Envelope Sensitivity", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%")                 \
    CHOICE (envSpeed, "env_speed", "Envelope Ballistics", speeds, 1)                                               \
    CONTINUOUS (envToPitch, "env_to_pitch", "Env -> Pitch", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%")                \
    CONTINUOUS (envToMod, "env_to_mod", "Env -> Mod Target", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%")               \
    CHOICE (envModDest, "env_mod_dest", "Env Mod Destination", envelopeDestinations, 0)                            \
    CHOICE (driftSpeed, "drift_speed", "Global Drift Speed", speeds, 1)                                            \
    CONTINUOUS (delay1Ms, "delay1_ms", "Delay Tap 1", 0.0f, 250.0f, 0.1f, 1.0f, 85.0f, "ms")                       \
    RANDOM (delay1Rand, "delay1_rand", "Delay 1 Attenurandomizer")                                                 \
    CONTINUOUS (delay2Ms, "delay2_ms", "Delay Tap 2", 0.0f, 500.0f, 0.1f, 1.0f, 175.0f, "ms")                      \
    RANDOM (delay2Rand, "delay2_rand", "Delay 2 Attenurandomizer")                                                 \
    CONTINUOUS (feedback, "feedback", "Feedback", 0.0f, 120.0f, 0.1f, 1.0f, 25.0f, "%")                            \
    RANDOM (feedbackRand, "feedback_rand", "Feedback Attenurandomizer")                                            \
    CONTINUOUS (fbDampHz, "fb_damp_hz", "Feedback Damping LPF", 1000.0f, 18000.0f, 1.0f, 0.35f, 8500.0f, "Hz")     \
    RANDOM (fbDampRand, "fb_damp_rand", "FB Damp Attenurandomizer")                                                \
    TOGGLE (fbCrossX, "fb_cross_x", "Feedback Cross Routing (X)", true)                                            \
    TOGGLE (fbBreatheOn, "fb_breathe_on", "Feedback Breathing VCA", false)                                         \
    CONTINUOUS (fbBreatheDepth, "fb_breathe_depth", "Feedback Breathing Depth", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%") \
    CONTINUOUS (dryWet, "dry_wet", "Dry / Wet Mix", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%")                          \
    CONTINUOUS (outputLevelDb, "output_level_db", "Output Level", -6.0f, 6.0f, 0.1f, 1.0f, 0.0f, "dB")              \
    CHOICE (harmonyMode, "harmony_mode", "Harmony Mode", harmonyModes, 0)                                          \
    CHOICE (harmonyKey, "harmony_key", "Harmony Key", harmonyKeys, 0)                                              \
    CHOICE (harmonyScale, "harmony_scale", "Harmony Scale", harmonyScales, 0)                                      \
    INTEGER (harmonyInterval, "harmony_interval", "Harmony Interval", -7, 7, 2, "steps")                           \
    CONTINUOUS (harmonyGlideMs, "harmony_glide_ms", "Harmony Glide", 0.0f, 250.0f, 0.1f, 1.0f, 20.0f, "ms")

// Expands a row of any kind to its name, or to its id, each followed by a comma:
// an enum of ORRELIN_PARAMETER_NAME rows counts in list order.
#define ORRELIN_PARAMETER_NAME(name, ...) name,
#define ORRELIN_PARAMETER_ID(name, id, ...) id,

namespace orrelin
{
// The texts of the choice parameters; hosts and saved sessions show them.
namespace choices
{
inline constexpr std::array<const char*, 6> syncSubdivisions { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };
inline constexpr std::array<const char*, 3> saturationFlavours { "OP-AMP", "TUBE", "TAPE" };
inline constexpr std::array<const char*, 3> speeds { "SLOW", "MEDIUM", "FAST" };
inline constexpr std::array<const char*, 3> envelopeDestinations { "SPLICE WINDOW", "DAMPING FILTER", "WET LEVEL DUCK" };
inline constexpr std::array<const char*, 3> harmonyModes { "Off", "Scale", "MIDI" };
inline constexpr auto harmonyKeys = harmony::keyNames;
inline constexpr auto harmonyScales = harmony::scaleNames;
} // namespace choices

// The parameters of the first release, which every saved state names; those after
// them were added later, and a state saved before then loads them at their defaults.
inline constexpr int parametersOfFirstRelease = 38;

#define ORRELIN_PARAMETER_COUNT_ONE(...) +1
inline constexpr int parameterCount =
    0 ORRELIN_PARAMETERS (ORRELIN_PARAMETER_COUNT_ONE, ORRELIN_PARAMETER_COUNT_ONE, ORRELIN_PARAMETER_COUNT_ONE,
                          ORRELIN_PARAMETER_COUNT_ONE, ORRELIN_PARAMETER_COUNT_ONE);
#undef ORRELIN_PARAMETER_COUNT_ONE

// The ids in list order: a parameter's host index is its place here.
inline constexpr std::array<const char*, parameterCount> parameterIdList {
    ORRELIN_PARAMETERS (ORRELIN_PARAMETER_ID, ORRELIN_PARAMETER_ID, ORRELIN_PARAMETER_ID, ORRELIN_PARAMETER_ID,
                        ORRELIN_PARAMETER_ID)
};
} // namespace orrelin

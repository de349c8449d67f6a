/*
 * Builds the fixed list of twelve factory programs and applies one of them to a parameter tree.
 * Each preset function returns a name, a category, a description and plain parameter values, and
 * factoryPresets calls them all once and keeps the result. applyPresetValues converts each value
 * to the 0 to 1 range and sets it with host notification, and it touches only the parameters a
 * preset lists. Every preset but Init lists only a subset, so applying one leaves the rest at
 * whatever the previous program or the player set.
 */
#include "processor/FactoryPresets.h"

#include "engine/ParameterIds.h"

namespace orrelin
{
namespace
{
using namespace ids;

// Every parameter but drift_speed and the harmony settings: the speed of the random
// drift is the player's global choice, and the harmony follows the song's key and
// the player's keyboard, so both survive program changes.
FactoryPreset init()
{
    return { "01: Init (Default Clean)", "Init",
             "Clean unity baseline with transparent routing, zero drive, zero feedback, and unison pitch.",
             { { inputTrimDb, 0.0f }, { drive, 0.0f }, { driveRand, 0.0f }, { satFlavor, 0.0f },
               { autoGain, 1.0f }, { pitchRatio, 1.0f }, { pitchRand, 0.0f }, { fineDetune, 0.0f },
               { semitoneSnap, 0.0f }, { detuneSpread, 1.0f }, { spliceSpanMs, 75.0f },
               { spliceSpanRand, 0.0f }, { spliceWindowMs, 25.0f }, { interpolationCubic, 1.0f },
               { lcDrift, 0.0f }, { fmRateHz, 45.0f }, { fmDepth, 0.0f }, { envSens, 50.0f },
               { envSpeed, 1.0f }, { envToPitch, 0.0f }, { envToMod, 0.0f }, { envModDest, 0.0f },
               { delay1Ms, 0.0f }, { delay1Rand, 0.0f }, { delay2Ms, 0.0f }, { delay2Rand, 0.0f },
               { feedback, 0.0f }, { feedbackRand, 0.0f }, { fbDampHz, 14000.0f }, { fbDampRand, 0.0f },
               { fbCrossX, 0.0f }, { fbBreatheOn, 0.0f }, { fbBreatheDepth, 0.0f }, { dryWet, 50.0f },
               { outputLevelDb, 0.0f }, { masterClockSync, 0.0f }, { syncSubdiv, 2.0f } } };
}

// semitoneSnap, the envelope routing and the random amounts of delay and feedback are not listed
// here. After Cyberpunk Granular Glitch, for example, its semitoneSnap of 1 and envToMod of 75
// stay in force.
FactoryPreset dimensionDoubler()
{
    return { "02: 1980s Dimension Doubler", "Sweet Spot",
             "Wide micro-pitch thickener for guitars, vocals, and synths in the spirit of two classic "
             "1980s hardware doublers.",
             { { pitchRatio, 1.0f }, { fineDetune, 9.0f }, { detuneSpread, 1.0f }, { pitchRand, 30.0f },
               { drive, 12.0f }, { satFlavor, 0.0f }, { autoGain, 1.0f }, { spliceSpanMs, 75.0f },
               { spliceWindowMs, 25.0f }, { interpolationCubic, 1.0f }, { delay1Ms, 35.0f },
               { delay2Ms, 75.0f }, { feedback, 22.0f }, { fbDampHz, 8500.0f }, { fbCrossX, 1.0f },
               { dryWet, 45.0f }, { lcDrift, 20.0f } } };
}

// No semitoneSnap, envelope or breathe setting is listed, so those keep the values of the program
// before.
FactoryPreset octaveShimmer()
{
    return { "03: Cascading Octave Shimmer", "Sweet Spot",
             "Ascending octave cloud that blooms on sustained notes and cascades into celestial shimmer.",
             { { pitchRatio, 2.0f }, { fineDetune, 4.0f }, { detuneSpread, 1.0f }, { pitchRand, 25.0f },
               { spliceSpanMs, 95.0f }, { spliceWindowMs, 25.0f }, { interpolationCubic, 1.0f },
               { drive, 22.0f }, { satFlavor, 1.0f }, { autoGain, 1.0f }, { delay1Ms, 145.0f },
               { delay2Ms, 290.0f }, { feedback, 68.0f }, { fbDampHz, 6500.0f }, { fbCrossX, 1.0f },
               { dryWet, 45.0f }, { lcDrift, 35.0f } } };
}

// delay1Ms and delay2Ms are listed as 0 outright, so delay times left by an earlier program do not
// carry over. pitchRand and detuneSpread are not listed.
FactoryPreset bassTitan()
{
    return { "04: Sub-Harmonic Bass Titan", "Sweet Spot",
             "Deep, seismic -1 octave analog reinforcement with warm tube drive for monophonic basslines.",
             { { pitchRatio, 0.5f }, { fineDetune, 0.0f }, { semitoneSnap, 1.0f }, { spliceSpanMs, 125.0f },
               { spliceWindowMs, 28.0f }, { interpolationCubic, 1.0f }, { drive, 36.0f }, { satFlavor, 1.0f },
               { autoGain, 1.0f }, { feedback, 28.0f }, { fbDampHz, 4200.0f }, { fbCrossX, 0.0f },
               { delay1Ms, 0.0f }, { delay2Ms, 0.0f }, { dryWet, 40.0f }, { outputLevelDb, 0.5f } } };
}

// The random amounts of both delays are set alongside their times. autoGain and outputLevelDb are
// not listed.
FactoryPreset velvetEnsemble()
{
    return { "05: Lush Velvet Ensemble", "Sweet Spot",
             "Rich, multi-voice stereophonic chorus wash with slow analog wow/flutter drift.",
             { { pitchRatio, 1.0f }, { fineDetune, 14.0f }, { detuneSpread, 1.0f }, { pitchRand, 55.0f },
               { spliceSpanMs, 70.0f }, { spliceWindowMs, 25.0f }, { interpolationCubic, 1.0f },
               { drive, 14.0f }, { satFlavor, 0.0f }, { delay1Ms, 24.0f }, { delay1Rand, 25.0f },
               { delay2Ms, 52.0f }, { delay2Rand, 25.0f }, { feedback, 18.0f }, { fbDampHz, 11000.0f },
               { fbCrossX, 0.0f }, { lcDrift, 30.0f }, { dryWet, 42.0f } } };
}

// No splice or interpolation setting is listed, so a spliceWindowMs of 0 and an interpolationCubic
// of 0 left by Granular Glitch stay in force.
FactoryPreset tapeTank()
{
    return { "06: Barkhausen Tape Tank", "Sweet Spot",
             "Vintage reel-to-reel tape echo with magnetic domain hysteresis and warm high-frequency roll-off.",
             { { pitchRatio, 1.0f }, { fineDetune, 3.0f }, { drive, 44.0f }, { driveRand, 20.0f },
               { satFlavor, 2.0f }, { autoGain, 1.0f }, { delay1Ms, 180.0f }, { delay1Rand, 30.0f },
               { delay2Ms, 360.0f }, { delay2Rand, 30.0f }, { feedback, 54.0f }, { fbDampHz, 5500.0f },
               { fbCrossX, 0.0f }, { lcDrift, 40.0f }, { dryWet, 45.0f } } };
}

// semitoneSnap is set to 1 next to the pitchRatio; pitchRand and autoGain are not listed.
FactoryPreset fifthHarmony()
{
    return { "07: Ethereal Fifth Harmony", "Sweet Spot",
             "Cascading perfect fifth transposition (+7 semitones) creating majestic modal harmonies.",
             { { pitchRatio, 1.498f }, { semitoneSnap, 1.0f }, { fineDetune, 0.0f }, { spliceSpanMs, 85.0f },
               { spliceWindowMs, 24.0f }, { interpolationCubic, 1.0f }, { drive, 18.0f }, { satFlavor, 1.0f },
               { delay1Ms, 135.0f }, { delay2Ms, 270.0f }, { feedback, 46.0f }, { fbDampHz, 7500.0f },
               { fbCrossX, 1.0f }, { dryWet, 38.0f } } };
}

// envToPitch is set but envToMod and envModDest are not, so an envelope route to modulation set
// earlier stays.
FactoryPreset touchDive()
{
    return { "08: Dynamic Touch Dive", "Sweet Spot",
             "Touch-sensitive pitch response: loud notes sweep pitch up and bloom back into unison.",
             { { pitchRatio, 1.0f }, { fineDetune, 6.0f }, { envSens, 65.0f }, { envSpeed, 2.0f },
               { envToPitch, 68.0f }, { drive, 26.0f }, { satFlavor, 1.0f }, { delay1Ms, 95.0f },
               { delay2Ms, 190.0f }, { feedback, 36.0f }, { fbDampHz, 9000.0f }, { fbCrossX, 1.0f },
               { dryWet, 48.0f } } };
}

// This and Init are the only programs that set fbBreatheOn, so loading any other program after
// this one leaves breathing on at depth 75.
FactoryPreset runawayCavern()
{
    return { "09: Singing Runaway Cavern", "Sweet Spot",
             "Infinite self-oscillating feedback tank that ducks out while you play and swells in the pauses.",
             { { pitchRatio, 1.0f }, { fineDetune, 5.0f }, { pitchRand, 20.0f }, { feedback, 102.5f },
               { fbBreatheOn, 1.0f }, { fbBreatheDepth, 75.0f }, { envSens, 60.0f }, { envSpeed, 1.0f },
               { fbDampHz, 5200.0f }, { delay1Ms, 155.0f }, { delay2Ms, 310.0f }, { fbCrossX, 1.0f },
               { drive, 20.0f }, { satFlavor, 0.0f }, { dryWet, 50.0f } } };
}

// autoGain, interpolationCubic and spliceWindowMs are switched to 0. Programs that do not list
// them keep those zeros.
FactoryPreset granularGlitch()
{
    return { "10: Cyberpunk Granular Glitch", "Experimental",
             "Aggressive 1975 converter grit, zero-crossfade granular clicks, and robotic ring-modulation.",
             { { pitchRatio, 0.707f }, { semitoneSnap, 1.0f }, { spliceSpanMs, 26.0f }, { spliceWindowMs, 0.0f },
               { interpolationCubic, 0.0f }, { drive, 58.0f }, { satFlavor, 0.0f }, { autoGain, 0.0f },
               { feedback, 42.0f }, { fbDampHz, 16000.0f }, { fbCrossX, 1.0f }, { envSens, 70.0f },
               { envToMod, 75.0f }, { envModDest, 0.0f }, { delay1Ms, 12.0f }, { delay2Ms, 48.0f },
               { dryWet, 60.0f } } };
}

// This and Init are the only programs that set fmDepth and fmRateHz, so the 7.5 depth and 58 Hz
// rate persist into any other program loaded next.
FactoryPreset oscillatorSiren()
{
    return { "11: Haunted Oscillator Siren", "Experimental",
             "Self-oscillating runaway loop coupled with audio-rate FM, generating sci-fi laser sirens and drones.",
             { { pitchRatio, 1.0f }, { fineDetune, 0.0f }, { feedback, 106.0f }, { fmRateHz, 58.0f },
               { fmDepth, 7.5f }, { drive, 45.0f }, { satFlavor, 0.0f }, { fbDampHz, 9500.0f },
               { delay1Ms, 65.0f }, { delay2Ms, 130.0f }, { fbCrossX, 1.0f }, { lcDrift, 60.0f },
               { dryWet, 65.0f } } };
}

// lcDrift of 85 is the highest drift of any program. Splice and envelope settings are not listed.
FactoryPreset tapeFloat()
{
    return { "12: Ghostly Tape Float", "Experimental",
             "Dark, spectral tape degradation with heavy LC clock drift and detuned ambient wow/flutter.",
             { { pitchRatio, 0.943f }, { fineDetune, 12.0f }, { pitchRand, 80.0f }, { drive, 52.0f },
               { satFlavor, 2.0f }, { delay1Ms, 225.0f }, { delay1Rand, 65.0f }, { delay2Ms, 450.0f },
               { delay2Rand, 65.0f }, { feedback, 74.0f }, { fbDampHz, 3200.0f }, { fbCrossX, 1.0f },
               { lcDrift, 85.0f }, { dryWet, 55.0f } } };
}
} // namespace

// Positions follow the numerals in the names: index k holds the program numbered k + 1, with Init
// at 0.
const std::vector<FactoryPreset>& factoryPresets()
{
    // A function-local static: the language makes a concurrent first call wait for
    // the one construction.
    static const std::vector<FactoryPreset> presets {
        init(),           dimensionDoubler(), octaveShimmer(),   bassTitan(),
        velvetEnsemble(), tapeTank(),         fifthHarmony(),    touchDive(),
        runawayCavern(),  granularGlitch(),   oscillatorSiren(), tapeFloat(),
    };
    return presets;
}

// setValueNotifyingHost takes a normalised value, hence convertTo0to1 on each plain one. Values go
// out in list order, with one host notification each.
void applyPresetValues (juce::AudioProcessorValueTreeState& parameters, const FactoryPreset& preset)
{
    for (const auto& [id, plainValue] : preset.values)
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace orrelin

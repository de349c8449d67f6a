/*
 * Drives the orrelin-render executable through a table of RenderCase rows, checking each run's
 * exit code, a piece of its printed transcript and what it did to its folder. SetUpTestSuite
 * builds one fixtures folder with sounds, MIDI and state files, user presets reached through
 * XDG_DATA_HOME and a reference render of program 4. Each test's SetUp copies that folder into a
 * fresh one and adds two links. The parameterised test snapshots the folder, runs the renderer
 * inside it, hands the one file a row names to its FileCheck and then requires every other file to
 * be unchanged. Two further tests run the renderer with a closed standard output and with an
 * interrupt partway through a render.
 */
#include "../processor/ParameterSnapshot.h"
// orrelin-render as a user meets it: one table of command lines, each with the
// exit code, a piece of the message and what it must leave in its folder.

#include "FolderContents.h"
#include "MidiFileBytes.h"
#include "RendererProcess.h"
#include "SoundFiles.h"
#include "processor/OrrelinAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <utility>

namespace orrelin::test
{
namespace
{
// Frames in each stereo test input; expected render lengths are this plus the tail in samples at
// inputRate.
constexpr int inputLength = 24000; // 0.5 s
constexpr double monoRate = 44100.0;
// 11025 frames at 44100 Hz are 0.25 s; the mono row expects 11025 + 2.0 × 44100 = 99225 frames, so
// the tail is counted at the input's own rate.
constexpr int monoLength = 11025;
// Tail the rows without --tail expect after the input.
constexpr double pluginTailSeconds = 2.0;
constexpr int tailAtInputRate = (int) (pluginTailSeconds * inputRate);

// Checks the one file a run wrote, given the folder it ran in.
using FileCheck = std::function<void (const juce::File& folder, const juce::File& written)>;

// What a row expects of its folder after the run: either nothing changed, or one named file that
// check judges while every other file stays as it was.
struct Outcome
{
    const char* written = nullptr; // nullptr: the folder must be exactly as before
    // Called only when written is set; rows that leave the folder unchanged carry an empty one.
    FileCheck check;
};

// One row of the table; name becomes the test name, so it must be unique and made of letters,
// digits and underscores, as Google Test requires.
struct RenderCase
{
    const char* name;
    std::vector<std::string> arguments;
    // Compared exactly with the process's status; the table expects 0 on success, 1 for arguments
    // that do not parse or clash, 2 for sounds, states, presets or MIDI files that cannot be read,
    // and 3 for outputs refused because of what is or is not already on disk.
    int exitCode;
    // An empty message is found at position 0 of any transcript, so the --quiet row asks nothing
    // of the printout.
    const char* message; // must appear in what the command printed
    Outcome outcome;
};

// Failure reports show the command line rather than the row's bytes.
void PrintTo (const RenderCase& row, std::ostream* out)
{
    *out << "orrelin-render";
    // Single quotes keep an argument with spaces, such as "-odd name.wav", readable as one.
    for (const auto& argument : row.arguments)
        *out << " '" << argument << "'";
}

// A null written name, so the test compares the whole folder and never calls check.
Outcome leavesEverythingAsItWas() { return {}; }

Outcome writes (const char* name, FileCheck check) { return { name, std::move (check) }; }

// EXPECT rather than ASSERT: a file that fails to read is reported, and the sound is still
// returned for the caller's checks to judge.
Sound mustRead (const juce::File& file)
{
    auto sound = readSound (file);
    EXPECT_TRUE (sound.read) << file.getFullPathName();
    return sound;
}

// Fresh instances start their parameter smoothing from zero; after this the
// sound follows the settings exactly.
int settledFrom (double sampleRate) { return (int) std::ceil (0.05 * sampleRate); }

// Output must be stereo, input length plus the default tail, and within 1e-6 of input × gain from
// settledFrom on; past the input's end the expected value is zero, so the whole tail must be
// silent.
FileCheck inputTimesGain (double decibels)
{
    return [decibels] (const juce::File& folder, const juce::File& written)
    {
        const auto input = mustRead (folder.getChildFile ("in.wav"));
        const auto output = mustRead (written);
        ASSERT_EQ (output.audio.getNumChannels(), 2);
        ASSERT_EQ (output.audio.getNumSamples(), inputLength + tailAtInputRate);

        // For −6 dB the gain is 10^(−6/20), about 0.501.
        const auto gain = juce::Decibels::decibelsToGain ((float) decibels);
        float largestError = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < output.audio.getNumSamples(); ++i)
            {
                const float in = i < inputLength ? input.audio.getSample (channel, i) : 0.0f;
                const float out = output.audio.getSample (channel, i);
                // Before settling the smoothed gain is still rising from zero, so only a bound
                // holds: no sample louder than the input at full gain, plus 1e-6; a failing ASSERT
                // here ends only this lambda.
                if (i >= settledFrom (inputRate))
                    largestError = std::max (largestError, std::abs (out - in * gain));
                else
                    ASSERT_LE (std::abs (out), std::abs (in) * gain + 1.0e-6f) << "sample " << i;
            }
        }
        EXPECT_LT (largestError, 1.0e-6f);
    };
}

// Requires exact equality with a reference file in the same folder, so any difference in the
// rendered samples fails; program04.wav, made by the renderer in SetUpTestSuite, is the usual
// reference.
FileCheck sameAudioAs (const char* reference)
{
    return [reference] (const juce::File& folder, const juce::File& written)
    {
        const auto expected = mustRead (folder.getChildFile (reference));
        const auto actual = mustRead (written);
        EXPECT_EQ (largestDifference (actual.audio, expected.audio), 0.0f);
    };
}

// Checks only the shape of the written sound as read back: channels, frames and bit depth.
FileCheck soundOf (int numChannels, int numSamples, int bitDepth)
{
    return [=] (const juce::File&, const juce::File& written)
    {
        const auto sound = mustRead (written);
        EXPECT_EQ (sound.audio.getNumChannels(), numChannels);
        EXPECT_EQ (sound.audio.getNumSamples(), numSamples);
        EXPECT_EQ (sound.bitDepth, bitDepth);
    };
}

// A state file as it loads: each parameter's normalised value in getParameters order, and the
// current program.
struct LoadedState
{
    std::vector<float> values;
    int program = -1;
    // Floats compare exactly; both sides come from loading into the same kind of processor.
    bool operator== (const LoadedState& other) const { return values == other.values && program == other.program; }
};

// States are compared by loading them, so two files with different bytes that set the same values
// and program count as equal.
LoadedState loadIntoFreshProcessor (const juce::File& stateFile)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (stateFile.loadFileAsData (block));
    // A fresh processor for each file, so nothing from an earlier load carries over.
    OrrelinAudioProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    LoadedState state;
    for (const auto* parameter : processor.getParameters())
        state.values.push_back (parameter->getValue());
    state.program = processor.getCurrentProgram();
    return state;
}

FileCheck sameStateAs (const char* reference)
{
    return [reference] (const juce::File& folder, const juce::File& written)
    {
        EXPECT_TRUE (loadIntoFreshProcessor (written) == loadIntoFreshProcessor (folder.getChildFile (reference)));
    };
}

// A name of 251 bytes and its extension: as long as a file name may be.
const std::string& longestOutputName()
{
    // Static, so the c_str() pointer the table stores in Outcome::written stays valid for the
    // whole run; 251 + 4 = 255 bytes.
    static const std::string name = std::string (251, 'n') + ".wav";
    return name;
}

const std::vector<RenderCase>& renderCases()
{
    // Built on first call and kept for the life of the process, as rows hold pointers into static
    // data.
    static const std::vector<RenderCase> cases {
        // What a render produces
        { "InitWithDryWetZeroIsInputTimesOutputGain",
          { "--program", "1", "--set", "dry_wet=0", "--set", "output_level_db=-6", "in.wav", "out.wav" },
          0, "wrote", writes ("out.wav", inputTimesGain (-6.0)) },
        { "ProgramByNameEqualsProgramByNumber",
          { "--program", "04: Sub-Harmonic Bass Titan", "in.wav", "out.wav" },
          0, "with program \"04: Sub-Harmonic Bass Titan\":", writes ("out.wav", sameAudioAs ("program04.wav")) },
        { "SetOverridesTheProgramsValues",
          { "--program", "4", "--set", "dry_wet=0", "--set", "output_level_db=-6dB", "in.wav", "out.wav" },
          0, "with program \"04: Sub-Harmonic Bass Titan\", 2 values set:", writes ("out.wav", inputTimesGain (-6.0)) },
        { "StateFileGivesTheSoundItWasSavedWith",
          { "--state", "program04.state", "in.wav", "out.wav" },
          0, "with the state \"program04.state\":", writes ("out.wav", sameAudioAs ("program04.wav")) },
        { "BlockSizeDoesNotChangeTheSound",
          { "--program=4", "--block=37", "in.wav", "out.wav" },
          0, "wrote", writes ("out.wav", sameAudioAs ("program04.wav")) },
        { "TempoOf120EqualsThePluginsOwnFallback",
          { "--program", "4", "--bpm", "120", "in.wav", "out.wav" },
          0, "wrote", writes ("out.wav", sameAudioAs ("program04.wav")) },
        { "MonoInputGivesMonoOutputAtItsOwnRate",
          { "mono.wav", "out.wav" },
          0, "with the parameters' defaults:", writes ("out.wav", soundOf (1, monoLength + (int) (pluginTailSeconds * monoRate), 32)) },
        { "TailOptionSetsTheLengthPastTheInput",
          { "--tail", "0.25", "in.wav", "out.wav" },
          0, "0.25 s of tail", writes ("out.wav", soundOf (2, inputLength + 12000, 32)) },
        { "FlacOutputHas24Bits",
          { "in.wav", "out.flac" },
          0, "24-bit FLAC", writes ("out.flac", soundOf (2, inputLength + tailAtInputRate, 24)) },
        { "SixteenBitWavOnRequest",
          { "--bits", "16", "in.wav", "out.wav" },
          0, "16-bit WAV", writes ("out.wav", soundOf (2, inputLength + tailAtInputRate, 16)) },
        { "ReadsAiff", { "in.aiff", "out.wav" }, 0, "wrote",
          writes ("out.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },
        { "ReadsFlac", { "in.flac", "out.wav" }, 0, "wrote",
          writes ("out.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },
        { "ReadsOggVorbis", { "in.ogg", "out.wav" }, 0, "wrote",
          writes ("out.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },
        { "ForceReplacesAnExistingOutput",
          { "--force", "in.wav", "existing.wav" },
          0, "wrote", writes ("existing.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },
        { "SaveStateAloneWritesTheResultingState",
          { "--program", "4", "--save-state", "saved.state" },
          0, "saved the state", writes ("saved.state", sameStateAs ("program04.state")) },
        { "ProgramTwelveIsTheLastProgram",
          { "--program", "12", "--save-state", "saved.state" },
          0, "saved the state", writes ("saved.state", sameStateAs ("program12.state")) },
        { "ProgramNameWithoutItsNumberInAnyCase",
          { "--program", "sub-HARMONIC bass titan", "--save-state", "saved.state" },
          0, "saved the state", writes ("saved.state", sameStateAs ("program04.state")) },
        { "ProgramNumberWrittenWithALeadingZero",
          { "--program", "04", "--save-state", "saved.state" },
          0, "saved the state", writes ("saved.state", sameStateAs ("program04.state")) },
        { "UserPresetByNameInAnyCase",
          { "--program", "titan COPY", "in.wav", "out.wav" },
          0, "with preset \"Titan Copy\":", writes ("out.wav", sameAudioAs ("program04.wav")) },
        { "FactoryProgramWinsAClashWithAUserPreset",
          { "--program", "init (default clean)", "--save-state", "saved.state" },
          0, "saved the state", writes ("saved.state", sameStateAs ("program01.state")) },
        { "ListProgramsShowsUserPresetsThatLoad",
          { "--list-programs" },
          0, "        Titan Copy                     User", leavesEverythingAsItWas() },
        { "ListProgramsShowsTheNumbersTheNamesCarry",
          { "--list-programs" },
          0, "\n3       03: Cascading Octave Shimmer   Sweet Spot", leavesEverythingAsItWas() },
        { "MidiFilePlaysAlongTheInput",
          { "--midi", "notes.mid", "in.wav", "out.wav" },
          0, "playing 2 MIDI messages from \"notes.mid\" (1 more falls past the end)",
          writes ("out.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },
        { "HelpListsEveryOption",
          { "--help" },
          0, "--midi FILE", leavesEverythingAsItWas() },
        { "OutputThroughDotDotOfALinkedFolderIsWhereTheSystemFindsIt",
          { "in.wav", "sub/../x.wav" },
          0, "elsewhere/x.wav with", writes ("elsewhere/x.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },
        { "OutputNamedWith251Bytes",
          { "--tail", "0", "in.wav", longestOutputName() },
          0, "wrote", writes (longestOutputName().c_str(), soundOf (2, inputLength, 32)) },
        { "FileNamesAfterDoubleDashAreFiles",
          { "--quiet", "--", "-odd name.wav", "out.wav" },
          0, "", writes ("out.wav", soundOf (2, inputLength + tailAtInputRate, 32)) },

        // Bad input: a clear message, a non-zero exit and nothing touched
        { "UnknownParameterIdOffersTheIds",
          { "--set", "wobble=3", "in.wav", "out.wav" },
          1, "unknown parameter id \"wobble\"; the ids are: master_clock_sync, sync_subdiv", leavesEverythingAsItWas() },
        { "ValueOutOfRangeOffersTheRange",
          { "--set", "drive=150", "in.wav", "out.wav" },
          1, "\"drive=150\" is out of range: Drive takes 0 to 100 %", leavesEverythingAsItWas() },
        { "UnparsableValueOffersTheRange",
          { "--set", "pitch_ratio=high", "in.wav", "out.wav" },
          1, "\"pitch_ratio=high\" is not a number: Pitch Ratio takes 0.5 to 2", leavesEverythingAsItWas() },
        { "UnknownChoiceOffersTheChoices",
          { "--set", "sat_flavor=DIODE", "in.wav", "out.wav" },
          1, "Saturation Flavor takes one of OP-AMP, TUBE, TAPE", leavesEverythingAsItWas() },
        { "SettingWithoutValue",
          { "--set", "drive", "in.wav", "out.wav" },
          1, "is not of the form id=value", leavesEverythingAsItWas() },
        { "UnknownProgramNameOffersTheNames",
          { "--program", "Init", "in.wav", "out.wav" },
          1, "no program named \"Init\"; the programs are: \"01: Init (Default Clean)\"", leavesEverythingAsItWas() },
        { "ProgramNumberAboveTheLast",
          { "--program", "13", "in.wav", "out.wav" },
          1, "there is no program 13: the programs are numbered 1 to 12", leavesEverythingAsItWas() },
        { "ProgramNumberZero",
          { "--program", "0", "in.wav", "out.wav" },
          1, "there is no program 0: the programs are numbered 1 to 12", leavesEverythingAsItWas() },
        { "UserPresetThatLoadsNothing",
          { "--program", "Broken", "in.wav", "out.wav" },
          2, "the preset \"Broken\"", leavesEverythingAsItWas() },
        { "UserPresetThatIsAPipe",
          { "--program", "Pipe", "in.wav", "out.wav" },
          2, "is not a preset file", leavesEverythingAsItWas() },
        { "UnknownNameOffersUserPresetsToo",
          { "--program", "Nothing", "in.wav", "out.wav" },
          1, "\"12: Ghostly Tape Float\", \"Init (Default Clean)\", \"Titan Copy\"", leavesEverythingAsItWas() },
        { "InputThatIsNotASound",
          { "notes.txt", "out.wav" },
          2, "is not a sound file this tool reads", leavesEverythingAsItWas() },
        { "InputThatIsMissing",
          { "missing.wav", "out.wav" },
          2, "cannot find the input", leavesEverythingAsItWas() },
        { "MidiFileThatIsMissingLeavesTheOutputAsItWas",
          { "--force", "--midi", "missing.mid", "in.wav", "existing.wav" },
          2, "cannot find the MIDI file", leavesEverythingAsItWas() },
        { "InputWithThreeChannels",
          { "three.wav", "out.wav" },
          2, "has 3 channels; Orrelin takes mono or stereo", leavesEverythingAsItWas() },
        { "StateFileOfGarbage",
          { "--state", "garbage.state", "in.wav", "out.wav" },
          2, "holds no state Orrelin loads", leavesEverythingAsItWas() },
        { "StateFromAnEndlessDevice",
          { "--state", "/dev/zero", "--save-state", "saved.state" },
          2, "\"/dev/zero\" is not a state file", leavesEverythingAsItWas() },
        { "StateFileThatIsALink",
          { "--state", "linked.state", "in.wav", "out.wav" },
          2, "is not a state file but a link, and links are not followed", leavesEverythingAsItWas() },
        { "StateFileOfAnotherPlugin",
          { "--state", "foreign.state", "in.wav", "out.wav" },
          2, "holds no state Orrelin loads", leavesEverythingAsItWas() },
        { "ExistingOutputWithoutForce",
          { "in.wav", "existing.wav" },
          3, "exists; add --force to replace it", leavesEverythingAsItWas() },
        { "OutputThatIsTheInputEvenWithForce",
          { "--force", "in.wav", "./in.wav" },
          3, "is the input file, which is never overwritten", leavesEverythingAsItWas() },
        { "OutputThatIsTheInputThroughALinkedFolder",
          { "--force", "in.wav", "sub/../../in.wav" },
          3, "is the input file, which is never overwritten", leavesEverythingAsItWas() },
        { "OutputInAMissingFolder",
          { "in.wav", "nowhere/out.wav" },
          3, "does not exist", leavesEverythingAsItWas() },
        { "OutputThatIsTheMidiFileEvenWithForce",
          { "--force", "--midi", "existing.wav", "in.wav", "./existing.wav" },
          3, "is the MIDI file, which is never overwritten", leavesEverythingAsItWas() },
        { "SaveStateOverAnExistingFileWithoutForce",
          { "--save-state", "program04.state", "in.wav", "out.wav" },
          3, "exists; add --force to replace it", leavesEverythingAsItWas() },
        { "OutputNeitherWavNorFlac",
          { "in.wav", "out.mp3" },
          1, "must end in .wav or .flac", leavesEverythingAsItWas() },
        { "FlacAt32Bits",
          { "--bits", "32", "in.wav", "out.flac" },
          1, "FLAC holds 16 or 24 bits", leavesEverythingAsItWas() },
        { "UnknownOption",
          { "--loud", "in.wav", "out.wav" },
          1, "unknown option \"--loud\"", leavesEverythingAsItWas() },
        { "MissingOutput",
          { "in.wav" },
          1, "expected INPUT and OUTPUT files", leavesEverythingAsItWas() },
        { "RepeatedProgram",
          { "--program", "1", "--program", "2", "in.wav", "out.wav" },
          1, "--program is given more than once", leavesEverythingAsItWas() },
        { "RepeatedMidi",
          { "--midi", "notes.mid", "--midi", "notes.mid", "in.wav", "out.wav" },
          1, "--midi is given more than once", leavesEverythingAsItWas() },
        { "MidiWithoutARender",
          { "--midi", "notes.mid", "--save-state", "saved.state" },
          1, "--midi plays along with a render: it needs INPUT and OUTPUT", leavesEverythingAsItWas() },
        { "BlockOfZero",
          { "--block", "0", "in.wav", "out.wav" },
          1, "--block \"0\" is not a whole number from 1 to 65536", leavesEverythingAsItWas() },
        { "NegativeTail",
          { "--tail", "-1", "in.wav", "out.wav" },
          1, "--tail \"-1\" is not a number from 0 to 3600", leavesEverythingAsItWas() },
        { "TempoOfZero",
          { "--bpm", "0", "in.wav", "out.wav" },
          1, "is not a tempo above 0", leavesEverythingAsItWas() },
        // A lead byte at the very end: read as text, it would step past the terminator.
        { "ArgumentThatIsNotUtf8",
          { "--set", "drive=5\xf0", "in.wav", "out.wav" },
          1, "argument 2 is not valid UTF-8 text", leavesEverythingAsItWas() },
    };
    return cases;
}

// A state in JUCE's binary XML form whose root element is ANOTHER_PLUGIN_STATE: well formed, yet
// the foreign.state row expects "holds no state Orrelin loads".
juce::MemoryBlock stateOfAnotherPlugin()
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("ANOTHER_PLUGIN_STATE"), block);
    return block;
}

// Suite-wide files and environment live in the static members; each test's own copy of the
// fixtures is folder.
class RenderCommandLine : public ::testing::TestWithParam<RenderCase>
{
public:
    static void SetUpTestSuite()
    {
        fixtures = juce::File::createTempFile ("orrelin-render-fixtures");
        ASSERT_TRUE (fixtures.createDirectory());

        const auto stereo = testPhrase (2, inputLength, inputRate);
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("in.wav"), stereo, inputRate));
        // The same sound under a name starting with a dash, for the row that passes it after --.
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("-odd name.wav"), stereo, inputRate));
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("in.aiff"), stereo, inputRate));
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("in.flac"), stereo, inputRate));
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("in.ogg"), stereo, inputRate));
        // Mono at its own rate, so the output's length shows the renderer keeping the input's
        // rate.
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("mono.wav"), testPhrase (1, monoLength, monoRate), monoRate));
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("three.wav"), testPhrase (3, 4800, inputRate), inputRate));
        // A short one-channel file: a replaced existing.wav reads back as stereo at full length,
        // an untouched one keeps this shape.
        ASSERT_TRUE (writeSound (fixtures.getChildFile ("existing.wav"), testPhrase (1, 480, inputRate), inputRate));
        ASSERT_TRUE (fixtures.getChildFile ("notes.txt").replaceWithText ("not a sound\n"));
        // A note inside the 2.5 s of the render, and one far past its end.
        const auto notes = standardMidiFile (0, 480, { join ({ variableLength (96), { 0x90, 60, 100 },
                                                               variableLength (480), { 0x80, 60, 64 },
                                                               variableLength (9600), { 0x90, 62, 100 } }) });
        // No tempo event, so the MIDI default of 120 beats a minute gives 960 ticks a second: note
        // on at 0.1 s, off at 0.6 s, and the next note on at 10176 ticks, 10.6 s, past the 2.5 s
        // render, hence "2 MIDI messages … 1 more falls past the end".
        ASSERT_TRUE (fixtures.getChildFile ("notes.mid").replaceWithData (notes.getData(), notes.getSize()));
        // Starts with "VC2!", as a JUCE binary state does, so rejecting it takes more than a look
        // at the first four bytes.
        ASSERT_TRUE (fixtures.getChildFile ("garbage.state").replaceWithText ("VC2! but not really a state"));
        ASSERT_TRUE (fixtures.getChildFile ("foreign.state").replaceWithData (stateOfAnotherPlugin().getData(),
                                                                               stateOfAnotherPlugin().getSize()));
        // Indices 0, 3 and 11 are saved as program01, program04 and program12.state, the 1-based
        // numbers the command line uses.
        for (int index : { 0, 3, 11 })
        {
            const auto state = stateOfProgram (index);
            const auto name = juce::String ("program") + juce::String (index + 1).paddedLeft ('0', 2) + ".state";
            ASSERT_TRUE (fixtures.getChildFile (name).replaceWithData (state.getData(), state.getSize()));
        }

        makeUserPresets();

        // The reference for sameAudioAs comes from the renderer itself, so those rows check that
        // other routes to program 4 give identical samples.
        const auto reference = runRenderer (ORRELIN_RENDER_PATH, { "--program", "4", "in.wav", "program04.wav" },
                                            fixtures.getFullPathName().toStdString());
        ASSERT_EQ (reference.exitCode, 0) << reference.transcript;
    }

    // Puts back the XDG_DATA_HOME read in makeUserPresets, so later processes no longer see the
    // temporary presets.
    static void TearDownTestSuite()
    {
        fixtures.deleteRecursively();
        presetHome.deleteRecursively();
        setenv ("XDG_DATA_HOME", savedDataHome.toRawUTF8(), 1);
    }

    // The renderers started here find these through XDG_DATA_HOME: one preset that
    // loads, one with a factory program's name, one of garbage and a pipe.
    static void makeUserPresets()
    {
        // Read before the change so TearDownTestSuite can restore it.
        savedDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        presetHome = juce::File::createTempFile ("orrelin-render-presets");
        const auto presets = presetHome.getChildFile ("Orrelin/Presets");
        ASSERT_TRUE (presets.createDirectory());
        // Set in this process; renderers started afterwards inherit it.
        setenv ("XDG_DATA_HOME", presetHome.getFullPathName().toRawUTF8(), 1);

        const auto titan = stateOfProgram (3);
        ASSERT_TRUE (presets.getChildFile ("Titan Copy.orrelinpreset").replaceWithData (titan.getData(), titan.getSize()));
        // Holds program 4's state under a factory program's name: had the preset won the clash,
        // the saved state would match program04.state instead of the expected program01.state.
        ASSERT_TRUE (presets.getChildFile ("Init (Default Clean).orrelinpreset").replaceWithData (titan.getData(), titan.getSize()));
        ASSERT_TRUE (presets.getChildFile ("Broken.orrelinpreset").replaceWithText ("VC2! broken"));
        // A named pipe with a preset's extension; opening it for reading would wait for a writer,
        // and the row expects it refused as not a preset file.
        ASSERT_EQ (mkfifo (presets.getChildFile ("Pipe.orrelinpreset").getFullPathName().toRawUTF8(), 0644), 0);
    }

protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("orrelin-render-case");
        ASSERT_TRUE (fixtures.copyDirectoryTo (folder));
        // Links are made in each case's own folder: copying a folder copies what they lead to.
        ASSERT_TRUE (folder.getChildFile ("elsewhere/inner").createDirectory());
        // The target is relative to the link's folder, so sub is elsewhere/inner; the system
        // resolves sub before .., so sub/../x.wav is elsewhere/x.wav and sub/../../in.wav is the
        // input itself.
        ASSERT_EQ (symlink ("elsewhere/inner", folder.getChildFile ("sub").getFullPathName().toRawUTF8()), 0);
        // A link to a real state, for the row that expects links to be refused.
        ASSERT_EQ (symlink ("program04.state", folder.getChildFile ("linked.state").getFullPathName().toRawUTF8()), 0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The case's folder is where the run happens, so each relative name in a row resolves there.
    RunResult run (const std::vector<std::string>& arguments) const
    {
        return runRenderer (ORRELIN_RENDER_PATH, arguments, folder.getFullPathName().toStdString());
    }

    // Set in SetUpTestSuite and removed in TearDownTestSuite; shared by every test of the suite.
    static inline juce::File fixtures, presetHome;
    static inline juce::String savedDataHome;
    juce::File folder;
};

TEST_P (RenderCommandLine, ExitCodeMessageAndFiles)
{
    const auto& row = GetParam();
    // Taken after SetUp, so the links count as part of the unchanged folder.
    auto before = contentsOf (folder);

    const auto result = run (row.arguments);

    EXPECT_EQ (result.exitCode, row.exitCode) << result.transcript;
    EXPECT_NE (result.transcript.find (row.message), std::string::npos)
        << "expected \"" << row.message << "\" in:\n" << result.transcript;

    auto after = contentsOf (folder);
    if (row.outcome.written != nullptr)
    {
        const auto written = folder.getChildFile (row.outcome.written);
        // ASSERT, so check never runs on a missing file.
        ASSERT_TRUE (written.existsAsFile()) << result.transcript;
        row.outcome.check (folder, written);
        // The written file may be new or replaced, so its name leaves both snapshots before they
        // are compared.
        before.erase (row.outcome.written);
        after.erase (row.outcome.written);
    }
    EXPECT_TRUE (after == before) << "files other than the output were created, changed or removed";
}

// Each row's test is named after its name field.
INSTANTIATE_TEST_SUITE_P (Table, RenderCommandLine, ::testing::ValuesIn (renderCases()),
                          [] (const ::testing::TestParamInfo<RenderCase>& info) { return std::string (info.param.name); });

// The success line comes after the output is in place: a reader that has gone
// away by then cannot make the exit code say the output was not written.
TEST_F (RenderCommandLine, AClosedStandardOutputAfterTheOutputIsInPlaceStillExitsZero)
{
    const auto transcript = juce::File::createTempFile ("orrelin-render-transcript");
    // --force over existing.wav gives the run an output to put in place before it prints; the
    // transcript file keeps what it printed for the failure message.
    RendererProcess renderer (ORRELIN_RENDER_PATH, { "--force", "--tail", "0.5", "in.wav", "existing.wav" },
                              folder.getFullPathName().toStdString(), transcript.getFullPathName().toStdString(), 0,
                              RendererProcess::Output::closedPipe);
    EXPECT_EQ (renderer.wait(), 0) << transcript.loadFileAsString();
    // Called at once with the shape a 0.5 s tail gives: stereo, input length plus half a second of
    // samples, 32 bits.
    soundOf (2, inputLength + (int) (0.5 * inputRate), 32) (folder, folder.getChildFile ("existing.wav"));
    transcript.deleteFile();
}

// Ctrl-C in the middle of a render leaves no output and no temporary file.
TEST_F (RenderCommandLine, InterruptedRenderLeavesNothingBehind)
{
    const auto before = contentsOf (folder);
    const auto transcript = juce::File::createTempFile ("orrelin-render-transcript");

    // A 600 s tail keeps the render running long enough to interrupt.
    RendererProcess renderer (ORRELIN_RENDER_PATH, { "--tail", "600", "in.wav", "long.wav" },
                              folder.getFullPathName().toStdString(), transcript.getFullPathName().toStdString());

    // Interrupt once the temporary output exists, or give up after a generous bound.
    for (int attempt = 0; attempt < 2000 && contentsOf (folder).size() == before.size(); ++attempt)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // Polling gave up after 2000 waits of 5 ms, about 10 s, unless a new entry, taken as the
    // temporary output, appeared first.
    ASSERT_GT (contentsOf (folder).size(), before.size()) << "the render never started writing";

    renderer.sendSignal (SIGINT);
    // Shell-style status of 128 plus the signal number: 130 where SIGINT is 2.
    EXPECT_EQ (renderer.wait(), 128 + SIGINT);
    EXPECT_TRUE (transcript.loadFileAsString().contains ("interrupted"));
    // Neither long.wav nor a temporary file may remain, and nothing else may change.
    EXPECT_TRUE (contentsOf (folder) == before);
    transcript.deleteFile();
}
} // namespace
} // namespace orrelin::test

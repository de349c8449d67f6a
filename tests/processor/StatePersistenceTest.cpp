/*
 * Tests for the processor's state block: a magic int and a length wrapping one line of XML text
 * and a zero byte, where the root holds currentProgram and one PARAM child per parameter. Helpers
 * build such blocks by hand, move every value far from a reference so that an unchanged or reset
 * value shows, and report values outside their range. Round-trip tests save from one processor and
 * load into another that differs in every value and in its program, then compare values, program
 * index and rendered audio. Loading tests run partial, hostile, deeply nested, oversized and
 * randomly mutated blocks through expectOutcome or setStateInformation. They require that only
 * what a block validly states changes and that no parameter leaves its range.
 */
#include "ParameterSnapshot.h"
#include "processor/StatePersistence.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace orrelin;
using namespace orrelin::test;

// The trailing space is part of the prefix that saved text must begin with (see the rfind check in
// the first test), so hand-built blocks start the same way.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Magic, length, text and the zero byte, with the length field given or correct.
juce::MemoryBlock blockAround (const std::string& text, std::optional<int> declaredLength = std::nullopt)
{
    juce::MemoryOutputStream out;
    // MemoryOutputStream writes ints little-endian; changing only the first byte of this field is
    // what the "wrong magic" case does.
    out.writeInt (0x21324356);
    // The length counts the text only, not the zero byte: 100 bytes of text give 100 here and a
    // 109-byte block, the same size - 9 relation the first test checks.
    out.writeInt (declaredLength.value_or ((int) text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string stateXml (const std::string& rootAttributes, const std::string& children,
                      const std::string& tag = "TV_QX7_PARAMETERS")
{
    // The tag parameter lets cases try another root or a root in different letter case.
    return declaration + "<" + tag + rootAttributes + ">" + children + "</" + tag + ">";
}

std::string param (const std::string& id, const std::string& value)
{
    // Nothing is escaped, so callers can put raw values such as "nan" or "1e40" straight into the
    // attribute.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::string repeated (const std::string& s, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += s;
    return result;
}

// nested (2) gives "<a><a></a></a>", which adds two levels below whatever element it is placed in.
std::string nested (int levels) { return repeated ("<a>", levels) + repeated ("</a>", levels); }

// ` a0="0" a1="0" ...`, or the one attribute ` a="0"` as many times.
std::string manyAttributes (int count, bool distinct)
{
    std::string result;
    // With distinct false every attribute has the same name, which exercises repeated attributes
    // rather than many different ones.
    for (int i = 0; i < count; ++i)
        result += " a" + (distinct ? std::to_string (i) : std::string()) + "=\"0\"";
    return result;
}

void randomise (OrrelinAudioProcessor& processor, std::uint64_t seed)
{
    std::mt19937_64 random (seed);
    for (auto* parameter : allParameters (processor))
    {
        const auto& range = parameter->getNormalisableRange();
        // Counts the steps between the ends. Range 0..100 with interval 0.5 gives 200, and the
        // draw below picks 0..200 inclusive, so every value lands on a grid point and either end
        // can be drawn.
        const auto steps = (long) std::lround ((range.end - range.start) / range.interval);
        const auto step = std::uniform_int_distribution<long> (0, steps) (random);
        setPlain (processor, parameter->paramID.toRawUTF8(), range.start + (float) step * range.interval);
    }
}

void moveEveryValueAwayFrom (OrrelinAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    for (auto* parameter : allParameters (processor))
        setPlain (processor, parameter->paramID.toRawUTF8(), farFrom (*parameter, values.at (parameter->paramID)));
}

std::map<juce::String, float> defaultValues (OrrelinAudioProcessor& processor)
{
    std::map<juce::String, float> defaults;
    for (auto* parameter : allParameters (processor))
        defaults[parameter->paramID] = parameter->convertFrom0to1 (parameter->getDefaultValue());
    return defaults;
}

// The parameters holding a non-finite value or one outside their range; empty when none do.
std::string parametersOutOfRange (OrrelinAudioProcessor& processor)
{
    std::string offenders;
    for (auto* parameter : allParameters (processor))
    {
        const auto& range = parameter->getNormalisableRange();
        const float plain = plainValue (processor, parameter->paramID);
        const float normalised = parameter->getValue();
        // Both the plain and the normalised value are checked, because a load could leave one sane
        // and the other not. isfinite is needed because every comparison with NaN is false.
        const bool inRange = std::isfinite (plain) && plain >= range.start && plain <= range.end
                             && std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f;
        if (! inRange)
            offenders += parameter->paramID.toStdString() + "=" + std::to_string (plain) + " ";
    }
    return offenders;
}

juce::AudioBuffer<float> render (OrrelinAudioProcessor& processor)
{
    // Both renders use the same rate, block size and noise seed, so any difference in output comes
    // from the parameter values alone.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto audio = makeSignal (2, 48000, noise (0.4f, 7));
    processInBlocks (processor, audio, 512);
    return audio;
}


TEST (StateBlock, WrapsOneLineOfXmlHoldingEveryParameterAndTheProgram)
{
    OrrelinAudioProcessor processor;
    // A loaded state leaves "currentProgram" in the tree: saving must replace it, not add another.
    loadState (processor, blockAround (stateXml (" currentProgram=\"+3\"", "")));
    // Sets the program after the load so that the saved attribute must say 4, not the loaded "+3".
    processor.setCurrentProgram (4);
    setPlain (processor, "drive", 61.3f);

    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto size = block.getSize();
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The block is 4 magic bytes, 4 length bytes, the text and one zero byte, so the length field
    // must equal size - 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
    EXPECT_EQ (bytes[size - 1], '\0');

    const std::string text (bytes + 8, size - 9);
    EXPECT_EQ (text.rfind (declaration + "<TV_QX7_PARAMETERS ", 0), 0u) << text.substr (0, 80);
    // The three-character std::string holds a real NUL, which a plain literal would end at.
    EXPECT_EQ (text.find_first_of (std::string ("\r\n\0", 3)), std::string::npos) << "one line, no NUL";
    // The first and last positions match only when the name occurs once; the check below on the
    // attribute value rules out its absence.
    EXPECT_EQ (juce::String (text).indexOf ("currentProgram"), juce::String (text).lastIndexOf ("currentProgram"));

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TV_QX7_PARAMETERS");
    EXPECT_EQ (xml->getStringAttribute ("currentProgram"), "4");

    // The order of the children carries no meaning: match them by id.
    std::map<juce::String, int> childrenPerId;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        EXPECT_EQ (child->getTagName(), "PARAM") << id;
        ++childrenPerId[id];
        // Children with ids that name no parameter are still counted, so the map comparison below
        // catches extra children as well as missing or repeated ones.
        if (processor.apvts.getParameter (id) != nullptr)
        {
            EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value", -1.0e9), plainValue (processor, id)) << id;
        }
    }
    std::map<juce::String, int> onePerParameter;
    for (auto* parameter : allParameters (processor))
        onePerParameter[parameter->paramID] = 1;
    EXPECT_EQ (childrenPerId, onePerParameter);
    // Pins the parameter count, so adding or removing a parameter fails here until the saved
    // format is checked again.
    EXPECT_EQ (childrenPerId.size(), 43u);
}

struct RoundTripSource
{
    const char* name;
    int program;
    // A captureless lambda converts to this function pointer, which is how the cases below fill
    // it.
    void (*prepare) (OrrelinAudioProcessor&);
};

TEST (StateBlock, RoundTripRestoresEveryValueAndTheProgramWithoutApplyingIt)
{
    const RoundTripSource sources[] {
        { "a new processor: defaults, program 0 unapplied", 0, [] (OrrelinAudioProcessor&) {} },
        { "program 8, then every value edited", 7,
          [] (OrrelinAudioProcessor& p) {
              // Program index 7 is the "program 8" of the case name.
              p.setCurrentProgram (7);
              randomise (p, 11);
          } },
    };
    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.name);
        OrrelinAudioProcessor original;
        source.prepare (original);
        const auto block = saveState (original);

        OrrelinAudioProcessor restored;
        // The restored processor starts on another program and with every value moved away, so
        // only the loaded block can make both match.
        restored.setCurrentProgram (2);
        moveEveryValueAwayFrom (restored, plainValues (original));
        loadState (restored, block);

        // The index is restored, yet the values compared below are the saved ones: had the program
        // been applied after loading, the randomised values would be overwritten.
        EXPECT_EQ (restored.getCurrentProgram(), source.program);
        const auto originalValues = plainValues (original);
        for (auto* parameter : allParameters (restored))
        {
            const auto& id = parameter->paramID;
            // Skewed defaults are held unsnapped: a new processor's may be a hair off its step.
            const float tolerance = parameter->getNormalisableRange().interval * 0.01f;
            EXPECT_NEAR (plainValue (restored, id), originalValues.at (id), tolerance) << id;
        }
    }
}

TEST (StateBlock, RestoredProcessorSoundsIdentical)
{
    OrrelinAudioProcessor original;
    original.setCurrentProgram (8);
    randomise (original, 23);

    OrrelinAudioProcessor restored;
    loadState (restored, saveState (original));

    // Exact equality here, unlike the tolerance used for a new processor, because randomise only
    // sets values on a step.
    EXPECT_EQ (plainValues (restored), plainValues (original));
    EXPECT_TRUE (bitIdentical (render (restored), render (original)));
}

TEST (StateBlock, StandaloneStateFileAndSettingsTextCarryTheSameBlock)
{
    OrrelinAudioProcessor original;
    original.setCurrentProgram (9);
    randomise (original, 5);
    const auto saved = saveState (original);

    // "Save current state..." writes the block to a file; "Load a saved state..." reads it back.
    juce::TemporaryFile file (".state");
    ASSERT_TRUE (file.getFile().replaceWithData (saved.getData(), saved.getSize()));
    juce::MemoryBlock fromFile;
    ASSERT_TRUE (file.getFile().loadFileAsData (fromFile));

    // The settings file keeps the block as base-64 text.
    juce::MemoryBlock fromSettings;
    // Decoding the base-64 text must give back the same bytes, or this assertion fails before any
    // load.
    ASSERT_TRUE (fromSettings.fromBase64Encoding (saved.toBase64Encoding()));

    // Both blocks must restore the same program and values as the original.
    for (const auto& [name, block] : { std::pair ("state file", fromFile), std::pair ("settings text", fromSettings) })
    {
        SCOPED_TRACE (name);
        OrrelinAudioProcessor restored;
        loadState (restored, block);
        EXPECT_EQ (restored.getCurrentProgram(), 9);
        EXPECT_EQ (plainValues (restored), plainValues (original));
    }
}

struct LoadCase
{
    std::string name;
    juce::MemoryBlock block;
    Settings changes;           // every other parameter must keep its value
    std::optional<int> program; // nothing: the program index must not change
};

// Differs from every program a case expects (0, 2, 3, 4, 11), so a load that changes the index
// cannot go unnoticed.
constexpr int programBeforeLoading = 5;

// Loads the block into a processor whose every value is far from its default, so
// that a parameter reset to its default shows.
void expectOutcome (const LoadCase& c)
{
    SCOPED_TRACE (c.name);
    OrrelinAudioProcessor processor;
    processor.setCurrentProgram (programBeforeLoading);
    // With every value far from its default, a parameter reset to its default fails the comparison
    // unless the case lists it.
    moveEveryValueAwayFrom (processor, defaultValues (processor));

    auto expected = plainValues (processor);
    // Only the ids the case names may move; every other expected value is the one held before
    // loading.
    for (const auto& [id, value] : c.changes)
        expected[id] = value;

    loadState (processor, c.block);

    // A case without a program expects the index to stay at programBeforeLoading.
    EXPECT_EQ (processor.getCurrentProgram(), c.program.value_or (programBeforeLoading));
    // An empty string means no parameter is non-finite or outside its range after the load.
    EXPECT_EQ (parametersOutOfRange (processor), "");
    for (auto* parameter : allParameters (processor))
    {
        const auto& id = parameter->paramID;
        const float tolerance = parameter->getNormalisableRange().interval * 0.01f;
        EXPECT_NEAR (plainValue (processor, id), expected.at (id), tolerance) << id;
    }
}

// A block holding `children` under a root that names program 2.
juce::MemoryBlock programTwoWith (const std::string& children)
{
    return blockAround (stateXml (" currentProgram=\"2\"", children));
}

TEST (StateLoading, PartialTreesChangeOnlyWhatTheyHold)
{
    // The cases show that a PARAM without a value resets to the default (feedback 25), that a root
    // name differing only in letter case is accepted, that a missing currentProgram gives 0, and
    // that ids naming no parameter change nothing.
    const LoadCase cases[] {
        { "one PARAM", programTwoWith (param ("drive", "33")), { { "drive", 33 } }, 2 },
        { "PARAM without value takes the default", programTwoWith ("<PARAM id=\"feedback\"/>"), { { "feedback", 25 } }, 2 },
        { "root tag differing only in case",
          blockAround (stateXml (" currentProgram=\"4\"", param ("dry_wet", "70"), "tv_qx7_Parameters")),
          { { "dry_wet", 70 } }, 4 },
        { "no currentProgram gives 0", blockAround (stateXml ("", param ("drive", "33"))), { { "drive", 33 } }, 0 },
        { "unknown ids change nothing", programTwoWith (param ("no_such_id", "5")), {}, 2 },
        // With the root, maxStateNesting levels deep.
        { "nesting within the limit", programTwoWith (param ("drive", "44") + nested (maxStateNesting - 1)),
          { { "drive", 44 } }, 2 },
        { "whitespace and comments between elements",
          blockAround (declaration + "<!-- saved -->\n<TV_QX7_PARAMETERS currentProgram=\"2\">\n  "
                       + param ("drive", "44") + "\n</TV_QX7_PARAMETERS>\n"),
          { { "drive", 44 } }, 2 },
    };
    for (const auto& c : cases)
        expectOutcome (c);

    OrrelinAudioProcessor processor;
    loadState (processor, cases[2].block);
    // Loading under the lower-case root must not keep that spelling: the tree's type is the
    // canonical name, so the next save writes it.
    EXPECT_EQ (processor.apvts.state.getType().toString(), "TV_QX7_PARAMETERS") << "saved again under its own name";
}

// A host may leave a switch or choice between steps (a switch at 0.38 already
// means "off"). Whatever a state load or a program change leaves, the value the
// host reads back lies on a step, and it is the step the state or program holds.
TEST (StateLoading, SwitchesAndChoicesReadBackOnAStepAfterALoadOrProgramChange)
{
    struct Case
    {
        const char* id;
        float raw;
    };
    // Raw normalised values between steps; onStep below snaps each to the step its plain value
    // falls on.
    const Case cases[] { { "auto_gain", 0.616f },   { "detune_spread", 0.532f }, { "fb_breathe_on", 0.38f },
                         { "master_clock_sync", 0.49f }, { "fb_cross_x", 0.99f },    { "sat_flavor", 0.3f },
                         { "sync_subdiv", 0.77f } };

    OrrelinAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.apvts.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        const auto onStep = [parameter] (float value)
        { return parameter->convertTo0to1 (parameter->convertFrom0to1 (value)); };

        juce::MemoryBlock saved;
        parameter->setValueNotifyingHost (onStep (c.raw));
        // The saved state holds the snapped value, so the load below must restore exactly that
        // step.
        processor.getStateInformation (saved);

        // Leaves the parameter between steps before loading, so the load itself must put it back
        // on a step.
        parameter->setValueNotifyingHost (c.raw);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (parameter->getValue(), onStep (c.raw)) << "after a state load";

        parameter->setValueNotifyingHost (c.raw);
        processor.setCurrentProgram (0);
        const float afterProgram = parameter->getValue();
        // The program's value is not known here, so the check is only that snapping it again
        // changes nothing.
        EXPECT_EQ (afterProgram, onStep (afterProgram)) << "after a program change";
    }
}

// Each case is a block that would set drive to 33 and the program to 2, mangled in one way.
TEST (StateLoading, HostileBlocksChangeNothingOrOnlyWhatTheyValidlySay)
{
    const auto valid = stateXml (" currentProgram=\"2\"", param ("drive", "33"));
    const auto withDrive = [] (const std::string& value) { return programTwoWith (param ("drive", value)); };
    const auto withProgram = [] (const std::string& program) {
        return blockAround (stateXml (" currentProgram=\"" + program + "\"", ""));
    };
    auto wrongMagic = blockAround (valid);
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    // Magic and length only, with none of the text the length announces.
    const juce::MemoryBlock headerOnly (blockAround (valid).getData(), 8);
    // JUCE decodes the stray UTF-8 continuation byte "\xa2" as '"': the value ends there for the parser.
    const auto nestingHiddenInAValue = "<PARAM id=\"drive\" value=\"33\" note=\"\xa2>" + nested (100000) + "\"/>";
    // An entity declaration whose replacement text holds further entity references. DOCTYPE text
    // is refused before parsing (see the StateText cases), so the block must change nothing.
    const auto selfReferencingEntity = declaration + "<!DOCTYPE x [<!ENTITY a \"&xa;\">]>"
                                       + "<TV_QX7_PARAMETERS currentProgram=\"2\">&a;" + param ("drive", "33")
                                       + "</TV_QX7_PARAMETERS>";
    // Padding alone reaches maxStateBytes, so with the rest of the text the block is over the
    // limit whatever else it holds.
    const auto padding = std::string ((size_t) maxStateBytes, ' ');
    // A value that is not finite or not within float range resets drive to this default instead of
    // being clamped or left as it was.
    const float driveDefault = 15.0f;

    // The cut length case loads because the whole text is still there. A length longer than the
    // text it covers is refused, because the XML then ends early.
    const LoadCase cases[] {
        { "empty", {}, {}, std::nullopt },
        { "8 bytes", headerOnly, {}, std::nullopt },
        { "wrong magic", wrongMagic, {}, std::nullopt },
        { "length 0", blockAround (valid, 0), {}, std::nullopt },
        { "negative length", blockAround (valid, -1), {}, std::nullopt },
        { "length beyond the block is cut to it", blockAround (valid, 1 << 30), { { "drive", 33 } }, 2 },
        { "text cut short", blockAround (valid.substr (0, valid.size() / 2), (int) valid.size()), {}, std::nullopt },
        { "another root", blockAround (stateXml (" currentProgram=\"2\"", param ("drive", "33"), "OTHER_STATE")), {},
          std::nullopt },
        { "not XML", blockAround ("currentProgram=2 drive=33"), {}, std::nullopt },
        { "value nan", withDrive ("nan"), { { "drive", driveDefault } }, 2 },
        { "value -NaN", withDrive ("-NaN"), { { "drive", driveDefault } }, 2 },
        { "value inf", withDrive ("inf"), { { "drive", driveDefault } }, 2 },
        { "value -inf", withDrive ("-inf"), { { "drive", driveDefault } }, 2 },
        { "value beyond float range", withDrive ("1e40"), { { "drive", driveDefault } }, 2 },
        { "value with an exponent too long to read", withDrive ("1e4061035150"), { { "drive", driveDefault } }, 2 },
        { "value with a long negative exponent", withDrive ("5e-0000099999"), { { "drive", driveDefault } }, 2 },
        { "value abc reads as 0", withDrive ("abc"), { { "drive", 0 } }, 2 },
        { "value given twice, both nan", programTwoWith ("<PARAM id=\"drive\" value=\"nan\" value=\"nan\"/>"),
          { { "drive", driveDefault } }, 2 },
        { "duplicate ids: the last one counts", programTwoWith (param ("drive", "10") + param ("drive", "20")),
          { { "drive", 20 } }, 2 },
        { "program +3", withProgram ("+3"), {}, 3 },
        { "program with blanks and trailing text", withProgram (" \t11abc"), {}, 11 },
        { "program abc", withProgram ("abc"), {}, 0 },
        // An index naming no program gives 0: a VST3 host would otherwise be told
        // a program parameter beyond its range, and select the last program.
        { "program 12, one past the last", withProgram ("12"), {}, 0 },
        { "program 99", withProgram ("99"), {}, 0 },
        { "program -7", withProgram ("-7"), {}, 0 },
        { "program of twenty digits", withProgram ("99999999999999999999"), {}, 0 },
        { "negative program of twenty digits", withProgram ("-99999999999999999999"), {}, 0 },
        { "100 000 levels of nesting", programTwoWith (param ("drive", "33") + nested (100000)), {}, std::nullopt },
        { "one level deeper than the limit", programTwoWith (param ("drive", "33") + nested (maxStateNesting)), {},
          std::nullopt },
        { "nesting behind a stray byte that reads as a quote", programTwoWith (nestingHiddenInAValue), {}, std::nullopt },
        { "self-referencing entity", blockAround (selfReferencingEntity), {}, std::nullopt },
        { "larger than any state", programTwoWith (param ("drive", "33") + padding), {}, std::nullopt },
        { "80 000 unknown root attributes", blockAround (stateXml (" currentProgram=\"2\"" + manyAttributes (80000, true), param ("drive", "33"))),
          { { "drive", 33 } }, 2 },
        { "the program given 50 000 times", blockAround (stateXml (repeated (" currentProgram=\"2\"", 50000), param ("drive", "33"))),
          { { "drive", 33 } }, 2 },
        { "80 000 unknown attributes on a parameter", programTwoWith ("<PARAM id=\"drive\"" + manyAttributes (80000, true) + " value=\"33\"/>"),
          { { "drive", 33 } }, 2 },
    };
    for (const auto& c : cases)
        expectOutcome (c);

    OrrelinAudioProcessor processor;
    const auto before = plainValues (processor);
    // Null data with a non-zero size must be refused before it is read.
    processor.setStateInformation (nullptr, 64);
    EXPECT_EQ (plainValues (processor), before) << "no data";
}

// JUCE reads the first of a repeated attribute; the state saved after loading must
// say the same, or the session reopens with other values than it played.
TEST (StateLoading, RepeatedAttributesCountAsTheFirstAlsoWhenSavedAgain)
{
    const auto block = programTwoWith ("<PARAM id=\"drive\" value=\"33\" value=\"44\"/>"
                                       "<PARAM id=\"feedback\" id=\"dry_wet\" value=\"70\"/>");
    // A repeated value keeps drive at 33, not 44, and the repeated id applies 70 to feedback,
    // leaving dry_wet alone.
    expectOutcome ({ "repeated value and id", block, { { "drive", 33 }, { "feedback", 70 } }, 2 });

    OrrelinAudioProcessor loaded;
    loadState (loaded, block);
    OrrelinAudioProcessor reopened;
    // Saving and loading again must give the same values, so the first attribute is also what gets
    // written.
    loadState (reopened, saveState (loaded));
    EXPECT_EQ (plainValues (reopened), plainValues (loaded));
}

// Attributes that nothing reads are not kept in the session: every later save
// would write them again.
TEST (StateLoading, AttributesThatNothingReadsAreNotSavedAgain)
{
    const std::string known = " currentProgram=\"2\" editorWidth=\"1300\" editorHeight=\"700\" zoomPercent=\"125\"";
    // Three unknown root attributes, a second currentProgram, an unknown attribute on a PARAM, an
    // unknown element and a PARAM for an id that names no parameter. Once loaded and saved, all of
    // it must be gone.
    const auto cluttered = blockAround (stateXml (manyAttributes (3, true) + known + " currentProgram=\"7\"",
                                                  "<PARAM id=\"drive\" note=\"x\" value=\"33\"/><other b=\"1\"/>"
                                                  "<PARAM id=\"elsewhere\" value=\"1\"/>"));
    // The known root attributes are kept as they stand, so both saves must produce the same bytes.
    const auto clean = blockAround (stateXml (known, param ("drive", "33")));

    OrrelinAudioProcessor fromCluttered, fromClean;
    loadState (fromCluttered, cluttered);
    loadState (fromClean, clean);
    // Compares the whole blocks byte for byte, including the length field.
    EXPECT_TRUE (saveState (fromCluttered) == saveState (fromClean));
}

// The seconds one load and one save of each block take, the fastest of several
// runs taken in turn: on a busy machine any single run may be slowed by others,
// and taking them in turn lets a slow spell touch both sizes alike.
std::pair<double, double> fastestLoadAndSave (const juce::MemoryBlock& small, const juce::MemoryBlock& large)
{
    OrrelinAudioProcessor processor;
    // Each timing covers one load followed by one save, on the same processor for every run.
    const auto seconds = [&processor] (const juce::MemoryBlock& block) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        loadState (processor, block);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    };
    double fastestSmall = 1.0e9, fastestLarge = 1.0e9;
    // Eleven runs, each timing the small block and then the large one, keeping the minimum of
    // each.
    for (int run = 0; run < 11; ++run)
    {
        fastestSmall = std::min (fastestSmall, seconds (small));
        fastestLarge = std::min (fastestLarge, seconds (large));
    }
    return { fastestSmall, fastestLarge };
}

// A cost that grows with the square of the count is a hang at the size limit: a
// block ten times larger may cost about ten times as much, never a hundred. The
// bound leaves room above ten because the larger block no longer fits the
// processor's caches: 80,000 parsed elements measure about 20 times 8,000 here,
// run after run, where a cost growing with the square would measure 100.
TEST (StateLoading, LoadingAndSavingGrowInStepWithTheBlock)
{
    struct GrowthCase
    {
        const char* name;
        std::function<juce::MemoryBlock (int count)> block;
    };
    const GrowthCase cases[] {
        { "distinct root attributes", [] (int n) { return blockAround (stateXml (manyAttributes (n, true), param ("drive", "33"))); } },
        { "one root attribute repeated", [] (int n) { return blockAround (stateXml (manyAttributes (n, false), param ("drive", "33"))); } },
        { "distinct attributes on a parameter", [] (int n) { return programTwoWith ("<PARAM id=\"drive\" value=\"3\"" + manyAttributes (n, true) + "/>"); } },
        { "unknown elements", [] (int n) { return programTwoWith (param ("drive", "33") + repeated ("<a b=\"0\"/>", n)); } },
    };
    constexpr int smallCount = 8000, largeCount = 80000;
    for (const auto& c : cases)
    {
        const auto large = c.block (largeCount);
        // The large block must stay within maxStateBytes, so the timing measures real parsing and
        // saving, not an early refusal.
        ASSERT_LE (large.getSize(), (size_t) maxStateBytes) << c.name;
        const auto [small, largeSeconds] = fastestLoadAndSave (c.block (smallCount), large);
        // Up to 30 times the small block's cost passes; a cost growing with the square of the
        // count would measure about 100.
        EXPECT_LT (largeSeconds / small, 30.0) << c.name << ": " << small * 1000.0 << " ms for " << smallCount;
    }
}

struct BlockTextCase
{
    const char* name;
    std::string text;
    bool accepted;
};

// The pre-parse scan must never count shallower than JUCE's parser recurses; it
// may refuse what no value tree writes.
TEST (StateText, NestingIsMeasuredAsTheParserReadsIt)
{
    OrrelinAudioProcessor processor;
    const auto saved = saveState (processor);
    // Strips the 8 header bytes and the trailing zero byte, leaving only the XML text.
    const std::string savedText (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
    // toString writes the tree again with line breaks and indentation, which the scan must also
    // accept.
    const auto prettyPrinted = juce::parseXML (juce::String (savedText))->toString().toStdString();
    const auto deep = [] (const std::string& openTag, const std::string& inside, int levels) {
        return repeated (openTag + inside, levels) + repeated ("</a>", levels);
    };
    const auto around = [] (const std::string& innermost, int levels) {
        return repeated ("<a>", levels) + innermost + repeated ("</a>", levels);
    };
    // Case by case: maxStateNesting levels pass and one more fails, including closing tags hidden
    // in attribute values or comments. A self-closing element counts as a level of its own.
    const int tooDeep = maxStateNesting + 1;

    const BlockTextCase cases[] {
        { "a saved state", savedText, true },
        { "pretty-printed", prettyPrinted, true },
        { "nesting at the limit", around ("", maxStateNesting), true },
        { "markup characters and entities inside values",
          "<R a=\"x<y>z/>\" b='</R>' c=\"&amp;&lt;&gt;&quot;&apos;&#233;&#x1F600;\" d=\"\xc3\xa9\"/>", true },
        { "one level too deep", around ("", tooDeep), false },
        { "too deep, closers hidden in values", deep ("<a x=\"/>\" y='</a>'>", "", tooDeep), false },
        { "too deep, closers hidden in comments", deep ("<a>", "<!-- </a></a> -->", tooDeep), false },
        { "self-closing element at the limit", around ("<b/>", maxStateNesting - 1), true },
        { "self-closing element one level too deep", around ("<b/>", maxStateNesting), false },
        { "text content", "<R>text</R>", false },
        { "CDATA", "<R><![CDATA[</R>]]></R>", false },
        { "DOCTYPE", "<!DOCTYPE R><R/>", false },
        { "unknown entity", "<R a=\"&foo;\"/>", false },
        { "stray continuation byte", "<R a=\"\xbc\"/>", false },
        { "overlong '<'", "<R a=\"\xc0\xbc\"/>", false },
        { "NUL inside a value", std::string ("<R a=\"\0\"/>", 10), false },
        { "unterminated", "<R><a>", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isParseableStateText (c.text.data(), c.text.size()), c.accepted) << c.name;
}

// Bytes that matter to the parser, for splicing into blocks.
const std::vector<std::string>& fragments()
{
    // Built once and reused for every mutation. The NUL is added as a one-character std::string,
    // since a literal would end before it.
    static const std::vector<std::string> list {
        "<", ">", "/>", "</", "\"", "'", "&", "&amp;", "&#", ";", "<!--", "-->", "<?", "?>", "<![CDATA[",
        "<!DOCTYPE a [<!ENTITY b \"&xb;\">]>", "&b;", "nan", "inf", "-", "+", "1e40", "99999999999", "<a>",
        "<a><a><a><a><a><a><a><a>", "<PARAM id=\"feedback\" value=\"", "\xbc", "\xc0\xbc", std::string (1, '\0'),
    };
    return list;
}

// One random flip, cut or splice.
void mutate (std::string& bytes, std::mt19937& random, const std::vector<std::string>& seeds)
{
    // Draws from 0 to size inclusive, so a position may be the end of the string.
    const auto anywhere = [&] (std::size_t size) { return std::uniform_int_distribution<std::size_t> (0, size) (random); };
    const auto position = anywhere (bytes.size());
    // Five kinds of change: flip a bit, erase a run, truncate, splice from a seed, or insert a
    // fragment.
    switch (random() % 5)
    {
        case 0:
            if (! bytes.empty())
                bytes[std::min (position, bytes.size() - 1)] ^= (char) (1 << (random() % 8));
            break;
        case 1:
            // Erasing removes at most 32 bytes and stops at the end of the string.
            bytes.erase (position, anywhere (32));
            break;
        case 2:
            bytes.resize (position);
            break;
        case 3:
        {
            const auto& other = seeds[random() % seeds.size()];
            const auto start = anywhere (other.size());
            // Copies up to 64 bytes from a random point in another seed; the count is cut at that
            // seed's end.
            bytes.insert (position, other, start, anywhere (64));
            break;
        }
        default:
            bytes.insert (position, fragments()[random() % fragments().size()]);
            break;
    }
}

void fixLengthField (std::string& bytes)
{
    // Below 9 bytes there is no room for the header and the zero byte, so the bytes are left as
    // they are.
    if (bytes.size() < 9)
        return;
    // Writes size - 9 little-endian, the layout blockAround produces, so the header agrees with
    // the mutated length.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (bytes.size() - 9));
    std::memcpy (bytes.data() + 4, &length, 4);
}

TEST (StateLoading, MutatedBlocksNeverCrashNorLeaveAParameterOutOfRange)
{
    std::vector<std::string> seeds;
    const auto addSeed = [&seeds] (const juce::MemoryBlock& block) {
        seeds.emplace_back (static_cast<const char*> (block.getData()), block.getSize());
    };
    {
        OrrelinAudioProcessor source;
        addSeed (saveState (source));
        source.setCurrentProgram (10);
        randomise (source, 3);
        addSeed (saveState (source));
    }
    addSeed (blockAround (stateXml (" currentProgram=\"7\"", param ("feedback", "110") + param ("pitch_ratio", "0.5")
                                                                 + "<PARAM id=\"drive\"/>")));
    addSeed (blockAround (declaration + "<!-- x -->\n<TV_QX7_PARAMETERS currentProgram='1'>\n"
                          + param ("fb_damp_hz", "1.8e4") + "<PARAM id='dry_wet' value='&#53;&#48;'/></TV_QX7_PARAMETERS>"));

    // A fixed seed makes each run repeat the same sequence of blocks.
    std::mt19937 random (20240611);
    // One processor serves every iteration, so whatever a bad block leaves behind is checked again
    // after later loads.
    OrrelinAudioProcessor processor;
    int loaded = 0;
    const int iterations = 100000;
    for (int i = 0; i < iterations; ++i)
    {
        auto bytes = seeds[random() % seeds.size()];
        // Each block gets one to four mutations.
        for (auto n = 1 + random() % 4; n > 0; --n)
            mutate (bytes, random, seeds);
        // Three blocks in four get a correct length field; the rest keep the old length, which
        // tests the length checks themselves.
        if (random() % 4 != 0)
            fixLengthField (bytes);

        const auto stateBefore = processor.apvts.state;
        processor.setStateInformation (bytes.data(), (int) bytes.size());
        // juce::ValueTree compares by shared object, so this counts the loads that replaced the
        // tree.
        loaded += processor.apvts.state != stateBefore ? 1 : 0;

        const auto offenders = parametersOutOfRange (processor);
        if (! offenders.empty())
        {
            ADD_FAILURE() << "iteration " << i << ": " << offenders;
            // Stops at the first failure so that the report names the iteration and offenders
            // once.
            break;
        }
    }
    // More than 2,000 of the 100,000 blocks must load, so the run reaches the parser and not only
    // the early refusals.
    EXPECT_GT (loaded, iterations / 50) << "the mutations must leave many blocks loadable";
}
} // namespace

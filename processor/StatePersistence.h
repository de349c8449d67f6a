#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <optional>

namespace orrelin
{
// A real state is about 2 KB and nests no deeper than root > PARAM. Anything far
// beyond that is not a state of ours, and JUCE's XML parser recurses once per
// nested element, so deep nesting would overflow the stack. The one cap for every
// block: host loads, preset files and the renderer's state files.
inline constexpr int maxStateBytes = 1 << 20;
inline constexpr int maxStateNesting = 16;

// What a block carries beside the parameters and the program index, as more root
// attributes. Each is written only once it is set, so a block without them is byte
// for byte what earlier builds wrote; earlier builds keep root attributes unknown to
// them as properties that affect nothing.
struct StateExtras
{
    std::optional<juce::Point<int>> editorSize; // as saved: the editor clamps it to its limits
    std::optional<double> tempoWithoutHost;     // the tempo HOST SYNC follows when no host gives one
    std::optional<int> zoomPercent;             // the editor's zoom
    bool secondSlotShown = false;               // A/B: the second sound slot is the one on show
    juce::String otherSlot;                     // A/B: the sound of the slot not on show; empty: none kept
};

// Fills `destination` with the parameter values, the program index and the extras:
// JUCE's binary wrapper (magic, length, single-line UTF-8 XML, zero byte).
void writeState (juce::AudioProcessorValueTreeState& parameters, int currentProgram, const StateExtras& extras,
                 juce::MemoryBlock& destination);

// A state block decoded and made safe to hand to replaceState().
struct RestoredState
{
    int program = 0;
    juce::ValueTree tree;
    StateExtras extras;
    bool namesAParameter = false; // false: loading it would change no parameter
};

// Decodes a block written by writeState(), or nothing when the block is not one
// we can load safely. In the returned tree every parameter has a child: those the
// block lacks hold their current value, and values that are not finite numbers
// are dropped so that the parameter takes its default. An attribute given twice
// keeps only its first value, the one JUCE reads, and attributes that nothing
// reads are dropped: the root keeps the program and the extras, every other
// element its "id" and "value", and only children that name a parameter are kept.
// The work grows in step with the block's size.
std::optional<RestoredState> readState (const void* data, int sizeInBytes,
                                        const juce::AudioProcessorValueTreeState& parameters);

// A block that a preset or a state file may hold: one that decodes and sets at
// least one parameter. A block that names none would change no sound, so the
// preset menu, the preset store and the renderer all refuse it.
std::optional<RestoredState> loadableState (const juce::MemoryBlock& block,
                                            const juce::AudioProcessorValueTreeState& parameters);
bool isLoadableState (const juce::MemoryBlock& block, const juce::AudioProcessorValueTreeState& parameters);

// True when JUCE's XML parser can read `text` within maxStateNesting levels. Only
// the syntax JUCE writes for a value tree is accepted: valid UTF-8 without NULs,
// an optional declaration, comments and whitespace between elements, attributes
// with the standard entities, and no text content, CDATA or DOCTYPE.
bool isParseableStateText (const char* text, std::size_t length);

// Blanks, an optional sign, then decimal digits up to the first other character;
// no digits give 0, and values beyond 32 bits saturate.
int parseProgramIndex (juce::StringRef text);
} // namespace orrelin

#pragma once

#include <array>
#include <string>

// The arithmetic of harmony that stays in a key: which scale note a sung note
// belongs to, and how many semitones away the note some scale steps above or below
// it lies. Pure functions, shared by the engine, the editor's readout and the tests.
namespace orrelin::harmony
{
inline constexpr int semitonesPerOctave = 12;

// The scales in the order of the harmony_scale choices.
inline constexpr std::array<const char*, 13> scaleNames { "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor",
                                                          "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian",
                                                          "Major Pentatonic", "Minor Pentatonic", "Blues",
                                                          "Chromatic" };
inline constexpr std::array<const char*, 12> keyNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A scale's notes as semitones above its tonic, lowest first.
struct ScaleNotes
{
    std::array<int, semitonesPerOctave> semitones {};
    int size = 0;
};

// The notes of a scale by its index (held to the list).
ScaleNotes scaleNotes (int scaleIndex) noexcept;

// The semitones from the scale note nearest `note` (a MIDI note number) to the note
// `steps` scale steps above it (below for negative steps), in the scale of `key`
// (0 = C ... 11 = B). A note outside the scale counts as its nearest scale note,
// the lower one where two are equally near.
int semitonesBetweenSteps (int note, int key, int scaleIndex, int steps) noexcept;

// The same interval counted from the key's tonic: the shift before any note is heard.
int semitonesFromTonic (int key, int scaleIndex, int steps) noexcept;

// A shift moved by whole octaves into -12..+12 semitones, the span of ratios 0.5..2.
float withinAnOctave (float semitones) noexcept;

// The nearest MIDI note number of a frequency (A4 = 440 Hz = 69).
int nearestNote (float hz) noexcept;
float noteFrequency (float note) noexcept;

// "A3", "C#4": a note's name with its octave (C4 = 60).
std::string noteName (int note);

// "+2: a third above", "-7: an octave below", "0: unison" in a seven-note scale;
// "+2 steps" or "-1 step" in the others.
std::string stepsInWords (int steps, int scaleSize);
} // namespace orrelin::harmony

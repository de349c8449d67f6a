#pragma once

namespace orrelin::test
{
// The fundamental of a short stretch of sound, 80 to 2000 Hz, from its cumulative
// mean normalised difference: the first dip below a threshold, refined by a
// parabola. The tests' own measure of pitch, apart from the plug-in's tracker.
// Short stretches see a spliced voice between its splices, where it is a clean copy
// of its input at the shifted speed.
double periodicFrequency (const float* samples, int length, double sampleRate);

// A tone of ten harmonics falling as 1/k at a phase in radians, so that its
// fundamental is its loudest partial; peaks stay below full scale.
double harmonicTone (double phase);
} // namespace orrelin::test

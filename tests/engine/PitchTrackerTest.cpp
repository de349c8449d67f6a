#include "engine/PitchTracker.h"

#include "support/TestMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace orrelin
{
namespace
{
using test::pi;
const double sampleRates[] = { 44100.0, 48000.0, 96000.0 };

enum class Wave
{
    sine,
    sawtooth,
    square,
    pulses,
    vowel
};
const Wave waves[] = { Wave::sine, Wave::sawtooth, Wave::square, Wave::pulses, Wave::vowel };

std::string waveName (Wave wave)
{
    switch (wave)
    {
        case Wave::sine: return "sine";
        case Wave::sawtooth: return "sawtooth";
        case Wave::square: return "square";
        case Wave::pulses: return "pulses";
        case Wave::vowel: return "vowel";
    }
    return "?";
}

// An open "ah": three formant resonances (centre, bandwidth in Hz) over a
// glottal slope of 1/k, so the loudest harmonics sit near 730 and 1090 Hz
// whatever the fundamental.
double vowelAmplitude (int k, double harmonicHz)
{
    const double formants[3][2] = { { 730.0, 90.0 }, { 1090.0, 110.0 }, { 2440.0, 160.0 } };
    double gain = 1.0 / k;
    for (const auto& formant : formants)
    {
        const double u = harmonicHz / formant[0];
        const double damping = harmonicHz * formant[1] / (formant[0] * formant[0]);
        gain /= std::sqrt ((1.0 - u * u) * (1.0 - u * u) + damping * damping);
    }
    return gain;
}

double harmonicAmplitude (Wave wave, int k, double fundamentalHz)
{
    switch (wave)
    {
        case Wave::sine: return k == 1 ? 1.0 : 0.0;
        case Wave::sawtooth: return 1.0 / k;
        case Wave::square: return k % 2 == 1 ? 1.0 / k : 0.0;
        case Wave::pulses: return 1.0;
        case Wave::vowel: return vowelAmplitude (k, k * fundamentalHz);
    }
    return 0.0;
}

using Trajectory = std::function<double (double seconds)>;

Trajectory steady (double hz)
{
    return [hz] (double) { return hz; };
}

// 6 Hz vibrato, +-50 cents around hz.
Trajectory vibrato (double hz)
{
    return [hz] (double t) { return hz * std::exp2 (50.0 / 1200.0 * std::sin (2.0 * pi * 6.0 * t)); };
}

// Additive synthesis, band-limited below 16 kHz and 0.45 of the rate, at an
// RMS level of 0.2 (-14 dBFS). The harmonics' weights follow the nominal
// fundamental; the phase follows the trajectory, which gives the true
// frequency at every sample.
std::vector<float> synthesise (Wave wave, double rate, double seconds, double nominalHz, const Trajectory& hzAt,
                               double rms = 0.2)
{
    const double topHz = std::min (0.45 * rate, 16000.0);
    const int harmonics = std::max (1, (int) (topHz / (nominalHz * 1.03)));
    std::vector<double> amplitudes ((size_t) harmonics);
    double power = 0.0;
    for (int k = 1; k <= harmonics; ++k)
    {
        amplitudes[(size_t) k - 1] = harmonicAmplitude (wave, k, nominalHz);
        power += 0.5 * amplitudes[(size_t) k - 1] * amplitudes[(size_t) k - 1];
    }
    const double scale = rms / std::sqrt (power);
    // Pulses are a sum of cosines, so that the harmonics line up into narrow peaks.
    const bool cosines = wave == Wave::pulses;

    std::vector<float> signal ((size_t) (seconds * rate));
    double phase = 0.0;
    for (size_t n = 0; n < signal.size(); ++n)
    {
        const double c1 = std::cos (phase), s1 = std::sin (phase);
        double c = c1, s = s1, sum = 0.0;
        for (int k = 1; k <= harmonics; ++k)
        {
            sum += amplitudes[(size_t) k - 1] * (cosines ? c : s);
            const double nextC = c * c1 - s * s1;
            s = s * c1 + c * s1;
            c = nextC;
        }
        signal[n] = (float) (scale * sum);
        phase = std::fmod (phase + 2.0 * pi * hzAt ((double) n / rate) / rate, 2.0 * pi);
    }
    return signal;
}

std::vector<float> silentSeconds (double rate, double seconds) { return std::vector<float> ((size_t) (seconds * rate), 0.0f); }

std::vector<float> whiteNoise (double rate, double seconds, float amplitude, std::uint64_t seed = 11)
{
    dsp::SplitMix64 rng { seed };
    std::vector<float> signal ((size_t) (seconds * rate));
    for (float& x : signal)
        x = amplitude * rng.nextBipolar();
    return signal;
}

// White noise through two one-pole low-passes: a breathy hiss with no pitch.
std::vector<float> lowpassedNoise (double rate, double seconds, double cornerHz, std::uint64_t seed = 13)
{
    auto signal = whiteNoise (rate, seconds, 1.0f, seed);
    const double a = std::exp (-2.0 * pi * cornerHz / rate);
    const double gain = 0.3 * std::sqrt (rate / cornerHz);
    double first = 0.0, second = 0.0;
    for (float& x : signal)
    {
        first = (1.0 - a) * x + a * first;
        second = (1.0 - a) * first + a * second;
        x = (float) (gain * second);
    }
    return signal;
}

std::vector<float> joined (std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

struct Reading
{
    double seconds; // input processed so far
    float hz;
    bool voiced;
    double delaySeconds;
};

// Feeds the input as mono in blocks of blockSize and reads the tracker after each.
std::vector<Reading> track (PitchTracker& tracker, const std::vector<float>& input, double rate, int blockSize = 37)
{
    std::vector<Reading> readings;
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        tracker.process (input.data() + start, input.data() + start, n);
        readings.push_back ({ (double) (start + (size_t) n) / rate, tracker.getFrequency(), tracker.isVoiced(),
                              tracker.getDelaySeconds() });
    }
    return readings;
}

std::vector<Reading> trackFresh (const std::vector<float>& input, double rate, int blockSize = 37)
{
    PitchTracker tracker;
    tracker.prepare (rate);
    return track (tracker, input, rate, blockSize);
}

double centsBetween (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }

double median (std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::infinity();
    std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct ErrorSummary
{
    double medianCents = 0.0, maxCents = 0.0;
    int readings = 0, unvoiced = 0;
};

// Errors of the readings from `fromSeconds` on against the true frequency at
// each reading's time less `delaySeconds(reading)`.
ErrorSummary summarise (const std::vector<Reading>& readings, double fromSeconds, const Trajectory& hzAt,
                        const std::function<double (const Reading&)>& delaySeconds)
{
    ErrorSummary summary;
    std::vector<double> errors;
    for (const auto& r : readings)
    {
        if (r.seconds < fromSeconds)
            continue;
        ++summary.readings;
        if (! r.voiced)
        {
            ++summary.unvoiced;
            continue;
        }
        errors.push_back (std::abs (centsBetween (r.hz, hzAt (r.seconds - delaySeconds (r)))));
    }
    summary.medianCents = median (errors);
    summary.maxCents = errors.empty() ? std::numeric_limits<double>::infinity()
                                      : *std::max_element (errors.begin(), errors.end());
    return summary;
}

double noDelay (const Reading&) { return 0.0; }
double reportedDelay (const Reading& r) { return r.delaySeconds; }

// Every combination of rate and waveform.
class PitchTrackerSignals : public testing::TestWithParam<std::tuple<double, Wave>>
{
};

INSTANTIATE_TEST_SUITE_P (RatesAndWaves, PitchTrackerSignals,
                          testing::Combine (testing::ValuesIn (sampleRates), testing::ValuesIn (waves)),
                          [] (const auto& info) {
                              return waveName (std::get<1> (info.param)) + "_"
                                   + std::to_string ((int) std::get<0> (info.param));
                          });

// Median within 3 cents; no reading off by an octave, a fifth or anything near
// (50 cents); never unvoiced once the tone has had 100 ms.
TEST_P (PitchTrackerSignals, SteadyTonesReadWithinThreeCentsWithoutOctaveOrFifthErrors)
{
    const auto [rate, wave] = GetParam();
    const double tonesHz[] = { 70.0, 92.5, 130.8, 185.0, 261.6, 370.0, 523.3, 740.0, 1000.0, 1244.5, 1480.0 };
    std::vector<double> medians;
    double worst = 0.0;
    for (double hz : tonesHz)
    {
        SCOPED_TRACE (testing::Message() << hz << " Hz");
        const auto readings = trackFresh (synthesise (wave, rate, 0.5, hz, steady (hz)), rate);
        const auto errors = summarise (readings, 0.1, steady (hz), noDelay);
        EXPECT_EQ (errors.unvoiced, 0);
        EXPECT_LE (errors.medianCents, 3.0);
        EXPECT_LE (errors.maxCents, 50.0);
        medians.push_back (errors.medianCents);
        worst = std::max (worst, errors.maxCents);
    }
    RecordProperty ("median_cents_worst_tone", std::to_string (*std::max_element (medians.begin(), medians.end())));
    RecordProperty ("max_cents", std::to_string (worst));
}

// 6 Hz, +-50 cents: each reading within 15 cents of the true frequency at the
// moment the tracker reports it describes.
TEST_P (PitchTrackerSignals, FollowsVibratoWithinFifteenCents)
{
    const auto [rate, wave] = GetParam();
    double worstAligned = 0.0, worstRaw = 0.0;
    for (double hz : { 110.0, 261.6, 440.0, 880.0 })
    {
        SCOPED_TRACE (testing::Message() << hz << " Hz");
        const auto readings = trackFresh (synthesise (wave, rate, 0.8, hz, vibrato (hz)), rate);
        const auto aligned = summarise (readings, 0.1, vibrato (hz), reportedDelay);
        EXPECT_EQ (aligned.unvoiced, 0);
        EXPECT_LE (aligned.maxCents, 15.0);
        worstAligned = std::max (worstAligned, aligned.maxCents);
        worstRaw = std::max (worstRaw, summarise (readings, 0.1, vibrato (hz), noDelay).maxCents);
    }
    RecordProperty ("max_cents_at_reported_delay", std::to_string (worstAligned));
    RecordProperty ("max_cents_against_now", std::to_string (worstRaw));
}

// A note starts 100 ms in, after silence or straight after another note.
// From some reading on, every reading is voiced and within 15 cents of the
// new note; that reading comes within the case's limit of the change.
TEST_P (PitchTrackerSignals, SettlesOnANoteSoonAfterItStarts)
{
    const auto [rate, wave] = GetParam();
    struct Case
    {
        double fromHz, toHz, limitSeconds; // fromHz 0: silence
    };
    const Case cases[] = {
        { 0.0, 110.0, 0.035 },   { 0.0, 440.0, 0.020 },   { 110.0, 164.8, 0.035 }, { 220.0, 330.0, 0.020 },
        { 330.0, 220.0, 0.020 }, { 440.0, 392.0, 0.020 }, { 659.3, 440.0, 0.020 }, { 196.0, 784.0, 0.020 },
    };
    const double changeSeconds = 0.1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fromHz << " Hz to " << c.toHz << " Hz");
        const auto before = c.fromHz > 0.0 ? synthesise (wave, rate, changeSeconds, c.fromHz, steady (c.fromHz))
                                           : silentSeconds (rate, changeSeconds);
        const auto input = joined ({ before, synthesise (wave, rate, 0.3, c.toHz, steady (c.toHz)) });
        const auto readings = trackFresh (input, rate, 16);

        size_t firstOfTheRightRun = 0;
        for (size_t i = 0; i < readings.size(); ++i)
        {
            const auto& r = readings[i];
            const bool right = r.voiced && std::abs (centsBetween (r.hz, c.toHz)) <= 15.0;
            if (r.seconds <= changeSeconds || ! right)
                firstOfTheRightRun = i + 1;
        }
        ASSERT_LT (firstOfTheRightRun, readings.size()) << "never settled";
        const double settledAt = readings[firstOfTheRightRun].seconds;
        EXPECT_LE (settledAt - changeSeconds, c.limitSeconds);
        RecordProperty ("settle_ms_" + std::to_string ((int) c.fromHz) + "_to_" + std::to_string ((int) c.toHz),
                        std::to_string (1000.0 * (settledAt - changeSeconds)));
    }
}

// Noise, silence and whatever follows a tone once it has stopped: no reading
// voiced from `judgedFromSeconds` on, 25 ms after a tone's end.
TEST (PitchTracker, NoiseSilenceAndTheEndOfAToneReadAsUnvoiced)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<float> (double rate)> make;
        double judgedFromSeconds;
    };
    const Case cases[] = {
        { "silence", [] (double rate) { return silentSeconds (rate, 0.5); }, 0.0 },
        { "loud white noise", [] (double rate) { return whiteNoise (rate, 1.0, 0.9f); }, 0.0 },
        { "quiet white noise", [] (double rate) { return whiteNoise (rate, 1.0, 0.01f, 5); }, 0.0 },
        { "noise burst", [] (double rate) {
              return joined ({ silentSeconds (rate, 0.1), whiteNoise (rate, 0.2, 0.5f, 3), silentSeconds (rate, 0.2) });
          }, 0.0 },
        { "sawtooth then silence", [] (double rate) {
              return joined ({ synthesise (Wave::sawtooth, rate, 0.3, 220.0, steady (220.0)), silentSeconds (rate, 0.3) });
          }, 0.325 },
        { "low vowel then silence", [] (double rate) {
              return joined ({ synthesise (Wave::vowel, rate, 0.3, 70.0, steady (70.0)), silentSeconds (rate, 0.3) });
          }, 0.325 },
        { "vowel then hiss", [] (double rate) {
              return joined ({ synthesise (Wave::vowel, rate, 0.3, 311.1, steady (311.1)), lowpassedNoise (rate, 1.0, 2000.0) });
          }, 0.325 },
        { "pulses then noise", [] (double rate) {
              return joined ({ synthesise (Wave::pulses, rate, 0.3, 440.0, steady (440.0)), whiteNoise (rate, 0.3, 0.3f, 9) });
          }, 0.325 },
    };
    for (double rate : sampleRates)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << rate << " Hz");
            int voicedReadings = 0;
            for (const auto& r : trackFresh (c.make (rate), rate))
                voicedReadings += r.seconds >= c.judgedFromSeconds && r.voiced ? 1 : 0;
            EXPECT_EQ (voicedReadings, 0);
        }
    }
}

// 60 and 1500 Hz read; beyond the range a tone reads unvoiced rather than as
// some other note, and so does one below the silence floor (-60 dBFS).
TEST (PitchTracker, ReadsFromSixtyToFifteenHundredHertzAboveTheSilenceFloor)
{
    struct Case
    {
        Wave wave;
        double hz, rms;
        bool voiced;
    };
    const Case cases[] = {
        { Wave::sine, 60.0, 0.2, true },      { Wave::sawtooth, 60.0, 0.2, true }, { Wave::sine, 1500.0, 0.2, true },
        { Wave::square, 1500.0, 0.2, true },  { Wave::sine, 45.0, 0.2, false },    { Wave::sine, 2200.0, 0.2, false },
        { Wave::sawtooth, 220.0, 0.003, true }, { Wave::sawtooth, 220.0, 0.0003, false },
    };
    for (double rate : sampleRates)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << waveName (c.wave) << " " << c.hz << " Hz at RMS " << c.rms << ", " << rate);
            const auto readings = trackFresh (synthesise (c.wave, rate, 0.5, c.hz, steady (c.hz), c.rms), rate);
            const auto errors = summarise (readings, 0.1, steady (c.hz), noDelay);
            if (c.voiced)
            {
                EXPECT_EQ (errors.unvoiced, 0);
                EXPECT_LE (errors.maxCents, 5.0);
            }
            else
            {
                EXPECT_EQ (errors.unvoiced, errors.readings);
            }
        }
    }
}

// White noise added at 10 dB below the tone (over the whole band) costs
// accuracy but no octave or fifth errors and no dropouts.
TEST (PitchTracker, ReadsAToneThroughNoiseTenDecibelsDown)
{
    for (double rate : sampleRates)
    {
        for (Wave wave : { Wave::sawtooth, Wave::vowel, Wave::pulses })
        {
            for (double hz : { 82.4, 196.0, 659.3 })
            {
                SCOPED_TRACE (testing::Message() << waveName (wave) << " " << hz << " Hz at " << rate << " Hz");
                auto input = synthesise (wave, rate, 0.6, hz, steady (hz));
                const auto noise = whiteNoise (rate, 0.6, 0.2f * std::sqrt (3.0f) * std::pow (10.0f, -10.0f / 20.0f));
                for (size_t n = 0; n < input.size(); ++n)
                    input[n] += noise[n];
                const auto errors = summarise (trackFresh (input, rate), 0.1, steady (hz), noDelay);
                EXPECT_EQ (errors.unvoiced, 0);
                EXPECT_LE (errors.medianCents, 5.0);
                EXPECT_LE (errors.maxCents, 50.0);
            }
        }
    }
}

// Rates away from the usual three: the streams are cut differently (no fine
// stream of its own below 16 kHz), and a tone still reads.
TEST (PitchTracker, ReadsAToneAtOtherRates)
{
    for (double rate : { 8000.0, 22050.0, 32000.0, 88200.0, 192000.0, 768000.0 })
    {
        for (double hz : { 65.4, 246.9, 987.8 })
        {
            SCOPED_TRACE (testing::Message() << hz << " Hz at " << rate << " Hz");
            const auto readings = trackFresh (synthesise (Wave::square, rate, 0.4, hz, steady (hz)), rate, 512);
            const auto errors = summarise (readings, 0.1, steady (hz), noDelay);
            EXPECT_EQ (errors.unvoiced, 0);
            EXPECT_LE (errors.medianCents, 3.0);
            EXPECT_LE (errors.maxCents, 50.0);
        }
    }
}

// A plucked note dies away into white noise at -45 dBFS RMS: read while it
// stands 10 dB or more above the noise, unvoiced once it has sunk 20 dB below
// (the noise is spread over the whole band, the tracker hears 3 kHz of it).
// In between, where the note is about level with the noise in the tracker's
// band, the voicing may come back once or twice but does not chatter.
TEST (PitchTracker, FollowsAFadingNoteUntilItSinksIntoTheNoise)
{
    const double decayPerSecond = 3.0, toneRms = 0.2, floorRms = 0.01 / std::sqrt (3.0);
    auto secondsToReach = [&] (double rms) { return std::log (toneRms / rms) / decayPerSecond; };
    const double readUntil = secondsToReach (floorRms * std::sqrt (10.0));
    const double goneFrom = secondsToReach (floorRms / 10.0) + 0.05;
    for (double rate : sampleRates)
    {
        for (Wave wave : waves)
        {
            for (double hz : { 98.0, 392.0 })
            {
                SCOPED_TRACE (testing::Message() << waveName (wave) << " " << hz << " Hz at " << rate << " Hz");
                auto input = synthesise (wave, rate, goneFrom + 0.5, hz, steady (hz), toneRms);
                const auto floor = whiteNoise (rate, goneFrom + 0.5, 0.01f, 21);
                for (size_t n = 0; n < input.size(); ++n)
                    input[n] = input[n] * (float) std::exp (-decayPerSecond * (double) n / rate) + floor[n];
                int wrong = 0, voicedWhenGone = 0, voicedStretches = 0;
                bool wasVoiced = false;
                for (const auto& r : trackFresh (input, rate))
                {
                    voicedStretches += r.voiced && ! wasVoiced ? 1 : 0;
                    wasVoiced = r.voiced;
                    if (r.seconds >= 0.05 && r.seconds <= readUntil)
                        wrong += r.voiced && std::abs (centsBetween (r.hz, hz)) <= 15.0 ? 0 : 1;
                    if (r.seconds >= goneFrom)
                        voicedWhenGone += r.voiced ? 1 : 0;
                }
                EXPECT_EQ (wrong, 0);
                EXPECT_EQ (voicedWhenGone, 0);
                EXPECT_LE (voicedStretches, 3);
            }
        }
    }
}

// The tracker hears the mean of both channels.
TEST (PitchTracker, AnalysesTheMeanOfTheTwoChannels)
{
    const double rate = 48000.0;
    const auto tone = synthesise (Wave::sawtooth, rate, 0.4, 330.0, steady (330.0));
    std::vector<float> inverted (tone.size()), silent (tone.size(), 0.0f);
    std::transform (tone.begin(), tone.end(), inverted.begin(), [] (float x) { return -x; });

    struct Case
    {
        const char* name;
        const std::vector<float>& right;
        bool voiced;
    };
    for (const Case& c : { Case { "silent right", silent, true }, Case { "inverted right", inverted, false } })
    {
        SCOPED_TRACE (c.name);
        PitchTracker tracker;
        tracker.prepare (rate);
        tracker.process (tone.data(), c.right.data(), (int) tone.size());
        EXPECT_EQ (tracker.isVoiced(), c.voiced);
        if (c.voiced)
        {
            EXPECT_NEAR (centsBetween (tracker.getFrequency(), 330.0), 0.0, 3.0);
        }
    }
}

// Hops fall on the same samples however the input is cut into blocks, so
// every block size from 1 to 4096 gives the same readings to the bit.
TEST (PitchTracker, BlockSizeDoesNotChangeTheReadings)
{
    const double rate = 44100.0;
    const auto input = joined ({ synthesise (Wave::vowel, rate, 0.3, 196.0, vibrato (196.0)), whiteNoise (rate, 0.1, 0.2f),
                                 synthesise (Wave::square, rate, 0.2, 587.0, steady (587.0)) });
    const auto perSample = trackFresh (input, rate, 1);
    for (int blockSize : { 2, 7, 64, 333, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto readings = trackFresh (input, rate, blockSize);
        for (size_t i = 0; i < readings.size(); ++i)
        {
            const size_t end = std::min ((i + 1) * (size_t) blockSize, input.size());
            const auto& expected = perSample[end - 1];
            ASSERT_EQ (readings[i].hz, expected.hz) << "block " << i;
            ASSERT_EQ (readings[i].voiced, expected.voiced) << "block " << i;
            ASSERT_EQ (readings[i].delaySeconds, expected.delaySeconds) << "block " << i;
        }
    }
}

// A reset forgets everything; a second prepare at another rate is a fresh
// tracker at that rate; a non-finite burst is forgotten too.
TEST (PitchTracker, ResetAndPrepareStartAfreshAndNonFiniteInputIsForgotten)
{
    const auto first = synthesise (Wave::square, 96000.0, 0.3, 123.0, steady (123.0));
    const auto second = synthesise (Wave::pulses, 44100.0, 0.3, 659.0, steady (659.0));
    const auto fresh = trackFresh (second, 44100.0);

    PitchTracker tracker;
    tracker.prepare (96000.0);
    track (tracker, first, 96000.0);
    ASSERT_TRUE (tracker.isVoiced());
    tracker.reset();
    EXPECT_FALSE (tracker.isVoiced());
    EXPECT_EQ (tracker.getFrequency(), 0.0f);
    EXPECT_EQ (tracker.getClarity(), 0.0f);

    tracker.prepare (44100.0);
    const auto again = track (tracker, second, 44100.0);
    ASSERT_EQ (again.size(), fresh.size());
    for (size_t i = 0; i < again.size(); ++i)
    {
        ASSERT_EQ (again[i].hz, fresh[i].hz) << "reading " << i;
        ASSERT_EQ (again[i].voiced, fresh[i].voiced) << "reading " << i;
    }

    auto poisoned = second;
    for (size_t n = 1000; n < 1100; ++n)
        poisoned[n] = n % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    const auto readings = trackFresh (poisoned, 44100.0);
    for (const auto& r : readings)
        ASSERT_TRUE (std::isfinite (r.hz));
    const auto errors = summarise (readings, 0.15, steady (659.0), noDelay);
    EXPECT_EQ (errors.unvoiced, 0);
    EXPECT_LE (errors.maxCents, 3.0);
}
} // namespace
} // namespace orrelin

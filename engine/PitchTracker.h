#pragma once

#include "engine/DspPrimitives.h"

#include <vector>

namespace orrelin
{
// Monophonic pitch tracker: the fundamental of the mono sum of a stereo input,
// from 60 to 1500 Hz, and whether the input is voiced at all.
//
// The input is low-passed to 3 kHz and kept as two streams: a fine one of about
// 24 kHz and a coarse one of half that. Whatever the sample rate, the analysis
// then costs the same per second; only the low-pass runs at the full rate.
//
// Every hop of 32 coarse samples (2.7 ms at 48 kHz) the normalised square
// difference function
//     n(lag) = 1 - sum (x[j] - x[j - lag])^2 / sum (x[j]^2 + x[j - lag]^2)
// is computed over every lag of the coarse stream. It is 1 where the input
// repeats exactly after the lag and near 0 for noise, at any level, so fixed
// thresholds tell the period and whether there is one. Each lag has its own
// window, one period of that lag but at least 8 ms: a high note is read from a
// few ms of input and a low note from what it needs. The first maximum that
// comes close to the highest is the period, so the period's multiples (an
// octave or a fifth lower) do not win. The coarse lag is then refined on the
// fine stream, where the difference function is smooth enough near its
// minimum for a parabola to find it within a few hundredths of a sample.
class PitchTracker
{
public:
    static constexpr float minFrequencyHz = 60.0f;
    static constexpr float maxFrequencyHz = 1500.0f;

    // Sizes every buffer for the rate (8 to 768 kHz, as the engine works) and
    // resets; the only call that allocates.
    void prepare (double sampleRate);

    // Forgets all input: unvoiced, with no frequency, as right after prepare().
    void reset() noexcept;

    // Analyses the mean of left and right (the same pointer twice for mono).
    // The readings do not depend on how the input is cut into blocks.
    void process (const float* left, const float* right, int numSamples) noexcept;

    // The fundamental of the latest voiced estimate, held while the input is
    // unvoiced; 0 until the first one. Within a quarter tone of the range.
    float getFrequency() const noexcept { return frequencyHz; }
    bool isVoiced() const noexcept { return voiced; }

    // How periodic the input was at the last hop, from 0 (noise, silence) to 1.
    float getClarity() const noexcept { return clarity; }

    // How far behind the newest sample processed lies the middle of the stretch
    // of input that getFrequency() describes: 4.6 ms at 1500 Hz, 8 ms at 125 Hz,
    // about a period below that (17 ms at 60 Hz); plus the time since that
    // estimate, up to a hop while voiced. A vibrato is followed with this delay.
    double getDelaySeconds() const noexcept;

private:
    // The newest samples of a stream, readable as one contiguous run: every
    // sample is written twice, half the storage apart.
    class History
    {
    public:
        void setSize (int newLength);
        void clear() noexcept;
        void push (float x) noexcept
        {
            data[(size_t) writeIndex] = x;
            data[(size_t) (writeIndex + length)] = x;
            writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
        }
        // The newest `count` samples, oldest first; count is at most the length.
        const float* newest (int count) const noexcept { return data.data() + writeIndex + length - count; }

    private:
        std::vector<float> data;
        int length = 0;
        int writeIndex = 0;
    };

    struct Peak
    {
        int lag = 0;            // 0: none
        double position = 0.0;  // the top of the peak, between lags
        float value = 0.0f;
    };

    static constexpr int hopSize = 32; // coarse samples

    int windowForLag (int lag) const noexcept;
    void pushFineSample (float x) noexcept;
    void analyse() noexcept;
    void storeNewestHopProducts (const float* x) noexcept;
    bool computeNormalisedDifference (const float* x) noexcept;
    void findMaxima() noexcept;
    Peak choosePeriod() const noexcept;
    Peak interpolated (int lag) const noexcept;
    double refinedPeriod (double coarseLag, int coarseWindow) const noexcept;
    bool readsAsVoiced (double hz, int window) const noexcept;
    void clearTinyFilterStates() noexcept;

    double sampleRate = 48000.0;
    double fineRate = 24000.0, coarseRate = 12000.0;
    int fineStep = 2;    // input samples per fine sample
    int coarseStep = 2;  // fine samples per coarse sample
    int maxLag = 0;      // coarse samples, as are the windows and the span
    int minWindow = 96;
    int hopsKept = 0;    // hops of products: enough for the longest window
    int analysisSpan = 0;
    int fineSpan = 0;
    double lowpassDelaySeconds = 0.0;

    // Four Butterworth sections at 3 kHz: the first two at the input rate keep
    // what would fold into the analysed band out of the fine stream, the other
    // two finish the band limit at the fine rate, for a fraction of the cost.
    dsp::StateVariableFilter antiAlias[2], bandLimit[2];
    dsp::StateVariableFilter dcBlock;
    History fineHistory, coarseHistory;

    // hopProducts[h * (maxLag + 1) + lag]: sum of x[j] x[j - lag] over the j of hop h.
    std::vector<float> hopProducts;
    std::vector<int> firstLagUsingHop; // a hop further back counts from this lag up
    std::vector<float> lagProducts, lagEnergies, normalised;
    std::vector<Peak> maxima; // of the positive stretches of normalised, by lag
    int maximaCount = 0;
    std::vector<double> energyPrefix;

    int newestHop = 0;
    int finePhase = 0, coarsePhase = 0, hopFill = 0;
    long samplesSinceEstimate = 0;

    float frequencyHz = 0.0f;
    float clarity = 0.0f;
    bool voiced = false;
    double estimateDelaySeconds = 0.0;
};
} // namespace orrelin

#include "engine/PitchTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orrelin
{
namespace
{
constexpr double coarseRateWanted = 12000.0;
// Shorter windows let white noise look periodic now and then.
constexpr double minWindowSeconds = 0.008;

// The first maximum at least this close to the highest is the period.
constexpr float peakShareOfHighest = 0.9f;
// The periodicity that starts a voiced stretch, and the weaker one that keeps
// it going through the dips of a noisy tone.
constexpr float startClarity = 0.8f;
constexpr float keepClarity = 0.6f;
// Mean square of the analysed window below which the input is silence (-60 dBFS).
constexpr double silenceMeanSquare = 1.0e-6;
// A quarter tone beyond either end of the range still reads.
const double quarterTone = std::exp2 (1.0 / 24.0);

using Float4 = float __attribute__ ((vector_size (16)));

Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

float sumOfLanes (Float4 v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }

// n is a multiple of 8, as every window is a multiple of the hop.
float dotProduct (const float* a, const float* b, int n) noexcept
{
    Float4 s0 {}, s1 {};
    for (int i = 0; i < n; i += 8)
    {
        s0 += load4 (a + i) * load4 (b + i);
        s1 += load4 (a + i + 4) * load4 (b + i + 4);
    }
    return sumOfLanes (s0 + s1);
}

float sumOfSquaredDifferences (const float* a, const float* b, int n) noexcept
{
    Float4 s0 {}, s1 {};
    for (int i = 0; i < n; i += 8)
    {
        const Float4 d0 = load4 (a + i) - load4 (b + i);
        const Float4 d1 = load4 (a + i + 4) - load4 (b + i + 4);
        s0 += d0 * d0;
        s1 += d1 * d1;
    }
    return sumOfLanes (s0 + s1);
}

int roundUpToMultiple (int value, int step) noexcept { return (value + step - 1) / step * step; }

// Where the top (or bottom) of the parabola through three equally spaced
// points lies, as an offset from the middle one.
double parabolicOffset (double before, double middle, double after) noexcept
{
    const double curvature = before - 2.0 * middle + after;
    if (curvature == 0.0)
        return 0.0;
    return std::clamp (0.5 * (before - after) / curvature, -1.0, 1.0);
}

void flushTiny (float& state) noexcept
{
    if (std::abs (state) < 1.0e-15f)
        state = 0.0f;
}
} // namespace

void PitchTracker::History::setSize (int newLength)
{
    length = newLength;
    data.assign ((size_t) (2 * length), 0.0f);
    writeIndex = 0;
}

void PitchTracker::History::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
    writeIndex = 0;
}

void PitchTracker::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fineStep = std::max (1, (int) std::lround (sampleRate / (2.0 * coarseRateWanted)));
    fineRate = sampleRate / fineStep;
    // Below 16 kHz the fine stream is coarse enough already, and both searches share it.
    coarseStep = fineRate >= 16000.0 ? 2 : 1;
    coarseRate = fineRate / coarseStep;

    maxLag = (int) std::ceil (coarseRate / minFrequencyHz * quarterTone) + 2;
    minWindow = roundUpToMultiple ((int) std::lround (minWindowSeconds * coarseRate), hopSize);
    const int longestWindow = windowForLag (maxLag);
    hopsKept = longestWindow / hopSize;
    analysisSpan = longestWindow + maxLag;
    // The fine search reads the same stretch, a few lags either side of the coarse one.
    fineSpan = coarseStep * analysisSpan + 8;

    coarseHistory.setSize (analysisSpan);
    fineHistory.setSize (fineSpan);
    hopProducts.assign ((size_t) (hopsKept * (maxLag + 1)), 0.0f);
    firstLagUsingHop.assign ((size_t) hopsKept, maxLag + 1);
    for (int lag = maxLag; lag >= 1; --lag)
        for (int back = 0; back < windowForLag (lag) / hopSize; ++back)
            firstLagUsingHop[(size_t) back] = lag;
    lagProducts.assign ((size_t) (maxLag + 1), 0.0f);
    lagEnergies.assign ((size_t) (maxLag + 1), 0.0f);
    normalised.assign ((size_t) (maxLag + 1), 0.0f);
    // Positive stretches alternate with others, each at least a lag long.
    maxima.assign ((size_t) (maxLag / 2 + 2), Peak {});
    energyPrefix.assign ((size_t) (analysisSpan + 1), 0.0);

    // An eighth of the fine rate: the difference function holds squares of the
    // signal, which then stay below the fine stream's Nyquist frequency, so the
    // function is smooth enough between lags for the parabola. The harmonics
    // above 3 kHz add little to the period.
    const double cutoffHz = std::min (0.25 * coarseRate, 0.45 * fineRate);
    for (auto& section : antiAlias)
        section.design ((float) cutoffHz, (float) sampleRate);
    for (auto& section : bandLimit)
        section.design ((float) cutoffHz, (float) fineRate);
    // Each section delays low frequencies by sqrt 2 / (2 pi fc).
    lowpassDelaySeconds = 4.0 * dsp::StateVariableFilter::damping / (2.0 * dsp::pi * cutoffHz);
    dcBlock.design (dsp::dcBlockCutoff ((float) fineRate), (float) fineRate);

    reset();
}

void PitchTracker::reset() noexcept
{
    for (auto& section : antiAlias)
        section.clear();
    for (auto& section : bandLimit)
        section.clear();
    dcBlock.clear();
    fineHistory.clear();
    coarseHistory.clear();
    std::fill (hopProducts.begin(), hopProducts.end(), 0.0f);
    newestHop = 0;
    finePhase = coarsePhase = hopFill = 0;
    samplesSinceEstimate = 0;
    frequencyHz = 0.0f;
    clarity = 0.0f;
    voiced = false;
    estimateDelaySeconds = 0.0;
}

double PitchTracker::getDelaySeconds() const noexcept
{
    return estimateDelaySeconds + (double) samplesSinceEstimate / sampleRate;
}

int PitchTracker::windowForLag (int lag) const noexcept
{
    return std::max (minWindow, roundUpToMultiple (lag, hopSize));
}

void PitchTracker::process (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        ++samplesSinceEstimate;
        float x = 0.5f * (left[i] + right[i]);
        for (auto& section : antiAlias)
            x = section.processLowpass (x);
        if (++finePhase == fineStep)
        {
            finePhase = 0;
            pushFineSample (x);
        }
    }
}

void PitchTracker::pushFineSample (float x) noexcept
{
    for (auto& section : bandLimit)
        x = section.processLowpass (x);
    const float y = dcBlock.processHighpass (x);
    fineHistory.push (y);
    if (++coarsePhase < coarseStep)
        return;
    coarsePhase = 0;
    coarseHistory.push (y);
    if (++hopFill < hopSize)
        return;
    hopFill = 0;
    analyse();
}

void PitchTracker::analyse() noexcept
{
    const float* x = coarseHistory.newest (analysisSpan);
    storeNewestHopProducts (x);
    if (! computeNormalisedDifference (x))
    {
        // Something not finite came in and has reached every sum: start afresh.
        reset();
        return;
    }
    clearTinyFilterStates();

    findMaxima();
    const Peak peak = choosePeriod();
    clarity = std::clamp (peak.value, 0.0f, 1.0f);
    if (peak.lag == 0)
    {
        voiced = false;
        return;
    }

    const int window = windowForLag (peak.lag);
    const double hz = fineRate / refinedPeriod (peak.position, window);
    voiced = readsAsVoiced (hz, window);
    if (voiced)
    {
        frequencyHz = (float) hz;
        estimateDelaySeconds = 0.5 * (window + peak.position) / coarseRate + lowpassDelaySeconds;
        samplesSinceEstimate = 0;
    }
}

void PitchTracker::storeNewestHopProducts (const float* x) noexcept
{
    newestHop = newestHop + 1 == hopsKept ? 0 : newestHop + 1;
    float* row = hopProducts.data() + newestHop * (maxLag + 1);
    const float* hop = x + analysisSpan - hopSize;
    for (int lag = 1; lag <= maxLag; ++lag)
        row[lag] = dotProduct (hop, hop - lag, hopSize);
}

// n(lag) = 2 sum x[j] x[j - lag] / sum (x[j]^2 + x[j - lag]^2) over the lag's
// window, which equals the form in the header. False if the input is not finite.
bool PitchTracker::computeNormalisedDifference (const float* x) noexcept
{
    const int span = analysisSpan;
    for (int i = 0; i < span; ++i)
        energyPrefix[(size_t) i + 1] = energyPrefix[(size_t) i] + (double) x[i] * (double) x[i];
    const double* e = energyPrefix.data();
    if (! std::isfinite (e[span]))
        return false;

    // The products of the hops the lag's window holds, newest first.
    const int rowLength = maxLag + 1;
    std::copy_n (hopProducts.data() + newestHop * rowLength, rowLength, lagProducts.data());
    for (int back = 1; back < hopsKept; ++back)
    {
        const int hop = (newestHop - back + hopsKept) % hopsKept;
        const float* row = hopProducts.data() + hop * rowLength;
        for (int lag = firstLagUsingHop[(size_t) back]; lag <= maxLag; ++lag)
            lagProducts[(size_t) lag] += row[lag];
    }

    for (int lag = 1; lag <= maxLag; ++lag)
    {
        const int w = windowForLag (lag);
        lagEnergies[(size_t) lag] = (float) ((e[span] - e[span - w]) + (e[span - lag] - e[span - lag - w]));
    }
    constexpr float noEnergy = 1.0e-20f;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        const float energies = lagEnergies[(size_t) lag];
        const float ratio = 2.0f * lagProducts[(size_t) lag] / std::max (energies, noEnergy);
        normalised[(size_t) lag] = energies > noEnergy ? ratio : 0.0f;
    }
    return true;
}

// The maxima of the positive stretches after the lobe around lag 0.
void PitchTracker::findMaxima() noexcept
{
    maximaCount = 0;
    int lag = 1;
    while (lag <= maxLag && normalised[(size_t) lag] > 0.0f)
        ++lag;
    while (lag <= maxLag)
    {
        while (lag <= maxLag && normalised[(size_t) lag] <= 0.0f)
            ++lag;
        if (lag > maxLag)
            return;
        int highestLag = lag;
        for (; lag <= maxLag && normalised[(size_t) lag] > 0.0f; ++lag)
            if (normalised[(size_t) lag] > normalised[(size_t) highestLag])
                highestLag = lag;
        // A stretch cut off by the last lag counts only if its maximum is inside.
        if (highestLag == maxLag)
            return;
        maxima[(size_t) maximaCount++] = interpolated (highestLag);
    }
}

// The first maximum that reaches peakShareOfHighest of the highest.
PitchTracker::Peak PitchTracker::choosePeriod() const noexcept
{
    const auto end = maxima.begin() + maximaCount;
    float highest = 0.0f;
    for (auto p = maxima.begin(); p != end; ++p)
        highest = std::max (highest, p->value);
    const auto chosen = std::find_if (maxima.begin(), end, [&] (const Peak& p) { return p.value >= peakShareOfHighest * highest; });
    return chosen != end ? *chosen : Peak {};
}

// The top of the parabola through a lag's value and its neighbours': a high
// note's period falls between lags, where its peak is well above either.
PitchTracker::Peak PitchTracker::interpolated (int lag) const noexcept
{
    const float middle = normalised[(size_t) lag];
    if (lag <= 1 || lag >= maxLag)
        return { lag, (double) lag, middle };
    const double before = normalised[(size_t) lag - 1], after = normalised[(size_t) lag + 1];
    const double offset = std::clamp (parabolicOffset (before, middle, after), -0.5, 0.5);
    return { lag, lag + offset, (float) (middle - 0.25 * (before - after) * offset) };
}

// The minimum of the difference function on the fine stream near the coarse
// lag, with one window for every lag compared, in fine samples.
double PitchTracker::refinedPeriod (double coarseLag, int coarseWindow) const noexcept
{
    const int window = coarseWindow * coarseStep;
    const float* newestWindow = fineHistory.newest (fineSpan) + fineSpan - window;
    const int longestLag = fineSpan - window;
    auto difference = [&] (int lag) {
        return (double) sumOfSquaredDifferences (newestWindow, newestWindow - lag, window);
    };

    int centre = std::clamp ((int) std::lround (coarseLag * coarseStep), 2, longestLag - 1);
    double before = difference (centre - 1), middle = difference (centre), after = difference (centre + 1);
    // The coarse lag is within a fine sample or two of the minimum.
    for (int step = 0; step < 2; ++step)
    {
        if (before < middle && before <= after && centre > 2)
        {
            --centre;
            after = middle;
            middle = before;
            before = difference (centre - 1);
        }
        else if (after < middle && centre < longestLag - 1)
        {
            ++centre;
            before = middle;
            middle = after;
            after = difference (centre + 1);
        }
        else
        {
            break;
        }
    }
    return centre + parabolicOffset (before, middle, after);
}

bool PitchTracker::readsAsVoiced (double hz, int window) const noexcept
{
    if (! (hz >= minFrequencyHz / quarterTone && hz <= maxFrequencyHz * quarterTone))
        return false;
    const double* e = energyPrefix.data();
    if (e[analysisSpan] - e[analysisSpan - window] < silenceMeanSquare * window)
        return false;
    return clarity >= (voiced ? keepClarity : startClarity);
}

void PitchTracker::clearTinyFilterStates() noexcept
{
    for (auto* section : { &antiAlias[0], &antiAlias[1], &bandLimit[0], &bandLimit[1], &dcBlock })
    {
        flushTiny (section->ic1);
        flushTiny (section->ic2);
    }
}
} // namespace orrelin

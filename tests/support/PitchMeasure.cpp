/*
 * Estimates a fundamental from a difference function and supplies a harmonic tone to measure.
 */
#include "support/PitchMeasure.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace orrelin::test
{
double periodicFrequency (const float* x, int length, double rate)
{
    // At 48000 Hz the lags searched run from 24 to 600 samples.
    const int shortest = (int) (rate / 2000.0), longest = (int) (rate / 80.0);
    const int span = length - longest;
    std::vector<double> normalised ((std::size_t) longest + 2, 1.0);
    double running = 0.0;
    for (int lag = 1; lag <= longest + 1; ++lag)
    {
        double difference = 0.0;
        for (int i = 0; i < span; ++i)
        {
            const double d = x[i] - x[i + lag];
            difference += d * d;
        }
        running += difference;
        // Each difference is divided by the mean of those up to its lag, so values near 0 mark a
        // period. Lag 0 stays at 1.
        normalised[(std::size_t) lag] = running > 0.0 ? difference * lag / running : 1.0;
    }
    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag)
        if (normalised[(std::size_t) lag] < normalised[(std::size_t) best])
            best = lag;
    // The first lag under 0.2 that is no higher than its successor wins. If there is none, the
    // global minimum found above stays.
    for (int lag = shortest; lag <= longest; ++lag)
        if (normalised[(std::size_t) lag] < 0.2 && normalised[(std::size_t) lag] <= normalised[(std::size_t) lag + 1])
        {
            best = lag;
            break;
        }
    const double below = normalised[(std::size_t) best - 1], at = normalised[(std::size_t) best], above = normalised[(std::size_t) best + 1];
    const double denominator = below - 2.0 * at + above;
    // The fractional shift refines the period: a lag of 218.2 at 48000 Hz gives about 220 Hz.
    const double offset = denominator > 0.0 ? 0.5 * (below - above) / denominator : 0.0;
    return rate / (best + offset);
}

double harmonicTone (double phase)
{
    double sum = 0.0;
    for (int k = 1; k <= 10; ++k)
        sum += std::sin (k * phase) / k;
    return 0.25 * sum;
}
} // namespace orrelin::test

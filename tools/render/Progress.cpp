/*
 * Draws a 40-cell bar with a percentage on stderr, redraws only when the whole percent changes,
 * and wipes the line on destruction if anything was drawn.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace orrelin::render
{
namespace
{
constexpr int barWidth = 40;
} // namespace

ProgressBar::ProgressBar (bool wanted) : enabled (wanted && isatty (STDERR_FILENO) != 0) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::show (double fractionDone)
{
    const int percent = juce::jlimit (0, 100, (int) (fractionDone * 100.0));
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    // Percent is truncated: 0.378 done shows 37%, and 37 * 40 / 100 gives 14 filled cells.
    const int filled = percent * barWidth / 100;
    const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled);
    std::fprintf (stderr, "\r[%s] %3d%%", bar.toRawUTF8(), percent);
    std::fflush (stderr);
}

void ProgressBar::clear()
{
    if (enabled && shownPercent >= 0)
    {
        // The spaces cover the widest bar line, which is 47 characters.
        std::fprintf (stderr, "\r%*s\r", barWidth + 8, "");
        std::fflush (stderr);
    }
}
} // namespace orrelin::render

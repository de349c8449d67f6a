#pragma once

#include <juce_core/juce_core.h>

namespace orrelin::render
{
// A one-line bar on stderr, drawn only when stderr is a terminal, so logs and
// pipes never see it.
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void show (double fractionDone);

private:
    void clear();

    bool enabled = false;
    int shownPercent = -1;
};
} // namespace orrelin::render

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orrelin
{
// Calls back with the parameter's plain value at once and after every change, whoever
// makes it (a control, the host, a program or a state), always on the message thread.
// Null for an id the state does not have.
inline std::unique_ptr<juce::ParameterAttachment> followParameter (juce::AudioProcessorValueTreeState& state,
                                                                   const char* paramId,
                                                                   std::function<void (float)> onChange)
{
    auto* parameter = state.getParameter (paramId);
    if (parameter == nullptr)
        return {};
    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange));
    attachment->sendInitialUpdate();
    return attachment;
}
} // namespace orrelin

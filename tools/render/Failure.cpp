#include "Failure.h"

#include <cstdlib>

namespace orrelin::render
{
void fail (int exitCode, const juce::String& message)
{
    juce::ConsoleApplication::fail ("orrelin-render: " + message, exitCode);
    std::abort(); // not reached: fail() throws to ConsoleApplication::invokeCatchingFailures
}
} // namespace orrelin::render

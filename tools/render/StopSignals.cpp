#include "StopSignals.h"

#include "Failure.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace orrelin::render
{
namespace
{
constexpr int stopSignals[] = { SIGINT, SIGTERM, SIGHUP };

// What the handler needs, prepared beforehand: it may only make async-signal-safe calls.
char pathToRemove[4096] = {};
char stopMessage[4096 + 128] = {};

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset (&set);
    for (int signalNumber : stopSignals)
        sigaddset (&set, signalNumber);
    return set;
}

// Changes what the handler reads with the signals held, so it never sees half of it.
template <typename Change>
void withStopSignalsHeld (Change&& change)
{
    const auto set = stopSignalSet();
    sigset_t previous;
    sigprocmask (SIG_BLOCK, &set, &previous);
    change();
    sigprocmask (SIG_SETMASK, &previous, nullptr);
}

// False, leaving it empty, when the text does not fit: a cut path names another file.
bool copyInto (char* destination, size_t capacity, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto length = std::strlen (utf8);
    const bool fits = length < capacity;
    std::memcpy (destination, utf8, fits ? length : 0);
    destination[fits ? length : 0] = '\0';
    return fits;
}

void setStopMessage (const juce::String& whatIsLost)
{
    // A progress bar may stand on the terminal's last line.
    const juce::String lineBreak = isatty (STDERR_FILENO) != 0 ? "\n" : "";
    if (! copyInto (stopMessage, sizeof (stopMessage), lineBreak + "orrelin-render: interrupted; " + whatIsLost + "\n"))
        copyInto (stopMessage, sizeof (stopMessage), lineBreak + "orrelin-render: interrupted; nothing was written\n");
}

extern "C" void endOnStopSignal (int signalNumber)
{
    if (pathToRemove[0] != '\0')
        unlink (pathToRemove);
    [[maybe_unused]] const auto written = write (STDERR_FILENO, stopMessage, std::strlen (stopMessage));
    _exit (exitCodeAfterSignal (signalNumber));
}
} // namespace

void endPromptlyOnStopSignals()
{
    setStopMessage ("nothing was written");

    struct sigaction action {};
    action.sa_handler = endOnStopSignal;
    action.sa_mask = stopSignalSet();
    for (int signalNumber : stopSignals)
        sigaction (signalNumber, &action, nullptr);
}

void removeOnStop (const juce::File& temporary, const juce::File& destination)
{
    withStopSignalsHeld ([&] {
        copyInto (pathToRemove, sizeof (pathToRemove), temporary.getFullPathName());
        setStopMessage (destination.getFullPathName().quoted() + " was not written");
    });
}

void forgetFileToRemoveOnStop()
{
    withStopSignalsHeld ([] {
        pathToRemove[0] = '\0';
        setStopMessage ("nothing was written");
    });
}

void holdStopSignalsToTheEnd()
{
    const auto set = stopSignalSet();
    sigprocmask (SIG_BLOCK, &set, nullptr);
}
} // namespace orrelin::render

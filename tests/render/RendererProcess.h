#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orrelin::test
{
// The built orrelin-render, run as a user would run it from a shell, with no
// shell in between: each argument reaches it exactly as written.
class RendererProcess
{
public:
    // Where the renderer's standard output goes: with stderr into the transcript,
    // or into a pipe whose reader is already gone, as in `render | (exec 0<&-)`.
    enum class Output { transcript, closedPipe };

    // Starts the renderer with `arguments` in `folder`; its stdout and stderr go
    // together into `transcriptPath`. A memory limit caps its address space.
    RendererProcess (const std::string& rendererPath, const std::vector<std::string>& arguments,
                     const std::string& folder, const std::string& transcriptPath, long memoryLimitKiB = 0,
                     Output output = Output::transcript);
    ~RendererProcess();

    RendererProcess (const RendererProcess&) = delete;
    RendererProcess& operator= (const RendererProcess&) = delete;

    // Waits for the end; the exit code, or 128 + N after signal N.
    int wait();

    // The most memory the process held at once, in KiB; known after wait().
    long peakMemoryKiB() const { return peakKiB; }

    void sendSignal (int signalNumber);

private:
    pid_t pid = -1;
    int exitCode = -1;
    long peakKiB = 0;
};

struct RunResult
{
    int exitCode = -1;
    std::string transcript; // stdout and stderr, interleaved
    long peakMemoryKiB = 0;
};

// Runs the renderer to its end.
RunResult runRenderer (const std::string& rendererPath, const std::vector<std::string>& arguments,
                       const std::string& folder, long memoryLimitKiB = 0);
} // namespace orrelin::test

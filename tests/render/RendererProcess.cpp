/*
 * Starts the renderer as a child process with fork and execv, sends its output to a transcript
 * file, and reaps it with wait4 to learn its exit status and peak memory. The constructor launches
 * the child. wait() collects the result once and caches it in exitCode, and the destructor kills
 * and reaps a child that was never waited for. runRenderer chains these around a temporary
 * transcript file.
 */
#include "RendererProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrelin::test
{
RendererProcess::RendererProcess (const std::string& rendererPath, const std::vector<std::string>& arguments,
                                  const std::string& folder, const std::string& transcriptPath, long memoryLimitKiB,
                                  Output output)
{
    // Everything the child needs is prepared before fork(): after it, only
    // async-signal-safe calls are allowed.
    std::vector<char*> argv;
    argv.push_back (const_cast<char*> (rendererPath.c_str()));
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    // execv needs the argument array to end in a null pointer.
    argv.push_back (nullptr);

    pid = fork();
    if (pid < 0)
        throw std::runtime_error ("fork failed");

    if (pid == 0)
    {
        const int transcript = open (transcriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A setup failure exits with 126 and a failed execv with 127, so the parent still gets a
        // status from wait().
        if (transcript < 0 || chdir (folder.c_str()) != 0)
            _exit (126);
        dup2 (transcript, STDOUT_FILENO);
        dup2 (transcript, STDERR_FILENO);
        int pipeEnds[2];
        // The read end is closed at once, so writes to stdout then fail with EPIPE or raise
        // SIGPIPE. If pipe() fails, stdout stays on the transcript.
        if (output == Output::closedPipe && pipe (pipeEnds) == 0)
        {
            close (pipeEnds[0]);
            dup2 (pipeEnds[1], STDOUT_FILENO);
        }
        const int nothing = open ("/dev/null", O_RDONLY);
        if (nothing >= 0)
            dup2 (nothing, STDIN_FILENO);
        if (memoryLimitKiB > 0)
        {
            // The limit is in bytes: 1048576 KiB gives 1 GiB, set as both the soft and the hard
            // limit.
            const struct rlimit limit { (rlim_t) memoryLimitKiB * 1024, (rlim_t) memoryLimitKiB * 1024 };
            setrlimit (RLIMIT_AS, &limit);
        }
        execv (rendererPath.c_str(), argv.data());
        _exit (127);
    }
}

RendererProcess::~RendererProcess()
{
    if (exitCode < 0 && pid > 0)
    {
        kill (pid, SIGKILL);
        wait();
    }
}

int RendererProcess::wait()
{
    if (exitCode >= 0)
        return exitCode;

    int status = 0;
    struct rusage usage {};
    // An interrupted wait4 is retried, and any other error throws.
    while (wait4 (pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error ("wait4 failed");
    peakKiB = usage.ru_maxrss;

    // A death by signal maps above 128: SIGKILL, signal 9, gives 137.
    exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return exitCode;
}

void RendererProcess::sendSignal (int signalNumber)
{
    if (exitCode < 0)
        kill (pid, signalNumber);
}

RunResult runRenderer (const std::string& rendererPath, const std::vector<std::string>& arguments,
                       const std::string& folder, long memoryLimitKiB)
{
    char transcriptPath[] = "/tmp/orrelin-render-transcript-XXXXXX";
    const int descriptor = mkstemp (transcriptPath);
    if (descriptor < 0)
        throw std::runtime_error ("mkstemp failed");
    // Only the unique name is kept; the child reopens the file with O_TRUNC.
    close (descriptor);

    RunResult result;
    {
        // The scope destroys the process object before the transcript is read. It has already been
        // waited on, so its destructor kills nothing.
        RendererProcess process (rendererPath, arguments, folder, transcriptPath, memoryLimitKiB);
        result.exitCode = process.wait();
        result.peakMemoryKiB = process.peakMemoryKiB();
    }

    std::ifstream transcript (transcriptPath);
    std::stringstream text;
    text << transcript.rdbuf();
    result.transcript = text.str();
    std::remove (transcriptPath);
    return result;
}
} // namespace orrelin::test

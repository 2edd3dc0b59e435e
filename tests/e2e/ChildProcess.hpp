#pragma once
// A program started for a test that keeps running while the test talks to it: read what it prints
// as it goes, send it signals, then wait for its end. Whatever still runs when the object dies is
// killed.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

class ChildProcess {
public:
    // `environment` entries ("NAME=value") replace or add to this process's environment;
    // "NAME" alone removes it.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }

    // Reads until the output contains `text`; false when the program ended or time ran out first.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Reads to the end and reaps the program. Its exit status, or -1 when a signal ended it (or the
    // timeout did: it is then killed).
    int Wait(std::chrono::milliseconds timeout);

    // True once the program closed its output (it ended, as a rule).
    bool outputEnded() const { return outputFd < 0; }
    // stdout and stderr together, in order, as far as read.
    const std::string& output() const { return text; }
    // The signal that ended the program, or 0.
    int endedBySignal() const { return endSignal; }

private:
    // Reads what is there within `wait`; false at the end of the output.
    bool ReadSome(std::chrono::milliseconds wait);
    void Reap();

    pid_t pid = -1;
    int outputFd = -1;
    bool running = false;
    int exitStatus = -1;
    int endSignal = 0;
    std::string text;
};

}  // namespace e2e

/*
 * Starts a program with posix_spawn, its stdout and stderr joined in one pipe, and collects what
 * it prints in text. Both waiting methods pull output through ReadSome in short slices, which lets
 * them check their deadlines between reads. Wait or the destructor reaps the child, and running
 * records whether that is still due. A failed start leaves its reason in text.
 */
#include "tests/e2e/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace e2e {
namespace {

// An entry without '=' comes back whole, because substr accepts npos as its length.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Inherited entries that no change names come first, then the changes that carry a value. With A=1
// and B=2 inherited, the changes "A=3" and "B" give just A=3.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& change : changes) replaced = replaced || NameOf(change) == NameOf(entry);
        if (!replaced) merged.push_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) merged.push_back(change);
    return merged;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the dup2 copies at 1 and 2 do not
    // carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        text = "could not make a pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // Its own process group, so that a signal meant for the test run does not reach it too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    // A spawned program inherits the caller's signal mask, so an empty one keeps SIGINT and
    // SIGTERM deliverable.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Must outlive the spawn call, since envp points into these strings.
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process held a write end, the pipe would never report its end and ReadSome could
    // not return false.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid = -1;
        text = "could not start " + program + ": " + std::strerror(rc);
        return;
    }
    outputFd = fds[0];
    running = true;
}

ChildProcess::~ChildProcess() {
    if (running) {
        kill(pid, SIGKILL);
        Reap();
    }
    if (outputFd >= 0) close(outputFd);
}

bool ChildProcess::ReadSome(std::chrono::milliseconds wait) {
    if (outputFd < 0) return false;
    pollfd p{outputFd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(wait.count()));
    // A quiet slice is not the end of the output, so the caller may try again.
    if (ready <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(outputFd, buffer, sizeof buffer);
    if (n <= 0) {
        close(outputFd);
        outputFd = -1;
        return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ChildProcess::WaitForOutput(const std::string& wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find(wanted) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!ReadSome(std::chrono::milliseconds(50))) return text.find(wanted) != std::string::npos;
    }
    return true;
}

void ChildProcess::Signal(int signal) {
    // After reaping, the system may give the pid to another process, hence the check.
    if (running) kill(pid, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ReadSome(std::chrono::milliseconds(50))) {
        if (std::chrono::steady_clock::now() > deadline) {
            text += "\n[killed: still running at the test's deadline]";
            kill(pid, SIGKILL);
            break;
        }
    }
    if (running) Reap();
    // Still -1 if a signal ended the child, as Reap then sets only endSignal.
    return exitStatus;
}

void ChildProcess::Reap() {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return;
    running = false;
    if (WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) endSignal = WTERMSIG(status);
}

}  // namespace e2e

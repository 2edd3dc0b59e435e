/*
 * Starts child processes with fork and exec, uses one to have openssl write a key and certificate,
 * and polls a descriptor for the port a server prints. SpawnQuiet returns without waiting, so its
 * caller must reap the child, as the certificate code does.
 */
#include "tests/support/TlsTestHelpers.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testsupport {
namespace {

constexpr const char* OPENSSL = "/usr/bin/openssl";

}  // namespace

pid_t SpawnQuiet(const std::vector<std::string>& args, int stdoutFd) {
    // Everything the child needs is made before the fork: only plain system calls happen after it.
    std::vector<char*> argv;
    // The array only borrows the strings' storage, so args must stay alive until the exec.
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    // Reached only if exec fails; _exit skips the exit handlers and stdio buffers inherited from
    // the parent.
    _exit(127);
}

bool MakeSelfSignedCertificate(const std::string& directory, std::string& problem) {
    if (access(OPENSSL, X_OK) != 0) {
        problem = "the openssl tool is not installed";
        return false;
    }
    const pid_t child =
        SpawnQuiet({OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days",
                    "1", "-keyout", directory + "/key.pem", "-out", directory + "/cert.pem"},
                   -1);
    int status = 0;
    // The order matters: waitpid(-1) would wait for any child, and status means nothing until
    // waitpid succeeds.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "openssl could not make a certificate";
        return false;
    }
    return true;
}

int ReadListeningPort(int fd, std::string_view marker) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // Short waits let the deadline be checked even when the server stays silent.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        const auto at = text.find(marker);
        // Waiting for the newline keeps a split number whole: "80" then "80\n" gives 8080, not 80.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            return std::atoi(text.c_str() + at + marker.size());
    }
    return 0;
}

}  // namespace testsupport

/*
 * Makes a certificate in a temporary directory, runs openssl as a child process serving it, and
 * learns the port from the child's output. Failures are stored in problem rather than thrown, and
 * the destructor cleans up however far the start got.
 */
#include "tests/engine/net/SelfSignedTlsServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/TlsTestHelpers.hpp"

namespace nettest {

using testsupport::ReadListeningPort;
using testsupport::SpawnQuiet;

SelfSignedTlsServer::SelfSignedTlsServer() {
    char pattern[] = "/tmp/vornhal-tls-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem = "could not make a temporary directory";
        return;
    }
    directory = pattern;
    if (testsupport::MakeSelfSignedCertificate(directory, problem)) Launch();
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Reaps the child, so it is gone before its files are removed.
        waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
    if (!directory.empty()) {
        std::error_code ignored;
        // The error_code form reports a failure without throwing from the destructor.
        std::filesystem::remove_all(directory, ignored);
    }
}

std::string SelfSignedTlsServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port) + std::string(path);
}

bool SelfSignedTlsServer::Launch() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        problem = "pipe failed";
        return false;
    }
    pid = SpawnQuiet({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert",
                      directory + "/cert.pem", "-key", directory + "/key.pem", "-www"},
                     out[1]);
    // With the parent's copy closed, reading reaches end of file if the child exits.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        problem = "could not start openssl";
        return false;
    }
    // It prints "ACCEPT 127.0.0.1:<port>" once it listens.
    port = ReadListeningPort(out[0], "ACCEPT 127.0.0.1:");
    // The read end stays open while the server runs: it logs each connection to its output.
    output = out[0];
    // The child and the pipe are already stored here, so the destructor still ends them.
    if (port <= 0) {
        problem = "openssl s_server did not start listening";
        return false;
    }
    return true;
}

}  // namespace nettest

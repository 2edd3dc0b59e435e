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

namespace nettest {
namespace {

constexpr const char* OPENSSL = "/usr/bin/openssl";

// Runs `args` with stdin from /dev/null, stdout to `stdoutFd` (or /dev/null) and stderr to /dev/null.
pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
    // Everything the child needs is made before the fork: only plain system calls happen after it.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

SelfSignedTlsServer::SelfSignedTlsServer() {
    if (access(OPENSSL, X_OK) != 0) {
        problem = "the openssl tool is not installed";
        return;
    }
    char pattern[] = "/tmp/vornhal-tls-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem = "could not make a temporary directory";
        return;
    }
    directory = pattern;
    if (MakeCertificate()) Launch();
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}

std::string SelfSignedTlsServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port) + std::string(path);
}

bool SelfSignedTlsServer::MakeCertificate() {
    const pid_t child =
        Spawn({OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1", "-keyout",
               directory + "/key.pem", "-out", directory + "/cert.pem"},
              -1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "openssl could not make a certificate";
        return false;
    }
    return true;
}

bool SelfSignedTlsServer::Launch() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        problem = "pipe failed";
        return false;
    }
    pid = Spawn({OPENSSL, "s_server", "-accept", "127.0.0.1:0", "-cert", directory + "/cert.pem", "-key",
                 directory + "/key.pem", "-www"},
                out[1]);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        problem = "could not start openssl";
        return false;
    }
    // It prints "ACCEPT 127.0.0.1:<port>" once it listens.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        const auto at = text.find("ACCEPT 127.0.0.1:");
        const auto lineEnd = at == std::string::npos ? at : text.find('\n', at);
        if (lineEnd != std::string::npos) port = std::atoi(text.c_str() + at + 17);
    }
    // The read end stays open while the server runs: it logs each connection to its output.
    output = out[0];
    if (port <= 0) {
        problem = "openssl s_server did not start listening";
        return false;
    }
    return true;
}

}  // namespace nettest

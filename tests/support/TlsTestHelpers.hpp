#pragma once
// What the test servers that speak TLS on the loopback share: a quiet child process, a throwaway
// self-signed certificate for 127.0.0.1 and the port a server prints once it listens.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Runs `args` (looked up on the PATH unless it is a path) with stdin from /dev/null, stdout to
// `stdoutFd` (or /dev/null when it is -1) and stderr to /dev/null. -1 when fork fails.
pid_t SpawnQuiet(const std::vector<std::string>& args, int stdoutFd);

// Writes key.pem and cert.pem (valid for IP 127.0.0.1, one day) into `directory` with the openssl
// tool. False, with `problem` set, when the tool is missing or fails.
bool MakeSelfSignedCertificate(const std::string& directory, std::string& problem);

// Reads `fd` for up to 20 s until a whole line holding `marker` followed by a port number arrives;
// that port, or 0 when none came. Reads nothing past what it needs to wait for that line.
int ReadListeningPort(int fd, std::string_view marker);

}  // namespace testsupport

#pragma once
// A TLS server on 127.0.0.1 with a freshly made self-signed certificate, run as the system's
// openssl tool in a child process. No client that verifies certificates may trust it.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace nettest {

class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    // Empty when the server is listening; otherwise why it could not start.
    const std::string& Problem() const { return problem; }
    std::string Url(std::string_view path) const;
    // The server's certificate (PEM), for a client told to trust it.
    std::string CertificatePath() const { return directory + "/cert.pem"; }

private:
    bool Launch();

    std::string directory;
    std::string problem;
    pid_t pid = -1;
    int output = -1;
    int port = 0;
};

}  // namespace nettest

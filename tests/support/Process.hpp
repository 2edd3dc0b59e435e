#pragma once
// Runs a program to its end and collects what it printed (for end-to-end tests).

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;   // -1 when it did not exit normally
    std::string output;  // stdout and stderr together, in order
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         int timeoutSeconds = 120);

// The vornhal program built beside the tests.
std::string VornhalBinary();

}  // namespace testsupport

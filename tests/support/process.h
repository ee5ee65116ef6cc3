#pragma once
// Runs the program as a child process (no shell), capturing its exit status, stdout and stderr.
#include <string>
#include <vector>

namespace lumbra::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal number when killed by a signal
    std::string out, err;
};

// A child still running after timeoutSeconds is killed (status 128 + 9), so a hang fails the test instead
// of stopping the suite.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         int timeoutSeconds = 120);

// The lumbra32 program built beside the tests.
inline std::string Lumbra32() {
#ifdef LUMBRA_BINARY
    return LUMBRA_BINARY;
#else
    return "lumbra32";
#endif
}

}  // namespace lumbra::test

// Runs the built bookc program from the top of the source tree, for the tests of its
// command line: its exit status and everything it printed (standard output and error).
#pragma once

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace bookc_test {

struct RunResult {
    int status;
    std::string output;
};

inline RunResult run(const std::string& arguments) {
    std::string command =
        "cd '" QM_SOURCE_DIR "' && '" QM_BINARY_DIR "/tools/bookc/bookc' " + arguments + " 2>&1";
    RunResult result{-1, {}};
#ifdef _WIN32
    (void)command; // the tests that run bookc are skipped there
#else
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

} // namespace bookc_test

#pragma once
// Runs a shell command (the fennick program, for end-to-end tests) and keeps
// its exit status and everything it printed, standard error included.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace Halvenmark::Fennick::Testing {

struct CommandResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

inline CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

// The program this build made, with `args` (and `environment` assignments before it).
inline CommandResult runFennick(const std::string& args, const std::string& environment = "") {
    return runCommand(environment + " " + FENNICK_BINARY_DIR + "/app/fennick " + args);
}

}  // namespace Halvenmark::Fennick::Testing

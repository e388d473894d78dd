/*
 * Adopts the display named in the environment, or forks an Xvfb child that reports its number
 * through a pipe. ensure() writes that number to the process environment, so it has to run before
 * windows are opened, and the returned object has to outlive them. An adopted display leaves pid_
 * at 0, which tells the destructor to touch neither server nor variable.
 */
#include "platform/render/virtual_display.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Halvenmark::Fennick::Platform {
namespace {

// The first executable match in $PATH order wins; empty when there is none.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::ensure(std::string* error) {
    std::unique_ptr<VirtualDisplay> d(new VirtualDisplay());
    if (const char* existing = std::getenv("DISPLAY"); existing && *existing) {
        d->display_ = existing;
        return d;
    }
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) {
        if (error) *error = "no X display: $DISPLAY is not set and Xvfb is not installed";
        return nullptr;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        if (error) *error = "no X display: cannot create a pipe for Xvfb";
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (error) *error = "no X display: cannot start Xvfb";
        return nullptr;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the process that needs it
        // pipe() descriptors stay open across exec, so Xvfb can be given the number as text.
        const std::string fd = std::to_string(fds[1]);
        // Xvfb picks a free display number and writes it to the pipe.
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Stored before anything can fail, so that early returns stop the child through the
    // destructor.
    d->pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 15 seconds apply to each byte, not to the whole wait. If Xvfb exits early, read()
    // returns 0 and ends the loop, which works only because the parent closed its own write end.
    while (::poll(&p, 1, 15000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        if (error) *error = "no X display: Xvfb did not start (" + xvfb + ")";
        return nullptr;  // the destructor stops the child
    }
    d->display_ = ":" + number;
    ::setenv("DISPLAY", d->display_.c_str(), 1);
    return d;
}

// waitpid() reaps the child, so no zombie stays behind.
VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::unsetenv("DISPLAY");
}

}  // namespace Halvenmark::Fennick::Platform

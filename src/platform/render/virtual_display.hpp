#pragma once
// An X display for windows in headless runs (tests, benchmarks, screenshot
// runs on a machine without a screen): uses $DISPLAY when it is set, and
// otherwise starts Xvfb on a free display number and points $DISPLAY at it
// until the object goes away. Mesa then renders in software.

#include <memory>
#include <string>

namespace Halvenmark::Fennick::Platform {

class VirtualDisplay {
public:
    // Null with a message when there is no display and Xvfb is not
    // installed or does not start.
    static std::unique_ptr<VirtualDisplay> ensure(std::string* error);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& display() const { return display_; }
    bool startedServer() const { return pid_ > 0; }

private:
    VirtualDisplay() = default;
    std::string display_;
    int pid_ = 0;
};

}  // namespace Halvenmark::Fennick::Platform

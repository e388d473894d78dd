#include "runner.hpp"

#include <iostream>

namespace Halvenmark::Fennick::App {

// Builds without the window (FENNICK_WINDOW off) play the level headless.
int runWindow(const Options& o) {
    std::cerr << "fennick: this build has no window; running the level headless\n";
    Options headless = o;
    headless.command = "run";
    return runHeadless(headless);
}

}  // namespace Halvenmark::Fennick::App

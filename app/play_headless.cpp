#include "runner.hpp"

#include <cstdlib>
#include <iostream>

namespace Halvenmark::Fennick::App {

// Until the window front end is built in, "play" runs the level headless.
int runWindow(const Options& o) {
    std::cerr << "fennick: no window support in this build; running headless\n";
    Options headless = o;
    headless.command = "run";
    return runHeadless(headless);
}

}  // namespace Halvenmark::Fennick::App

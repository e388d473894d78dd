// fennick: runs a level headless ("run") or in a window ("play").

#include "runner.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace Halvenmark::Fennick::App;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << usage();
        return args.empty() ? 2 : 0;
    }
    std::string error;
    auto options = parseArguments(args, error);
    if (!options) {
        std::cerr << "fennick: " << error << "\n" << usage();
        return 2;
    }
    options->assets = findAssets(options->assets, argv[0]);
    try {
        return options->command == "play" ? runWindow(*options) : runHeadless(*options);
    } catch (const std::exception& e) {
        std::cerr << "fennick: internal failure: " << e.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "fennick: internal failure\n";
        return 1;
    }
}

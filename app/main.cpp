// fennick: runs a level headless ("run") or in a window ("play"), and checks
// and describes level files for their authors ("check", "schema", "types").

#include "runner.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace Halvenmark::Fennick::App;

// Answers help and version requests before parsing, since parseArguments() knows neither. Failures
// the commands report themselves come back as their return value; only exceptions end in the
// handlers below, with status 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << usage();
        // A call without arguments prints the same text as --help but counts as bad input.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << version();
        return 0;
    }
    std::string error;
    auto options = parseArguments(args, error);
    if (!options) {
        std::cerr << "fennick: " << error << "\n(fennick --help lists the commands and their options)\n";
        return 2;
    }
    try {
        const std::string& command = options->command;
        if (command == "check") return runCheck(*options);
        if (command == "schema") return runSchema(*options);
        if (command == "types") return runTypes(*options);
        // Only "run" and "play" get this far. The level must be resolved before either starts,
        // because it rewrites the level and assets folder in the options they receive.
        if (!resolveLevel(*options, error)) {
            std::cerr << "fennick: " << error << '\n';
            return 2;
        }
        return command == "play" ? runWindow(*options) : runHeadless(*options);
    } catch (const std::exception& e) {
        std::cerr << "fennick: internal failure: " << e.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "fennick: internal failure\n";
        return 1;
    }
}

#pragma once
// Command-line front ends: the headless runner ("run") and the window ("play").

#include "platform/input_script.hpp"
#include "platform/runtime.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::App {

struct Options {
    std::string command;  // "run" or "play"
    std::string level;    // relative to the assets root
    std::filesystem::path assets;
    long frames = 600;
    bool framesGiven = false;
    float dt = 1.0f / 60.0f;
    std::uint64_t seed = 0;
    std::string input;
    std::string trace;
    std::string watch;
    std::filesystem::path settings;
    bool settingsGiven = false;
    bool mobile = false;
    bool verbose = false;
    std::string screenshot;
    int width = 1280;
    int height = 720;
};

// Parses arguments; on error returns nullopt with `error` set.
std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error);
std::string usage();

// Finds the assets folder: --assets, $FENNICK_ASSETS, then ./assets or ../assets
// next to the working directory or the executable.
std::filesystem::path findAssets(const std::filesystem::path& given, const std::filesystem::path& executable);

// Sets up a runtime for the options (settings directory, build list, log sink).
Platform::RuntimeOptions runtimeOptions(const Options& o);
void configureRuntime(Platform::Runtime& runtime, const Options& o);

// Reads the --input script, if any; false (after printing why) when it is bad.
bool loadInputScript(const Options& o, std::optional<Platform::InputScript>& script);

// Exit status: 0 done, 1 internal failure, 2 bad input.
int runHeadless(const Options& o);
int runWindow(const Options& o);

}  // namespace Halvenmark::Fennick::App

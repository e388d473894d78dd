#pragma once
// The fennick program: the headless runner ("run"), the window ("play") and
// the authoring commands ("check", "schema", "types").

#include "platform/input_script.hpp"
#include "platform/runtime.hpp"
#include "platform/trace.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::App {

namespace P = Halvenmark::Fennick::Platform;

struct Options {
    std::string command;  // "run", "play", "check", "schema" or "types"
    std::string level;    // as given; after resolveLevel() relative to the assets root
    std::vector<std::string> files;  // check: the files; types: the type
    std::filesystem::path assets;
    bool assetsGiven = false;
    long frames = 600;
    bool framesGiven = false;
    float dt = 1.0f / 60.0f;
    bool dtGiven = false;  // play: fixed frame times instead of the real ones
    std::uint64_t seed = 0;
    std::string input;
    std::string trace;
    std::string watch;
    std::string record;
    std::filesystem::path settings;
    bool settingsGiven = false;
    bool mobile = false;
    bool advertsReady = false;
    bool verbose = false;
    std::string screenshot;
    std::string out;
    int width = 1280;
    int height = 720;
};

// Parses arguments; on error returns nullopt with `error` set.
std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error);
std::string usage();
std::string version();

// Finds the level and its assets folder: --assets if given, else the assets
// folder the level file lies in, else ./assets. LEVEL may be relative to the
// assets folder, to the current folder, or absolute. False (with `error`) for
// a level file outside its assets folder.
bool resolveLevel(Options& o, std::string& error);
// The assets folder a file lies in (the nearest folder above it named
// "assets" or holding build.json); empty when there is none.
std::filesystem::path assetsFolderOf(const std::filesystem::path& file);

// What both front ends share around the frames: the input script, the
// watches and trace file, the runtime with its terminal log, the level and
// the summary. Errors are printed; ready() says whether to go on.
class Session {
public:
    explicit Session(const Options& o);
    ~Session();
    bool ready() const { return status_ == 0; }
    int status() const { return status_; }

    // Loads the level; false (after printing why, status 2) when it is bad.
    bool loadLevel();
    P::Runtime& runtime() { return *runtime_; }
    P::InputScript* script() { return script_ ? &*script_ : nullptr; }
    // After a frame: its trace line, if a trace is written.
    void traceFrame();
    // Prints the summary and the count of messages not shown; the exit status.
    int finish(long frames);

private:
    const Options& options_;
    int status_ = 0;
    std::optional<P::InputScript> script_;
    std::optional<P::Trace> trace_;
    std::ofstream traceFile_;
    struct Terminal;
    std::unique_ptr<Terminal> terminal_;  // outlives the runtime, which logs until it is gone
    std::unique_ptr<P::Runtime> runtime_;
};

// Exit status: 0 done, 1 internal failure, 2 bad input.
int runHeadless(const Options& o);
int runWindow(const Options& o);
int runCheck(const Options& o);
int runSchema(const Options& o);
int runTypes(const Options& o);

}  // namespace Halvenmark::Fennick::App

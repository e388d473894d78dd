/*
 * Turns the command line into an Options value and carries a level through a headless run.
 * parseArguments() checks the words against two tables, resolveLevel() then settles the assets
 * folder and the level's path, and a Session built from the result sets up script, trace and
 * runtime. runHeadless() steps the runtime, calling traceFrame() after each frame and finish() at
 * the end. A Session keeps a reference to its Options, so they must outlive it, and ready() must
 * be tested before the runtime is used: a constructor that fails leaves it null.
 */
#include "runner.hpp"

#include "platform/field_io.hpp"
#include "platform/suggest.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

#ifndef FENNICK_VERSION
// Lets the program build when the macro is not defined; version() then prints "fennick unknown".
#define FENNICK_VERSION "unknown"
#endif

namespace Halvenmark::Fennick::App {

namespace fs = std::filesystem;

// Nothing ties this text to kCommands and kOptions, so a change to either table has to be repeated
// here.
std::string usage() {
    return "usage: fennick run LEVEL [--frames N] [--dt S] [--seed N] [--input FILE] [--trace FILE]\n"
           "                         [--watch Type.field,...] [--settings DIR] [--mobile] [--adverts-ready]\n"
           "                         [--assets DIR] [--verbose]\n"
           "       fennick play LEVEL [--frames N] [--dt S] [--screenshot FILE.png] [--input FILE] [--record FILE]\n"
           "                          [--trace FILE] [--watch Type.field,...] [--size WxH] [--settings DIR]\n"
           "                          [--mobile] [--adverts-ready] [--assets DIR] [--seed N] [--verbose]\n"
           "       fennick check FILE... [--assets DIR] [--verbose]\n"
           "       fennick schema [--out FILE]\n"
           "       fennick types [TYPE]\n"
           "       fennick --version\n"
           "LEVEL is a level file: below the assets folder (levels/demo.json), or a path to one\n"
           "(assets/levels/demo.json, /home/me/game/assets/levels/demo.json).\n";
}

std::string version() { return std::string("fennick ") + FENNICK_VERSION + "\n"; }

namespace {

// Accepts a string only if the number fills it completely: "12x" stops at the x, so `p` is not
// `end`. Empty text, a leading space or plus sign, and values too large for T fail too, as does a
// minus sign when T is unsigned. `out` may already be written when "12x" is refused.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Each command has its own bit, so one mask can say which commands take an option: kRun | kPlay is
// 3.
enum CommandBit : unsigned { kRun = 1, kPlay = 2, kCheck = 4, kSchema = 8, kTypes = 16 };

struct CommandSpec {
    std::string_view name;
    CommandBit bit;
};
constexpr CommandSpec kCommands[] = {
    {"run", kRun}, {"play", kPlay}, {"check", kCheck}, {"schema", kSchema}, {"types", kTypes}};

// `hasValue` decides whether the parser consumes the following argument; `commands` is a mask of
// CommandBit values.
struct OptionSpec {
    std::string_view name;
    bool hasValue;
    unsigned commands;
};
// A new row also needs a branch in applyOption(), which returns true for a name it does not handle
// and would drop the option silently.
constexpr OptionSpec kOptions[] = {
    {"--frames", true, kRun | kPlay},   {"--dt", true, kRun | kPlay},
    {"--seed", true, kRun | kPlay},     {"--input", true, kRun | kPlay},
    {"--trace", true, kRun | kPlay},    {"--watch", true, kRun | kPlay},
    {"--settings", true, kRun | kPlay}, {"--mobile", false, kRun | kPlay},
    {"--assets", true, kRun | kPlay | kCheck}, {"--verbose", false, kRun | kPlay | kCheck},
    {"--screenshot", true, kPlay},      {"--size", true, kPlay},
    {"--record", true, kPlay},          {"--out", true, kSchema},
    {"--adverts-ready", false, kRun | kPlay},
};

// Builds the list for an error message: mask 3 gives "run and play", mask 8 gives "schema".
std::string commandsTaking(unsigned mask) {
    std::string out;
    for (const CommandSpec& c : kCommands)
        if (mask & c.bit) out += (out.empty() ? "" : " and ") + std::string(c.name);
    return out;
}

// One option's value into the options; false with `error` when it is bad.
bool applyOption(std::string_view name, const std::string& v, Options& o, std::string& error) {
    if (name == "--frames") {
        // Zero is accepted and runs no frames. The sign needs its own test, because `frames` is a
        // signed type and "-5" parses.
        if (!parseNumber(v, o.frames) || o.frames < 0) {
            error = "--frames: \"" + v + "\" is not a frame count";
            return false;
        }
        o.framesGiven = true;
    } else if (name == "--dt") {
        char* end = nullptr;
        o.dt = std::strtof(v.c_str(), &end);
        // The tests catch, in order, text without a number, trailing characters as in "0.1s", and
        // values out of range. Writing !(dt > 0) rather than dt <= 0 also rejects NaN, for which
        // both comparisons are false.
        if (end == v.c_str() || *end != '\0' || !(o.dt > 0) || o.dt > 1) {
            error = "--dt: \"" + v + "\" is not a frame time in seconds (0 < S <= 1)";
            return false;
        }
        o.dtGiven = true;
    } else if (name == "--seed") {
        if (!parseNumber(v, o.seed)) {
            error = "--seed: \"" + v + "\" is not a non-negative integer";
            return false;
        }
    } else if (name == "--size") {
        std::size_t x = v.find('x');
        // Splits at the first x: "1280x720" gives 1280 and 720, while "1x2x3" fails because "2x3"
        // is not a number. The bounds are tested only after both halves have parsed.
        if (x == std::string::npos || !parseNumber(v.substr(0, x), o.width) || !parseNumber(v.substr(x + 1), o.height) ||
            o.width < 64 || o.height < 64 || o.width > 16384 || o.height > 16384) {
            error = "--size: \"" + v + "\" is not WIDTHxHEIGHT (64x64 to 16384x16384)";
            return false;
        }
    } else if (name == "--input") {
        o.input = v;
    } else if (name == "--trace") {
        o.trace = v;
    } else if (name == "--watch") {
        o.watch = v;
    } else if (name == "--record") {
        o.record = v;
    } else if (name == "--screenshot") {
        o.screenshot = v;
    } else if (name == "--out") {
        o.out = v;
    } else if (name == "--settings") {
        o.settings = v;
        // Recorded apart from the value, so that Session can tell a folder that was given from one
        // left out, for which it takes the default.
        o.settingsGiven = true;
    } else if (name == "--assets") {
        o.assets = v;
        o.assetsGiven = true;
    } else if (name == "--mobile") {
        o.mobile = true;
    } else if (name == "--adverts-ready") {
        o.advertsReady = true;
    } else if (name == "--verbose") {
        o.verbose = true;
    }
    return true;
}

}  // namespace

std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // The command is read from args[0] just below, so an empty list has to stop here.
    if (args.empty()) {
        error = "missing command";
        return std::nullopt;
    }
    o.command = args[0];
    const CommandSpec* command = nullptr;
    for (const CommandSpec& c : kCommands)
        if (c.name == o.command) command = &c;
    if (!command) {
        std::vector<std::string_view> names;
        for (const CommandSpec& c : kCommands) names.push_back(c.name);
        error = "unknown command \"" + o.command + "\"" + P::didYouMean(o.command, names);
        return std::nullopt;
    }
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument or a lone "-" counts as positional; anything longer that starts with a
        // dash must be a known option.
        if (a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : kOptions)
            if (s.name == a) spec = &s;
        if (!spec) {
            std::vector<std::string_view> names;
            // Only options this command takes are suggested, so following the hint cannot lead to
            // the "does not take" error below.
            for (const OptionSpec& s : kOptions)
                if (s.commands & command->bit) names.push_back(s.name);
            error = "unknown option \"" + a + "\"" + P::didYouMean(a, names);
            return std::nullopt;
        }
        if (!(spec->commands & command->bit)) {
            error = o.command + " does not take " + a + " (an option of " + commandsTaking(spec->commands) + ")";
            return std::nullopt;
        }
        std::string value;
        if (spec->hasValue) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like: in "--trace --verbose" the trace
            // file is named --verbose. The increment keeps the loop from reading the value again
            // as an argument. When an option is repeated, the later value replaces the earlier
            // one.
            value = args[++i];
        }
        if (!applyOption(spec->name, value, o, error)) return std::nullopt;
    }

    // Positional arguments are judged only after the loop, so options may stand before or after
    // them. The last branch is reached by "schema" alone, which takes none.
    if (command->bit & (kRun | kPlay)) {
        if (positional.empty()) {
            error = "missing LEVEL";
            return std::nullopt;
        }
        if (positional.size() > 1) {
            error = "unexpected argument \"" + positional[1] + "\"";
            return std::nullopt;
        }
        o.level = positional[0];
    } else if (command->bit == kCheck) {
        if (positional.empty()) {
            error = "check needs the files to check";
            return std::nullopt;
        }
        o.files = positional;
    } else if (command->bit == kTypes) {
        if (positional.size() > 1) {
            error = "unexpected argument \"" + positional[1] + "\"";
            return std::nullopt;
        }
        // May be empty: runTypes() then lists every type instead of describing one.
        o.files = positional;
    } else if (!positional.empty()) {
        error = "unexpected argument \"" + positional[0] + "\"";
        return std::nullopt;
    }
    return o;
}

// ---- Level and assets folder ------------------------------------------------------------------

fs::path assetsFolderOf(const fs::path& file) {
    std::error_code ec;
    fs::path dir = fs::weakly_canonical(fs::absolute(file, ec), ec).parent_path();
    for (; !dir.empty(); dir = dir.parent_path()) {
        // The walk goes upwards from the file's own folder, so the nearest match wins.
        // /g/assets/levels/a.json tries /g/assets/levels first, then stops at /g/assets.
        if (dir.filename() == "assets" || fs::is_regular_file(dir / "build.json", ec)) return dir;
        // The parent of a root folder is the root itself, so without this the loop would never
        // end.
        if (dir == dir.parent_path()) break;
    }
    return {};
}

namespace {
// `file` relative to `root`, or empty when it lies outside.
std::string insideFolder(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    // Both paths are made absolute and canonical first, so links and ".." parts do not upset the
    // comparison. /g/assets/levels/a.json below /g/assets gives "levels/a.json", with forward
    // slashes on every platform.
    fs::path rel = fs::weakly_canonical(fs::absolute(file, ec), ec)
                       .lexically_relative(fs::weakly_canonical(fs::absolute(root, ec), ec));
    if (rel.empty() || *rel.begin() == "..") return {};
    return rel.generic_string();
}
}  // namespace

bool resolveLevel(Options& o, std::string& error) {
    std::error_code ec;
    const fs::path given(o.level);
    // Tested against the current folder, not the assets folder; the branches below weigh the two
    // readings of a relative path.
    const bool isFile = fs::is_regular_file(given, ec);
    if (given.is_absolute() && !isFile) {
        error = o.level + ": file not found";
        return false;
    }
    if (o.assetsGiven) {
        // A relative path that exists below the assets folder wins over the same path below the
        // current one. Absolute paths are kept out because joining one to a folder discards the
        // folder.
        if (!given.is_absolute() && fs::exists(o.assets / given, ec)) return true;
        if (!isFile) return true;  // not found: the load says where it looked
        std::string rel = insideFolder(given, o.assets);
        if (rel.empty()) {
            error = "\"" + o.level + "\" is not inside the assets folder \"" + o.assets.string() + "\"";
            return false;
        }
        o.level = rel;
        return true;
    }
    if (isFile) {
        fs::path root = assetsFolderOf(given);
        if (root.empty()) {
            error = "\"" + o.level +
                    "\" is not inside an assets folder (a folder named assets or holding build.json); "
                    "name the folder with --assets";
            return false;
        }
        o.assets = root;
        // The root was found by walking up from this same file, so the level lies below it and the
        // result is not empty.
        o.level = insideFolder(given, root);
        return true;
    }
    // The level stays as given and nothing is tested here; if it is missing, Session::loadLevel()
    // reports it and names this folder.
    o.assets = fs::current_path(ec) / "assets";
    return true;
}

// ---- Session --------------------------------------------------------------------------------------

namespace {
// Warnings and errors shown without --verbose; the rest are counted.
constexpr int kShownMessages = 5;
}  // namespace

// The terminal side of a run: messages as they come (everything with
// --verbose; otherwise warnings and errors, the first few of them) and, with
// --verbose, timings.
struct Session::Terminal {
    bool verbose = false;
    int shown = 0;
    int hidden = 0;

    void print(const P::LogEntry& e) {
        if (e.level == P::LogLevel::Info && !verbose) return;
        // Without --verbose the first five warnings and errors are printed, and from the sixth on
        // only `hidden` grows, which finish() reports. Info messages left out above are not
        // counted.
        if (!verbose && shown >= kShownMessages) {
            ++hidden;
            return;
        }
        ++shown;
        std::cerr << "[" << P::logLevelName(e.level) << " frame " << e.frame << "] " << P::stripMarkup(e.message);
        if (!e.context.empty()) std::cerr << " (" << e.context << ")";
        std::cerr << '\n';
    }
};

// Each failure prints its reason, sets status 2 and returns at once. The script, watches and trace
// file come before the runtime, so a bad one is reported without starting it.
Session::Session(const Options& o) : options_(o), terminal_(std::make_unique<Terminal>()) {
    if (!o.input.empty()) {
        P::LoadError err;
        script_ = P::InputScript::load(o.input, err);
        if (!script_) {
            std::cerr << "fennick: " << err.format() << '\n';
            status_ = 2;
            return;
        }
    }
    std::string watchError;
    auto watches = P::Trace::parseWatches(o.watch, watchError);
    if (!watches) {
        std::cerr << "fennick: " << watchError << '\n';
        status_ = 2;
        return;
    }
    // Set even when no trace file is wanted, and before the file is opened, so an open trace file
    // implies that `trace_` holds a value.
    trace_.emplace(std::move(*watches));
    if (!o.trace.empty()) {
        traceFile_.open(o.trace, std::ios::trunc);
        if (!traceFile_) {
            std::cerr << "fennick: --trace: cannot write \"" << o.trace << "\"\n";
            status_ = 2;
            return;
        }
    }

    P::RuntimeOptions r;
    r.assetsRoot = o.assets;
    r.seed = o.seed;
    r.mobile = o.mobile;
    r.advertsReady = o.advertsReady;
    r.persistentSettings = true;
    r.settingsDirectory = o.settingsGiven ? o.settings : P::SettingsStore::defaultDirectory();
    runtime_ = std::make_unique<P::Runtime>(r);
    // What was logged while the runtime started (a damaged settings file) shows too.
    terminal_->verbose = o.verbose;
    // The verbose flag has to be set before this replay, which already filters by it. The sink is
    // added afterwards, to print what is logged from then on.
    for (const P::LogEntry& e : runtime_->log().history()) terminal_->print(e);
    // The sink holds a plain pointer to the Terminal, which stays valid because `terminal_` is
    // declared before `runtime_` and so is destroyed after it.
    runtime_->log().addSink([t = terminal_.get()](const P::LogEntry& e) { t->print(e); });
    if (o.verbose)
        runtime_->log().setTimingSink([](std::string_view what, double ms) {
            // Adding 0.5 before the cast rounds to the nearest millisecond: 12.6 becomes 13.1 and
            // prints as 13.
            std::cerr << "[timing] " << what << ": " << static_cast<long>(ms + 0.5) << " ms\n";
        });

    // The runtime reads the assets' build list; without one the level alone is built.
    if (runtime_->app().buildScenes().empty()) runtime_->app().setBuildScenes({o.level});
}

// Defined here, where Terminal is a complete type; the unique_ptr could not delete it from the
// header.
Session::~Session() = default;

bool Session::loadLevel() {
    if (auto err = runtime_->loadLevel(options_.level)) {
        std::string message = err->format();
        // The folder is added only when the level itself is missing, not when a file it refers to
        // is. The option is normalized to compare it in the form the error uses.
        if (err->message == "file not found" && err->file == P::AssetDatabase::normalize(options_.level))
            message += " (looked in the assets folder \"" + fs::absolute(options_.assets).lexically_normal().string() + "\")";
        std::cerr << "fennick: " << message << '\n';
        status_ = 2;
        return false;
    }
    return true;
}

void Session::traceFrame() {
    // The frame's messages are taken either way, so they do not pile up.
    std::vector<P::LogEntry> messages = runtime_->log().takeFrame();
    if (!traceFile_.is_open()) return;
    // Text from a damaged file may hold bytes that are not UTF-8: they are
    // written as U+FFFD rather than stopping the run.
    traceFile_ << trace_->frame(*runtime_, messages).dump(-1, ' ', false, P::Json::error_handler_t::replace) << '\n';
}

int Session::finish(long frames) {
    P::Runtime& r = *runtime_;
    std::cout << "frames: " << frames << "\nscene loads: " << r.sceneLoads()
              << "\nerrors: " << r.log().count(P::LogLevel::Error)
              << "\nwarnings: " << r.log().count(P::LogLevel::Warning) << '\n';
    if (r.app().quitRequested()) std::cout << "quit requested at frame " << frames << '\n';
    if (terminal_->hidden > 0)
        std::cerr << "fennick: " << terminal_->hidden << " more warnings and errors not shown (--verbose shows all)\n";
    // The flush pushes buffered lines out, so a write that fails late, as on a full disk, is
    // noticed here and gives status 1.
    if (traceFile_.is_open()) {
        traceFile_.flush();
        if (!traceFile_) {
            std::cerr << "fennick: --trace: writing \"" << options_.trace << "\" failed\n";
            return 1;
        }
    }
    // Errors logged while the level ran are printed above but do not change the exit status.
    return status_;
}

// ---- The headless runner --------------------------------------------------------------------------

int runHeadless(const Options& o) {
    Session session(o);
    // The order matters: loadLevel() uses the runtime, which does not exist when the session is
    // not ready.
    if (!session.ready() || !session.loadLevel()) return session.status();
    P::Runtime& runtime = session.runtime();
    P::InputScript* script = session.script();
    long frames = 0;
    // The quit request is tested before a frame starts, so the frame that makes it is still
    // finished, traced and counted.
    for (; frames < o.frames && !runtime.app().quitRequested(); ++frames) {
        // The number of the frame about to run, one past the runtime's count. The script looks up
        // both its input and its frame time by it.
        const std::int64_t frame = runtime.time().frameCount + 1;
        runtime.input().beginFrame();
        float dt = o.dt;
        if (script) {
            script->apply(frame, runtime.input());
            // A recorded game replays with the frame times it had.
            dt = script->frameTime(frame).value_or(o.dt);
        }
        // By now the script's input for this frame is in place; applied after this call, it would
        // miss the frame it was meant for.
        runtime.frame(dt);
        session.traceFrame();
    }
    return session.finish(frames);
}

}  // namespace Halvenmark::Fennick::App

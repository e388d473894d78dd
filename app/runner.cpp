#include "runner.hpp"

#include "platform/field_io.hpp"
#include "platform/input_script.hpp"
#include "platform/trace.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace Halvenmark::Fennick::App {

namespace P = Halvenmark::Fennick::Platform;
namespace fs = std::filesystem;

std::string usage() {
    return "usage: fennick run LEVEL [--frames N] [--dt S] [--seed N] [--input FILE] [--trace FILE]\n"
           "                         [--watch Type.field,...] [--settings DIR] [--mobile] [--assets DIR] [--verbose]\n"
           "       fennick play LEVEL [--frames N] [--screenshot FILE.png] [--input FILE] [--size WxH]\n"
           "                          [--settings DIR] [--mobile] [--assets DIR] [--seed N]\n"
           "LEVEL is a level file below the assets folder, e.g. levels/demo.json.\n";
}

namespace {
template <class T>
bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error) {
    Options o;
    if (args.empty()) {
        error = "missing command";
        return std::nullopt;
    }
    o.command = args[0];
    if (o.command != "run" && o.command != "play") {
        error = "unknown command \"" + o.command + "\"";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.frames) || o.frames < 0) {
                error = "--frames: \"" + v + "\" is not a frame count";
                return std::nullopt;
            }
            o.framesGiven = true;
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            o.dt = std::strtof(v.c_str(), &end);
            if (end == v.c_str() || *end != '\0' || !(o.dt > 0) || o.dt > 1) {
                error = "--dt: \"" + v + "\" is not a frame time in seconds (0 < S <= 1)";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.seed)) {
                error = "--seed: \"" + v + "\" is not a non-negative integer";
                return std::nullopt;
            }
        } else if (a == "--input") {
            if (!value(o.input)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.trace)) return std::nullopt;
        } else if (a == "--watch") {
            if (!value(o.watch)) return std::nullopt;
        } else if (a == "--settings") {
            if (!value(v)) return std::nullopt;
            o.settings = v;
            o.settingsGiven = true;
        } else if (a == "--assets") {
            if (!value(v)) return std::nullopt;
            o.assets = v;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            std::size_t x = v.find('x');
            if (x == std::string::npos || !parseNumber(v.substr(0, x), o.width) ||
                !parseNumber(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64) {
                error = "--size: \"" + v + "\" is not WIDTHxHEIGHT (at least 64x64)";
                return std::nullopt;
            }
        } else if (a == "--mobile") {
            o.mobile = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        } else if (o.level.empty()) {
            o.level = a;
        } else {
            error = "unexpected argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.level.empty()) {
        error = "missing LEVEL";
        return std::nullopt;
    }
    return o;
}

fs::path findAssets(const fs::path& given, const fs::path& executable) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("FENNICK_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::vector<fs::path> candidates = {fs::current_path(ec) / "assets"};
    for (fs::path dir = executable.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        candidates.push_back(dir / "assets");
        if (dir == dir.parent_path()) break;
    }
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec) && fs::exists(c / "levels", ec)) return c;
    return fs::current_path(ec) / "assets";
}

P::RuntimeOptions runtimeOptions(const Options& o) {
    P::RuntimeOptions r;
    r.assetsRoot = o.assets;
    r.seed = o.seed;
    r.mobile = o.mobile;
    r.persistentSettings = true;
    r.settingsDirectory = o.settingsGiven ? o.settings : P::SettingsStore::defaultDirectory();
    return r;
}

void configureRuntime(P::Runtime& runtime, const Options& o) {
    // Terminal: warnings and errors (everything with --verbose), mark-up stripped.
    runtime.log().addSink([verbose = o.verbose](const P::LogEntry& e) {
        if (e.level == P::LogLevel::Info && !verbose) return;
        std::cerr << "[" << P::logLevelName(e.level) << " frame " << e.frame << "] " << P::stripMarkup(e.message);
        if (!e.context.empty()) std::cerr << " (" << e.context << ")";
        std::cerr << '\n';
    });
    // The build list: assets/build.json {"scenes": [...]}, else just this level.
    P::Json build;
    P::LoadError ignored;
    std::vector<std::string> scenes;
    if (runtime.assets().readJson("build.json", build, ignored) && build.is_object() && build.contains("scenes") &&
        build["scenes"].is_array())
        for (const auto& s : build["scenes"])
            if (s.is_string()) scenes.push_back(s.get<std::string>());
    if (scenes.empty()) scenes.push_back(o.level);
    runtime.app().setBuildScenes(scenes);
}

namespace {
// A level named by a filesystem path inside the assets folder is taken relative to it.
std::string levelKey(const Options& o) {
    std::error_code ec;
    fs::path p(o.level);
    if (fs::exists(p, ec) && !fs::exists(o.assets / p, ec)) {
        fs::path rel = fs::weakly_canonical(p, ec).lexically_relative(fs::weakly_canonical(o.assets, ec));
        if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return o.level;
}
}  // namespace

bool loadInputScript(const Options& o, std::optional<P::InputScript>& script) {
    if (o.input.empty()) return true;
    P::LoadError err;
    script = P::InputScript::load(o.input, err);
    if (!script) std::cerr << "fennick: " << err.format() << '\n';
    return script.has_value();
}

int runHeadless(const Options& o) {
    std::optional<P::InputScript> script;
    if (!loadInputScript(o, script)) return 2;
    std::string watchError;
    auto watches = P::Trace::parseWatches(o.watch, watchError);
    if (!watches) {
        std::cerr << "fennick: " << watchError << '\n';
        return 2;
    }
    std::ofstream traceFile;
    if (!o.trace.empty()) {
        traceFile.open(o.trace, std::ios::trunc);
        if (!traceFile) {
            std::cerr << "fennick: --trace: cannot write \"" << o.trace << "\"\n";
            return 2;
        }
    }

    P::Runtime runtime(runtimeOptions(o));
    configureRuntime(runtime, o);
    std::string level = levelKey(o);
    if (auto err = runtime.loadLevel(level)) {
        std::cerr << "fennick: " << err->format() << '\n';
        return 2;
    }
    P::Trace trace(std::move(*watches));
    // Messages logged while loading belong to the first frame's line.
    long frames = 0;
    for (; frames < o.frames && !runtime.app().quitRequested(); ++frames) {
        runtime.input().beginFrame();
        if (script) script->apply(runtime.time().frameCount + 1, runtime.input());
        runtime.frame(o.dt);
        std::vector<P::LogEntry> messages = runtime.log().takeFrame();
        if (traceFile) traceFile << trace.frame(runtime, messages).dump() << '\n';
    }
    std::cout << "frames: " << frames << "\nscene loads: " << runtime.sceneLoads()
              << "\nerrors: " << runtime.log().count(P::LogLevel::Error)
              << "\nwarnings: " << runtime.log().count(P::LogLevel::Warning) << '\n';
    if (runtime.app().quitRequested()) std::cout << "quit requested at frame " << frames << '\n';
    return 0;
}

}  // namespace Halvenmark::Fennick::App

// fennick-soak: a long run of seeded random play on a level in the headless
// runtime. It fails (exit 1) when the engine logs an error or memory keeps
// growing; it prints a digest of the trace, so two runs of one seed (and the
// release and sanitizer builds) can be compared. scripts/soak.sh runs it.
//
//   fennick-soak [--level levels/demo.json] [--assets DIR] [--seed N] [--frames N] [--mobile]
//                [--trace FILE] [--watch Type.field,...] [--max-growth-mb M]

#include "random_play.hpp"

#include "platform/engine.hpp"
#include "platform/field_io.hpp"
#include "platform/trace.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace P = Halvenmark::Fennick::Platform;
namespace S = Halvenmark::Fennick::Soak;
namespace fs = std::filesystem;

namespace {

// Plays a level for a set number of frames and judges the run by logged errors and by memory
// growth. main() reads the options, starts a Game and then, for each frame, lets the random play
// fill the input, runs the runtime, takes the log and folds the trace line into a digest. When the
// game asks to quit, a new Game replaces it while the play, the digest and the counters carry on.
// Exit code 2 means the run could not start, 1 that it failed.
struct Options {
    std::string level = "levels/demo.json";
    fs::path assets = fs::path(FENNICK_SOURCE_DIR) / "assets";
    std::uint64_t seed = 1;
    long frames = 100000;
    bool mobile = false;
    std::string trace;
    std::string watch = "Controller.@position,EnemyController.@position,GameManager.isPause,Time.timeScale";
    double maxGrowthMb = 16;  // negative: not checked (the sanitizers keep freed memory for a while)
};

// The whole text has to be a number: from_chars stops at the x in "12x", so p is short of the end
// and the value is refused, as is an empty text.
template <class T>
bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// A bad number for --seed or --frames fails its branch and falls through to the final else, so it
// is refused like an unknown option. An option other than --mobile that comes last has no value
// and is refused too.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = a != "--mobile";
        if (hasValue && i + 1 >= argc) return false;
        const std::string v = hasValue ? argv[++i] : "";
        if (a == "--level") o.level = v;
        else if (a == "--assets") o.assets = v;
        else if (a == "--seed" && number(v, o.seed)) continue;
        else if (a == "--frames" && number(v, o.frames) && o.frames > 0) continue;
        else if (a == "--mobile") o.mobile = true;
        else if (a == "--trace") o.trace = v;
        else if (a == "--watch") o.watch = v;
        else if (a == "--max-growth-mb") o.maxGrowthMb = std::atof(v.c_str());
        else return false;
    }
    return true;
}

// The second field of statm counts resident pages: 25600 pages of 4096 bytes make 100 MB. Gives 0
// when the file cannot be read.
double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Linux reports ru_maxrss in kilobytes.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// One game from start: a runtime with fresh stored settings, on the level.
struct Game {
    std::unique_ptr<P::Runtime> runtime;
    // The build list comes from build.json when that gives any scene names; a missing or malformed
    // file is no error and leaves the level as the only scene. Restarts pass the same seed and
    // settings folder again.
    static std::optional<Game> start(const Options& o, const fs::path& settings, std::string& error) {
        P::RuntimeOptions r;
        r.assetsRoot = o.assets;
        r.seed = o.seed;
        r.mobile = o.mobile;
        r.persistentSettings = true;
        r.settingsDirectory = settings;
        Game g{std::make_unique<P::Runtime>(r)};
        P::Json build;
        P::LoadError ignored;
        std::vector<std::string> scenes;
        if (g.runtime->assets().readJson("build.json", build, ignored) && build.is_object() &&
            build.contains("scenes") && build["scenes"].is_array())
            for (const auto& s : build["scenes"])
                if (s.is_string()) scenes.push_back(s.get<std::string>());
        if (scenes.empty()) scenes.push_back(o.level);
        g.runtime->app().setBuildScenes(scenes);
        if (auto e = g.runtime->loadLevel(o.level)) {
            error = e->format();
            return std::nullopt;
        }
        return g;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: fennick-soak [--level FILE] [--assets DIR] [--seed N] [--frames N] [--mobile]\n"
                     "                    [--trace FILE] [--watch Type.field,...] [--max-growth-mb M]\n";
        return 2;
    }
    std::string error;
    auto watches = P::Trace::parseWatches(o.watch, error);
    if (!watches) {
        std::cerr << "fennick-soak: " << error << '\n';
        return 2;
    }
    const P::Trace trace(std::move(*watches));
    std::ofstream traceFile;
    if (!o.trace.empty()) traceFile.open(o.trace, std::ios::trunc);

    // Stored settings of this run only, so two runs start alike.
    char dirTemplate[] = "/tmp/fennick-soak-XXXXXX";
    // mkdtemp writes the final name into dirTemplate, so that must be a writable array, and made
    // points into it.
    const char* made = ::mkdtemp(dirTemplate);
    if (!made) {
        std::cerr << "fennick-soak: cannot make a settings folder\n";
        return 2;
    }
    const fs::path settings = made;

    auto game = Game::start(o, settings, error);
    if (!game) {
        std::cerr << "fennick-soak: " << error << '\n';
        return 2;
    }
    S::RandomPlay play(o.seed, o.mobile);
    std::uint64_t digest = 1469598103934665603ull;  // FNV-1a over the trace lines
    long errors = 0, warnings = 0, restarts = 0, sceneLoads = 0, shown = 0;
    double seconds = 0, settledMb = 0;
    // Start-up and first loads stay out of the growth: 100000 frames settle at 25000. The floor of
    // 1 lets a run of under 4 frames take its sample too.
    const long settleAt = std::max<long>(1, o.frames / 4);
    for (long frame = 1; frame <= o.frames; ++frame) {
        if (game->runtime->app().quitRequested()) {
            // The player quit: a new game on a new runtime, as a player would start one.
            sceneLoads += game->runtime->sceneLoads();
            // The count is taken first because it goes with the runtime, and the old runtime is
            // gone before the new one gets the same settings folder.
            game.reset();
            game = Game::start(o, settings, error);
            if (!game) {
                std::cerr << "fennick-soak: " << error << '\n';
                return 1;
            }
            ++restarts;
        }
        P::Runtime& rt = *game->runtime;
        rt.input().beginFrame();
        const float dt = play.next(rt.input());
        rt.frame(dt);
        seconds += dt;
        const std::vector<P::LogEntry> messages = rt.log().takeFrame();
        for (const P::LogEntry& m : messages) {
            if (m.level == P::LogLevel::Error) ++errors;
            if (m.level == P::LogLevel::Warning) ++warnings;
            // Only the first ten messages are printed; the counts above include the rest.
            if (m.level != P::LogLevel::Info && shown < 10) {
                ++shown;
                std::cerr << "[" << P::logLevelName(m.level) << " frame " << frame << "] " << m.message << '\n';
            }
        }
        // Written without indentation, so each frame is one line, and invalid UTF-8 is replaced
        // where dump() would otherwise throw.
        const std::string line = trace.frame(rt, messages).dump(-1, ' ', false, P::Json::error_handler_t::replace);
        // unsigned char keeps bytes above 127 from sign-extending. The newline is mixed in as
        // well, so moving text from one line to the next changes the digest.
        for (unsigned char c : line) digest = (digest ^ c) * 1099511628211ull;
        digest = (digest ^ '\n') * 1099511628211ull;
        if (traceFile.is_open()) traceFile << line << '\n';
        if (frame == settleAt) settledMb = residentMb();
    }
    // Measured while the last game still exists, like the sample it is compared with.
    const double endMb = residentMb();
    sceneLoads += game->runtime->sceneLoads();
    game.reset();
    std::error_code ec;
    fs::remove_all(settings, ec);

    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    std::printf("frames: %ld\nsimulated: %.2f hours\nscene loads: %ld\nrestarts: %ld\nerrors: %ld\nwarnings: %ld\n",
                o.frames, seconds / 3600.0, sceneLoads, restarts, errors, warnings);
    std::printf("memory: %.1f MB after a quarter of the frames, %.1f MB at the end, %.1f MB at the peak\n", settledMb,
                endMb, std::max({peakMb(), settledMb, endMb}));
    std::printf("trace digest: %s\n", hex);
    bool failed = errors > 0;
    // With the limit at 16, growth from 100 to 116 MB passes and to 117 fails.
    if (o.maxGrowthMb >= 0 && endMb - settledMb > o.maxGrowthMb) {
        std::cerr << "fennick-soak: memory grew by " << endMb - settledMb << " MB after the first quarter (limit "
                  << o.maxGrowthMb << " MB)\n";
        failed = true;
    }
    if (errors > 0) std::cerr << "fennick-soak: the engine logged " << errors << " errors\n";
    return failed ? 1 : 0;
}

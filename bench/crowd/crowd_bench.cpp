// A level of N playable copies of the soldier in the demo level, one frame
// of the whole game per iteration (physics, character logic, camera rigs,
// animation), standing and walking; the demo's enemy spawner is left out. Each copy is made
// playable by its level entry's overrides (its character and inventory
// components enabled) and made active as the game manager makes one of its
// own, so every copy reads the same input and walks when W is held; a turn of
// the look keeps the walkers circling on the ground. Copies stand on a grid
// 2.5 units apart, clear of the demo's boxes, so the density does not grow
// with N. Counters: per_character (time per copy), rss_mb (resident memory
// with the level running).
//
// FENNICK_CROWD_LONG_FRAMES=N adds BM_CrowdWalkingLong/1000: N frames of 1,000
// walkers in one run, resident memory written to stderr every 600 frames and
// its first, peak and last samples as counters (is memory flat over a long run?).

#include "character/controller.hpp"
#include "platform/engine.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace P = Halvenmark::Fennick::Platform;
namespace fs = std::filesystem;

namespace {

constexpr float kSpacing = 2.5f;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 90;
// Mouse X units per frame: the walkers circle a few units wide.
constexpr float kTurn = 0.3f;

P::Json readJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return P::Json::parse(text.str());
}

// The footprints of the demo's solid boxes, grown by a character's reach.
struct Footprint {
    float x0, x1, z0, z1;
};

std::vector<Footprint> obstacles(const P::Json& level) {
    std::vector<Footprint> out;
    for (const P::Json& o : level["objects"]) {
        if (!o.contains("components") || o.value("name", "") == "Ground") continue;
        for (const P::Json& c : o["components"]) {
            const P::Json p = o.value("position", P::Json::array({0, 0, 0}));
            float r = 0;
            if (c.value("type", "") == "BoxCollider") {
                const P::Json f = c.value("fields", P::Json::object());
                const P::Json s = f.value("size", P::Json::array({1, 1, 1}));
                // Triggers and flat surfaces (a road) are walked on, not around.
                if (f.value("isTrigger", false) || p[1].get<float>() + s[1].get<float>() / 2 < 0.05f) continue;
                // Rotated boxes: the larger extent on both axes covers them.
                r = std::max(s[0].get<float>(), s[2].get<float>()) / 2 + 1.5f;
            } else if (c.value("type", "") == "EnemyController") {
                r = 4;  // the burning barrel: out of its flames
            } else {
                continue;
            }
            out.push_back({p[0].get<float>() - r, p[0].get<float>() + r, p[2].get<float>() - r, p[2].get<float>() + r});
        }
    }
    return out;
}

// The demo level with `count` playable soldiers added, as a level file below `root`.
std::string writeCrowdLevel(const fs::path& root, int count) {
    P::Json level = readJson(root / "levels" / "demo.json");
    // Without the spawner's enemies: the copies are measured walking, not fighting and dying.
    for (P::Json& o : level["objects"]) {
        if (!o.contains("components")) continue;
        for (P::Json& c : o["components"])
            if (c.value("type", "") == "GameManager" && c.contains("fields")) c["fields"]["Enemies"] = P::Json::array();
    }
    // Without the level's exit: a walker that reaches it would load the next level mid-run.
    P::Json& objects = level["objects"];
    for (auto it = objects.begin(); it != objects.end();) {
        const bool exit = it->contains("components") &&
                          std::any_of((*it)["components"].begin(), (*it)["components"].end(),
                                      [](const P::Json& c) { return c.value("type", "") == "LevelManagerSc"; });
        it = exit ? objects.erase(it) : it + 1;
    }
    const std::vector<Footprint> blocked = obstacles(level);
    auto free = [&](float x, float z) {
        for (const Footprint& f : blocked)
            if (x > f.x0 && x < f.x1 && z > f.z0 && z < f.z1) return false;
        return true;
    };
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count) * 1.15f)));
    const float origin = -kSpacing * static_cast<float>(side - 1) / 2;
    int placed = 0;
    for (int i = 0; placed < count && i < side * side * 4; ++i) {
        const float x = origin + kSpacing * static_cast<float>(i % side);
        const float z = origin + kSpacing * static_cast<float>(i / side);
        if (!free(x, z)) continue;
        level["objects"].push_back(
            {{"template", "templates/soldier.json"},
             {"name", "Crowd " + std::to_string(placed)},
             {"position", {x, 0, z}},
             {"overrides",
              {{{"type", "Controller"}, {"enabled", true}}, {{"type", "InventoryManager"}, {"enabled", true}}}}});
        ++placed;
    }
    const std::string path = "levels/crowd_" + std::to_string(count) + ".json";
    std::ofstream(root / path) << level.dump();
    return path;
}

// A copy of the demo assets in a scratch folder, shared by the benchmarks of one run.
const fs::path& scratchAssets() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("fennick-crowd-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(fs::path(FENNICK_SOURCE_DIR) / "assets", dir, fs::copy_options::recursive);
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("fennick-crowd-bench-" + std::to_string(::getpid()))); });
        return dir;
    }();
    return root;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void advance(P::Runtime& runtime, bool walking) {
    P::InputState& input = runtime.input();
    input.beginFrame();
    input.setKey(P::KeyCode::W, walking);
    input.setAxis("Mouse X", walking ? kTurn : 0);
    runtime.frame(kFrameTime);
    runtime.log().takeFrame();  // as the runner does; the log would grow otherwise
}

// The timed frames on their own, for profilers (valgrind --toggle-collect=*measuredFrame*).
[[gnu::noinline]] void measuredFrame(P::Runtime& runtime, bool walking) { advance(runtime, walking); }

using Copies = std::vector<Halvenmark::Fennick::Scripts::Controller*>;

// The crowd level of `count` copies loaded and warmed up; null (and the state skipped) on an error.
std::unique_ptr<P::Runtime> startCrowd(benchmark::State& state, int count, bool walking, Copies& copies) {
    const fs::path& root = scratchAssets();
    const std::string level = writeCrowdLevel(root, count);
    P::RuntimeOptions options;
    options.assetsRoot = root;
    auto runtime = std::make_unique<P::Runtime>(options);
    if (auto error = runtime->loadLevel(level)) {
        state.SkipWithError(error->format().c_str());
        return nullptr;
    }
    // Every copy is the active character, as the game manager makes one of its own: all read the input.
    for (auto* c : runtime->scene()->findObjectsOfType<Halvenmark::Fennick::Scripts::Controller>())
        if (c->object().name().rfind("Crowd ", 0) == 0) {
            c->ActiveCharacter = true;
            copies.push_back(c);
        }
    for (int i = 0; i < kWarmUpFrames; ++i) advance(*runtime, walking);
    return runtime;
}

void runCrowd(benchmark::State& state, bool walking) {
    Copies copies;
    auto runtime = startCrowd(state, static_cast<int>(state.range(0)), walking, copies);
    if (!runtime) return;
    std::vector<P::Vec3> start;
    for (auto* c : copies) start.push_back(c->transform().position());
    for (auto _ : state) measuredFrame(*runtime, walking);
    // How far the copies got per second (path length is more, as they circle).
    double travelled = 0, lowest = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        travelled += glm::distance(start[i], copies[i]->transform().position());
        lowest = std::min<double>(lowest, copies[i]->transform().position().y);
    }
    state.counters["displacement"] = copies.empty() ? 0 : travelled / static_cast<double>(copies.size());
    state.counters["enabled"] = static_cast<double>(
        std::count_if(copies.begin(), copies.end(), [](const auto* c) { return c->isActiveAndEnabled(); }));
    state.counters["lowest_y"] = lowest;
    state.counters["characters"] = static_cast<double>(copies.size());
    state.counters["per_character"] = benchmark::Counter(
        static_cast<double>(copies.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["errors"] = static_cast<double>(runtime->log().count(P::LogLevel::Error));
    // What went wrong, once per message: a counter alone does not say.
    std::vector<std::string> seen;
    for (const P::LogEntry& e : runtime->log().history())
        if (e.level == P::LogLevel::Error && std::find(seen.begin(), seen.end(), e.message) == seen.end()) {
            seen.push_back(e.message);
            std::fprintf(stderr, "%s/%lld error: %s (%s)\n", walking ? "walking" : "standing",
                         static_cast<long long>(state.range(0)), e.message.c_str(), e.context.c_str());
        }
}

void BM_CrowdStanding(benchmark::State& state) { runCrowd(state, false); }
void BM_CrowdWalking(benchmark::State& state) { runCrowd(state, true); }

constexpr int kSampleFrames = 600;

void BM_CrowdWalkingLong(benchmark::State& state) {
    Copies copies;
    auto runtime = startCrowd(state, static_cast<int>(state.range(0)), true, copies);
    if (!runtime) return;
    const double first = residentMegabytes();
    double peak = first;
    std::int64_t frame = 0;
    for (auto _ : state) {
        measuredFrame(*runtime, true);
        if (++frame % kSampleFrames != 0) continue;
        state.PauseTiming();
        const double now = residentMegabytes();
        peak = std::max(peak, now);
        std::fprintf(stderr, "frame %lld rss_mb %.1f\n", static_cast<long long>(frame), now);
        state.ResumeTiming();
    }
    state.counters["rss_first_mb"] = first;
    state.counters["rss_peak_mb"] = peak;
    state.counters["rss_last_mb"] = residentMegabytes();
    state.counters["per_character"] = benchmark::Counter(
        static_cast<double>(copies.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Registered only when asked for: it runs for minutes.
[[maybe_unused]] const bool longRunRegistered = [] {
    const char* frames = std::getenv("FENNICK_CROWD_LONG_FRAMES");
    if (!frames || std::atoi(frames) <= 0) return false;
    benchmark::RegisterBenchmark("BM_CrowdWalkingLong", BM_CrowdWalkingLong)
        ->Arg(1000)
        ->Iterations(std::atoi(frames))
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK(BM_CrowdStanding)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdWalking)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

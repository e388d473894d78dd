// Level flow and minimap costs: the minimap's frame with N blips, the choice
// of a spawn point among 8 zones with 16 players, and a scene change (unload,
// load, navigation mesh read from its cache, first frame) of the demo level.

#include "character/controller.hpp"
#include "match/arena_helper.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace P = Halvenmark::Fennick::Platform;
namespace S = Halvenmark::Fennick::Scripts;
namespace fs = std::filesystem;

namespace {

// ---- Minimap --------------------------------------------------------------------------------

struct MinimapScene {
    // The raw pointers below lead into this runtime's scene, so they are valid only while the
    // fixture holds the runtime.
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    S::GameManager* gm = nullptr;
    S::UIManager* ui = nullptr;
    P::Transform* player = nullptr;
    // Each pair ties an owner in the world to its image on the map; frame() hands both halves to
    // SetBlip.
    std::vector<std::pair<P::Transform*, P::TextureImage*>> blips;

    explicit MinimapScene(int count) {
        scene = &runtime.newEmptyScene("minimap");
        gm = scene->createObject("Game Manager")->addComponent<S::GameManager>();
        gm->useMinimap = true;
        gm->blipsAreAlwaysVisible = true;
        gm->scaleBlipsByDistance = true;
        // The texture is built in memory and registered under this name, so no image file has to
        // be read for it.
        gm->mapTexture = runtime.assets().add("ui/map.png", std::make_unique<P::Texture>());
        P::SceneObject* example = P::createInterfaceObject(*scene, "Map Example");
        example->addComponent<P::Canvas>()->renderMode = P::CanvasMode::WorldSpace;
        // The cast is unchecked and relies on createInterfaceObject giving its objects a
        // RectangleTransform.
        auto& ert = static_cast<P::RectangleTransform&>(example->transform());
        ert.sizeDelta = P::Vec2(100, 100);
        // A quarter turn about x lays the 100 x 100 rectangle flat in the xz plane, the plane in
        // which the player and the blip owners are placed.
        ert.setRotation(P::fromEuler(90, 0, 0));
        gm->mapExample = example->addComponent<P::TextureImage>();
        P::SceneObject* canvas = P::createInterfaceObject(*scene, "Interface");
        canvas->addComponent<P::Canvas>();
        ui = canvas->addComponent<S::UIManager>();
        P::SceneObject* mask = P::createInterfaceObject(*scene, "Mask", &canvas->transform());
        static_cast<P::RectangleTransform&>(mask->transform()).sizeDelta = P::Vec2(200, 200);
        ui->CharacterUI.mapMask = mask->addComponent<P::TextureImage>();
        player = &scene->createObject("Player")->transform();
        // Running a frame here keeps whatever the components do in their first frame out of the
        // timed loop.
        runtime.frame(1.0f / 60);
        P::Random& rng = scene->random();
        for (int i = 0; i < count; ++i) {
            P::Transform* owner = &scene->createObject("Owner")->transform();
            owner->setPosition(P::Vec3(rng.range(-60.0f, 60.0f), 0, rng.range(-60.0f, 60.0f)));
            owner->setRotation(P::fromEuler(0, rng.range(0.0f, 360.0f), 0));
            auto* image = P::createInterfaceObject(*scene, "Blip", &mask->transform())->addComponent<P::TextureImage>();
            blips.emplace_back(owner, image);
        }
    }

    // Moves the player on a circle of radius 20 and then calls the UI directly, without running an
    // engine frame, so the figure holds only the minimap work. With t growing by 0.016 a call, one
    // circle takes about 393 calls and one full turn of the heading 750.
    void frame(float t) {
        player->setPosition(P::Vec3(std::sin(t) * 20, 0, std::cos(t) * 20));
        player->setRotation(P::fromEuler(0, t * 30, 0));
        ui->PlaceAndRotateMinimap(player, player, 1, true);
        // Even indices ask for position only and odd ones for rotation too, so 10 blips give five
        // of each kind.
        for (std::size_t i = 0; i < blips.size(); ++i)
            ui->SetBlip(*blips[i].first, blips[i].second, i % 2 ? "positionAndRotation" : "positionOnly");
    }
};

void BM_MinimapFrame(benchmark::State& state) {
    MinimapScene m(static_cast<int>(state.range(0)));
    float t = 0;
    for (auto _ : state) {
        m.frame(t += 0.016f);
        benchmark::ClobberMemory();
    }
    // Items are frames times blips, so the rate reads as blips per second: 1,000 iterations with
    // 100 blips count as 100,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MinimapFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ---- Spawn points ---------------------------------------------------------------------------

void BM_SpawnPointChoice(benchmark::State& state) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene("arena");
    P::SceneObject* ground = scene.createObject("Ground");
    // The box is 1 high, so its centre at -0.5 puts the top face at y = 0, the height of the
    // players.
    ground->transform().setPosition(P::Vec3(0, -0.5f, 0));
    ground->addComponent<P::BoxCollider>()->setSize(P::Vec3(200, 1, 200));
    std::vector<S::SpawnZone*> zones;
    for (int i = 0; i < 8; ++i) {
        P::SceneObject* z = scene.createObject("Zone");
        // 0.785 is about pi / 4, which sets the eight zones 45 degrees apart on a circle of radius
        // 40; zone 2 lies near (0, 3, 40).
        z->transform().setPosition(P::Vec3(std::cos(i * 0.785f) * 40, 3, std::sin(i * 0.785f) * 40));
        z->transform().setLocalScale(P::Vec3(8, 1, 8));
        zones.push_back(z->addComponent<S::SpawnZone>());
    }
    std::vector<S::Controller*> players;
    for (int i = 0; i < 16; ++i) {
        P::SceneObject* o = scene.createObject("Player");
        // The object is made inactive before its Controller is added, so the component is never
        // attached to an active object.
        o->setActive(false);
        // Half of them crowd the zones, so some zones need all five tries.
        const float r = i % 2 ? 40.0f : 15.0f;
        o->transform().setPosition(P::Vec3(std::cos(i * 0.39f) * r, 0, std::sin(i * 0.39f) * r));
        players.push_back(o->addComponent<S::Controller>());
    }
    runtime.frame(1.0f / 60);
    for (auto _ : state) {
        // The index is reset on each pass, so no choice starts from the one left by the choice
        // before.
        int index = -1;
        benchmark::DoNotOptimize(S::ArenaHelper::SpawnPoint(zones, players, nullptr, index));
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_SpawnPointChoice)->Unit(benchmark::kMicrosecond);

// ---- Scene change ---------------------------------------------------------------------------

// A scratch assets folder: a copy of the project's assets, the demo level with its mesh cache on or off.
struct CachedDemo {
    fs::path root;
    explicit CachedDemo(bool cache) {
        root = fs::temp_directory_path() / ("fennick-flow-bench-" + std::to_string(::getpid()));
        // The name holds only the process id, so a folder left by an earlier process with the same
        // id is cleared first.
        fs::remove_all(root);
        fs::create_directories(root / "levels");
        const fs::path assets = fs::path(FENNICK_SOURCE_DIR) / "assets";
        // The levels folder is left out and gets just the two files written below, so a mesh cache
        // lying in the project's own folder cannot be mistaken for one written by this run.
        for (const auto& entry : fs::directory_iterator(assets))
            if (entry.path().filename() != "levels")
                fs::copy(entry.path(), root / entry.path().filename(), fs::copy_options::recursive);
        std::ifstream in(assets / "levels" / "demo.json");
        nlohmann::json level = nlohmann::json::parse(in);
        level["settings"]["navigation"]["cache"] = cache;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a level is loaded from it.
        std::ofstream(root / "levels" / "demo.json") << level.dump();
        std::ofstream(root / "levels" / "menu.json") << R"({"objects": [{"name": "Menu"}]})";
    }
    ~CachedDemo() { fs::remove_all(root); }
};

void loadOrDie(P::Runtime& runtime, const std::string& level) {
    if (auto error = runtime.loadLevel(level)) {
        std::fprintf(stderr, "%s\n", error->format().c_str());
        std::abort();
    }
}

void BM_SceneChange(benchmark::State& state) {
    const bool cache = state.range(0) != 0;
    // Declared before the runtime and so destroyed after it: the folder stays in place as long as
    // the runtime exists.
    CachedDemo demo(cache);
    P::RuntimeOptions options;
    options.assetsRoot = demo.root;
    P::Runtime runtime(options);
    P::Vec3 hit;
    // The first load bakes the mesh and writes the cache.
    loadOrDie(runtime, "levels/demo.json");
    P::Navigation::samplePosition(*runtime.scene(), P::Vec3(0), 5, hit);
    // Without this check the run with argument 1 could time fresh bakes under the name of cached
    // loads.
    if (cache && !fs::exists(demo.root / "levels" / "demo.json.navmesh")) {
        state.SkipWithError("the navigation mesh cache was not written");
        return;
    }
    for (auto _ : state) {
        // Unload the demo for the menu, then load it again with its mesh from the cache
        // and run its first frame (the characters are placed before it).
        loadOrDie(runtime, "levels/menu.json");
        loadOrDie(runtime, "levels/demo.json");
        benchmark::DoNotOptimize(P::Navigation::samplePosition(*runtime.scene(), P::Vec3(0), 5, hit));
        runtime.frame(1.0f / 60);
    }
}
// Argument 1: the mesh from its cache; 0: baked anew at every load, for comparison.
BENCHMARK(BM_SceneChange)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

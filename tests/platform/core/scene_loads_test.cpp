// Scene loads: the assets' build list that names and indexes reach, and what
// of a level does not outlive it.

#include "platform/engine.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvenmark::Fennick::Platform;

namespace {

constexpr float kDt = 1.0f / 60;

class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.write("levels/menu.json", R"({"objects": [{"name": "Menu"}]})");
        assets.write("levels/yard.json", R"({"objects": [{"name": "Yard"}]})");
    }
    Halvenmark::Fennick::Testing::TempAssets assets{"fennick-scene-load-test"};
};

// A runtime made on an assets folder knows its build list, whichever front end made it.
TEST_F(SceneLoadTest, BuildListComesWithTheAssetsAndBadListsAreNamed) {
    const struct {
        const char* name;
        const char* file;  // nullptr: no build list at all
        std::vector<std::string> scenes;
        const char* error;  // what the logged error names, or nullptr for none
    } cases[] = {
        {"a list", R"({"scenes": ["levels/menu.json", "levels/yard.json"]})", {"levels/menu.json", "levels/yard.json"},
         nullptr},
        {"no list", nullptr, {}, nullptr},
        {"not an object", R"(["levels/menu.json"])", {}, "build.json"},
        {"scenes not a list", R"({"scenes": "levels/menu.json"})", {}, "build.json: /scenes: "},
        {"an entry not a path", R"({"scenes": ["levels/menu.json", 3]})", {}, "build.json: /scenes/1: "},
        {"broken text", R"({"scenes": [)", {}, "build.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(assets.root() / "build.json");
        if (c.file) assets.write("build.json", c.file);
        Runtime runtime{assets.options()};
        EXPECT_EQ(runtime.app().buildScenes(), c.scenes);
        EXPECT_EQ(runtime.log().count(LogLevel::Error), c.error ? 1 : 0);
        if (c.error) {
            ASSERT_FALSE(runtime.log().history().empty());
            EXPECT_NE(runtime.log().history().back().message.find(c.error), std::string::npos)
                << runtime.log().history().back().message;
        }
    }
}

TEST_F(SceneLoadTest, SceneNamesAndIndexesResolveThroughTheBuildList) {
    assets.write("build.json", R"({"scenes": ["levels/menu.json", "levels/yard.json"]})");
    Runtime runtime{assets.options()};
    ASSERT_FALSE(runtime.loadLevel("levels/menu.json"));
    EXPECT_EQ(runtime.scene()->buildIndex(), 0);
    runtime.app().loadScene("yard");
    runtime.frame(kDt);
    EXPECT_EQ(runtime.scene()->path(), "levels/yard.json");
    EXPECT_EQ(runtime.scene()->buildIndex(), 1);
    runtime.app().loadScene(0);
    runtime.frame(kDt);
    EXPECT_EQ(runtime.scene()->path(), "levels/menu.json");
    EXPECT_EQ(runtime.log().count(LogLevel::Error), 0);
}

// A level paused (time scale 0, sound paused) and then restarted or left runs
// and sounds again: nothing of a level outlives its load.
TEST_F(SceneLoadTest, PauseDoesNotOutliveTheLevel) {
    assets.write("build.json", R"({"scenes": ["levels/menu.json", "levels/yard.json"]})");
    Runtime runtime{assets.options()};
    ASSERT_FALSE(runtime.loadLevel("levels/yard.json"));
    const struct {
        const char* name;
        void (*load)(Application&);
    } cases[] = {
        {"restart by index", [](Application& a) { a.loadScene(1); }},
        {"reload", [](Application& a) { a.reloadActiveScene(); }},
        {"another scene by name", [](Application& a) { a.loadScene("menu"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runtime.time().timeScale = 0;
        runtime.app().audioPaused = true;
        runtime.frame(kDt);
        EXPECT_EQ(runtime.time().deltaTime, 0) << "paused";
        const int loads = runtime.sceneLoads();
        c.load(runtime.app());
        runtime.frame(kDt);
        ASSERT_EQ(runtime.sceneLoads(), loads + 1);
        EXPECT_EQ(runtime.time().timeScale, 1);
        EXPECT_FALSE(runtime.app().audioPaused);
        runtime.frame(kDt);
        EXPECT_FLOAT_EQ(runtime.time().deltaTime, kDt) << "the new level runs";
    }
}

}  // namespace

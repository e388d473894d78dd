// What the engine systems refuse of a level as it loads: settings beyond their
// limits, geometry the navigation bake cannot take, stacked colliders and too
// many objects; each with the file and the place, and nothing left built.

#include "platform/engine.hpp"
#include "platform/level_file.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::TempAssets;

namespace {

Json box(const std::string& name, Vec3 at, Vec3 size, bool body = false) {
    Json components = Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}}}}});
    if (body) components.push_back({{"type", "RigidBody"}});
    return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", components}};
}
const Json kAgent = {{"name", "Walker"}, {"components", Json::array({{{"type", "PathAgent"}}})}};

Json level(Json settings, Json objects) {
    Json l = {{"objects", std::move(objects)}};
    if (!settings.is_null()) l["settings"] = std::move(settings);
    return l;
}

TEST(LevelChecks, RefusedWithFileAndPlace) {
    const Json ground = box("Ground", {0, 0, 0}, {40, 1, 40});
    Json stacked = Json::array();
    for (int i = 0; i < 150; ++i) stacked.push_back(box("Crate", {0, 1, 0}, {1, 1, 1}, true));
    const struct {
        const char* what;
        Json file;
        std::string place, message;
    } cases[] = {
        {"settings of another kind", level(3, {ground}), "/settings", "expected an object of settings sections"},
        {"physics of another kind", level({{"physics", "x"}}, {ground}), "/settings/physics", "expected an object"},
        {"huge gravity", level({{"physics", {{"gravity", {0, -1e9, 0}}}}}, {ground}), "/settings/physics/gravity/1",
         "beyond the limit of 1000"},
        {"render entry", level({{"render", {{"ambient", "dark"}}}}, {ground}), "/settings/render/ambient", "colour"},
        {"cell larger than allowed", level({{"navigation", {{"cellSize", 256}}}}, {ground}),
         "/settings/navigation/cellSize", "outside 0.01 to 10"},
        {"agent too many cells tall", level({{"navigation", {{"cellSize", 0.01}, {"agentHeight", 20}}}}, {ground}),
         "/settings/navigation", "more than the limit of 255"},
        {"unknown bake layer", level({{"navigation", {{"layers", {"Defualt"}}}}}, {ground}),
         "/settings/navigation/layers/0", "did you mean \"Default\""},
        {"unknown navigation key", level({{"navigation", {{"radius", 1}}}}, {ground}), "/settings/navigation/radius",
         "agentRadius"},
        {"geometry beyond the tile limit", level(nullptr, {box("Road", {0, 0, 0}, {10, 1, 1e7}), kAgent}),
         "/objects/0 (\"Road\")", "tiles, more than the limit of 16384"},
        {"cell larger than the geometry", level({{"navigation", {{"cellSize", 10}}}}, {box("Step", {0, 0, 0}, {4, 1, 4}), kAgent}),
         "/objects/0 (\"Step\")", "larger than the walkable geometry"},
        {"stacked bodies", level(nullptr, stacked), "/objects/", "more than 10000 pairs of colliders overlap where a rigid body"},
    };
    TempAssets assets("fennick-level-checks");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        assets.write("levels/a.json", c.file.dump());
        Runtime runtime(assets.options());
        auto error = runtime.loadLevel("levels/a.json");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, "levels/a.json");
        EXPECT_EQ(error->place.substr(0, c.place.size()), c.place) << error->format();
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->format();
        EXPECT_EQ(runtime.scene(), nullptr);
    }
}

TEST(LevelChecks, SoundLevelsLoadAndUnknownSectionsWarn) {
    TempAssets assets("fennick-level-checks");
    assets.write("levels/a.json",
                 level({{"navigation", {{"agentRadius", 0.4}, {"cellSize", 0.2}, {"layers", {"Default"}}}},
                        {"physics", {{"gravity", {0, -9.81, 0}}}},
                        {"weather", {{"rain", true}}}},
                       {box("Ground", {0, 0, 0}, {40, 1, 40}), box("Crate", {0, 1, 0}, {1, 1, 1}, true), kAgent})
                     .dump());
    Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    ASSERT_FALSE(error) << error->format();
    EXPECT_TRUE(runtime.log().contains("/settings/weather: unknown settings section \"weather\"", LogLevel::Warning));
}

// A file builds at most so many objects, counting those of the templates it
// copies, and stops as soon as it would build more.
TEST(LevelChecks, ObjectsOfAFileAreCounted) {
    TempAssets assets("fennick-level-checks");
    Json crowd = {{"name", "Crowd"}, {"children", Json::array()}};
    for (int i = 0; i < 1023; ++i) crowd["children"].push_back({{"name", "Someone"}});
    assets.write("templates/crowd.json", Json{{"objects", {crowd}}}.dump());
    Json objects = Json::array();
    for (std::size_t i = 0; i <= kMaxFileObjects / 1024; ++i) objects.push_back({{"template", "templates/crowd.json"}});
    assets.write("levels/a.json", Json{{"objects", objects}}.dump());
    Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->place, "/objects/" + std::to_string(kMaxFileObjects / 1024) + "/template");
    EXPECT_NE(error->message.find("more than the limit of 65536 objects"), std::string::npos) << error->format();
}

}  // namespace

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

// Writes small JSON levels into a temporary assets folder, loads them with a fresh Runtime and
// checks the error that loadLevel returns. The helpers put a level together from boxes, an agent
// and an optional settings section; the tests vary one thing at a time in it. An error is judged
// by its file, its place, which is a path into the JSON, and a part of its message. Levels that
// must load are tested beside the refused ones, to show where the limits stop.
Json box(const std::string& name, Vec3 at, Vec3 size, bool body = false) {
    Json components = Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}}}}});
    if (body) components.push_back({{"type", "RigidBody"}});
    return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", components}};
}
// Stands in the levels whose geometry the navigation bake refuses, and in the sound level that it
// accepts.
const Json kAgent = {{"name", "Walker"}, {"components", Json::array({{{"type", "PathAgent"}}})}};

// A null for settings leaves the section out altogether, while another value, even a plain number,
// is written as it is. That is how a test can give settings of the wrong kind.
Json level(Json settings, Json objects) {
    // nlohmann's JSON turns a braced list of pairs that begin with a string into an object, so
    // this is {"objects": ...} and not an array.
    Json l = {{"objects", std::move(objects)}};
    if (!settings.is_null()) l["settings"] = std::move(settings);
    return l;
}

TEST(LevelChecks, RefusedWithFileAndPlace) {
    const Json ground = box("Ground", {0, 0, 0}, {40, 1, 40});
    Json stacked = Json::array();
    // All crates share one spot, so each overlaps each other one: 150 * 149 / 2 = 11175 pairs,
    // above the limit of 10000. 142 crates would be the fewest to pass it, with 10011.
    for (int i = 0; i < 150; ++i) stacked.push_back(box("Crate", {0, 1, 0}, {1, 1, 1}, true));
    // The place is matched as a prefix and the message as a part. The stacked case can therefore
    // give just "/objects/", without fixing which crate is named. An index at the end of a place,
    // as in gravity/1, points into an array: there the y value. Where two values clash only
    // together, as cell size and agent height do, the place is the section and not one key.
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
    // The same path is overwritten for each case, and the runtime is new each time, so the null
    // scene checked at the end of a turn belongs to this load alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        assets.write("levels/a.json", c.file.dump());
        Runtime runtime(assets.options());
        auto error = runtime.loadLevel("levels/a.json");
        // Has to be an ASSERT, since the lines below read through error. A failure ends the whole
        // test, and the remaining cases do not run.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, "levels/a.json");
        // substr cuts to what is there, so a place shorter than expected fails the comparison and
        // does not throw.
        EXPECT_EQ(error->place.substr(0, c.place.size()), c.place) << error->format();
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->format();
        EXPECT_EQ(runtime.scene(), nullptr);
    }
}

// Shapes and bodies the physics world would refuse when they are enabled are
// refused where the file gives them, so the level does not run without them.
TEST(LevelChecks, PhysicsFieldsTheWorldCannotTake) {
    // The field is the rest of the path below "fields". For an array it carries the index: size/1
    // is the -2 in {1, -2, 1}.
    const struct {
        const char* type;
        Json fields;
        std::string field, message;
    } cases[] = {
        {"BoxCollider", {{"size", {1, -2, 1}}}, "size/1", "a box's size must be 0 or more, got -2.0"},
        {"SphereCollider", {{"radius", -0.5}}, "radius", "\"radius\" must be 0 or more"},
        {"CapsuleCollider", {{"direction", 3}}, "direction", "expected an axis 0 (x), 1 (y) or 2 (z), got 3"},
        {"CapsuleCollider", {{"direction", -1}}, "direction", "got -1"},
        {"CapsuleCollider", {{"height", -1}}, "height", "\"height\" must be 0 or more"},
        {"RigidBody", {{"angularDrag", -1}}, "angularDrag", "must be 0 or more"},
        {"CapsuleMover", {{"radius", 0}}, "radius", "\"radius\" must be more than 0, got 0.0"},
        {"CapsuleMover", {{"slopeLimit", 200}}, "slopeLimit", "must be 180 or less"},
        {"CapsuleMover", {{"skinWidth", -0.1}}, "skinWidth", "must be 0 or more"},
    };
    TempAssets assets("fennick-level-checks");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.field);
        // One object with one component keeps the front of the place constant, so here it can be
        // compared whole, not just as a prefix.
        const Json object = {{"name", "Thing"},
                             {"components", Json::array({{{"type", c.type}, {"fields", c.fields}}})}};
        assets.write("levels/a.json", level(nullptr, {object}).dump());
        Runtime runtime(assets.options());
        auto error = runtime.loadLevel("levels/a.json");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->place, "/objects/0/components/0/fields/" + c.field) << error->format();
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->format();
        EXPECT_EQ(runtime.scene(), nullptr);
    }
    // A joint's axis, on a body linked to another.
    const Json body = {{"type", "RigidBody"}};
    // The body is listed before the joint, which makes the joint components/1 in the expected
    // place. Its connectedBody names the other object by id: ref 1 is "Thigh".
    const Json joint = {{"name", "Shin"},
                        {"id", 2},
                        {"components", Json::array({body, {{"type", "Joint"},
                                                           {"fields", {{"connectedBody", {{"ref", 1}}}, {"axis", {0, 0, 0}}}}}})}};
    assets.write("levels/a.json", level(nullptr, {{{"name", "Thigh"}, {"id", 1}, {"components", {body}}}, joint}).dump());
    Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    ASSERT_TRUE(error);
    // format() joins file, place and message with colons; this is the one case that pins the
    // complete text.
    EXPECT_EQ(error->format(), "levels/a.json: /objects/1/components/1/fields/axis: a joint's axis must not be zero");
}

TEST(LevelChecks, SoundLevelsLoadAndUnknownSectionsWarn) {
    TempAssets assets("fennick-level-checks");
    // An unknown section such as "weather" only warns and the level still loads, whereas an
    // unknown key inside a known section, like navigation's "radius" above, is refused.
    assets.write("levels/a.json",
                 level({{"navigation", {{"agentRadius", 0.4}, {"cellSize", 0.2}, {"layers", {"Default"}}}},
                        {"physics", {{"gravity", {0, -9.81, 0}}}},
                        {"weather", {{"rain", true}}}},
                       {box("Ground", {0, 0, 0}, {40, 1, 40}), box("Crate", {0, 1, 0}, {1, 1, 1}, true), kAgent})
                     .dump());
    Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    // The streamed text is evaluated only when the check fails, that is when there is an error to
    // format.
    ASSERT_FALSE(error) << error->format();
    EXPECT_TRUE(runtime.log().contains("/settings/weather: unknown settings section \"weather\"", LogLevel::Warning));
}

// Hit volumes around a character's capsule overlap by design: triggers hold no
// contact data, so a crowd of them on moving bodies is not a stack.
TEST(LevelChecks, TriggersOnBodiesAreNoStack) {
    Json crowd = Json::array();
    for (int i = 0; i < 150; ++i) {
        Json volume = box("Volume", {0, 1, 0}, {1, 1, 1}, true);
        // Index 0 is the collider, because box() puts it first and the body after it. The flag is
        // the only difference in kind from the stacked crates: the same 11175 overlapping pairs,
        // but accepted.
        volume["components"][0]["fields"]["isTrigger"] = true;
        crowd.push_back(volume);
    }
    TempAssets assets("fennick-level-checks");
    assets.write("levels/a.json", level(nullptr, crowd).dump());
    Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    EXPECT_FALSE(error) << error->format();
}

// A file builds at most so many objects, counting those of the templates it
// copies, and stops as soon as it would build more.
TEST(LevelChecks, ObjectsOfAFileAreCounted) {
    TempAssets assets("fennick-level-checks");
    Json crowd = {{"name", "Crowd"}, {"children", Json::array()}};
    // 1023 children and their parent make 1024 objects for each copy of the template.
    for (int i = 0; i < 1023; ++i) crowd["children"].push_back({{"name", "Someone"}});
    assets.write("templates/crowd.json", Json{{"objects", {crowd}}}.dump());
    Json objects = Json::array();
    // The <= adds one copy more than fits. With the limit of 65536, copies 0 to 63 fill it exactly
    // (64 * 1024), and copy 64 is the first to go over.
    for (std::size_t i = 0; i <= kMaxFileObjects / 1024; ++i) objects.push_back({{"template", "templates/crowd.json"}});
    assets.write("levels/a.json", Json{{"objects", objects}}.dump());
    Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    ASSERT_TRUE(error);
    // Holds as long as the limit is a multiple of 1024; otherwise the last copy that starts within
    // the limit would already exceed it.
    EXPECT_EQ(error->place, "/objects/" + std::to_string(kMaxFileObjects / 1024) + "/template");
    EXPECT_NE(error->message.find("more than the limit of 65536 objects"), std::string::npos) << error->format();
}

}  // namespace

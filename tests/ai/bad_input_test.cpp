// Enemy, waypoint and hit-volume data from level files: wrong kinds and
// dangling references are refused with the file and place; empty or short
// lists load and run in their sound form.

#include "../support/temp_assets.hpp"

#include "ai/enemy_controller.hpp"
#include "ai/movement_behavior.hpp"
#include "platform/engine.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Scripts::Testing {

namespace {

namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::TempAssets;

// Builds a whole level as JSON text, with the two arguments pasted in unquoted, so each must be a
// complete JSON value. Error places count from zero in the objects list: Floor is 0, Path is 1 and
// Guard is 2. References use the ids instead, 1 to 4, so {"ref": 4} means the bone.
std::string level(const std::string& enemyFields, const std::string& pathFields = R"({"points": []})") {
    return R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
      {"id": 1, "name": "Path", "components": [{"type": "MovementBehavior", "fields": )" + pathFields + R"(}],
       "children": [{"id": 2, "name": "Waypoint", "position": [3, 0, 3]}]},
      {"id": 3, "name": "Guard", "components": [{"type": "EnemyController", "fields": )" + enemyFields + R"(}],
       "children": [{"id": 4, "name": "Bone"}]}]})";
}

}  // namespace

// Each case breaks one field of a level that is otherwise sound. The references 99 and 42 dangle
// because the level's ids end at 4.
TEST(EnemyLevelData, WrongKindsAndDanglingReferencesNameTheFileAndPlace) {
    struct Case {
        const char* name;
        std::string file;
        const char* place;
    };
    const std::vector<Case> cases = {
        {"attacks not a list", level(R"({"Attacks": "oops"})"), "/objects/2/components/0/fields/Attacks"},
        {"attack kind unknown", level(R"({"Attacks": [{"AttackType": "Laser"}]})"),
         "/objects/2/components/0/fields/Attacks/0/AttackType"},
        {"bone not a reference", level(R"({"BodyParts": [7]})"), "/objects/2/components/0/fields/BodyParts/0"},
        {"patrol reference dangling", level(R"({"Behaviour": {"ref": 99}})"),
         "/objects/2/components/0/fields/Behaviour"},
        {"waypoint reference dangling", level("{}", R"({"points": [{"point": {"ref": 42}}]})"),
         "/objects/1/components/0/fields/points/0/point"},
        {"waypoint action unknown", level("{}", R"({"points": [{"point": {"ref": 2}, "action": "Jump"}]})"),
         "/objects/1/components/0/fields/points/0/action"},
        {"wait time a string", level("{}", R"({"points": [{"point": {"ref": 2}, "waitTime": "long"}]})"),
         "/objects/1/components/0/fields/points/0/waitTime"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempAssets assets("fennick-enemy-data");
        assets.write("levels/bad.json", k.file);
        P::Runtime runtime(assets.options());
        auto error = runtime.loadLevel("levels/bad.json");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, "levels/bad.json");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the reported place may go deeper than the expected one, but not elsewhere.
        EXPECT_EQ(error->place.rfind(k.place, 0), 0u) << error->format();
        // A refused level may leave no scene at all, but not one that already holds the guard.
        EXPECT_TRUE(!runtime.scene() || !runtime.scene()->find("Guard"));
    }
}

TEST(EnemyLevelData, EmptyAndShortListsRunInTheirSoundForm) {
    // No attacks, one bone of eleven (the rest missing), a patrol without
    // waypoints and one whose waypoint object is unset.
    for (const std::string path : {R"({"points": []})", R"({"points": [{"waitTime": 1}]})"}) {
        SCOPED_TRACE(path);
        TempAssets assets("fennick-enemy-data");
        assets.write("levels/short.json",
                     level(R"({"Attacks": [], "BodyParts": [{"ref": 4}], "Behaviour": {"ref": 1}})", path));
        P::Runtime runtime(assets.options());
        ASSERT_FALSE(runtime.loadLevel("levels/short.json"));
        // The load succeeds, yet the empty attack list is logged as an error, and the guard ends
        // up with one attack instead of none.
        EXPECT_TRUE(runtime.log().contains("[Attacks] of \"Guard\"", P::LogLevel::Error));
        auto* guard = runtime.scene()->findObjectOfType<EnemyController>();
        ASSERT_TRUE(guard);
        EXPECT_EQ(guard->Attacks.size(), 1u);
        const P::Vec3 start = guard->transform().position();
        for (int f = 0; f < 240; ++f) runtime.frame(1.0f / 60);
        // Exact equality is meant: in 240 frames, four seconds, the guard may not drift at all.
        EXPECT_EQ(guard->transform().position(), start);  // no patrol to walk: it stands
        // Without bones of a humanoid rig and without a dead-body template it vanishes.
        P::Ref<EnemyController> alive = guard;
        // The reference turns false once the enemy is destroyed, whereas the raw pointer would
        // dangle, so the check after these frames goes through the reference.
        guard->EnemyHealth = 0;
        for (int f = 0; f < 3; ++f) runtime.frame(1.0f / 60);
        EXPECT_FALSE(alive);
    }
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

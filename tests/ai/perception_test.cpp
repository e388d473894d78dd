// Perception: the sight test with its cones, window and obstacles; sight,
// hearing and weapon hits turning into warning and attack levels.

#include "enemy_fixture.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts::Testing {

namespace {

// A box between the eyes and the target, optionally with a surface.
enum class Between { Nothing, Wall, Cover, Grass };

// One row of the sight table: the inputs handed to AIHelper::CheckRaycast, then its three expected
// results.
struct SightCase {
    const char* name;
    P::Vec3 target;  // eyes at (0, 1.6, 0) looking along +z
    Between between;
    bool attack, inGrass;
    float distanceToSee, heightToSee;
    // Expected return value, then the two flags the check writes back. They vary separately: a
    // target can be direct and still not seen.
    bool seen, direct, obstacle;
};

}  // namespace

TEST_F(EnemyTest, SightCheckFollowsConesWindowAndObstacles) {
    P::Transform& eyes = scene->createObject("Eyes")->transform();
    eyes.setPosition({0, 1.6f, 0});
    P::Transform& target = scene->createObject("Target")->transform();
    const float d = 12;
    // A point 12 units away horizontally, whatever the pitch. Negative pitch raises it: -25 gives
    // 12 * tan(25°), about 5.6 above eye height.
    auto at = [&](float yaw, float pitch = 0) {
        return P::Vec3(std::sin(yaw * P::kDeg2Rad), -std::tan(pitch * P::kDeg2Rad), std::cos(yaw * P::kDeg2Rad)) * d +
               P::Vec3(0, 1.6f, 0);
    };
    // The check gets cone angles of 60 and 30, which count as full widths: 20° off is inside the
    // half-angle 30 but outside 15, so seen but not direct, and 40° is outside both. The last row
    // expects a target 12 away to be seen with a distanceToSee of 5, so that value is no plain
    // distance limit.
    const std::vector<SightCase> cases = {
        {"straight ahead", at(0), Between::Nothing, false, false, 30, 20, true, true, false},
        {"peripheral cone", at(20), Between::Nothing, false, false, 30, 20, true, false, false},
        {"outside both cones", at(40), Between::Nothing, false, false, 30, 20, false, false, false},
        {"above the window", at(0, -25), Between::Nothing, false, false, 30, 20, false, true, false},
        {"behind a wall", at(0), Between::Wall, false, false, 30, 20, false, false, true},
        {"behind cover", at(0), Between::Cover, false, false, 30, 20, true, true, false},
        {"grass hides from a patrol", at(0), Between::Grass, false, false, 30, 20, false, false, false},
        {"grass does not hide from an attacker", at(0), Between::Grass, true, false, 30, 20, true, true, false},
        {"watcher in grass sees nothing far", at(0), Between::Nothing, false, true, 30, 20, false, false, false},
        {"no sight range", at(0), Between::Nothing, false, false, 0, 20, false, true, false},
        {"window wider than the range", at(0, -40), Between::Nothing, false, false, 5, 100, true, true, false},
    };
    for (const SightCase& k : cases) {
        SCOPED_TRACE(k.name);
        target.setPosition(k.target);
        P::SceneObject* block = nullptr;
        if (k.between != Between::Nothing) {
            // Centred on the straight line from eyes to target, halfway along, so rows with a box
            // must use at(0).
            block = box("Between", {0, 1.6f, 6}, {4, 4, 0.5f});
            // A wall gets no Surface at all; that is what separates it from cover and grass here.
            if (k.between == Between::Cover || k.between == Between::Grass) {
                auto* s = block->addComponent<Surface>();
                s->Cover = k.between == Between::Cover;
                s->Grass = k.between == Between::Grass;
                if (s->Grass) block->getComponent<P::BoxCollider>()->setTrigger(true);
            }
        }
        step();
        // Reset for each row, so a flag left from the previous one cannot satisfy the
        // expectations.
        bool direct = false, obstacle = false;
        const bool seen =
            AIHelper::CheckRaycast(target, eyes, 60, 30, k.heightToSee, k.distanceToSee, k.attack, k.inGrass, direct,
                                   obstacle);
        EXPECT_EQ(seen, k.seen);
        EXPECT_EQ(direct, k.direct);
        EXPECT_EQ(obstacle, k.obstacle);
        if (block) scene->destroy(block);
        // Destruction is deferred; this frame lets the old box go before the next row places its
        // own.
        step();
    }
}

TEST_F(EnemyTest, CentralConeSpotsAtOnceAndThePeripheryTakesSeconds) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    // Straight ahead: both levels fill within a few frames and the fight begins.
    EnemyController* front = enemy({0, 0, 14}, 180, [](EnemyController& e) { e.peripheralHorizontalAngle = 60; });
    // 22 degrees off its view: outside the central cone, inside the peripheral one.
    EnemyController* side = enemy({6, 0, -12}, 0, [](EnemyController& e) {
        // Half-angles of 50 and 5, with the 22° offset between them.
        e.peripheralHorizontalAngle = 100;
        e.centralHorizontalAngle = 10;
    });
    ASSERT_TRUE(front && side);
    // Look from (6, 0, -12) to the player at the origin, then turn 22° away from that line.
    side->transform().setRotation(P::lookRotation(P::Vec3(-6, 0, 12)) * P::fromEuler(0, 22, 0));
    int frames = 0;
    // The size test comes first because Players stays empty until the enemy knows a player.
    // Running out of frames fails nothing here; the expectations below report it.
    while (!(front->Players.size() && front->playerOnNavMesh && front->Players[0].SeePlayer) && frames < 300) {
        step();
        ++frames;
    }
    step(6);
    EXPECT_TRUE(front->warning);
    EXPECT_TRUE(front->attack);
    EXPECT_EQ(front->State, AIHelper::EnemyStates::Attack);
    // Head and hips both seen: 2 s per level from the edge of the view.
    ASSERT_FALSE(side->Players.empty());
    const float before = side->Players[0].warningValue;
    step(60);
    // Sixty frames are one second, half of the two that fill a level.
    EXPECT_NEAR(side->Players[0].warningValue - before, 0.5f, 0.06f);
    EXPECT_EQ(side->State, AIHelper::EnemyStates::Waypoints);
}

TEST_F(EnemyTest, NoiseIsHeardUnlessAWallStandsBetween) {
    Controller* c = spawn({}, [](Controller& t) { t.IdleNoise = 22; });
    ASSERT_TRUE(c);
    // Both face away: only hearing can tell them.
    EnemyController* open = enemy({-8, 0, 8}, 315);
    EnemyController* walled = enemy({8, 0, 8}, 45);
    // Centred halfway between the player and the walled enemy, and turned so its long side crosses
    // that diagonal. The open enemy's line runs the other way and stays clear.
    box("Wall", {4, 1.5f, 4}, {0.5f, 3, 12}, 0)->transform().setRotation(P::fromEuler(0, -45, 0));
    ASSERT_TRUE(open && walled);
    untilPerceiving();
    step(30);
    ASSERT_FALSE(open->Players.empty());
    ASSERT_FALSE(walled->Players.empty());
    EXPECT_TRUE(open->Players[0].HearPlayer);
    const float w = open->Players[0].warningValue;
    step(30);
    // Thirty frames are half a second: 0.5 / 1.6 is about 0.31.
    EXPECT_NEAR(open->Players[0].warningValue - w, 0.5f / 1.6f, 0.03f);  // 1.6 s fills it
    EXPECT_FALSE(walled->Players[0].HearPlayer);
    EXPECT_FLOAT_EQ(walled->Players[0].warningValue, 0);
}

TEST_F(EnemyTest, WithoutStatesTheFirstSoundStartsTheFight) {
    Controller* c = spawn({}, [](Controller& t) { t.IdleNoise = 22; });
    ASSERT_TRUE(c);
    // Same place and noise as the open enemy of the hearing test, whose level climbs gradually;
    // here both levels must be full at once.
    EnemyController* e = enemy({-8, 0, 8}, 315, [](EnemyController& t) { t.UseStates = false; });
    ASSERT_TRUE(e);
    untilPerceiving();
    step(20);
    EXPECT_EQ(e->State, AIHelper::EnemyStates::Attack);
    EXPECT_FLOAT_EQ(e->Players[0].warningValue, 1);
    EXPECT_FLOAT_EQ(e->Players[0].attackValue, 1);
}

TEST_F(EnemyTest, WeaponHitsPushTheWarningLevelUp) {
    // Before the enemy knows any player a hit changes no level and breaks nothing.
    EnemyController* early = enemy({0, 0, -15}, 180);
    ASSERT_TRUE(early);
    step();
    // No player has been spawned yet, so Players has no entry for the hit to raise.
    early->GetShotFromWeapon(1.5f);
    EXPECT_FALSE(early->canReduceValue);
    step(3);

    Controller* c = spawn({0, 0, 0});
    ASSERT_TRUE(c);
    EnemyController* e = enemy({0, 0, -15}, 180);  // looks away from the player
    ASSERT_TRUE(e);
    untilPerceiving();
    ASSERT_FALSE(e->Players.empty());
    e->GetShotFromWeapon(0.4f);
    step();
    // From 0 the goal is 0.4, and each frame covers half the remaining gap: 0.2, then 0.3.
    EXPECT_NEAR(e->Players[0].warningValue, 0.2f, 1e-4);  // halfway toward old level + value
    step();
    EXPECT_NEAR(e->Players[0].warningValue, 0.3f, 1e-4);
    e->GetShotFromWeapon(0.8f);  // 0.3 + 0.8: fills it
    // Halving the gap toward 1.1 gives 0.7, 0.9, 1.0, so five frames are enough; the level stops
    // at 1.
    step(5);
    EXPECT_TRUE(e->warning);
    EXPECT_FLOAT_EQ(e->Players[0].warningValue, 1);
    EXPECT_EQ(e->State, AIHelper::EnemyStates::Warning);
}

TEST_F(EnemyTest, SmokeBlindsWhileItsVolumeOverlapsTheFirstHitVolume) {
    EnemyController* e = enemy({0, 0, 10});
    ASSERT_TRUE(e);
    step(2);
    P::SceneObject* smoke = box("Smoke", {0, 1, 10}, {4, 4, 4}, 13);
    // As a trigger the volume overlaps the enemy without pushing it.
    smoke->getComponent<P::BoxCollider>()->setTrigger(true);
    step(3);
    EXPECT_TRUE(e->InSmoke);
    scene->destroy(smoke);
    step(3);
    // The smoke vanishes instead of moving away, so the flag has to clear once the overlap is
    // gone.
    EXPECT_FALSE(e->InSmoke);
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

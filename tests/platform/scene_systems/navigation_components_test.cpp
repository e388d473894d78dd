// Navigation as components: the mesh from static colliders, agents walking
// around obstacles, off-mesh goals, carving, sampling.

#include "platform/engine.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "platform/physics_scene/colliders.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Halvenmark::Fennick::Platform;

// Tests navigation on a floor with one wall, built afresh for each test from box colliders. The
// agent tests set a destination, run frames at 30 per second and look at position, velocity and
// remaining distance; others ask Navigation directly for points and paths. Obstacles are then
// added to that floor, and since their cuts are taken up while frames run, the tests step the
// runtime before they check the mesh. The last tests cover when a moving obstacle cuts, and how
// many may cut at once.
class NavigationComponents : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene();
        // The top of the ground lies at y = 0 and its edges at 20 m from the centre, the numbers
        // the goals and sample points below rely on.
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        // A wall across the middle, open only at its east end (x > 8).
        box("Wall", {-6, 1, 0}, {28, 2, 1});
    }
    SceneObject* box(const std::string& name, Vec3 at, Vec3 size) {
        SceneObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    PathAgent* agent(Vec3 at) {
        SceneObject* o = scene->createObject("Agent");
        o->transform().setPosition(at);
        return o->addComponent<PathAgent>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(1.0f / 30);
    }
    Runtime runtime{RuntimeOptions{}};
    Scene* scene = nullptr;
};

TEST_F(NavigationComponents, SamplingNearAndFarFromTheMesh) {
    Vec3 hit;
    // The point hangs 1.5 m above the floor, within the search distance of 2. The next two are 30
    // m above it and 80 m past its edges, out of reach.
    ASSERT_TRUE(Navigation::samplePosition(*scene, {3, 1.5f, 5}, 2, hit));
    EXPECT_NEAR(hit.y, 0, 0.3f);
    EXPECT_FALSE(Navigation::samplePosition(*scene, {3, 30, 5}, 2, hit));
    EXPECT_FALSE(Navigation::samplePosition(*scene, {100, 0, 100}, 5, hit));
}

TEST_F(NavigationComponents, AgentWalksAroundTheWallToItsGoal) {
    PathAgent* a = agent({-5, 0, -5});
    a->speed = 6;
    a->refresh();
    ASSERT_TRUE(a->setDestination({-5, 0, 5}));
    float startRemaining = 0;
    frames(2);
    startRemaining = a->remainingDistance();
    // The straight line is 10 m, but it crosses the wall. Round the end at x = 8 the way is about
    // 28 m, and two frames at speed 6 take at most 0.4 m off it, so 20 separates the two clearly.
    EXPECT_GT(startRemaining, 20) << "the path goes round the wall's end";
    // 10 s at speed 6 would cover 60 m, about twice the path, which leaves time for speeding up
    // and braking.
    frames(300);
    Vec3 p = a->transform().position();
    // Height is left out, since only the spot on the floor matters here.
    EXPECT_LT(glm::distance(Vec3(p.x, 0, p.z), Vec3(-5, 0, 5)), 0.6f);
    EXPECT_EQ(a->velocity(), Vec3(0)) << "arrived";
}

TEST_F(NavigationComponents, OffMeshGoalGoesToTheNearestReachablePoint) {
    PathAgent* a = agent({0, 0, -5});
    // This goal is still above the ground, 0.1 m from its edge, but the mesh ends short of the
    // edge. The destination read back is the point moved onto the mesh.
    ASSERT_TRUE(a->setDestination({0, 0, -19.9f}));
    Vec3 d = a->destination();
    EXPECT_LT(glm::distance(d, Vec3(0, 0, -19.9f)), 1.0f);
    EXPECT_FALSE(a->setDestination({0, 0, -80})) << "beyond the search distance";
}

TEST_F(NavigationComponents, CarvedObstacleForcesADetourAndStoppedAgentsStandStill) {
    // A box obstacle closes the gap at the wall's end; the path gets longer or fails.
    std::vector<Vec3> before, after;
    ASSERT_EQ(Navigation::findPath(*scene, {-5, 0, -5}, {-5, 0, 5}, before), NavPathStatus::Complete);
    // Detached until its shape and size are set, so that it enters the scene with its final box.
    SceneObject* o = scene->newDetachedObject("Crate");
    o->transform().setPosition({14, 1, 0});
    auto* obstacle = o->addComponent<CarvingObstacle>();
    obstacle->shape = ObstacleShape::Box;
    // Centred at x = 14, it reaches from 7.5 to 20.5 and so overlaps both the wall's end at 8 and
    // the ground's edge at 20.
    obstacle->size = {13, 2, 3};
    scene->attach({o});
    PathAgent* a = agent({-5, 0, -5});
    frames(2);
    NavPathStatus s = Navigation::findPath(*scene, {-5, 0, -5}, {-5, 0, 5}, after);
    auto length = [](const std::vector<Vec3>& c) {
        float l = 0;
        // Starts at the second corner; a path of no or one corner has length 0.
        for (std::size_t i = 1; i < c.size(); ++i) l += glm::distance(c[i - 1], c[i]);
        return l;
    };
    EXPECT_TRUE(s == NavPathStatus::Partial || length(after) > length(before) + 2) << length(after);
    // The goal lies on the agent's own side of the wall, with nothing in between, so only
    // setStopped keeps it from walking.
    a->setDestination({5, 0, -5});
    a->setStopped(true);
    Vec3 start = a->transform().position();
    frames(30);
    EXPECT_EQ(a->velocity(), Vec3(0));
    EXPECT_LT(glm::distance(a->transform().position(), start), 0.05f);
}

// Walking obstacles let go of their cut and cut again once they stand still; others cut as they go.
TEST_F(NavigationComponents, MovingObstacleCutsOnlyOnceItStandsStill) {
    auto post = [&](const std::string& name, Vec3 at, bool onlyStationary) {
        SceneObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        auto* c = o->addComponent<CarvingObstacle>();
        c->carveOnlyStationary = onlyStationary;
        return c;
    };
    CarvingObstacle* walker = post("Walker", {-10, 1, 8}, true);
    CarvingObstacle* pusher = post("Pusher", {-10, 1, -8}, false);
    frames(2);
    EXPECT_TRUE(walker->isCarving()) << "a new obstacle cuts at once";
    EXPECT_TRUE(pusher->isCarving());
    for (int i = 0; i < 20; ++i) {
        // 0.2 m in each of 20 frames carries both posts 4 m, the walker from x = -10 to -6, where
        // the samples at the end look.
        for (CarvingObstacle* c : {walker, pusher}) c->transform().translate({0.2f, 0, 0}, Space::World);
        frames(1);
        EXPECT_FALSE(walker->isCarving()) << "frame " << i;
        EXPECT_TRUE(pusher->isCarving()) << "frame " << i;
    }
    frames(10);  // 0.33 s standing
    EXPECT_FALSE(walker->isCarving());
    // 20 frames or 0.67 s of standing by now. The walker must wait longer than 0.33 s but no
    // longer than this.
    frames(10);
    EXPECT_TRUE(walker->isCarving());
    Vec3 hit;
    // The small search distance of 0.2 keeps the sample from finding mesh beside the cut.
    EXPECT_FALSE(Navigation::samplePosition(*scene, {-6, 0, 8}, 0.2f, hit)) << "cut where it stands now";
    EXPECT_TRUE(Navigation::samplePosition(*scene, {-10, 0, 8}, 0.2f, hit)) << "and no longer where it stood";
}

// The level sets how many obstacles cut at once; one more is named in a warning and cuts when one goes.
TEST_F(NavigationComponents, ObstacleLimitIsALevelSettingAndRunningOutIsNamed) {
    scene->setSettings({{"navigation", {{"maxObstacles", 2}}}});
    std::vector<CarvingObstacle*> posts;
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = scene->createObject("Post " + std::to_string(i));
        o->transform().setPosition({-15.0f + 5 * static_cast<float>(i), 1, 10});
        posts.push_back(o->addComponent<CarvingObstacle>());
    }
    frames(2);
    EXPECT_TRUE(posts[0]->isCarving());
    EXPECT_TRUE(posts[1]->isCarving());
    EXPECT_FALSE(posts[2]->isCarving());
    // Two frames have run with the third post waiting, but it is reported once and not in each
    // frame.
    EXPECT_EQ(runtime.log().count(LogLevel::Warning), 1);
    EXPECT_TRUE(runtime.log().contains("Navigation obstacle \"Post 2\" does not cut the navigation mesh: the level "
                                       "allows 2 obstacles at once",
                                       LogLevel::Warning));
    // Frees one of the two places, which the waiting post takes without a further warning.
    scene->destroy(&posts[0]->object());
    frames(2);
    EXPECT_TRUE(posts[2]->isCarving());
    EXPECT_EQ(runtime.log().count(LogLevel::Warning), 1);

    // One value for each way to be wrong: not a number, below the range, not whole, above the
    // range.
    for (const Json& bad : {Json("many"), Json(0), Json(1.5), Json(70000)}) {
        Scene& other = runtime.newEmptyScene();
        other.setSettings({{"navigation", {{"maxObstacles", bad}}}});
        runtime.log().clearHistory();
        // The system reads its settings when it is first asked for. The history was cleared just
        // before, so the error found comes from this call.
        other.system<NavigationSystem>();
        EXPECT_TRUE(runtime.log().contains("/settings/navigation/maxObstacles: expected a whole number from 1 to 65535",
                                           LogLevel::Error))
            << bad.dump();
        // A refused value does not stop the system; it falls back to 1024.
        EXPECT_EQ(other.system<NavigationSystem>().buildSettings().maxObstacles, 1024);
    }
}

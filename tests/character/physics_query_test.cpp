// What the character's probes rely on from the physics queries: a downward
// ray that starts just inside a wall (the slope and forward probes start one
// or two units ahead of the hips) does not report that wall, so the probe
// finds the floor under it.

#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"

#include <gtest/gtest.h>

namespace P = Halvenmark::Fennick::Platform;

namespace {

class RayStartingInsideAWall : public ::testing::Test {
protected:
    void SetUp() override {
        P::Scene& scene = runtime.newEmptyScene();
        for (auto [name, at, size] : {std::tuple{"Floor", P::Vec3(0, -0.5f, 0), P::Vec3(20, 1, 20)},
                                      std::tuple{"Wall", P::Vec3(0, 2, 2.3f), P::Vec3(6, 4, 1)}}) {
            P::SceneObject* o = scene.createObject(name);
            o->transform().setPosition(at);
            o->addComponent<P::BoxCollider>()->setSize(size);
        }
        runtime.frame(1.0f / 60);
    }
    // Start points 5 mm to 10 cm inside the wall's near face (z = 1.8), hips high.
    template <class Cast>
    int wallReports(Cast&& cast) {
        int n = 0;
        for (float y = 0.9f; y < 1.1f; y += 0.01f)
            for (float z = 1.805f; z < 1.9f; z += 0.005f) {
                P::RaycastHitInfo hit;
                if (cast(P::Vec3(0, y, z), hit) && hit.collider && hit.collider->object().name() == "Wall") ++n;
            }
        return n;
    }
    P::Runtime runtime{P::RuntimeOptions{}};
};

TEST_F(RayStartingInsideAWall, FindsTheFloorNotTheWall) {
    P::Scene& scene = *runtime.scene();
    EXPECT_EQ(wallReports([&](P::Vec3 from, P::RaycastHitInfo& hit) {
                  return P::Physics::raycast(scene, from, -P::kUp, hit, 100);
              }),
              0);
}

}  // namespace

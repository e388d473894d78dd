// Tracers, timed removal and cases.

#include "weapons/weapon_fixture.hpp"

#include "projectiles/timed_removal.hpp"
#include "platform/render_scene/lines.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

// Drives tracers, timed removal and spent shell cases through simulated frames and checks when
// each leaves the scene. Tests hold the object in a P::Ref, which turns false once it is
// destroyed, so a false reference is the sign of removal. Time moves only through step, and waits
// given in seconds are divided by kDt to get a step count.
class ProjectileTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        armed({});
    }
    // Fires from a fresh muzzle object, then searches the scene, since the trail call's result is
    // not used here. The first match is returned, so an earlier tracer must be gone before the
    // next call; null means none was made.
    P::SceneObject* tracer(const P::Vec3& from, const P::Vec3& to) {
        P::SceneObject* muzzle = scene->createObject("Muzzle");
        muzzle->transform().setPosition(from);
        WeaponsHelper::CreateTrail(muzzle->transform(), to, nullptr);
        for (const auto& o : scene->objects())
            if (o->name() == "Tracer" && o->getComponent<FlyingProjectile>()) return o.get();
        return nullptr;
    }
};

TEST_F(ProjectileTest, TracerFliesToItsPointFadesAndGoes) {
    P::Ref<P::SceneObject> t = tracer(P::Vec3(0, 1, 0), P::Vec3(0, 1, 30));
    ASSERT_TRUE(t);
    auto* trail = t->getComponent<P::TrailRenderer>();
    ASSERT_TRUE(trail);
    EXPECT_FLOAT_EQ(trail->trailTime, 3);
    EXPECT_FLOAT_EQ(trail->startWidth, 0.3f);
    EXPECT_FALSE(trail->castShadows);
    EXPECT_TRUE(t->hideInHierarchy());
    // 30 units at 300 units per second take 0.1 s: three steps catch the flight under way, ten
    // more see it ended.
    step(3);
    EXPECT_GT(t->transform().position().z, 1.0f);
    EXPECT_LT(trail->startColor.a, 1.0f) << "the trail fades";
    step(10);
    EXPECT_FLOAT_EQ(t->transform().position().z, 30) << "300 units per second";
    // The trail lasts 3 s, so 3.1 s leaves a small margin.
    step(static_cast<int>(3.1f / kDt));
    EXPECT_FALSE(t) << "gone once its trail has run out";
}

TEST_F(ProjectileTest, TracerThatNeverLeavesTheMuzzleIsStillRemoved) {
    P::Ref<P::SceneObject> t = tracer(P::Vec3(2, 1, 2), P::Vec3(2, 1, 2));
    ASSERT_TRUE(t);
    step(static_cast<int>(3.2f / kDt));
    EXPECT_FALSE(t);
    // Nor does one whose flight cannot end outlive its limit.
    P::Ref<P::SceneObject> stuck = tracer(P::Vec3(0, 1, 0), P::Vec3(0, 1, 50));
    // With no speed the tracer cannot arrive, so only the lifetime limit can remove it.
    stuck->getComponent<FlyingProjectile>()->Speed = 0;
    step(static_cast<int>((FlyingProjectile::kTracerLifetime + 0.2f) / kDt));
    EXPECT_FALSE(stuck);
}

TEST_F(ProjectileTest, DestroyObjectRemovesAfterItsTime) {
    P::Ref<P::SceneObject> o = scene->createObject("Flash");
    o->addComponent<DestroyObject>()->DestroyTime = 0.5f;
    // 25 and then 35 steps in total lie on either side of the 0.5 s limit.
    step(25);
    EXPECT_TRUE(o);
    step(10);
    EXPECT_FALSE(o);
}

TEST_F(ProjectileTest, CaseFliesLandsWithASoundAndLiesStill) {
    P::LoadError error;
    P::SceneObject* shellTemplate = runtime.assets().loadTemplate("templates/effects/shell.json", error);
    ASSERT_TRUE(shellTemplate) << error.format();
    P::SceneObject* floor = scene->find("Floor");
    auto* surface = floor->addComponent<Surface>();
    surface->Material = runtime.assets().load<SurfaceParameters>("surfaces/metal.json", error);
    // The material was assigned after the component was added, so creation is run by hand with it
    // in place.
    surface->onCreate();

    P::SceneObject* point = scene->createObject("Shell Point");
    point->transform().setPosition(P::Vec3(0, 1.2f, 0));
    P::Ref<P::SceneObject> shell = scene->instantiate(*shellTemplate, point->transform().position(), P::identityQuat());
    shell->addComponent<ShellControll>()->ShellPoint = &point->transform();
    step();
    auto* trigger = shell->getComponents<P::BoxCollider>().back();
    EXPECT_TRUE(trigger->isTrigger);
    // The case mesh is a cylinder 0.024 high: fitted to it, then five times larger.
    EXPECT_NEAR(trigger->size.y, 0.024f * 5, 1e-4f);
    // Sounds from before this point are dropped, leaving the landing to be counted alone.
    heard.clear();
    step(90);
    EXPECT_EQ(heardCount("shell_drop"), 1);
    EXPECT_TRUE(shell->getComponent<P::RigidBody>()->isKinematic) << "lies still after landing";
    step(static_cast<int>(10.0f / kDt));
    EXPECT_FALSE(shell) << "removed 10 s after landing";
}

}  // namespace

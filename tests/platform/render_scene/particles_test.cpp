// Particle systems: emission and bursts over cycles, stop actions, motion,
// determinism, and what they draw.

#include "platform/render/render_frame.hpp"

#include "platform/engine.hpp"
#include "platform/render_scene/particles.hpp"
#include "platform/render_scene/scene_frame.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

// Drives ParticleSystem components through fixed frames of a sixtieth of a second and checks what
// is left alive, where it flies and what the scene hands to the renderer. The fixture owns one
// Runtime with one empty scene, and its helper configures a system on a detached object before
// attaching it, so the settings are in place when emission starts. Most tests then advance the
// whole runtime and read particle counts; the motion and seed tests emit by hand, to leave the
// emission clock out of it. The last test passes the scene through SceneFrameBuilder and reads the
// resulting batch.
constexpr float kDt = 1.0f / 60.0f;

class ParticlesTest : public ::testing::Test {
protected:
    ParticlesTest() : scene(runtime.newEmptyScene("Particles")) {}

    // A system set up before its creation calls (playOnEnable starts it at once).
    ParticleSystem* system(const std::string& name, void (*setUp)(ParticleSystem&)) {
        SceneObject* o = scene.newDetachedObject(name);
        auto* p = o->addComponent<ParticleSystem>();
        setUp(*p);
        scene.attach({o});
        return p;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(kDt);
    }

    Runtime runtime{RuntimeOptions{}};
    // Bound to a scene that the runtime makes, so runtime must stay declared above it: members are
    // initialised in declaration order, whatever the constructor's list says.
    Scene& scene;
};

TEST_F(ParticlesTest, EmissionRateAndLifetimeSetTheCount) {
    ParticleSystem* p = system("Smoke", [](ParticleSystem& s) {
        s.emissionRate = 33;
        s.startLifetime = 0.5f;
    });
    // 33 per second for 0.25 s makes 8.25, and only whole particles count, so 8. None has reached
    // its 0.5 s lifetime yet.
    frames(15);  // a quarter of a second
    EXPECT_EQ(p->particleCount(), 8);
    frames(45);
    EXPECT_NEAR(p->particleCount(), 33 * 0.5, 1) << "steady state: rate x lifetime";
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticlesTest, BurstsFireOncePerCycleAndLoopingRepeatsThem) {
    ParticleSystem* p = system("Sparks", [](ParticleSystem& s) {
        s.emissionRate = 0;
        s.duration = 0.5f;
        // Longer than the whole test, so no particle dies and the count is the plain sum of the
        // bursts.
        s.startLifetime = 10;
        s.bursts = {{0, 5}, {0.25f, 3}};
    });
    frames(1);
    EXPECT_EQ(p->particleCount(), 5);
    // 16 frames in all put the clock at 0.267 s, clearly past the burst at 0.25 s and not on its
    // edge, where rounding would decide.
    frames(15);
    EXPECT_EQ(p->particleCount(), 8);
    frames(15);  // the second cycle began at 0.5 s
    EXPECT_EQ(p->particleCount(), 13);
    // One long frame spanning a whole cycle still fires both bursts.
    runtime.frame(0.5f);
    // The long frame runs from 0.517 s to 1.017 s. It crosses the second cycle's late burst at
    // 0.75 s and the third cycle's first at 1.0 s: 13 + 3 + 5 = 21.
    EXPECT_EQ(p->particleCount(), 21);
}

TEST_F(ParticlesTest, StopActionsRunOnceTheLastParticleDies) {
    struct Case {
        ParticleStopAction action;
        bool active, exists;
    };
    for (const Case c : {Case{ParticleStopAction::None, true, true}, Case{ParticleStopAction::Disable, false, true},
                         Case{ParticleStopAction::Destroy, false, false}}) {
        const std::string name = "Puff " + std::string(enumName(c.action));
        SceneObject* o = scene.createObject(name);
        const Ref<SceneObject> ref(o);
        auto* p = o->addComponent<ParticleSystem>();
        p->looping = false;
        p->duration = 0.2f;
        p->startLifetime = 0.3f;
        p->emissionRate = 50;
        p->stopAction = c.action;
        // The object is already in the scene when the fields are written, so play() comes after
        // them to run the cycle with these values.
        p->play();
        frames(18);  // 0.3 s: emission ended, the last particles still live
        EXPECT_FALSE(p->isPlaying()) << name;
        EXPECT_TRUE(p->isAlive()) << name;
        EXPECT_TRUE(o->activeSelf()) << name;
        // Now at 0.6 s. The last particle was born by 0.2 s and lives 0.3 s, so all are gone by
        // about 0.5 s and the stop action has had its turn.
        frames(18);
        EXPECT_EQ(ref.alive(), c.exists) << name;
        // In the Destroy case the object is gone, so the active flag may only be read through a
        // reference that still holds.
        if (ref) {
            EXPECT_EQ(ref->activeSelf(), c.active) << name;
        }
    }
}

TEST_F(ParticlesTest, StopKeepsOrClearsParticlesAndPlayStartsOver) {
    ParticleSystem* p = system("Flame", [](ParticleSystem& s) {
        s.emissionRate = 60;
        s.maxParticles = 20;
        s.stopAction = ParticleStopAction::Destroy;
    });
    // Watches the object without going through p, which would dangle if the Destroy action ran.
    const Ref<SceneObject> object(&p->object());
    // One second at 60 per second would emit 60 particles, so the count of 20 can only come from
    // maxParticles.
    frames(60);
    EXPECT_EQ(p->particleCount(), 20) << "capped";
    p->stop();
    frames(1);
    EXPECT_EQ(p->particleCount(), 20) << "stopping lets them live";
    p->stop(true);
    EXPECT_EQ(p->particleCount(), 0);
    // No frame runs between the clearing stop and this call. The system is empty and stopped for
    // that moment, yet the next frame must not take it for finished and destroy its object.
    p->play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->cycleTime(), 0);
    frames(1);
    EXPECT_TRUE(object.alive()) << "a system playing again is not finished";
}

TEST_F(ParticlesTest, ParticlesFlyAlongTheConeAndFall) {
    SceneObject* o = scene.newDetachedObject("Jet");
    o->transform().setPosition({0, 2, 0});
    o->transform().setEulerAngles({-90, 0, 0});  // forward is up
    auto* p = o->addComponent<ParticleSystem>();
    p->playOnEnable = false;
    // Without angle and radius the particle starts exactly at the object and leaves straight along
    // forward, so its path can be computed by hand.
    p->shapeAngle = 0;
    p->shapeRadius = 0;
    p->startSpeed = 10;
    p->gravityModifier = 1;
    scene.attach({o});
    p->emit(1);
    ASSERT_EQ(p->particleCount(), 1);
    for (int i = 0; i < 30; ++i) p->simulate(kDt);
    // Explicit Euler steps: v' = v - g dt, then x' = x + v' dt.
    float y = 2, v = 10;
    // Velocity is updated before position. Thirty steps end at y = 5.733; moving first would give
    // 5.815 and the exact parabola 5.774, so the tolerance of 0.001 tells the three apart.
    for (int i = 0; i < 30; ++i) {
        v -= 9.81f * kDt;
        y += v * kDt;
    }
    EXPECT_NEAR(p->worldPosition(p->particles()[0]).y, y, 1e-3f);
    EXPECT_NEAR(p->worldPosition(p->particles()[0]).x, 0, 1e-5f);

    runtime.time().timeScale = 0;
    const Vec3 before = p->worldPosition(p->particles()[0]);
    frames(10);
    EXPECT_EQ(p->worldPosition(p->particles()[0]), before) << "paused time holds particles still";
}

TEST_F(ParticlesTest, LocalSpaceParticlesMoveWithTheirObject) {
    ParticleSystem* p = system("Exhaust", [](ParticleSystem& s) {
        s.worldSpace = false;
        s.emissionRate = 0;
        s.startSpeed = 0;
        s.bursts = {{0, 1}};
        s.shapeRadius = 0;
    });
    frames(1);
    p->transform().setPosition({5, 0, 0});
    EXPECT_EQ(p->worldPosition(p->particles()[0]), Vec3(5, 0, 0));
}

TEST_F(ParticlesTest, SameSeedSameParticlesOtherSeedOthers) {
    const auto emitted = [](const ParticleSystem& p) {
        std::vector<Vec3> out;
        // One sum per particle lets a single list comparison cover both position and velocity.
        for (const auto& s : p.particles()) out.push_back(s.position + s.velocity);
        return out;
    };
    const auto run = [&](int seed) {
        // Each run has a runtime of its own, so equal results come from the seed and not from
        // state shared between runs.
        Runtime runtime{RuntimeOptions{}};
        Scene& scene = runtime.newEmptyScene();
        SceneObject* o = scene.newDetachedObject("Dust");
        auto* p = o->addComponent<ParticleSystem>();
        p->randomSeed = seed;
        p->playOnEnable = false;
        p->shape = ParticleShape::Sphere;
        scene.attach({o});
        p->emit(5);
        return emitted(*p);
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
    // By the triangle inequality, a position within radius 1 plus a velocity of length 5 is at
    // most 6 long.
    for (const Vec3& v : run(7)) EXPECT_LE(glm::length(v), 1 + 5 + 1e-4f) << "inside the sphere, at start speed";
    // Without a seed, systems of one scene still differ from each other.
    ParticleSystem* a = system("A", [](ParticleSystem& s) { s.playOnEnable = false; });
    ParticleSystem* b = system("B", [](ParticleSystem& s) { s.playOnEnable = false; });
    a->emit(3);
    b->emit(3);
    EXPECT_NE(emitted(*a), emitted(*b));
}

TEST_F(ParticlesTest, DrawnAsBillboardsThatGrowAndFadeOverTheirLife) {
    ParticleSystem* p = system("Glow", [](ParticleSystem& s) {
        s.emissionRate = 0;
        s.bursts = {{0, 3}};
        s.startLifetime = 1;
        s.startSize = 2;
        s.endSize = 0.5f;
        s.startColor = {1, 1, 1, 1};
        s.endColor = {1, 0, 0, 0};
        s.blend = ParticleBlend::Additive;
        s.color = {1, 1, 0.5f, 1};
    });
    p->object().setLayer(13);
    // The burst fires in the first frame, and the 30 after it make 0.5 s of the 1 s lifetime.
    frames(31);  // half a life after the burst
    HeadlessResources resources;
    SceneFrameBuilder builder(resources);
    RenderFrame frame;
    builder.build(scene, frame);
    ASSERT_EQ(frame.particles.size(), 1u);
    const ParticleBatch& b = frame.particles[0];
    ASSERT_EQ(b.particles.size(), 3u);
    EXPECT_EQ(b.blend, BlendMode::Additive);
    EXPECT_EQ(b.layer, 13);
    EXPECT_EQ(b.texture, resources.particleTexture()) << "the soft disc without a material";
    // endSize is a factor on startSize, not a size: halfway between 1 and 0.5 is 0.75, so 1.5.
    // Read as a size it would give 1.25.
    EXPECT_NEAR(b.particles[0].size, 2 * 0.75f, 1e-4f);
    EXPECT_NEAR(b.particles[0].color.g, 0.5f, 1e-4f);
    // Blue fades from 1 to 0, so 0.5 at half life, times the tint's 0.5.
    EXPECT_NEAR(b.particles[0].color.b, 0.25f, 1e-4f) << "tinted by the renderer's colour";
    EXPECT_NEAR(b.particles[0].color.a, 0.5f, 1e-4f);
    p->setEnabled(false);
    // Builds into the same frame again, so the batch of the first build has to be dropped as well.
    builder.build(scene, frame);
    EXPECT_TRUE(frame.particles.empty());
    EXPECT_EQ(p->particleCount(), 0) << "disabling clears";
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform

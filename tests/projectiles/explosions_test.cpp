// Explosions and flashes: what lies within the radius is damaged and pushed
// as the rules say, projectiles chain and detonate once, swept flight stops at
// thin walls, lost grenades still go off, and a flash blinds the player who
// sees it and then fades.

#include "weapons/weapon_fixture.hpp"

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"
#include "platform/render_scene/motion.hpp"
#include "support/bare_projectile.hpp"
#include "ui/hit_marker.hpp"

#include <cmath>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

// Adds the explosion and enemy templates to the weapon fixture, with helpers that place
// projectiles and enemies. Most tests set off a motionless projectile by calling Explosion()
// directly, then step the scene before reading the results; the flight tests let it move and go
// off by itself.
class ExplosionTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        P::LoadError error;
        // The templates are loaded with fatal assertions, and a fatal failure in SetUp skips the
        // test body. The helpers can therefore dereference enemyTemplate without a check.
        blast = runtime.assets().loadTemplate("templates/effects/explosion.json", error);
        ASSERT_TRUE(blast) << error.format();
        enemyTemplate = runtime.assets().loadTemplate("templates/enemy.json", error);
        ASSERT_TRUE(enemyTemplate) << error.format();
    }
    // A bare projectile at `at` that explodes into the demo explosion.
    FlyingProjectile* projectile(const P::Vec3& at, bool grenade = true, int damage = 30) {
        // The velocity is cleared so that the projectile stays where it was put until a test gives
        // it a motion.
        FlyingProjectile* p = Halvenmark::Fennick::Testing::bareProjectile(*scene, at, grenade, blast, damage);
        p->m_CurrentVelocity = P::Vec3(0);
        return p;
    }
    // Returns null when the template cannot be instantiated or has no controller; tests that need
    // to be sure assert on the result.
    EnemyController* enemy(const P::Vec3& at) {
        P::SceneObject* o = scene->instantiate(*enemyTemplate, at, P::identityQuat());
        return o ? o->getComponent<EnemyController>() : nullptr;
    }
    int explosions() const { return count("Explosion"); }

    P::SceneObject* blast = nullptr;
    P::SceneObject* enemyTemplate = nullptr;
};

// The enemies stand 1.2 to either side of the blast's x, so distance favours neither and the test
// leaves open which one is hit.
TEST_F(ExplosionTest, DamagesEachCharacterOnceOneEnemyAndPushesCratesNotCharacters) {
    armed({});
    // Made before the enemies: the pass visits colliders in the order they were made and ends at the first enemy.
    P::SceneObject* crate = box("Crate", P::Vec3(0, 0.3f, 1.2f), P::Vec3(0.5f));
    auto* crateBody = crate->addComponent<P::RigidBody>();
    EnemyController* a = enemy(P::Vec3(1.2f, 0, 0));
    EnemyController* b = enemy(P::Vec3(-1.2f, 0, 0));
    ASSERT_TRUE(a && b);
    // Lets everything settle first, so that the position taken below is the resting one and a
    // later shift could only come from the blast.
    step(5);
    const float health = c->PlayerHealth;
    const P::Vec3 standing = c->transform().position();
    FlyingProjectile* p = projectile(P::Vec3(0, 0.5f, 0.4f));
    p->Owner = c;  // the thrower's own grenade hurts it: everyone may hurt everyone
    p->Explosion();
    step();
    const float hurtA = 100 - a->EnemyHealth, hurtB = 100 - b->EnemyHealth;
    EXPECT_FLOAT_EQ(hurtA + hurtB, 30) << "one enemy per explosion";
    // The sum alone would also accept 15 and 15; one of the two has to be untouched.
    EXPECT_TRUE(hurtA == 0 || hurtB == 0);
    EXPECT_GT(crateBody->velocity().z, 1.0f) << "the crate is pushed away";
    EXPECT_FLOAT_EQ(c->PlayerHealth, health - 30) << "once, however many of its colliders are in range";
    EXPECT_LT(glm::distance(c->transform().position(), standing), 0.05f) << "characters are not pushed";
    EXPECT_EQ(explosions(), 1);
}

// The dead enemy is at x = 0.3, much nearer to the blast than the living one at 1.9. If it counted
// as the one enemy an explosion may hit, the living one would keep its 100 health.
TEST_F(ExplosionTest, CorpsesDoNotShieldTheLivingAndDamageDoesNotFallOff) {
    armed({});
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "a disabled enemy component" : "health 0");
        EnemyController* dead = enemy(P::Vec3(0.3f, 0, 20));
        EnemyController* alive = enemy(P::Vec3(1.9f, 0, 20));
        step(3);
        if (disabled) dead->setEnabled(false);
        else dead->EnemyHealth = 0;
        const float before = dead->EnemyHealth;
        // A Ref turns false once its object is destroyed, so it can be tested after the blast,
        // when a plain pointer would dangle.
        P::Ref<P::SceneObject> g = &projectile(P::Vec3(0, 0.5f, 20), true, 25)->object();
        g->getComponent<FlyingProjectile>()->Explosion();
        step();
        EXPECT_FLOAT_EQ(dead->EnemyHealth, before);
        EXPECT_FLOAT_EQ(alive->EnemyHealth, 75) << "full damage at the edge of the radius";
        EXPECT_FALSE(g) << "the projectile is gone all the same";
        // Both enemies go before the next round, whose blast is at the same spot; left in place
        // they would be among its targets.
        scene->destroy(&dead->object());
        scene->destroy(&alive->object());
        step();
    }
}

// Hit markers: an enemy's rocket points back toward its launcher, a
// character's own blast toward the blast; another blast shows none.
TEST_F(ExplosionTest, MarkersPointToTheLauncherOfAnEnemyRocketOrToOnesOwnBlast) {
    withDemoInterface();
    runtime.input().setScreenSize(1920, 1080);
    armed({});
    ASSERT_TRUE(c);
    stopRig(*c);  // the camera keeps looking along +z
    // The blast and the launch point lie in different directions, so the angle shows which one was
    // used. The rocket bursts straight ahead but came from x = -20, which gives -90; the
    // character's own grenade bursts at x = 0.9, which gives 90, whatever its start position.
    const struct Case {
        const char* name;
        P::Vec3 at;
        bool own;
        const char* ownerName;
        P::Vec3 launchedFrom;
        float damage;
        float angle;  // of the marker, degrees right of the view; NAN: no marker
    } cases[] = {
        {"an enemy's rocket launched on the left", {0, 0.5f, 0.8f}, false, "Enemy", {-20, 0, 0}, 30, -90},
        {"its own grenade on its right", {0.9f, 0.5f, 0}, true, "", {0, 0, 0}, 30, 90},
        {"a blast of nobody's", {0, 0.5f, 0.8f}, false, "", {0, 0, 20}, 0, NAN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Markers of the last case are removed from the scene and from the list, or the count of
        // one below would include them.
        for (const P::Ref<HitMarker>& m : c->hitMarkers)
            if (m) scene->destroy(&m->object());
        c->hitMarkers.clear();
        step();
        const float health = c->PlayerHealth;
        FlyingProjectile* p = projectile(k.at);
        if (k.own) p->Owner = c;
        p->ownerName = k.ownerName;
        p->startPosition = k.launchedFrom;
        p->Explosion();
        step(3);
        EXPECT_FLOAT_EQ(health - c->PlayerHealth, k.damage);
        // NAN equals nothing, not even itself, so the case without a marker has to be recognised
        // with isnan.
        if (std::isnan(k.angle)) {
            EXPECT_TRUE(c->hitMarkers.empty());
            continue;
        }
        ASSERT_EQ(c->hitMarkers.size(), 1u);
        const HitMarker& m = *c->hitMarkers.front();
        EXPECT_NEAR(m.angleBetweenEnemyAndPlayer, k.angle, 3);
        EXPECT_FALSE(m.enemy) << "an explosion keeps the template's scale";
    }
}

// The projectiles are 1 unit apart, and the last is a rocket, so the chain has to pass from
// grenades to the other kind as well.
TEST_F(ExplosionTest, ChainOfProjectilesEachDetonatesOnce) {
    armed({});
    FlyingProjectile* first = projectile(P::Vec3(10, 0.5f, 10));
    projectile(P::Vec3(11, 0.5f, 10));
    P::Ref<P::SceneObject> third = &projectile(P::Vec3(12, 0.5f, 10), false)->object();
    heard.clear();
    first->Explosion();
    first->Explosion();
    // Still 1 also shows that the neighbours do not go off inside the call; they follow in the
    // steps below.
    EXPECT_EQ(explosions(), 1) << "a second call does nothing";
    step(3);
    EXPECT_EQ(explosions(), 3) << "each sets off the next in its radius, once";
    EXPECT_FALSE(third) << "gone once it has gone off";
    // One more step with nothing left to set off: the number of explosions has to stay the same.
    step();
    EXPECT_EQ(explosions(), 3);
    EXPECT_EQ(heardCount("explosion"), 3);
}

// Each physics step sweeps from the old to the new position.
TEST_F(ExplosionTest, FastProjectilesStopAtThinWalls) {
    armed({});
    box("Thin Wall", P::Vec3(0, 1, 30), P::Vec3(6, 4, 0.02f));
    const struct Case {
        const char* what;
        bool grenade;
        float speed;
    } cases[] = {{"grenade", true, 90}, {"rocket", false, 300}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FlyingProjectile* p = projectile(P::Vec3(0, 1, 26), k.grenade);
        // With no explosion on contact and a long fuse, the grenade outlives the loop, and its
        // touchGround flag can still be read.
        p->ExplodeWhenTouchGround = false;
        p->GrenadeExplosionTime = 100;
        // The two kinds are driven differently: the grenade gets a velocity, the rocket relies on
        // Speed and on the rotation set below.
        if (k.grenade) p->m_CurrentVelocity = P::Vec3(0, 0, k.speed);
        p->Speed = k.speed;
        p->transform().setRotation(P::lookRotation(P::kForward));
        P::Ref<P::SceneObject> o = &p->object();
        float farthest = 0;
        for (int i = 0; i < 30 && o; ++i) {
            step();
            // Asked again after the step, since the rocket may have gone off during it.
            if (o) farthest = std::max(farthest, o->transform().position().z);
        }
        EXPECT_LT(farthest, 30) << "never beyond the wall";
        if (k.grenade) {
            ASSERT_TRUE(o);
            EXPECT_TRUE(p->touchGround);
            // This grenade would otherwise lie at the wall during the rocket's round and could be
            // set off by its blast.
            scene->destroy(o.get());
        } else {
            EXPECT_FALSE(o) << "the rocket goes off at the wall";
        }
        step();
    }
}

// Checked on both sides of the limit: still there after 9.5 s, gone after about 10.2 s.
TEST_F(ExplosionTest, LostProjectilesStillGoOffAfterTenSeconds) {
    armed({});
    const struct Case {
        const char* what;
        bool grenade;
    } cases[] = {{"impact grenade falling out of the level", true}, {"rocket into the sky", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FlyingProjectile* p = projectile(P::Vec3(100, 5, 100), k.grenade);
        p->ExplodeWhenTouchGround = k.grenade;  // no fuse: it waits for a surface it never meets
        p->Speed = 20;
        p->transform().setRotation(P::lookRotation(P::kUp));
        P::Ref<P::SceneObject> o = &p->object();
        step(static_cast<int>(9.5f / kDt));
        EXPECT_TRUE(o);
        step(static_cast<int>(0.7f / kDt));
        EXPECT_FALSE(o);
        EXPECT_EQ(explosions(), 1);
        // Waits for this round's explosion object to disappear; if it stayed, the next round would
        // count two instead of one.
        step(static_cast<int>(5.5f / kDt));
    }
}

TEST_F(ExplosionTest, FlashBlindsThePlayerWhoSeesItThenFades) {
    withDemoInterface();
    armed({}, firstPerson);
    step(5);
    P::SpriteImage* image = c->UIManager->CharacterUI.flashPlaceholder.get();
    ASSERT_TRUE(image);
    const P::Transform& cam = *c->cameraTransform();
    // Sets off a flash with no explosion template at the given point. The log is cleared first, so
    // that a warning found afterwards can only come from this call.
    auto flashAt = [&](const P::Vec3& at) {
        FlyingProjectile* p = projectile(at);
        p->explosion = nullptr;
        p->FlashExplosion = true;
        runtime.log().clearHistory();
        p->Explosion();
        EXPECT_FALSE(logged("Missing component", P::LogLevel::Warning)) << "a flash needs no explosion";
        step();
    };
    // Behind the camera: nothing.
    flashAt(cam.position() - cam.forward() * 4.0f);
    EXPECT_FALSE(image->object().activeSelf());
    EXPECT_FALSE(c->thisCamera->getComponent<P::Motion>());

    flashAt(cam.position() + cam.forward() * 4.0f);
    ASSERT_TRUE(image->object().activeSelf());
    EXPECT_FLOAT_EQ(image->color.a, 1);
    auto* blur = c->thisCamera->getComponent<P::Motion>();
    ASSERT_TRUE(blur);
    EXPECT_FLOAT_EQ(blur->shutterAngle, 360);
    EXPECT_EQ(blur->sampleCount, 10);
    EXPECT_FLOAT_EQ(blur->frameBlending, 1);
    // With the single step inside flashAt this is still under 2 s, so the image has to be at full
    // strength; the 0.3 s below go past that mark.
    step(static_cast<int>(1.9f / kDt));
    EXPECT_FLOAT_EQ(image->color.a, 1) << "held for 2 s";
    step(static_cast<int>(0.3f / kDt));
    EXPECT_LT(image->color.a, 1) << "then fades";
    // Steps until the image switches itself off. The limit of 1200 steps makes the test fail
    // rather than hang if it never does.
    for (int i = 0; i < 60 * 20 && image->object().activeSelf(); ++i) step();
    EXPECT_FALSE(image->object().activeSelf());
    EXPECT_FLOAT_EQ(image->color.a, 0);
    // The blur may go one step later than the image, so it is looked for only after this step.
    step();
    EXPECT_FALSE(c->thisCamera->getComponent<P::Motion>()) << "the blur is removed";

    // A character the player does not control is not blinded.
    c->ActiveCharacter = false;
    // The same point in front of the camera blinded the player above, so only the cleared
    // ActiveCharacter can make the difference.
    flashAt(cam.position() + cam.forward() * 4.0f);
    EXPECT_FALSE(image->object().activeSelf());
}

// The flash goes off at z = -14, between an enemy at -10 and one at -20, with a wall at -17 in
// front of the second. The blinding shows in InSmoke, the same flag for both enemies.
TEST_F(ExplosionTest, FlashBlindsAnEnemyWithAClearLineToItsEyesForThreeSeconds) {
    armed({});
    EnemyController* seeing = enemy(P::Vec3(-20, 0, -10));
    EnemyController* behind = enemy(P::Vec3(-20, 0, -20));
    ASSERT_TRUE(seeing && behind);
    box("Screen", P::Vec3(-20, 1.5f, -17), P::Vec3(4, 4, 0.2f));
    step(3);
    FlyingProjectile* p = projectile(P::Vec3(-20, 0.3f, -14));
    p->explosion = nullptr;
    p->FlashExplosion = true;
    p->Explosion();
    step();
    EXPECT_TRUE(seeing->InSmoke);
    EXPECT_FALSE(behind->InSmoke) << "the wall stands in the way";
    // Past the 3 s limit, both the flag and the attack component's timeout have to be cleared
    // again.
    step(static_cast<int>(3.2f / kDt));
    EXPECT_FALSE(seeing->InSmoke) << "it sees again after 3 s";
    ASSERT_TRUE(seeing->EnemyAttack);
    EXPECT_FALSE(seeing->EnemyAttack->FlashEffectTimeout);
}

}  // namespace

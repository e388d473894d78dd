// Health of the playable character: direct hits, fire and melee through the
// body volumes, the health display and death into a ragdoll.

#include "character_fixture.hpp"

#include "ai/enemy_controller.hpp"
#include "character/body_part_collider.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts::Testing {

namespace {

// Exercises how a character loses health, shows it and dies. Damage arrives either through direct
// calls or through tagged trigger volumes that touch the body parts, where the volume's parent
// enemy supplies the amount from its first attack. Death is acted on in a later frame, not in the
// damage call, so tests step before they look at the disabled controller or the ragdoll. Watching
// enemies hold a list of players, which has to lose the dead one.
class HealthTest : public CharacterTest {
protected:
    // A bare enemy whose first attack deals `damage`, with a damage volume
    // tagged `tag` as its child, parked far away.
    P::SceneObject* enemyVolume(const std::string& tag, int damage, P::Vec3 size = {0.4f, 0.4f, 0.4f}) {
        P::SceneObject* owner = scene->createObject("Attacker");
        owner->transform().setPosition({0, -50, 0});
        auto* enemy = owner->addComponent<EnemyController>();
        // Relies on a newly added enemy already having at least one attack; front() on an empty
        // list is undefined.
        enemy->Attacks.front().Damage = damage;
        // Parenting to the enemy ties the volume to its damage value. Tests then move the volume
        // in world space while the enemy stays parked.
        P::SceneObject* volume = scene->createObject(tag + " Volume", &owner->transform());
        volume->setTag(tag);
        auto* box = volume->addComponent<P::BoxCollider>();
        box->setSize(size);
        box->setTrigger(true);
        return volume;
    }
    // The collider's centre is local to its bone, so it is transformed to world space. The index
    // is not range-checked, and the bone must carry a collider.
    P::Vec3 volumeCentre(Controller& c, int i) {
        const P::Transform& t = *c.BodyParts[static_cast<std::size_t>(i)];
        return t.transformPoint(t.object().getComponent<P::Collider>()->center);
    }
};

}  // namespace

TEST_F(HealthTest, DirectHitsFollowTheOneShotRuleAndKeepTheFirstKiller) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    P::Texture picture;
    c->Damage(30, "Enemy", nullptr, true);
    EXPECT_FLOAT_EQ(c->PlayerHealth, 70);  // the one-shot rule never applies to enemies
    // With the one-shot flag set, 5 points from "Scout" kill at 70 health, while the same flag
    // under the name "Enemy" cost just its 30.
    c->Damage(5, "Scout", &picture, true);
    EXPECT_LE(c->PlayerHealth, 0);
    EXPECT_EQ(c->KillerName, "Scout");
    EXPECT_EQ(c->KilledWeaponImage.get(), &picture);
    c->ExplosionDamage(40, "Heavy", nullptr, false);
    EXPECT_EQ(c->KillerName, "Scout");  // a hit on the corpse records no new killer

    Controller* d = spawn({10, 0, 10});
    ASSERT_TRUE(d);
    d->Damage(100, "Enemy", nullptr, false);  // exactly 0 counts as dead
    step();
    EXPECT_FALSE(d->enabled());
    EXPECT_EQ(d->KillerName, "Enemy");
}

TEST_F(HealthTest, EnemyFlamesBurnAtTheirRatePerSecondWhateverTheFrameRate) {
    // Several bones in the flames, at frame rates above, at and below the physics rate.
    for (float dt : {1.0f / 144, 1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(dt);
        Controller* c = spawn();
        ASSERT_TRUE(c);
        P::SceneObject* fire = enemyVolume("Fire", 20, {2, 3, 2});
        fire->transform().setPosition(c->transform().position() + P::Vec3(0, 1, 0));
        // These frames stay outside the measurement, so the start of the contact does not blur the
        // rate.
        for (int i = 0; i < 3; ++i) {  // the contact begins
            runtime.frame(dt);
            runtime.input().beginFrame();
        }
        const float start = c->PlayerHealth;
        // Two seconds are 288, 120 or 60 frames. Rounding matters because a float quotient just
        // below the whole number would otherwise lose a frame. At 20 per second the loss is 40 in
        // each case, however many bones burn.
        const int frames = static_cast<int>(std::lround(2 / dt));
        for (int i = 0; i < frames; ++i) {
            runtime.frame(dt);
            runtime.input().beginFrame();
        }
        EXPECT_NEAR(start - c->PlayerHealth, 40, 1.5f);
        EXPECT_EQ(c->KillerName, "");
        // The root is the owning enemy, so it goes too and does not linger into the next frame
        // rate.
        scene->destroy(&fire->transform().root().object());
        despawn(c);
    }
}

TEST_F(HealthTest, AMeleeSwingCountsOnceHoweverManyBonesItTouches) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    // Small enough to be placed on one bone at a time.
    P::SceneObject* fist = enemyVolume("Melee Collider", 15, {0.08f, 0.08f, 0.08f});
    auto sweep = [&] {
        // Through the forearm, the upper arm and the chest, one bone per frame.
        for (int b : {10, 9, 1}) {
            fist->transform().setPosition(volumeCentre(*c, b));
            step();
        }
        // Leaving the body for a few frames ends the swing; the next sweep then counts as a new
        // one.
        fist->transform().setPosition({0, -50, 0});
        step(3);
    };
    sweep();
    // One hit of 15 leaves 85; counting all three bones would leave 55.
    EXPECT_FLOAT_EQ(c->PlayerHealth, 85);
    sweep();
    EXPECT_FLOAT_EQ(c->PlayerHealth, 70);
    EXPECT_FALSE(c->meleeDamage);
}

TEST_F(HealthTest, OwnFlamesAndBlowsNeverHurt) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    for (const char* tag : {"Fire", "Melee Collider"}) {
        // The tags match those of the enemy volumes, but the parent is the character itself, and
        // that alone must make them harmless.
        P::SceneObject* volume = scene->createObject(tag, &c->transform());
        volume->setTag(tag);
        auto* box = volume->addComponent<P::BoxCollider>();
        box->setSize({2, 3, 2});
        box->setTrigger(true);
        volume->transform().setLocalPosition({0, 1, 0});
        step(30);
        scene->destroy(volume);
        step();
    }
    EXPECT_FLOAT_EQ(c->PlayerHealth, 100);
}

TEST_F(HealthTest, DisplayFollowsHealthWithoutDividingByZero) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    UIHelper::CharacterUI& ui = c->UIManager->CharacterUI;
    P::SceneObject* hud = scene->createObject("HUD");
    ui.Health = hud->addComponent<P::TextLabel>();
    ui.bloodSplatter = scene->createObject("Blood")->addComponent<P::TextureImage>();
    ui.HealthBar = scene->createObject("Bar")->addComponent<P::SpriteImage>();
    struct Case {
        float health, maximum;
        const char* text;
        float alpha, fill;
        P::Color bar;
    };
    // The splatter fades in below 30 health: 20 gives 1 - 20/30, about 0.33, and 30 gives 0. The
    // bar is health over maximum and is not capped, so 150 of 100 fills 1.5. A maximum of 0 skips
    // the division and yields a full bar in its own colour.
    for (const Case& k : {Case{20, 100, "20", 1 - 20.0f / 30, 0.2f, P::Color::red()},
                          Case{60, 100, "60", 0, 0.6f, P::Color::yellow()},
                          Case{150, 100, "150", 0, 1.5f, P::Color::green()},
                          Case{30, 0, "30", 0, 1, P::Color(1, 140.0f / 255, 0, 1)}}) {
        SCOPED_TRACE(k.health);
        c->PlayerHealth = k.health;
        c->healthPercent = k.maximum;
        // Called directly, so the widgets are compared without running a frame.
        c->CheckHealth();
        EXPECT_EQ(ui.Health->text, k.text);
        EXPECT_NEAR(ui.bloodSplatter->color.a, k.alpha, 1e-5);
        EXPECT_NEAR(ui.HealthBar->fillAmount, k.fill, 1e-5);
        EXPECT_EQ(ui.HealthBar->color, k.bar);
    }
}

TEST_F(HealthTest, DeathTurnsTheBodyIntoARagdollOnTheFloor) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    auto* watcher = scene->createObject("Watcher")->addComponent<EnemyController>();
    // Gives the watcher time to find the character; otherwise the empty list after death would
    // prove nothing.
    step(150);
    ASSERT_FALSE(watcher->Players.empty());
    auto* hips = c->BodyParts[0]->object().getComponent<BodyPartCollider>();
    ASSERT_TRUE(hips);
    EXPECT_TRUE(hips->checkColliders);
    EXPECT_TRUE(c->BodyParts[0]->object().getComponent<P::RigidBody>()->isKinematic);

    c->Damage(500, "Enemy", nullptr, false);
    step();
    EXPECT_FALSE(c->enabled());
    EXPECT_FALSE(c->CharacterController->enabled());
    EXPECT_TRUE(watcher->Players.empty());
    // Every part must become both dynamic and solid. A part left as a trigger would fall through
    // the floor.
    for (const P::Ref<P::Transform>& b : c->BodyParts) {
        EXPECT_FALSE(b->object().getComponent<P::RigidBody>()->isKinematic);
        EXPECT_FALSE(b->object().getComponent<P::Collider>()->isTrigger);
    }
    step(180);
    for (const P::Ref<P::Transform>& b : c->BodyParts) {
        EXPECT_GT(b->position().y, -0.05f) << b->object().name();  // lies on the floor, not below it
        EXPECT_LT(b->position().y, 0.8f) << b->object().name();     // and has fallen
    }
}

TEST_F(HealthTest, ShortOrIncompleteBoneListsAreSkipped) {
    Controller* c = spawn({}, [](Controller& t) {
        // Leaves a short list with a hole at index 1, so both the setup and the switch to a
        // ragdoll must step over a null entry.
        t.BodyParts.resize(3);
        t.BodyParts[1] = nullptr;
    });
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->BodyParts[0]->object().getComponent<BodyPartCollider>());
    c->Damage(200, "Enemy", nullptr, false);
    step(5);
    EXPECT_FALSE(c->enabled());
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

namespace Halvenmark::Fennick::Scripts::Testing {

TEST_F(HealthTest, OnlyTheActiveCharacterDiesAndEnemiesTrackTheFirstLivingOne) {
    Controller* first = spawn({0, 0, 0});
    ASSERT_TRUE(first);
    freshSoldier();
    Controller* second = spawn({6, 0, 0});
    ASSERT_TRUE(second);
    auto* watcher = scene->createObject("Watcher")->addComponent<EnemyController>();
    step(150);
    ASSERT_EQ(watcher->Players.size(), 2u);
    EXPECT_EQ(watcher->Players[0].controller.get(), first);

    first->ActiveCharacter = false;
    first->Damage(150, "Enemy", nullptr, false);
    step(3);
    EXPECT_TRUE(first->enabled());  // an inactive character runs no health check
    first->ActiveCharacter = true;
    // Health has been at -50 since the earlier hit, so the first active frame finds the character
    // dead without new damage.
    step();
    EXPECT_FALSE(first->enabled());
    step(3);
    ASSERT_EQ(watcher->Players.size(), 1u);  // found again: the living one
    EXPECT_EQ(watcher->Players[0].controller.get(), second);
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

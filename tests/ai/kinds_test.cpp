// The demo's rocket, flamethrower and machete enemies against a standing
// player: each closes in, attacks through its own path (a flying rocket and
// its explosion, flames through a "Fire" volume, blows through a "Melee
// Collider" volume) and kills the player; rockets leave hit markers.

#include "enemy_fixture.hpp"

#include "projectiles/flying_projectile.hpp"
#include "ui/hit_marker.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts::Testing {

namespace {

using AttackTypes = AIHelper::AttackTypes;

}  // namespace

class EnemyKinds : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        P::LoadError error;
        interfaceTemplate = runtime.assets().loadTemplate("ui/interface.json", error);
        ASSERT_TRUE(interfaceTemplate) << error.format();
        runtime.input().setScreenSize(1920, 1080);
    }
    // A copy of demo enemy `file` at `at`, facing the player at the origin.
    EnemyController* variant(const std::string& file, P::Vec3 at) {
        P::LoadError error;
        P::SceneObject* t = runtime.assets().loadTemplate(file, error);
        EXPECT_TRUE(t) << error.format();
        if (!t) return nullptr;
        P::SceneObject* o = scene->instantiate(*t, at, P::fromEuler(0, 180, 0));
        return o ? o->getComponent<EnemyController>() : nullptr;
    }
};

// What the player lives through, frame by frame, until it dies or time runs out.
struct Fight {
    std::vector<float> drops;  // each frame's loss of health
    int frames = 0;            // until death
    int effects = 0;           // the attack's effect objects seen at once, most
    int markers = 0;           // the most hit markers shown at once
    bool volumeOn = false, volumeOff = false;  // the damage volume seen switched on, and off again after
};

TEST_F(EnemyKinds, EachKindClosesInAttacksThroughItsOwnPathAndKills) {
    const struct Case {
        const char* name;
        const char* file;
        AttackTypes type;
        float distance;    // where it stands at the start, in front of the player
        const char* effect;  // what its attack leaves in the scene
        float blow;        // the loss per hit; 0: a loss every frame it burns
    } cases[] = {
        {"rockets", "templates/enemy_rocket.json", AttackTypes::Rockets, 11, "Explosion", 35},
        {"flames", "templates/enemy_flame.json", AttackTypes::Fire, 8, "Flame", 0},
        {"machete", "templates/enemy_melee.json", AttackTypes::Melee, 6, nullptr, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Controller* player = spawn({}, [](Controller& t) { t.IdleNoise = 12; });
        ASSERT_TRUE(player);
        stopRig(*player);  // the camera keeps looking along +z, toward the enemy
        EnemyController* e = variant(k.file, {0, 0, k.distance});
        ASSERT_TRUE(e);
        AIHelper::EnemyAttack& attack = e->Attacks.front();
        ASSERT_EQ(attack.AttackType, k.type);
        P::BoxCollider* volume = attack.DamageColliders.empty() ? nullptr : attack.DamageColliders.front().get();
        const P::Vec3 launchedFrom = e->transform().position();

        Fight fight;
        bool rocketChecked = false;
        for (int f = 0; f < 2400 && player->PlayerHealth > 0; ++f) {
            const float before = player->PlayerHealth;
            step();
            ++fight.frames;
            if (player->PlayerHealth < before) fight.drops.push_back(before - player->PlayerHealth);
            if (k.effect) fight.effects = std::max(fight.effects, countNamed(*scene, k.effect));
            fight.markers = std::max(fight.markers, static_cast<int>(player->hitMarkers.size()));
            if (volume && volume->enabled()) fight.volumeOn = true;
            else if (volume && fight.volumeOn) fight.volumeOff = true;
            // A rocket in flight carries the enemy's settings.
            for (FlyingProjectile* r : scene->findObjectsOfType<FlyingProjectile>()) {
                if (rocketChecked || !r->isRocket) continue;
                rocketChecked = true;
                EXPECT_TRUE(r->isEnemy && r->isRaycast && r->ApplyForce);
                EXPECT_EQ(r->ownerName, "Enemy");
                EXPECT_EQ(r->Speed, 20);
                EXPECT_EQ(r->damage, 35);
                EXPECT_TRUE(r->explosion);
                EXPECT_LT(glm::distance(r->startPosition, launchedFrom), 12.0f);
                EXPECT_NEAR(r->TargetPoint.y, player->BodyObjects.TopBody->position().y, 0.31f);
            }
        }
        EXPECT_LE(player->PlayerHealth, 0) << "killed within " << fight.frames << " frames";
        EXPECT_EQ(player->KillerName, "Enemy");
        ASSERT_FALSE(fight.drops.empty());
        if (k.blow > 0) {
            for (float d : fight.drops) EXPECT_FLOAT_EQ(d, k.blow) << "once per hit";
        } else {
            // The flames cost the attack's damage per second, once per frame however many bones burn.
            for (float d : fight.drops) EXPECT_NEAR(d, static_cast<float>(attack.Damage) * kDt, 1e-3f);
        }
        if (k.effect) {
            EXPECT_GT(fight.effects, 0) << k.effect;
        }
        if (k.type == AttackTypes::Rockets) {
            EXPECT_TRUE(rocketChecked);
            EXPECT_GT(fight.markers, 0) << "explosions show where they came from";
        }
        if (volume) {
            EXPECT_TRUE(fight.volumeOn);
            if (k.type == AttackTypes::Melee) {
                EXPECT_TRUE(fight.volumeOff) << "a blow lasts a second";
            }
        }
        despawn(player);
        scene->destroy(&e->object());
        step();
    }
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

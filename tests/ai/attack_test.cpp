// The enemy's fight: bullets that pass the player's movement capsule and hurt
// with the attack's damage, volleys and reloads on the attack record in
// place, blows and flames switching their volumes, and the cover search.

#include "enemy_fixture.hpp"

#include "projectiles/flying_projectile.hpp"

namespace Halvenmark::Fennick::Scripts::Testing {

namespace {

using AttackTypes = AIHelper::AttackTypes;

}  // namespace

class EnemyFight : public EnemyTest {
protected:
    // The player at the origin and a perceiving enemy 8 units in front of it,
    // facing it, with muzzles at its eyes' height.
    EnemyController* armed(int muzzles, std::function<void(AIHelper::EnemyAttack&)> edit = {}, float noise = 12) {
        player = spawn({}, [&](Controller& t) { t.IdleNoise = noise; });
        if (!player) return nullptr;
        EnemyController* e = enemy({0, 0, 8}, 180, [&](EnemyController& t) {
            t.UseStates = false;
            AIHelper::EnemyAttack& a = t.Attacks.front();
            a.Scatter = 0;
            a.AttackSpawnPoints.clear();
            if (edit) edit(a);
        });
        if (!e) return nullptr;
        for (int i = 0; i < muzzles; ++i) {
            P::SceneObject* m = scene->createObject("Muzzle", &e->transform());
            m->transform().setLocalPosition({0.1f * static_cast<float>(i), 1.4f, 0.5f});
            e->Attacks.front().AttackSpawnPoints.push_back(&m->transform());
        }
        untilPerceiving();
        // Aimed at the middle of the chest's volume, every bullet meets it.
        if (auto* chest = player->BodyParts[1]->object().getComponent<P::Collider>()) {
            P::SceneObject* aim = scene->createObject("Aim", player->BodyParts[1].get());
            aim->transform().setPosition(chest->bounds().center);
            player->BodyObjects.TopBody = &aim->transform();
        }
        return e;
    }
    // The same, holding still: its attacks are called directly. The player's
    // noise sphere (radius 2) lies between muzzle and body: bullets pass it.
    EnemyController* held(int muzzles, std::function<void(AIHelper::EnemyAttack&)> edit = {}) {
        EnemyController* e = armed(muzzles, std::move(edit), 2);
        if (e) e->setEnabled(false);
        return e;
    }
    Controller* player = nullptr;
};

TEST_F(EnemyFight, BulletsPassTheCapsuleHurtByTheAttacksDamageAndStopAtACrate) {
    EnemyController* e = held(2, [](AIHelper::EnemyAttack& a) {
        a.Damage = 7;
        a.UseReload = true;
        a.InventoryAmmo = 5;
    });
    ASSERT_TRUE(e);
    AIHelper::EnemyAttack& a = e->Attacks.front();
    a.CurrentAmmo = 5;
    e->EnemyAttack->BulletsAttack(a);
    // Two muzzles: two bullets, one round.
    EXPECT_EQ(player->PlayerHealth, 100 - 2 * 7);
    EXPECT_EQ(a.CurrentAmmo, 4);
    EXPECT_EQ(countNamed(*scene, "Tracer"), 2);
    EXPECT_EQ(player->KillerName, "");

    // A crate in the way takes the bullets (and their push).
    P::SceneObject* crate = box("Crate", {0, 1.2f, 4}, {2, 3, 0.5f});
    auto* body = crate->addComponent<P::RigidBody>();
    body->setMass(5);
    step();
    e->EnemyAttack->BulletsAttack(a);
    EXPECT_EQ(player->PlayerHealth, 100 - 2 * 7);
    step(3);
    EXPECT_LT(body->velocity().z, -0.05f) << "pushed away from the shooter";
}

TEST_F(EnemyFight, MissingMuzzlesAreReportedAndSkipped) {
    EnemyController* e = held(2);
    ASSERT_TRUE(e);
    AIHelper::EnemyAttack& a = e->Attacks.front();
    a.AttackSpawnPoints[0] = nullptr;
    e->EnemyAttack->BulletsAttack(a);
    EXPECT_TRUE(logged("(Enemy) <color=red>Missing components [AttackSpawnPoint]</Color>. Add it, otherwise the "
                       "enemy won't shoot.",
                       P::LogLevel::Error));
    EXPECT_EQ(player->PlayerHealth, 100 - a.Damage) << "the other muzzle fires";
    a.AttackSpawnPoints.clear();
    e->EnemyAttack->BulletsAttack(a);
    EXPECT_TRUE(logged("(Enemy) <color=red>Missing components</color> [AttackSpawnPoint]. Add it, otherwise the "
                       "enemy won't shoot.",
                       P::LogLevel::Error));
    EXPECT_EQ(player->PlayerHealth, 100 - a.Damage);
}

// The fight itself: facing the player in range, the enemy fires its
// magazine of three, spends a turn reloading (the magazine full at once) and
// fires on; the rounds spent are those of its attack record.
TEST_F(EnemyFight, TheAttackStepFiresTheMagazineThenReloads) {
    EnemyController* e = armed(1, [](AIHelper::EnemyAttack& a) {
        a.UseReload = true;
        a.InventoryAmmo = 3;
        a.RateOfAttack = 0.2f;
        a.Damage = 2;
    });
    ASSERT_TRUE(e);
    ASSERT_EQ(e->State, AIHelper::EnemyStates::Attack);
    std::vector<float> ammo;
    bool reloaded = false;
    for (int f = 0; f < 240; ++f) {
        step();
        const float now = e->Attacks.front().CurrentAmmo;
        if (ammo.empty() || ammo.back() != now) ammo.push_back(now);
        reloaded = reloaded || e->anim->getBool("Reload");
    }
    ASSERT_GE(ammo.size(), 5u);
    EXPECT_EQ(std::vector<float>(ammo.begin(), ammo.begin() + 5), (std::vector<float>{3, 2, 1, 0, 3}));
    EXPECT_TRUE(reloaded);
    EXPECT_LT(player->PlayerHealth, 100 - 3 * 2 + 1) << "every shot of the magazine hit";
    EXPECT_EQ(static_cast<int>(player->PlayerHealth) % 2, 0);
    EXPECT_EQ(player->KillerName, "");
}

// Blows whose attack lists no clip, or an unset one, switch the damage
// volumes on at once; they go off a second later.
TEST_F(EnemyFight, BlowsWithoutClipsSwitchTheirVolumesAtOnce) {
    for (const bool unsetEntry : {false, true}) {
        SCOPED_TRACE(unsetEntry ? "an unset clip" : "no clips");
        EnemyController* e = armed(0, [&](AIHelper::EnemyAttack& a) {
            a.AttackType = AttackTypes::Melee;
            a.MeleeAttackAnimations.clear();
            if (unsetEntry) a.MeleeAttackAnimations.emplace_back();
        });
        ASSERT_TRUE(e);
        P::SceneObject* fist = scene->createObject("Fist", &e->transform());
        fist->setTag("Melee Collider");
        auto* volume = fist->addComponent<P::BoxCollider>();
        e->Attacks.front().DamageColliders = {volume};
        volume->setEnabled(false);
        e->rateOfAttack = 10;
        e->AttackProcess();
        EXPECT_TRUE(volume->enabled());
        EXPECT_TRUE(e->anim->getBool("Attack"));
        e->State = AIHelper::EnemyStates::Waypoints;  // stand still while the blow lasts
        e->setEnabled(false);
        step(70);
        EXPECT_FALSE(volume->enabled());
        despawn(player);
        scene->destroy(&e->object());
        step();
    }
}

// Flames: a copy of the flame effect per nozzle, and each nozzle's volume on;
// a nozzle beyond the volume list burns without one.
TEST_F(EnemyFight, FlamesBurnAtEveryNozzleAndSwitchTheirVolumes) {
    P::SceneObject* flameTemplate = runtime.assets().templateStore().newDetachedObject("Flame Effect");
    EnemyController* e = held(2, [&](AIHelper::EnemyAttack& a) {
        a.AttackType = AttackTypes::Fire;
        a.InventoryAmmo = a.CurrentAmmo = 4;
    });
    ASSERT_TRUE(e);
    AIHelper::EnemyAttack& a = e->Attacks.front();
    a.Fire = flameTemplate;
    P::SceneObject* nozzle = scene->createObject("Flames", &e->transform());
    nozzle->setTag("Fire");
    auto* volume = nozzle->addComponent<P::BoxCollider>();
    volume->setEnabled(false);
    a.DamageColliders = {volume};
    e->EnemyAttack->FireAttack(a);
    EXPECT_TRUE(volume->enabled());
    EXPECT_EQ(countNamed(*scene, "Flame Effect"), 2);
    EXPECT_TRUE(e->EnemyAttack->attackAudioPlay);
    EXPECT_LT(a.CurrentAmmo, 4) << "seconds of flame are spent from the record itself";
}

// ---- Cover ------------------------------------------------------------------------------------------

class EnemyCover : public EnemyTest {
protected:
    // A crate marked as cover; `lift` raises its box above its object's place.
    P::SceneObject* crate(P::Vec3 at, P::Vec3 size = {2, 1.2f, 3}, float lift = 0) {
        P::SceneObject* c = box("Crate", at, size);
        c->getComponent<P::BoxCollider>()->setCenter({0, lift, 0});
        c->addComponent<Surface>()->Cover = true;
        return c;
    }
    EnemyController* seeker(P::Vec3 at, float distanceToSee = 60) {
        return enemy(at, 180, [&](EnemyController& t) {
            t.DistanceToSee = distanceToSee;
            t.attackDistancePercent = 50;
            t.useCovers = true;
            t.UseStates = false;
        });
    }
};

TEST_F(EnemyCover, TheSearchFindsAPointBehindAFreeCoverInReachOfBoth) {
    Controller* c = spawn({}, [](Controller& t) { t.IdleNoise = 40; });
    ASSERT_TRUE(c);
    P::SceneObject* cover = crate({0, 0.6f, 20});
    EnemyController* first = seeker({1, 0, 26});
    EnemyController* second = seeker({-1, 0, 26});
    EnemyController* nearSighted = seeker({3, 0, 26}, 30);  // R = 15: no cover can qualify
    ASSERT_TRUE(first && second && nearSighted);
    first->setEnabled(false);
    second->setEnabled(false);
    nearSighted->setEnabled(false);
    for (EnemyController* e : {first, second, nearSighted}) e->FindPlayers();

    P::Transform* point = AIHelper::GetCoverPoint(*first);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->object().name(), "Cover Point");
    EXPECT_EQ(point->object().tag(), "CoverPoint");
    EXPECT_EQ(first->currentCover.get(), cover);
    // Half-unit steps away from the player until one unit back lies outside the crate.
    EXPECT_NEAR(point->position().z, 23, 0.01) << "behind the crate, away from the player";
    EXPECT_NEAR(first->currentCoverDirection.z, 1, 1e-3);
    EXPECT_FALSE(AIHelper::GetCoverPoint(*second)) << "one cover, one enemy";
    EXPECT_FALSE(AIHelper::GetCoverPoint(*nearSighted));

    // Within 15 units of the player a cover never qualifies.
    first->currentCover = nullptr;
    cover->transform().setPosition({0, 0.6f, 12});
    step();
    EXPECT_FALSE(AIHelper::GetCoverPoint(*first));
    EXPECT_FALSE(first->currentCover);
}

TEST_F(EnemyCover, RejectedPointsAndDestroyedCoversAreGivenUp) {
    Controller* c = spawn({0, 0, -20}, [](Controller& t) { t.IdleNoise = 40; });
    ASSERT_TRUE(c);
    // A thin cover at the world origin: its point stays at the origin, which counts as none.
    crate({0, 0, 0}, {0.4f, 1.2f, 0.4f}, 0.6f);
    EnemyController* e = seeker({0, 0, 5});
    ASSERT_TRUE(e);
    e->setEnabled(false);
    e->FindPlayers();
    step();
    const int before = countNamed(*scene, "Cover Point");
    for (int i = 0; i < 5; ++i) e->SetCoverPoint();
    step();
    EXPECT_EQ(countNamed(*scene, "Cover Point"), before) << "no point left behind per try";
    EXPECT_FALSE(e->setCoverPoint);
    EXPECT_FALSE(e->currentCover);

    // A cover in use that is destroyed is given up.
    P::SceneObject* cover = crate({0, 0.6f, 2}, {2, 1.2f, 1});
    step();
    e->SetCoverPoint();
    ASSERT_TRUE(e->setCoverPoint);
    ASSERT_EQ(e->currentCover.get(), cover);
    P::Ref<P::SceneObject> point = &e->CoverPoint->object();
    scene->destroy(cover);
    step();
    e->CheckCoverPoint();
    step();
    EXPECT_FALSE(e->setCoverPoint);
    EXPECT_FALSE(point);
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

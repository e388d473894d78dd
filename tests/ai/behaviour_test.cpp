// Patrol and the way back to it, hit volumes and reactions, death into a
// ragdoll and the spawner's replacement, grass and footsteps.

#include "enemy_fixture.hpp"

#include "platform/layers.hpp"
#include "session/game_manager.hpp"
#include "ui/blip.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts::Testing {

namespace {
using Action = Helper::NextPointAction;
using States = AIHelper::EnemyStates;

// Sets the action and the wait but leaves the point unset; the tests hand the positions to path()
// separately.
MovementBehavior::Behavior waypoint(Action action, float wait = 0) {
    MovementBehavior::Behavior b;
    b.action = action;
    b.waitTime = wait;
    return b;
}
}  // namespace

// The two last arguments are waypoint indices to leave out. With waypoints at x = 0, 10, 20 and
// 30, a search from x = 1 without 0 and 1 gives 2, and one from x = 29 without 3 and 2 gives 1.
TEST_F(EnemyTest, NearestWaypointSkipsTheLastTwoAndFallsBackToTheFirst) {
    std::vector<MovementBehavior::Behavior> points(4);
    for (int i = 0; i < 4; ++i) {
        points[static_cast<std::size_t>(i)].point = scene->createObject("W");
        points[static_cast<std::size_t>(i)].point->transform().setPosition({static_cast<float>(i) * 10, 0, 0});
    }
    EXPECT_EQ(AIHelper::GetNearestPoint(points, {1, 0, 0}, 0, 1), 2);
    EXPECT_EQ(AIHelper::GetNearestPoint(points, {29, 0, 0}, 3, 2), 1);
    // With two waypoints left and both of them excluded, no candidate remains and index 0 is the
    // answer.
    points.resize(2);
    EXPECT_EQ(AIHelper::GetNearestPoint(points, {1, 0, 0}, 0, 1), 0);
}

TEST_F(EnemyTest, PatrolsGoOnUnlessAWaypointSaysStop) {
    // A two-waypoint closest-point path and a random path would pick the
    // waypoint just reached again; a stop waypoint keeps the enemy there.
    struct Case {
        const char* name;
        std::vector<MovementBehavior::Behavior> points;
        bool staysAtSecond;
    };
    const std::vector<Case> cases = {
        {"closest point", {waypoint(Action::ClosestPoint), waypoint(Action::ClosestPoint)}, false},
        {"random point", {waypoint(Action::RandomPoint), waypoint(Action::RandomPoint)}, false},
        {"stop", {waypoint(Action::NextPoint), waypoint(Action::Stop)}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MovementBehavior* p = path(k.points, {{-3, 0, 12}, {3, 0, 12}});
        EnemyController* e = enemy({-3, 0, 14}, 90);
        ASSERT_TRUE(e);
        e->Behaviour = p;
        int reachedFirst = 0, reachedSecond = 0, lastNear = -1;
        // These 1200 frames are twenty seconds, enough for several trips between waypoints 6 units
        // apart.
        for (int f = 0; f < 60 * 20; ++f) {
            step();
            const P::Vec3 at = e->transform().position();
            // The waypoints are 6 units apart and the radius is 2.2, so the two circles can't
            // overlap: the result is 0, 1, or -1 on the way between them.
            const int near = glm::distance(at, P::Vec3(-3, 0, 12)) < 2.2f ? 0
                             : glm::distance(at, P::Vec3(3, 0, 12)) < 2.2f ? 1
                                                                           : -1;
            // An arrival counts only when the waypoint differs from the last one reached. Since -1
            // is not remembered, stepping out of a circle and back in adds nothing. The enemy
            // starts 2 units from the first waypoint, so a second count there means it went to the
            // other one and came back.
            if (near >= 0 && near != lastNear) (near == 0 ? reachedFirst : reachedSecond)++;
            if (near >= 0) lastNear = near;
        }
        EXPECT_GE(reachedSecond, 1);
        if (k.staysAtSecond) {
            EXPECT_EQ(lastNear, 1);
            // One arrival at the first waypoint means the enemy did not turn back after the stop.
            EXPECT_EQ(reachedFirst, 1);
        } else {
            EXPECT_GE(reachedFirst, 2);
        }
        // Enemy and path go before the next case, which places new ones at the same spots.
        scene->destroy(&e->object());
        scene->destroy(&p->object());
        step();
    }
}

TEST_F(EnemyTest, WithoutAPatrolTheEnemyStandsAndAfterASearchItStandsAgain) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    EnemyController* e = enemy({4, 0, 12}, 0);  // facing away
    ASSERT_TRUE(e);
    untilPerceiving();
    const P::Vec3 start = e->transform().position();
    // Alerted, then the player vanishes from its list: back to patrol, which for it means standing.
    e->GetShotFromWeapon(2);
    step(10);
    EXPECT_EQ(e->State, States::Warning);
    // Only the enemy's own list is emptied; the player object stays in the scene.
    e->Players.clear();
    e->findPlayersTimer = 0;
    step(60);
    EXPECT_EQ(e->State, States::Waypoints);
    step(120);
    // The search may have moved the enemy a little, so it has to end near its start, not exactly
    // on it.
    EXPECT_LT(glm::distance(e->transform().position(), start), 3.0f);
    EXPECT_FALSE(e->anim->getBool("Move"));
}

TEST_F(EnemyTest, AnEmptyAttackListIsReportedAndTheDefaultAttackUsed) {
    EnemyController* e = enemy({0, 0, 10}, 0, [](EnemyController& t) { t.Attacks.clear(); });
    ASSERT_TRUE(e);
    EXPECT_TRUE(logged("[Attacks] of \"Enemy\"", P::LogLevel::Error));
    ASSERT_EQ(e->Attacks.size(), 1u);
    // The test sets no damage itself, so the 5 comes from the default attack.
    EXPECT_EQ(e->Attacks[0].Damage, 5);
    step(5);
}

TEST_F(EnemyTest, HitReactionsKeepTheirTimeoutAndPlayOnlyTheFirstOfTwoClips) {
    EnemyController* e = enemy({0, 0, 10}, 0, [](EnemyController& t) {
        t.damageAnimationTimeout = 0.4f;
        t.DamageAnimations.resize(2);
    });
    ASSERT_TRUE(e);
    // Half a second passes first, longer than the 0.4 timeout, so that the first reaction is not
    // refused as too soon. The wait at the end of each round does the same for the next one.
    step(30);
    P::AssetError error;
    const auto first = e->DamageAnimations[0]->get(runtime.assets(), error);
    for (int round = 0; round < 3; ++round) {
        e->PlayDamageAnimation();
        step();
        EXPECT_TRUE(e->anim->isPlaying(0, "Damage Reaction"));
        // An accepted reaction restarts this time from zero, so one frame later it is still small.
        EXPECT_LT(e->currentDamageAnimationTime, 0.1f);
        e->PlayDamageAnimation();  // too soon: ignored
        // Had the second call been accepted, the time would be back at zero; a value above zero
        // shows that it was ignored.
        EXPECT_GT(e->currentDamageAnimationTime, 0.0f);
        step(30);
    }
    // After three reactions the override still holds the first of the two clips.
    EXPECT_EQ(e->ClipOverrides.get("_EnemyDamage"), first);
    // Without this, two missing clips would compare equal and the check above would pass for
    // nothing.
    EXPECT_TRUE(first);
}

TEST_F(EnemyTest, PlayerFlamesBurnOncePerFrameHoweverManyVolumesTheyTouch) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    WeaponController* w = giveWeapon(*c);
    w->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Flame;
    w->Attacks[0].weapon_damage = 30;
    EnemyController* e = enemy({0, 0, 6}, 180);
    ASSERT_TRUE(e);
    P::SceneObject* flame = scene->createObject("Flame", &c->transform());
    flame->setTag("Fire");
    auto* box = flame->addComponent<P::BoxCollider>();
    box->setSize({2, 3, 2});
    box->setTrigger(true);
    step(3);
    flame->transform().setPosition(e->transform().position() + P::Vec3(0, 1, 0));
    step(3);
    // Health is read after the flame has already touched the body for three frames, so the
    // measured span contains only steady burning.
    const float start = e->EnemyHealth;
    step(60);
    // Flame damage is per second: 30 over 60 frames is 0.5 a frame, and the tolerance of 1.5
    // allows three frames more or less. Burning once per touched volume would give a multiple of
    // 30.
    EXPECT_NEAR(start - e->EnemyHealth, 30, 1.5f);
}

TEST_F(EnemyTest, DeathMakesARagdollOnTheFloorTellsTheSpawnerAndRemovesTheBody) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    // The entry starts with one living enemy; the death must bring that count down to 0.
    Helper::EnemyInGameManager entry;
    entry.spawnConstantly = true;
    entry.count = 3;
    entry.currentSpawnCount = 1;
    gm->Enemies.push_back(entry);
    P::Texture alive, dead;
    EnemyController* e = enemy({0, 0, 8}, 0, [&](EnemyController& t) {
        t.destroyRagdollTime = 2;
        t.blipDeathTexture = &dead;
    });
    ASSERT_TRUE(e);
    // The links to the manager's entry and to the minimap image are set by hand, before the death
    // that uses them.
    e->indexInGameManager = 0;
    e->gameManager = gm;
    e->blipRawImage = scene->createObject("Enemy Blip")->addComponent<P::TextureImage>();
    e->blipRawImage->texture = &alive;
    step(10);
    // This reference outlives the object it names and turns false when the body is removed.
    P::Ref<P::SceneObject> body = &e->object();
    e->EnemyHealth = 0;
    step();
    // Death switches the components off but leaves the object in place, because the ragdoll is
    // made from its bones.
    EXPECT_FALSE(e->enabled());
    EXPECT_FALSE(e->anim->enabled());
    EXPECT_FALSE(e->agent->enabled());
    EXPECT_FALSE(e->EnemyAttack->enabled());
    EXPECT_FALSE(e->getComponent<P::CapsuleMover>()->enabled());
    EXPECT_EQ(gm->Enemies[0].currentSpawnCount, 0);
    EXPECT_EQ(e->blipRawImage->texture.get(), &dead);
    // The minimap keeps placing the dead blip at the body.
    const Blip* onBody = e->object().getComponent<Blip>();
    ASSERT_TRUE(onBody);
    EXPECT_EQ(onBody->blipImage.get(), e->blipRawImage.get());
    // Each bone volume must become dynamic and solid: a kinematic one would not fall, and a
    // trigger would not be held up by the floor.
    for (const P::Ref<P::Transform>& b : e->BodyParts) {
        EXPECT_FALSE(b->object().getComponent<P::RigidBody>()->isKinematic);
        EXPECT_FALSE(b->object().getComponent<P::Collider>()->isTrigger);
    }
    EXPECT_TRUE(e->Weapon->getComponent<P::RigidBody>());
    EXPECT_EQ(e->Weapon->transform().parent(), nullptr);
    // After 1.5 seconds the body is still there, as destroyRagdollTime is 2. The lower bound shows
    // that no bone sank through the floor, the upper one that the body lies down instead of
    // standing.
    step(90);
    for (const P::Ref<P::Transform>& b : e->BodyParts) {
        EXPECT_GT(b->position().y, -0.05f) << b->object().name();
        EXPECT_LT(b->position().y, 0.8f) << b->object().name();
    }
    P::Ref<P::SceneObject> blip = &e->blipRawImage->object();
    // Together with the frames above this makes 131 since the death, about 2.2 seconds, just past
    // the removal time of 2.
    step(40);
    EXPECT_FALSE(body);
    EXPECT_FALSE(blip);
}

TEST_F(EnemyTest, GrassCountsEveryColliderOfItsOwner) {
    P::SceneObject* grass = box("Grass", {0, 0.6f, 10}, {4, 1.2f, 4});
    grass->getComponent<P::BoxCollider>()->setTrigger(true);
    auto* surface = grass->addComponent<Surface>();
    surface->Grass = true;
    surface->onCreate();  // as a level's grass surface is created
    EXPECT_EQ(grass->layer(), 10);
    EnemyController* e = enemy({0, 0, 10});
    Controller* c = spawn({0, 0, 3}, [](Controller& t) { t.IdleNoise = 8; });
    ASSERT_TRUE(e && c);
    step(30);
    // The grass covers z from 8 to 12 and the player stands at 3, so its edge is 5 units away. A
    // radius above 6 makes sure the sphere really reaches in; otherwise the player check below
    // would prove nothing.
    ASSERT_GT(c->noiseCollider->radius, 6);
    EXPECT_TRUE(e->inGrass);
    EXPECT_FALSE(c->inGrass);  // the noise sphere reaches in; the body does not
    // One foot out while the rest of the body is inside.
    e->BodyParts[6]->object().getComponent<P::Collider>()->setEnabled(false);
    step(3);
    // One collider leaving must not clear the flag while others of the same enemy are still
    // inside.
    EXPECT_TRUE(e->inGrass);
    // The agent is warped along with the transform so that both agree on the new place, 8 units
    // beyond the far edge of the grass.
    e->transform().setPosition({0, 0, 20});
    e->agent->warp({0, 0, 20});
    step(3);
    EXPECT_FALSE(e->inGrass);
}

TEST_F(EnemyTest, FootstepsPlayTheSurfaceSetOfTheTagWithinVolumeBounds) {
    P::LoadError error;
    auto* concrete = runtime.assets().load<SurfaceParameters>("surfaces/concrete.json", error);
    ASSERT_TRUE(concrete) << error.format();
    P::SceneObject* ground = box("Ground Surface", {0, 0, 0}, {4, 0.1f, 4});
    auto* surface = ground->addComponent<Surface>();
    auto* source = scene->createObject("Feet")->addComponent<P::SoundSource>();
    source->playOnEnable = false;
    step();
    // Without a material the hand-filled sets are not played.
    surface->CharacterFootstepsSounds = concrete->CharacterFootstepsSounds;
    CharacterHelper::PlayStepSound(surface, source, 0, 1, "character");
    EXPECT_FALSE(source->isPlaying());

    surface->Material = concrete;
    // The material is set first and onCreate called after it, so that the surface is set up with
    // the material present.
    surface->onCreate();
    struct Case {
        int tag;
        float volume;
        bool plays;
        float heard;
    };
    // Volumes are held to the range 0 to 1: 1.7 is heard as 1 and -0.5 as 0, though the clip still
    // plays. The tags 1 and -1 have no set to play and stay silent.
    for (const Case& k : {Case{0, 1.7f, true, 1}, Case{0, -0.5f, true, 0}, Case{0, 0.4f, true, 0.4f},
                          Case{1, 0.5f, false, 0}, Case{-1, 0.5f, false, 0}}) {
        SCOPED_TRACE(k.tag);
        source->stop();
        // The clip is cleared so that one left by the previous case can't satisfy the path check.
        source->clip = nullptr;
        CharacterHelper::PlayStepSound(surface, source, k.tag, k.volume, "enemy");
        EXPECT_EQ(source->isPlaying(), k.plays);
        if (k.plays) {
            EXPECT_FLOAT_EQ(source->volume, k.heard);
            EXPECT_NE(source->clip->path().find("concrete"), std::string::npos);
        }
    }
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

namespace Halvenmark::Fennick::Scripts::Testing {

TEST_F(EnemyTest, DamageRaysPassMovementBodiesAndNoiseSpheresButNotWalls) {
    Controller* c = spawn({0, 0, 0}, [](Controller& t) { t.IdleNoise = 6; });
    EnemyController* e = enemy({0, 0, 10}, 180);
    ASSERT_TRUE(c && e);
    step(30);
    const int mask = ~static_cast<int>(P::layerMask({"Grass", "Smoke"}));
    // Gives the body part that a damage ray meets first. The result is null when the ray hits
    // nothing, and also when it hits a collider without a body part, such as the wall.
    auto part = [&](P::Vec3 from, P::Vec3 to) -> BodyPartCollider* {
        P::RaycastHitInfo hit;
        if (!Helper::DamageRaycast(*scene, from, to - from, hit, 100, mask) || !hit.collider) return nullptr;
        return hit.collider->object().getComponent<BodyPartCollider>();
    };
    const P::Vec3 chest = e->BodyParts[1]->position() + P::Vec3(0, 0.15f, 0);
    BodyPartCollider* onEnemy = part({0, 1.4f, 4}, chest);
    ASSERT_TRUE(onEnemy);
    EXPECT_EQ(onEnemy->EnemyController.get(), e);
    EXPECT_EQ(onEnemy->bodyPart, BodyPartCollider::BodyPart::Body);
    BodyPartCollider* onPlayer = part({0, 1.4f, 5}, c->BodyParts[1]->position() + P::Vec3(0, 0.15f, 0));
    ASSERT_TRUE(onPlayer);
    EXPECT_EQ(onPlayer->Controller.get(), c);
    // The wall stands at z = 7, between the ray's start at 4 and the enemy at 10, so the ray that
    // met the chest before now ends there.
    box("Wall", {0, 1.5f, 7}, {4, 3, 0.3f});
    EXPECT_FALSE(part({0, 1.4f, 4}, chest));
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

namespace Halvenmark::Fennick::Scripts::Testing {

TEST_F(EnemyTest, OutOfEveryViewOnlyTheBonesLogicReadsArePosed) {
    Controller* c = spawn();  // its camera looks along +z
    ASSERT_TRUE(c);
    EnemyController* seen = enemy({1, 0, 12}, 180);
    EnemyController* behind = enemy({-1, 0, -12}, 0);
    ASSERT_TRUE(seen && behind);
    step(5);
    auto bone = [](EnemyController& e, const char* name) { return e.anim->boneTransform(name); };
    // Local rotations depend on the pose alone, not on where each enemy stands, so the two can be
    // compared.
    const P::Quat footSeen = bone(*seen, "foot.L")->localRotation();
    const P::Quat footBehind = bone(*behind, "foot.L")->localRotation();
    const P::Vec3 shin = bone(*behind, "shin.L")->position();
    for (EnemyController* e : {seen, behind}) {
        e->anim->setBool("Move", true);  // walking moves every bone
        // With the agents stopped both walk on the spot, so a change in a bone's world position
        // comes from the animation and not from travel.
        e->agentIsStopped = true;
    }
    step(20);
    EXPECT_FALSE(seen->anim->culledLastFrame());
    EXPECT_TRUE(behind->anim->culledLastFrame());
    EXPECT_NE(bone(*seen, "foot.L")->localRotation(), footSeen);
    EXPECT_EQ(bone(*behind, "foot.L")->localRotation(), footBehind);  // read by nothing: left alone
    EXPECT_NE(bone(*behind, "shin.L")->position(), shin);              // a hit volume: exact
    // Both walk the same way: the bones logic reads agree.
    for (const char* name : {"pelvis", "shin.L", "head", "forearm.R", "hand.R"})
        EXPECT_LT(glm::distance(bone(*seen, name)->localRotation() * P::kForward,
                                bone(*behind, name)->localRotation() * P::kForward),
                  1e-4f)
            << name;
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

namespace Halvenmark::Fennick::Scripts::Testing {

TEST_F(EnemyTest, APatrolPauseEndingDuringASearchLeavesTheSearchAlone) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    MovementBehavior* p = path({waypoint(Action::NextPoint, 1), waypoint(Action::NextPoint)}, {{6, 0, 14}, {-6, 0, 14}});
    EnemyController* e = enemy({6, 0, 15}, 0);  // at the first waypoint, facing away
    ASSERT_TRUE(e);
    e->Behaviour = p;
    untilPerceiving();
    step(10);
    ASSERT_TRUE(e->isMovementPause);  // waiting at the waypoint
    e->GetShotFromWeapon(2);          // the search begins while the pause runs
    step(10);
    ASSERT_EQ(e->State, States::Warning);
    step(200);  // the pause (1 s + 2 s) has ended meanwhile
    // The pause has to run out even though the state is no longer patrol; it just must not send
    // the enemy on.
    EXPECT_FALSE(e->isMovementPause);
    EXPECT_EQ(e->State, States::Warning);
    // Still looking around where it was hit, not walking its patrol.
    EXPECT_TRUE(e->agentIsStopped);
    // Had the end of the pause resumed the patrol, the agent's destination would be the current
    // waypoint.
    EXPECT_GT(glm::distance(e->agent->destination(), e->currentWaypointPosition), 1.0f);
}

TEST_F(EnemyTest, DeathSwitchesTheDamageVolumesOffAndHumanoidsAreTold) {
    EnemyController* e = enemy({0, 0, 10});
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isHuman);
    P::SceneObject* fist = scene->createObject("Fist", &e->BodyParts[10].get()->transform());
    fist->setTag("Melee Collider");
    auto* volume = fist->addComponent<P::BoxCollider>();
    e->Attacks[0].DamageColliders.push_back(volume);
    step(2);
    // The blow is begun directly, so its volume is on when death comes.
    e->EnemyAttack->MeleeAttack();
    EXPECT_TRUE(volume->enabled());
    // Health below zero counts as death too, not just exactly zero. A single frame follows, far
    // less than the second a blow lasts, so the volume goes off because of the death and not
    // because the blow ran out.
    e->EnemyHealth = -5;
    step();
    EXPECT_FALSE(volume->enabled());
    // An enemy on a bare object has no humanoid rig, and the flag stays false.
    auto* plain = scene->createObject("Barrel")->addComponent<EnemyController>();
    EXPECT_FALSE(plain->isHuman);
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

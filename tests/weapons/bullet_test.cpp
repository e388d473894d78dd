// The bullet attack: scatter, shotgun pellets, what a ray hits by layer and
// surface, marks and their spacing, pushes on rigid bodies, body parts and
// blood, the fallback shot and missing parts.

#include "weapon_fixture.hpp"

#include "ai/enemy_controller.hpp"
#include "camera/camera_controller.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Fires single shots and reads what each leaves behind: tracers, marks under the target, the
// velocity of a body, an enemy's health or a log entry. A test calls ready() first when it needs a
// weapon, because shoot(), attack() and camera() work on the armed soldier that it sets up. A shot
// passes through aiming, the ray and the effects of the hit, and some tests call one of these
// stages directly to check it alone. With the default scatter of 0 shots are repeatable, so a test
// that wants spread must ask for it.
class BulletTest : public WeaponTest {
protected:
    // The soldier in first person with `weapon` taken, its scatter set to `scatter`.
    void ready(const std::string& name = "rifle", float scatter = 0) {
        ASSERT_TRUE(armed({{name}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        attack().ScatterOfBullets = scatter;
        // The weapon holds a scatter value of its own beside the attack's setting; both are
        // written so that neither keeps the template's figure.
        weapon()->_scatter = scatter;
        // Leaves enough rounds for the longest run of shots, so no test stops on an empty magazine
        // unless it empties it itself.
        attack().curAmmo = attack().maxAmmo = 500;
    }
    // One shot now, whatever the rate timer says.
    void shoot() {
        // Lifts the timer far past the pause between shots, so calls can follow one another
        // without waiting.
        weapon()->rateOfAttackTimer = 100;
        weapon()->BulletAttack();
    }
    const P::Transform& camera() const { return *c->cameraTransform(); }
};

TEST_F(BulletTest, ScatterStaysInsideItsCone) {
    ready("rifle", 0.05f);
    WeaponController& w = *weapon();
    // Camera aim turns forward + (r, r, 0): at most atan(s * sqrt 2) off the camera's axis.
    const float bound = std::atan(0.05f * std::sqrt(2.0f)) * P::kRad2Deg;
    float widest = 0;
    for (int i = 0; i < 300; ++i) {
        P::RaycastHitInfo hit;
        bool isHit = true;
        ASSERT_TRUE(WeaponsHelper::UpdateAttackDirection(w, hit, isHit));
        const float off = P::angleBetweenDirections(w.Direction, camera().forward());
        EXPECT_LE(off, bound + 0.01f);
        widest = std::max(widest, off);
    }
    // The upper limit alone would also pass with no scatter at all; among 300 draws at least one
    // has to go beyond about 2.4 degrees.
    EXPECT_GT(widest, bound * 0.6f) << "the scatter is used";

    // The blocked shot (here: the camera looks too far to the side) flies 100 ahead
    // of the muzzle, within the scatter on that point.
    c->anim->setFloat("CameraAngle", 60);
    const P::Transform& muzzle = *attack().AttackSpawnPoint;
    for (int i = 0; i < 50; ++i) {
        P::RaycastHitInfo hit;
        bool isHit = true;
        ASSERT_TRUE(WeaponsHelper::UpdateAttackDirection(w, hit, isHit));
        EXPECT_FALSE(isHit);
        EXPECT_FALSE(hit.collider);
        // Differences are taken per world axis, because the fallback scatters the point in x and y
        // only: each may be off by 0.05, while z has to match.
        const P::Vec3 d = glm::abs(hit.point - (muzzle.position() + muzzle.forward() * 100.0f));
        EXPECT_LE(std::max(d.x, d.y), 0.05f + 1e-3f);
        EXPECT_LE(d.z, 1e-3f);
    }
}

TEST_F(BulletTest, ShotgunShotIsOneRayAndFourToSixPellets) {
    ready("shotgun", 0.05f);
    std::set<int> seen;
    for (bool visualize : {true, false}) {
        attack().visualizeBullets = visualize;
        for (int i = 0; i < 24; ++i) {
            step();
            const int before = tracers();
            shoot();
            // With tracers switched on the main ray draws one as well, so it is taken off: 7 new
            // tracers mean 6 pellets. Switched off, only pellets draw and 6 means 6.
            const int pellets = tracers() - before - (visualize ? 1 : 0);
            EXPECT_GE(pellets, 4);
            EXPECT_LE(pellets, 6) << "pellets always draw their tracer";
            seen.insert(pellets);
        }
    }
    // If the three counts are equally likely, 48 shots miss one of them about once in a hundred
    // million runs, so the random draw does not make this check unsteady.
    EXPECT_EQ(seen.size(), 3u) << "4, 5 and 6 all occur";

    // Top-down into open space: every pellet ray misses, and the shot still ends.
    c->TypeOfCamera = CharacterHelper::CameraType::TopDown;
    // An angle of 0 keeps the aim off the blocked-shot path.
    c->anim->setFloat("CameraAngle", 0);
    const int before = tracers();
    shoot();
    // visualizeBullets is still false from the loop's last round, so the main ray adds nothing and
    // an increase could only come from a pellet.
    EXPECT_EQ(tracers(), before) << "missed pellets draw nothing in top-down view";
}

TEST_F(BulletTest, RayHitsByLayerAndSurface) {
    ready();
    const int character = P::layerFromName("Character");
    const struct Case {
        const char* what;
        std::string material;
        int layer;
        bool capsuleInFront;
        int marks;  // sparks and holes on the target
    } cases[] = {
        {"concrete", "concrete", 0, false, 2},
        {"wood", "wood", 0, false, 2},
        {"a surface without material", "", 0, false, 0},
        {"the character layer is not aimed at", "metal", character, false, 0},
        {"a character's capsule in the way is passed over", "metal", 0, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        P::SceneObject* target = targetAhead(6, k.material, k.layer);
        P::SceneObject* blocker = nullptr;
        if (k.capsuleInFront) {
            blocker = scene->createObject("Bystander");
            // Halfway to the target at 6 and 1 below the line of sight, which puts the capsule in
            // the path of the shot.
            blocker->transform().setPosition(camera().position() + camera().forward() * 3.0f - P::Vec3(0, 1, 0));
            blocker->addComponent<P::CapsuleMover>()->refreshShape();
        }
        shoot();
        // Marks are attached to what they hit, so the target's children are the marks: one spark
        // and one hole make the expected 2.
        const int marks = static_cast<int>(target->transform().children().size());
        EXPECT_EQ(marks, k.marks);
        // Without a mark the last hit may be something else or nothing, so the collider is
        // compared only where marks are expected.
        if (k.marks) {
            EXPECT_EQ(weapon()->Hit.collider.get(), target->getComponent<P::BoxCollider>());
        }
        // The target must be gone before the next case, or its ray would meet the old box at the
        // same distance.
        scene->destroy(target);
        if (blocker) scene->destroy(blocker);
        step();
    }
}

TEST_F(BulletTest, ShotsAtOneSpotLeaveOneMark) {
    ready();
    P::SceneObject* target = targetAhead(6, "metal");
    shoot();
    // With no scatter this lands on the same point, finds the first mark there and adds neither
    // sparks nor a hole.
    shoot();
    EXPECT_EQ(count("Metal Sparks", &target->transform()), 1);
    EXPECT_EQ(count("Hole", &target->transform()), 1);
    EXPECT_EQ(weapon()->bulletHitsDecals.size(), 1u);
    step(120);  // the sparks play out and remove themselves
    EXPECT_EQ(count("Metal Sparks"), 0);
    shoot();
    EXPECT_EQ(count("Hole", &target->transform()), 2) << "once the sparks are gone the spot is free again";
    // The list would hold 2 if the entry of the vanished sparks were kept beside the new one.
    EXPECT_EQ(weapon()->bulletHitsDecals.size(), 1u) << "gone sparks leave the list";
}

TEST_F(BulletTest, ShotPushesRigidBodiesAlongItsDirection) {
    ready();
    P::SceneObject* crate = targetAhead(5, "wood", 0, P::Vec3(0.8f));
    auto* body = crate->addComponent<P::RigidBody>();
    body->setMass(8);
    // Without gravity the speed measured below comes from the shot alone.
    body->setUseGravity(false);
    shoot();
    step();
    const P::Vec3 v = body->velocity();
    EXPECT_GT(glm::length(v), 0.5f);
    // A cosine of 0.95 allows about 18 degrees between the motion and the line of fire, which
    // leaves room for the muzzle sitting beside the camera.
    EXPECT_GT(glm::dot(P::normalizeSafe(v), camera().forward()), 0.95f);
}

// In locked top-down view the shot aims at the cursor: the push is the same
// however far away the cursor is.
TEST_F(BulletTest, TopDownPushDoesNotGrowWithTheDistanceToTheCursor) {
    ready();
    c->TypeOfCamera = CharacterHelper::CameraType::TopDown;
    c->CameraParameters.lockCamera = true;
    c->CameraParameters.lookAtCursor = false;
    stopRig(*c);
    const P::Vec3 muzzle = attack().AttackSpawnPoint->position();
    std::vector<float> speeds;
    // The second crate is four times as far away; a push scaled by the distance to the cursor
    // would make it about four times as fast, well outside the 5 percent allowed.
    for (float distance : {3.0f, 12.0f}) {
        P::SceneObject* crate = box("Crate", muzzle + c->transform().forward() * distance, P::Vec3(0.8f));
        auto* body = crate->addComponent<P::RigidBody>();
        body->setUseGravity(false);
        // Placing this point on the crate stands in for the cursor, which the locked top-down view
        // aims at.
        c->CameraController->BodyLookAt->setPosition(crate->transform().position());
        c->anim->setFloat("CameraAngle", 0);
        shoot();
        step();
        speeds.push_back(glm::length(body->velocity()));
        // The near crate lies on the same line, so left in place it would take the second shot.
        scene->destroy(crate);
        step();
    }
    // Two crates that never moved would also have equal speeds, so the first must show a real
    // push.
    EXPECT_GT(speeds[0], 0.5f);
    EXPECT_NEAR(speeds[0], speeds[1], speeds[0] * 0.05f);
}

// A shot at a demo enemy's chest: its hit volume is what the ray finds, not
// its movement body; health goes by the volume's multiplier, and the blood
// decal shows that enemy's own picture.
TEST_F(BulletTest, BodyPartHitHurtsTheEnemyByItsMultiplierAndBleedsOnItsOwnPicture) {
    ready();
    attack().weapon_damage = 10;
    P::LoadError error;
    P::SceneObject* enemyTemplate = runtime.assets().loadTemplate("templates/enemy.json", error);
    ASSERT_TRUE(enemyTemplate) << error.format();
    auto* bloodA = runtime.assets().load<P::Texture>("effects/blood_a.png", error);
    auto* bloodB = runtime.assets().load<P::Texture>("effects/blood_b.png", error);
    ASSERT_TRUE(bloodA && bloodB);
    WeaponController& w = *weapon();
    std::vector<P::ProjectorDecal*> decals;
    float x = -3;
    for (P::Texture* picture : {bloodA, bloodB}) {
        // The enemies stand side by side at x -3 and 3, so the first does not block the ray to the
        // second, and both are turned towards the soldier.
        P::SceneObject* body = scene->instantiate(*enemyTemplate, P::Vec3(x, 0, 8), P::fromEuler(0, 180, 0));
        x += 6;
        auto* enemy = body->getComponent<EnemyController>();
        ASSERT_TRUE(enemy);
        // With a single picture in the list there is only one to choose, which makes the decal's
        // texture predictable.
        enemy->BloodHoles = {picture};
        step();
        P::Transform* chest = body->transform().findDeep("chest");
        ASSERT_TRUE(chest);
        auto* part = chest->object().getComponent<BodyPartCollider>();
        ASSERT_TRUE(part);
        part->damageMultiplayer = 2;
        const float before = enemy->EnemyHealth;
        const P::Vec3 from = camera().position();
        // Aims straight from the camera at the chest, so the check depends on neither the muzzle
        // nor the scatter.
        w.Direction = P::normalizeSafe(chest->position() - from);
        P::RaycastHitInfo hit;
        ASSERT_TRUE(Helper::DamageRaycast(*scene, from, w.Direction, hit, 100, Helper::layerMask()));
        // The collider is tested first, so a ray that found nothing fails the comparison instead
        // of reading through an empty reference.
        ASSERT_EQ(hit.collider ? &hit.collider->object() : nullptr, &chest->object()) << "the volume, not the body";
        WeaponsHelper::CheckBulletRaycast(hit, w);
        // 10 damage times the multiplier of 2 takes off 20.
        EXPECT_FLOAT_EQ(enemy->EnemyHealth, before - 20);
        P::ProjectorDecal* decal = nullptr;
        for (P::Transform* child : chest->children())
            if (auto* d = child->object().getComponent<P::ProjectorDecal>()) decal = d;
        ASSERT_TRUE(decal);
        decals.push_back(decal);
    }
    // Compared only after both enemies have bled, since a texture shared between decals would show
    // just when the second one is set.
    EXPECT_EQ(decals[0]->texture.get(), bloodA) << "the second picture did not re-texture the first decal";
    EXPECT_EQ(decals[1]->texture.get(), bloodB);
    EXPECT_EQ(c->WeaponManager->BloodProjector->texture.get(), bloodA) << "the template keeps its own";
}

TEST_F(BulletTest, KillRulesDecideWhoAnotherCharactersShotHurts) {
    // Rules and teams are plain integers that overlap, Red and OnlyOpponents both being 0, so
    // swapped arguments to MayHurt would still compile.
    constexpr int OnlyOpponents = 0, Everyone = 1, NoOne = 2, Red = 0, Blue = 1, NoTeam = 2;
    const struct {
        int rule, shooter, target;
        bool hurts;
    } cases[] = {
        {Everyone, Red, Red, true},        {NoOne, Red, Blue, false},         {OnlyOpponents, Red, Blue, true},
        {OnlyOpponents, Red, Red, false}, {OnlyOpponents, NoTeam, NoTeam, true},
    };
    for (const auto& k : cases) {
        // Two characters without a team hold equal values and still count as opponents, unlike two
        // members of Red.
        EXPECT_EQ(WeaponsHelper::MayHurt(k.rule, k.shooter, k.target), k.hurts)
            << k.rule << " " << k.shooter << " " << k.target;
    }
}

TEST_F(BulletTest, ShotIntoOpenSpaceOrWithoutAHitAppliesNothing) {
    ready();
    WeaponController& w = *weapon();
    const int before = static_cast<int>(scene->objects().size());
    // A default hit carries no collider; the unchanged number of scene objects shows that no mark
    // or effect was created for it.
    WeaponsHelper::CheckBulletRaycast(P::RaycastHitInfo{}, w);
    EXPECT_EQ(static_cast<int>(scene->objects().size()), before);
}

TEST_F(BulletTest, MissingPartsAreReportedAndTheShotGoesOnOrStops) {
    ready();
    WeaponsHelper::Attack& a = attack();
    a.AttackAudio = nullptr;
    // Read before the first shot; both later comparisons use it, so the second also proves that
    // the stopped shot took no round.
    const float ammo = a.curAmmo;
    shoot();
    EXPECT_TRUE(logged("(Weapon) <color=yellow>Missing component</color> [Attack Audio].", P::LogLevel::Warning));
    EXPECT_FLOAT_EQ(a.curAmmo, ammo - 1) << "the shot still happens";

    a.AttackSpawnPoint = nullptr;
    const int before = tracers();
    shoot();
    EXPECT_TRUE(logged("(Weapon) <color=red>Missing component</color> [AttackSpawnPoint]", P::LogLevel::Error));
    EXPECT_FLOAT_EQ(a.curAmmo, ammo - 1) << "no ammunition used";
    // shoot() has just set the timer to 100, so a 0 can only come from the path that reports the
    // missing part.
    EXPECT_FLOAT_EQ(weapon()->rateOfAttackTimer, 0) << "the rate timer restarted";
    EXPECT_EQ(tracers(), before);

    a.curAmmo = 0;
    // Gives the weapon a muzzle again, so the empty magazine is what stops this shot, and the
    // count must not fall below 0.
    a.AttackSpawnPoint = &weapon()->transform();
    shoot();
    EXPECT_FLOAT_EQ(a.curAmmo, 0) << "an empty magazine fires nothing";
}

}  // namespace

// Rocket and grenade launchers, hand grenades and the path line: what a
// launch sets up and spends, one grenade per throw, the ballistic helpers,
// and launchers that cannot fire.

#include "weapon_fixture.hpp"

#include "camera/camera_controller.hpp"
#include "platform/render_scene/lines.hpp"
#include "projectiles/projectile_helper.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

using Type = WeaponsHelper::TypeOfAttack;

class LauncherTest : public WeaponTest {
protected:
    void ready(const std::string& name, std::function<void(Controller&)> edit = firstPerson) {
        ASSERT_TRUE(armed({{name}}, std::move(edit)));
        ASSERT_TRUE(waitTaken());
    }
    // Objects marked for destruction can still be listed by the scene, so they are filtered out
    // along with tracers. The pointers are plain ones: use them before stepping on, since a
    // projectile may explode and be destroyed in any step.
    std::vector<FlyingProjectile*> flying() const {
        std::vector<FlyingProjectile*> out;
        for (FlyingProjectile* p : scene->findObjectsOfType<FlyingProjectile>())
            if (!p->isTracer && !p->object().isDestroyPending()) out.push_back(p);
        return out;
    }
    // The material is assigned before onCreate is called by hand, so that this call already finds
    // it.
    void withSurface(P::SceneObject& o, const std::string& material = "concrete") {
        P::LoadError error;
        auto* surface = o.addComponent<Surface>();
        surface->Material = runtime.assets().load<SurfaceParameters>("surfaces/" + material + ".json", error);
        surface->onCreate();
    }
    int explosions() const { return static_cast<int>(scene->findObjectsOfType<Explosion>().size()); }
    // Counts live objects only, so that two counts taken around an action differ by just what it
    // added or removed.
    int objects() const {
        int n = 0;
        for (const auto& o : scene->objects()) n += !o->isDestroyPending();
        return n;
    }
};

TEST_F(LauncherTest, RocketLeavesTheTubeFliesToTheAimPointAndExplodes) {
    ready("rocket_launcher");
    targetAhead(12, "concrete", 0, P::Vec3(6, 6, 0.3f));
    // Taken before the shot, because firing empties TempMagazine. The ref turns false once its
    // object is destroyed, which is how the end of the flight is seen below; the plain `rocket`
    // pointer must not be used after that.
    const P::Ref<P::SceneObject> tube = attack().TempMagazine.front();
    ASSERT_TRUE(tube);
    const std::size_t holders = scene->findObjectsOfType<Controller>().size();
    const std::size_t weapons = scene->findObjectsOfType<WeaponController>().size();
    heard.clear();
    tap(KeyCode::Mouse0);
    EXPECT_FLOAT_EQ(attack().curAmmo, 0);
    EXPECT_TRUE(attack().TempMagazine.empty());
    EXPECT_EQ(heardCount("rocket_launch"), 1);
    auto* rocket = tube->getComponent<FlyingProjectile>();
    ASSERT_TRUE(rocket) << "the rocket in the tube is what flies";
    // Without a parent the rocket no longer moves with the launcher that held it.
    EXPECT_FALSE(tube->transform().parent());
    EXPECT_TRUE(rocket->isRocket && rocket->isRaycast);
    EXPECT_EQ(rocket->Owner.get(), c);
    ASSERT_TRUE(attack().attackEffects.front());
    EXPECT_TRUE(attack().attackEffects.front()->emissionEnabled) << "the exhaust";
    step(3);
    ASSERT_TRUE(rocket->OriginalCameraPosition);
    // Fetched while the rocket still lives, as its own pointer to the pose cannot be read after
    // the explosion.
    const P::Ref<P::SceneObject> frozen = &rocket->OriginalCameraPosition->object();
    // A dot product above 0.99 allows about 8 degrees between the rocket's nose and the camera's
    // view.
    EXPECT_GT(glm::dot(tube->transform().forward(), c->cameraTransform()->forward()), 0.99f)
        << "faces its flight";
    step(40);
    EXPECT_FALSE(tube) << "gone at the wall";
    EXPECT_FALSE(frozen) << "its frozen launch pose goes with it";
    // The exhaust hangs from the launcher: its puffs copy the exhaust alone.
    EXPECT_EQ(scene->findObjectsOfType<Controller>().size(), holders);
    EXPECT_EQ(scene->findObjectsOfType<WeaponController>().size(), weapons);
    EXPECT_EQ(heardCount("explosion"), 1);
    tap(KeyCode::Mouse0);
    EXPECT_TRUE(flying().empty()) << "nothing left to fire";
    // Still the one sound from the first shot, since `heard` was not cleared in between: pressing
    // with an empty tube adds none.
    EXPECT_EQ(heardCount("rocket_launch"), 1);
}

// An aim ray that meets a wall exactly at the world's origin still gives the
// rocket its target point: a zero point is a hit like any other.
TEST_F(LauncherTest, AimHitAtTheWorldOriginIsStillATarget) {
    ready("rocket_launcher");
    // Moves the soldier well away from the aim ray, which is about to run along the z axis through
    // the origin.
    c->transform().setPosition(P::Vec3(20, 0, 20));
    step(3);
    box("Wall", P::Vec3(0, 0, 0.1f), P::Vec3(4, 4, 0.2f));  // its near face passes through the origin
    const P::Ref<P::SceneObject> tube = attack().TempMagazine.front();
    ASSERT_TRUE(tube);
    WeaponController& w = *weapon();
    // The camera looks along +z from z = -4 and the wall fills z = 0 to 0.2, so the ray meets it
    // at (0, 0, 0). No frame may be stepped between this and the attack, or the camera could be
    // moved back to the soldier.
    c->cameraTransform()->setPositionAndRotation(P::Vec3(0, 0, -4), P::identityQuat());
    // Without scatter the ray stays exactly on the axis, which the exact comparison of TargetPoint
    // needs. The large timer puts the weapon past its pause between attacks.
    w._scatter = 0;
    w.rateOfAttackTimer = 100;
    w.RocketAttack();
    auto* rocket = tube->getComponent<FlyingProjectile>();
    ASSERT_TRUE(rocket);
    // The flag has to report the hit, because the target point itself equals a zero vector and
    // cannot show whether anything was struck.
    EXPECT_TRUE(rocket->isRaycast);
    EXPECT_EQ(rocket->TargetPoint, P::Vec3(0));
    heard.clear();
    // The rocket starts near the soldier, some 28 units from the origin, so the wait ends when it
    // is gone, with 120 frames as the cap.
    for (int i = 0; i < 120 && tube; ++i) step();
    EXPECT_FALSE(tube) << "gone at the wall";
    EXPECT_EQ(heardCount("explosion"), 1);
}

TEST_F(LauncherTest, LauncherGrenadeFliesItsArcAndGoesOffOnTheFloor) {
    ready("grenade_launcher");
    withSurface(*scene->find("Floor"));
    const float ammo = attack().curAmmo;
    tap(KeyCode::Mouse0);
    ASSERT_EQ(flying().size(), 1u);
    FlyingProjectile& g = *flying().front();
    EXPECT_TRUE(g.isGrenade && g.ExplodeWhenTouchGround);
    EXPECT_EQ(g.ownerID, c->object().instanceId());
    auto* body = g.getComponent<P::RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isKinematic && !body->useGravity) << "the projectile moves it until it lands";
    auto* sphere = g.getComponent<P::SphereCollider>();
    ASSERT_TRUE(sphere) << "a collider to land with";
    EXPECT_FALSE(sphere->isTrigger);
    EXPECT_NEAR(sphere->radius, 0.035f, 0.005f) << "fitted to the shell's mesh";
    EXPECT_FLOAT_EQ(attack().curAmmo, ammo - 1);
    // `g` is a plain reference that dies with the shell, so its end is watched through a ref.
    const P::Ref<P::SceneObject> shell = &g.object();
    step(240);
    EXPECT_FALSE(shell);
    EXPECT_EQ(heardCount("explosion"), 1);
}

TEST_F(LauncherTest, BallisticHelpersReachTheTargetAtTheTimeAndRefuseABadTime) {
    const P::Vec3 start(0, 1, 0), target(6, 0.2f, 8);
    const float g = -9.81f, t = 0.5f;
    const P::Vec3 v = ProjectileHelper::ComputeVelocityToHitTargetAtTime(start, target, g, t);
    // The offset is (6, -0.8, 8), of length 10.032, so the horizontal speed is 10.032 / 0.5 =
    // 20.06 and not 10 / 0.5 = 20. The path therefore runs slightly past the target on the ground
    // plane, and only the height is compared below.
    EXPECT_NEAR(glm::length(P::Vec3(v.x, 0, v.z)), glm::length(target - start) / t, 1e-3f)
        << "the horizontal speed uses the whole distance";
    EXPECT_NEAR(ProjectileHelper::ComputePositionAtTimeAhead(start, v, g, t).y, target.y, 1e-4f);
    // Stepped like a grenade: 25 steps of 0.02 s end close to the target's height.
    P::Vec3 p = start, vel = v;
    // 25 x 0.02 s is the same 0.5 s. A simple first-order step would drift by about 9.81 x 0.5 x
    // 0.02 / 2 = 0.05 in height, which the tolerance of 0.1 leaves room for.
    for (int i = 0; i < 25; ++i) ProjectileHelper::UpdateProjectile(p, vel, g, 0.02f);
    EXPECT_NEAR(p.y, target.y, 0.1f);
    // Infinity and NaN matter beside 0 and -1 because a bare "not above 0" comparison lets both
    // through. The log is cleared each time, so every bad value has to report itself.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        runtime.log().clearHistory();
        EXPECT_EQ(ProjectileHelper::ComputeVelocityToHitTargetAtTime(start, target, g, bad, &runtime.log()), P::Vec3(0));
        EXPECT_TRUE(logged("ComputeStartVelocity called with invalid timeToTargetPosition", P::LogLevel::Error));
    }
}

TEST_F(LauncherTest, LockedTopDownGrenadeIsAimedAtTheCursorPoint) {
    ready("grenade_launcher", [](Controller& t) {
        t.TypeOfCamera = CameraType::TopDown;
        t.CameraParameters.activeTP = t.CameraParameters.activeFP = false;
        t.CameraParameters.lockCamera = true;
        t.CameraParameters.lookAtCursor = true;
    });
    attack().FlySpeed = 20;
    ASSERT_TRUE(c->CameraController->BodyLookAt);
    c->CameraController->setEnabled(false);  // the cursor point stays where it is put
    // At the muzzle's height (the horizontal speed takes the whole distance, height included).
    const P::Vec3 muzzle = attack().AttackSpawnPoint->position();
    c->CameraController->BodyLookAt->setPosition(muzzle + P::Vec3(3, 0, 6));
    P::Vec3 v;
    ASSERT_TRUE(weapon()->GrenadeLaunchVelocity(muzzle, v, true));
    // The cursor point is about 6.7 units away, yet it is reached after 0.5 s and not 6.7 / 20 =
    // 0.34 s: the flight time follows from FlySpeed alone, whatever the distance.
    const P::Vec3 at = ProjectileHelper::ComputePositionAtTimeAhead(muzzle, v, P::Physics::gravity(*scene).y, 0.5f);
    EXPECT_NEAR(glm::distance(at, c->CameraController->BodyLookAt->position()), 0, 1e-3f) << "after 10 / 20 s";
}

TEST_F(LauncherTest, PathLineShowsFiftyPointsCutAtTheFirstObstacleAndFadesOut) {
    ready("grenade_launcher");
    WeaponController& w = *weapon();
    attack().FlySpeed = 10;
    P::LineRenderer& line = *c->WeaponManager->LineRenderer;
    // With camera and animator off, the velocity computed here stays equal to the one the path
    // line works out for itself, so the points can be compared closely.
    c->CameraController->setEnabled(false);
    c->anim->setEnabled(false);  // the muzzle stays where it is
    const P::Vec3 from = attack().AttackSpawnPoint->position();
    P::Vec3 v;
    ASSERT_TRUE(w.GrenadeLaunchVelocity(from, v, false));
    const float g = P::Physics::gravity(*scene).y;
    // A wall across the path 0.4 s ahead (point 8).
    const P::Vec3 ahead = ProjectileHelper::ComputePositionAtTimeAhead(from, v, g, 0.4f);
    const P::Vec3 across = P::normalizeSafe(P::Vec3(v.x, 0, v.z));
    // The wall is turned to face the path, 0.02 thick and centred 0.05 past point 8. Its faces lie
    // 0.04 and 0.06 beyond that point, so the stretch from point 8 to point 9 is the first to
    // cross it.
    box("Wall", ahead + across * 0.05f, P::Vec3(4, 8, 0.02f))->transform().setRotation(P::lookRotation(across));
    WeaponsHelper::ShowGrenadeTrajectory(true, from, line, &w);
    ASSERT_EQ(line.positionCount(), 50);
    EXPECT_TRUE(line.enabled());
    // Points are 0.05 s apart, so point 5 belongs to 0.25 s and point 8 to 0.4 s.
    EXPECT_NEAR(glm::distance(line.getPosition(5), ProjectileHelper::ComputePositionAtTimeAhead(from, v, g, 0.25f)), 0,
                1e-4f);
    // Points after the cut all repeat the last free one. The first point equal to its predecessor
    // therefore marks the cut, and the index before it is returned; -1 means the path was never
    // cut.
    const int cut = [&] {
        for (int i = 1; i < 50; ++i)
            if (line.getPosition(i) == line.getPosition(i - 1)) return i - 1;
        return -1;
    }();
    EXPECT_EQ(cut, 8);
    EXPECT_EQ(line.getPosition(49), line.getPosition(8));
    // Hiding is gradual: each call with `false` fades the line further, so it has to be repeated
    // frame by frame until the line switches itself off.
    for (int i = 0; i < 120 && line.enabled(); ++i) {
        WeaponsHelper::ShowGrenadeTrajectory(false, from, line, nullptr);
        step();
    }
    EXPECT_FALSE(line.enabled()) << "off once faded";
    EXPECT_FLOAT_EQ(line.endColor.a, 0);
}

TEST_F(LauncherTest, OneGrenadePerThrowThenTheNextThenTheNextWeapon) {
    ASSERT_TRUE(armed({{"pistol"}, {"hand_grenade"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    ASSERT_TRUE(attack().AttackType == Type::Grenade);
    WeaponController* grenade = weapon();
    attack().curAmmo = 2;
    // Two presses in one throw, the clip's release event and the clip's end: one grenade.
    tap(KeyCode::Mouse0);
    // Puts the second press past the pause between attacks, so that only the throw still in
    // progress can turn it down.
    grenade->rateOfAttackTimer = 100;
    tap(KeyCode::Mouse0);
    EXPECT_TRUE(grenade->grenadeThrowPending());
    step(20);
    const P::Vec3 handTarget = grenade->IkObjects.RightObject->position();
    // Counted just before the release, so that whatever the throw adds to the scene shows up in
    // the comparison below.
    const int before = objects();
    // Called directly in place of the clip's release event, then once more. The 50 frames that
    // follow leave time for the clip's own event, which must not release another grenade either.
    c->WeaponManager->LaunchGrenade();
    EXPECT_EQ(grenade->IkObjects.RightObject->position(), handTarget) << "the copy leaves the hand alone";
    c->WeaponManager->LaunchGrenade();
    step(50);
    EXPECT_EQ(flying().size(), 1u);
    EXPECT_FLOAT_EQ(grenade->Attacks[0].curAmmo, 1);
    FlyingProjectile& g = *flying().front();
    // The flying copy may carry the weapon's controller only if it is disabled; an enabled one
    // would go on acting as a weapon in the air.
    EXPECT_FALSE(g.getComponent<WeaponController>() && g.getComponent<WeaponController>()->enabled());
    EXPECT_TRUE(g.getComponent<P::RigidBody>());
    // The thrown grenade and its children are left out of the count, so anything else the throw
    // left behind makes the two numbers differ.
    int outside = 0;
    for (const auto& o : scene->objects())
        outside += !o->isDestroyPending() && !o->transform().isChildOf(g.transform()) && o.get() != &g.object();
    EXPECT_EQ(outside, before) << "the grenade copy, nothing more";
    // The next grenade comes back into the hand after the clip.
    ASSERT_TRUE(waitTaken());
    EXPECT_EQ(weapon(), grenade);
    tap(KeyCode::Mouse0);
    // This was the last grenade, so the hand may be empty or already hold another weapon by now;
    // either passes as well as a finished take.
    ASSERT_TRUE(waitTaken(200) || !weapon() || weapon() != grenade);
    step(120);
    EXPECT_FLOAT_EQ(grenade->Attacks[0].curAmmo, 0);
    ASSERT_TRUE(weapon());
    EXPECT_EQ(weapon()->object().name(), "Pistol") << "the last grenade moves on";
    step(200);
    // The sounds are not cleared during this test, so this is one explosion for each of the two
    // grenades.
    EXPECT_EQ(heardCount("explosion"), 2);
}

// A throw whose grenade leaves the hand before its follow-up (another weapon
// taken, the grenade gone): the follow-up leaves the hand alone, and a grenade
// taken again throws at the next press.
TEST_F(LauncherTest, StaleGrenadeFollowUpLeavesTheHandAlone) {
    const struct {
        const char* what;
        bool destroyed;  // else the pistol is taken instead
    } cases[] = {{"the pistol taken", false}, {"the grenade destroyed", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(armed({{"pistol"}, {"hand_grenade"}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        InventoryManager& inv = *c->WeaponManager;
        // Held as a ref because one case destroys the grenade, and the checks at the end have to
        // see that it is gone.
        const P::Ref<WeaponController> grenade = weapon();
        ASSERT_TRUE(attack().AttackType == Type::Grenade);
        const int grenadeSlot = inv.currentSlot;
        attack().curAmmo = 2;
        tap(KeyCode::Mouse0);
        ASSERT_TRUE(grenade->grenadeThrowPending());
        // Read while the grenade is still in the hand: after the switch attack() belongs to the
        // pistol, and after the destruction there is no weapon to ask.
        const float followUp = WeaponsHelper::clipLength(attack().firstAttackClip(), runtime);
        if (k.destroyed) {
            scene->destroy(&grenade->object());
        } else {
            inv.Switch(grenadeSlot == 0 ? 1 : 0, false, false);
            ASSERT_TRUE(waitTaken());
            ASSERT_EQ(weapon()->object().name(), "Pistol");
        }
        // Waits out the whole throw clip and 30 frames more, so a follow-up left over from the
        // cut-short throw has had its chance to run.
        step(static_cast<int>(followUp / kDt) + 30);
        EXPECT_TRUE(flying().empty()) << "never released";
        if (k.destroyed) {
            EXPECT_FALSE(grenade);
            EXPECT_FALSE(inv.WeaponController);
            EXPECT_EQ(inv.currentSlot, grenadeSlot) << "nothing moved on";
        } else {
            ASSERT_TRUE(weapon());
            EXPECT_EQ(weapon()->object().name(), "Pistol");
            EXPECT_TRUE(weapon()->canAttack) << "not taken again by the stale follow-up";
            EXPECT_TRUE(inv.hasWeaponTaken);
            inv.Switch(grenadeSlot, false, false);
            ASSERT_TRUE(waitTaken());
            ASSERT_EQ(weapon(), grenade.get());
            EXPECT_FALSE(grenade->grenadeThrowPending()) << "the cut-short throw is over";
            // Moves past the pause between attacks, so that a refused press could only mean the
            // old throw was still blocking the new one.
            grenade->rateOfAttackTimer = 100;
            tap(KeyCode::Mouse0);
            EXPECT_TRUE(grenade->grenadeThrowPending());
            step(static_cast<int>(followUp / kDt) + 10);
            EXPECT_EQ(flying().size(), 1u);
            EXPECT_FLOAT_EQ(grenade->Attacks[0].curAmmo, 1);
        }
        despawn(c);
        freshSoldier();
    }
}

// A whole-body throw waits for the body's throw state; when that never comes
// (the body layer never takes the throw) it is given up after the throw clip's
// length, and the body is let go again.
TEST_F(LauncherTest, WholeBodyThrowIsGivenUpAfterItsClip) {
    // The empty edit replaces the default first-person one, as this test is about the throw made
    // with the whole body.
    ready("hand_grenade", {});
    WeaponController& g = *weapon();
    attack().curAmmo = 2;
    const float ammo = attack().curAmmo;
    const float clip = WeaponsHelper::clipLength(attack().firstAttackClip(), runtime);
    ASSERT_GT(clip, 0);
    g.rateOfAttackTimer = 100;
    g.ThrowGrenade(true);
    ASSERT_TRUE(g.grenadeThrowPending());
    EXPECT_TRUE(c->anim->getBool("Pause") && c->anim->getBool("LaunchGrenade"));
    int frames = 0;
    while (g.grenadeThrowPending() && frames < 300) {
        // Cleared before each step, so the animator never sees the request when it updates. The
        // cap of 300 frames ends the loop if the throw is never given up.
        c->anim->setBool("LaunchGrenade", false);  // the throw state is never entered
        step();
        ++frames;
        // Asked again after the step, because the frame that gives up the throw also releases
        // Pause.
        if (g.grenadeThrowPending()) {
            EXPECT_TRUE(c->anim->getBool("Pause")) << "still waiting";
        }
    }
    // The wait is measured in whole frames, so it may miss the clip's length by up to three of
    // them.
    EXPECT_NEAR(frames * kDt, clip, 3 * kDt);
    EXPECT_FALSE(c->anim->getBool("Pause"));
    EXPECT_FALSE(c->anim->getBool("LaunchGrenade"));
    EXPECT_FLOAT_EQ(attack().curAmmo, ammo) << "nothing thrown";
    step(60);
    EXPECT_TRUE(flying().empty());
    // From standing the throw state comes and the grenade goes.
    g.rateOfAttackTimer = 100;
    g.ThrowGrenade(true);
    ASSERT_TRUE(g.grenadeThrowPending());
    // This time the request is left alone, so the body can enter its throw state and release the
    // grenade; the loop stops at the first one in the air.
    for (int i = 0; i < 120 && flying().empty(); ++i) step();
    EXPECT_EQ(flying().size(), 1u);
    EXPECT_FLOAT_EQ(g.Attacks[0].curAmmo, ammo - 1);
}

TEST_F(LauncherTest, LaunchersWithoutWhatTheyNeedDoNotFire) {
    // An empty `message` means that no particular log line is looked for; such a case checks only
    // that nothing is fired, spent or heard.
    const struct Case {
        const char* what;
        const char* base;
        std::function<void(WeaponController&)> edit;
        const char* message;
    } cases[] = {
        {"rocket launcher without a rocket", "rocket_launcher",
         [](WeaponController& w) { w.Attacks[0].magazine = nullptr; }, ""},
        {"grenade launcher without a muzzle", "grenade_launcher",
         [](WeaponController& w) { w.Attacks[0].AttackSpawnPoint = nullptr; }, ""},
        {"grenade launcher that cannot throw", "grenade_launcher",
         [](WeaponController& w) { w.Attacks[0].FlySpeed = 0; }, "is not above 0: nothing is launched."},
        {"rocket that cannot fly", "rocket_launcher", [](WeaponController& w) { w.Attacks[0].FlySpeed = -2; },
         "is not above 0: nothing is launched."},
        {"grenade that cannot be thrown", "hand_grenade", [](WeaponController& w) { w.Attacks[0].FlySpeed = 0; },
         "is not above 0: nothing is launched."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        runtime.log().clearHistory();
        madeTemplate("odd", k.base, k.edit);
        ASSERT_TRUE(armed({{"odd"}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        // Empties the tube for both rocket cases. The one with a speed of -2 must still log its
        // warning, so that warning cannot depend on a rocket being loaded.
        if (attack().AttackType == Type::Rockets) attack().TempMagazine.clear();
        const float ammo = attack().curAmmo;
        heard.clear();
        tap(KeyCode::Mouse0);
        step(90);
        EXPECT_TRUE(flying().empty());
        // Hand grenades are held only to throwing nothing and logging the warning; their ammo and
        // sounds are not compared here.
        if (attack().AttackType != Type::Grenade) {
            EXPECT_FLOAT_EQ(attack().curAmmo, ammo) << "nothing spent";
            EXPECT_TRUE(heard.empty()) << "no sound";
        }
        if (*k.message) {
            EXPECT_TRUE(logged(k.message, P::LogLevel::Warning));
        }
        // The soldier and the made templates go before the next pass, which builds its own weapon
        // under the same name "odd".
        despawn(c);
        made.clear();
        freshSoldier();
    }
}

}  // namespace

// The bullet helpers: the shot's direction and ray, what a hit does (body
// parts, projectiles, pushes, surface marks), tracers, sparks, holes, blood
// and the minigun barrel.

#include "weapons/weapons_helper.hpp"

#include "ai/enemy_controller.hpp"
#include "camera/camera_controller.hpp"
#include "character/body_part_collider.hpp"
#include "character/controller.hpp"
#include "character/surface.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/render_scene/lines.hpp"
#include "projectiles/flying_projectile.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

// Both rays use it: the top-down one from the muzzle and the aiming one from the camera.
constexpr float kRayLength = 10000;
constexpr float kFallbackDistance = 100;  // the point a blocked or missed shot flies to
constexpr float kCameraAngleLimit = 60;   // beyond it the camera looks too far up or down to aim
// The top-down offset is added to a vector that still has its full length, so it needs more weight
// than the one added to a unit vector. With _scatter at 0.02 each axis moves by up to 0.2 units at
// the target.
constexpr float kTopDownScatter = 10;
constexpr float kPushForce = 800;
constexpr float kBloodInset = 0.15f;
constexpr float kDecalSpacing = 0.13f;
constexpr float kTracerSpeed = 300;
constexpr float kTracerWidth = 0.3f;
constexpr float kTracerTrailTime = 3;
constexpr float kSingleShotAlert = 1.1f;
constexpr float kAutomaticAlert = 0.7f;
// The first two are values of CanKillOthers. The third is a team number, so the 2 is compared with
// teams and not with the setting.
constexpr int kOnlyOpponents = 0, kEveryone = 1, kNoTeam = 2;

P::Color color8(int r, int g, int b, int a) { return P::Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

}  // namespace

// ---- Direction and ray -------------------------------------------------------------------------

bool WeaponsHelper::UpdateAttackDirection(WeaponController& script, P::RaycastHitInfo& raycastHit, bool& isHit) {
    // Only fallback clears this, so a false return leaves it true. Callers have to test the return
    // value first and isHit second, as RocketAttack does.
    isHit = true;
    Controller* c = script.holder();
    const Attack* attack = script.currentAttackRecord();
    if (!c || !attack || !attack->AttackSpawnPoint) return false;
    P::Scene& scene = *script.scene();
    P::Random& rng = scene.random();
    const float s = script._scatter;
    // Each call draws a new number, so the axes scatter independently of each other.
    auto r = [&] { return rng.range(-s, s); };
    const P::Transform& muzzle = *attack->AttackSpawnPoint;
    const CameraController* rig = c->CameraController.get();
    const P::Transform* camera = c->cameraTransform();
    const bool aiming = script.isAimEnabled || c->CameraParameters.alwaysTPAim;
    const float cameraAngle = c->anim ? c->anim->getFloat("CameraAngle") : 0;

    // Wipes any earlier hit so that CheckBulletRaycast finds no collider and stops. It still
    // returns true, because the tracer needs a point to fly to. The scatter here is added to a
    // point 100 units away, so it bends the shot far less than the same value does on a unit
    // direction.
    auto fallback = [&](const P::Vec3& ahead) {
        raycastHit = {};
        isHit = false;
        raycastHit.point = muzzle.position() + ahead * kFallbackDistance + P::Vec3(r(), r(), 0);
        return true;
    };

    // Blocked: the shot leaves the muzzle straight ahead.
    if (script.DetectObject || (rig && rig->cameraOcclusion) ||
        (c->TypeOfCamera == CameraType::ThirdPerson && !aiming) || std::abs(cameraAngle) >= kCameraAngleLimit ||
        !camera)
        return fallback(muzzle.forward());

    // A third-person camera gets this far only while aiming, since the check above has already
    // sent the other cases to the fallback.
    const bool topDown = c->TypeOfCamera == CameraType::TopDown ||
                         (c->TypeOfCamera == CameraType::ThirdPerson && c->tdModeLikeTp);
    const int mask = Helper::layerMask();
    if (topDown) {
        const CharacterHelper::CameraParameters& cp = c->CameraParameters;
        const P::Transform* lookAt = rig ? rig->BodyLookAt.get() : nullptr;
        P::Vec3 direction;
        // The camera's own pitch is replaced by 90 degrees, so its tilt does not enter the
        // direction, which is the up vector laid over by that turn. The helper transform receives
        // the same pose if there is one, but the result does not depend on it.
        if (!cp.lockCamera || !lookAt) {
            P::Transform* aux = script.tempCamera.get();
            const P::Vec3 e = camera->eulerAngles();
            const P::Quat turn = P::fromEuler(90, e.y, e.z);
            if (aux) aux->setPositionAndRotation(camera->position(), turn);
            direction = turn * (P::kUp + P::Vec3(r(), r(), 0));
        } else if (!cp.lookAtCursor) {
            // The target is taken at the muzzle's height, which keeps the shot level before
            // scatter however high or low the look point lies.
            const P::Vec3 target(lookAt->position().x, muzzle.position().y, lookAt->position().z);
            direction = (target - muzzle.position()) + P::Vec3(r(), r(), r()) * kTopDownScatter;
        } else if (!c->bodyLimit) {
            // Here the height difference counts, so the shot can go up or down to the cursor. The
            // direction is stored without scatter and in the holder's own space, ready for the
            // branch below.
            const P::Vec3 d = lookAt->position() - muzzle.position();
            direction = d + P::Vec3(r(), r(), r()) * kTopDownScatter;
            script.LastDirection = c->transform().inverseTransformDirection(d);
        } else {
            // While the body is at its limit, the last good direction is reused and turns with the
            // holder. It was stored before scatter, so errors do not add up from shot to shot.
            direction = c->transform().transformDirection(script.LastDirection) + P::Vec3(r(), r(), r()) * kTopDownScatter;
        }
        // Only the way matters: a push must not grow with the distance to the cursor.
        script.Direction = P::normalizeSafe(direction);
        // A top-down miss gets no fallback point: the ray's own result is returned and raycastHit
        // is not filled in by this method.
        return Helper::DamageRaycast(scene, muzzle.position(), script.Direction, raycastHit, kRayLength, mask);
    }

    // Camera aim: first person, or third person while aiming.
    script.Direction = P::normalizeSafe(camera->transformDirection(P::kForward + P::Vec3(r(), r(), 0)));
    // The ray starts at the camera and not at the muzzle, so it finds what the middle of the view
    // shows. The scatter was added to a unit forward vector: 0.05 is at most about 2.9 degrees per
    // axis.
    if (Helper::DamageRaycast(scene, camera->position(), script.Direction, raycastHit, kRayLength, mask))
        return true;
    // The way is the camera's but the start is still the muzzle, so the point lies 100 units from
    // the weapon.
    return fallback(camera->forward());
}

// ---- What a hit does ---------------------------------------------------------------------------

bool WeaponsHelper::MayHurt(int canKillOthers, int shooterTeam, int targetTeam) {
    if (canKillOthers == kEveryone) return true;
    // Any value other than 0 and 1 hurts nobody.
    if (canKillOthers != kOnlyOpponents) return false;
    // With teams 1 and 1 the shot does nothing, with 0 and 1 it hurts, and with 2 and 2 it hurts
    // as well, because players without a team are not allies.
    return !(shooterTeam == targetTeam && shooterTeam != kNoTeam);
}

// The tests below do not exclude one another: a single hit can wound, set off a projectile, push a
// body and leave marks. Blood and push read weaponController.Direction, so UpdateAttackDirection
// has to run for this shot first.
void WeaponsHelper::CheckBulletRaycast(const P::RaycastHitInfo& Hit, WeaponController& weaponController) {
    // Open space: the tracer alone shows the shot.
    if (!Hit.collider) return;
    P::Scene& scene = *weaponController.scene();
    P::Transform& hitObject = Hit.collider->transform();
    const Attack* attack = weaponController.currentAttackRecord();
    // Without an attack record the damage is 0, yet animation, blood, push and marks still follow.
    const int damage = attack ? attack->weapon_damage : 0;
    const P::Quat q = P::fromToRotation(P::kForward, Hit.normal);
    const InventoryManager* inventory = weaponController.WeaponManager.get();

    if (const BodyPartCollider* part = hitObject.getComponent<BodyPartCollider>()) {
        const std::vector<P::Ref<P::Texture>>* holes = nullptr;
        // An enemy takes precedence: if a part has both owners, the Controller branch is skipped.
        if (EnemyController* enemy = part->EnemyController.get()) {
            holes = &enemy->BloodHoles;
            enemy->PlayDamageAnimation();
            // The product stays a float here, while the Controller branch cuts it to a whole
            // number: a multiplier of 0.5 with damage 15 takes 7.5 from an enemy and 7 from a
            // character.
            enemy->EnemyHealth -= part->damageMultiplayer * static_cast<float>(damage);
            enemy->GetShotFromWeapon(attack && attack->automatic() ? kAutomaticAlert : kSingleShotAlert);
        } else if (Controller* target = part->Controller.get()) {
            const Controller* shooter = weaponController.holder();
            if (shooter && MayHurt(shooter->CanKillOthers, shooter->MyTeam, target->MyTeam))
                target->Damage(static_cast<int>(part->damageMultiplayer * static_cast<float>(damage)),
                               shooter->CharacterName, weaponController.weaponImage.get(), shooter->oneShotOneKill);
            // Set whether or not MayHurt agreed, so a hit on a team mate still bleeds.
            holes = &target->BloodHoles;
        }
        if (inventory && inventory->BloodProjector) {
            // One lasting empty list lets a part without an owner pass a reference, with no vector
            // copied.
            static const std::vector<P::Ref<P::Texture>> kNone;
            const P::Vec3 way = P::normalizeSafe(weaponController.Direction);
            CreateBlood(*inventory->BloodProjector, Hit.point - way * kBloodInset, P::lookRotation(way), hitObject,
                        holes ? *holes : kNone);
        }
    }

    // Tracers carry a FlyingProjectile too, set up in AddTrail, and must not explode when a bullet
    // meets them.
    if (FlyingProjectile* projectile = hitObject.getComponent<FlyingProjectile>(); projectile && !projectile->isTracer)
        projectile->Explosion();

    // The body reported by the ray comes first, as it may sit on a parent of the collider. The
    // force acts at the hit point, so an off-centre hit also spins the body.
    if (P::RigidBody* body = Hit.rigidbody ? Hit.rigidbody : hitObject.getComponent<P::RigidBody>())
        body->addForceAtPosition(P::normalizeSafe(weaponController.Direction) * kPushForce, Hit.point);

    const Surface* surface = hitObject.getComponent<Surface>();
    if (!surface || !surface->Material) return;
    // Lifts the marks off the surface, where equal depth would make them flicker. The random
    // height also separates marks that overlap.
    const P::Vec3 p = Hit.point + Hit.normal * scene.random().range(0.01f, 0.04f);
    std::vector<P::Ref<P::Transform>>& decals = weaponController.bulletHitsDecals;
    // Only sparks enter this list, so the spacing is measured from earlier sparks and not from
    // holes. A new mark 0.10 from a live one is skipped, one 0.20 away is made.
    const bool crowded = std::any_of(decals.begin(), decals.end(), [&](const P::Ref<P::Transform>& d) {
        return d && glm::distance(d->position(), p) < kDecalSpacing;
    });
    if (!crowded) {
        // CreateSparks also plays the hit sound, so a crowded spot stays silent as well as
        // unmarked.
        if (surface->Sparks) decals.push_back(CreateSparks(*surface, p, q, hitObject));
        if (surface->Hit) CreateHitPoint(*surface, p, P::fromToRotation(-P::kForward, Hit.normal), hitObject);
    }
    // Drops marks that are gone or about to go, which keeps the list from growing with every shot.
    std::erase_if(decals, [](const P::Ref<P::Transform>& d) { return !d || d->object().isDestroyPending(); });
}

// ---- Tracers -----------------------------------------------------------------------------------

void WeaponsHelper::CreateTrail(const P::Transform& AttackPoint, const P::Vec3& DirectionPoint,
                                const P::Ref<P::Material>& TrailMaterial) {
    P::Scene* scene = AttackPoint.scene();
    if (!scene) return;
    P::SceneObject* tracer = scene->createObject("Tracer");
    tracer->transform().setPositionAndRotation(AttackPoint.position(), AttackPoint.rotation());
    AddTrail(*tracer, DirectionPoint, TrailMaterial, kTracerWidth);
}

void WeaponsHelper::AddTrail(P::SceneObject& Tracer, const P::Vec3& TargetPoint, const P::Ref<P::Material>& Material,
                             float Size) {
    auto* projectile = Tracer.addComponent<FlyingProjectile>();
    // CheckBulletRaycast reads this flag to leave tracers alone.
    projectile->isTracer = true;
    projectile->TargetPoint = TargetPoint;
    projectile->Speed = kTracerSpeed;
    Tracer.setHideInHierarchy(true);
    auto* trail = Tracer.addComponent<P::TrailRenderer>();
    trail->castShadows = false;
    trail->receiveShadows = false;
    trail->trailTime = kTracerTrailTime;
    trail->material = Material;
    trail->widthMultiplier = 0.1f;
    trail->startWidth = Size;
    trail->endWidth = 0;
    trail->startColor = color8(255, 100, 0, 255);
    trail->endColor = color8(255, 200, 0, 200);
}

// ---- Surface marks -------------------------------------------------------------------------------

P::Transform* WeaponsHelper::CreateSparks(const Surface& surface, const P::Vec3& position, const P::Quat& rotation,
                                          P::Transform& parent) {
    P::Scene* scene = parent.scene();
    if (!scene || !surface.Sparks) return nullptr;
    // Parented to the object that was hit, so the marks move with it.
    P::SceneObject* sparks = scene->instantiate(surface.Sparks->object(), position, rotation, &parent);
    sparks->setHideInHierarchy(true);
    if (const P::SoundClip* clip = surface.HitAudio.get()) {
        P::SceneObject& hit = parent.object();
        P::SoundSource* source = hit.getComponent<P::SoundSource>();
        // The object keeps one source that later hits reuse. Play on enable is switched off at
        // once so that adding it makes no sound by itself.
        if (!source) {
            source = hit.addComponent<P::SoundSource>();
            source->playOnEnable = false;
        }
        source->clip = surface.HitAudio;
        source->spatialBlend = 1;
        source->minDistance = 10;
        source->maxDistance = 100;
        source->playOnce(clip);
    }
    return &sparks->transform();
}

void WeaponsHelper::CreateHitPoint(const Surface& surface, const P::Vec3& position, const P::Quat& rotation,
                                   P::Transform& parent) {
    P::Scene* scene = parent.scene();
    if (!scene || !surface.Hit) return;
    scene->instantiate(surface.Hit->object(), position, rotation, &parent)->setHideInHierarchy(true);
}

void WeaponsHelper::CreateBlood(const P::ProjectorDecal& BloodProjector, const P::Vec3& Position,
                                const P::Quat& Rotation, P::Transform& Parent,
                                const std::vector<P::Ref<P::Texture>>& BloodHoles) {
    P::Scene* scene = Parent.scene();
    if (!scene) return;
    // The decal is a child of the body part and follows its motion. If the chosen picture is null,
    // the copy keeps the texture it came with.
    P::ProjectorDecal* decal = scene->instantiate(BloodProjector, Position, Rotation, &Parent);
    decal->object().setHideInHierarchy(true);
    const int count = static_cast<int>(BloodHoles.size());
    const int i = scene->random().range(0, count - 1);
    // The picture goes on this decal alone, never on the material the decals share.
    if (i < count && BloodHoles[static_cast<std::size_t>(i)]) decal->texture = BloodHoles[static_cast<std::size_t>(i)];
}

// ---- Minigun barrel ---------------------------------------------------------------------------------

void WeaponsHelper::MinigunBarrelRotation(WeaponController& weaponController) {
    const Attack* attack = weaponController.currentAttackRecord();
    if (!attack || attack->AttackType != TypeOfAttack::Minigun || !attack->Barrel) return;
    const Controller* c = weaponController.holder();
    if (c && (c->isPause || (c->CameraController && c->CameraController->cameraPause))) return;
    P::Vec3 axis = attack->barrelRotationAxes == Helper::RotationAxes::X   ? P::kRight
                   : attack->barrelRotationAxes == Helper::RotationAxes::Y ? P::kUp
                                                                           : P::kForward;
    P::Transform& barrel = attack->Barrel->transform();
    // Each call adds one step of BarrelRotationSpeed. Multiplying on the right turns the barrel
    // about its own axis, and normalizing stops rounding errors from building up over many steps.
    barrel.setLocalRotation(glm::normalize(barrel.localRotation() * P::angleAxis(weaponController.BarrelRotationSpeed, axis)));
}

}  // namespace Halvenmark::Fennick::Scripts

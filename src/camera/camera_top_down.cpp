// Top-down: the high rig, free (turned by the look input, looking down at the
// character) or locked (straight down, the upper body aiming at the cursor,
// the touch stick or the gamepad stick).

#include "camera/camera_controller.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

constexpr float kArm = 10.0f;
constexpr float kLockedHeight = 10.0f;
// A fixed reach: how far the stick is pushed does not change where the aim point lies.
constexpr float kStickReach = 5.0f;

// Tests each axis by itself, not the straight distance. With a tolerance of 0.1, a gap of 0.09 on
// all three axes passes although it is about 0.16 long.
bool within(const P::Vec3& a, const P::Vec3& b, float tolerance) {
    const P::Vec3 d = glm::abs(a - b);
    return d.x < tolerance && d.y < tolerance && d.z < tolerance;
}

// The bare-hands item is selected in a slot that holds items.
bool fistInHand(const Controller& c) {
    // Both indices are checked before use; a missing inventory, a slot out of range or an empty
    // slot counts as no bare hands.
    const InventoryManager* inv = c.WeaponManager.get();
    if (!inv || inv->currentSlot < 0 || inv->currentSlot >= static_cast<int>(inv->slots.size())) return false;
    const CharacterHelper::InventorySlot& slot = inv->slots[static_cast<std::size_t>(inv->currentSlot)];
    const int item = slot.currentWeaponInSlot;
    if (slot.weaponSlotInGame.empty() || item < 0 || item >= static_cast<int>(slot.weaponSlotInGame.size()))
        return false;
    return slot.weaponSlotInGame[static_cast<std::size_t>(item)].fistAttack;
}

bool meleeAttack(const Controller& c) {
    const WeaponController* weapon = c.weaponInHand();
    if (!weapon || weapon->currentAttack < 0 || weapon->currentAttack >= static_cast<int>(weapon->Attacks.size()))
        return false;
    return weapon->Attacks[static_cast<std::size_t>(weapon->currentAttack)].AttackType ==
           WeaponsHelper::TypeOfAttack::Melee;
}

}  // namespace

void CameraController::tdCalculateDesiredPosition() {
    Scripts::Controller* c = character();
    if (!c) return;
    floorHeight = measureFloorHeight();
    const P::Vec3 at = c->transform().position();
    desiredCameraPosition = P::Vec3(at.x, floorHeight + 2, at.z) +
                            P::fromEuler(CameraOffset.TopDownAngle - 10, mouseX, 0) * P::Vec3(0, 0, -kArm);
}

// The caller must have checked the character and Camera, which are used here without a test. A
// first ray finds the depth for turning the cursor into a world point; a second one, through the
// cursor, may replace that point with what it hits.
P::Vec3 CameraController::cursorTarget(float aimHeight) {
    Scripts::Controller& c = *character();
    P::Scene& s = *scene();
    const P::Transform& lens = transform();
    const int mask = Helper::layerMask();
    P::RaycastHitInfo hit;
    // Stops short of the ground by the aim height: for a lens looking straight down from 10 above
    // the floor, an aim height of 1 gives a depth of 9. When nothing is hit, the distance to the
    // hips serves instead.
    if (P::Physics::raycast(s, lens.position(), lens.forward(), hit, 100, mask, P::QueryTriggers::Ignore))
        cameraDistanse = hit.distance - aimHeight;
    else
        cameraDistanse = glm::distance(hipsPosition(), lens.position());

    // The cursor picture's hot spot is its top-left corner: aim at its middle.
    P::Vec2 screen = input().mousePosition();
    const P::Sprite* picture = c.CameraParameters.CursorImage.get();
    if (picture && picture->texture) {
        // Integer halves: a 33 pixel wide picture shifts the point by 16. Screen y grows upward,
        // so moving down to the middle subtracts.
        screen.x += static_cast<float>(picture->texture->width() / 2);
        screen.y -= static_cast<float>(picture->texture->height() / 2);
    }
    LastMousePosition = Camera->screenToWorldPoint(P::Vec3(screen, cameraDistanse));
    P::Vec3 target = LastMousePosition;
    // Bare hands and melee attacks keep the point at the cursor depth, whatever lies under the
    // cursor.
    if (c.CameraParameters.lookAtCursor && !fistInHand(c) && !meleeAttack(c)) {
        const P::Ray ray = Camera->screenPointToRay(screen);
        if (P::Physics::raycast(s, ray.origin, ray.direction, hit, 1000, mask, P::QueryTriggers::Ignore) &&
            hit.collider) {
            target = hit.point;
            // Aim at a character's or enemy's own height, not where the ray met its body.
            P::Transform& root = hit.collider->transform().root();
            // The collider may sit on a bone far down the hierarchy, so the component is looked
            // for on the root.
            if (root.getComponent<Scripts::Controller>() || root.getComponent<EnemyController>())
                target.y = root.position().y;
        }
    }
    return target;
}

// Relies on the floor height measured by tdCalculateDesiredPosition. During a pause the aim point
// stays where it was.
void CameraController::lockedBodyLookAt() {
    Scripts::Controller* c = character();
    if (!c || !BodyLookAt || c->isPause || cameraPause) return;
    const P::Vec3 at = c->transform().position();
    // Without a positive default height, the present height of the hips above the character's
    // position is used.
    const float aimHeight = c->defaultHeight > 0 ? c->defaultHeight : hipsPosition().y - at.y;

    if (useGamepad || touchMode()) {
        GetMouseAxis();
        // Only the direction counts: (0.3, 0.4) becomes (30, 40) and then (0.6, 0.8).
        const P::Vec2 direction = P::normalizeSafe(GamePadAxis * 100.0f);
        // A released stick keeps the last direction pushed.
        if (glm::length(direction) > 0.9f) LastGamepadAxis = direction;
        // Stick axes map straight to world x and z because the locked root has no rotation. A
        // direction of (0.6, 0.8) puts the point 3 along x and 4 along z from the character.
        BodyLookAt->setPosition(P::Vec3(at.x, floorHeight + aimHeight, at.z) +
                                kStickReach * P::Vec3(LastGamepadAxis.x, 0, LastGamepadAxis.y));
        return;
    }
    if (!Camera) return;
    const P::Vec3 target = cursorTarget(aimHeight);
    const P::Vec3 now = BodyLookAt->position();
    // A height change of more than 1 slows the point down, so the upper body does not jerk as the
    // cursor crosses an edge. At sensitivity 1 and a 0.02 s frame the step is at most 0.1 instead
    // of 2.
    const float rate = std::abs(now.y - target.y) > 1 ? 5.0f : 100.0f;
    BodyLookAt->setPosition(
        P::moveTowards(now, target, rate * c->CameraParameters.tdXMouseSensitivity * time().deltaTime));
}

void CameraController::TDCameraUpdate() {
    Scripts::Controller* c = character();
    if (!c || !MainCamera) return;
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    const bool locked = cp.lockCamera;
    const float dt = time().deltaTime;
    P::Transform& lens = transform();
    P::Transform& root = *MainCamera;

    lens.setLocalEulerAngles(P::Vec3(0));
    if (locked) {
        lens.setLocalEulerAngles(P::Vec3(CameraOffset.tdLockCameraAngle, 0, 0));
        root.setEulerAngles(P::Vec3(0));
    }
    // Runs in locked play too, though only the free view uses the result. Position and velocities
    // are shared with third person, so a change of mode carries on from them.
    _position.x = P::smoothDamp(_position.x, desiredCameraPosition.x, velX, cp.tdSmoothX, dt);
    _position.y = P::smoothDamp(_position.y, desiredCameraPosition.y, velY, cp.tdSmoothX, dt);
    _position.z = P::smoothDamp(_position.z, desiredCameraPosition.z, velZ, cp.tdSmoothX, dt);

    const P::Vec3 at = c->transform().position();
    const P::Vec3 lookPoint(at.x, floorHeight + c->headHeight, at.z);
    const P::Vec3 rootTarget = locked ? P::Vec3(at.x, floorHeight + kLockedHeight, at.z) : _position;
    const P::Vec3 lensTarget =
        locked ? P::Vec3(CameraOffset.tdLockCameraOffsetX, CameraOffset.TDLockCameraDistance,
                         CameraOffset.tdLockCameraOffsetY)
               : P::Vec3(CameraOffset.tdCameraOffsetX, CameraOffset.tdCameraOffsetY, CameraOffset.TD_Distance);
    // Once the glide has arrived, targets are set directly; until then each call covers half the
    // remaining gap.
    if (setCameraType) {
        root.setPosition(rootTarget);
        lens.setLocalPosition(lensTarget);
        // Comes after the move, since the direction to the character depends on where the root
        // stands.
        if (!locked) root.lookAt(lookPoint);
    } else {
        root.setPosition(P::lerp(root.position(), rootTarget, 0.5f));
        lens.setLocalPosition(P::lerp(lens.localPosition(), lensTarget, 0.5f));
        if (within(root.position(), rootTarget, 0.1f) && within(lens.localPosition(), lensTarget, 0.01f))
            setCameraType = true;
        if (!locked && canViewTarget) root.lookAt(lookPoint);
    }

    if (locked) {
        lockedBodyLookAt();
    } else if (BodyLookAt) {
        // Mirrored to the far side of the character: the body faces away from the lens.
        BodyLookAt->setPosition(P::Vec3(root.position().x, hipsPosition().y, root.position().z));
        // Half a turn about the vertical through the head flips x and z but keeps the hip height:
        // a root 4 units to one side gives a point 4 units to the other.
        BodyLookAt->rotateAround(headPosition(), P::kUp, 180);
    }
}

}  // namespace Halvenmark::Fennick::Scripts

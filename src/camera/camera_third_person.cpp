// Third person: the orbit target from the look angles, occlusion by walls
// between head and lens (the lens is pulled toward the character and in from
// the side, and comes back once the way is clear), and the placement with
// critically damped smoothing.

#include "camera/camera_controller.hpp"

#include "character/controller.hpp"
#include "platform/layers.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

constexpr float kMaxPullIn = 4.5f;       // the lens never comes closer than this distance value
constexpr float kMinSideOffset = 0.3f;   // nor in from the side below this offset
constexpr float kOcclusionRadius = 0.5f;
constexpr float kBodyLookAtArm = 5.0f;

// Every layer except the ones that never block the view of the character.
int occlusionSphereMask() {
    return static_cast<int>(~P::layerMask({"Grass", "Character", "Enemy", "Head", "Noise Collider", "Smoke"}));
}

// Side probes look for solid geometry on every layer (trigger volumes are not walls).
bool sideHit(P::Scene& scene, const P::Vec3& from, const P::Vec3& direction, float length) {
    return P::Physics::raycast(scene, from, direction, length, ~0, P::QueryTriggers::Ignore);
}

bool within(const P::Vec3& a, const P::Vec3& b, float tolerance) {
    const P::Vec3 d = glm::abs(a - b);
    return d.x < tolerance && d.y < tolerance && d.z < tolerance;
}

}  // namespace

void CameraController::tpCalculateDesiredPosition() {
    Scripts::Controller* c = character();
    if (!c) return;
    floorHeight = measureFloorHeight();
    const P::Vec3 at = c->transform().position();
    const P::Vec3 pivot(at.x, c->isJump ? headPosition().y : floorHeight + 2, at.z);
    const P::Quat orbit = P::fromEuler(mouseY, mouseX, 0);
    desiredCameraPosition = pivot + orbit * P::Vec3(0, 0, -cameraMovementDistance);
    desiredBodyLookAtPosition = pivot + orbit * P::Vec3(0, 0, -kBodyLookAtArm);
}

void CameraController::tpCheckIfOccluded() {
    if (!character() || !Camera) return;
    P::Scene& s = *scene();
    const P::Transform& lens = transform();
    const P::Vec3 head = headPosition();
    const P::Vec3 lensAt = lens.position();
    const P::Vec3 right = lens.right();

    if (LineOfSight::Probe(s, head, lensAt, *Camera, disabledObjects) >= 0) {
        // A larger distance moves the lens toward the character.
        desiredDistance = std::min(desiredDistance + 0.2f, kMaxPullIn);
        if (sideHit(s, lensAt - right * 2.0f, right, 5) && desiredOffsetX > kMinSideOffset)
            desiredOffsetX = std::max(desiredOffsetX - 0.1f, kMinSideOffset);
        return;
    }

    const P::Vec3 free = preOcclededCamera ? preOcclededCamera->position() : lensAt;
    const bool freeSeen = LineOfSight::Probe(s, head, free, *Camera, disabledObjects) < 0;
    std::array<P::Collider*, 2> found{};
    const std::size_t near = P::Physics::overlapSphere(s, free, kOcclusionRadius, std::span(found),
                                                       occlusionSphereMask(), P::QueryTriggers::Ignore);
    for (std::size_t i = 0; i < found.size(); ++i) _occlusionCollisers[i] = i < near ? found[i] : nullptr;
    if (near > 0) cameraOcclusion = true;
    const bool sideClear =
        !sideHit(s, lensAt - right * 3.0f, right, 6) && !sideHit(s, lensAt + right * 3.0f, -right, 6);
    if (near == 0 && sideClear) desiredOffsetX = std::min(desiredOffsetX + 0.1f, CameraOffset.tpCameraOffsetX);
    if (freeSeen && near == 0) desiredDistance = std::min(desiredDistance + 0.01f, CameraOffset.Distance);
    if (std::abs(desiredOffsetX - CameraOffset.tpCameraOffsetX) <= 0.2f &&
        std::abs(desiredDistance - CameraOffset.Distance) <= 0.2f)
        cameraOcclusion = false;
}

void CameraController::ChangeCurrentPosition() {
    CurrentDistance = P::lerp(CurrentDistance, desiredDistance, 0.6f);
    CurrentOffsetX = P::lerp(CurrentOffsetX, desiredOffsetX, 0.6f);
}

void CameraController::placeBodyLookAtBehindView() {
    if (!BodyLookAt) return;
    // Mirrored through the head: the aim point lies ahead along the view, as
    // high below the head as the arm end is above it.
    const P::Vec3 head = headPosition();
    bodyLookAtPosition = desiredBodyLookAtPosition;
    P::Transform& aim = *BodyLookAt;
    aim.setPosition(bodyLookAtPosition);
    aim.rotateAround(head, P::kRight, 180);
    const float mirroredY = aim.position().y;
    aim.setPosition(bodyLookAtPosition);
    aim.rotateAround(head, P::kUp, 185);
    const P::Vec3 p = aim.position();
    aim.setPosition(P::Vec3(p.x, mirroredY, p.z));
}

void CameraController::TPCameraUpdate() {
    Scripts::Controller* c = character();
    if (!c || !MainCamera) return;
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    const float dt = time().deltaTime;
    P::Transform& lens = transform();
    P::Transform& root = *MainCamera;

    lens.setLocalEulerAngles(P::Vec3(-1, 0, 0));
    _position.x = P::smoothDamp(_position.x, desiredCameraPosition.x, velX, cp.tpSmoothX, dt);
    _position.y = P::smoothDamp(_position.y, desiredCameraPosition.y, velY, cp.tpSmoothY, dt);
    _position.z = P::smoothDamp(_position.z, desiredCameraPosition.z, velZ, cp.tpSmoothX, dt);

    const P::Vec3 lensTarget(CurrentOffsetX, CurrentOffsetY, CurrentDistance);
    const P::Vec3 head = headPosition();
    if (setCameraType) {
        root.setPosition(_position);
        lens.setLocalPosition(lensTarget);
        const P::Vec3 at = c->transform().position();
        const bool followHead = c->CameraFollowCharacter || c->headHeight == -1 || c->isJump || c->isCrouch;
        root.lookAt(followHead ? head : P::Vec3(at.x, floorHeight + c->headHeight, at.z));
    } else {
        root.setPosition(P::lerp(root.position(), _position, 0.5f));
        lens.setLocalPosition(P::lerp(lens.localPosition(), lensTarget, 0.5f));
        if (within(root.position(), _position, 0.1f) && within(lens.localPosition(), lensTarget, 0.01f))
            setCameraType = true;
        if (canViewTarget) root.lookAt(head);
    }
    placeBodyLookAtBehindView();
}

}  // namespace Halvenmark::Fennick::Scripts

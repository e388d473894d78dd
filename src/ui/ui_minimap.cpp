// The minimap: calibration against the level's map example, the moving and
// turning picture, and the blips placed on it.

#include "ui/ui_manager.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "match/room_manager.hpp"
#include "session/game_manager.hpp"
#include "session/helper.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

// The picture's side in canvas units at a map scale of 1; PlaceAndRotateMinimap multiplies it by
// the scale it is given.
constexpr float kPictureSize = 512;
// A blip's side before SetBlip applies the blip scale and the screen size.
constexpr float kBlipSize = 30;
const P::Vec2 kReferenceScreen{1920, 1080};
// Below this a calibration rectangle has no extent.
constexpr float kSmallestExtent = 1e-4f;

// Null stands for both a missing component and one whose transform is not a rectangle, so one test
// covers the two cases.
P::RectangleTransform* rectOf(P::Component* c) {
    return c ? dynamic_cast<P::RectangleTransform*>(&c->transform()) : nullptr;
}

// Where a rectangle shows, from its fields (the layout pass may not have run yet this frame).
P::Vec3 centreOf(const P::RectangleTransform& rt) {
    // Corners 0 and 2 are opposite, so their mean is the centre however the rectangle is turned
    // and wherever its pivot lies.
    const std::array<P::Vec3, 4> c = rt.worldCorners();
    return (c[0] + c[2]) / 2.0f;
}
P::Vec3 centreOf(P::Component& c) {
    const P::RectangleTransform* rt = rectOf(&c);
    return rt ? centreOf(*rt) : c.transform().position();
}

// Map measurements are made on the ground plane, so the height is dropped.
P::Vec3 flat(P::Vec3 v) {
    v.y = 0;
    return v;
}

}  // namespace

// The settings as SetBlip needs them, whichever object supplies them. The defaults stay only when
// there is neither a game manager nor a match room, and then `present` is false.
struct UIManager::MinimapSettings {
    bool present = false;  // a game manager or a match room
    bool useMinimap = false;
    float blipsScale = 1;
    float blipsVisibleDistance = 70;
    // Decides the unit of `blipsVisibleDistance`: SetBlip converts a room's value with the map
    // scale, but compares a game manager's directly with a screen distance.
    bool fromRoom = false;
    bool rotateMinimap = true, blipsAreAlwaysVisible = false, scaleBlipsByDistance = false, rotateBlips = true;
};

UIManager::MinimapSettings UIManager::minimapSettings() const {
    MinimapSettings m;
    // The game manager is asked first; a match room stands in for it.
    if (const GameManager* g = gameManager.get()) {
        // The values go in by position. A field added to or moved within MinimapSettings has to be
        // changed here and in the room's list too, because swapped booleans would still compile.
        m = {true, g->useMinimap, g->blipsScale, g->blipsVisibleDistance, false,
             g->rotateMinimap, g->blipsAreAlwaysVisible, g->scaleBlipsByDistance, g->rotateBlips};
    } else if (const RoomManager* r = roomManager.get()) {
        m = {true, r->useMinimap, r->blipsScale, r->blipsVisibleDistance, true,
             r->rotateMinimap, r->blipsAreAlwaysVisible, r->scaleBlipsByDistance, r->rotateBlips};
    }
    return m;
}

// The returned reference points at the cached member, which the next rebuild overwrites in place.
// Code that moves the picture or the north must set `geometry_.frame` to -1, or blips placed later
// in the same frame would use the old values.
const UIManager::MinimapGeometry& UIManager::minimapGeometry() const {
    const std::int64_t frame = time().frameCount;
    if (geometry_.frame == frame) return geometry_;
    MinimapGeometry g;
    g.frame = frame;
    // A missing mask, picture or north leaves its fields at zero or identity, so the blip
    // arithmetic still runs.
    if (P::TextureImage* mask = CharacterUI.mapMask.get()) {
        if (const P::RectangleTransform* rt = rectOf(mask)) g.frameCorners = rt->worldCorners();
        g.frameCentre = centreOf(*mask);
    }
    if (P::TextureImage* picture = CharacterUI.mapPlaceholder.get()) {
        g.pictureCentre = centreOf(*picture);
        g.pictureRotation = picture->transform().rotation();
    }
    if (convertDirectionObject) {
        g.northInverse = glm::inverse(convertDirectionObject->rotation());
        g.northYaw = convertDirectionObject->eulerAngles().y;
    }
    geometry_ = g;
    return geometry_;
}

// ---- Set-up ------------------------------------------------------------------------------------

void UIManager::SetUpMinimap() {
    // Without a mask nothing is set up: there is no picture and no north object, and `calibrated_`
    // stays false, so the placing methods return early.
    P::TextureImage* mask = CharacterUI.mapMask.get();
    if (!mask) return;
    // Still clips, practically invisible.
    mask->color = P::Color(1, 1, 1, 1.0f / 255.0f);
    if (P::SceneObject* holder = Helper::NewCanvas("Map Placeholder", &mask->transform())) {
        // Drawn first under the frame, so the frame's own decorations stay on top of it.
        holder->transform().setSiblingIndex(0);
        auto* picture = holder->addComponent<P::TextureImage>();
        rectOf(picture)->sizeDelta = P::Vec2(kPictureSize);
        CharacterUI.mapPlaceholder = picture;
    }

    P::Ref<P::Texture> texture;
    P::Ref<P::TextureImage> example;
    // The same precedence as in minimapSettings: a room's texture and example count only when
    // there is no game manager.
    if (const GameManager* g = gameManager.get()) {
        texture = g->mapTexture;
        example = g->mapExample;
    } else if (const RoomManager* r = roomManager.get()) {
        texture = r->mapTexture;
        example = r->mapExample;
    }
    if (texture && CharacterUI.mapPlaceholder) CharacterUI.mapPlaceholder->texture = texture;

    std::array<P::Vec3, 4> corners{};  // lower-left, upper-left, upper-right, lower-right
    // The example is a rectangle laid over the level. Its centre, corner and upper edge tie world
    // positions to the picture. Without one the corners stay zero.
    if (P::RectangleTransform* rt = rectOf(example.get())) {
        mapCenterPosition = example->transform().position();
        corners = rt->worldCorners();
    }
    // Flattened like the corner, so that the distance between the two is the map's half diagonal
    // on the ground.
    mapCenterPosition.y = 0;
    mapCornerPosition = flat(corners[0]);
    if (example) {
        // The middle of the upper edge, measured along the edge itself so a scaled example finds it too.
        const P::Vec3 edge = corners[2] - corners[1];
        // Half the edge's length along its direction gives its midpoint. Corners at x = -50 and x
        // = 50 with equal z give an edge of 100 and a midpoint at x = 0.
        mapMiddleCenterPosition = corners[1] + P::normalizeSafe(edge) * (glm::length(edge) / 2);
    }
    calibrated_ = glm::distance(mapCenterPosition, mapCornerPosition) > kSmallestExtent;

    // This object's forward runs from the map's centre to the middle of its upper edge, which is
    // the direction that points up on the unturned picture. If the two points coincide there is no
    // direction to look along, and it keeps the rotation it was created with.
    P::SceneObject* north = scene()->createObject("correct direction");
    north->setHideInHierarchy(true);
    convertDirectionObject = &north->transform();
    const P::Vec3 look = mapMiddleCenterPosition - mapCenterPosition;
    if (glm::length(look) > kSmallestExtent) north->transform().setRotation(P::lookRotation(look, P::kUp));
    // The picture and the north are new, so anything cached earlier this frame is dropped.
    geometry_.frame = -1;
}

// ---- The picture -------------------------------------------------------------------------------

void UIManager::PlaceAndRotateMinimap(const P::Transform* cameraTransform, const P::Transform* controllerTransform,
                                      float scale, bool rotate) {
    // The order is turn, resize, measure, move: the scale is read from the resized corners, and
    // the offset is turned with the picture's new rotation.
    P::TextureImage* picture = CharacterUI.mapPlaceholder.get();
    P::TextureImage* mask = CharacterUI.mapMask.get();
    if (!picture || !picture->texture || !mask || !convertDirectionObject) return;
    P::RectangleTransform* rt = rectOf(picture);
    // The picture moves and turns: blips placed after this read it anew.
    geometry_.frame = -1;
    // With turning off, the picture's rotation and `deltaAngle` both keep their last values, so
    // SetBlipRotation still agrees with the picture.
    if (rotate && cameraTransform) {
        deltaAngle = P::deltaAngle(cameraTransform->eulerAngles().y, convertDirectionObject->eulerAngles().y);
        picture->transform().setRotation(P::fromEuler(0, 0, -deltaAngle));
    }
    rt->sizeDelta = P::Vec2(kPictureSize * scale);
    // Without a calibration extent there is no scale: nothing is placed.
    if (!calibrated_ || !controllerTransform) {
        // A scale of zero makes GetUIPosition return the picture's centre for every object.
        mapDistanceScale = 0;
        return;
    }
    const std::array<P::Vec3, 4> corners = rt->worldCorners();
    // Screen units per world unit, as the ratio of two half diagonals. A picture 512 wide on an
    // unscaled canvas over a 100 by 100 map gives 362.0 / 70.7, about 5.12.
    mapDistanceScale = glm::distance(corners[0], corners[2]) / 2 / glm::distance(mapCenterPosition, mapCornerPosition);
    // The picture moves opposite to the character. With north along z, an unturned picture and a
    // scale of 5.12, a character at x = 10 from the centre puts the picture 51.2 to the left,
    // which brings the character's spot to the frame's centre.
    const P::Vec3 towardsCentre = mapCenterPosition - controllerTransform->position();
    const float d = glm::distance(mapCenterPosition, controllerTransform->position());
    const P::Vec3 v = convertDirectionObject->inverseTransformDirection(towardsCentre);
    // Ground x and z, measured against the north object, become screen x and y.
    const P::Vec3 w = picture->transform().rotation() * P::Vec3(v.x, v.z, 0);
    picture->transform().setPosition(centreOf(*mask) + P::normalizeSafe(w) * d * mapDistanceScale);
}

void UIManager::placeMinimapForCurrentCharacter() {
    const GameManager* g = gameManager.get();
    // An index outside the controller list, such as -1, leaves the picture where it was.
    if (!g || g->CurrentCharacter < 0 || g->CurrentCharacter >= static_cast<int>(g->controllers.size())) return;
    const Controller* c = g->controllers[static_cast<std::size_t>(g->CurrentCharacter)].get();
    if (!c) return;
    const P::Transform* rig = c->CameraController ? c->CameraController->MainCamera.get() : nullptr;
    // Without a camera rig the picture turns with the character itself.
    if (!rig) rig = &c->transform();
    PlaceAndRotateMinimap(rig, &c->transform(), g->mapScale, g->rotateMinimap);
}

// The inverse of the shift in PlaceAndRotateMinimap: from the map's centre out to the object. It
// uses the scale and picture position which that method set, so it belongs after it in the frame.
P::Vec3 UIManager::GetUIPosition(const P::Transform& objectTransform) const {
    P::TextureImage* picture = CharacterUI.mapPlaceholder.get();
    if (!picture || !convertDirectionObject) return P::Vec3(0);

    const MinimapGeometry& g = minimapGeometry();
    const P::Vec3 v = objectTransform.position() - mapCenterPosition;
    const float d = glm::length(v);
    const P::Vec3 local = g.northInverse * v;
    const P::Vec3 w = g.pictureRotation * P::Vec3(local.x, local.z, 0);
    return g.pictureCentre + P::normalizeSafe(w) * d * mapDistanceScale;
}

// ---- Blips ---------------------------------------------------------------------------------------

void UIManager::SetBlip(const P::Transform& mainTransform, P::TextureImage* blipImage, const std::string& type) {
    if (!blipImage) return;
    P::SceneObject& blip = blipImage->object();
    // A blip hidden here is not shown again by later calls of this method; EnableAllBlips does
    // that.
    const MinimapSettings m = minimapSettings();
    if (!m.present || !m.useMinimap) {
        if (blip.activeSelf()) blip.setActive(false);
        return;
    }
    P::Transform& t = blip.transform();
    auto* rt = rectOf(blipImage);
    // A type that is neither of these two gets both position and rotation, which covers the two
    // combined names.
    const bool positionOnly = type == "positionOnly", rotationOnly = type == "rotationOnly";
    if (positionOnly) t.setRotation(P::Quat(1, 0, 0, 0));
    else if (!rotationOnly) {
        if (m.rotateBlips) SetBlipRotation(mainTransform, blipImage);
        else t.setRotation(P::Quat(1, 0, 0, 0));
    }
    // Blips keep their share of the screen diagonal: at 3840 by 2160 and a blip scale of 1, `k` is
    // 2 and a blip is 60 wide.
    const float k = m.blipsScale * glm::length(input().screenSize()) / glm::length(kReferenceScreen);
    const P::Vec2 full(kBlipSize * k);

    if (rotationOnly) {
        // Such a blip stays at its parent's origin. When the picture turns with the camera the
        // blip stays upright, otherwise it turns itself.
        t.setLocalPosition(P::Vec3(0));
        if (rt) rt->sizeDelta = full;
        if (m.rotateMinimap) t.setRotation(P::Quat(1, 0, 0, 0));
        else SetBlipRotation(mainTransform, blipImage);
        return;
    }
    // Without a calibration extent a minimap position means nothing: the blip stays where it is.
    if (!calibrated_) return;
    const P::Vec3 p = GetUIPosition(mainTransform);
    P::Vec2 size = full;
    if (m.blipsAreAlwaysVisible && m.scaleBlipsByDistance && CharacterUI.mapMask) {
        const float e = glm::distance(minimapGeometry().frameCentre, p);
        const float D = m.fromRoom ? m.blipsVisibleDistance * mapDistanceScale : m.blipsVisibleDistance;
        if (e > D) {
            // Each unit beyond the limit takes half a unit times `k` off the side. With `k` = 1, a
            // blip 20 too far shrinks from 30 to 20, and it reaches zero at 60.
            size = full - P::Vec2(e - D) * k / 2.0f;
            if (size.x < 0) size = P::Vec2(0);
        }
    }
    if (rt) rt->sizeDelta = size;
    SetBlipPosition(t, blipImage, p, m.blipsAreAlwaysVisible);
}

// There are two modes: clipped blips become children of the frame, and blips that stay visible
// become its siblings after being pulled back to its edge.
void UIManager::SetBlipPosition(P::Transform& transform, P::TextureImage* /*blipImage*/, const P::Vec3& position,
                                bool blipsAreAlwaysVisible) const {
    P::TextureImage* mask = CharacterUI.mapMask.get();
    if (!mask) return;
    P::Transform& frame = mask->transform();
    if (!blipsAreAlwaysVisible) {
        transform.setPosition(position);
        // Under the frame, which clips it.
        if (transform.parent() != &frame) transform.setParent(&frame, true);
        return;
    }
    P::Vec3 at = position;
    const P::RectangleTransform* frameRect = rectOf(mask);
    if (!frameRect) {
        transform.setPosition(position);
        return;
    }
    const MinimapGeometry& g = minimapGeometry();
    const std::array<P::Vec3, 4>& corners = g.frameCorners;
    if (CharacterUI.currentMiniMapType == UIHelper::MiniMapType::Rectangle) {
        // std::clamp needs its lower bound first, and a turned or mirrored frame can swap the
        // corners, hence the min and max.
        at.x = std::clamp(at.x, std::min(corners[0].x, corners[2].x), std::max(corners[0].x, corners[2].x));
        at.y = std::clamp(at.y, std::min(corners[0].y, corners[2].y), std::max(corners[0].y, corners[2].y));
    } else {
        // The circle's radius is half the frame's left side. In a frame 200 high, a blip 150 right
        // of the centre is pulled back to 100 in the same direction.
        const float r = glm::distance(corners[0], corners[1]) / 2;
        const P::Vec3& centre = g.frameCentre;
        if (glm::distance(at, centre) > r) at = centre + P::normalizeSafe(at - centre) * r;
    }
    // Beside the frame, so it is not clipped at the edge.
    if (transform.parent() != frame.parent()) transform.setParent(frame.parent(), true);
    // Set after the change of parent, so the final screen position does not depend on it.
    transform.setPosition(at);
}

void UIManager::SetBlipRotation(const P::Transform& mainTransform, P::TextureImage* blipImage) const {
    if (!blipImage || !convertDirectionObject) return;
    // The picture itself is turned by `-deltaAngle`, so an owner facing the map's north gets
    // exactly the picture's angle. With north at 0, a yaw of 90 and a `deltaAngle` of 30 give
    // -120.
    const float z = -mainTransform.eulerAngles().y - deltaAngle + minimapGeometry().northYaw;
    blipImage->transform().setRotation(P::fromEuler(0, 0, z));
}

// Entries marked `isBlipComponent` are kept untouched. Of the others, those without a controller
// go, and so do dead characters that still have an image; the image is destroyed with the entry. A
// dead one without an image is left to pruneBlips.
void UIManager::ResetMinimap() {
    std::vector<UIHelper::MinimapImage> kept;
    kept.reserve(allMinimapImages.size());
    for (const UIHelper::MinimapImage& entry : allMinimapImages) {
        if (!entry.isBlipComponent) {
            const Controller* c = entry.controller.get();
            if (!c || (c->PlayerHealth <= 0 && entry.image)) {
                if (entry.image) destroy(&entry.image->object());
                continue;
            }
        }
        kept.push_back(entry);
    }
    allMinimapImages = std::move(kept);
}

void UIManager::DisableAllBlips() {
    for (const auto& blip : allMinimapImages) UIHelper::hide(blip.image);
}

// Shows every blip that has an image, whatever the minimap settings are; SetBlip hides it again if
// the minimap is off.
void UIManager::EnableAllBlips() {
    for (const auto& blip : allMinimapImages)
        if (blip.image) blip.image->object().setActive(true);
}

// Called first in onFrame, before the rest of the frame's work.
void UIManager::pruneBlips() {
    // Blips whose image is gone (a dead enemy's, a taken pickup's) serve nothing more.
    std::erase_if(allMinimapImages, [](const UIHelper::MinimapImage& e) { return !e.image; });
}

}  // namespace Halvenmark::Fennick::Scripts

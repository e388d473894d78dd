/*
 * Turns input bindings into platform key codes and axis names, compares positions and angles, and
 * builds cameras, interface objects, markers and materials in a scene. Bindings are converted into
 * slot-indexed vectors, and the axis check later reads an axis name by that same slot number.
 * Builders take the scene from their parent transform and return null when there is none. A new
 * marker runs through the material builder and the blend mode setup the first time its colour is
 * used. Apart from one cached layer mask, state lives with the caller or in the scene and its
 * assets.
 */
#include "session/helper.hpp"

#include "platform/render_scene/lines.hpp"
#include "platform/render_scene/renderers.hpp"
#include "session/project_settings.hpp"
#include "ui/ui_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Halvenmark::Fennick::Scripts {

// The complement leaves a bit set for each layer except the five named, so a probe using this mask
// passes through characters, grass and smoke. The static is filled on the first call and kept, so
// layer names must be resolvable by then.
int Helper::layerMask() {
    // The layer table is fixed; every probe of every character asks, every frame.
    static const int mask = static_cast<int>(~P::layerMask({"Character", "Grass", "Head", "Noise Collider", "Smoke"}));
    return mask;
}

// ---- Input bindings -------------------------------------------------------------------

P::KeyCode Helper::KeyFor(KeyBoardCodes code) {
    using K = P::KeyCode;
    // Only members whose names differ from the platform's key names need a case here; the rest are
    // looked up by name below.
    switch (code) {
        case KeyBoardCodes::LeftMouseButton: return K::Mouse0;
        case KeyBoardCodes::RightMouseButton: return K::Mouse1;
        case KeyBoardCodes::MiddleMouseButton: return K::Mouse2;
        case KeyBoardCodes::LeftCtrl: return K::LeftControl;
        case KeyBoardCodes::RightCtrl: return K::RightControl;
        default: break;
    }
    // Every other member is named after its key ("W", "Space", "_1", ...).
    std::string_view name = P::enumName(code);
    // This lookup depends on the enumerator's spelling: renaming a member so that it no longer
    // matches a platform key name makes its binding None.
    if (auto k = P::keyCodeFromName(name)) return *k;
    return K::None;
}

// Only codes 0 to 19 are joystick buttons. Axis codes share the enum but yield None here, and
// AxisNameFor handles them instead.
P::KeyCode Helper::KeyFor(GamepadCodes code) {
    int n = static_cast<int>(code);
    return n >= 0 && n < 20 ? P::joystickButton(n) : P::KeyCode::None;
}

namespace {
// Takes a zero-based index, while the names count from one: index 2 gives "Gamepad 3rd axis" and
// index 18 gives "Gamepad 19th axis". Choosing between "rd" and "th" is enough only because both
// callers stop at index 18.
std::string axisName(int index) {
    if (index == 0) return "Gamepad Horizontal";
    if (index == 1) return "Gamepad Vertical";
    int n = index + 1;
    const char* suffix = n == 3 ? "rd" : "th";
    return "Gamepad " + std::to_string(n) + suffix + " axis";
}
}  // namespace

// Subtracting XAxis makes that code index 0. A code below it goes negative and returns an empty
// string, which callers read as "not an axis".
std::string Helper::AxisNameFor(GamepadCodes code) {
    int n = static_cast<int>(code) - static_cast<int>(GamepadCodes::XAxis);
    return n >= 0 && n < 19 ? axisName(n) : std::string();
}

// GamepadAxes values are used directly as the zero-based index, without the offset that
// GamepadCodes needs.
std::string Helper::AxisNameFor(GamepadAxes axis) {
    int n = static_cast<int>(axis);
    return n >= 0 && n < 19 ? axisName(n) : std::string();
}

void Helper::ConvertKeyCodes(std::vector<P::KeyCode>& keyboardKeys,
                             const std::array<KeyBoardCodes, kKeyboardSlotCount>& codes) {
    // The vector only grows, so extra entries past the fixed slots survive and the indexing below
    // stays in bounds. A slot whose number is not a declared enumerator keeps its earlier key.
    if (keyboardKeys.size() < codes.size()) keyboardKeys.resize(codes.size(), P::KeyCode::None);
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (P::enumHasValue<KeyBoardCodes>(static_cast<int>(codes[i]))) keyboardKeys[i] = KeyFor(codes[i]);
}

// The same array of codes can feed this and ConvertAxes: buttons land here and axes there. A slot
// holding an axis code is skipped, so it keeps its earlier key, or None if the slot was just
// added.
void Helper::ConvertGamepadCodes(std::vector<P::KeyCode>& gamepadKeys,
                                 const std::array<GamepadCodes, kGamepadSlotCount>& codes) {
    if (gamepadKeys.size() < codes.size()) gamepadKeys.resize(codes.size(), P::KeyCode::None);
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (int n = static_cast<int>(codes[i]); n >= 0 && n < 20) gamepadKeys[i] = KeyFor(codes[i]);
}

// Slots bound to something other than an axis keep the name they had; a newly added slot stays
// empty, which CheckGamepadAxisButton treats as not pressed.
void Helper::ConvertAxes(std::vector<std::string>& axis, const std::array<GamepadCodes, kGamepadSlotCount>& codes) {
    if (axis.size() < codes.size()) axis.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (std::string name = AxisNameFor(codes[i]); !name.empty()) axis[i] = name;
}

void Helper::ConvertAxes(std::vector<std::string>& axis, const std::array<GamepadAxes, kAxisSlotCount>& axes) {
    if (axis.size() < axes.size()) axis.resize(axes.size());
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (std::string name = AxisNameFor(axes[i]); !name.empty()) axis[i] = name;
}

// Treats an analogue axis as a button, using one remembered flag per slot. The gap between the
// press and release thresholds stops a jittering stick from firing repeatedly. Both query types,
// and both directions, share the slot's flag, so a held query that sets it first makes a later
// "GetKeyDown" on that slot return false.
bool Helper::CheckGamepadAxisButton(const P::InputState& input, int number,
                                    const std::vector<std::string>& gamepadButtonsAxes,
                                    std::array<bool, kGamepadSlotCount>& hasAxisButtonPressed, const std::string& type,
                                    AxisButtonValue value) {
    // The name vector and the flag array have independent sizes, so the slot number is checked
    // against both.
    if (number < 0 || number >= static_cast<int>(gamepadButtonsAxes.size()) || number >= kGamepadSlotCount)
        return false;
    const std::string& name = gamepadButtonsAxes[static_cast<std::size_t>(number)];
    if (name.empty()) return false;
    bool& pressed = hasAxisButtonPressed[static_cast<std::size_t>(number)];
    float a = input.getAxis(name);
    // A value other than Plus or Minus accepts a deflection in either direction.
    bool beyond = value == AxisButtonValue::Plus    ? a > 0.5f
                  : value == AxisButtonValue::Minus ? a < -0.5f
                                                    : (a > 0.5f || a < -0.5f);
    // Fires once per press and rearms only near the centre. Readings of 0.6, 0.3, 0.6, 0.05, 0.7
    // return true, false, false, false, true: 0.3 is not close enough to zero to clear the flag,
    // but 0.05 is.
    if (type == "GetKeyDown") {
        if (beyond && !pressed) {
            pressed = true;
            return true;
        }
        if (a > -0.1f && a < 0.1f && pressed) pressed = false;
        return false;
    }
    // Other types report true on each call while the axis is beyond the threshold. The flag clears
    // below 0.2 here, a wider band than the 0.1 used for "GetKeyDown".
    if (beyond) {
        pressed = true;
        return true;
    }
    if (std::abs(a) < 0.2f) pressed = false;
    return false;
}

// The settings pointer may be null; then the platform alone decides.
bool Helper::IsTouchMode(const P::Application& app, const ProjectSettings* projectSettings) {
    return app.isMobilePlatform || (projectSettings && projectSettings->mobileDebug);
}

// ---- Touch buttons --------------------------------------------------------------------

void Helper::addEventTriger(P::SceneObject& button, std::function<void()> down, std::function<void()> up) {
    auto* trigger = button.getComponent<P::EventTrigger>();
    if (!trigger) trigger = button.addComponent<P::EventTrigger>();
    // Clearing first means a repeated call replaces the handlers instead of stacking them. It also
    // drops entries that other code put on this trigger.
    trigger->triggers.clear();
    trigger->addEntry(P::EventTriggerType::PointerDown, std::move(down));
    trigger->addEntry(P::EventTriggerType::PointerUp, std::move(up));
}

// ---- Position tests -------------------------------------------------------------------

P::Vec3 Helper::MoveObjInNewPosition(const P::Vec3& position, const P::Vec3& newPosition, float speed) {
    // The speed is a fraction of the remaining distance, not units per second. From 0 towards 8
    // with 0.25, successive calls give 2, then 3.5, so the steps shrink as the target nears.
    return P::lerp(position, newPosition, speed);
}

// Compares positions only, axis by axis, so the tolerance is a box and not a sphere. An offset of
// 0.09 on all three axes passes, although the distance is about 0.16.
bool Helper::ReachedPositionAndRotation(const P::Vec3& p1, const P::Vec3& p2) {
    P::Vec3 d = glm::abs(p1 - p2);
    return d.x < 0.1f && d.y < 0.1f && d.z < 0.1f;
}

// Position tolerance here is 0.2 per axis, twice that of the overload without angles. Angles are
// in degrees, and each of the three must match.
bool Helper::ReachedPositionAndRotation(const P::Vec3& p1, const P::Vec3& p2, const P::Vec3& angles1,
                                        const P::Vec3& angles2) {
    P::Vec3 d = glm::abs(p1 - p2);
    if (!(d.x < 0.2f && d.y < 0.2f && d.z < 0.2f)) return false;
    // Angles compared across the 0/360 seam: 359.9 and 0.05 are 0.15 apart.
    for (int i = 0; i < 3; ++i)
        if (std::abs(P::deltaAngle(angles1[i], angles2[i])) >= 0.2f) return false;
    return true;
}

// ---- Angles and vectors ---------------------------------------------------------------

float Helper::ClampAngle(float angle, float min, float max) {
    while (angle < -360) angle += 360;
    while (angle > 360) angle -= 360;
    // Wrapping happens only beyond a full turn, so 370 becomes 10 but 350 stays 350. With limits
    // of -60 and 60, 350 therefore yields 60 and not -10.
    return std::clamp(angle, min, max);
}

// Compares headings only, since pitch is discarded: (0, 0, 1) and (0, 5, 1) give 0. A zero vector
// has no heading, so it returns 0 before a look rotation is built from it.
float Helper::AngleBetween(const P::Vec3& direction1, const P::Vec3& direction2) {
    if (P::normalizeSafe(direction1) == P::Vec3(0) || P::normalizeSafe(direction2) == P::Vec3(0)) return 0;
    float yaw1 = P::wrap180(P::toEuler(P::lookRotation(direction1)).y);
    float yaw2 = P::wrap180(P::toEuler(P::lookRotation(direction2)).y);
    return P::deltaAngle(yaw1, yaw2);
}

// Returns the pitch difference in x and the yaw difference in y, measured against the transform's
// own world angles. Both go through deltaAngle, so crossing the 0/360 seam does not produce a
// jump.
P::Vec2 Helper::AngleBetween(const P::Vec3& direction1, const P::Transform& obj) {
    P::Vec3 look = P::toEuler(P::lookRotation(direction1));
    P::Vec3 own = obj.eulerAngles();
    return {P::deltaAngle(P::wrap180(look.x), P::wrap180(own.x)), P::deltaAngle(P::wrap180(look.y), P::wrap180(own.y))};
}

// Tests just the object's position, so its size plays no part: an object whose origin lies outside
// the view counts as unseen even if part of its mesh reaches in.
bool Helper::canSeeObject(const P::SceneObject& go, const P::Camera& camera) {
    return camera.isInFrustum(go.transform().position());
}

std::string Helper::GenerateRandomString(P::Random& random, int count) {
    static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    // The bound 36 is the length of kChars, 26 letters plus 10 digits, and must change with it. A
    // count of zero or less returns an empty string.
    for (int i = 0; i < count; ++i) out.push_back(kChars[static_cast<std::size_t>(random.range(0, 36))]);
    return out;
}

void Helper::EnableAllParents(P::SceneObject& childObject) {
    // Starts at the object itself and climbs to the root, because an object shows as active in the
    // scene only when its whole parent chain is active. Siblings along the way are left alone.
    for (P::Transform* t = &childObject.transform(); t; t = t->parent()) t->object().setActive(true);
}

// Corners of the near clip plane, ordered upper right, upper left, lower right, lower left. They
// are built around the given position with the camera's orientation, so a caller can test a place
// the camera has not moved to yet.
Helper::ClipPlanePoints Helper::NearPoints(const P::Vec3& pos, const P::Camera& camera) {
    const P::Transform& t = camera.transform();
    float near = camera.nearClipPlane;
    // Half the plane's height comes from the tangent of half the view angle. With an effective
    // angle of 90 degrees, a near distance of 0.1 and an aspect of 2, h is 0.1 and w is 0.2.
    float h = near * std::tan(P::projectionFieldOfView(camera.fieldOfView) * 0.5f * P::kDeg2Rad);
    float w = h * camera.aspect();
    P::Vec3 right = t.right() * w, up = t.up() * h, ahead = pos + t.forward() * near;
    return {ahead + right + up, ahead - right + up, ahead + right - up, ahead - right - up};
}

// ---- Construction ---------------------------------------------------------------------

P::Camera* Helper::NewCamera(const std::string& name, P::Transform* parent, const std::string& type) {
    P::Scene* scene = parent ? parent->scene() : nullptr;
    if (!scene) return nullptr;
    P::SceneObject* obj = scene->createObject(name, parent);
    obj->transform().setLocalPosition(P::Vec3(0));
    obj->transform().setLocalRotation(P::identityQuat());
    auto* camera = obj->addComponent<P::Camera>();
    // Cameras of other types act as overlays. The mask 256 has only bit 8 set, so just layer 8 is
    // drawn; the higher depth and depth-only clear put it over the picture already rendered. The
    // "GameManager" type keeps the component's defaults.
    if (type != "GameManager") {
        camera->cullingMask = 256;
        camera->depth = 1;
        camera->clearFlags = P::CameraClear::DepthOnly;
        camera->nearClipPlane = 0.01f;
    }
    return camera;
}

P::SceneObject* Helper::NewCanvas(const std::string& name, P::Transform* parent) {
    P::Scene* scene = parent ? parent->scene() : nullptr;
    if (!scene) return nullptr;
    P::SceneObject* obj = P::createInterfaceObject(*scene, name, parent);
    obj->addComponent<P::Canvas>()->renderMode = P::CanvasMode::WorldSpace;
    obj->addComponent<P::GraphicRaycaster>();
    return obj;
}

P::SceneObject* Helper::NewUIElement(const std::string& name, P::Transform* parent, const P::Vec2& position,
                                     const P::Vec2& size, const P::Vec3& scale) {
    P::Scene* scene = parent ? parent->scene() : nullptr;
    if (!scene) return nullptr;
    P::SceneObject* obj = P::createInterfaceObject(*scene, name, parent);
    // The cast relies on createInterfaceObject giving the object a RectangleTransform; creating it
    // with createObject, as the cameras are, would not guarantee that.
    auto& rt = static_cast<P::RectangleTransform&>(obj->transform());
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    rt.setLocalScale(scale);
    obj->setLayer(P::kUILayer);
    return obj;
}

// The size is in hundredths of a unit, so 10 gives a local scale of 0.1. The mode argument has no
// effect. The renderer starts disabled, so the marker is not drawn until something enables it.
P::SceneObject* Helper::NewObject(P::Transform* parent, const std::string& name, PrimitiveType type,
                                  const P::Color& color, float size, int mode) {
    (void)mode;
    P::Scene* scene = parent ? parent->scene() : nullptr;
    if (!scene) return nullptr;
    P::SceneObject* obj = scene->createObject(name, parent);
    obj->setHideInHierarchy(true);
    obj->transform().setLocalPosition(P::Vec3(0));
    obj->transform().setLocalRotation(P::identityQuat());
    obj->transform().setLocalScale(P::Vec3(size / 100.0f));
    obj->setLayer(P::layerFromName("Character"));
    auto* renderer = obj->addComponent<P::MeshRenderer>();
    renderer->shape = type == PrimitiveType::Sphere ? P::MeshShape::Sphere : P::MeshShape::Box;
    renderer->setEnabled(false);
    // One faded material per colour, shared by every marker of that colour.
    if (P::Runtime* runtime = scene->runtime()) {
        char key[64];
        // The key holds each channel cut to a whole byte, so 0.5 becomes 127, written 7f. Colours
        // that round down to the same bytes share the first one's material. Alpha is left out
        // because NewMaterial discards it anyway.
        std::snprintf(key, sizeof key, "generated/marker_%02x%02x%02x.material", static_cast<int>(color.r * 255),
                      static_cast<int>(color.g * 255), static_cast<int>(color.b * 255));
        P::LoadError ignored;
        // A failed load here simply means this colour has no material yet, so the error is dropped
        // and a new one is registered under the key for later markers.
        P::Material* material = runtime->assets().load<P::Material>(key, ignored);
        if (!material) material = runtime->assets().add(key, NewMaterial(color));
        renderer->material = material;
    }
    return obj;
}

// Destroys only the renderer component; the marker object and its other components remain. A
// marker outside a scene is left as it is.
void Helper::RemoveRenderer(P::SceneObject& marker) {
    if (auto* renderer = marker.getComponent<P::MeshRenderer>(); renderer && marker.scene())
        marker.scene()->destroy(renderer);
}

// Adds a line component without looking for an existing one, and hands it back both through the
// reference and as the result. It stays disabled, since its 50 points have not been given
// positions here.
P::LineRenderer* Helper::SetLineRenderer(P::Ref<P::LineRenderer>& lineRenderer, P::SceneObject& parent,
                                         const P::Ref<P::Material>& trailMaterial) {
    auto* line = parent.addComponent<P::LineRenderer>();
    line->setEnabled(false);
    line->widthMultiplier = 0.1f;
    line->material = trailMaterial;
    line->setPositionCount(50);
    line->castShadows = false;
    line->receiveShadows = false;
    line->startWidth = 0.5f;
    line->endWidth = 1;
    lineRenderer = line;
    return line;
}

std::unique_ptr<P::Material> Helper::NewMaterial(const P::Color& color) {
    auto m = std::make_unique<P::Material>();
    m->shader = "Standard";
    // The caller's alpha is replaced by 0, so the material starts fully faded out and its alpha
    // must be raised for the colour to show.
    m->color = {color.r, color.g, color.b, 0};
    ChangeShaderMode::ChangeRenderMode(*m, ChangeShaderMode::BlendMode::Fade);
    return m;
}

void Helper::ChangeShaderMode::ChangeRenderMode(P::Material& m, BlendMode blendMode) {
    struct Setup {
        int src, dst, zWrite;
        bool alphaTest, alphaBlend, premultiply;
        int queue;
    };
    // Rows are indexed by the numeric value of BlendMode, so their order must follow the enum.
    static constexpr Setup kSetups[] = {
        {1, 0, 1, false, false, false, -1},    // Opaque
        {1, 0, 1, true, false, false, 2450},   // Cutout
        {5, 10, 0, false, true, false, 3000},  // Fade
        {1, 10, 0, false, false, true, 3000},  // Transparent
    };
    int i = static_cast<int>(blendMode);
    // A value outside the table leaves the material untouched.
    if (i < 0 || i > 3) return;
    const Setup& s = kSetups[i];
    m.setInt("_SrcBlend", s.src);
    m.setInt("_DstBlend", s.dst);
    m.setInt("_ZWrite", s.zWrite);
    // Each keyword is switched explicitly on or off, so changing modes cannot leave one from the
    // previous mode active. No row turns on more than one.
    auto keyword = [&](const char* k, bool on) { on ? m.enableKeyword(k) : m.disableKeyword(k); };
    keyword("_ALPHATEST_ON", s.alphaTest);
    keyword("_ALPHABLEND_ON", s.alphaBlend);
    keyword("_ALPHAPREMULTIPLY_ON", s.premultiply);
    m.renderQueue = s.queue;
}

// ---- Camera culling mask ----------------------------------------------------------------

void Helper::CameraExtensions::LayerCullingShow(P::Camera& cam, const std::string& layer) {
    // An unknown layer name gives a negative index and is ignored, leaving the mask unchanged;
    // hiding works the same way.
    if (int l = P::layerFromName(layer); l >= 0) cam.showLayer(l);
}

void Helper::CameraExtensions::LayerCullingHide(P::Camera& cam, const std::string& layer) {
    if (int l = P::layerFromName(layer); l >= 0) cam.hideLayer(l);
}

// ---- Buttons ------------------------------------------------------------------------------

void Helper::ChangeButtonColor(P::Button& button, const P::Color& color, const P::Ref<P::Sprite>& sprite) {
    // Follows the button's own transition style; styles other than these two are left alone. A
    // null sprite keeps the current image. For tinting, only the resting colour changes, so the
    // highlighted colour stays available to the slot overload.
    if (button.transition == P::SelectableTransition::SpriteSwap) {
        if (P::SpriteImage* img = button.image(); img && sprite) img->sprite = sprite;
    } else if (button.transition == P::SelectableTransition::ColorTint) {
        button.colors.normalColor = color;
    }
}

// Marks or unmarks one of the eight wheel slots. "norm" restores the look stored in the wheel,
// while another type makes the highlighted look the resting one. Keeping the normal look outside
// the button is what makes the change reversible.
void Helper::ChangeButtonColor(UIManager& uiManager, int slot, const std::string& type) {
    if (slot < 0 || slot >= 8) return;
    auto& wheel = uiManager.CharacterUI.Inventory;
    const P::Ref<P::Button>& button = wheel.WeaponsButtons[static_cast<std::size_t>(slot)];
    if (!button) return;
    if (type == "norm")
        ChangeButtonColor(*button, wheel.normButtonsColors[static_cast<std::size_t>(slot)],
                          wheel.normButtonsSprites[static_cast<std::size_t>(slot)]);
    else
        ChangeButtonColor(*button, button->colors.highlightedColor, button->spriteState.highlightedSprite);
}

}  // namespace Halvenmark::Fennick::Scripts

#pragma once
// General helpers: the shared enumerations, the level's spawn records, the
// environment mask, input-binding conversion and touch mode, the touch-button
// wiring, the position tests used by the character-switch flight, angle and
// vector maths, object, canvas and marker construction, clip overrides,
// culling-mask edits and button recolouring.

#include "platform/engine.hpp"
#include "character/body_part_collider.hpp"
#include "platform/animation_scene/override_controller.hpp"
#include "platform/camera.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/ui/elements.hpp"
#include "session/action_slots.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halvenmark::Fennick::Platform {
class LineRenderer;
class AnimationController;
}  // namespace Halvenmark::Fennick::Platform

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class SpawnZone;
class Controller;
class EnemyController;
class MovementBehavior;
class ProjectSettings;
class UIManager;
class Controller;
class WeaponController;
class InventoryManager;

class Helper {
public:
    // ---- Enumerations ---------------------------------------------------------------
    FENNICK_NESTED_ENUM(RotationAxes, X, Y, Z)
    FENNICK_NESTED_ENUM(NextPointAction, NextPoint, RandomPoint, ClosestPoint, Stop)
    FENNICK_NESTED_ENUM(CubeSolid, Solid, Wire)
    FENNICK_NESTED_ENUM(KeyBoardCodes, LeftMouseButton, RightMouseButton, MiddleMouseButton, Q, W, E, R, T, Y, U, I, O,
                        P, A, S, D, F, G, H, J, K, L, Z, X, C, V, B, N, M, _1, _2, _3, _4, _5, _6, _7, _8, _9, _0,
                        Space, Backspace, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, Tab, Escape,
                        UpArrow, DownArrow, LeftArrow, RightArrow)
    FENNICK_NESTED_ENUM(GamepadCodes, JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3,
                        JoystickButton4, JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8,
                        JoystickButton9, JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13,
                        JoystickButton14, JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18,
                        JoystickButton19, XAxis, YAxis, _3rdAxis, _4thAxis, _5thAxis, _6thAxis, _7thAxis, _8thAxis,
                        _9thAxis, _10thAxis, _11thAxis, _12thAxis, _13thAxis, _14thAxis, _15thAxis, _16thAxis,
                        _17thAxis, _18thAxis, _19thAxis)
    FENNICK_NESTED_ENUM(GamepadAxes, XAxis, YAxis, _3rdAxis, _4thAxis, _5thAxis, _6thAxis, _7thAxis, _8thAxis, _9thAxis,
                        _10thAxis, _11thAxis, _12thAxis, _13thAxis, _14thAxis, _15thAxis, _16thAxis, _17thAxis,
                        _18thAxis, _19thAxis)
    FENNICK_NESTED_ENUM(AxisButtonValue, Plus, Minus, Both)

    // ---- Level spawn records ------------------------------------------------------------
    struct CharacterInGameManager {
        P::Ref<P::SceneObject> characterPrefab;
        P::Ref<SpawnZone> spawnZone;
        FENNICK_FIELDS(characterPrefab, spawnZone)
    };

    struct EnemyInGameManager {
        P::Ref<EnemyController> enemyPrefab;
        int count = 0;
        float spawnTimeout = 0;
        float currentTime = 0;
        int currentSpawnMethodIndex = 0;
        int currentSpawnCount = 0;
        P::Ref<SpawnZone> spawnZone;
        P::Ref<MovementBehavior> movementBehavior;
        bool spawnConstantly = false;
        FENNICK_FIELDS(enemyPrefab, count, spawnTimeout, FENNICK_STATE(currentTime), currentSpawnMethodIndex,
                       FENNICK_STATE(currentSpawnCount), spawnZone, movementBehavior, spawnConstantly)
    };

    // ---- Environment mask -----------------------------------------------------------------
    // Every layer except "Character", "Grass", "Head", "Noise Collider" and "Smoke".
    static int layerMask();

    // ---- Input bindings -----------------------------------------------------------------
    // Values outside the enumeration leave the output unchanged.
    static void ConvertKeyCodes(std::vector<P::KeyCode>& keyboardKeys,
                                const std::array<KeyBoardCodes, kKeyboardSlotCount>& keyBoardCodes);
    static void ConvertGamepadCodes(std::vector<P::KeyCode>& gamepadKeys,
                                    const std::array<GamepadCodes, kGamepadSlotCount>& gamepadCodes);
    static void ConvertAxes(std::vector<std::string>& axis,
                            const std::array<GamepadCodes, kGamepadSlotCount>& gamepadCodes);
    static void ConvertAxes(std::vector<std::string>& axis, const std::array<GamepadAxes, kAxisSlotCount>& gamepadAxes);
    static std::vector<bool> ButtonsStatus(int size) { return std::vector<bool>(static_cast<std::size_t>(size), true); }
    static P::KeyCode KeyFor(KeyBoardCodes code);
    static P::KeyCode KeyFor(GamepadCodes code);
    // "Gamepad Horizontal", "Gamepad Vertical", "Gamepad 3rd axis" .. "Gamepad 19th axis"; empty for buttons.
    static std::string AxisNameFor(GamepadCodes code);
    static std::string AxisNameFor(GamepadAxes axis);
    // A gamepad slot bound to an axis read as a button; `type` is "GetKeyDown" or "GetKey".
    static bool CheckGamepadAxisButton(const P::InputState& input, int number,
                                       const std::vector<std::string>& gamepadButtonsAxes,
                                       std::array<bool, kGamepadSlotCount>& hasAxisButtonPressed,
                                       const std::string& type, AxisButtonValue value);
    // Touch mode: a mobile platform, or the project's `mobileDebug` switch.
    static bool IsTouchMode(const P::Application& app, const ProjectSettings* projectSettings);

    // ---- Touch buttons ------------------------------------------------------------------
    // Wires the fifteen touch buttons (UIManager::uiButtons order) to the
    // inventory's and the character's operations. A click reaction replaces the
    // button's click listeners; a press-and-release reaction replaces its event
    // trigger's entries and leaves the click listeners alone. Buttons 9 (pause)
    // and 12 (switch character) belong to UIHelper::SetMobileButtons. Reactions
    // hold weak references: once the inventory or character is gone they do
    // nothing. Written over the two types so it needs only the operations it calls.
    template <class Inventory, class Character>
    static void AddButtonsEvents(const std::array<P::Ref<P::Button>, 15>& buttons, Inventory* manager,
                                 Character* controller);
    // `type` "Attack", "Sprint", "Crouch" or "Inventory": gives the button an
    // event trigger if it has none, clears its entries and adds pointer down,
    // then pointer up, with that type's reactions (none for any other type).
    template <class Inventory, class Character>
    static void addEventTriger(P::SceneObject& button, Inventory* manager, Character* controller,
                               const std::string& type);
    // The same with the two reactions given (either may be empty).
    static void addEventTriger(P::SceneObject& button, std::function<void()> down, std::function<void()> up);

    // ---- Position tests -------------------------------------------------------------------
    static P::Vec3 MoveObjInNewPosition(const P::Vec3& position, const P::Vec3& newPosition, float speed);
    // |p1 - p2| < 0.1 on each axis.
    static bool ReachedPositionAndRotation(const P::Vec3& p1, const P::Vec3& p2);
    // |p1 - p2| < 0.2 on each axis and the rotations within 0.2 degrees of each other.
    static bool ReachedPositionAndRotation(const P::Vec3& p1, const P::Vec3& p2, const P::Vec3& angles1,
                                           const P::Vec3& angles2);
    // |p1 - p2| < positionError on each axis and each angle within rotationError
    // degrees (differences folded into (-180, 180]).
    static bool ReachedPositionAndRotationAccurate(const P::Vec3& position1, const P::Vec3& position2,
                                                   const P::Vec3& angles1, const P::Vec3& angles2,
                                                   float rotationError, float positionError);

    // ---- Hands on the weapon (the inventory's inverse-kinematics pass) -------------------
    // Elbow hints and hand goals toward the weapon's hand targets with weight
    // `value`; with the transitions settled, pins the targets (left to right
    // with `pinObj` for a two-handed weapon).
    static void HandsIK(Controller& controller, WeaponController& weaponController, InventoryManager& weaponManager,
                        P::Transform* LeftIKObject, P::Transform* RightIKObject, P::Transform* leftParent,
                        P::Transform* rightParent, float value, bool pinObj);
    // Finger and thumb poses: "Weapon" (the slot's angles), "Grenade" (left
    // hand only) or "Null" (all zero); a missing slot counts as "Null". Bones
    // the skeleton lacks are skipped. Defined with the hands' inverse
    // kinematics (character/ik_helper.hpp).
    template <class WeaponInfo>
    static void FingersRotate(const WeaponInfo* weaponInfo, P::AnimationController& anim, const std::string& type);
    // `axis` "X", "Y" or "Z" (anything else: no turn); "Grenade" leaves the right hand alone.
    static void RotateFingersByAxis(const std::string& axis, float leftAngle, float rightAngle, float leftThumbAngle,
                                    float rightThumbAngle, P::AnimationController& anim, const std::string& type);

    // ---- Angles and vectors ----------------------------------------------------------------
    // `angle` brought into [-360, 360] by whole turns, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
    // Signed yaw difference in (-180, 180] from the look rotation along `direction1` to the one
    // along `direction2`; 0 when either is zero.
    static float AngleBetween(const P::Vec3& direction1, const P::Vec3& direction2);
    // (pitch difference, yaw difference) from the look rotation along `direction1` to the
    // object's Euler angles, each the shortest signed difference.
    static P::Vec2 AngleBetween(const P::Vec3& direction1, const P::Transform& obj);
    static P::Vec2 RadianToVector2(float radian) { return {std::cos(radian), std::sin(radian)}; }
    static P::Vec2 DegreeToVector2(float degree) { return RadianToVector2(degree * P::kDeg2Rad); }
    // On the inner side of (or on) all six planes of the camera's view frustum.
    static bool canSeeObject(const P::SceneObject& go, const P::Camera& camera);
    // `count` characters of "abcdefghijklmnopqrstuvwxyz0123456789" from the scene's random source.
    static std::string GenerateRandomString(P::Random& random, int count);
    // Activates the object and every ancestor up to the root.
    static void EnableAllParents(P::SceneObject& childObject);

    // The four corners of the camera's near-plane rectangle moved to `pos`.
    struct ClipPlanePoints {
        P::Vec3 UpperRight{0}, UpperLeft{0}, LowerRight{0}, LowerLeft{0};
    };
    static ClipPlanePoints NearPoints(const P::Vec3& pos, const P::Camera& camera);

    // ---- Body colliders ---------------------------------------------------------------
    // Puts the object and its subtree on the named layer; for "Character" an
    // object on the head layer keeps its layer, and so does its subtree.
    static void ChangeLayersRecursively(P::Transform& trans, const std::string& name);
    // The eleven hit-collider bones: 0-1 body, 2 head, 3-6 legs, 7-10 hands.
    // Missing bones (and entries past the list's end) are skipped.
    static void ManageBodyColliders(const std::vector<P::Ref<P::Transform>>& BodyParts, Controller* controller);
    static void ManageBodyCollider(P::Transform* bodyPart, Controller* controller,
                                   BodyPartCollider::BodyPart bodyPartType, float multiplier);
    static void ManageBodyColliders(const std::vector<P::Ref<P::Transform>>& BodyParts, EnemyController* controller);
    static void ManageBodyCollider(P::Transform* bodyPart, EnemyController* controller,
                                   BodyPartCollider::BodyPart bodyPartType, float multiplier);
    // A damage ray (bullets, enemy shots): the nearest hit that is neither a
    // movement capsule (of a character or an enemy) nor a noise sphere, so hit
    // volumes are what it finds on a body; walls and everything else stop it.
    static bool DamageRaycast(P::Scene& scene, const P::Vec3& origin, const P::Vec3& direction,
                              P::RaycastHitInfo& hit, float maxDistance, int mask);
    static bool PassesDamageRays(const P::Collider& collider);
    // Free hit volumes of a non-humanoid enemy (AIHelper::GenericCollider entries).
    template <class GenericColliders>
    static void ManageBodyColliders(const GenericColliders& colliders, EnemyController* controller);
    static void ManageBodyCollider(P::Collider* collider, EnemyController* controller, float multiplier,
                                   bool firstCollider);

    // ---- Construction -----------------------------------------------------------------
    // A camera object; type "GameManager" keeps the engine's default settings, any other
    // type gives the overlay settings (culling mask 256, depth 1, depth-only clear, near 0.01).
    static P::Camera* NewCamera(const std::string& name, P::Transform* parent, const std::string& type);
    // A world-space canvas (rectangle transform, canvas, graphic ray-caster) named `name` under `parent`.
    static P::SceneObject* NewCanvas(const std::string& name, P::Transform* parent);
    // An interface element under `parent`: anchored at `position` with size `size`, local scale
    // `scale`, on layer 5.
    static P::SceneObject* NewUIElement(const std::string& name, P::Transform* parent, const P::Vec2& position,
                                        const P::Vec2& size, const P::Vec3& scale);

    // Authoring marker objects: a cube or sphere named `name`, hidden from the
    // hierarchy, at the parent's origin, scaled size / 100, on layer
    // "Character", with a disabled mesh renderer in a faded "Standard" material
    // of `color` (alpha 0). `mode` is passed through.
    FENNICK_NESTED_ENUM(PrimitiveType, Cube, Sphere)
    static P::SceneObject* NewObject(P::Transform* parent, const std::string& name, PrimitiveType type,
                                     const P::Color& color, float size, int mode);
    static std::unique_ptr<P::Material> NewMaterial(const P::Color& color);
    // Removes a marker's mesh renderer (at the end of the frame).
    static void RemoveRenderer(P::SceneObject& marker);
    // The ten hand and elbow targets of a weapon's IK object set, under
    // `parent`, in the fields RightObject, LeftObject, RightAimObject,
    // LeftAimObject, RightCrouchObject, LeftCrouchObject, RightWallObject,
    // LeftWallObject, RightElbowObject, LeftElbowObject. The hand objects keep
    // their renderer when adjusting or not hiding, the others only when
    // adjusting; the rest lose it at the end of the frame.
    template <class IKObjects>
    static void CreateObjects(IKObjects& IkObjects, P::Transform* parent, bool adjusment, bool hide, float size,
                              int mode);
    // A disabled line renderer on `parent` for a thrown item's path: width
    // multiplier 0.1, 50 positions, widths from 0.5 to 1, no shadows; also
    // stored in `lineRenderer`.
    static P::LineRenderer* SetLineRenderer(P::Ref<P::LineRenderer>& lineRenderer, P::SceneObject& parent,
                                            const P::Ref<P::Material>& trailMaterial);

    // The standard material's blend set-ups.
    class ChangeShaderMode {
    public:
        FENNICK_NESTED_ENUM(BlendMode, Opaque, Cutout, Fade, Transparent)
        static void ChangeRenderMode(P::Material& standardShaderMaterial, BlendMode blendMode);
    };

    // ---- Animation clip overrides -----------------------------------------------------
    // (source clip, replacement clip) pairs of an override controller, filled
    // by AnimationOverrideController::getOverrides and handed back with
    // applyOverrides; indexed by the clip's name in the controller.
    class AnimationClipOverrides : public P::ClipOverrideList {
    public:
        using P::ClipOverrideList::ClipOverrideList;
        // The replacement of the first pair of that name; empty when none.
        std::shared_ptr<const P::Clip> operator[](std::string_view name) const { return get(name); }
        // set(name, clip) replaces that pair's replacement; nothing happens for an unknown name.
    };

    // ---- Camera culling mask ----------------------------------------------------------
    class CameraExtensions {
    public:
        // Unknown layer names change nothing.
        static void LayerCullingShow(P::Camera& cam, const std::string& layer);
        static void LayerCullingHide(P::Camera& cam, const std::string& layer);
        static void LayerCullingShow(P::Camera& cam, int layerMask) { cam.cullingMask |= layerMask; }
        static void LayerCullingHide(P::Camera& cam, int layerMask) { cam.cullingMask &= ~layerMask; }
    };

    // ---- Buttons ------------------------------------------------------------------------
    // A sprite-swap button shows `sprite` (when given) in its image; a
    // colour-tint button gets `color` as its normal colour; other transitions
    // are left alone.
    static void ChangeButtonColor(P::Button& button, const P::Color& color, const P::Ref<P::Sprite>& sprite);
    // Inventory wheel slot button `slot` (0..7): "norm" restores its captured
    // normal colour and sprite; any other type shows its own highlighted colour and sprite.
    static void ChangeButtonColor(UIManager& uiManager, int slot, const std::string& type);
};

// ---- Template definitions -----------------------------------------------------------------

template <class Inventory, class Character>
void Helper::addEventTriger(P::SceneObject& button, Inventory* manager, Character* controller,
                            const std::string& type) {
    P::Ref<Inventory> inv(manager);
    P::Ref<Character> ch(controller);
    std::function<void()> down, up;
    if (type == "Attack") {
        down = [inv] { if (inv) inv->UIAttack(); };
        up = [inv] { if (inv) inv->UIEndAttack(); };
    } else if (type == "Sprint") {
        down = [ch] { if (ch) ch->Sprint(true, "press"); };
        up = [ch] { if (ch) ch->Sprint(false, "press"); };
    } else if (type == "Crouch") {
        down = [ch] { if (ch) ch->Crouch(true, "press"); };
        up = [ch] { if (ch) ch->Crouch(false, "press"); };
    } else if (type == "Inventory") {
        down = [inv] { if (inv) inv->pressedUIInventoryButton = true; };
        up = [inv] { if (inv) inv->pressedUIInventoryButton = false; };
    }
    addEventTriger(button, std::move(down), std::move(up));
}

template <class Inventory, class Character>
void Helper::AddButtonsEvents(const std::array<P::Ref<P::Button>, 15>& buttons, Inventory* manager,
                              Character* controller) {
    P::Ref<Inventory> inv(manager);
    P::Ref<Character> ch(controller);
    auto click = [&](std::size_t index, std::function<void()> reaction) {
        if (!buttons[index]) return;
        buttons[index]->onClick.removeAllListeners();
        buttons[index]->onClick.addListener(std::move(reaction));
    };
    auto trigger = [&](std::size_t index, const char* type) {
        if (buttons[index]) addEventTriger(buttons[index]->object(), manager, controller, type);
    };
    // The press-or-click switches come from the character's bindings.
    bool pressSprint = false, pressCrouch = false, pressInventory = false;
    if (controller && controller->projectSettings) {
        pressSprint = controller->projectSettings->PressSprintButton;
        pressCrouch = controller->projectSettings->PressCrouchButton;
        pressInventory = controller->projectSettings->PressInventoryButton;
    }
    click(0, [inv] { if (inv) inv->UIAim(); });
    click(1, [inv] { if (inv) inv->UIReload(); });
    click(2, [ch] { if (ch) ch->ChangeCameraType(); });
    click(3, [inv] { if (inv) inv->UIChangeAttackType(); });
    click(4, [inv] { if (inv) inv->DropWeapon(true); });
    trigger(5, "Attack");
    if (pressSprint) trigger(6, "Sprint");
    else click(6, [ch] { if (ch) ch->Sprint(true, "click"); });
    if (pressCrouch) trigger(7, "Crouch");
    else click(7, [ch] { if (ch) ch->Crouch(true, "click"); });
    click(8, [ch] { if (ch) ch->Jump(); });
    if (pressInventory) trigger(10, "Inventory");
    else click(10, [inv] { if (inv) inv->UIInventory(); });
    click(11, [inv] { if (inv) inv->UIPickUp(); });
    click(13, [inv] { if (inv) inv->WeaponDown(); });
    click(14, [inv] { if (inv) inv->WeaponUp(); });
}

template <class IKObjects>
void Helper::CreateObjects(IKObjects& IkObjects, P::Transform* parent, bool adjusment, bool hide, float size,
                           int mode) {
    auto make = [&](const char* name, PrimitiveType type, const P::Color& color, bool keepRenderer) {
        P::SceneObject* o = NewObject(parent, name, type, color, size, mode);
        if (o && !keepRenderer) RemoveRenderer(*o);
        return o ? &o->transform() : nullptr;
    };
    const bool hands = adjusment || !hide;
    const P::Color red = P::Color::red(), blue = P::Color::blue(), magenta = P::Color::magenta(),
                   yellow = P::Color::yellow(), green = P::Color::green();
    IkObjects.RightObject = make("Right Hand Object", PrimitiveType::Cube, red, hands);
    IkObjects.LeftObject = make("Left Hand Object", PrimitiveType::Cube, red, hands);
    IkObjects.RightAimObject = make("Right Aim Object", PrimitiveType::Cube, blue, adjusment);
    IkObjects.LeftAimObject = make("Left Aim Object", PrimitiveType::Cube, blue, adjusment);
    IkObjects.RightCrouchObject = make("Right Crouch Object", PrimitiveType::Cube, magenta, adjusment);
    IkObjects.LeftCrouchObject = make("Left Crouch Object", PrimitiveType::Cube, magenta, adjusment);
    IkObjects.RightWallObject = make("Right Hand Wall Object", PrimitiveType::Cube, yellow, adjusment);
    IkObjects.LeftWallObject = make("Left Hand Wall Object", PrimitiveType::Cube, yellow, adjusment);
    IkObjects.RightElbowObject = make("Right Elbow Object", PrimitiveType::Sphere, green, adjusment);
    IkObjects.LeftElbowObject = make("Left Elbow Object", PrimitiveType::Sphere, green, adjusment);
}

template <class GenericColliders>
void Helper::ManageBodyColliders(const GenericColliders& colliders, EnemyController* controller) {
    for (std::size_t i = 0; i < colliders.size(); ++i)
        ManageBodyCollider(colliders[i].collider.get(), controller, colliders[i].damageMultiplier, i == 0);
}

}  // namespace Halvenmark::Fennick::Scripts

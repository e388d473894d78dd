#pragma once
// General helpers: the shared enumerations, the level's spawn records, the
// environment mask, input-binding conversion and the position tests used by
// the character-switch flight.

#include "platform/engine.hpp"
#include "platform/camera.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class SpawnZone;
class EnemyController;
class MovementBehavior;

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
        FENNICK_FIELDS(enemyPrefab, count, spawnTimeout, currentTime, currentSpawnMethodIndex, currentSpawnCount,
                       spawnZone, movementBehavior, spawnConstantly)
    };

    // ---- Environment mask -----------------------------------------------------------------
    // Every layer except "Character", "Grass", "Head", "Noise Collider" and "Smoke".
    static int layerMask();

    // ---- Input bindings -----------------------------------------------------------------
    // Values outside the enumeration leave the output unchanged.
    static void ConvertKeyCodes(std::vector<P::KeyCode>& keyboardKeys, const std::array<KeyBoardCodes, 20>& keyBoardCodes);
    static void ConvertGamepadCodes(std::vector<P::KeyCode>& gamepadKeys, const std::array<GamepadCodes, 18>& gamepadCodes);
    static void ConvertAxes(std::vector<std::string>& axis, const std::array<GamepadCodes, 18>& gamepadCodes);
    static void ConvertAxes(std::vector<std::string>& axis, const std::array<GamepadAxes, 5>& gamepadAxes);
    static std::vector<bool> ButtonsStatus(int size) { return std::vector<bool>(static_cast<std::size_t>(size), true); }
    static P::KeyCode KeyFor(KeyBoardCodes code);
    static P::KeyCode KeyFor(GamepadCodes code);
    // "Gamepad Horizontal", "Gamepad Vertical", "Gamepad 3rd axis" .. "Gamepad 19th axis"; empty for buttons.
    static std::string AxisNameFor(GamepadCodes code);
    static std::string AxisNameFor(GamepadAxes axis);
    // A gamepad slot bound to an axis read as a button; `type` is "GetKeyDown" or "GetKey".
    static bool CheckGamepadAxisButton(const P::InputState& input, int number,
                                       const std::vector<std::string>& gamepadButtonsAxes,
                                       std::array<bool, 18>& hasAxisButtonPressed, const std::string& type,
                                       AxisButtonValue value);

    // ---- Position tests -------------------------------------------------------------------
    static P::Vec3 MoveObjInNewPosition(const P::Vec3& position, const P::Vec3& newPosition, float speed);
    // |p1 - p2| < 0.1 on each axis.
    static bool ReachedPositionAndRotation(const P::Vec3& p1, const P::Vec3& p2);
    // |p1 - p2| < 0.2 on each axis and the rotations within 0.2 degrees of each other.
    static bool ReachedPositionAndRotation(const P::Vec3& p1, const P::Vec3& p2, const P::Vec3& angles1,
                                           const P::Vec3& angles2);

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

    // ---- Construction -----------------------------------------------------------------
    // A camera object; type "GameManager" keeps the engine's default settings, any other
    // type gives the overlay settings (culling mask 256, depth 1, depth-only clear, near 0.01).
    static P::Camera* NewCamera(const std::string& name, P::Transform* parent, const std::string& type);
};

}  // namespace Halvenmark::Fennick::Scripts

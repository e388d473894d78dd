#pragma once
// The playable character.

#include "platform/animation_scene/animation_controller.hpp"
#include "session/character_helper.hpp"
#include "session/project_settings.hpp"

#include <array>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class InventoryManager;
class UIManager;
class CameraController;

class Controller : public P::Component {
public:
    // ---- Partners -----------------------------------------------------------------
    P::Ref<InventoryManager> WeaponManager;
    P::Ref<Scripts::UIManager> UIManager;
    P::Ref<P::AnimationController> anim;
    P::Ref<P::SceneObject> thisCamera;
    P::Ref<Scripts::CameraController> CameraController;
    P::Ref<ProjectSettings> projectSettings;

    // ---- Settings and state -------------------------------------------------------
    CharacterHelper::CameraType TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    CharacterHelper::CameraParameters CameraParameters;
    CharacterHelper::CharacterOffset CharacterOffset;
    CharacterHelper::Speeds FPSpeed, TPSpeed, TDSpeed;
    CharacterHelper::BodyObjects BodyObjects;
    float PlayerHealth = 100;
    bool ActiveCharacter = false;
    bool isPause = false;
    std::array<bool, 18> hasAxisButtonPressed{};
    FENNICK_FIELDS(WeaponManager, UIManager, anim, thisCamera, CameraController, projectSettings, TypeOfCamera,
                   CameraParameters, CharacterOffset, FPSpeed, TPSpeed, TDSpeed, BodyObjects, PlayerHealth,
                   ActiveCharacter, isPause, hasAxisButtonPressed)

    // ---- Converted input bindings ---------------------------------------------------
    std::vector<P::KeyCode> _keyboardCodes;
    std::vector<P::KeyCode> _gamepadCodes;
    std::vector<std::string> _gamepadAxes;
    std::vector<std::string> _gamepadButtonsAxes;

    void onCreate() override;
    void onEnable() override;

    // Converts the project's bindings into device codes and axis names.
    void ConvertBindings();
};

}  // namespace Halvenmark::Fennick::Scripts

#pragma once
// The character's eight-slot inventory: what it carries (weapons, bare hands,
// kits), which weapon is in hand and the switch that takes it (hide, show,
// "Take Weapon", wait for the hands), the inventory wheel on every device,
// the relay of the on-screen buttons to the weapon, the weapon's clips in the
// character's animation, the crosshair, and the hands' inverse-kinematics pass.
//
// inventory_manager.cpp: enabling, items, stepping, the switch and its
// routines, the per-frame driver, buttons. inventory_wheel.cpp: the wheel.
// inventory_hands.cpp: weapon clips, crosshair, the inverse-kinematics pass.
// inventory_kits.cpp: ammunition and health kits, magazines and cases
// (animation events). inventory_fist.cpp: punches, grenade follow-ups, the
// flash fade, the attack-sound and hand-change events. inventory_pickups.cpp:
// pickups by look and by touch, and drops.

#include "platform/render_scene/lines.hpp"
#include "platform/render_scene/renderers.hpp"
#include "session/character_helper.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Controller;
class WeaponController;
class UIManager;
class PickupItem;

class InventoryManager : public P::Component {
public:
    // ---- Carried items and selection ------------------------------------------------------
    std::array<CharacterHelper::InventorySlot, 8> slots;
    std::vector<CharacterHelper::Kit> HealthKits;
    std::vector<CharacterHelper::Kit> ReserveAmmo;
    P::Ref<P::SceneObject> currentWeapon;
    int currentSlot = 0;
    int previousSlot = 0, previousWeaponInSlot = 0;  // selection when the wheel opened
    int currentAmmoKit = 0, currentHealthKit = 0;
    int allWeaponsCount = 0;  // items created at start
    float RateOfAttack = 0.7f;
    float FistDamage = 20;
    float DebugIKValue = 1;
    float SmoothIKSwitch = 0;  // hands blend
    float SmoothHeadIKSwitch = 0;
    float flashTimeout = 0;
    int inventoryTabUp = 0, inventoryTabMiddle = 0, currentInventorySlot = 0;
    std::string DropIdMultiplayer;
    std::string currentPickUpId;
    bool hasWeaponTaken = false;
    bool hasAnyWeapon = false;
    bool isPickUp = false;
    bool pickUpUiButton = false;
    bool pressInventoryButton = false;  // the wheel is open only while its button is held
    bool hideAllWeapons = false;
    bool HasFistAttack = false;
    bool inventoryIsOpened = false;

    // ---- Assets ------------------------------------------------------------------------------
    P::Ref<P::Texture> FistIcon;
    P::Ref<P::LineRenderer> LineRenderer;
    P::Ref<P::ProjectorDecal> BloodProjector;
    P::Ref<P::AnimationClipAsset> HandsIdle, HandsWalk, HandsRun;
    std::vector<P::Ref<P::AnimationClipAsset>> fistAttackHandsAnimations, fistAttackFullBodyAnimations;
    P::Ref<P::SoundClip> fistAttackAudio;
    P::Ref<P::BoxCollider> LeftHandCollider, RightHandCollider;
    P::Ref<P::Material> trailMaterial;
    P::Ref<P::RenderTexture> ScopeScreenTexture;
    P::Vec3 DropDirection{0};

    // ---- Partners and state ---------------------------------------------------------------------
    P::Ref<Scripts::Controller> Controller;
    P::Ref<Scripts::WeaponController> WeaponController;  // the weapon in hand (kept with bare hands)
    std::int64_t weaponId = 0;                           // identity of the weapon chosen in the wheel
    int animationIndex = 0, lastAttackAnimationIndex = -1;
    float _rateOfAttack = 0;
    bool activateMeleeTimer = false;
    bool canChangeWeaponInSlot = false;
    bool tempIsAim = false;
    bool closeInventory = false;
    bool hasWeaponChanged = false;
    bool pressedUIInventoryButton = false;  // the on-screen inventory button is held
    bool canDropWeapon = true;
    bool gamepadInfo = false;
    bool setWeaponLayer = true, firstLayerSet = false;
    bool UIButtonAttack = false;
    bool gamepadInput = false;  // the wheel is steered with a gamepad stick
    bool fistInstance = false;  // the wheel has been wired
    bool inMultiplayerLobby = false;
    bool activeAimByGamepadButton = false;
    P::Ref<P::SceneObject> currentDropWeapon;
    FENNICK_FIELDS(slots, HealthKits, ReserveAmmo, FENNICK_STATE(currentWeapon), FENNICK_STATE(currentSlot),
                   FENNICK_STATE(previousSlot), FENNICK_STATE(previousWeaponInSlot), FENNICK_STATE(currentAmmoKit),
                   FENNICK_STATE(currentHealthKit), FENNICK_STATE(allWeaponsCount), RateOfAttack, FistDamage,
                   DebugIKValue, FENNICK_STATE(SmoothIKSwitch), FENNICK_STATE(SmoothHeadIKSwitch),
                   FENNICK_STATE(flashTimeout), inventoryTabUp, inventoryTabMiddle, currentInventorySlot,
                   FENNICK_STATE(DropIdMultiplayer), FENNICK_STATE(currentPickUpId), FENNICK_STATE(hasWeaponTaken),
                   FENNICK_STATE(hasAnyWeapon), FENNICK_STATE(isPickUp), FENNICK_STATE(pickUpUiButton),
                   FENNICK_STATE(pressInventoryButton), FENNICK_STATE(hideAllWeapons), FENNICK_STATE(HasFistAttack),
                   FENNICK_STATE(inventoryIsOpened), FistIcon, LineRenderer, BloodProjector, HandsIdle, HandsWalk,
                   HandsRun, fistAttackHandsAnimations, fistAttackFullBodyAnimations, fistAttackAudio, LeftHandCollider,
                   RightHandCollider, trailMaterial, FENNICK_STATE(ScopeScreenTexture), DropDirection,
                   FENNICK_STATE(Controller), FENNICK_STATE(WeaponController), FENNICK_STATE(weaponId),
                   FENNICK_STATE(animationIndex), FENNICK_STATE(lastAttackAnimationIndex), FENNICK_STATE(_rateOfAttack),
                   FENNICK_STATE(activateMeleeTimer), FENNICK_STATE(canChangeWeaponInSlot), FENNICK_STATE(tempIsAim),
                   FENNICK_STATE(closeInventory), FENNICK_STATE(hasWeaponChanged),
                   FENNICK_STATE(pressedUIInventoryButton), canDropWeapon, FENNICK_STATE(gamepadInfo),
                   FENNICK_STATE(setWeaponLayer), FENNICK_STATE(firstLayerSet), FENNICK_STATE(UIButtonAttack),
                   FENNICK_STATE(gamepadInput), FENNICK_STATE(fistInstance), FENNICK_STATE(inMultiplayerLobby),
                   FENNICK_STATE(activeAimByGamepadButton), FENNICK_STATE(currentDropWeapon))

    // How long the switch waits for the lowered weapon's hands before it goes on anyway.
    static constexpr float kSwitchWaitLimit = 1;

    // ---- Life cycle ----------------------------------------------------------------------------
    void onEnable() override;
    void onFrame() override;
    void onInverseKinematics(int layerIndex) override;

    // ---- Items and stepping ----------------------------------------------------------------------
    // Turns the author's entries into carried items (once per inventory).
    void FindWeapons();
    // One step to the next (plus) or previous usable item, taken at once.
    void FindWeapon(bool plus, bool sendToNetwork);
    void WeaponUp();
    void WeaponDown();
    // Chooses a slot's selected item in the wheel (taken when the wheel closes).
    void SelectWeaponInInventory(int slot);

    // ---- The switch ----------------------------------------------------------------------------------
    void GetNewWeapon(bool sendToNetwork);
    void SwitchNewWeapon(bool sendToNetwork);
    void Switch(int slot, bool isGrenade, bool sendToNetwork);
    void HandsOnly(bool sendToNetwork);
    void NullWeapons();
    void ResetAnimatorParameters();
    void SetHandsAnimations();
    P::Routine TakeWeapon();
    P::Routine ShootingTimeout();
    P::Routine SwitchWeaponTimeOut();
    P::Routine ChangeAnimatorLayers(int value);

    // ---- The wheel ---------------------------------------------------------------------------------------
    void ActivateInventory();
    void DeactivateInventory();
    void InventoryGamepadInputs();
    void CheckInventoryButtons();
    // Normal look for every slot button but `curSlot`.
    void DeselectAllSlots(int curSlot);
    // "weapon", "health" or "ammo".
    void UpInventoryValue(const std::string& type);
    void DownInventoryValue(const std::string& type);

    // ---- Weapon animations and crosshair ---------------------------------------------------------------
    // Puts the weapon's clips into the character's override slots (not walk, run
    // and take when only the attack changed).
    void SetWeaponAnimations(bool changeAttack);
    P::Routine SetAnimParameters();
    // Crosshair sprites and size for the current attack.
    void SetCrosshair();

    // ---- Kits and animation events ---------------------------------------------------------------------
    // "ammo": the selected ammunition kit feeds the weapon; "health": the
    // selected health kit heals the character.
    void UseKit(const std::string& type);
    // Magazine events of the reload clips: "show", "hide" or "hideAndCreate".
    void ChangeMagazineVisibility(const std::string& value);
    void DropMagazine();
    // Ejects one case of the current weapon.
    void SpawnShell();
    // Releases the grenade of a throw in progress now.
    void LaunchGrenade();
    // The attack sound of the weapon in hand, or of the fist.
    void PlayAttackSound();
    // "left" or "right": the weapon in hand goes to that hand; "rightAndPlace":
    // back to the right hand, easing into its placement.
    void ChangeParent(const std::string& side);
    P::Routine SetWeaponPosition();

    // ---- Grenades, punches and the flash ---------------------------------------------------------------
    // After the throw clip of `grenade`: the next grenade, or the next usable item.
    P::Routine TakeGrenade(P::Ref<Scripts::WeaponController> grenade);
    void TakeNewGreande();
    void Punch();
    void MeleeAttackTimeout();
    void DisablePunchAttack();
    void DisableColliders();
    // Fades the flash-grenade image and the camera blur.
    void FlashEffect();

    // ---- Pickups and drops -------------------------------------------------------------------------------
    // The look-and-press pickup.
    void CheckPickUp();
    // The touch pickup.
    void onTriggerEnter(P::Collider& other) override;
    void DropWeapon(bool getNewWeapon);
    P::Routine DropTimeOut(P::Ref<P::SceneObject> curWeapon);

    // ---- Aiming and the on-screen buttons -------------------------------------------------------------
    // Camera aim with bare hands.
    void Aim();
    void UIAim();
    void UIReload();
    void UIChangeAttackType();
    void UIPickUp();
    void UIInventory();
    void UIAttack();
    void UIEndAttack();
    void UIActivateInventory();
    void UIDeactivateInventory();

    // ---- Queries -----------------------------------------------------------------------------------------
    // The carried item selected in the current slot, if any.
    const CharacterHelper::Weapon* currentItem() const;
    // The weapon in hand: WeaponController set and its object active (not bare hands).
    Scripts::WeaponController* weaponInHand() const;
    // The holder's interface, if any.
    UIManager* ui() const;
    // Every item built from the author's entries (inventory panel and benchmarks).
    int itemCount() const;
    // The wheel slot a stick direction chooses (up = +y), or -1.
    static int wheelSlotForStick(const P::Vec2& stick);

    // ---- Heads-up display ---------------------------------------------------------------------------------
    // The held weapon's ammunition and picture on the display (each frame while the wheel is closed).
    void refreshAmmoText();

private:
    bool active() const;
    void wheelInput();
    void showImage(const std::string& type);
    // The look-and-press action or the on-screen pickup button.
    bool pickUpPressed();
    // Takes `item` if it may still be taken (once, whichever way reached it).
    void takePickup(PickupItem& item);
    void switchWhenLowered();
    void stepWeapon(bool plus);
    void stepValue(const std::string& type, int d);
    void wireWheel();
    CharacterHelper::InventorySlot* slotAt(int slot);
    void adjustmentPose(Scripts::WeaponController& w, const WeaponsHelper::WeaponInfo& info);
    bool firstEventThisFrame(std::string_view event);
    std::int64_t eventFrame_ = -1;
    std::vector<std::string> eventsThisFrame_;
    bool itemsBuilt_ = false;
    std::int64_t ikFrame_ = -1;  // the frame whose blend has run
    P::RoutineHandle layerBlend_;
};

}  // namespace Halvenmark::Fennick::Scripts

#pragma once
// An item lying in the level: a weapon, an ammunition box or a health pack.
// A character takes it by walking into it (its trigger volume) or by looking
// at it within reach and pressing the pickup action. Weapons go into an
// inventory slot; ammunition and health become kits or are applied at once.
// A dropped weapon becomes one of these. While it lies in the level it may
// show a minimap blip.

#include "platform/engine.hpp"
#include "platform/audio_scene/sound.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/ui/elements.hpp"

#include <string>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Controller;
class InventoryManager;
class UIManager;

class PickupItem : public P::Component {
public:
    FENNICK_NESTED_ENUM(TypeOfPickUp, Health, Ammo, Weapon)
    FENNICK_NESTED_ENUM(PickUpMethod, Collider, Raycast, Both)

    int healthAmount = 20;
    int ammoAmount = 20;
    int distance = 10;       // reach of the look-and-press method
    int inventorySlot = 1;   // a weapon's slot, 1 .. 8
    bool autoApply = false;  // applied at once instead of kept as a kit
    P::Ref<P::TextureImage> blipRawImage;
    std::string ammoName;    // empty feeds any weapon
    std::string pickUpId;
    P::Ref<P::Texture> inventoryTexture;
    P::Ref<P::Texture> blipTexture;
    PickUpMethod method = PickUpMethod::Both;
    TypeOfPickUp type = TypeOfPickUp::Health;
    P::Ref<P::SoundClip> pickUpAudio;
    P::Vec3 colliderSize{1, 1, 1};
    P::Ref<P::BoxCollider> pickUpArea;
    P::Ref<Scripts::UIManager> uiManager;
    P::Ref<P::SceneObject> target;
    FENNICK_FIELDS(healthAmount, ammoAmount, distance, inventorySlot, autoApply, FENNICK_STATE(blipRawImage), ammoName,
                   pickUpId, inventoryTexture, blipTexture, method, type, pickUpAudio, colliderSize,
                   FENNICK_STATE(pickUpArea), uiManager, FENNICK_STATE(target))

    // ---- Life cycle ------------------------------------------------------------------------------
    // Physics set-up, the trigger volume for touching, the blip.
    void onEnable() override;
    void onStart() override;
    // After every frame's updates the minimap places the blip of an item lying in the level.
    void onLateFrame() override;

    // ---- Taking ----------------------------------------------------------------------------------
    // Gives the item to `character` (its scene object): nothing without a
    // character component, and nothing once taken.
    void PickUpObject(P::SceneObject& character);
    // Adds this weapon to slot `slotNumber` (0 .. 7) and takes it when the hand is free or it is that slot.
    void PlaceWeaponInInventory(int slotNumber, InventoryManager& weaponManager, Controller& controller);

    // Can it still be taken (active, enabled, not taken yet), and by touch or by look?
    bool takeableBy(bool byTouch) const;
    bool taken() const { return taken_; }

private:
    void makeBlip();
    void giveAmmo(InventoryManager& inventory);
    bool taken_ = false;
};

}  // namespace Halvenmark::Fennick::Scripts

/*
 * Keeps the character's weapon slots and changes what is in the hands. Enabling builds the items
 * once; after that, stepping and selecting pick a slot and item and mark the wish in
 * hasWeaponChanged or hideAllWeapons. GetNewWeapon acts on those marks, at once or after a raised
 * aim has been lowered, and SwitchNewWeapon ends in either Switch or HandsOnly. Switch starts
 * TakeWeapon, which marks the weapon as taken and then starts ShootingTimeout, which allows
 * attacks. The per-frame step reads input, drives the grenade path and bare-hands aim, and
 * refreshes the ammunition display.
 */
#include "inventory/inventory_manager.hpp"
#include "platform/animation_scene/animation_events.hpp"
#include "platform/registration.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "session/action_slots.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <charconv>

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;
using Weight = WeaponsHelper::WeaponWeight;

// Slot numbers run from 0 to 7. The range checks in slotAt and currentItem and the wrap-around in
// FindWeapon all rely on this being the size of slots.
constexpr int kSlotCount = 8;

// A weapon put away while it still aims (its aim could not be lowered, the
// hands were not on it yet) comes back lowered when it is taken again.
void forgetAim(Scripts::WeaponController* w) {
    if (!w || !w->isAimEnabled) return;
    w->isAimEnabled = false;
    w->aimWasSetBeforeAttack = false;
    w->aimTimeout = true;
    // This is the flag SwitchWeaponTimeOut reads as "the hands have settled", so leaving it false
    // would make a later switch wait for its time limit.
    w->setHandsPositionsAim = true;
    const WeaponsHelper::Attack* attack = w->currentAttackRecord();
    w->_scatter = attack ? attack->ScatterOfBullets : 0;
}

// A scope weapon's lens shows the inventory's scope image: on its mesh, in a
// material of the lens's own (made once, so lenses of other copies of the
// weapon keep theirs), or on an interface image of the lens.
void showScopeImage(const Scripts::WeaponController& w, P::RenderTexture* image, P::AssetDatabase& assets) {
    if (!w.useScope || !w.ScopeScreen || !image) return;
    if (auto* lens = w.ScopeScreen->getComponent<P::MeshRenderer>()) {
        // The instance id makes the key unique to each lens, so a later call finds the material
        // made for it the first time.
        const std::string key = "generated/lens_" + std::to_string(lens->instanceId()) + ".material";
        P::Material* own = assets.find<P::Material>(key);
        // A new material is also made when the lens has since been given a different one. It
        // starts as a clone of whatever the lens shows now, or blank if it has none, so the lens
        // keeps its look apart from the image.
        if (!own || lens->material.get() != own) {
            std::unique_ptr<P::Material> made = lens->material ? lens->material->clone() : std::make_unique<P::Material>();
            own = assets.add(key, std::move(made));
            lens->material = own;
        }
        own->renderTexture = image;
    }
    if (auto* picture = w.ScopeScreen->getComponent<P::TextureImage>()) picture->renderTexture = image;
}

// "12/24" without allocating once the label holds it.
void writeAmmo(std::string& out, float current, float carried, bool withCarried) {
    // A 64-bit number takes at most 20 characters with its sign, so two of them and the slash need
    // 41 and fit in 48. Values are rounded: 11.6 and 24 give "12/24", or just "12" without the
    // carried part.
    char buffer[48];
    char* end = std::to_chars(buffer, buffer + 20, static_cast<long long>(std::lround(current))).ptr;
    if (withCarried) {
        *end++ = '/';
        end = std::to_chars(end, buffer + sizeof buffer, static_cast<long long>(std::lround(carried))).ptr;
    }
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (out != text) out.assign(text);
}

}  // namespace

// ---- Queries -----------------------------------------------------------------------------------

CharacterHelper::InventorySlot* InventoryManager::slotAt(int slot) {
    return slot >= 0 && slot < kSlotCount ? &slots[static_cast<std::size_t>(slot)] : nullptr;
}

// Gives the selected item, which may not be in the hands yet while a switch is pending;
// weaponInHand() tells what is really held. It is null for an empty slot or an index out of range.
const CharacterHelper::Weapon* InventoryManager::currentItem() const {
    if (currentSlot < 0 || currentSlot >= kSlotCount) return nullptr;
    const auto& slot = slots[static_cast<std::size_t>(currentSlot)];
    int i = slot.currentWeaponInSlot;
    return i >= 0 && i < static_cast<int>(slot.weaponSlotInGame.size()) ? &slot.weaponSlotInGame[static_cast<std::size_t>(i)]
                                                                         : nullptr;
}

// Putting a weapon away only deactivates its object and leaves WeaponController pointing at it.
// The active check is what separates a held weapon from one put away.
Scripts::WeaponController* InventoryManager::weaponInHand() const {
    Scripts::WeaponController* w = WeaponController.get();
    return w && w->object().activeInHierarchy() ? w : nullptr;
}

UIManager* InventoryManager::ui() const {
    const Scripts::Controller* c = Controller.get();
    return c ? c->UIManager.get() : nullptr;
}

int InventoryManager::itemCount() const {
    int n = 0;
    for (const auto& slot : slots) n += static_cast<int>(slot.weaponSlotInGame.size());
    return n;
}

bool InventoryManager::active() const {
    const Scripts::Controller* c = Controller.get();
    return !inMultiplayerLobby && c && c->ActiveCharacter && !c->isMultiplayerCharacter && !c->AdjustmentScene;
}

// ---- When enabled ------------------------------------------------------------------------------

void InventoryManager::onEnable() {
    // A switch or layer blend begun earlier must not run on into the state that is reset below.
    stopAllRoutines();
    Controller = getComponent<Scripts::Controller>();
    SmoothIKSwitch = 0;
    hasWeaponTaken = false;
    currentSlot = 0;
    slots[0].currentWeaponInSlot = 0;
    Scripts::Controller* c = Controller.get();
    if (!c) {
        log().error("(Inventory) The inventory needs the character's Controller on the same object.", &object());
        return;
    }
    UIManager* interface = ui();
    if (!c->AdjustmentScene && interface) UIHelper::show(interface->CharacterUI.WeaponAmmo);

    // Has to come before FindWeapon below, which searches the items built here.
    FindWeapons();

    if (!LineRenderer) Helper::SetLineRenderer(LineRenderer, object(), trailMaterial);
    if (!getComponent<P::SoundSource>()) object().addComponent<P::SoundSource>()->playOnEnable = false;
    if (LeftHandCollider) LeftHandCollider->setEnabled(false);
    if (RightHandCollider) RightHandCollider->setEnabled(false);

    // Here fistInstance serves as the mark that the inventory interface has been set up, so
    // enabling again does not repeat it.
    if (!fistInstance) {
        CharacterHelper::SetInventoryUI(*c, *this);
        fistInstance = true;
    }
    FindWeapon(true, true);
    if (!c->AdjustmentScene) DeactivateInventory();
}

void InventoryManager::FindWeapons() {
    const Scripts::Controller* c = Controller.get();
    // Built once: enabling again keeps the items (and their ammunition) it has.
    if (itemsBuilt_ || !c || c->AdjustmentScene || c->CharacterSync) return;
    itemsBuilt_ = true;
    for (int s = 0; s < kSlotCount; ++s) {
        // The list is copied, so the loop and its entry reference stay valid whatever
        // InstantiateWeapon does to the slots of the inventory it is handed.
        const auto entries = slots[static_cast<std::size_t>(s)].weaponSlotInInspector;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const WeaponsHelper::WeaponSlotInInventory& entry = entries[e];
            if (P::SceneObject* weapon = entry.weapon.get()) {
                if (weapon->getComponent<Scripts::WeaponController>()) {
                    WeaponsHelper::InstantiateWeapon(*weapon, s, *this, *Controller);
                } else {
                    log().warning("(Inventory) Slot " + std::to_string(s) + ", entry " + std::to_string(e) + ": \"" +
                                      weapon->name() + "\" has no WeaponController; the entry is skipped.",
                                  &object());
                }
            } else if (entry.fistAttack) {
                // Bare hands are an item without a weapon object. The fistAttack flag is what
                // tells them apart from an item whose weapon has been destroyed.
                CharacterHelper::Weapon fist;
                fist.fistAttack = true;
                slots[static_cast<std::size_t>(s)].weaponSlotInGame.push_back(fist);
                allWeaponsCount += 1;
                HasFistAttack = true;
            }
        }
    }
}

// ---- Stepping ------------------------------------------------------------------------------------

void InventoryManager::FindWeapon(bool plus, bool) {
    // Looks first for another usable item in the current slot and then goes through the slots in
    // the chosen direction. When nothing is found, the hands are left bare.
    const int d = plus ? 1 : -1;
    UIManager* interface = ui();
    CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    if (!slot) currentSlot = 0, slot = &slots[0];
    // With a single item there is nowhere to go inside the slot. With more, the search starts at
    // the neighbour: from index 0 of 3, a step up starts at 1. A negative result means that
    // nothing here can be used, and the other slots are tried.
    if (slot->weaponSlotInGame.size() >= 2) {
        const int found = CharacterHelper::FindWeapon(slots, currentSlot, slot->currentWeaponInSlot + d, plus);
        if (found >= 0) {
            slot->currentWeaponInSlot = found;
            if (slot->weaponSlotInGame[static_cast<std::size_t>(found)].fistAttack) hideAllWeapons = true;
            else hasWeaponChanged = true;
            GetNewWeapon(true);
            return;
        }
    }
    if (interface) Helper::ChangeButtonColor(*interface, currentSlot, "norm");
    hasAnyWeapon = false;
    // The slot being left starts over at its first item the next time it is used.
    slot->currentWeaponInSlot = 0;
    for (int step = 0; step < kSlotCount; ++step) {
        // Adding the slot count keeps the remainder from going negative: one step down from slot 0
        // gives (0 - 1 + 8) % 8 = 7. The eighth step lands on the starting slot again, so that
        // slot is tried last.
        currentSlot = (currentSlot + d + kSlotCount) % kSlotCount;
        CharacterHelper::InventorySlot& next = slots[static_cast<std::size_t>(currentSlot)];
        if (next.weaponSlotInGame.empty()) continue;
        // A step up enters a slot at its first item and a step down at its last, so both
        // directions pass the items in one continuous order.
        const int start = plus ? 0 : static_cast<int>(next.weaponSlotInGame.size()) - 1;
        const int found = CharacterHelper::FindWeapon(slots, currentSlot, start, plus);
        if (found < 0) continue;
        next.currentWeaponInSlot = found;
        const CharacterHelper::Weapon& item = next.weaponSlotInGame[static_cast<std::size_t>(found)];
        if (item.fistAttack) {
            hideAllWeapons = true;
            GetNewWeapon(true);
            return;
        }
        // The weapon already in hand is no step; one put away for bare hands is.
        if (item.weapon && item.weapon == currentWeapon && weaponInHand()) continue;
        // The mark must be set before GetNewWeapon, which finds out what to do from the marks
        // alone.
        hasWeaponChanged = true;
        GetNewWeapon(true);
        hasAnyWeapon = true;
        return;
    }
    hideAllWeapons = true;
    GetNewWeapon(true);
}

void InventoryManager::WeaponUp() { stepWeapon(true); }
void InventoryManager::WeaponDown() { stepWeapon(false); }

void InventoryManager::stepWeapon(bool plus) {
    const Scripts::Controller* c = Controller.get();
    const Scripts::WeaponController* w = weaponInHand();
    // Steps are ignored until the last weapon is fully taken, because Switch clears hasWeaponTaken
    // and TakeWeapon sets it at its end. Reloading, a pause and an open inventory block them as
    // well.
    if (!c || c->AdjustmentScene || (w && w->isReloadEnabled) || c->isPause || !hasWeaponTaken || inventoryIsOpened) return;
    if (c->anim && c->anim->getBool("Attack")) return;
    FindWeapon(plus, true);
    // Works out the marks again for the slot just chosen. If the switch already happened, the
    // weapon equals currentWeapon and no second change is marked. If it is still waiting for the
    // aim to lower, the two differ and the pending change stays marked.
    SelectWeaponInInventory(currentSlot);
    showImage("weapon");
}

// Makes the slot current and sets the marks, but switches nothing itself; the change happens when
// SwitchNewWeapon next reads them.
void InventoryManager::SelectWeaponInInventory(int slot) {
    CharacterHelper::InventorySlot* s = slotAt(slot);
    if (!s || s->weaponSlotInGame.empty()) return;
    if (s->currentWeaponInSlot < 0 || s->currentWeaponInSlot >= static_cast<int>(s->weaponSlotInGame.size()))
        s->currentWeaponInSlot = 0;
    const CharacterHelper::Weapon& item = s->weaponSlotInGame[static_cast<std::size_t>(s->currentWeaponInSlot)];
    bool change = false;
    if (item.fistAttack) {
        // The change mark stays false in this case, because SwitchNewWeapon looks at it first and
        // would otherwise call Switch instead of HandsOnly.
        hideAllWeapons = true;
    } else if (P::SceneObject* weapon = item.weapon.get()) {
        weaponId = weapon->instanceId();
        if (CharacterHelper::CheckWeapon(slots, slot, s->currentWeaponInSlot) < 0) {
            change = false;  // a grenade weapon without grenades
        } else {
            // Choosing a real weapon cancels a wish for bare hands that has not been carried out
            // yet.
            hideAllWeapons = false;
            // With a weapon in hand, only a different one counts as a change. From bare hands any
            // weapon does, even the one held last.
            change = weaponInHand() && hasAnyWeapon ? weapon != currentWeapon.get() : true;
        }
    } else {
        return;  // its weapon is gone
    }
    hasWeaponChanged = change;
    UIManager* interface = ui();
    // The old slot's button must be reset before currentSlot is overwritten on the next line.
    if (!gamepadInput && interface && currentSlot != slot) Helper::ChangeButtonColor(*interface, currentSlot, "norm");
    currentSlot = slot;
    showImage("ammo");
    if (interface) Helper::ChangeButtonColor(*interface, slot, "high");
}

// ---- The switch ----------------------------------------------------------------------------------

void InventoryManager::GetNewWeapon(bool) {
    // A raised aim is lowered before the weapon goes away; otherwise the switch happens within
    // this call.
    Scripts::WeaponController* w = weaponInHand();
    if (w && w->isAimEnabled) switchWhenLowered();
    else SwitchNewWeapon(false);
}

void InventoryManager::switchWhenLowered() {
    if (Scripts::WeaponController* w = weaponInHand()) w->Aim(true, false, false);
    // A new request restarts the wait, so only one is ever running. It reads the marks when it
    // ends, and the latest selection is therefore the one that is taken.
    stopRoutine("SwitchWeaponTimeOut");
    startRoutine("SwitchWeaponTimeOut", SwitchWeaponTimeOut());
}

P::Routine InventoryManager::SwitchWeaponTimeOut() {
    // The lowered weapon's hands settle, or after about a second the switch goes on without them.
    float waited = 0;
    while (waited < kSwitchWaitLimit) {
        const Scripts::WeaponController* w = WeaponController.get();
        if (!w || w->setHandsPositionsAim) break;
        co_await P::NextFrame{};
        waited += time().deltaTime;
    }
    co_await P::WaitSeconds{0.1f};
    SwitchNewWeapon(false);
}

void InventoryManager::SwitchNewWeapon(bool) {
    // A marked weapon change goes before a wish for bare hands. With neither mark set the call
    // does nothing.
    if (hasWeaponChanged) {
        Switch(currentSlot, false, false);
        hasWeaponChanged = false;
    } else if (hideAllWeapons) {
        HandsOnly(false);
    }
}

// Puts everything away, then activates the slot's selected weapon, prepares its pose data,
// animations and interface, and starts the taking. With isGrenade set, the animation setup, the
// scope image and the update of currentWeapon are skipped.
void InventoryManager::Switch(int slot, bool isGrenade, bool) {
    Scripts::Controller* c = Controller.get();
    CharacterHelper::InventorySlot* s = slotAt(slot);
    if (!c || !s) return;
    // A taking still under way for the previous weapon would otherwise finish in the middle of
    // this one and mark it as taken too early.
    stopRoutine("TakeWeapon");
    // Must come before NullWeapons: once the objects are inactive, weaponInHand() gives null and
    // the aim would stay raised.
    forgetAim(weaponInHand());
    NullWeapons();
    const int index = s->currentWeaponInSlot;
    P::SceneObject* weaponObject =
        index >= 0 && index < static_cast<int>(s->weaponSlotInGame.size())
            ? s->weaponSlotInGame[static_cast<std::size_t>(index)].weapon.get()
            : nullptr;
    Scripts::WeaponController* w = weaponObject ? weaponObject->getComponent<Scripts::WeaponController>() : nullptr;
    if (!w) {
        HandsOnly(false);  // the item's weapon is gone
        return;
    }
    // The links to the character and to this inventory are set before the object is activated, so
    // they are in place for anything that runs on activation.
    w->Controller = c;
    w->WeaponManager = this;
    WeaponController = w;
    // Stays false until ShootingTimeout sees the hands come to rest.
    w->canAttack = false;
    weaponObject->setActive(true);
    w->setEnabled(true);

    // The working copies are made anew from the authored data at each switch, so changes made to
    // them while the weapon was last held are dropped.
    w->CurrentWeaponInfo.clear();
    for (const WeaponsHelper::WeaponInfo& authored : w->WeaponInfos) {
        WeaponsHelper::WeaponInfo copy;
        copy.Clone(authored);
        w->CurrentWeaponInfo.push_back(copy);
    }

    P::AnimationController* anim = c->anim.get();
    UIManager* interface = ui();
    if (!isGrenade) {
        // Clears what the last state left behind, such as the NoWeapons flag set by HandsOnly.
        // CanWalkWithWeapon is cleared here too and set again further down.
        ResetAnimatorParameters();
        SetWeaponAnimations(false);
        const WeaponsHelper::WeaponInfo* info = w->currentWeaponInfo();
        const bool handsOn = info && (c->isCrouch ? !info->disableIkInCrouchState : !info->disableIkInNormalState);
        if (c->TypeOfCamera != CameraType::FirstPerson && handsOn) {
            // The weapon layer is blended in only when the camera is not first person and the pose
            // data keeps the hands on the weapon in the present stance. An older blend is stopped
            // first, since it could be heading for 0.
            stopRoutine(layerBlend_);
            layerBlend_ = startRoutine("ChangeAnimatorLayers", ChangeAnimatorLayers(1));
        }
        // FindWeapon and SelectWeaponInInventory compare against this to tell whether a weapon is
        // already the one in use.
        currentWeapon = weaponObject;
        Helper::ChangeLayersRecursively(weaponObject->transform(), "Character");
        if (anim) anim->setBool("HasWeaponTaken", false);
        SmoothIKSwitch = 0;
        showScopeImage(*w, ScopeScreenTexture.get(), runtime().assets());
        if (w->useAimTexture && interface && interface->CharacterUI.aimPlaceholder)
            interface->CharacterUI.aimPlaceholder->texture = w->AimCrosshairTexture;
    }
    UIHelper::ManageUIButtons(c, this, interface, false);
    SetCrosshair();
    firstLayerSet = false;
    // Until TakeWeapon sets this again, stepping is blocked and the grenade path stays hidden.
    hasWeaponTaken = false;

    if (anim) {
        const char* state = c->AdjustmentScene ? "Idle" : "Take Weapon";
        anim->play(state, WeaponsHelper::kHandsLayer);
        anim->play(state, WeaponsHelper::kWeaponLayer);
    }
    if (!c->AdjustmentScene) startRoutine("TakeWeapon", TakeWeapon());

    if (anim) anim->setBool("CanWalkWithWeapon", true);
    // Heavy weapons get 1.2, medium ones 1.1 and the others 1; HandsOnly sets it back to 1.
    c->speedDevider = w->weight == Weight::Heavy ? 1.2f : w->weight == Weight::Medium ? 1.1f : 1.0f;
    hasAnyWeapon = true;

    // An aim raised with bare hands belongs to the camera and can still be on when a weapon
    // arrives. The same call that raised it ends it, except in third person with permanent aiming,
    // where it is kept.
    if (!isGrenade && c->CameraController && c->CameraController->CameraAim &&
        (c->TypeOfCamera != CameraType::ThirdPerson || !c->CameraParameters.alwaysTPAim))
        c->CameraController->Aim();
}

// Waits for the length of the weapon's take clip, marks the weapon as taken and hands over to
// ShootingTimeout. Switch and HandsOnly stop it by name, so it can end without marking anything.
P::Routine InventoryManager::TakeWeapon() {
    Scripts::WeaponController* w = WeaponController.get();
    Scripts::Controller* c = Controller.get();
    if (!w || !c) co_return;
    const WeaponsHelper::WeaponInfo* info = w->currentWeaponInfo();
    const bool standingNoIk = !c->isCrouch && info && info->disableIkInNormalState;
    const bool tpAlwaysAim = c->TypeOfCamera == CameraType::ThirdPerson && c->CameraParameters.alwaysTPAim;
    float wait = WeaponsHelper::clipLength(w->characterAnimations.TakeWeapon.get(), runtime());
    // The wait is halved when the character stands and the pose turns hand placement off: a clip
    // of 1.2 seconds then waits 0.6. Third person with permanent aiming keeps the full wait,
    // unless the attack is melee.
    if (standingNoIk && !(tpAlwaysAim && !w->currentAttackIs(Type::Melee))) wait /= 2;
    co_await P::WaitSeconds{wait};
    // The weapon or the character can be gone after the wait, so both are looked up again and the
    // old pointers are not used.
    w = WeaponController.get();
    c = Controller.get();
    if (!w || !c) co_return;
    info = w->currentWeaponInfo();
    hasWeaponTaken = true;
    SmoothIKSwitch = 0;
    w->canDrawGrenadesPath = true;
    const bool thirdPerson = c->TypeOfCamera == CameraType::ThirdPerson;
    // True when the pose turns hand placement off for the present stance. Standing in third person
    // also needs permanent aiming; without it the result is false.
    firstLayerSet = info && ((c->isCrouch && info->disableIkInCrouchState) ||
                             (!c->isCrouch && info->disableIkInNormalState && (!thirdPerson || c->CameraParameters.alwaysTPAim)));
    if (c->anim) c->anim->setBool("HasWeaponTaken", false);
    startRoutine("ShootingTimeout", ShootingTimeout());
}

P::Routine InventoryManager::ShootingTimeout() {
    while (true) {
        Scripts::WeaponController* w = WeaponController.get();
        const Scripts::Controller* c = Controller.get();
        if (!w || !c) co_return;
        // Checked frame by frame, as the moment depends on the animation and not on a fixed time.
        // Attacks stay blocked until the hands layer plays Idle.
        if (c->anim && c->anim->isPlaying(WeaponsHelper::kHandsLayer, "Idle")) {
            w->canAttack = true;
            co_return;
        }
        co_await P::NextFrame{};
    }
}

P::Routine InventoryManager::ChangeAnimatorLayers(int value) {
    const float target = static_cast<float>(value);
    while (true) {
        const Scripts::Controller* c = Controller.get();
        P::AnimationController* anim = c ? c->anim.get() : nullptr;
        if (!anim) co_return;
        // Each frame covers a share of what remains. From 0 to 1 with frames of 0.02 seconds the
        // weight goes 0.2, 0.36, 0.488 and so on, and the eleventh step comes within 0.1 of the
        // target.
        const float weight = P::lerp(anim->layerWeight(WeaponsHelper::kWeaponLayer), target, 10 * time().deltaTime);
        // The easing alone would never quite arrive, so the last tenth is closed in one step and
        // the routine ends.
        if (std::abs(weight - target) < 0.1f) {
            anim->setLayerWeight(WeaponsHelper::kWeaponLayer, target);
            co_return;
        }
        anim->setLayerWeight(WeaponsHelper::kWeaponLayer, weight);
        co_await P::NextFrame{};
    }
}

void InventoryManager::HandsOnly(bool) {
    Scripts::Controller* c = Controller.get();
    forgetAim(weaponInHand());
    NullWeapons();
    P::AnimationController* anim = c ? c->anim.get() : nullptr;
    if (anim) anim->setBool("NoWeapons", true);
    // Otherwise a taking still waiting would finish later and start the attack release for a
    // weapon that has been put away.
    stopRoutine("TakeWeapon");
    if (c) c->speedDevider = 1;
    if (anim) {
        anim->play("Take Weapon", WeaponsHelper::kHandsLayer);
        anim->play("Take Weapon", WeaponsHelper::kWeaponLayer);
    }
    SmoothIKSwitch = 0;
    SetHandsAnimations();
    if (c) UIHelper::ManageUIButtons(c, this, ui(), false);
    if (c && c->TypeOfCamera == CameraType::ThirdPerson) {
        // Only third person blends the weapon layer out. The handle is shared with Switch, so a
        // blend towards 1 is ended before this one starts.
        stopRoutine(layerBlend_);
        layerBlend_ = startRoutine("ChangeAnimatorLayers", ChangeAnimatorLayers(0));
    }
    // The wish is fulfilled, so its mark is cleared; a later SwitchNewWeapon would otherwise bare
    // the hands again.
    hideAllWeapons = false;
    hasAnyWeapon = false;
    // Bare hands are in hand at once: stepping and the wheel work from them.
    hasWeaponTaken = true;
}

// Goes through all slots and not just the current one, so no weapon stays visible beside the one
// activated next. The items and their ammunition are kept.
void InventoryManager::NullWeapons() {
    for (auto& slot : slots)
        for (auto& item : slot.weaponSlotInGame)
            if (P::SceneObject* w = item.weapon.get()) w->setActive(false);
}

void InventoryManager::ResetAnimatorParameters() {
    const Scripts::Controller* c = Controller.get();
    P::AnimationController* anim = c ? c->anim.get() : nullptr;
    if (!anim) return;
    // Parameters the animation controller does not have are skipped, so controllers with only some
    // of them work too.
    for (const char* p : {"Aim", "TakeWeapon", "Attack", "Reload", "Pause", "HasWeaponTaken", "CanWalkWithWeapon",
                          "NoWeapons"})
        if (anim->hasParameter(p)) anim->setBool(p, false);
}

void InventoryManager::SetHandsAnimations() {
    Scripts::Controller* c = Controller.get();
    if (!c || !c->newController) return;
    P::Runtime& rt = runtime();
    // A clip that is not set leaves the override already in place. The overrides are collected
    // first and applied together at the end.
    if (HandsIdle) c->ClipOverrides.set("_WeaponIdle", WeaponsHelper::clipOf(HandsIdle.get(), rt));
    if (HandsWalk) c->ClipOverrides.set("_WeaponWalk", WeaponsHelper::clipOf(HandsWalk.get(), rt));
    if (HandsRun) c->ClipOverrides.set("_WeaponRun", WeaponsHelper::clipOf(HandsRun.get(), rt));
    c->newController->applyOverrides(c->ClipOverrides);
}

// ---- Once per frame ----------------------------------------------------------------------------

void InventoryManager::onFrame() {
    if (!active()) return;
    Scripts::Controller& c = *Controller;
    Scripts::WeaponController* w = weaponInHand();
    const ProjectSettings* settings = c.projectSettings.get();
    const bool mobileDebug = settings && settings->mobileDebug;

    // Grenade path: shown while a grenade or a launcher that shows it aims, else fading.
    if (P::LineRenderer* line = LineRenderer.get()) {
        const WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
        const bool drawable = attack && (attack->AttackType == Type::Grenade ||
                                         (attack->AttackType == Type::GrenadeLauncher && attack->showTrajectory));
        // The path starts at the grenade itself or at the launcher's spawn point. A launcher
        // without a spawn point gives null here, and its path is not shown.
        const P::Transform* from = !drawable                               ? nullptr
                                   : attack->AttackType == Type::Grenade ? &w->transform()
                                                                          : attack->AttackSpawnPoint.get();
        // A top-down camera shows the path without aiming. In the other views the weapon must aim,
        // and in all of them it must be taken and not reloading.
        const bool show = from && (w->isAimEnabled || c.TypeOfCamera == CameraType::TopDown) &&
                          w->canDrawGrenadesPath && !w->isReloadEnabled && hasWeaponTaken;
        WeaponsHelper::ShowGrenadeTrajectory(show, show ? from->position() : P::Vec3(0), *line, w);
    }

    FlashEffect();
    CheckPickUp();

    if (c.actionPressed(ActionSlots::DropWeapon)) DropWeapon(true);
    if (c.actionPressed(ActionSlots::WeaponUp)) WeaponUp();
    if (c.actionPressed(ActionSlots::WeaponDown)) WeaponDown();

    // Read only now, because dropping and stepping above can change the selected item in this same
    // frame.
    const CharacterHelper::Weapon* item = currentItem();
    if (item && item->fistAttack) {
        // The on-screen button counts for as long as it is held, whereas the attack action counts
        // on its press and is ignored in mobile debug mode.
        if (c.actionEnabled(ActionSlots::Attack) &&
            ((!mobileDebug && c.actionPressed(ActionSlots::Attack)) || UIButtonAttack))
            Punch();
        if (!mobileDebug) {
            const bool aimEnabled = c.actionEnabled(ActionSlots::Aim);
            const CameraController* rig = c.CameraController.get();
            const bool cameraAims = rig && rig->CameraAim;
            // On the keyboard each press switches the aim on or off, while the gamepad aims only
            // as long as its button is held.
            if (aimEnabled && c.actionPressed(ActionSlots::Aim, ActionDevices::Keyboard)) {
                Aim();
                activeAimByGamepadButton = false;
            }
            const bool held = aimEnabled && c.actionHeld(ActionSlots::Aim, ActionDevices::Gamepad);
            if (held && !cameraAims) {
                Aim();
                activeAimByGamepadButton = true;
            } else if (!held && cameraAims && activeAimByGamepadButton) {
                Aim();
                activeAimByGamepadButton = false;
            }
        }
    }

    MeleeAttackTimeout();
    wheelInput();
    if (!inventoryIsOpened) refreshAmmoText();
}

void InventoryManager::refreshAmmoText() {
    UIManager* interface = ui();
    if (!interface) return;
    const UIHelper::CharacterUI& hud = interface->CharacterUI;
    const CharacterHelper::Weapon* item = currentItem();
    const Scripts::WeaponController* w = weaponInHand();
    const WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    if (P::TextLabel* text = hud.WeaponAmmo.get()) {
        if (item && item->fistAttack) {
            // The label is written only when its text differs, so an unchanged display is not
            // touched every frame.
            if (text->text != " ") text->text = " ";
        } else if (attack && attack->AttackType == Type::Melee) {
            if (text->text != w->object().name()) text->text = w->object().name();
        } else if (attack) {
            // Grenades show a single number, since their current and carried amounts are the same;
            // other attacks show both. A current amount of zero turns the label red.
            writeAmmo(text->text, attack->curAmmo, attack->inventoryAmmo, attack->AttackType != Type::Grenade);
            text->color = attack->curAmmo > 0 ? P::Color::white() : P::Color::red();
        }
    }
    if (P::TextureImage* image = hud.WeaponAmmoImagePlaceholder.get()) {
        // With neither bare hands nor a weapon to show, the image's own picture is chosen, which
        // leaves it as it is.
        const P::Ref<P::Texture>& picture = item && item->fistAttack ? FistIcon : w ? w->weaponImage : image->texture;
        if (image->texture != picture) image->texture = picture;
    }
}

// ---- Bare-hands aim and the on-screen buttons ----------------------------------------------------

void InventoryManager::Aim() {
    Scripts::Controller* c = Controller.get();
    if (!c || !WeaponsHelper::CanAim(false, *c) || !c->CameraController) return;
    const CharacterHelper::Weapon* item = currentItem();
    const CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    // The camera aims directly only for bare hands or an empty slot. A held weapon has its own
    // Aim, which UIAim calls.
    if ((item && item->fistAttack) || !slot || slot->weaponSlotInGame.empty()) c->CameraController->Aim();
}

void InventoryManager::UIAim() {
    const CharacterHelper::Weapon* item = currentItem();
    if (item && item->fistAttack) Aim();
    else if (Scripts::WeaponController* w = weaponInHand()) w->Aim(false, false, false);
}

void InventoryManager::UIReload() {
    if (Scripts::WeaponController* w = weaponInHand()) w->Reload();
}

void InventoryManager::UIChangeAttackType() {
    if (Scripts::WeaponController* w = weaponInHand()) w->ChangeAttack();
}

void InventoryManager::UIPickUp() { pickUpUiButton = true; }

void InventoryManager::UIInventory() {
    const UIManager* interface = ui();
    // Without a wheel object in the interface there is nothing to open, so the button does
    // nothing.
    if (!interface || !interface->CharacterUI.Inventory.MainObject) return;
    if (inventoryIsOpened) DeactivateInventory();
    else ActivateInventory();
}

void InventoryManager::UIAttack() {
    UIButtonAttack = true;
    // Uses WeaponController directly and not weaponInHand(), so the button state reaches the
    // weapon even while its object is inactive.
    if (Scripts::WeaponController* w = WeaponController.get()) w->uiButtonAttack = true;
}

void InventoryManager::UIEndAttack() {
    UIButtonAttack = false;
    if (Scripts::WeaponController* w = WeaponController.get()) w->uiButtonAttack = false;
}

void InventoryManager::UIActivateInventory() { pressedUIInventoryButton = true; }
void InventoryManager::UIDeactivateInventory() { pressedUIInventoryButton = false; }

}  // namespace Halvenmark::Fennick::Scripts

// Registers the component and the six methods that animation clips call as events. Those methods
// take either no argument or one string.
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::InventoryManager)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, ChangeMagazineVisibility)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, DropMagazine)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, SpawnShell)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, LaunchGrenade)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, PlayAttackSound)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, ChangeParent)

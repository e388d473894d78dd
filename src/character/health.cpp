// The character's health: direct and explosion hits, fire and melee contacts
// of the body volumes (once per frame), the health display, death into a
// ragdoll, and the minimap blip.

#include "character/controller.hpp"

#include "ai/enemy_controller.hpp"
#include "camera/camera_controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

// Values of CanKillOthers: 0 spares only team mates and 2 spares everyone. kNoTeam is a value of
// MyTeam instead, and two characters that both carry it are not team mates.
constexpr int kOnlyOpponents = 0;
constexpr int kNoOne = 2;
constexpr int kNoTeam = 2;

// Only the first entry of the enemy's attack list counts. An empty list gives 0, and such a melee
// contact is still treated as a blow that was dealt.
float firstAttackDamage(const EnemyController& enemy) {
    return enemy.Attacks.empty() ? 0.0f : static_cast<float>(enemy.Attacks.front().Damage);
}

// The item in the current slot of an inventory, if any.
const CharacterHelper::Weapon* currentItem(const InventoryManager& inventory) {
    // The negative test has to come before the cast, since a negative index turned into
    // std::size_t becomes a huge number.
    if (inventory.currentSlot < 0 || inventory.currentSlot >= static_cast<int>(inventory.slots.size())) return nullptr;
    const CharacterHelper::InventorySlot& slot = inventory.slots[static_cast<std::size_t>(inventory.currentSlot)];
    if (slot.currentWeaponInSlot < 0 || slot.currentWeaponInSlot >= static_cast<int>(slot.weaponSlotInGame.size()))
        return nullptr;
    return &slot.weaponSlotInGame[static_cast<std::size_t>(slot.currentWeaponInSlot)];
}

}  // namespace

// ---- Direct hits -------------------------------------------------------------------------

bool Controller::takeDamage(float damage) {
    // Remembering whether the character was alive lets the result be true for the killing blow
    // alone. A hit of 30 at health 20 leaves -10 and returns true; another hit then lowers health
    // further but returns false, so the killer is not overwritten.
    const bool alive = PlayerHealth > 0;
    PlayerHealth -= damage;
    return alive && PlayerHealth <= 0;
}

void Controller::Damage(int damage, const std::string& killerName, P::Texture* WeaponImage, bool oneShot) {
    float amount = static_cast<float>(damage);
    // For a living character the truncated health plus 50 is always more than is left: 73.6 gives
    // 123 and leaves -49.4. Hits named "Enemy" keep their own damage even when oneShot is set.
    if (killerName != "Enemy" && oneShot) amount = std::trunc(PlayerHealth) + 50;
    if (takeDamage(amount)) {
        KillerName = killerName;
        // A kill without a picture keeps whatever KilledWeaponImage held before.
        if (WeaponImage) KilledWeaponImage = WeaponImage;
    }
}

void Controller::ExplosionDamage(int damage, const std::string& killerName, P::Texture* WeaponImage, bool oneShot) {
    Damage(damage, killerName, WeaponImage, oneShot);
}

// ---- Body-volume contacts ------------------------------------------------------------------

bool Controller::mayBeHurtBy(const Controller& attacker) const {
    // The victim's own CanKillOthers decides, not the attacker's. With the value 0, two members of
    // team 1 spare each other, while team 1 against team 0 is a valid hit.
    if (&attacker == this || CanKillOthers == kNoOne) return false;
    return !(CanKillOthers == kOnlyOpponents && MyTeam == attacker.MyTeam && MyTeam != kNoTeam);
}

BodyPartCollider* Controller::bodyPartVolume(std::size_t i) {
    const P::Transform* bone = BodyParts[i].get();
    if (!bone) return nullptr;
    // A changed number of body parts drops the whole cache, because its entries are matched to
    // bones by index alone.
    if (bodyPartVolumes_.size() != BodyParts.size()) bodyPartVolumes_.assign(BodyParts.size(), {});
    P::Ref<BodyPartCollider>& cached = bodyPartVolumes_[i];
    // The cached volume is reused only while it sits on the bone's present object, so a bone
    // exchanged at the same index is looked up afresh.
    if (BodyPartCollider* volume = cached.get(); volume && &volume->object() == &bone->object()) return volume;
    cached = bone->object().getComponent<BodyPartCollider>();
    return cached.get();
}

// Walks the body volumes until one contact settles the frame. meleeDamage is a latch: a melee blow
// sets it, and while it is set further melee contacts are passed over, so one swing that touches
// several volumes or lasts several frames hurts once. The latch opens again in a call that ends
// with neither endedEarly nor passedOver set.
void Controller::GetDamageInBodyColliders() {
    bool endedEarly = false;  // a melee blow was dealt or refused
    bool passedOver = false;  // a melee contact that did not count this frame
    for (std::size_t i = 0; i < BodyParts.size(); ++i) {
        auto* volume = bodyPartVolume(i);
        if (!volume || !volume->gettingDamage) continue;
        P::SceneObject* attacker = volume->attacking.get();
        auto* enemy = attacker ? attacker->getComponent<EnemyController>() : nullptr;
        auto* other = attacker ? attacker->getComponent<Controller>() : nullptr;

        if (volume->attackType == "Melee") {
            if (meleeDamage) {
                // The contact deals nothing but is noted, which keeps the latch closed for as long
                // as the touch lasts.
                passedOver = true;
                continue;
            }
            if (enemy) {
                if (takeDamage(firstAttackDamage(*enemy))) KillerName = "Enemy";
                meleeDamage = true;
                endedEarly = true;
                break;
            }
            if (!other) {
                passedOver = true;
                continue;
            }
            endedEarly = true;
            // A refused attacker ends the search without closing the latch; endedEarly only stops
            // the last line from opening one that is already closed.
            if (!mayBeHurtBy(*other)) break;
            const InventoryManager* inventory = other->WeaponManager.get();
            const CharacterHelper::Weapon* item = inventory ? currentItem(*inventory) : nullptr;
            const WeaponController* weapon = other->weaponInHand();
            float damage = 0;
            P::Texture* picture = nullptr;
            // The one-shot rule comes before the item, then fists, then the weapon's current
            // attack. If none applies the damage stays 0, yet the latch still closes below.
            if (oneShotOneKill) {
                damage = std::trunc(PlayerHealth) + 50;
            } else if (item && item->fistAttack) {
                // inventory needs no test here, because item can only have come from it.
                damage = static_cast<float>(inventory->FistDamage);
            } else if (item && item->weapon && weapon && weapon->currentAttackRecord()) {
                damage = static_cast<float>(weapon->currentAttackRecord()->weapon_damage);
                picture = weapon->weaponImage.get();
            }
            if (takeDamage(damage)) {
                KillerName = other->CharacterName;
                // picture is set only in the weapon branch, so one-shot kills show the fist icon
                // too when there is one.
                if (picture) KilledWeaponImage = picture;
                else if (inventory && inventory->FistIcon) KilledWeaponImage = inventory->FistIcon;
            }
            meleeDamage = true;
            break;
        }

        // Fire has no latch: it burns in each call, with the damage read as an amount per second.
        // A damage of 50 at a frame time of 0.02 takes 1. Leaving the loop after the first valid
        // contact keeps several burning volumes from multiplying that.
        if (volume->attackType == "Fire") {
            const float dt = time().deltaTime;
            if (enemy) {
                if (takeDamage(firstAttackDamage(*enemy) * dt)) KillerName = "Enemy";
                break;
            }
            if (!other) continue;
            if (!mayBeHurtBy(*other)) break;
            const WeaponController* weapon = other->weaponInHand();
            const WeaponsHelper::Attack* attack = weapon ? weapon->currentAttackRecord() : nullptr;
            const float damage = attack ? static_cast<float>(attack->weapon_damage) * dt : 0.0f;
            // The death is worked out before the subtraction, while the character still counts as
            // alive. registerDeath marks the volume so that it names a killer only once.
            if (PlayerHealth > 0 && PlayerHealth - damage <= 0 && !volume->registerDeath && weapon) {
                // The weapon's own Controller is preferred for the name; the attacking object's
                // character stands in when the weapon has none.
                KillerName = weapon->Controller ? weapon->Controller->CharacterName : other->CharacterName;
                KilledWeaponImage = weapon->weaponImage;
                volume->registerDeath = true;
            }
            PlayerHealth -= damage;
            break;
        }
    }
    if (!endedEarly && !passedOver) meleeDamage = false;
}

// ---- Display and death -----------------------------------------------------------------------

void Controller::CheckHealth() {
    UIHelper::CharacterUI* ui = UIManager ? &UIManager->CharacterUI : nullptr;
    if (ui && ui->Health)
        ui->Health->text = PlayerHealth < 0 ? "0" : std::to_string(static_cast<long>(std::lround(PlayerHealth)));
    if (ui && ui->bloodSplatter) {
        P::SceneObject& overlay = ui->bloodSplatter->object();
        if (!overlay.activeSelf()) overlay.setActive(true);
        // Below 40 the opacity follows the health: 15 gives 0.5 and 0 gives 1. From 40 up the
        // overlay stays active but fully transparent.
        ui->bloodSplatter->color = P::Color(1, 1, 1, PlayerHealth < 40 ? 1 - PlayerHealth / 30 : 0);
    }
    if (ui && ui->HealthBar) {
        P::SpriteImage& bar = *ui->HealthBar;
        if (PlayerHealth >= 75) bar.color = P::Color::green();
        else if (PlayerHealth >= 50) bar.color = P::Color::yellow();
        else if (PlayerHealth >= 25) bar.color = P::Color(1, 140.0f / 255, 0, 1);
        else bar.color = P::Color::red();
        // Without a recorded maximum the bar shows full while alive.
        bar.fillAmount = healthPercent > 0 ? PlayerHealth / healthPercent : (PlayerHealth > 0 ? 1.0f : 0.0f);
    }
    // The damage methods only lower the health; this test is what turns zero or less into death.
    if (PlayerHealth <= 0) Die();
}

// Takes the character out of play while its body stays in the scene: the bones become a ragdoll,
// then the capsule, the animation, the inventory and finally this component are switched off.
void Controller::Die() {
    for (const P::Ref<P::Transform>& bone : BodyParts)
        if (bone) BodyPartCollider::SetRagdoll(*bone, true);
    // The capsule gets out of the way so the body falls onto the floor.
    if (CharacterController) CharacterController->setEnabled(false);

    if (blipRawImage && blipDeathTexture) blipRawImage->texture = blipDeathTexture;
    if (UIManager) {
        UIHelper::CharacterUI& ui = UIManager->CharacterUI;
        // normButtonsColors and normButtonsSprites are read with the same index, so both must be
        // at least as long as WeaponsButtons.
        for (std::size_t i = 0; i < ui.Inventory.WeaponsButtons.size(); ++i)
            if (P::Button* button = ui.Inventory.WeaponsButtons[i].get())
                Helper::ChangeButtonColor(*button, ui.Inventory.normButtonsColors[i],
                                          ui.Inventory.normButtonsSprites[i]);
        ui.DisableAll();
        if (touchMode() && UIManager->UIButtonsMainObject) UIManager->UIButtonsMainObject->setActive(false);
    }

    // An animation controller left running would go on posing the bones that the ragdoll now has
    // to move.
    if (anim) anim->setEnabled(false);
    if (WeaponManager) {
        WeaponManager->setEnabled(false);
        WeaponManager->stopAllRoutines();
    }
    setEnabled(false);

    if (CameraController && CameraController->Camera)
        Helper::CameraExtensions::LayerCullingShow(*CameraController->Camera, std::string("Head"));
    if (WeaponController* weapon = weaponInHand()) destroy(&weapon->object());
    for (EnemyController* enemy : scene()->findObjectsOfType<EnemyController>()) enemy->Players.clear();
    if (CameraController && !CharacterSync) CameraController->setEnabled(false);
    if (!touchMode()) {
        input().cursorVisible = true;
        input().cursorLock = P::CursorLock::None;
    }
}

// ---- Minimap blip -------------------------------------------------------------------------------

void Controller::CreateNewBlip() {
    // An existing blip ends the call, so calling again adds no second image. The main texture is
    // required even for a multiplayer character, which then shows its own texture.
    if (!blipMainTexture || !UIManager || blipRawImage) return;
    P::TextureImage* mask = UIManager->CharacterUI.mapMask.get();
    if (!mask) return;
    P::SceneObject* canvas = Helper::NewCanvas("Character Cursor", &mask->transform());
    if (!canvas) return;
    auto* image = canvas->addComponent<P::TextureImage>();
    static_cast<P::RectangleTransform&>(canvas->transform()).sizeDelta = P::Vec2(30, 30);
    image->texture = isMultiplayerCharacter ? blipMultiplayerTexture : blipMainTexture;
    // A multiplayer character's blip starts out invisible, with an alpha of 0.
    if (isMultiplayerCharacter) image->color.a = 0;
    // Keeping the image here is what blocks a second blip and lets Die swap in the death texture.
    blipRawImage = image;
    UIManager->allMinimapImages.push_back(UIHelper::MinimapImage{this, image, false});
}

}  // namespace Halvenmark::Fennick::Scripts

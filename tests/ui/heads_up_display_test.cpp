// The heads-up display's own logic: the inventory wheel's slots and kits,
// the crosshair pieces and their easing, and the edge-of-screen and scroll
// helpers.

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using Type = WeaponsHelper::TypeOfAttack;
using Crosshair = WeaponsHelper::CrosshairType;

namespace {

// Checks the display's output by filling an inventory by hand, calling the drawing code once and
// reading the widgets back. SetUp builds a canvas with a closed wheel, its eight slots, the kit
// widgets and five crosshair pieces, then a character whose controller points at that interface
// and whose inventory the tests fill. The slot and kit tests change the inventory first and then
// call show(), because the widgets change on that call and not by themselves. The crosshair,
// screen-edge and scroll tests call their helpers directly and compare with numbers worked out by
// hand. One test runs a frame, to give the easing a known time step.
class HeadsUpDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        P::Scene& s = runtime.newEmptyScene("hud");
        scene = &s;
        P::SceneObject* root = P::createInterfaceObject(s, "Interface");
        root->addComponent<P::Canvas>();
        ui = root->addComponent<UIManager>();
        wheelObject = P::createInterfaceObject(s, "Wheel", &root->transform());
        // The wheel starts closed, so a test can tell that a refresh leaves it closed. The widgets
        // below it still report their own active flag.
        wheelObject->setActive(false);
        UIHelper::Inventory& w = wheel();
        w.MainObject = wheelObject;
        for (std::size_t i = 0; i < 8; ++i) {
            P::SceneObject* b = element("Slot " + std::to_string(i));
            w.WeaponsButtons[i] = b->addComponent<P::Button>();
            // White differs from the captured normal look set below, so a button that gets its
            // normal look back can be told from one left alone.
            w.WeaponsButtons[i]->colors.normalColor = P::Color::white();
            w.WeaponAmmoText[i] = element("Slot Text " + std::to_string(i), &b->transform())->addComponent<P::TextLabel>();
            w.WeaponImagePlaceholder[i] =
                element("Slot Image " + std::to_string(i), &b->transform())->addComponent<P::TextureImage>();
            w.normButtonsColors[i] = {0.2f, 0.3f, 0.4f, 1};  // the captured normal look
        }
        // The loop runs over the addresses of the fields, so each assignment through `*button`
        // fills the wheel's own field and not a copy. The text and crosshair loops below work the
        // same way.
        for (auto* button : {&w.HealthButton, &w.UpHealthButton, &w.DownHealthButton, &w.AmmoButton, &w.UpAmmoButton,
                             &w.DownAmmoButton})
            *button = element("Kit Button")->addComponent<P::Button>();
        for (auto* text : {&w.HealthKitsCount, &w.CurrentHealthValue, &w.AmmoKitsCount, &w.CurrentAmmoValue})
            *text = element("Kit Text")->addComponent<P::TextLabel>();
        w.HealthImage = element("Health Image")->addComponent<P::TextureImage>();
        w.AmmoImage = element("Ammo Image")->addComponent<P::TextureImage>();
        // The pieces hang under the interface root and not under the wheel, so the closed wheel is
        // not their parent.
        for (auto* piece : {&hud().topCrosshairPart, &hud().bottomCrosshairPart, &hud().leftCrosshairPart,
                            &hud().rightCrosshairPart, &hud().middleCrosshairPart})
            *piece = P::createInterfaceObject(s, "Piece", &root->transform())->addComponent<P::SpriteImage>();

        // The character is put together outside the scene: both components and the controller's
        // link to the interface are in place before attach() brings it in.
        P::SceneObject* c = s.newDetachedObject("Character");
        controller = c->addComponent<Controller>();
        inventory = c->addComponent<InventoryManager>();
        controller->UIManager = ui;
        s.attach({c});
        inventory->Controller = controller;
        picture = texture("ui/rifle.png");
        fist = texture("ui/fist.png");
        inventory->FistIcon = fist;
    }

    // Without a parent the widget goes directly below the wheel; slot labels and pictures pass
    // their button's transform instead.
    P::SceneObject* element(const std::string& name, P::Transform* parent = nullptr) {
        return P::createInterfaceObject(*scene, name, parent ? parent : &wheelObject->transform());
    }
    // The asset store takes over the texture and hands back a plain pointer. Tests compare these
    // pointers to tell pictures apart, since every texture made here has the same single white
    // pixel.
    P::Texture* texture(const std::string& path) {
        auto* t = runtime.assets().add(path, std::make_unique<P::Texture>());
        t->setPixels(1, 1, {255, 255, 255, 255});
        return t;
    }
    // A carried weapon in `slot` (inactive, as put away).
    WeaponController* carry(int slot, const std::string& name, Type type, float current, float carried) {
        P::SceneObject* o = scene->createObject(name);
        // The object is switched off before the weapon component is added, so the weapon is
        // inactive from its first moment.
        o->setActive(false);
        auto* w = o->addComponent<WeaponController>();
        w->weaponImage = picture;
        w->Attacks[0].AttackType = type;
        w->Attacks[0].curAmmo = current;
        w->Attacks[0].inventoryAmmo = carried;
        // The item holds the weapon object, a flag for bare hands (false here) and its ammunition
        // kits, none yet. Calling this twice for one slot adds a second item and leaves the slot's
        // selection alone.
        inventory->slots[static_cast<std::size_t>(slot)].weaponSlotInGame.push_back({o, false, {}});
        return w;
    }
    UIHelper::CharacterUI& hud() const { return ui->CharacterUI; }
    UIHelper::Inventory& wheel() const { return ui->CharacterUI.Inventory; }
    // `type` names the part to redraw: "weapon", "health" or "ammo". Each call redraws that part
    // from the inventory as it stands now.
    void show(const std::string& type) { hud().ShowImage(type, *inventory); }
    // Reads the object's own flag, not its parents'. Were parents counted, everything below the
    // closed wheel would look hidden.
    static bool shown(const P::Component& c) { return c.object().activeSelf(); }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    P::SceneObject* wheelObject = nullptr;
    UIManager* ui = nullptr;
    Controller* controller = nullptr;
    InventoryManager* inventory = nullptr;
    P::Texture* picture = nullptr;
    P::Texture* fist = nullptr;
};

// Covers each kind of slot in one refresh: firearms show loaded and carried rounds, a melee weapon
// its object's name, a grenade its count alone, bare hands a blank label with the fist icon. Empty
// slots lose their picture and label and cannot be pressed.
TEST_F(HeadsUpDisplay, SlotsShowTheirWeaponsPicturesAndAmmunitionAndEmptySlotsGreyOut) {
    carry(0, "Rifle", Type::Bullets, 30, 90);
    carry(1, "Knife", Type::Melee, 1, 0);
    carry(4, "Grenade", Type::Grenade, 2, 2);
    carry(5, "Pistol", Type::Bullets, 12, 12.5f);
    // Bare hands are an item without a weapon object and with the flag set. The slot therefore
    // counts as filled and must stay usable, unlike slot 7, which has no item.
    inventory->slots[6].weaponSlotInGame.push_back({nullptr, true, {}});
    // Slot 7 is given a visible label and a highlight beforehand, so hiding the one and undoing
    // the other are real changes made by the refresh.
    wheel().WeaponAmmoText[7]->object().setActive(true);
    wheel().WeaponsButtons[7]->colors.normalColor = P::Color::red();  // highlighted before
    show("weapon");

    // Rounds are floats, and the texts fix how they print: 30 and 90 give "30/90" without
    // decimals, while 12 and 12.5 give "12/12.5".
    const struct {
        int slot;
        bool usable;
        float alpha;
        const char* text;  // null: hidden
        const P::Texture* picture;
    } expected[] = {{0, true, 1, "30/90", picture},  {1, true, 1, "Knife", picture}, {2, false, 0, nullptr, nullptr},
                    {3, false, 0, nullptr, nullptr}, {4, true, 1, "2", picture},      {5, true, 1, "12/12.5", picture},
                    {6, true, 1, " ", fist},         {7, false, 0, nullptr, nullptr}};
    for (const auto& e : expected) {
        SCOPED_TRACE("slot " + std::to_string(e.slot));
        const auto i = static_cast<std::size_t>(e.slot);
        EXPECT_EQ(wheel().WeaponsButtons[i]->interactable, e.usable);
        EXPECT_FLOAT_EQ(wheel().WeaponImagePlaceholder[i]->color.a, e.alpha);
        // Empty slots have no expected picture because their alpha of 0 already hides whatever
        // texture is left in the placeholder.
        if (e.picture) { EXPECT_EQ(wheel().WeaponImagePlaceholder[i]->texture.get(), e.picture); }
        const P::TextLabel& text = *wheel().WeaponAmmoText[i];
        // For bare hands the blank text is what counts; whether the label is active is left open.
        if (e.slot == 6) {
            EXPECT_EQ(text.text, " ");
        } else if (e.text) {
            EXPECT_TRUE(shown(text));
            EXPECT_EQ(text.text, e.text);
        } else {
            EXPECT_FALSE(shown(text));
        }
    }
    EXPECT_EQ(wheel().WeaponsButtons[7]->colors.normalColor, wheel().normButtonsColors[7]) << "its normal look back";
    EXPECT_FALSE(wheelObject->activeSelf()) << "refreshing the wheel does not open it";
}

// Each refresh follows a change to the ammunition, so a label that keeps its old text proves that
// the slot was skipped. A selection clamped to the last item would show "5/90" in slot 0 instead
// of "30/90".
TEST_F(HeadsUpDisplay, OutOfRangeSelectionsAreSkippedAndASlotWithoutPictureKeepsItsOwn) {
    WeaponController* rifle = carry(0, "Rifle", Type::Bullets, 30, 90);
    carry(1, "Pistol", Type::Bullets, 12, 48);
    show("weapon");
    inventory->slots[0].currentWeaponInSlot = 3;  // past the slot's one item
    rifle->Attacks[0].curAmmo = 5;
    WeaponController* pistol = inventory->slots[1].weaponSlotInGame[0].weapon->getComponent<WeaponController>();
    // The slot's selection is valid this time; the attack index inside the weapon is what points
    // nowhere.
    pistol->currentAttack = 7;  // no such attack
    pistol->Attacks[0].curAmmo = 3;
    show("weapon");
    EXPECT_EQ(wheel().WeaponAmmoText[0]->text, "30/90") << "nothing shown for a selection outside the slot";
    EXPECT_EQ(wheel().WeaponAmmoText[1]->text, "12/48") << "nor for an attack that does not exist";
    EXPECT_TRUE(wheel().WeaponsButtons[0]->interactable);

    // With a valid selection again, the missing picture is the one thing left that can stop the
    // update. The weapon has 5 rounds by now, yet the label is still expected to read "30/90", so
    // a weapon without a picture leaves the text as it was too.
    inventory->slots[0].currentWeaponInSlot = 0;
    rifle->weaponImage.reset();
    show("weapon");
    EXPECT_EQ(wheel().WeaponImagePlaceholder[0]->texture.get(), picture) << "kept without a picture of its own";
    EXPECT_EQ(wheel().WeaponAmmoText[0]->text, "30/90");
}

// Starts from an inventory without kits and then adds three, so the second half also proves that
// the greyed-out state is undone: value shown, picture opaque, buttons usable.
TEST_F(HeadsUpDisplay, HealthKitsShowCountValueAndPictureAndNoKitsShowNone) {
    show("health");
    EXPECT_EQ(wheel().HealthKitsCount->text, "0");
    EXPECT_EQ(wheel().CurrentHealthValue->text, " ");
    EXPECT_FALSE(shown(*wheel().CurrentHealthValue));
    EXPECT_FLOAT_EQ(wheel().HealthImage->color.a, 0);
    EXPECT_FALSE(wheel().HealthImage->texture) << "no kit, no picture";
    for (const auto& b : {wheel().HealthButton, wheel().UpHealthButton, wheel().DownHealthButton})
        EXPECT_FALSE(b->interactable);

    P::Texture* medkit = texture("ui/medkit.png");
    // The third kit has no picture but is not the selected one, so it matters for the total alone.
    inventory->HealthKits = {{10, medkit, "a", ""}, {25, medkit, "b", ""}, {50, nullptr, "c", ""}};
    // The index counts from zero and the label from one: index 1 of three kits reads "2/3", with
    // that kit's 25 as "+ 25".
    inventory->currentHealthKit = 1;
    show("health");
    EXPECT_EQ(wheel().HealthKitsCount->text, "2/3");
    EXPECT_EQ(wheel().CurrentHealthValue->text, "+ 25");
    EXPECT_TRUE(shown(*wheel().CurrentHealthValue));
    EXPECT_FLOAT_EQ(wheel().HealthImage->color.a, 1);
    EXPECT_EQ(wheel().HealthImage->texture.get(), medkit);
    for (const auto& b : {wheel().HealthButton, wheel().UpHealthButton, wheel().DownHealthButton})
        EXPECT_TRUE(b->interactable);
    EXPECT_EQ(wheel().AmmoKitsCount->text, "") << "the ammunition part is left alone";
}

// Ammunition kits are stored with the item in the current slot, so the same call gives different
// results as the slot changes. Kits show for a firearm that has some; bare hands, a melee weapon
// and an empty slot grey the part out.
TEST_F(HeadsUpDisplay, AmmunitionKitsBelongToTheWeaponInHandAndGreyOutOtherwise) {
    P::Texture* box = texture("ui/ammo.png");
    carry(0, "Rifle", Type::Bullets, 30, 90);
    inventory->slots[0].weaponSlotInGame[0].WeaponAmmoKits = {{30, box, "a", "rifle"}, {60, box, "b", "rifle"}};
    inventory->slots[1].weaponSlotInGame.push_back({nullptr, true, {}});
    carry(2, "Knife", Type::Melee, 1, 0);
    // The knife does own a kit, so its greyed-out case comes from the melee attack and not from an
    // empty kit list.
    inventory->slots[2].weaponSlotInGame[0].WeaponAmmoKits = {{30, box, "c", ""}};
    const struct {
        int slot;
        int kit;
        const char* count;  // "0": greyed out
        // The second row asks for kit 9 of two and expects the same as the last kit, "2/2" and "+
        // 60". A null value means the label must be hidden, and its text is then not compared.
        const char* value;
    } cases[] = {{0, 1, "2/2", "+ 60"}, {0, 9, "2/2", "+ 60"}, {1, 0, "0", nullptr}, {2, 0, "0", nullptr}, {3, 0, "0", nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE("slot " + std::to_string(k.slot) + " kit " + std::to_string(k.kit));
        // Slot and kit are both set before the refresh, which reads them during the call. The
        // usable rows come first, so the row after them must switch the widgets off again.
        inventory->currentSlot = k.slot;
        inventory->currentAmmoKit = k.kit;
        show("ammo");
        EXPECT_EQ(wheel().AmmoKitsCount->text, k.count);
        const bool active = k.value != nullptr;
        EXPECT_EQ(shown(*wheel().CurrentAmmoValue), active);
        if (active) { EXPECT_EQ(wheel().CurrentAmmoValue->text, k.value); }
        EXPECT_FLOAT_EQ(wheel().AmmoImage->color.a, active ? 1.0f : 0.0f);
        for (const auto& b : {wheel().AmmoButton, wheel().UpAmmoButton, wheel().DownAmmoButton})
            EXPECT_EQ(b->interactable, active);
    }
    show("everything");  // an unknown part: nothing happens
}

// Each case is written as five characters, '1' for a visible piece and '.' for a hidden one. The
// order of the cases matters: the unknown type keeps what the previous case left, which is nothing
// visible. Placed after FourParts it would have to expect "11111".
TEST_F(HeadsUpDisplay, CrosshairTypesShowTheirPiecesAndTheMiddleOnlyWithASprite) {
    auto* dot = runtime.assets().add("ui/dot.json", std::make_unique<P::Sprite>());
    const struct {
        Crosshair type;
        bool middleSprite;
        const char* shown;  // middle, right, left, top, bottom
    } cases[] = {{Crosshair::FourParts, true, "11111"},
                 {Crosshair::TwoParts, true, "111.."},
                 {Crosshair::OnePart, false, "....."},
                 {static_cast<Crosshair>(7), true, "....."}};  // unknown: unchanged
    for (const auto& k : cases) {
        // The sprite is set before the call because it decides about the middle piece: OnePart
        // without one ends with all five pieces hidden.
        hud().middleCrosshairPart->sprite = k.middleSprite ? dot : nullptr;
        hud().ManageCrosshairParts(k.type);
        std::string s;
        for (const auto& p : {hud().middleCrosshairPart, hud().rightCrosshairPart, hud().leftCrosshairPart,
                              hud().topCrosshairPart, hud().bottomCrosshairPart})
            s += shown(*p) ? '1' : '.';
        EXPECT_EQ(s, k.shown) << static_cast<int>(k.type);
    }
    // Turns all pieces on first; the middle still has the sprite from the last case. Disabling
    // then has to hide the arms and leave the middle visible.
    hud().ManageCrosshairParts(Crosshair::FourParts);
    hud().DisableAllCrosshairParts();
    EXPECT_TRUE(shown(*hud().middleCrosshairPart)) << "the middle keeps its state";
    EXPECT_FALSE(shown(*hud().topCrosshairPart));
    EXPECT_FALSE(shown(*hud().rightCrosshairPart));
}

// Calls the easing once from a known start and compares with a hand-made step. From zero, one step
// covers the fraction t = 5 * 0.02 = 0.1 of the way, so an offset of 20 spread by 1.5 lands at 20
// * 1.5 * 0.1 = 3.
TEST_F(HeadsUpDisplay, CrosshairArmsEaseTowardTheWeaponsOffsetsSpreadByTheMultiplier) {
    WeaponController* rifle = carry(0, "Rifle", Type::Bullets, 30, 90);
    rifle->object().setActive(true);
    inventory->WeaponController = rifle;
    // The frame gives the runtime the time step of 0.02 that the expected fraction is built on;
    // the two numbers must change together.
    runtime.frame(0.02f);
    const float t = 5 * 0.02f;
    for (float multiplier : {1.05f, 1.5f}) {
        SCOPED_TRACE(multiplier);
        // A fresh array for each multiplier, so both steps start at zero. The middle starts at (9,
        // 9) because a move toward any target would show there.
        std::array<P::Vec2, 5> at{P::Vec2(9, 9), P::Vec2(0), P::Vec2(0), P::Vec2(0), P::Vec2(0)};
        UIHelper::CalculateCrosshairPartsPositions(*controller, multiplier, at);
        // Multipliers up to 1.1 do not spread the arms: 1.05 gives a scale of 1, while 1.5 is used
        // as it is.
        const float scale = multiplier > 1.1f ? multiplier : 1;
        EXPECT_EQ(at[0], P::Vec2(9, 9)) << "the middle never moves";
        for (std::size_t k = 1; k < 5; ++k) {
            const P::Vec2 want = rifle->Attacks[0].crosshairPartsPositions[k] * scale * t;
            EXPECT_NEAR(at[k].x, want.x, 1e-4f) << k;
            EXPECT_NEAR(at[k].y, want.y, 1e-4f) << k;
        }
    }
}

// The target is projected from the centre until it meets a border lying `bounds` away on each
// side, so x runs from 40 to 1240 and y from 60 to 660. For the point at (-1000, 380) the offset
// is (-1640, 20); the left border is reached at 600 / 1640 of it, which gives y = 360 + 7.3.
TEST_F(HeadsUpDisplay, EdgeTargetsSitOnTheBorderInTheirDirection) {
    const P::Vec3 centre(640, 360, 0);
    const P::Vec2 bounds(600, 300);
    const struct {
        const char* what;
        // The z value tells front from back: with -1 the point counts as behind the camera and its
        // direction is mirrored, so a target at the right ends on the left border.
        P::Vec3 at;
        P::Vec3 expected;
    } cases[] = {
        {"far right", {2000, 360, 1}, {1240, 360, 0}},
        {"far left, a little up", {-1000, 380, 1}, {40, 360 + 600.0f * 20 / 1640, 0}},
        {"straight above", {640, 5000, 1}, {640, 660, 0}},
        {"straight below", {640, -5000, 1}, {640, 60, 0}},
        {"above and to the right, clipped by the top", {740, 5000, 1}, {640 + 300.0f * 100 / 4640, 660, 0}},
        {"behind the camera, mirrored", {2000, 360, -1}, {40, 360, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // GetScreenTarget overwrites the position and the angle, so it works on a copy of the
        // table's point.
        P::Vec3 p = k.at;
        float angle = 0;
        UIHelper::GetScreenTarget(p, angle, centre, bounds);
        EXPECT_NEAR(p.x, k.expected.x, 0.01f);
        EXPECT_NEAR(p.y, k.expected.y, 0.01f);
        // The angle's value is left open but it must be a number, also straight above and below,
        // where the horizontal offset is zero and a plain slope would divide by it.
        EXPECT_TRUE(std::isfinite(angle));
    }
}

// The child sits at content plus its own offset, (10 + 120, 20 - 80) = (130, -60) from the view.
// Moving the content by the opposite puts it at (-120, 80) and the child at (0, 0). The
// expectations show that "horizontal" leaves x alone and "vertical" leaves y alone.
TEST_F(HeadsUpDisplay, SnapToBringsAChildToTheViewsOriginOnTheAxesAsked) {
    P::SceneObject* view = P::createInterfaceObject(*scene, "View", &ui->transform());
    auto* scroll = view->addComponent<P::ScrollView>();
    scroll->horizontal = scroll->vertical = false;
    P::SceneObject* content = P::createInterfaceObject(*scene, "Content", &view->transform());
    scroll->content = static_cast<P::RectangleTransform*>(&content->transform());
    P::SceneObject* child = P::createInterfaceObject(*scene, "Child", &content->transform());
    auto& childRect = static_cast<P::RectangleTransform&>(child->transform());
    childRect.anchoredPosition = {120, -80};
    for (const char* type : {"both", "horizontal", "vertical"}) {
        SCOPED_TRACE(type);
        // Each call moves the content, so it is put back before the next type.
        scroll->content->anchoredPosition = {10, 20};
        UIHelper::SnapTo(*scroll, childRect, type);
        const std::string t = type;
        EXPECT_NEAR(scroll->content->anchoredPosition.x, t == "horizontal" ? 10 : 10 - 130, 1e-3f);
        EXPECT_NEAR(scroll->content->anchoredPosition.y, t == "vertical" ? 20 : 20 - (-60), 1e-3f);
    }
}

}  // namespace

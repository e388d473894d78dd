// Touch buttons: which ones the character's state shows, and the wiring that
// the active character owns.

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/game_manager.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

class TouchButtons : public ::testing::Test {
protected:
    void SetUp() override {
        auto ps = std::make_unique<ProjectSettings>();
        ps->mobileDebug = true;
        settings = runtime.assets().add("settings/touch.json", std::move(ps));
        P::Scene& scene = runtime.newEmptyScene();
        P::SceneObject* uiObject = scene.createObject("Interface");
        ui = uiObject->addComponent<UIManager>();
        for (int i = 0; i < 15; ++i) {
            P::SceneObject* b = scene.createObject("Button " + std::to_string(i), &uiObject->transform());
            ui->uiButtons[static_cast<std::size_t>(i)] = b->addComponent<P::Button>();
        }
        P::SceneObject* c = scene.newDetachedObject("Character");
        controller = c->addComponent<Controller>();
        controller->projectSettings = settings;
        inventory = c->addComponent<InventoryManager>();
        scene.attach({c});
        controller->UIManager = ui;
        P::SceneObject* w = scene.createObject("Rifle");
        weapon = w->addComponent<WeaponController>();
    }
    std::string shown() const {
        std::string s;
        for (const auto& b : ui->uiButtons) s += b->object().activeSelf() ? '1' : '.';
        return s;
    }
    void manage() { UIHelper::ManageUIButtons(controller, inventory, ui, false); }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Ref<ProjectSettings> settings;
    UIManager* ui = nullptr;
    Controller* controller = nullptr;
    InventoryManager* inventory = nullptr;
    WeaponController* weapon = nullptr;
};

TEST_F(TouchButtons, VisibilityFollowsTheCharactersState) {
    // Bare hands, no weapon: movement buttons, view mode, pause and inventory; the pick-up
    // button (11) keeps its state.
    manage();
    EXPECT_EQ(shown(), "..1...111111...");
    // A rifle in hand among several items.
    inventory->WeaponController = weapon;
    inventory->allWeaponsCount = 3;
    inventory->slots[0].weaponSlotInGame.push_back({&weapon->object(), false, {}});
    manage();
    EXPECT_EQ(shown(), "111111111111.11");
    // Top-down: no aim and no crouch.
    controller->TypeOfCamera = CharacterHelper::CameraType::TopDown;
    manage();
    EXPECT_EQ(shown(), ".111111.1111.11");
    controller->TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    // A grenade: no reload, no drop; one attack with one fire mode: no attack-type button.
    weapon->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Grenade;
    weapon->Attacks[0].BulletsSettings[1].Active = false;
    manage();
    EXPECT_EQ(shown(), "1.1..1111111.11");
    // The wheel open: only the inventory button stays (and pick-up keeps its state).
    inventory->inventoryIsOpened = true;
    manage();
    EXPECT_EQ(shown(), "..........11...");
    // Paused: nothing but pick-up.
    inventory->inventoryIsOpened = false;
    controller->isPause = true;
    manage();
    EXPECT_EQ(shown(), "...........1...");
    // A switched-off action hides its button.
    controller->isPause = false;
    settings->ButtonsActivityStatuses[2] = false;
    manage();
    EXPECT_EQ(shown()[8], '.');
    // Not a touch device: everything the table governs hides.
    settings->mobileDebug = false;
    manage();
    EXPECT_EQ(shown(), "...........1...");
}

TEST_F(TouchButtons, PauseButtonTogglesOnceHoweverManyCharactersWiredIt) {
    P::Scene& scene = *runtime.scene();
    P::SceneObject* gmObject = scene.newDetachedObject("Game Manager");
    auto* gm = gmObject->addComponent<GameManager>();
    gm->projectSettings = settings;
    scene.attach({gmObject});
    // Three characters wire the shared interface.
    for (int i = 0; i < 3; ++i) UIHelper::SetMobileButtons(controller, gm);
    ui->uiButtons[9]->onClick.invoke();
    EXPECT_TRUE(gm->isPause);
    EXPECT_EQ(ui->uiButtons[9]->onClick.listenerCount(), 1u);
    EXPECT_EQ(ui->uiButtons[12]->onClick.listenerCount(), 1u);
}

}  // namespace

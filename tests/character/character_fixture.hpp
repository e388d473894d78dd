#pragma once
// A small level for the playable character: a floor, a game manager with a
// bare interface, and the demo soldier (its humanoid bones, capsule, camera
// child and the demo animation controller), spawned the way a level spawns it.

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/physics_scene/physics.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Halvenmark::Fennick::Scripts::Testing {

namespace P = Halvenmark::Fennick::Platform;
using CameraType = CharacterHelper::CameraType;

constexpr float kDt = 1.0f / 60;

inline P::RuntimeOptions demoAssets() {
    P::RuntimeOptions o;
    o.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
    return o;
}

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::LoadError error;
        settings = runtime.assets().load<ProjectSettings>("settings/project.json", error);
        ASSERT_TRUE(settings) << error.format();
        original = runtime.assets().loadTemplate("templates/soldier.json", error);
        ASSERT_TRUE(original) << error.format();
        freshSoldier();
        scene = &runtime.newEmptyScene("character test");
        box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    }

    // An untouched copy of the demo soldier to edit and spawn, empty-handed:
    // these tests are about the character, not its weapons or kits.
    void freshSoldier() {
        P::Scene& store = runtime.assets().templateStore();
        soldier = store.copyDetached(*original);
        store.attach({soldier});
        soldier->getComponent<InventoryManager>()->slots = {};
        soldier->getComponent<InventoryManager>()->HealthKits.clear();
    }

    P::SceneObject* box(const std::string& name, P::Vec3 at, P::Vec3 size, int layer = 0) {
        P::SceneObject* o = scene->createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(at);
        o->addComponent<P::BoxCollider>()->setSize(size);
        return o;
    }

    // Spawns the soldier at `at` through a game manager; `edit` changes the
    // template's controller first. Runs the start frame and `settle` more.
    Controller* spawn(P::Vec3 at = P::Vec3(0), std::function<void(Controller&)> edit = {}, int settle = 12) {
        if (edit) edit(*soldier->getComponent<Controller>());
        P::Scene& store = runtime.assets().templateStore();
        P::SceneObject* ui = interfaceTemplate;
        if (!ui) {
            ui = store.newDetachedObject("Interface");
            ui->addComponent<UIManager>();
            store.attach({ui});
        }

        P::SceneObject* zoneObject = scene->createObject("Spawn");
        zoneObject->transform().setPosition(at);
        zoneObject->transform().setLocalScale({0, 1, 0});
        auto* zone = zoneObject->addComponent<SpawnZone>();

        P::SceneObject* gmObject = scene->newDetachedObject("Game Manager");
        gm = gmObject->addComponent<GameManager>();
        gm->projectSettings = settings;
        gm->UIManager = ui->getComponent<UIManager>();
        gm->Characters.push_back({soldier, zone});
        scene->attach({gmObject});
        step();
        EXPECT_EQ(gm->controllers.size(), 1u);
        if (gm->controllers.empty()) return nullptr;
        Controller* c = gm->controllers[0].get();
        step(settle);
        return c;
    }

    // Removes the character and its game manager (for tests that spawn several in turn).
    void despawn(Controller* c) {
        if (c) scene->destroy(&c->object());
        if (gm) scene->destroy(&gm->object());
        if (P::SceneObject* zone = scene->find("Spawn")) scene->destroy(zone);
        step();
        gm = nullptr;
    }

    // A weapon in the character's hand (its own object), taken and able to aim:
    // the hands hold it and it has an aiming stance.
    WeaponController* giveWeapon(Controller& c) {
        P::SceneObject* w = scene->createObject("Weapon", &c.transform());
        auto* weapon = w->addComponent<WeaponController>();
        weapon->Controller = &c;
        weapon->WeaponInfos[0].RightAimPosition = P::Vec3(0.1f, 0.3f, 0.3f);
        weapon->CurrentWeaponInfo = weapon->WeaponInfos;
        weapon->CanUseAimIK = true;
        c.WeaponManager->WeaponController = weapon;
        c.WeaponManager->currentWeapon = w;
        c.WeaponManager->hasAnyWeapon = true;
        if (c.anim) c.anim->setBool("HasWeaponTaken", true);
        return weapon;
    }

    // The rig root as its own object with the rig's own placement switched
    // off, so tests can aim the camera independently of the body.
    P::Transform& detachedRig(Controller& c) {
        P::SceneObject* rig = scene->createObject("Rig");
        c.CameraController->MainCamera = &rig->transform();
        stopRig(c);
        return rig->transform();
    }

    // Switches the camera rig off, for tests that turn the upper body themselves
    // (the rig would turn it toward its own aim point as well).
    static void stopRig(Controller& c) { c.CameraController->setEnabled(false); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(kDt);
            runtime.input().beginFrame();
        }
    }
    void hold(P::KeyCode k) { runtime.input().setKey(k, true); }
    void release(P::KeyCode k) { runtime.input().setKey(k, false); }
    // Down in one frame, up in the next.
    void tap(P::KeyCode k) {
        hold(k);
        step();
        release(k);
        step();
    }
    bool logged(const std::string& text, P::LogLevel level) { return runtime.log().contains(text, level); }

    P::Runtime runtime{demoAssets()};
    P::Scene* scene = nullptr;
    ProjectSettings* settings = nullptr;
    P::SceneObject* original = nullptr;
    P::SceneObject* soldier = nullptr;
    P::SceneObject* interfaceTemplate = nullptr;  // the interface to spawn with; none: a bare one
    GameManager* gm = nullptr;
};

inline float yawOf(const P::Transform& t) { return P::wrap180(t.eulerAngles().y); }

}  // namespace Halvenmark::Fennick::Scripts::Testing

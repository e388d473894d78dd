#pragma once
// Crowds of armed demo soldiers for benchmarks: the soldier template armed
// with demo weapons, and a game manager that spawns a copy of it at each of
// a list of places, then runs the frames in which everyone takes a weapon.

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Testing {

namespace P = Halvenmark::Fennick::Platform;
namespace S = Halvenmark::Fennick::Scripts;

// Slot contents: demo weapon names ("rifle", "pistol", ...), slot by slot.
using Loadout = std::vector<std::vector<std::string>>;

class ArmedSoldiers {
public:
    static constexpr float kDt = 1.0f / 60;

    // A runtime on the demo assets with the soldier carrying `loadout` (in first person if asked).
    ArmedSoldiers(const Loadout& loadout, bool firstPerson) {
        P::RuntimeOptions options;
        options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
        runtime = std::make_unique<P::Runtime>(options);
        P::AssetDatabase& assets = runtime->assets();
        P::LoadError error;
        settings_ = assets.load<S::ProjectSettings>("settings/project.json", error);
        P::SceneObject* original = assets.loadTemplate("templates/soldier.json", error);
        if (!settings_ || !original) return;
        P::Scene& store = assets.templateStore();
        soldier_ = store.copyDetached(*original);
        store.attach({soldier_});
        auto* inventory = soldier_->getComponent<S::InventoryManager>();
        inventory->slots = {};
        for (std::size_t s = 0; s < loadout.size(); ++s) {
            auto& entries = inventory->slots[s].weaponSlotInInspector;
            entries.clear();
            for (const std::string& name : loadout[s]) {
                S::WeaponsHelper::WeaponSlotInInventory entry;
                entry.weapon = assets.loadTemplate("templates/weapons/" + name + ".json", error);
                entries.push_back(entry);
            }
        }
        if (firstPerson) {
            auto* c = soldier_->getComponent<S::Controller>();
            c->CameraParameters.activeTP = c->CameraParameters.activeTD = false;
        }
        P::SceneObject* ui = store.newDetachedObject("Interface");
        ui_ = ui->addComponent<S::UIManager>();
        store.attach({ui});
        scene = &runtime->newEmptyScene("soldiers");
    }

    // A solid box in the scene.
    P::SceneObject* block(const std::string& name, const P::Vec3& at, const P::Vec3& size) {
        P::SceneObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        o->addComponent<P::BoxCollider>()->setSize(size);
        return o;
    }

    // A soldier at each place, facing +z; after four seconds all have taken a weapon.
    void spawn(const std::vector<P::Vec3>& places) {
        if (!soldier_) return;
        P::SceneObject* gmObject = scene->newDetachedObject("Game Manager");
        auto* gm = gmObject->addComponent<S::GameManager>();
        gm->projectSettings = settings_;
        gm->UIManager = ui_;
        for (const P::Vec3& at : places) {
            P::SceneObject* zone = scene->createObject("Spawn");
            zone->transform().setPosition(at);
            zone->transform().setLocalScale({0, 1, 0});
            gm->Characters.push_back({soldier_, zone->addComponent<S::SpawnZone>()});
        }
        scene->attach({gmObject});
        for (int f = 0; f < 240; ++f) frame();
        for (const auto& c : gm->controllers)
            if (c) soldiers.push_back(c.get());
    }

    // All `count` soldiers are there, the first with a weapon in hand.
    bool ready(int count) const {
        return static_cast<int>(soldiers.size()) == count && soldiers[0]->WeaponManager &&
               soldiers[0]->WeaponManager->weaponInHand();
    }
    void frame() {
        runtime->frame(kDt);
        runtime->input().beginFrame();
    }

    std::unique_ptr<P::Runtime> runtime;
    P::Scene* scene = nullptr;
    std::vector<S::Controller*> soldiers;

private:
    S::ProjectSettings* settings_ = nullptr;
    P::SceneObject* soldier_ = nullptr;
    S::UIManager* ui_ = nullptr;
};

}  // namespace Halvenmark::Fennick::Testing

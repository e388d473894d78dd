#pragma once
// The demo soldier with a loadout of demo weapons, spawned on a floor through
// a game manager, and the small tools weapon tests share: waiting for the
// weapon to be taken, targets with surfaces, counting shots, tracers and marks.

#include "character/character_fixture.hpp"
#include "character/body_part_collider.hpp"
#include "character/surface.hpp"
#include "projectiles/flying_projectile.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts::Testing {

// Slot contents: "fist" for bare hands, else a demo weapon ("rifle", "pistol", ...).
using Loadout = std::vector<std::vector<std::string>>;

class WeaponTest : public CharacterTest {
protected:
    // Spawns the soldier carrying `loadout`; `edit` changes the template's controller first.
    Controller* armed(const Loadout& loadout, std::function<void(Controller&)> edit = {}) {
        auto* inventory = soldier->getComponent<InventoryManager>();
        inventory->slots = {};
        for (std::size_t s = 0; s < loadout.size() && s < 8; ++s) {
            auto& entries = inventory->slots[s].weaponSlotInInspector;
            entries.clear();
            for (const std::string& name : loadout[s]) {
                WeaponsHelper::WeaponSlotInInventory entry;
                if (name == "fist") entry.fistAttack = true;
                else entry.weapon = weaponTemplate(name);
                entries.push_back(entry);
            }
        }
        c = spawn(P::Vec3(0), std::move(edit), 1);
        return c;
    }

    // A demo weapon template (loaded once into the template store), or one made by `madeTemplate`.
    P::SceneObject* weaponTemplate(const std::string& name) {
        if (auto it = made.find(name); it != made.end()) return it->second;
        P::LoadError error;
        P::SceneObject* t = runtime.assets().loadTemplate("templates/weapons/" + name + ".json", error);
        EXPECT_TRUE(t) << error.format();
        return t;
    }

    // A copy of demo weapon `base` in the template store, changed by `edit`, armed as `name`.
    P::SceneObject* madeTemplate(const std::string& name, const std::string& base,
                                 const std::function<void(WeaponController&)>& edit) {
        P::Scene& store = runtime.assets().templateStore();
        P::SceneObject* copy = store.copyDetached(*weaponTemplate(base));
        copy->setName(name);
        store.attach({copy});
        edit(*copy->getComponent<WeaponController>());
        made[name] = copy;
        return copy;
    }
    // A grenade weapon carrying no grenades (usable never).
    P::SceneObject* emptyGrenade() {
        return madeTemplate("grenade", "pistol", [](WeaponController& w) {
            w.Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Grenade;
            w.Attacks[0].curAmmo = w.Attacks[0].inventoryAmmo = 0;
        });
    }
    // Spawns with the demo interface (the inventory wheel, the heads-up display).
    void withDemoInterface() {
        P::LoadError error;
        interfaceTemplate = runtime.assets().loadTemplate("ui/interface.json", error);
        ASSERT_TRUE(interfaceTemplate) << error.format();
    }

    // First person: the shot follows the camera exactly.
    static void firstPerson(Controller& t) {
        t.CameraParameters.activeTP = false;
        t.CameraParameters.activeTD = false;
    }

    WeaponController* weapon() const { return c && c->WeaponManager ? c->WeaponManager->weaponInHand() : nullptr; }
    WeaponsHelper::Attack& attack() const { return *weapon()->currentAttackRecord(); }

    // Steps until the weapon in hand may attack, the hands hold it and the
    // take clip has given way (at most `limit` frames).
    bool waitTaken(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            WeaponController* w = weapon();
            if (w && w->canAttack && c->anim->getBool("HasWeaponTaken") && c->WeaponManager->hasWeaponTaken &&
                !w->weaponLayersIn("Take Weapon"))
                return true;
            stepDt(1);
        }
        return false;
    }

    // A box `distance` ahead of the camera, on `layer`, with the demo surface `material` (none: no surface).
    P::SceneObject* targetAhead(float distance, const std::string& material = "concrete", int layer = 0,
                                P::Vec3 size = P::Vec3(1.5f, 1.5f, 0.2f)) {
        const P::Transform& cam = *c->cameraTransform();
        P::SceneObject* o = box("Target", cam.position() + cam.forward() * distance, size, layer);
        o->transform().setRotation(P::lookRotation(cam.forward()));
        if (!material.empty()) {
            P::LoadError error;
            auto* surface = o->addComponent<Surface>();
            surface->Material = runtime.assets().load<SurfaceParameters>("surfaces/" + material + ".json", error);
            EXPECT_TRUE(surface->Material) << error.format();
            surface->onCreate();  // added after creation: take the material's values now
        }
        return o;
    }

    // Objects of the scene whose name is `name` and that are not being destroyed.
    int count(const std::string& name, const P::Transform* under = nullptr) const {
        int n = 0;
        for (const auto& o : scene->objects())
            if (o->name() == name && !o->isDestroyPending() && (!under || o->transform().isChildOf(*under))) ++n;
        return n;
    }
    int tracers() const { return count("Tracer"); }

    // Frames of `dt` seconds; the sounds that start are kept in `heard`.
    void stepDt(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(dt);
            runtime.input().beginFrame();
            for (const auto& s : P::AudioEngine::of(runtime).takeStarted()) heard.push_back(s.clip);
        }
    }
    // Frames (counted from 0) in which a shot left the weapon: its magazine went down.
    std::vector<int> shotFrames(WeaponsHelper::Attack& attack, int frames, float dt = kDt) {
        std::vector<int> out;
        float ammo = attack.curAmmo;
        for (int f = 0; f < frames; ++f) {
            stepDt(1, dt);
            if (attack.curAmmo < ammo) out.push_back(f);
            ammo = attack.curAmmo;
        }
        return out;
    }
    // Stepping and key taps that also keep the sounds that start.
    void step(int n = 1) { stepDt(n); }
    void tap(P::KeyCode k) {
        hold(k);
        step();
        release(k);
        step();
    }
    int heardCount(const std::string& clip) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), clip));
    }

    std::vector<std::string> heard;
    std::map<std::string, P::SceneObject*> made;

    Controller* c = nullptr;
};

}  // namespace Halvenmark::Fennick::Scripts::Testing

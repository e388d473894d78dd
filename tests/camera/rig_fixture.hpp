#pragma once
// The camera rig on the demo soldier, spawned through a game manager on a
// floor (the character fixture's level), with helpers to read the rig.

#include "../character/character_fixture.hpp"

#include "character/view_modes.hpp"
#include "platform/render_scene/renderers.hpp"

namespace Halvenmark::Fennick::Scripts::Testing {

class RigTest : public CharacterTest {
protected:
    static CameraController& rigOf(Controller& c) { return *c.CameraController; }
    static P::Vec3 headOf(Controller& c) { return c.BodyObjects.Head->position(); }

    // Spawns the soldier in `mode` (top-down aiming or locked as asked) and lets the rig settle.
    Controller* spawnIn(CameraType mode, bool locked = false, std::function<void(Controller&)> edit = {}) {
        return spawn(P::Vec3(0), [=](Controller& t) {
            t.TypeOfCamera = mode;
            t.CameraParameters.lockCamera = locked;
            if (edit) edit(t);
        }, 60);
    }

    // A solid box that shows (a collider and a mesh renderer).
    P::SceneObject* shownBox(const std::string& name, P::Vec3 at, P::Vec3 size) {
        P::SceneObject* o = box(name, at, size);
        o->addComponent<P::MeshRenderer>()->size = size;
        return o;
    }
    static bool rendererShown(const P::SceneObject& o) { return o.getComponent<P::MeshRenderer>()->enabled(); }

    void axis(const std::string& name, float value) { runtime.input().setAxis(name, value); }
};

inline float rollOf(const P::Transform& t) { return P::wrap180(t.eulerAngles().z); }

}  // namespace Halvenmark::Fennick::Scripts::Testing

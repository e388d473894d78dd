#pragma once
// The character fixture's level with the demo enemy: its humanoid bones and
// hit volumes, path agent and enemy animation controller.

#include "../character/character_fixture.hpp"

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"
#include "ai/movement_behavior.hpp"
#include "character/body_part_collider.hpp"
#include "character/surface.hpp"

namespace Halvenmark::Fennick::Scripts::Testing {

// The live (not yet destroyed) objects named `name`.
inline int countNamed(P::Scene& scene, const std::string& name) {
    int n = 0;
    for (const auto& o : scene.objects()) n += o->name() == name && !o->isDestroyPending();
    return n;
}

class EnemyTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        P::LoadError error;
        enemyTemplate = runtime.assets().loadTemplate("templates/enemy.json", error);
        ASSERT_TRUE(enemyTemplate) << error.format();
    }

    // A copy of the demo enemy at `at` turned by `yaw`; `edit` changes a copy
    // of the template first.
    EnemyController* enemy(P::Vec3 at, float yaw = 0, std::function<void(EnemyController&)> edit = {}) {
        P::Scene& store = runtime.assets().templateStore();
        P::SceneObject* source = enemyTemplate;
        if (edit) {
            source = store.copyDetached(*enemyTemplate);
            store.attach({source});
            edit(*source->getComponent<EnemyController>());
        }
        P::SceneObject* o = scene->instantiate(*source, at, P::fromEuler(0, yaw, 0));
        return o ? o->getComponent<EnemyController>() : nullptr;
    }

    // A patrol path through `points` (y = 0).
    MovementBehavior* path(std::vector<MovementBehavior::Behavior> points, const std::vector<P::Vec3>& at) {
        P::SceneObject* o = scene->createObject("Path");
        auto* p = o->addComponent<MovementBehavior>();
        for (std::size_t i = 0; i < at.size(); ++i) {
            P::SceneObject* w = scene->createObject("Waypoint", &o->transform());
            w->transform().setPosition(at[i]);
            points[i].point = w;
        }
        p->points = std::move(points);
        return p;
    }

    // Frames until the enemy knows the player and the player's nav-mesh flag is up.
    void untilPerceiving() { step(140); }

    float seconds(int frames) const { return static_cast<float>(frames) * kDt; }

    P::SceneObject* enemyTemplate = nullptr;
};

}  // namespace Halvenmark::Fennick::Scripts::Testing

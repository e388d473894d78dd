// The crowd demo: a hundred copies of the soldier template that the level
// makes playable through its entries' overrides. They live as characters do;
// made active, as a game manager makes one, they walk on the input.

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/engine.hpp"

#include <gtest/gtest.h>

namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Scripts::Controller;

TEST(CrowdLevel, EveryCopyIsPlayable) {
    P::RuntimeOptions options;
    options.assetsRoot = std::string(FENNICK_SOURCE_DIR) + "/assets";
    P::Runtime runtime(options);
    auto error = runtime.loadLevel("levels/crowd.json");
    ASSERT_FALSE(error) << error->format();
    std::vector<Controller*> copies;
    std::vector<P::Vec3> start;
    for (Controller* c : runtime.scene()->findObjectsOfType<Controller>())
        if (c->object().name().rfind("Crowd ", 0) == 0) {
            copies.push_back(c);
            start.push_back(c->transform().position());
        }
    ASSERT_EQ(copies.size(), 100u);
    for (Controller* c : copies) {
        EXPECT_TRUE(c->isActiveAndEnabled()) << c->object().name();
        EXPECT_FALSE(c->ActiveCharacter);
        c->ActiveCharacter = true;
    }
    for (int frame = 0; frame < 120; ++frame) {
        runtime.input().beginFrame();
        runtime.input().setKey(P::KeyCode::W, frame >= 10);
        runtime.frame(1.0f / 60);
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_TRUE(copies[i]->isActiveAndEnabled()) << copies[i]->object().name();
        EXPECT_TRUE(copies[i]->WeaponManager && copies[i]->WeaponManager->isActiveAndEnabled());
        EXPECT_GT(glm::distance(copies[i]->transform().position(), start[i]), 0.5f) << copies[i]->object().name();
    }
    EXPECT_EQ(runtime.log().count(P::LogLevel::Error), 0);
    for (const P::LogEntry& e : runtime.log().history())
        if (e.level == P::LogLevel::Error) ADD_FAILURE() << e.message;
}

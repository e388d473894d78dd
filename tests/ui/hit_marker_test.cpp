// Hit markers on the soldier's display: where they sit for the direction of
// the damage, merging hits from about the same direction (angles wrap),
// their size by the attacker's distance, and their fade-out.

#include "../character/character_fixture.hpp"

#include "ui/hit_marker.hpp"
#include "ui/ui_manager.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts::Testing {

// Creates hit markers through the character helper for damage at chosen angles, steps the game and
// checks the markers that result. The character comes with an interface made from the real
// template, and its list of markers is what live() and clear() work on. Cases in one test share
// that character, so clear() has to run between them or a new hit could join an old marker. The
// screen size set here fixes the expected positions.
class HitMarkers : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        P::LoadError error;
        // The template is loaded before spawn(), while the character and its interface do not
        // exist yet. A failure here ends SetUp, and the test body does not run.
        interfaceTemplate = runtime.assets().loadTemplate("ui/interface.json", error);
        ASSERT_TRUE(interfaceTemplate) << error.format();
        // The centre is therefore (960, 540), from which the expected marker positions are worked
        // out.
        runtime.input().setScreenSize(1920, 1080);
        c = spawn();
        ASSERT_TRUE(c);
        stopRig(*c);  // the camera keeps looking along +z
    }
    // A point 20 units from the character, `angle` degrees right of the view.
    static P::Vec3 from(float angle) {
        // Angles run clockwise from +z, so sine goes to x and cosine to z: 0 gives (0, 0, 20) and
        // 90 gives (20, 0, 0).
        return P::Vec3(std::sin(angle * P::kDeg2Rad), 0, std::cos(angle * P::kDeg2Rad)) * 20.0f;
    }
    std::vector<HitMarker*> live() {
        std::vector<HitMarker*> out;
        // A destroyed marker can still be reachable until its frame ends, so those waiting for
        // destruction are left out, as are empty references.
        for (const P::Ref<HitMarker>& m : c->hitMarkers)
            if (m && !m->object().isDestroyPending()) out.push_back(m.get());
        return out;
    }
    void clear() {
        // live() returns a list of its own, so destroying markers does not disturb the loop. The
        // step afterwards lets the destruction finish before the next case.
        for (HitMarker* m : live()) scene->destroy(&m->object());
        c->hitMarkers.clear();
        step();
    }
    Controller* c = nullptr;
};

// With y growing upward, damage from ahead sits at the top edge (1080) and from behind at the
// bottom (0). On the circle of radius 300, 45 degrees gives 300 * 0.7071 = 212.13 on both axes
// from the centre.
TEST_F(HitMarkers, MarkersSitTowardTheDamageOnTheEdgeOrTheCircle) {
    const struct Case {
        const char* name;
        float angle;
        bool circle;
        P::Vec2 at;
    } cases[] = {
        {"from behind", 180, false, {960, 0}},
        {"from ahead", 0, false, {960, 1080}},
        {"from the right", 90, false, {1920, 540}},
        {"45 degrees right on the circle", 45, true, {960 + 212.13f, 540 + 212.13f}},
    };
    UIHelper::CharacterUI& display = c->UIManager->CharacterUI;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        display.hitIndicatorsBorder = k.circle ? UIHelper::HitIndicatorsBorder::Circle : UIHelper::HitIndicatorsBorder::Screen;
        display.circleRadius = 300;
        CharacterHelper::CreateHitMarker(*c, nullptr, from(k.angle));
        step(2);
        ASSERT_EQ(live().size(), 1u);
        const P::Vec3 p = live()[0]->transform().position();
        EXPECT_NEAR(p.x, k.at.x, 0.5f);
        EXPECT_NEAR(p.y, k.at.y, 0.5f);
        clear();
    }
}

// Hits 30 degrees apart merge and hits 60 apart do not. The last case needs wrapping: 170 and -170
// differ by 340 as plain numbers but by 20 around the circle.
TEST_F(HitMarkers, HitsFromAboutTheSameDirectionShareAMarker) {
    const struct Case {
        const char* name;
        float first, second;
        std::size_t markers;
    } cases[] = {
        {"30 degrees apart", 10, 40, 1},
        {"60 degrees apart", 10, 70, 2},
        {"across the back, 20 degrees apart", 170, -170, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharacterHelper::CreateHitMarker(*c, nullptr, from(k.first));
        step(2);
        CharacterHelper::CreateHitMarker(*c, nullptr, from(k.second));
        step(2);
        EXPECT_EQ(live().size(), k.markers);
        clear();
    }
}

TEST_F(HitMarkers, SizeFollowsTheAttackersDistanceAndMarkersFadeAway) {
    P::Transform& nearEnemy = scene->createObject("Enemy")->transform();
    nearEnemy.setPosition({0, 0, 5});
    CharacterHelper::CreateHitMarker(*c, &nearEnemy, from(0));
    step(2);
    ASSERT_EQ(live().size(), 1u);
    EXPECT_NEAR(live()[0]->transform().localScale().x, 1.5f, 1e-4f);
    HitMarker* marker = live()[0];
    // This reference turns empty once the object is gone. The plain `marker` pointer must not be
    // used after the fade.
    P::Ref<P::SceneObject> object = &marker->object();
    const float scale = [&] {
        // At 120 degrees from the first hit this one cannot merge, so it adds a second marker,
        // which is the last in the list.
        CharacterHelper::CreateHitMarker(*c, nullptr, from(120));  // an explosion: the template's scale
        step(2);
        return live().back()->transform().localScale().x;
    }();
    EXPECT_EQ(live().size(), 2u);
    P::TextureImage* image = marker->image.get();
    ASSERT_TRUE(image);
    EXPECT_FLOAT_EQ(image->color.a, 0) << "transparent at first";
    // The first marker has lived four steps by now, two of them inside the lambda above, and is
    // still transparent; these six make ten.
    step(6);
    EXPECT_FLOAT_EQ(image->color.a, 1) << "shown after 0.1 s";
    EXPECT_NE(scale, 1.5f);
    // Steps through 2.5 s and 240 spare frames, so the check does not depend on the exact frame in
    // which the fade ends.
    step(static_cast<int>(2.5f / kDt) + 240);
    EXPECT_FALSE(object) << "faded and destroyed";
    EXPECT_TRUE(live().empty());
    EXPECT_TRUE(c->hitMarkers.empty());
}

TEST_F(HitMarkers, ACharacterWithoutAnInterfaceGetsNone) {
    c->UIManager = nullptr;
    const std::size_t before = scene->objects().size();
    CharacterHelper::CreateHitMarker(*c, nullptr, from(0));
    step();
    EXPECT_TRUE(c->hitMarkers.empty());
    // Compared with "at most" because the step may remove objects; what must not happen is a
    // marker being added.
    EXPECT_LE(scene->objects().size(), before);
}

}  // namespace Halvenmark::Fennick::Scripts::Testing

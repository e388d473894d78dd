// Top-down: locked stick aim that keeps the last direction pushed, the aim
// point under the cursor picture's middle, and hiding the objects that stand
// between head and lens (restored one a frame, dropped once destroyed, all
// shown again by the third-person probe).

#include "rig_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

TEST_F(RigTest, LockedStickAimKeepsTheLastDirectionPushed) {
    Controller* c = spawnIn(CameraType::TopDown, true);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    const float h = c->defaultHeight;
    ASSERT_GT(h, 0) << "the hips height has been measured";
    const struct {
        float x, y;
        P::Vec2 direction;
    } sequence[] = {
        {1, 0, {1, 0}},                  // pushed right
        {0, 0, {1, 0}},                  // released: still right
        {0.05f, 0.05f, {1, 0}},          // a touch below the threshold changes nothing
        {0, -1, {0, -1}},                // pulled back
        {0.6f, 0.6f, {0.7071f, 0.7071f}},
        {0, 0, {0.7071f, 0.7071f}},
    };
    for (const auto& s : sequence) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        axis("Gamepad 3rd axis", s.x);
        axis("Gamepad 4th axis", s.y);
        step(3);
        EXPECT_TRUE(r.useGamepad);
        EXPECT_NEAR(r.LastGamepadAxis.x, s.direction.x, 1e-3f);
        EXPECT_NEAR(r.LastGamepadAxis.y, s.direction.y, 1e-3f);
        const P::Vec3 at = c->transform().position(), aim = r.BodyLookAt->position();
        EXPECT_NEAR(aim.x - at.x, 5 * s.direction.x, 1e-2f);
        EXPECT_NEAR(aim.z - at.z, 5 * s.direction.y, 1e-2f);
        EXPECT_NEAR(aim.y, r.floorHeight + h, 1e-3f);
    }
}

TEST_F(RigTest, LockedMouseAimTakesTheMiddleOfTheCursorPicture) {
    auto* texture = runtime.assets().add("ui/test_cursor.png", std::make_unique<P::Texture>());
    texture->setPixels(64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 255));
    auto* picture = runtime.assets().add("ui/test_cursor.sprite.json", std::make_unique<P::Sprite>());
    picture->texture = texture;
    const struct {
        const char* what;
        P::Sprite* cursor;
        P::Vec2 shift;  // from the mouse position to the aimed screen point
    } cases[] = {{"system cursor", nullptr, {0, 0}}, {"64 x 32 picture", picture, {32, -16}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        freshSoldier();
        Controller* c =
            spawnIn(CameraType::TopDown, true, [&](Controller& t) { t.CameraParameters.CursorImage = k.cursor; });
        ASSERT_TRUE(c);
        CameraController& r = rigOf(*c);
        ASSERT_FALSE(r.useGamepad);
        const P::Vec2 mouse(700, 300);
        runtime.input().setMousePosition(mouse);
        step();
        const P::Vec3 seen = r.Camera->worldToScreenPoint(r.LastMousePosition);
        EXPECT_NEAR(seen.x, mouse.x + k.shift.x, 0.05f);
        EXPECT_NEAR(seen.y, mouse.y + k.shift.y, 0.05f);
        EXPECT_NEAR(seen.z, r.cameraDistanse, 1e-3f);
        // The aim point heads there without overshooting.
        for (int i = 0; i < 30; ++i) step();
        EXPECT_LT(glm::distance(r.BodyLookAt->position(), r.LastMousePosition), 1e-3f);
        despawn(c);
    }
}

TEST_F(RigTest, ObjectsBetweenHeadAndLensAreHiddenAndShownAgain) {
    Controller* c = spawnIn(CameraType::TopDown);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    ASSERT_FALSE(c->CameraParameters.lockCamera);
    auto between = [&] { return (headOf(*c) + r.transform().position()) * 0.5f; };
    const P::Vec3 away(30, 0.5f, 30);
    auto listed = [&](std::initializer_list<const P::SceneObject*> objects) {
        std::vector<const P::SceneObject*> now;
        for (const auto& o : r.disabledObjects) now.push_back(o.get());
        return now == std::vector<const P::SceneObject*>(objects);
    };

    P::SceneObject* a = shownBox("Occluder A", between(), {1, 1, 1});
    step();
    EXPECT_FALSE(rendererShown(*a));
    EXPECT_TRUE(listed({a}));

    P::SceneObject* b = shownBox("Occluder B", between(), {1, 1, 1});
    a->transform().setPosition(away);
    step();
    EXPECT_FALSE(rendererShown(*b));
    EXPECT_TRUE(rendererShown(*a)) << "no longer in the way";
    EXPECT_TRUE(listed({b}));

    // A destroyed occluder leaves the list without being touched.
    scene->destroy(b);
    step(3);
    EXPECT_TRUE(listed({}));

    // Two in the list; only one comes back per frame.
    P::SceneObject* d = shownBox("Occluder D", between(), {1, 1, 1});
    step();
    P::SceneObject* e = shownBox("Occluder E", between() + P::Vec3(0, 0.2f, 0), {1.2f, 1.2f, 1.2f});
    d->transform().setPosition(away);
    r.disabledObjects.insert(r.disabledObjects.begin(), a);  // hidden earlier, out of the way now
    a->getComponent<P::MeshRenderer>()->setEnabled(false);
    step();
    EXPECT_TRUE(rendererShown(*a));
    EXPECT_FALSE(rendererShown(*d)) << "one a frame";
    step();
    EXPECT_TRUE(rendererShown(*d));
    EXPECT_FALSE(rendererShown(*e));
    EXPECT_TRUE(listed({e}));

    // The third-person probe shows everything hidden at once.
    ViewModes::SwitchCamera(CameraType::TopDown, CameraType::ThirdPerson, *c);
    ASSERT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    e->transform().setPosition(away);
    step();
    EXPECT_TRUE(rendererShown(*e));
    EXPECT_TRUE(r.disabledObjects.empty());
}

}  // namespace

// General helpers: angle maths, near-plane corners, random identifiers,
// clip overrides, culling masks, object, canvas and marker construction,
// material blend set-ups, button recolouring and the touch-button wiring.

#include "platform/render_scene/lines.hpp"
#include "platform/render_scene/renderers.hpp"
#include "platform/ui/event_system.hpp"
#include "session/helper.hpp"
#include "session/project_settings.hpp"
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

// Length of one 60 Hz frame in seconds. The tests advance the runtime by hand with it, so nothing
// here depends on real time.
constexpr float kDt = 1.0f / 60;

TEST(GeneralHelpers, AnglesAndDirections) {
    // ClampAngle takes whole turns off before it clamps, and keeps the sign: 725 becomes 5, and
    // -1000 becomes -280, which the lower bound lifts to -40. Wrapping into 0..360 would turn
    // -1000 into 80 instead. Exactly 360 is not wrapped, as the last row shows with limits wide
    // enough to let it through.
    struct Clamp {
        float angle, min, max, expected;
    };
    for (Clamp c : {Clamp{-370, -40, 80, -10}, Clamp{725, -40, 80, 5}, Clamp{30, -40, 80, 30}, Clamp{100, -40, 80, 80},
                    Clamp{-1000, -40, 80, -40}, Clamp{360, -400, 400, 360}})
        EXPECT_FLOAT_EQ(Helper::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;

    struct Between {
        P::Vec3 a, b;
        float expected;
    };
    // The angle is signed and measured around the vertical axis: +z to +x is 90 and the reverse is
    // -90. Height is ignored, so (0, 5, 1) points the same way as (0, 0, 1). A zero vector on
    // either side yields 0 rather than NaN, and opposite directions yield +180, not -180.
    const Between cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90}, {{1, 0, 0}, {0, 0, 1}, -90}, {{0, 0, 1}, {0, 0, -1}, 180},
        {{-1, 0, -1}, {-1, 0, 1}, 90}, {{0, 0, 1}, {0, 5, 1}, 0}, {{0, 0, 0}, {1, 0, 0}, 0}, {{1, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Between& c : cases) EXPECT_NEAR(Helper::AngleBetween(c.a, c.b), c.expected, 1e-3);

    P::Runtime runtime{P::RuntimeOptions{}};
    P::SceneObject* o = runtime.newEmptyScene().createObject("Aim");
    // Yaw 350 lies just across the 0/360 seam, so a plain subtraction would report 350 where the
    // short way round is -10.
    o->transform().setEulerAngles({10, 350, 0});
    P::Vec2 diff = Helper::AngleBetween(P::Vec3(0, 0, 1), o->transform());
    EXPECT_NEAR(diff.x, 10, 1e-3);   // pitch: from 0 to 10
    EXPECT_NEAR(diff.y, -10, 1e-3);  // yaw: from 0 to -10 across the seam

    // The vector is (cos, sin) of the angle, so 90 degrees gives (0, 1). The tolerance is needed
    // because a float cosine of a right angle is not exactly zero.
    P::Vec2 d = Helper::DegreeToVector2(90);
    EXPECT_NEAR(d.x, 0, 1e-6);
    EXPECT_NEAR(d.y, 1, 1e-6);
    EXPECT_NEAR(Helper::RadianToVector2(P::kPi).x, -1, 1e-6);
}

TEST(GeneralHelpers, NearPointsAreTheNearPlaneCornersMovedToAPoint) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::SceneObject* o = runtime.newEmptyScene().createObject("Camera");
    auto* cam = o->addComponent<P::Camera>();
    cam->nearClipPlane = 0.5f;
    cam->fieldOfView = 90;
    // A fixed aspect keeps the expected corners independent of any window size: the half width is
    // twice the half height.
    cam->aspectOverride = 2;
    o->transform().setEulerAngles({0, 90, 0});  // looking along +x, right is -z
    Helper::ClipPlanePoints p = Helper::NearPoints({1, 2, 3}, *cam);
    // h = 0.5 * tan(45) = 0.5, w = 1; ahead of (1, 2, 3) by 0.5 along +x.
    auto near = [](P::Vec3 a, P::Vec3 b) { return glm::length(a - b) < 1e-4f; };
    // Worked through: x = 1 + 0.5 ahead, y = 2 + 0.5 up, and z = 3 - 1 because right is -z here.
    // The other corners only flip the signs of the y and z offsets.
    EXPECT_TRUE(near(p.UpperRight, {1.5f, 2.5f, 2}));
    EXPECT_TRUE(near(p.UpperLeft, {1.5f, 2.5f, 4}));
    EXPECT_TRUE(near(p.LowerRight, {1.5f, 1.5f, 2}));
    EXPECT_TRUE(near(p.LowerLeft, {1.5f, 1.5f, 4}));
}

TEST(GeneralHelpers, RandomStringsUseLowerCaseLettersAndDigitsFromTheScenesSource) {
    // Two generators with the same seed. The string must come from the generator passed in and
    // from nothing else, or the two 20-character results below would differ.
    P::Random random(7), again(7);
    std::string s = Helper::GenerateRandomString(random, 20);
    ASSERT_EQ(s.size(), 20u);
    for (char c : s) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    EXPECT_EQ(s, Helper::GenerateRandomString(again, 20));
    // Over many draws every one of the 36 characters shows up.
    std::map<char, int> seen;
    // 5000 draws give each character about 139 hits on average, so a missing one means the range
    // is wrong, not bad luck. The fixed seed also makes the result the same on every run.
    for (char c : Helper::GenerateRandomString(random, 5000)) ++seen[c];
    EXPECT_EQ(seen.size(), 36u);
    EXPECT_TRUE(Helper::GenerateRandomString(random, 0).empty());
}

TEST(GeneralHelpers, ClipOverridesAreIndexedByClipName) {
    // Builds a named clip and hands it out as a pointer to const, the type the override entries
    // are given below.
    auto clip = [](const char* name) {
        auto c = std::make_shared<P::Clip>();
        c->name = name;
        return std::shared_ptr<const P::Clip>(c);
    };
    auto idle = clip("Idle"), run = clip("Run"), sprint = clip("Sprint"), aim = clip("Aim");
    // The argument is the capacity, which stays apart from size(): four places are asked for here,
    // while size() is 3 after the three adds.
    Helper::AnimationClipOverrides overrides(4);
    EXPECT_EQ(overrides.capacity(), 4);
    overrides.add({"Idle", idle, nullptr});
    overrides.add({"Run", run, sprint});
    overrides.add({"Run", run, aim});  // only the first of a name counts
    // Indexing returns the replacement, not the original clip. Null therefore has two meanings
    // that a caller can't tell apart here: an entry without a replacement (Idle) and a name that
    // was never added (Jump).
    EXPECT_EQ(overrides["Run"], sprint);
    EXPECT_EQ(overrides["Idle"], nullptr);
    EXPECT_EQ(overrides["Jump"], nullptr);
    overrides.set("Idle", aim);
    EXPECT_EQ(overrides["Idle"], aim);
    // Setting an unknown name reports false and must not append an entry, which is why the size is
    // still 3 on the next line.
    EXPECT_FALSE(overrides.set("Jump", aim));
    ASSERT_EQ(overrides.size(), 3);
    // The duplicate stays in the list in the order it was added. Lookup merely passes over it, so
    // anything that walks pairs() will meet "Run" twice.
    EXPECT_EQ(overrides.pairs()[2].replacement, aim);
    EXPECT_EQ(overrides.pairs()[1].replacement, sprint);
}

TEST(GeneralHelpers, CullingMaskEditsByLayerNameAndMask) {
    P::Runtime runtime{P::RuntimeOptions{}};
    auto* cam = runtime.newEmptyScene().createObject("Camera")->addComponent<P::Camera>();
    // Starting from an empty mask lets each expectation name the exact bits rather than test
    // single ones.
    cam->cullingMask = 0;
    Helper::CameraExtensions::LayerCullingShow(*cam, "Character");
    Helper::CameraExtensions::LayerCullingShow(*cam, "Head");
    // Showing the second layer must add its bit and keep the first. Hiding "Character" then leaves
    // bit 11, so that bit belongs to "Head" and bit 8 to "Character".
    EXPECT_EQ(cam->cullingMask, (1 << 8) | (1 << 11));
    Helper::CameraExtensions::LayerCullingHide(*cam, "Character");
    // A name that matches no layer must leave the mask as it is, for showing as well as for
    // hiding.
    Helper::CameraExtensions::LayerCullingShow(*cam, "No Such Layer");
    Helper::CameraExtensions::LayerCullingHide(*cam, "No Such Layer");
    EXPECT_EQ(cam->cullingMask, 1 << 11);
    // The overload taking a mask can edit several layers at once: bits 1 and 2 join bit 11, then
    // 11 and 2 are removed together, which leaves bit 1.
    Helper::CameraExtensions::LayerCullingShow(*cam, (1 << 1) | (1 << 2));
    Helper::CameraExtensions::LayerCullingHide(*cam, (1 << 11) | (1 << 2));
    EXPECT_EQ(cam->cullingMask, 1 << 1);
}

class HelperSceneTest : public ::testing::Test {
protected:
    // The runtime has to be declared before the scene, because members are initialised in
    // declaration order and the scene reference is obtained from it. GoogleTest builds a new
    // fixture for each test, so no objects carry over.
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene("helpers");
};

TEST_F(HelperSceneTest, CanvasesAndInterfaceElementsAreBuiltUnderTheirParent) {
    P::SceneObject* enemy = scene.createObject("Enemy");
    P::SceneObject* canvas = Helper::NewCanvas("Blip Canvas", &enemy->transform());
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->name(), "Blip Canvas");
    EXPECT_EQ(canvas->transform().parent(), &enemy->transform());
    // The canvas needs the rectangle kind of transform, not the plain one, since interface
    // elements are laid out beneath it.
    EXPECT_TRUE(dynamic_cast<P::RectangleTransform*>(&canvas->transform()));
    ASSERT_TRUE(canvas->getComponent<P::Canvas>());
    EXPECT_EQ(canvas->getComponent<P::Canvas>()->renderMode, P::CanvasMode::WorldSpace);
    EXPECT_TRUE(canvas->getComponent<P::GraphicRaycaster>());

    P::SceneObject* target = Helper::NewUIElement("Target", &canvas->transform(), {10, 20}, {70, 70}, {1, 1, 1});
    ASSERT_TRUE(target);
    // The cast is unchecked, so it relies on NewUIElement having created the object with a
    // rectangle transform.
    auto& r = static_cast<P::RectangleTransform&>(target->transform());
    EXPECT_EQ(r.anchoredPosition, P::Vec2(10, 20));
    EXPECT_EQ(r.size(), P::Vec2(70, 70));
    EXPECT_EQ(target->layer(), 5);
    EXPECT_EQ(target->transform().parent(), &canvas->transform());
    // Without a parent no canvas is made and null comes back, so callers have to check the result
    // before they use it.
    EXPECT_EQ(Helper::NewCanvas("Orphan", nullptr), nullptr);
}

TEST_F(HelperSceneTest, MarkersAreHiddenFadedPrimitivesThatKeepTheirRendererWhenAsked) {
    // CreateObjects has to be a template to accept this local type, and it reaches the ten
    // references by member name. Renaming one here, or in any type passed to it, stops the call
    // from compiling.
    struct Targets {
        P::Ref<P::Transform> RightObject, LeftObject, RightAimObject, LeftAimObject, RightCrouchObject,
            LeftCrouchObject, RightWallObject, LeftWallObject, RightElbowObject, LeftElbowObject;
    };
    // The last two fields say whether a renderer component remains, not whether anything is
    // visible: every renderer that stays is disabled. With adjusment on, all ten keep theirs even
    // though hide is set; with both off, only the two hand objects do; with hide alone, none does.
    struct Case {
        bool adjusment, hide;
        bool handsShown, othersShown;
    };
    for (Case c : {Case{true, true, true, true}, Case{false, false, true, false}, Case{false, true, false, false}}) {
        P::SceneObject* weapon = scene.createObject("Weapon");
        Targets t;
        Helper::CreateObjects(t, &weapon->transform(), c.adjusment, c.hide, 5, 0);
        runtime.frame(kDt);  // renderers that go leave at the end of the frame
        // The order carries meaning for the checks below: indices 0 and 1 are the hands, which
        // follow handsShown, and 8 and 9 are the elbows, which are spheres where the rest are
        // boxes.
        const std::pair<P::Ref<P::Transform>*, const char*> all[] = {
            {&t.RightObject, "Right Hand Object"},       {&t.LeftObject, "Left Hand Object"},
            {&t.RightAimObject, "Right Aim Object"},     {&t.LeftAimObject, "Left Aim Object"},
            {&t.RightCrouchObject, "Right Crouch Object"}, {&t.LeftCrouchObject, "Left Crouch Object"},
            {&t.RightWallObject, "Right Hand Wall Object"}, {&t.LeftWallObject, "Left Hand Wall Object"},
            {&t.RightElbowObject, "Right Elbow Object"}, {&t.LeftElbowObject, "Left Elbow Object"}};
        for (std::size_t i = 0; i < std::size(all); ++i) {
            P::Transform* m = all[i].first->get();
            ASSERT_TRUE(m) << all[i].second;
            P::SceneObject& o = m->object();
            EXPECT_EQ(o.name(), all[i].second);
            EXPECT_EQ(m->parent(), &weapon->transform());
            EXPECT_TRUE(o.hideInHierarchy());
            EXPECT_EQ(o.layer(), P::layerFromName("Character"));
            EXPECT_EQ(m->localScale(), P::Vec3(0.05f));
            auto* renderer = o.getComponent<P::MeshRenderer>();
            EXPECT_EQ(renderer != nullptr, i < 2 ? c.handsShown : c.othersShown) << o.name();
            // A marker without a renderer has already been checked in full, and the lines below
            // would dereference null.
            if (!renderer) continue;
            EXPECT_FALSE(renderer->enabled());
            EXPECT_EQ(renderer->shape, i >= 8 ? P::MeshShape::Sphere : P::MeshShape::Box);
            ASSERT_TRUE(renderer->material);
            EXPECT_EQ(renderer->material->color.a, 0);
            // This is the same source blend value that the Fade row expects in
            // StandardMaterialBlendSetUps.
            EXPECT_EQ(renderer->material->getInt("_SrcBlend"), 5) << "faded";
        }
        // Colours are compared only in this case because it is the one where all ten markers keep
        // a renderer, and the lambda dereferences it unchecked. The alpha of 0 in each expected
        // colour comes from the fading.
        if (c.adjusment) {
            auto colour = [&](P::Ref<P::Transform>& r) {
                return r->object().getComponent<P::MeshRenderer>()->material->color;
            };
            EXPECT_EQ(colour(t.RightObject), (P::Color{1, 0, 0, 0}));
            EXPECT_EQ(colour(t.LeftAimObject), (P::Color{0, 0, 1, 0}));
            EXPECT_EQ(colour(t.RightCrouchObject), (P::Color{1, 0, 1, 0}));
            EXPECT_EQ(colour(t.LeftElbowObject), (P::Color{0, 1, 0, 0}));
        }
    }
}

TEST(GeneralHelpers, StandardMaterialBlendSetUps) {
    using B = Helper::ChangeShaderMode::BlendMode;
    struct Case {
        B mode;
        int src, dst, zWrite;
        bool alphaTest, alphaBlend, premultiply;
        int queue;
    };
    // At most one of the three keywords is on in a row, so every switch must also turn the others
    // off. Going from Fade to Transparent, for instance, has to drop _ALPHABLEND_ON as it sets
    // _ALPHAPREMULTIPLY_ON, and the source blend moves from 5 to 1 while the queue stays at 3000.
    const Case cases[] = {{B::Opaque, 1, 0, 1, false, false, false, -1},
                          {B::Cutout, 1, 0, 1, true, false, false, 2450},
                          {B::Fade, 5, 10, 0, false, true, false, 3000},
                          {B::Transparent, 1, 10, 0, false, false, true, 3000}};
    P::Material m;
    // Each mode from the one before, so stale keywords would show.
    for (const Case& c : cases) {
        Helper::ChangeShaderMode::ChangeRenderMode(m, c.mode);
        EXPECT_EQ(m.getInt("_SrcBlend"), c.src);
        EXPECT_EQ(m.getInt("_DstBlend"), c.dst);
        EXPECT_EQ(m.getInt("_ZWrite"), c.zWrite);
        EXPECT_EQ(m.isKeywordEnabled("_ALPHATEST_ON"), c.alphaTest);
        EXPECT_EQ(m.isKeywordEnabled("_ALPHABLEND_ON"), c.alphaBlend);
        EXPECT_EQ(m.isKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.premultiply);
        EXPECT_EQ(m.renderQueue, c.queue);
    }
    // The colour goes in with alpha 1 and comes out with alpha 0. NewMaterial keeps the red, green
    // and blue given but always starts invisible and in the Fade set-up, so a caller who wants to
    // see it must raise the alpha.
    auto faded = Helper::NewMaterial({0.2f, 0.4f, 0.6f, 1});
    EXPECT_EQ(faded->shader, "Standard");
    EXPECT_EQ(faded->color, (P::Color{0.2f, 0.4f, 0.6f, 0}));
    EXPECT_TRUE(faded->isKeywordEnabled("_ALPHABLEND_ON"));
}

TEST_F(HelperSceneTest, GrenadePathLineIsAddedDisabled) {
    P::SceneObject* hand = scene.createObject("Hand");
    // The asset store takes ownership through the unique_ptr. The raw pointer returned is only for
    // comparing and passing on.
    P::Material* trail = runtime.assets().add("materials/trail.json", std::make_unique<P::Material>());
    P::Ref<P::LineRenderer> line;
    // The result arrives twice, in the reference passed in and as the return value, and both must
    // name the same component. It is added to the object given, not to a new child, as the name
    // check shows.
    P::LineRenderer* made = Helper::SetLineRenderer(line, *hand, trail);
    ASSERT_TRUE(made);
    EXPECT_EQ(line.get(), made);
    EXPECT_EQ(made->object().name(), "Hand");
    EXPECT_FALSE(made->enabled());
    EXPECT_FLOAT_EQ(made->widthMultiplier, 0.1f);
    EXPECT_EQ(made->positionCount(), 50);
    EXPECT_EQ(made->material.get(), trail);
    EXPECT_FALSE(made->castShadows);
    EXPECT_FALSE(made->receiveShadows);
    EXPECT_FLOAT_EQ(made->startWidth, 0.5f);
    EXPECT_FLOAT_EQ(made->endWidth, 1);
}

TEST_F(HelperSceneTest, ButtonRecolouringFollowsTheTransition) {
    P::Sprite* normal = runtime.assets().add("ui/normal.json", std::make_unique<P::Sprite>());
    P::Sprite* hot = runtime.assets().add("ui/hot.json", std::make_unique<P::Sprite>());
    // Makes a button whose image starts with the normal sprite and whose colours are left at their
    // defaults, so any change seen later comes from the call under test.
    auto makeButton = [&](P::SelectableTransition t) {
        P::SceneObject* o = P::createInterfaceObject(scene, "Button");
        auto* img = o->addComponent<P::SpriteImage>();
        img->sprite = normal;
        auto* b = o->addComponent<P::Button>();
        b->transition = t;
        return b;
    };
    P::Button* swap = makeButton(P::SelectableTransition::SpriteSwap);
    // Both a colour and a sprite are passed each time, and the transition decides which one is
    // used: SpriteSwap takes the sprite and leaves the colours white, ColorTint takes the colour
    // and leaves the sprite, and None ignores both.
    Helper::ChangeButtonColor(*swap, P::Color::red(), hot);
    EXPECT_EQ(swap->image()->sprite.get(), hot);
    EXPECT_EQ(swap->colors.normalColor, P::Color::white());
    Helper::ChangeButtonColor(*swap, P::Color::red(), nullptr);
    EXPECT_EQ(swap->image()->sprite.get(), hot) << "no sprite given: the image keeps its own";
    P::Button* tint = makeButton(P::SelectableTransition::ColorTint);
    Helper::ChangeButtonColor(*tint, P::Color::red(), hot);
    EXPECT_EQ(tint->colors.normalColor, P::Color::red());
    EXPECT_EQ(tint->image()->sprite.get(), normal);
    P::Button* plain = makeButton(P::SelectableTransition::None);
    Helper::ChangeButtonColor(*plain, P::Color::red(), hot);
    EXPECT_EQ(plain->colors.normalColor, P::Color::white());
    EXPECT_EQ(plain->image()->sprite.get(), normal);

    // Wheel slots: their own highlighted look, or the normal look captured for them.
    auto* ui = scene.createObject("Interface")->addComponent<UIManager>();
    auto& wheel = ui->CharacterUI.Inventory;
    // Slot 2 holds the tinting button and slot 3 the swapping one, so each call by slot number
    // goes down a different branch.
    wheel.WeaponsButtons[2] = tint;
    wheel.WeaponsButtons[3] = swap;
    // Blue appears nowhere else on this button, so finding it after "norm" proves that the colour
    // came from the slot's stored value and not from what the button had before.
    wheel.normButtonsColors[2] = P::Color::blue();
    wheel.normButtonsSprites[3] = normal;
    tint->colors.highlightedColor = P::Color::green();
    swap->spriteState.highlightedSprite = hot;
    Helper::ChangeButtonColor(*ui, 2, "highlight");
    Helper::ChangeButtonColor(*ui, 3, "highlight");
    EXPECT_EQ(tint->colors.normalColor, P::Color::green());
    EXPECT_EQ(swap->image()->sprite.get(), hot);
    Helper::ChangeButtonColor(*ui, 2, "norm");
    Helper::ChangeButtonColor(*ui, 3, "norm");
    EXPECT_EQ(tint->colors.normalColor, P::Color::blue());
    EXPECT_EQ(swap->image()->sprite.get(), normal);
    // These two calls have no expectation after them. They pass by returning, as a slot without a
    // button and an index beyond the wheel must both be ignored.
    Helper::ChangeButtonColor(*ui, 5, "norm");  // unassigned slot
    Helper::ChangeButtonColor(*ui, 8, "norm");  // not a slot
}

TEST_F(HelperSceneTest, EnableAllParentsActivatesTheWholeChain) {
    P::SceneObject* rootObject = scene.createObject("Root");
    P::SceneObject* middle = scene.createObject("Middle", &rootObject->transform());
    P::SceneObject* leaf = scene.createObject("Leaf", &middle->transform());
    P::SceneObject* sibling = scene.createObject("Sibling", &rootObject->transform());
    // Each object is switched off on its own, so the leaf can be active in the hierarchy only if
    // it, the middle object and the root have all been switched on again.
    for (P::SceneObject* o : {rootObject, middle, leaf, sibling}) o->setActive(false);
    Helper::EnableAllParents(*leaf);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_TRUE(rootObject->activeSelf());
    // Only the ancestors are walked: other children of an activated parent keep their own state.
    EXPECT_FALSE(sibling->activeSelf());
}

// ---- Touch buttons ----------------------------------------------------------------------------

// Stand-ins for the inventory and the character: they log the operations the buttons call.
struct FakeInventory : P::Component {
    std::vector<std::string> calls;
    // Set while the inventory button is held in press mode. It is a plain flag, so it leaves no
    // trace in the call log.
    bool pressedUIInventoryButton = false;
    void UIAim() { calls.push_back("UIAim"); }
    void UIReload() { calls.push_back("UIReload"); }
    void UIChangeAttackType() { calls.push_back("UIChangeAttackType"); }
    // The argument is logged too, so the test can tell that the button asks for the next weapon to
    // be taken.
    void DropWeapon(bool takeNext) { calls.push_back(takeNext ? "DropWeapon(true)" : "DropWeapon(false)"); }
    void UIAttack() { calls.push_back("UIAttack"); }
    void UIEndAttack() { calls.push_back("UIEndAttack"); }
    void UIInventory() { calls.push_back("UIInventory"); }
    void UIPickUp() { calls.push_back("UIPickUp"); }
    void WeaponDown() { calls.push_back("WeaponDown"); }
    void WeaponUp() { calls.push_back("WeaponUp"); }
};

struct FakeCharacter : P::Component {
    // The wiring finds the press or click choice for sprint, crouch and inventory through this
    // reference, so it must be set before AddButtonsEvents runs.
    P::Ref<ProjectSettings> projectSettings;
    std::vector<std::string> calls;
    void ChangeCameraType() { calls.push_back("ChangeCameraType"); }
    void Jump() { calls.push_back("Jump"); }
    // to_string turns the bool into an integer, which is why the expected logs read
    // "Sprint(1,click)" and not "Sprint(true,click)".
    void Sprint(bool on, const std::string& how) { calls.push_back("Sprint(" + std::to_string(on) + "," + how + ")"); }
    void Crouch(bool on, const std::string& how) { calls.push_back("Crouch(" + std::to_string(on) + "," + how + ")"); }
};

// Fifteen buttons in one row, each with a click listener that records its index. After wiring, an
// index in that record shows that the button kept its earlier listener. Tests either invoke
// onClick directly or send real touches through the runtime.
class TouchButtonsTest : public HelperSceneTest {
protected:
    void SetUp() override {
        settings = runtime.assets().add("settings/project.json", std::make_unique<ProjectSettings>());
        character.projectSettings = settings;
        P::SceneObject* canvas = P::createInterfaceObject(scene, "Canvas");
        canvas->addComponent<P::Canvas>();
        canvas->addComponent<P::GraphicRaycaster>();
        canvas->addComponent<P::EventSystem>();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            P::SceneObject* o = P::createInterfaceObject(scene, "Touch " + std::to_string(i), &canvas->transform());
            auto& r = static_cast<P::RectangleTransform&>(o->transform());
            // Anchoring to the corner makes the anchored position equal to the touch coordinates
            // used in pressAndRelease. Button 5 is at x = 50 + 80 * 5 = 450, and a width of 60 at
            // a spacing of 80 keeps neighbours from overlapping.
            r.anchorMin = r.anchorMax = {0, 0};
            r.anchoredPosition = {50.0f + 80.0f * static_cast<float>(i), 50};
            r.sizeDelta = {60, 60};
            o->addComponent<P::SpriteImage>();
            buttons[i] = o->addComponent<P::Button>();
            buttons[i]->onClick.addListener([this, i] { old.push_back(static_cast<int>(i)); });
        }
    }
    // What a press-and-release on a trigger button calls.
    void pressAndRelease(std::size_t index) {
        P::Vec2 at(50.0f + 80.0f * static_cast<float>(index), 50);
        // Press and release each get a frame of their own, with the same touch id so that they
        // count as one finger.
        for (auto phase : {P::TouchPhase::Began, P::TouchPhase::Ended}) {
            runtime.input().beginFrame();
            runtime.input().addTouch({1, at, {0, 0}, phase});
            runtime.frame(kDt);
        }
    }

    ProjectSettings* settings = nullptr;
    FakeInventory inventory;
    FakeCharacter character;
    std::array<P::Ref<P::Button>, 15> buttons;
    std::vector<int> old;  // clicks heard by the listeners the buttons had before
};

TEST_F(TouchButtonsTest, ClickButtonsReplaceTheirListenersWithTheirAction) {
    Helper::AddButtonsEvents(buttons, &inventory, &character);
    // Invoking in index order makes the logs show the mapping as well. The fifteen buttons give
    // eight inventory calls, four character calls and three old listeners, so each one answers
    // exactly once.
    for (auto& b : buttons) b->onClick.invoke();
    EXPECT_EQ(inventory.calls, (std::vector<std::string>{"UIAim", "UIReload", "UIChangeAttackType", "DropWeapon(true)",
                                                         "UIInventory", "UIPickUp", "WeaponDown", "WeaponUp"}));
    EXPECT_EQ(character.calls,
              (std::vector<std::string>{"ChangeCameraType", "Sprint(1,click)", "Crouch(1,click)", "Jump"}));
    // Attack (5) keeps its click listeners and gets a trigger; pause (9) and switch (12) are not touched here.
    EXPECT_EQ(old, (std::vector<int>{5, 9, 12}));
    EXPECT_FALSE(buttons[0]->getComponent<P::EventTrigger>());

    inventory.calls.clear();
    pressAndRelease(5);
    EXPECT_EQ(inventory.calls, (std::vector<std::string>{"UIAttack", "UIEndAttack"}));
    const auto& entries = buttons[5]->getComponent<P::EventTrigger>()->triggers;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].eventID, P::EventTriggerType::PointerDown);
    EXPECT_EQ(entries[1].eventID, P::EventTriggerType::PointerUp);
}

TEST_F(TouchButtonsTest, PressModesUseTriggersAndRewiringReplacesTheEntries) {
    // Set before the wiring, which chooses between a click listener and a trigger from these
    // flags.
    settings->PressSprintButton = true;
    settings->PressCrouchButton = true;
    settings->PressInventoryButton = true;
    Helper::AddButtonsEvents(buttons, &inventory, &character);
    Helper::AddButtonsEvents(buttons, &inventory, &character);  // a second character start
    // A doubled wiring would log every call twice here, whereas one press must give a single call
    // with 1 and its release a single call with 0.
    pressAndRelease(6);
    pressAndRelease(7);
    EXPECT_EQ(character.calls, (std::vector<std::string>{"Sprint(1,press)", "Sprint(0,press)", "Crouch(1,press)",
                                                         "Crouch(0,press)"}));
    EXPECT_EQ(old, (std::vector<int>{6, 7})) << "trigger buttons keep their click listeners";

    runtime.input().beginFrame();
    // Button 10 is at x = 50 + 80 * 10 = 850. The two phases are sent by hand instead of through
    // pressAndRelease so that the flag can be read while the finger is still down.
    runtime.input().addTouch({2, {50.0f + 800, 50}, {0, 0}, P::TouchPhase::Began});
    runtime.frame(kDt);
    EXPECT_TRUE(inventory.pressedUIInventoryButton);
    runtime.input().beginFrame();
    runtime.input().addTouch({2, {50.0f + 800, 50}, {0, 0}, P::TouchPhase::Ended});
    runtime.frame(kDt);
    EXPECT_FALSE(inventory.pressedUIInventoryButton);
    EXPECT_EQ(buttons[10]->getComponent<P::EventTrigger>()->triggers.size(), 2u);

    // Any other trigger type gets its two entries without reactions.
    Helper::addEventTriger(buttons[6]->object(), &inventory, &character, "Wave");
    character.calls.clear();
    pressAndRelease(6);
    EXPECT_TRUE(character.calls.empty());
    EXPECT_EQ(buttons[6]->getComponent<P::EventTrigger>()->triggers.size(), 2u);
}

TEST_F(TouchButtonsTest, ReactionsOutliveNeitherTheInventoryNorTheCharacter) {
    // Held by pointer so that it can be destroyed while the buttons and their listeners live on.
    auto gone = std::make_unique<FakeInventory>();
    buttons[3] = nullptr;  // unassigned buttons are skipped
    // The cast gives the null pointer a type, which the template needs to deduce the character's
    // class. Wiring has to cope with a missing character, and with it missing settings.
    Helper::AddButtonsEvents(buttons, gone.get(), static_cast<FakeCharacter*>(nullptr));
    gone.reset();
    for (auto& b : buttons)
        if (b) b->onClick.invoke();
    pressAndRelease(5);
    // The first three entries come from the direct invocations and the last from the touch, since
    // a press and release also counts as a click. The other buttons stay silent: their old
    // listeners were replaced, and the new ones have no object left to call.
    EXPECT_EQ(old, (std::vector<int>{5, 9, 12, 5})) << "only the old click listener of the attack button answers";
}

}  // namespace

// Level flow: the main menu's start, level exits, adverts on every second
// scene start, the loading indicators and the small widgets.

#include "levelflow/interface_widgets.hpp"
#include "levelflow/interstitial_ads.hpp"
#include "levelflow/loading_indicators.hpp"
#include "levelflow/scene_flow.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::TempAssets;

namespace {

// The frame length for tests where elapsed time does not matter, and the starting value of the
// fixture's dt.
constexpr float kDt = 1.0f / 60;

// Holds a runtime with default options and one empty scene, so these tests build their objects in
// code and need no asset files.
class LevelFlow : public ::testing::Test {
protected:
    // The scene pointer refers to the scene just made and is meant for tests that do not load
    // another. The build scenes are only names to resolve against, and none of these files exists.
    void SetUp() override {
        scene = &runtime.newEmptyScene("flow");
        runtime.app().setBuildScenes({"levels/menu.json", "levels/demo.json", "levels/yard.json"});
    }
    // Pass a parent for objects that must be found as children, such as a button's icon.
    P::SceneObject* ui(const std::string& name, P::Transform* parent = nullptr) {
        return P::createInterfaceObject(*scene, name, parent);
    }
    // dt is read on every call, so a test sets it before stepping to choose how much time each
    // frame covers.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) runtime.frame(dt);
    }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    float dt = kDt;
};

}  // namespace

// ---- Scenes -----------------------------------------------------------------------------------

TEST_F(LevelFlow, OnlyThePlayersObjectLoadsTheNextLevel) {
    // The trigger callback is called directly with a collider, so no physics step or frame is
    // needed.
    auto* exit = scene->createObject("Exit")->addComponent<LevelManagerSc>();
    exit->gidileceklevel = "yard";
    for (const char* tag : {"Untagged", "Enemy", "Grenade"}) {
        P::SceneObject* o = scene->createObject(std::string("Visitor ") + tag);
        o->setTag(tag);
        exit->onTriggerEnter(*o->addComponent<P::BoxCollider>());
    }
    // Checked before the player enters, so a request made by any of the three other tags would
    // show up here.
    EXPECT_FALSE(runtime.app().takeRequest().valid);
    // Any spawned character carries the tag, an inactive one too.
    P::SceneObject* player = scene->createObject("Scout");
    player->setTag("Player");
    exit->onTriggerEnter(*player->addComponent<P::BoxCollider>());
    EXPECT_EQ(runtime.app().takeRequest().path, "levels/yard.json");
}

TEST(SceneLoading, AnEmptyOrUnknownSceneNameIsReportedAndTheSceneStays) {
    TempAssets assets("flow");
    assets.write("levels/menu.json", R"({"objects": [{"name": "Menu", "components": [
        {"type": "MenuManagerSc", "fields": {"gidilecekLevel": ""}}]}]})");
    P::Runtime runtime(assets.options());
    ASSERT_FALSE(runtime.loadLevel("levels/menu.json"));
    // The menu's own load is already counted, so later checks compare against this number and not
    // against zero.
    const int loads = runtime.sceneLoads();
    auto* menu = runtime.scene()->find("Menu")->getComponent<MenuManagerSc>();
    // No build scenes are set in this test, so "nowhere" matches nothing, and the empty name is
    // refused as well.
    for (const char* name : {"", "nowhere"}) {
        menu->gidilecekLevel = name;
        menu->OyunaBasla();
        // Gives a wrongly made request the chance to be carried out. Without this frame the load
        // count could not change and the check below would prove nothing.
        runtime.frame(kDt);
        EXPECT_EQ(runtime.sceneLoads(), loads) << name;
        EXPECT_EQ(runtime.scene()->name(), "menu");
    }
    // One error for each of the two names.
    EXPECT_EQ(runtime.log().count(P::LogLevel::Error), 2);
}

TEST(InterstitialAdverts, EverySecondSceneStartAsksAndTheCountResetsEitherWay) {
    TempAssets assets("flow");
    assets.write("levels/menu.json", R"({"objects": [{"name": "Adverts", "components": [
        {"type": "InterstitialAds", "fields": {"androidId": "1234567"}}]}]})");
    // Readiness decides only whether an advert is shown. The rhythm of asking has to be the same
    // in both passes.
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "ready" : "not ready");
        P::RuntimeOptions options = assets.options();
        options.advertsReady = ready;
        // The count of starts belongs to the runtime, so a new one per pass begins again at zero.
        P::Runtime runtime(options);
        std::vector<int> shownAfter;
        std::vector<bool> asked;
        for (int start = 1; start <= 4; ++start) {
            // Each load replaces the scene and its InterstitialAds component, so the count must
            // outlive the component to reach two.
            ASSERT_FALSE(runtime.loadLevel("levels/menu.json"));
            runtime.frame(kDt);
            bool askedNow = false;
            // Taking the requests also empties the list, so a question asked at start 2 is not
            // seen again at start 3. Requests of other kinds are ignored.
            for (const auto& r : runtime.headlessAdverts().takeRequests()) askedNow = askedNow || r.kind == "isReady";
            asked.push_back(askedNow);
            // A running total, not a figure per start: with adverts ready it goes 0, 1, 1, 2.
            shownAfter.push_back(runtime.headlessAdverts().shown());
        }
        EXPECT_EQ(asked, (std::vector<bool>{false, true, false, true}));
        EXPECT_EQ(shownAfter, ready ? std::vector<int>({0, 1, 1, 2}) : std::vector<int>({0, 0, 0, 0}));
        // Start 4 was an asking start, so the count is back at zero even when no advert could be
        // shown.
        EXPECT_EQ(InterstitialAds::olumSayisi(runtime), 0);
    }
    // A new run counts from 0: the first start shows nothing.
    P::Runtime fresh(assets.options());
    EXPECT_EQ(InterstitialAds::olumSayisi(fresh), 0);
}

TEST(InterstitialAdverts, TheLevelCanSayItsAdvertsAreReady) {
    TempAssets assets("flow");
    assets.write("levels/menu.json", R"({"settings": {"adverts": {"ready": true}}, "objects": [{"name": "Adverts",
        "components": [{"type": "InterstitialAds", "fields": {"androidId": "1234567"}}]}]})");
    assets.write("levels/plain.json", R"({"objects": [{"name": "Adverts",
        "components": [{"type": "InterstitialAds", "fields": {"androidId": "1234567"}}]}]})");
    P::Runtime runtime(assets.options());
    // The order matters. The level that declares itself ready comes second, on an asking start,
    // and a plain level comes fourth, which shows that the setting does not carry over to later
    // levels.
    for (const char* level : {"levels/plain.json", "levels/menu.json", "levels/plain.json", "levels/plain.json"}) {
        ASSERT_FALSE(runtime.loadLevel(level));
        runtime.frame(kDt);
    }
    // Starts 2 (ready by the level) and 4 (not ready) asked; only the first was shown.
    EXPECT_EQ(runtime.headlessAdverts().shown(), 1);
}

// ---- Loading indicators -----------------------------------------------------------------------

TEST(LoadingIndicators, PercentagesRoundHalvesToEvenInSinglePrecision) {
    // 12.5 goes down to 12 and 13.5 up to 14, the even neighbour each time. 0.015f lies slightly
    // below 0.015, so a double product would be just under 1.5 and give 1, while the float product
    // is exactly 1.5 and gives 2. Negative values pass through, NaN reads as 0, and huge values
    // stop at 1000000000.
    const std::pair<float, const char*> cases[] = {
        {0.456f, "46%"}, {0.125f, "12%"}, {0.135f, "14%"}, {1.0f, "100%"}, {0.005f, "0%"}, {0.015f, "2%"},
        {0.0f, "0%"}, {-0.5f, "-50%"}, {std::numeric_limits<float>::quiet_NaN(), "0%"}, {1e30f, "1000000000%"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(SliderValuePass::Percentage(value), text) << value;
}

TEST_F(LevelFlow, TheRingNeverShowsMoreThanFullAndStartsAgain) {
    P::SceneObject* o = ui("Ring");
    auto* image = o->addComponent<P::SpriteImage>();
    auto* ring = o->addComponent<CircleSlider>();
    auto* label = ui("Percent", &o->transform())->addComponent<P::TextLabel>();
    ring->progress = label;
    ring->speed = 1;
    // With speed 1 each frame adds 0.3, so the fourth one is the first to pass 1.
    dt = 0.3f;
    std::vector<std::string> texts;
    std::vector<float> fills;
    // Text and fill are sampled after every frame because the full ring lasts for one frame only.
    for (int i = 0; i < 5; ++i) {
        step();
        texts.push_back(label->text);
        fills.push_back(image->fillAmount);
    }
    // 0.3, 0.6, 0.9, then 1.2 shows full and starts over, 0.3 again.
    EXPECT_EQ(texts, (std::vector<std::string>{"30%", "60%", "90%", "100%", "30%"}));
    EXPECT_FLOAT_EQ(fills[3], 1.0f);
    // The overshoot of 0.2 is dropped: time restarts from 0 and the fifth frame adds 0.3. Carrying
    // it over would give 0.5.
    EXPECT_NEAR(ring->time, 0.3f, 1e-5f);
}

TEST_F(LevelFlow, TheRingTruncatesItsPercentage) {
    P::SceneObject* o = ui("Ring");
    o->addComponent<P::SpriteImage>();
    auto* ring = o->addComponent<CircleSlider>();
    ring->progress = o->addComponent<P::TextLabel>();
    // One frame of one second brings the ring to 45.7 percent. It shows 45, where SliderValuePass
    // would round to 46.
    ring->speed = 0.457f;
    dt = 1;
    step();
    EXPECT_EQ(ring->progress->text, "45%");
}

TEST_F(LevelFlow, TheSliderRunsOnceToItsEndAndStops) {
    P::SceneObject* o = ui("Bar");
    auto* slider = o->addComponent<P::Slider>();
    auto* run = o->addComponent<SliderRunTo1>();
    auto* label = o->addComponent<P::TextLabel>();
    auto* pass = o->addComponent<SliderValuePass>();
    // Binds by operation name from code, as the level data does, so the label follows each value
    // the slider takes.
    ASSERT_TRUE(slider->onValueChanged.addCall(*pass, "UpdateProgress"));
    run->speed = 1;
    dt = 0.25f;
    // 0.25 is exact in binary, so four frames add up to exactly 1. That is not yet past the end,
    // and the run is still on.
    step(4);
    EXPECT_EQ(label->text, "100%");
    EXPECT_TRUE(run->b);
    step();  // 1.25: past the end
    EXPECT_FALSE(run->b);
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    // Further frames must neither move the slider nor let time build up again from its reset value
    // of 0.
    step(3);
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    EXPECT_FLOAT_EQ(run->time, 0.0f);
}

TEST_F(LevelFlow, SpinnersTurnAboutTheirForwardAxis) {
    P::SceneObject* o = ui("Spinner");
    auto* spin = o->addComponent<JustRotate>();
    dt = 0.5f;
    step(3);
    // Three frames of half a second make 1.5 seconds, so 15 degrees corresponds to a default of 10
    // degrees per second.
    EXPECT_NEAR(o->transform().localEulerAngles().z, 15.0f, 1e-3f);
    // Switching the flag off keeps the angle reached and does not turn the object back.
    spin->canRotate = false;
    step();
    EXPECT_NEAR(o->transform().localEulerAngles().z, 15.0f, 1e-3f);
}

// ---- Widgets ----------------------------------------------------------------------------------

TEST_F(LevelFlow, PressedButtonsGrowTheirIconWhilePointedAt) {
    P::SceneObject* b = ui("Button");
    b->addComponent<P::Button>();
    auto* pressed = b->addComponent<PressedBtn>();
    // The icon is recognised as a child of the button, so it is parented before the first frame
    // runs.
    P::Transform& icon = ui("Icon", &b->transform())->transform();
    P::SceneObject* bare = ui("Bare");
    bare->addComponent<P::Button>();
    auto* bareButton = bare->addComponent<PressedBtn>();
    step();
    pressed->onPointerEnter({});
    EXPECT_FLOAT_EQ(icon.localScale().x, 1.2f);
    pressed->onPointerExit({});
    EXPECT_FLOAT_EQ(icon.localScale().x, 1.0f);
    // Pressing grows the icon as well, from the normal size that the exit restored.
    pressed->onPointerDown({});
    EXPECT_FLOAT_EQ(icon.localScale().y, 1.2f);
    // Without children there is no icon to change.
    bareButton->onPointerDown({});
    EXPECT_FALSE(bareButton->myIcon);
    // The button's own transform is not scaled in place of the absent icon.
    EXPECT_FLOAT_EQ(bare->transform().localScale().x, 1.0f);
}

namespace {
// A 10 x 10 frame texture: a 2-pixel opaque border around a transparent middle,
// and a transparent corner pixel at (0, 0).
std::vector<std::uint8_t> framePixels() {
    // Every byte starts at 255, which makes all pixels opaque white. Only alpha bytes are cleared
    // afterwards.
    std::vector<std::uint8_t> rgba(10 * 10 * 4, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Columns and rows 2 to 7 form the transparent 6 x 6 middle, leaving two opaque pixels
            // on each side.
            const bool middle = x >= 2 && x < 8 && y >= 2 && y < 8;
            // Four bytes per pixel, row by row, with alpha last: pixel (2, 2) has its alpha at (2
            // * 10 + 2) * 4 + 3 = 91.
            if (middle || (x == 0 && y == 0)) rgba[static_cast<std::size_t>((y * 10 + x) * 4 + 3)] = 0;
        }
    return rgba;
}
}  // namespace

TEST_F(LevelFlow, TheAlphaMaskTakesHitsOnOpaquePixelsOnly) {
    auto* texture = runtime.assets().add("ui/frame.png", std::make_unique<P::Texture>());
    texture->setPixels(10, 10, framePixels());
    auto* sprite = runtime.assets().add("ui/frame.sprite", std::make_unique<P::Sprite>());
    sprite->texture = texture;
    // Matches the two opaque pixels of the texture, so slicing keeps the border at its size and
    // stretches only the transparent middle.
    sprite->border = P::Vec4(2, 2, 2, 2);
    P::SceneObject* root = ui("Canvas");
    root->addComponent<P::Canvas>();
    P::SceneObject* o = ui("Frame", &root->transform());
    auto& rt = static_cast<P::RectangleTransform&>(o->transform());
    // With both anchors on one point the size comes from sizeDelta alone, and the zero pivot makes
    // the rectangle run from (0, 0) to (100, 100). The test points can then be read directly as
    // positions inside it.
    rt.anchorMin = rt.anchorMax = P::Vec2(0);
    rt.pivot = P::Vec2(0);
    rt.sizeDelta = P::Vec2(100, 100);
    auto* image = o->addComponent<P::SpriteImage>();
    image->sprite = sprite;
    image->type = P::ImageType::Sliced;
    auto* mask = o->addComponent<RaycastMask>();
    step();
    // Works out the rectangles before the mask is asked about points within them.
    P::Canvas::updateLayout(*scene);
    const std::pair<P::Vec2, bool> cases[] = {
        {{0.5f, 0.5f}, false},   // the transparent corner pixel
        {{1.5f, 50}, true},      // the left border
        {{50, 50}, false},       // the stretched transparent middle
        {{99.9f, 98.5f}, true},  // the top-right border
        {{100, 100}, true},      // the far corner reads the sprite's last pixel, not past it
    };
    for (const auto& [point, hit] : cases) EXPECT_EQ(mask->IsRaycastLocationValid(point, nullptr), hit) << point.x;
    // A simple image maps the whole sprite onto the rectangle.
    image->type = P::ImageType::Simple;
    EXPECT_FALSE(mask->IsRaycastLocationValid({50, 50}, nullptr));
    // This point tells the two modes apart. Simple mapping scales 10 of 100 to pixel column 1,
    // which is opaque, while in the sliced image x = 10 already lies beyond the border in the
    // transparent middle.
    EXPECT_TRUE(mask->IsRaycastLocationValid({10, 50}, nullptr));
}

TEST_F(LevelFlow, AnAlphaMaskOverATextureWithoutPixelsRemovesItself) {
    // setPixels is not called on this texture, so there is no alpha for the mask to read.
    auto* texture = runtime.assets().add("ui/gpu_only.png", std::make_unique<P::Texture>());
    auto* sprite = runtime.assets().add("ui/gpu_only.sprite", std::make_unique<P::Sprite>());
    sprite->texture = texture;
    P::SceneObject* o = ui("Image");
    o->addComponent<P::SpriteImage>()->sprite = sprite;
    auto* mask = o->addComponent<RaycastMask>();
    step();
    // Until it is gone the mask refuses hits.
    EXPECT_FALSE(mask->IsRaycastLocationValid({50, 50}, nullptr));
    step();
    // Looked up again through the object, since the mask pointer must not be used once the
    // component has been removed.
    EXPECT_EQ(o->getComponent<RaycastMask>(), nullptr);
}

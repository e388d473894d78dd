// Pointer events: which element takes a pointer, clicks, enter and exit,
// hit-test filters, masks, transitions and the pointer-over-interface test.

#include "ui_fixture.hpp"

namespace Halvenmark::Fennick::Platform::Testing {
namespace {

using EventSystemTest = InterfaceTest;

// Below spans x -100 to 100 from the screen centre and Above -50 to 150, so x = 60 lies in both
// and x = -80 in Below alone. Each click must raise one counter only, that of the topmost button
// under the pointer.
TEST_F(EventSystemTest, ClickOnOverlappedButtonsReachesTheTopmost) {
    int below = 0, above = 0;
    button("Below", {0, 0}, {200, 100}, &below);
    button("Above", {50, 0}, {200, 100}, &above);  // later sibling: drawn on top
    click(center({60, 0}));                        // where both overlap
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    click(center({-80, 0}));  // only the lower one there
    EXPECT_EQ(below, 1);

    // A canvas with a higher sorting order is on top even when made first.
    SceneObject* popup = createInterfaceObject(*scene, "Popup");
    // Sorting order outranks creation order: this canvas is made last, yet -1 puts it under the
    // fixture's canvas, which keeps its default order.
    popup->addComponent<Canvas>()->sortingOrder = -1;
    popup->addComponent<GraphicRaycaster>();
    int onPopup = 0;
    button("Popup Button", {0, 0}, {100, 100}, &onPopup, popup);
    click(center());
    EXPECT_EQ(onPopup, 0);
    // The third click still went to the fixture's canvas; the first two had brought the sum to 2.
    EXPECT_EQ(above + below, 3);
    popup->getComponent<Canvas>()->sortingOrder = 5;
    click(center());
    EXPECT_EQ(onPopup, 1);
}

// Covering and reacting are separate: the image stops the pointer, the Button decides whether a
// click counts. Both buttons fill the same rectangle, so whatever Above lets through shows in
// Below's counter.
TEST_F(EventSystemTest, ADisabledButtonTakesNoClickButStillCoversWhatIsBelow) {
    int below = 0, above = 0;
    button("Below", {0, 0}, {200, 100}, &below);
    Button* top = button("Above", {0, 0}, {200, 100}, &above);
    top->interactable = false;
    click(center());
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(top->currentState(), SelectionState::Disabled);

    // Hidden, it lets the click through; disabled as a component, the image still covers.
    top->object().setActive(false);
    click(center());
    EXPECT_EQ(below, 1);
    top->object().setActive(true);
    // Interactable again, so that only the disabled component can be what keeps the next click
    // from counting.
    top->interactable = true;
    top->setEnabled(false);
    click(center());
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, HitTestFilterLetsATransparentCornerThrough) {
    // Alpha is 0 in the bottom-left quadrant and 255 in the others. On the 200-unit button, (-50,
    // -50) is a quarter of the way across and up, which is pixel (2, 2) of 8 x 8 and clear; (50,
    // -50) is pixel (6, 2) and opaque.
    Texture* tex = runtime.assets().add("ui/corner.png", quadrantTexture(8, {0, 255, 255, 255}));
    auto sprite = std::make_unique<Sprite>();
    sprite->texture = tex;
    Sprite* s = runtime.assets().add("ui/corner.json", std::move(sprite));
    int below = 0, above = 0;
    button("Below", {0, 0}, {200, 200}, &below);
    Button* top = button("Frame", {0, 0}, {200, 200}, &above);
    top->getComponent<SpriteImage>()->sprite = s;
    top->object().addComponent<AlphaHitFilter>();

    click(center({-50, -50}));  // the clear bottom-left quarter
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 0);
    click(center({50, -50}));
    EXPECT_EQ(above, 1);
    EXPECT_TRUE(runtime.input().isPointerOverInterface());

    // A texture that keeps no pixels cannot tell: the whole rectangle takes hits.
    auto blank = std::make_unique<Sprite>();
    blank->texture = runtime.assets().add("ui/blank.png", std::make_unique<Texture>());
    top->getComponent<SpriteImage>()->sprite = runtime.assets().add("ui/blank.json", std::move(blank));
    click(center({-50, -50}));
    EXPECT_EQ(above, 2);
    EXPECT_EQ(below, 1);
}

// The listeners write event names into one list, so the test checks the order of the events as
// well as their number.
TEST_F(EventSystemTest, TouchReleaseClicksThenLeaves) {
    int clicks = 0;
    Button* b = button("Jump", {0, 0}, {100, 100}, &clicks);
    std::vector<std::string> heard;
    auto* trigger = b->object().addComponent<EventTrigger>();
    // The init capture gives each listener its own copy of the name pointer, because it runs after
    // the loop variable is gone. `heard` is captured by reference and has to outlive the touches
    // fed below.
    for (auto [type, name] : {std::pair{EventTriggerType::PointerEnter, "enter"},
                              std::pair{EventTriggerType::PointerDown, "down"},
                              std::pair{EventTriggerType::PointerUp, "up"},
                              std::pair{EventTriggerType::PointerClick, "click"},
                              std::pair{EventTriggerType::PointerExit, "exit"}})
        trigger->addEntry(type, [&heard, n = name] { heard.push_back(n); });

    touch(3, TouchPhase::Began, center());
    EXPECT_EQ(b->currentState(), SelectionState::Pressed);
    EXPECT_EQ(events->hoveredObject(3), &b->object());
    touch(3, TouchPhase::Moved, center({10, 0}));
    // 10 units off centre is still on the button, whose half-width is 50, so the release is a
    // click. Up, click and exit all arrive in this one frame.
    touch(3, TouchPhase::Ended, center({10, 0}));
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
    EXPECT_EQ(clicks, 1) << "the finger also drives the mouse, which must not click again";
    EXPECT_EQ(b->currentState(), SelectionState::Normal);
    EXPECT_EQ(events->hoveredObject(3), nullptr);

    struct Case {
        const char* name;
        std::vector<std::pair<TouchPhase, Vec2>> steps;  // then the finger is gone
        std::vector<std::string> expected;
    };
    // None of these may click. A finger that slides off gets its exit first and its up only on
    // release; one that is cancelled or simply stops being reported gets up, then exit.
    const Case cases[] = {
        {"cancelled", {{TouchPhase::Began, center()}, {TouchPhase::Canceled, center()}}, {"enter", "down", "up", "exit"}},
        {"released elsewhere", {{TouchPhase::Began, center()}, {TouchPhase::Moved, center({300, 0})},
                                {TouchPhase::Ended, center({300, 0})}}, {"enter", "down", "exit", "up"}},
        {"lost without ending", {{TouchPhase::Began, center()}, {TouchPhase::Stationary, center()}},
         {"enter", "down", "up", "exit"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        for (auto [phase, at] : c.steps) touch(7, phase, at);
        // For the lost finger this frame brings the up and exit, since no touch is added after
        // beginFrame. The mouse is put far from the button so that it causes no enter of its own.
        mouse(center({500, 300}));  // a frame without the finger
        EXPECT_EQ(heard, c.expected) << c.name;
        EXPECT_EQ(b->currentState(), SelectionState::Normal) << c.name;
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, MasksClipHitsToTheirShape) {
    SceneObject* view = element("Viewport", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    view->addComponent<Mask>();
    int inside = 0;
    // Covers x 0 to 200 and y -40 to 40 from the view's centre, while the view ends at x = 100. A
    // click at 50 passes the mask; one at 150 is on the button but clipped.
    button("Entry", {100, 0}, {200, 80}, &inside, view);  // half of it sticks out to the right
    click(center({50, 0}));
    click(center({150, 0}));
    EXPECT_EQ(inside, 1);

    view->getComponent<Mask>()->shape = MaskShape::Circle;
    click(center({95, 0}));  // inside the circle of radius 100
    // sqrt(95 * 95 + 38 * 38) is about 102.3, just over the radius. The point is still within the
    // button's half-height of 40, so only the circle can reject it.
    click(center({95, 38}));  // beyond it, though inside the square
    EXPECT_EQ(inside, 2);
}

TEST_F(EventSystemTest, PointerOverInterfaceIsAskedPerPointer) {
    SceneObject* panel = element("Panel", nullptr, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    panel->addComponent<TextureImage>();
    SceneObject* hint = element("Hint", nullptr, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    hint->addComponent<TextureImage>()->raycastTarget = false;
    // The fixture's helpers feed one pointer per frame, so this frame is built by hand to hold the
    // mouse and two fingers at once. Touches are kept from driving the mouse, which has to stay at
    // the position set here.
    runtime.input().beginFrame();
    runtime.input().simulateMouseWithTouches = false;
    runtime.input().setMousePosition({100, 100});
    runtime.input().addTouch({1, {1000, 100}, {0, 0}, TouchPhase::Began});
    runtime.input().addTouch({2, {200, 600}, {0, 0}, TouchPhase::Began});
    frame();
    const InputState& in = runtime.input();
    EXPECT_TRUE(in.isPointerOverInterface(kMousePointerId));
    EXPECT_FALSE(in.isPointerOverInterface(1)) << "images that take no hits do not count";
    EXPECT_TRUE(in.isPointerOverInterface(2));
    EXPECT_FALSE(in.isPointerOverInterface(9)) << "no such finger this frame";
    // Without a graphic ray-caster nothing of the canvas takes pointers.
    root->getComponent<GraphicRaycaster>()->setEnabled(false);
    // No frame runs between the switch and the question, so the answer has to follow the
    // ray-caster's present state.
    EXPECT_FALSE(in.isPointerOverInterface(2));
    root->getComponent<GraphicRaycaster>()->setEnabled(true);
    events->setEnabled(false);
    EXPECT_FALSE(in.isPointerOverInterface(2)) << "the test leaves with its event system";
}

// Each colour check follows a single frame, so a change of state has to show at once and in full.
TEST_F(EventSystemTest, TransitionsShowNormalHighlightedPressedAndDisabled) {
    Button* tint = button("Tint", {-200, 0}, {100, 100});
    tint->colors.highlightedColor = {0.5f, 1, 1, 1};
    tint->colors.pressedColor = {0.25f, 1, 1, 1};
    tint->colors.disabledColor = {1, 1, 1, 0.5f};
    Button* swap = button("Swap", {200, 0}, {100, 100});
    swap->transition = SelectableTransition::SpriteSwap;
    // Empty sprites are enough here, since only their addresses are compared.
    Sprite* normal = runtime.assets().add("ui/normal.json", std::make_unique<Sprite>());
    Sprite* hot = runtime.assets().add("ui/hot.json", std::make_unique<Sprite>());
    Sprite* pressed = runtime.assets().add("ui/pressed.json", std::make_unique<Sprite>());
    swap->getComponent<SpriteImage>()->sprite = normal;
    swap->spriteState.highlightedSprite = hot;
    swap->spriteState.pressedSprite = pressed;

    Graphic* g = tint->getComponent<SpriteImage>();
    SpriteImage* img = swap->getComponent<SpriteImage>();
    mouse(center({-200, 0}));
    EXPECT_FLOAT_EQ(g->displayedColor().r, 0.5f);
    mouse(center({-200, 0}), true);
    EXPECT_FLOAT_EQ(g->displayedColor().r, 0.25f);
    mouse(center({-500, 0}));  // still held, outside: stays pressed until released
    EXPECT_FLOAT_EQ(g->displayedColor().r, 0.25f);
    // Letting go outside ends the press and leads to normal, not highlighted, as the pointer is no
    // longer over the button.
    mouse(center({-500, 0}), false);
    EXPECT_FLOAT_EQ(g->displayedColor().r, 1.0f);
    tint->interactable = false;
    frame();
    EXPECT_FLOAT_EQ(g->displayedColor().a, 0.5f);

    mouse(center({200, 0}));
    EXPECT_EQ(img->activeSprite(), hot);
    mouse(center({200, 0}), true);
    EXPECT_EQ(img->activeSprite(), pressed);
    mouse(center({200, 0}), false);
    mouse(center({0, 300}));
    EXPECT_EQ(img->activeSprite(), normal);
}

TEST_F(EventSystemTest, SliderFollowsTheDraggingPointer) {
    SceneObject* o = element("Volume", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 20});
    o->addComponent<SpriteImage>();
    auto* slider = o->addComponent<Slider>();
    std::vector<float> heard;
    slider->onValueChanged.addListener([&](float v) { heard.push_back(v); });
    mouse(center({-50, 0}), true);
    mouse(center({50, 0}));
    mouse(center({400, 0}));  // past the end: clamped
    mouse(center({400, 0}), false);
    mouse(center({-90, 0}));  // released: moving no longer drags
    // Five mouse frames make three changes: the release repeats the clamped 1.0, and the last move
    // comes after the drag has ended.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[0], 0.25f, 1e-5);
    EXPECT_NEAR(heard[1], 0.75f, 1e-5);
    EXPECT_NEAR(heard[2], 1.0f, 1e-5);
}

TEST_F(EventSystemTest, AReactionThatHidesTheInterfaceStopsTheRound) {
    int clicks = 0;
    Button* b = button("Close", {0, 0}, {100, 100}, &clicks);
    // The root also carries the event system, so this listener switches off the component that is
    // handling the click.
    b->onClick.addListener([this] { root->setActive(false); });
    click(center());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(runtime.input().isPointerOverInterface());
    // Waking the root must leave no half-finished press behind: one new press and release adds
    // exactly one click.
    root->setActive(true);
    click(center());
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform::Testing

// Lifecycle, destruction, copying and frame order of the engine core.

#include "platform/engine.hpp"
#include "platform/registration.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Halvenmark::Fennick::Platform;

namespace {

// One list shared by the components of a test, so the order of calls across different objects can
// be compared. SetUp empties it, and tests clear it again to look at a single stretch.
std::vector<std::string> calls;

// Records every lifecycle call as "name:call".
class Recorder : public Component {
public:
    std::string label;
    Ref<SceneObject> target;
    Ref<Recorder> partner;
    int counter = 0;
    // The copy tests depend on these four fields: an instantiated copy must carry over label and
    // counter, and have target and partner redirected or kept.
    FENNICK_FIELDS(label, target, partner, counter)

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame"); }
    void onPhysicsStep() override { note("step"); }
    void onLateFrame() override { note("late"); }
    void onDestroy() override { note("destroy"); }

    // The label wins over the object's name, which lets two recorders on the same object be told
    // apart in the list. It must be set before attach to show up in the create entry.
    void note(const char* what) { calls.push_back((label.empty() ? name() : label) + ":" + what); }
};

// Only a per-frame hook: the scene must not call the others.
class FrameOnly : public Component {
public:
    int frames = 0;
    void onFrame() override { ++frames; }
};

// Instantiates its prefab once, in the per-frame phase; the filled spawned reference blocks a
// second copy on later frames.
class Spawner : public Component {
public:
    Ref<SceneObject> prefab;
    Ref<SceneObject> spawned;
    FENNICK_FIELDS(prefab)
    void onFrame() override {
        if (!spawned && prefab) {
            spawned = scene()->instantiate(*prefab);
            // Logged after instantiate returns, so entries in front of it prove that the copy's
            // create and enable calls ran inside that call.
            calls.push_back("spawned");
        }
    }
};

// Two kinds of one base, for finding by a type that several kinds share.
class Shape : public Component {};
// Both kinds derive directly from Shape, so a search for Shape has to merge components of two
// concrete types.
class Round : public Shape {};
class Square : public Shape {};

// Destroys its target at once from its start or its per-frame call.
class ImmediateDestroyer : public Component {
public:
    Ref<SceneObject> target;
    // Chooses which walk the destruction interrupts: the batch of starts when true, the list of
    // per-frame calls when false.
    bool inStart = true;
    bool targetGoneAtOnce = false;
    void onStart() override {
        if (inStart) destroyTarget();
    }
    void onFrame() override {
        // The target check keeps this to one destruction, since the reference reads empty from the
        // next frame on. The start path has no such check and needs target to be set before the
        // first frame.
        if (!inStart && target) destroyTarget();
    }
    void destroyTarget() {
        // Taken while the target still exists, so that the line after the destruction can tell
        // whether a component reference empties together with the object reference.
        Ref<Recorder> rec = target->getComponent<Recorder>();
        scene()->destroyImmediate(target.get());
        targetGoneAtOnce = !target && !rec;
    }
};

}  // namespace


class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        scene = &runtime.newEmptyScene();
    }
    // Builds an object outside the scene's life: adding the recorder logs nothing until the test
    // passes the object, or its root, to attach. This lets a test set fields, labels and active
    // flags first. The false given to setParent keeps the local pose instead of the world pose.
    SceneObject* make(const std::string& name, Transform* parent = nullptr) {
        SceneObject* o = scene->newDetachedObject(name);
        if (parent) o->transform().setParent(parent, false);
        o->addComponent<Recorder>();
        return o;
    }
    void frame() { runtime.frame(1.0f / 60.0f); }

    Runtime runtime{RuntimeOptions{}};
    Scene* scene = nullptr;
};

TEST_F(SceneTest, CreationRunsParentFirstThenEnableBeforeStart) {
    SceneObject* root = make("root");
    SceneObject* child = make("child", &root->transform());
    child->addComponent<Recorder>()->label = "child2";
    scene->attach({root});
    // Create and enable come as a pair for one component before the next component is touched, and
    // both recorders of the child follow the root. It is not a round of creates followed by a
    // round of enables.
    EXPECT_EQ(calls, (std::vector<std::string>{"root:create", "root:enable", "child:create", "child:enable",
                                               "child2:create", "child2:enable"}));
    calls.clear();
    frame();
    // Starts run before the first call of the first phase, in creation order.
    std::vector<std::string> expected = {"root:start", "child:start", "child2:start"};
    // Only the first three entries are compared, because what follows the starts belongs to the
    // frame's phases, which another test covers.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), expected);
}

TEST_F(SceneTest, InactiveObjectsGetNoCallsUntilActivated) {
    SceneObject* root = make("root");
    SceneObject* child = make("child", &root->transform());
    child->setActive(false);
    scene->attach({root});
    EXPECT_EQ(calls, (std::vector<std::string>{"root:create", "root:enable"}));
    calls.clear();
    frame();
    // rfind with position 0 can match only at the very beginning, so this is a prefix test: no
    // entry may start with "child".
    for (const std::string& c : calls) EXPECT_EQ(c.rfind("child", 0), std::string::npos) << c;
    calls.clear();
    child->setActive(true);
    // Creation was postponed, not skipped: the first activation delivers the create call that
    // attach left out.
    EXPECT_EQ(calls, (std::vector<std::string>{"child:create", "child:enable"}));
    calls.clear();
    root->setActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"root:disable", "child:disable"}));
    // The child's own flag stays true while the inactive parent switches it off in effect, so the
    // two queries differ here.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(SceneTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
    SceneObject* o = make("o");
    auto* r = o->getComponent<Recorder>();
    // Disabled before attach, so the component has never been enabled when its create call runs.
    r->setEnabled(false);
    scene->attach({o});
    EXPECT_EQ(calls, (std::vector<std::string>{"o:create"}));
    calls.clear();
    frame();
    EXPECT_TRUE(calls.empty());
    r->setEnabled(true);
    frame();
    // Stops the test here if the calls are missing, since the next two lines index into the list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "o:enable");
    EXPECT_EQ(calls[1], "o:start");
}

TEST_F(SceneTest, FramePhasesRunInOrderWithFixedSteps) {
    scene->attach({make("o")});
    runtime.time().fixedDeltaTime = 0.02f;
    calls.clear();
    runtime.frame(0.05f);  // two physics steps, 0.01 carried over
    EXPECT_EQ(calls, (std::vector<std::string>{"o:start", "o:step", "o:step", "o:frame", "o:late"}));
    calls.clear();
    runtime.frame(0.01f);  // the carried 0.01 completes a third step
    EXPECT_EQ(calls, (std::vector<std::string>{"o:step", "o:frame", "o:late"}));
    calls.clear();
    runtime.time().timeScale = 0;
    runtime.frame(0.05f);  // time scale 0: no physics step at all
    EXPECT_EQ(calls, (std::vector<std::string>{"o:frame", "o:late"}));
    EXPECT_EQ(runtime.time().deltaTime, 0.0f);
    // Only the scaled delta drops to zero; the unscaled one still reports the real 0.05 s of the
    // frame.
    EXPECT_FLOAT_EQ(runtime.time().unscaledDeltaTime, 0.05f);
}

TEST_F(SceneTest, OnlyOverriddenHooksAreDispatched) {
    EXPECT_EQ(componentType<FrameOnly>().hooks, static_cast<std::uint32_t>(HookFrame));
    // The mask covers just the calls repeated by the frame loop. Recorder also overrides create,
    // enable, disable, start and destroy, yet these have no bit in the expected value.
    EXPECT_EQ(componentType<Recorder>().hooks, HookFrame | HookLateFrame | HookPhysicsStep);
    SceneObject* o = scene->createObject("f");
    auto* f = o->addComponent<FrameOnly>();
    frame();
    frame();
    EXPECT_EQ(f->frames, 2);
}

// Finding by type lists the components of every kind that is one, in creation
// order across kinds, without inactive (unless asked) or destroyed ones.
TEST_F(SceneTest, FindingByTypeKeepsCreationOrderAcrossKinds) {
    std::vector<Shape*> made;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 5; ++i) {
        SceneObject* o = scene->newDetachedObject("shape" + std::to_string(i));
        // i % 3 == 1 holds for 1 and 4, so the kinds run Round, Square, Round, Round, Square. A
        // result grouped by kind would put made[3] before made[1] and fail. The cast gives both
        // branches of the conditional a common type.
        made.push_back(i % 3 == 1 ? static_cast<Shape*>(o->addComponent<Square>()) : o->addComponent<Round>());
        objects.push_back(o);
    }
    objects[2]->setActive(false);
    scene->attach(objects);
    // made[2] is left out because its object is inactive; passing true on the next line brings it
    // back in its place.
    EXPECT_EQ(scene->findObjectsOfType<Shape>(), (std::vector<Shape*>{made[0], made[1], made[3], made[4]}));
    EXPECT_EQ(scene->findObjectsOfType<Shape>(true), made);
    EXPECT_EQ(scene->findObjectsOfType<Square>(),
              (std::vector<Square*>{static_cast<Square*>(made[1]), static_cast<Square*>(made[4])}));
    EXPECT_EQ(scene->findObjectOfType<Square>(true), made[1]);
    // The destruction is only requested here and carried out by endOfFrame, after which made[1] is
    // a dangling pointer and must not be read.
    scene->destroy(objects[1]);
    scene->endOfFrame();
    EXPECT_EQ(scene->findObjectsOfType<Shape>(true), (std::vector<Shape*>{made[0], made[2], made[3], made[4]}));
    EXPECT_EQ(scene->findObjectsOfType<Square>(), (std::vector<Square*>{static_cast<Square*>(made[4])}));
}

TEST_F(SceneTest, DestructionIsDeferredAndRefsEmptyAfterwards) {
    SceneObject* root = make("root");
    SceneObject* child = make("child", &root->transform());
    scene->attach({root});
    Ref<SceneObject> rootRef = root;
    Ref<Recorder> childRec = child->getComponent<Recorder>();
    frame();
    calls.clear();
    scene->destroy(root);
    scene->destroy(root);  // twice is harmless
    // Still answers until the end of the frame.
    EXPECT_TRUE(rootRef);
    EXPECT_EQ(rootRef->name(), "root");
    scene->endOfFrame();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRec);
    // Disable is directly followed by destroy for one component, and the parent goes before its
    // child. The second request for the root adds no entries.
    EXPECT_EQ(calls, (std::vector<std::string>{"root:disable", "root:destroy", "child:disable", "child:destroy"}));
    // A null pointer is accepted and ignored.
    scene->destroy(nullptr);
    EXPECT_TRUE(scene->objects().empty());
}

// The victim comes after the destroyer, so it is still in the start batch or the frame list
// being walked when it goes; the walk must not touch its freed memory (the sanitizer shows it).
TEST_F(SceneTest, DestroyImmediateDuringStartOrFrameLeavesNoDanglingComponents) {
    for (const bool inStart : {true, false}) {
        SCOPED_TRACE(inStart ? "from a start" : "from a frame call");
        calls.clear();
        SceneObject* a = scene->newDetachedObject("destroyer");
        auto* d = a->addComponent<ImmediateDestroyer>();
        d->inStart = inStart;
        // The name records whether the victim gets as far as its start, and the counts below are
        // looked up by that name.
        SceneObject* victim = make(inStart ? "unstarted" : "started");
        make("child", &victim->transform());
        SceneObject* bystander = make("bystander");
        d->target = victim;
        // The order given to attach is the order of starts and frame calls: the destroyer acts
        // first, the victim is still ahead in the walk, and the bystander shows that the walk goes
        // on behind the gap.
        scene->attach({a, victim, bystander});
        frame();
        frame();
        EXPECT_TRUE(d->targetGoneAtOnce) << "refs read empty as soon as it is destroyed";
        EXPECT_EQ(scene->find(inStart ? "unstarted" : "started"), nullptr);
        EXPECT_EQ(scene->find("child"), nullptr);
        const auto count = [](const char* call) { return std::count(calls.begin(), calls.end(), call); };
        // Starts run before any per-frame call. A victim destroyed from a start therefore never
        // starts, while one destroyed from a frame call has started exactly once.
        EXPECT_EQ(count(inStart ? "unstarted:start" : "started:start"), inStart ? 0 : 1);
        EXPECT_EQ(count("child:destroy"), 1);
        EXPECT_EQ(count("bystander:frame"), 2) << "the rest of the pass runs on";
        // The first victim is gone before the frame phase, the second before the late phase of the
        // same frame, so neither call may appear.
        EXPECT_EQ(count(inStart ? "unstarted:frame" : "started:late"), 0);
        for (const auto& o : scene->objects()) EXPECT_FALSE(o->isDestroyPending()) << "freed after the pass";
        // Both rounds share one scene. If the first bystander stayed, it would log two more frame
        // calls in the second round and the count would be 4 instead of 2.
        scene->destroyImmediate(a);
        scene->destroyImmediate(bystander);
    }
}

TEST_F(SceneTest, DelayedDestructionCountsScaledSeconds) {
    SceneObject* o = scene->createObject("o");
    Ref<SceneObject> ref = o;
    scene->destroy(o, 0.1f);
    // Five frames of 1/60 s come to about 0.083 s, just short of the 0.1 s delay; the single frame
    // after the pause is the sixth and completes it.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(ref);
    runtime.time().timeScale = 0;
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(ref) << "scaled time stands still at time scale 0";
    runtime.time().timeScale = 1;
    frame();
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, CopyRedirectsReferencesInsideTheSubtreeOnly) {
    SceneObject* outside = scene->createObject("outside");
    SceneObject* root = make("root");
    SceneObject* child = make("child", &root->transform());
    auto* rr = root->getComponent<Recorder>();
    auto* cr = child->getComponent<Recorder>();
    rr->target = child;           // inside: redirected
    rr->partner = cr;             // inside component: redirected
    cr->target = outside;         // outside: kept
    // A reference from the child up to the root still lies inside the copied subtree, so it is
    // redirected as well.
    cr->partner = rr;
    rr->counter = 7;
    scene->attach({root});
    calls.clear();

    SceneObject* copy = scene->instantiate(*root, Vec3(1, 2, 3), fromEuler(0, 90, 0));
    // Creation calls ran inside instantiate, in depth-first order.
    EXPECT_EQ(calls, (std::vector<std::string>{"root:create", "root:enable", "child:create", "child:enable"}));
    EXPECT_EQ(copy->name(), "root");
    auto* copyRoot = copy->getComponent<Recorder>();
    SceneObject* copyChild = &copy->transform().child(0)->object();
    auto* copyChildRec = copyChild->getComponent<Recorder>();
    EXPECT_EQ(copyRoot->target.get(), copyChild);
    EXPECT_EQ(copyRoot->partner.get(), copyChildRec);
    // The outside object is not part of the copy, so original and copy refer to the same one.
    EXPECT_EQ(copyChildRec->target.get(), outside);
    EXPECT_EQ(copyChildRec->partner.get(), copyRoot);
    EXPECT_EQ(copyRoot->counter, 7);
    EXPECT_NEAR(glm::distance(copy->transform().position(), Vec3(1, 2, 3)), 0, 1e-5);
    // The original is untouched.
    EXPECT_EQ(rr->target.get(), child);
}

// A component of a live object under a parent (an effect hanging from a weapon
// in a hand): the copy is that object's subtree, never what it hangs from.
TEST_F(SceneTest, CopyingALiveComponentCopiesItsOwnObjectSubtreeOnly) {
    SceneObject* outside = scene->createObject("outside");
    SceneObject* holder = make("holder");
    holder->transform().setPosition(Vec3(10, 0, 0));
    SceneObject* effect = make("effect", &holder->transform());
    effect->transform().setLocalPosition(Vec3(0, 1, 0));
    // A second recorder on the same object. Its label makes it distinguishable from the first one,
    // which logs under the object's name "effect".
    effect->addComponent<Recorder>()->label = "second";
    SceneObject* spark = make("spark", &effect->transform());
    auto* first = effect->getComponent<Recorder>();
    auto* second = effect->getComponents<Recorder>()[1];
    first->target = spark;            // inside: redirected
    first->partner = second;          // a later component on the same object: redirected
    // Holder is an ancestor of the copied object and so not part of its subtree; the copy must go
    // on pointing at the original holder.
    second->target = holder;          // above it: kept
    second->partner = holder->getComponent<Recorder>();
    spark->getComponent<Recorder>()->target = outside;
    scene->attach({holder});

    struct Case {
        const char* name;
        bool placed;
        Transform* parent;
        Vec3 at;
    };
    // The effect stands at holder (10, 0, 0) plus local (0, 1, 0), so an unplaced copy without a
    // parent lands at world (10, 1, 0). Under a new parent it keeps the local offset instead,
    // which gives (0, 1, 0) below the unmoved outside object.
    const Case cases[] = {
        {"placed", true, nullptr, Vec3(1, 2, 3)},
        {"where the original stands", false, nullptr, Vec3(10, 1, 0)},
        {"under a new parent", false, &outside->transform(), Vec3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew in each round, because the copies of earlier rounds stay in the scene.
        const std::size_t before = scene->objects().size();
        calls.clear();
        // Passing a component copies its whole object but returns the matching component of the
        // copy: here the second recorder, not the first one found.
        Recorder* copy = c.placed ? scene->instantiate(*second, c.at, identityQuat(), c.parent)
                                  : scene->instantiate(*second, c.parent);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->label, "second");
        SceneObject& root = copy->object();
        EXPECT_EQ(root.name(), "effect");
        EXPECT_EQ(root.transform().parent(), c.parent);
        EXPECT_EQ(scene->objects().size(), before + 2) << "the effect and its spark, not the holder";
        EXPECT_EQ(calls, (std::vector<std::string>{"effect:create", "effect:enable", "second:create",
                                                   "second:enable", "spark:create", "spark:enable"}));
        EXPECT_NEAR(glm::distance(root.transform().position(), c.at), 0, 1e-5);
        auto* copyFirst = root.getComponent<Recorder>();
        SceneObject* copySpark = &root.transform().child(0)->object();
        EXPECT_EQ(copyFirst->target.get(), copySpark);
        EXPECT_EQ(copyFirst->partner.get(), copy);
        EXPECT_EQ(copy->target.get(), holder);
        EXPECT_EQ(copy->partner.get(), holder->getComponent<Recorder>());
        EXPECT_EQ(copySpark->getComponent<Recorder>()->target.get(), outside);
    }
    // The third copy hangs under outside, so holder must still have the effect as its only child.
    EXPECT_EQ(holder->transform().children().size(), 1u) << "the original keeps its place";
    EXPECT_EQ(first->target.get(), spark);
}

TEST_F(SceneTest, ComponentCreatedDuringFrameStartsBeforeItsFirstCall) {
    SceneObject* prefab = runtime.assets().templateStore().newDetachedObject("enemy");
    prefab->addComponent<Recorder>();
    // The prefab lives in the template store and not in the running scene, so the frame below runs
    // calls for the instantiated copy, not for the template.
    runtime.assets().templateStore().attach({prefab});
    SceneObject* s = scene->createObject("spawner");
    s->addComponent<Spawner>()->prefab = prefab;
    calls.clear();
    frame();
    // Spawned in the per-frame phase: created at once, started before its first late call.
    EXPECT_EQ(calls, (std::vector<std::string>{"enemy:create", "enemy:enable", "spawned", "enemy:start", "enemy:late"}));
    // The copy was born during the frame phase, so it joins that frame no earlier than the late
    // phase.
    EXPECT_TRUE(calls.end() == std::find(calls.begin(), calls.end(), "enemy:frame"));
    // The template itself never got a call.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enemy:create"), 1);
}

TEST_F(SceneTest, ReparentingUnderInactiveParentDisables) {
    SceneObject* off = make("off");
    off->setActive(false);
    SceneObject* o = make("o");
    scene->attach({off, o});
    calls.clear();
    o->transform().setParent(&off->transform());
    // Moving below an inactive parent counts as a deactivation: a disable call is made, but no
    // destroy, and the object's own flag is not involved.
    EXPECT_EQ(calls, (std::vector<std::string>{"o:disable"}));
    EXPECT_FALSE(o->activeInHierarchy());
}

TEST(Transform, LocalAndWorldConversions) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    SceneObject* parent = scene.createObject("p");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setRotation(fromEuler(0, 90, 0));
    parent->transform().setLocalScale({2, 2, 2});
    SceneObject* child = scene.createObject("c", &parent->transform());
    child->transform().setLocalPosition({0, 0, 1});
    // Parent yaw 90 turns local +z to world +x; scale 2 doubles the offset.
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(12, 0, 0)), 0, 1e-4);
    // The way back: (12, 0, 0) minus the parent's position is (2, 0, 0), undoing the yaw gives (0,
    // 0, 2), and dividing by the scale of 2 gives (0, 0, 1).
    EXPECT_NEAR(glm::distance(parent->transform().inverseTransformPoint({12, 0, 0}), Vec3(0, 0, 1)), 0, 1e-4);
    // Directions take the rotation only; with the scale of 2 applied the result would have length
    // 2.
    EXPECT_NEAR(glm::distance(parent->transform().transformDirection(kForward), kRight), 0, 1e-5);
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
    // World pose stays when re-parenting by default.
    Vec3 before = child->transform().position();
    child->transform().setParent(nullptr);
    EXPECT_NEAR(glm::distance(child->transform().position(), before), 0, 1e-4);
    // To hold the world pose without its parent, the child has to take the parent's scale of 2
    // into its own local scale, which was 1.
    EXPECT_NEAR(child->transform().localScale().x, 2, 1e-5);
    // Rotate around a point.
    SceneObject* o = scene.createObject("o");
    o->transform().setPosition({1, 0, 0});
    // A positive turn about up takes forward to right, and therefore right to backward: (1, 0, 0)
    // ends at (0, 0, -1).
    o->transform().rotateAround(Vec3(0), kUp, 90);
    EXPECT_NEAR(glm::distance(o->transform().position(), Vec3(0, 0, -1)), 0, 1e-5);
    // lookAt faces the target.
    o->transform().lookAt(Vec3(0, 0, -5));
    EXPECT_NEAR(glm::distance(o->transform().forward(), Vec3(0, 0, -1)), 0, 1e-5);
}

TEST(Transform, ChangeStampMovesWithAncestors) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    SceneObject* p = scene.createObject("p");
    SceneObject* c = scene.createObject("c", &p->transform());
    auto s0 = c->transform().changeStamp();
    // Reading the stamp must not change it; otherwise the comparison after the move would prove
    // nothing.
    EXPECT_EQ(c->transform().changeStamp(), s0);
    p->transform().setPosition({1, 0, 0});
    EXPECT_NE(c->transform().changeStamp(), s0);
}

// Writing the pose a transform has changes nothing; a second write before
// anyone looked is still seen, by it and by what hangs below it.
TEST(Transform, RepeatedAndUnchangedWritesKeepStampsAndWatchListRight) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    SceneObject* p = scene.createObject("p");
    SceneObject* c = scene.createObject("c", &p->transform());
    TransformWatchList list;
    c->transform().watch(list);
    std::vector<Transform*> moved;
    // Empties the queue and returns how many transforms it held. Reading the stamp of those
    // transforms settles them, so that a later change can queue them again.
    const auto settled = [&] {
        moved.clear();
        list.take(moved);
        for (Transform* t : moved) t->changeStamp();
        return moved.size();
    };
    p->transform().setPosition({1, 2, 3});
    p->transform().setRotation(angleAxis(30, kUp));
    // Two writes to the parent queue the watched child once, not twice.
    EXPECT_EQ(settled(), 1u);
    const auto ps = p->transform().changeStamp(), cs = c->transform().changeStamp();

    p->transform().setPosition({1, 2, 3});
    p->transform().setRotation(angleAxis(30, kUp));
    // The scale was already 1, so like the two writes above it this must leave the stamps alone
    // and queue nothing.
    p->transform().setLocalScale(Vec3(1));
    EXPECT_EQ(p->transform().changeStamp(), ps);
    EXPECT_EQ(c->transform().changeStamp(), cs);
    EXPECT_EQ(settled(), 0u);

    p->transform().setPosition({4, 0, 0});
    const auto first = p->transform().localToWorldMatrix();  // p settles; c stays dirty
    p->transform().setPosition({5, 0, 0});
    p->transform().setLocalRotation(identityQuat());
    EXPECT_NE(p->transform().localToWorldMatrix(), first);
    // The write after the read of p meets a child that is still dirty and already queued, so the
    // child must appear once and still end up at the newest position.
    EXPECT_EQ(settled(), 1u);
    EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(5, 0, 0)), 0, 1e-6);
    EXPECT_GT(c->transform().changeStamp(), cs);
    // The list is a local that is destroyed before the runtime, so the child is taken off it while
    // both exist.
    c->transform().unwatch(list);
}

// A change walks down only into transforms read since the last change. Random
// moves, reads, re-parenting and destruction over a small forest, checked
// against world poses computed from scratch: every read sees the current
// local poses of the transform and its ancestors, a changed world pose always
// has a new stamp, and a watched transform whose world pose changed is queued.
TEST(Transform, ReadsSeeCurrentPosesWhateverWasReadOrMovedBefore) {
    Runtime runtime{RuntimeOptions{}};
    Scene& scene = runtime.newEmptyScene();
    // The fixed seed makes a failure repeatable, so the step number in a message can be used to
    // find it again.
    std::mt19937 rng(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Whole steps of 0.001 from -1 to 1: a remainder of 0 gives -1, and 2000 gives 1.
    const auto uniform = [&] { return static_cast<float>(rng() % 2001) / 1000.0f - 1.0f; };

    std::vector<Ref<SceneObject>> nodes;
    for (int i = 0; i < 24; ++i) {
        // The first three nodes are roots; a later one hangs under a random node made before it,
        // so the start has no cycles.
        Transform* parent = i < 3 ? nullptr : &nodes[pick(nodes.size())]->transform();
        nodes.push_back(scene.createObject("n" + std::to_string(i), parent));
        nodes.back()->transform().setLocalPosition({uniform(), uniform(), uniform()});
    }
    const auto alive = [&] {
        std::vector<Transform*> out;
        for (const auto& n : nodes)
            if (n) out.push_back(&n->transform());
        return out;
    };
    // Computes the world position without asking the transform for any cached value: it climbs the
    // parents and puts each local matrix on the left. Scale is left out, which holds only because
    // this test never sets one.
    const auto expected = [](const Transform& t) {
        Mat4 m(1);
        for (const Transform* x = &t; x; x = x->parent())
            m = glm::translate(Mat4(1), x->localPosition()) * glm::mat4_cast(x->localRotation()) * m;
        return Vec3(m[3]);
    };
    TransformWatchList list;
    std::vector<Transform*> watched;
    for (Transform* t : alive())
        if (pick(3) == 0) {
            t->watch(list);
            watched.push_back(t);
        }
    // seen holds the stamp and position of the last checked read, synced the position at the last
    // time a watched transform was taken from the queue. The stamp part of synced is unused
    // filler.
    std::map<const Transform*, std::pair<std::uint64_t, Vec3>> seen, synced;
    for (Transform* t : watched) synced[t] = {0, t->position()};

    for (int step = 0; step < 4000; ++step) {
        std::vector<Transform*> all = alive();
        Transform& t = *all[pick(all.size())];
        switch (pick(11)) {
            case 0: case 1: case 2:
                t.setLocalPosition({uniform(), uniform(), uniform()});
                break;
            case 3: case 4:
                // The axis has a fixed y of 1, so it can never be the zero vector, which could not
                // be normalized.
                t.setLocalRotation(angleAxis(uniform() * 180, glm::normalize(Vec3(uniform(), 1, uniform()))));
                break;
            case 5: {
                Transform& to = *all[pick(all.size())];
                // The chosen parent can be t itself or something below it. setParent has to keep
                // such a choice from forming a loop, or the climb in expected would never end.
                t.setParent(pick(4) == 0 ? nullptr : &to, pick(2) == 0);
                break;
            }
            case 6:
                if (all.size() > 8 && t.parent()) {
                    // Walks over a copy because the loop erases from watched. The pointers must be
                    // forgotten before the destruction below frees them, and this counts on
                    // isChildOf(t) being true for t itself.
                    for (Transform* w : std::vector<Transform*>(watched))
                        if (w->isChildOf(t)) {
                            seen.erase(w);
                            synced.erase(w);
                            watched.erase(std::find(watched.begin(), watched.end(), w));
                        }
                    for (Transform* x : all)
                        if (x->isChildOf(t)) seen.erase(x);
                    scene.destroyImmediate(&t.object());
                }
                break;
            case 8:
                // The index runs from 0 to 3 and may exceed the number of siblings. Reordering
                // moves nothing, so the expected poses stay the same.
                t.setSiblingIndex(static_cast<int>(pick(4)));
                break;
            case 7: {
                // What the physics sync does: take the queue, settle what it holds.
                std::vector<Transform*> moved;
                list.take(moved);
                // Dereferences whatever the queue hands out, so a watched transform that was
                // destroyed must have left the queue by itself.
                for (Transform* w : moved) w->changeStamp();
                for (Transform* w : watched) {
                    const Vec3 now = expected(*w);
                    // The check goes one way: a moved transform must be queued, but a queued one
                    // may have come back to its old position.
                    if (now != synced[w].second) {
                        EXPECT_NE(std::find(moved.begin(), moved.end(), w), moved.end()) << "step " << step;
                    }
                    if (std::find(moved.begin(), moved.end(), w) != moved.end()) synced[w] = {0, now};
                }
                break;
            }
            default: {
                const Vec3 want = expected(t);
                ASSERT_NEAR(glm::distance(t.position(), want), 0, 1e-3) << "step " << step;
                const std::uint64_t stamp = t.changeStamp();
                // Both positions come from expected, so an exact comparison is meaningful. Only a
                // changed position demands a new stamp; a new stamp without a change is allowed.
                if (auto it = seen.find(&t); it != seen.end() && it->second.second != want) {
                    EXPECT_NE(stamp, it->second.first) << "step " << step;
                }
                seen[&t] = {stamp, want};
            }
        }
    }
    for (Transform* w : watched) w->unwatch(list);
}

// Registration stands outside the unnamed namespace but in the same source file, where those types
// are still visible.
FENNICK_COMPONENT(Recorder)
FENNICK_COMPONENT(FrameOnly)
FENNICK_COMPONENT(Spawner)
FENNICK_COMPONENT(Round)
FENNICK_COMPONENT(Square)

// Contact events: which pairs report, the enter / stay / exit sequence, exits
// on disable and destroy, collision data and ordering.

#include "physics_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

// Steps small physics worlds and checks the contact events that each step leaves behind. A test
// builds its scene with the shared builders, calls step, then reads contactEvents, which describes
// the latest step only, so a check has to come before the next step. kindsOf reduces the events to
// their kinds so that a whole step can be compared with one ordered list; the a and b handles and
// the user data are checked apart. No world is shared between tests or table rows.
constexpr float kDt = 0.02f;

std::vector<ContactKind> kindsOf(const PhysicsWorld& world) {
    std::vector<ContactKind> kinds;
    for (const ContactEvent& e : world.contactEvents()) kinds.push_back(e.kind);
    return kinds;
}

using Kinds = std::vector<ContactKind>;
constexpr ContactKind TE = ContactKind::TriggerEnter, TS = ContactKind::TriggerStay, TX = ContactKind::TriggerExit;
constexpr ContactKind CE = ContactKind::CollisionEnter, CS = ContactKind::CollisionStay, CX = ContactKind::CollisionExit;

// Two overlapping colliders of the given kinds; which pairs report what.
TEST(PhysicsContacts, PairRulesDecideWhichPairsReport) {
    enum class Kind { StaticSolid, StaticTrigger, KinematicSolid, KinematicTrigger, DynamicSolid, DynamicTrigger, Mover };
    struct Case {
        std::string name;
        Kind a, b;
        ContactKind expected;  // the first step's event
        bool reports;
    };
    // Two rules give every row. With a trigger in the pair, at least one side must be on a body or
    // be a mover; between two solids, at least one must be on a dynamic body. So a kinematic solid
    // reports against a static trigger but not against a static solid.
    const Case cases[] = {
        {"trigger and static solid", Kind::StaticTrigger, Kind::StaticSolid, TE, false},
        {"two static triggers", Kind::StaticTrigger, Kind::StaticTrigger, TE, false},
        {"trigger and kinematic body", Kind::StaticTrigger, Kind::KinematicSolid, TE, true},
        {"trigger on a kinematic body and static solid", Kind::KinematicTrigger, Kind::StaticSolid, TE, true},
        {"triggers on two kinematic bodies", Kind::KinematicTrigger, Kind::KinematicTrigger, TE, true},
        {"trigger and mover", Kind::StaticTrigger, Kind::Mover, TE, true},
        {"trigger on a dynamic body and static solid", Kind::DynamicTrigger, Kind::StaticSolid, TE, true},
        {"static solid and dynamic body", Kind::StaticSolid, Kind::DynamicSolid, CE, true},
        {"kinematic and dynamic bodies", Kind::KinematicSolid, Kind::DynamicSolid, CE, true},
        {"mover and dynamic body", Kind::Mover, Kind::DynamicSolid, CE, true},
        {"kinematic body and static solid", Kind::KinematicSolid, Kind::StaticSolid, CE, false},
        {"two kinematic bodies", Kind::KinematicSolid, Kind::KinematicSolid, CE, false},
        {"mover and static solid", Kind::Mover, Kind::StaticSolid, CE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        // Without gravity a dynamic box cannot fall away between the two steps, so the second step
        // can still show a stay.
        world.setGravity(Vec3(0));
        auto make = [&](Kind k, const Vec3& at) {
            if (k == Kind::Mover) {
                MoverDesc md;
                // The capsule rises from the mover's position, so the position goes 1 lower for
                // the capsule to cover the wanted point.
                md.position = at - Vec3(0, 1, 0);
                return world.moverCollider(world.createMover(md));
            }
            bool trigger = k == Kind::StaticTrigger || k == Kind::KinematicTrigger || k == Kind::DynamicTrigger;
            ColliderHandle h = addBox(world, at, Vec3(1), 0, trigger);
            if (k == Kind::KinematicSolid || k == Kind::KinematicTrigger) world.attachCollider(h, addBody(world, at, true));
            if (k == Kind::DynamicSolid || k == Kind::DynamicTrigger) world.attachCollider(h, addBody(world, at, false));
            return h;
        };
        // Order matters: an event names the collider created first as a. Unit boxes at x = 0 and
        // 0.5 span -0.5 to 0.5 and 0 to 1, so they overlap by half a unit.
        ColliderHandle a = make(c.a, Vec3(0));
        ColliderHandle b = make(c.b, Vec3(0.5f, 0, 0));
        world.step(kDt);
        if (!c.reports) {
            EXPECT_TRUE(world.contactEvents().empty());
            world.step(kDt);
            EXPECT_TRUE(world.contactEvents().empty());
            continue;
        }
        // This must stop the test on failure, because the next line takes element 0 of a list that
        // could be empty.
        ASSERT_EQ(kindsOf(world), Kinds{c.expected});
        const ContactEvent& e = world.contactEvents()[0];
        EXPECT_EQ(e.a, a);
        EXPECT_EQ(e.b, b);
        world.step(kDt);
        EXPECT_EQ(kindsOf(world), Kinds{c.expected == TE ? TS : CS});
    }
}

// A visitor passes through a trigger volume over several steps.
TEST(PhysicsContacts, VisitorsEnterStayEveryStepAndExit) {
    struct Case {
        std::string name;
        // Creates the visitor and returns a function that puts it at x.
        std::function<std::function<void(float)>(PhysicsWorld&, ColliderHandle&)> make;
    };
    const Case cases[] = {
        {"kinematic body",
         [](PhysicsWorld& w, ColliderHandle& visitor) {
             BodyHandle body = addBody(w, Vec3(-5, 0, 0), true);
             visitor = addSphere(w, Vec3(0), 0.5f);
             w.attachCollider(visitor, body);
             // The returned function holds the world by reference and the body handle by value, so
             // it may be called only while that world lives; the loop below keeps both in one
             // iteration.
             return std::function<void(float)>([&w, body](float x) { w.setBodyPose(body, Vec3(x, 0, 0), identityQuat()); });
         }},
        {"mover",
         [](PhysicsWorld& w, ColliderHandle& visitor) {
             MoverDesc md;
             md.position = Vec3(-5, -1, 0);
             md.radius = 0.5f;
             MoverHandle m = w.createMover(md);
             visitor = w.moverCollider(m);
             // move takes a displacement, not a target, so the current position is subtracted to
             // land on x.
             return std::function<void(float)>([&w, m](float x) { w.move(m, Vec3(x, -1, 0) - w.moverPosition(m), kDt); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        ColliderHandle trigger = addBox(world, Vec3(0), Vec3(2), 0, true);
        world.setColliderUserData(trigger, 7);
        ColliderHandle visitor;
        auto placeAt = c.make(world, visitor);
        world.setColliderUserData(visitor, 9);

        // The trigger spans -1 to 1 and the visitor has radius 0.5, so they overlap while x is
        // within 1.5 of the centre: -1.2 enters, 0 to 1 stay, 5 exits, and the second 5 shows that
        // the exit comes once.
        const float path[] = {-5, -1.2f, 0, 0.5f, 1, 5, 5};
        const Kinds expected[] = {{}, {TE}, {TS}, {TS}, {TS}, {TX}, {}};
        for (std::size_t i = 0; i < std::size(path); ++i) {
            SCOPED_TRACE(path[i]);
            placeAt(path[i]);
            world.step(kDt);
            ASSERT_EQ(kindsOf(world), expected[i]);
            if (!expected[i].empty()) {
                const ContactEvent& e = world.contactEvents()[0];
                EXPECT_EQ(e.a, trigger);
                EXPECT_EQ(e.b, visitor);
                EXPECT_EQ(e.userDataA, 7u);
                EXPECT_EQ(e.userDataB, 9u);
            }
        }
    }
}

// A trigger box (user data 1) and a sphere on a kinematic body (user data 2)
// inside it, stepped until the pair stays.
struct Scene {
    ColliderHandle trigger, visitor;
    BodyHandle body;
};

// The first step reports the enter and the second the stay, so the world comes back with
// TriggerStay as its current event, and the caller's next step reports whatever changed in
// between.
Scene touchingPair(PhysicsWorld& world) {
    Scene s;
    s.trigger = addBox(world, Vec3(0), Vec3(2), 0, true);
    world.setColliderUserData(s.trigger, 1);
    s.body = addBody(world, Vec3(0), true);
    s.visitor = addSphere(world, Vec3(0), 0.5f);
    world.setColliderUserData(s.visitor, 2);
    world.attachCollider(s.visitor, s.body);
    world.step(kDt);
    world.step(kDt);
    return s;
}

// The overlap is established, then ended by one of these actions.
TEST(PhysicsContacts, DisablingOrDestroyingEndsTheOverlapWithAnExit) {
    struct Case {
        std::string name;
        std::function<void(PhysicsWorld&, Scene&)> end;
    };
    // Clearing the trigger flag leaves a static solid against a kinematic one, a pair that reports
    // nothing, so only the exit remains. In the last row the box moves to 1.55 and its near face
    // to 0.55, just 0.05 clear of the sphere's surface at 0.5.
    const Case cases[] = {
        {"trigger disabled", [](PhysicsWorld& w, Scene& s) { w.setColliderEnabled(s.trigger, false); }},
        {"trigger destroyed", [](PhysicsWorld& w, Scene& s) { w.destroyCollider(s.trigger); }},
        {"visitor disabled", [](PhysicsWorld& w, Scene& s) { w.setColliderEnabled(s.visitor, false); }},
        {"visitor destroyed", [](PhysicsWorld& w, Scene& s) { w.destroyCollider(s.visitor); }},
        {"visitor's body removed", [](PhysicsWorld& w, Scene& s) { w.destroyBody(s.body); }},
        {"trigger flag cleared", [](PhysicsWorld& w, Scene& s) { w.setColliderTrigger(s.trigger, false); }},
        {"trigger moved away", [](PhysicsWorld& w, Scene& s) { w.setColliderPose(s.trigger, Vec3(50, 0, 0), identityQuat()); }},
        {"trigger moved off but still near",
         [](PhysicsWorld& w, Scene& s) { w.setColliderPose(s.trigger, Vec3(1.55f, 0, 0), identityQuat()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        Scene s = touchingPair(world);
        ASSERT_EQ(kindsOf(world), Kinds{TS});

        c.end(world, s);
        world.step(kDt);
        ASSERT_EQ(kindsOf(world), Kinds{TX});
        const ContactEvent& e = world.contactEvents()[0];
        EXPECT_EQ(e.a, s.trigger);
        EXPECT_EQ(e.b, s.visitor);
        EXPECT_EQ(e.userDataA, 1u);  // still routable when the handle has gone stale
        EXPECT_EQ(e.userDataB, 2u);
        world.step(kDt);
        EXPECT_TRUE(world.contactEvents().empty());
    }
}

// Pairs of colliders that stand still follow what comes, goes or changes what
// hears what, without anything moving: a collider's slot taken by a newcomer
// elsewhere or in its place, hearing dropped and given back, marks no one hears.
TEST(PhysicsContacts, PairsFollowWhatComesGoesAndHearsWithoutMoving) {
    struct Case {
        std::string name;
        std::function<void(PhysicsWorld&, Scene&)> change, changeBack;
        Kinds afterChange, afterChangeBack;
    };
    auto replaceAt = [](const Vec3& at) {
        return [at](PhysicsWorld& w, Scene& s) {
            w.destroyCollider(s.visitor);
            s.visitor = addSphere(w, at, 0.5f);  // takes the freed slot
            // The body sits at the origin, so an offset of at puts the sphere at that same world
            // position.
            w.attachCollider(s.visitor, s.body, at, identityQuat());
        };
    };
    auto nothing = [](PhysicsWorld&, Scene&) {};
    // Replacing in place gives two events in one step, the newcomer's enter before the old
    // visitor's exit. Slot, place and body are all the same, so the new pair must not be taken for
    // the old one just because the slot matches.
    const Case cases[] = {
        {"visitor replaced far away", replaceAt(Vec3(50, 0, 0)), nothing, {TX}, {}},
        {"visitor replaced in place", replaceAt(Vec3(0)), nothing, {TE, TX}, {TS}},
        {"neither hears the other, then both do",
         [](PhysicsWorld& w, Scene& s) {
             // A pair needs at least one side that hears the other; with both masks zero it ends,
             // though nothing moved.
             w.setColliderHearing(s.trigger, 0);
             w.setColliderHearing(s.visitor, 0);
         },
         [](PhysicsWorld& w, Scene& s) {
             w.setColliderHearing(s.trigger, ~std::uint64_t(0));
             w.setColliderHearing(s.visitor, ~std::uint64_t(0));
         },
         {TX}, {TE}},
        {"marks only the other does not hear, then one it does",
         [](PhysicsWorld& w, Scene& s) {
             w.setColliderHearing(s.trigger, 1u << 2);
             w.setColliderHearing(s.visitor, 1u << 2);
             w.setColliderMarks(s.visitor, 1u << 3);
             w.setColliderMarks(s.trigger, 1u << 4);
         },
         [](PhysicsWorld& w, Scene& s) { w.setColliderMarks(s.visitor, (1u << 3) | (1u << 2)); }, {TX}, {TE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        Scene s = touchingPair(world);
        ASSERT_EQ(kindsOf(world), Kinds{TS});

        c.change(world, s);
        world.step(kDt);
        EXPECT_EQ(kindsOf(world), c.afterChange);
        c.changeBack(world, s);
        world.step(kDt);
        EXPECT_EQ(kindsOf(world), c.afterChangeBack);
        for (const ContactEvent& e : world.contactEvents()) {
            EXPECT_EQ(e.a, s.trigger);
            EXPECT_EQ(e.b, s.visitor);
        }
    }
}

// A body at rest falls asleep inside a trigger: stays go on every step, and
// moving the trigger off it (not far) still ends the overlap.
TEST(PhysicsContacts, SleepingBodiesStayAndSeeATriggerMoveOff) {
    PhysicsWorld world;
    addGround(world);
    ColliderHandle zone = addBox(world, Vec3(0, 1, 0), Vec3(3, 2, 3), 0, true);
    BodyHandle body = addBody(world, Vec3(0, 0.5f, 0), false);
    ColliderHandle box = addBox(world, Vec3(0), Vec3(1));
    world.attachCollider(box, body);
    // The box also collides with the ground in this world, so only events that name the zone are
    // kept.
    auto zoneEvents = [&] {
        Kinds kinds;
        for (const ContactEvent& e : world.contactEvents())
            if (e.a == zone || e.b == zone) kinds.push_back(e.kind);
        return kinds;
    };
    world.step(kDt);
    EXPECT_EQ(zoneEvents(), Kinds{TE});
    // 200 steps of 0.02 s are 4 s, time enough for the resting box to fall asleep; the stay has to
    // be reported on every one of them, before and after it does.
    for (int i = 0; i < 200; ++i) {
        world.step(kDt);
        ASSERT_EQ(zoneEvents(), Kinds{TS}) << "step " << i;
    }
    // Without this check the test could pass with an awake body and prove nothing about sleep.
    ASSERT_TRUE(world.isSleeping(body));
    // Its near face 0.03 clear of the box: apart, though their padded bounds still overlap.
    world.setColliderPose(zone, Vec3(2.03f, 1, 0), identityQuat());
    // The zone is 3 wide, so its near face is now at 2.03 - 1.5 = 0.53 while the box ends at 0.5.
    // The body sleeps, so the change to the trigger alone must end the pair.
    world.step(kDt);
    EXPECT_EQ(zoneEvents(), Kinds{TX});
}

TEST(PhysicsContacts, FallingBodyReportsCollisionWithImpactData) {
    PhysicsWorld world;
    ColliderHandle ground = addGround(world);
    BodyHandle body = addBody(world, Vec3(0, 2, 0), false, 2.0f);
    ColliderHandle box = addBox(world, Vec3(0), Vec3(1));
    world.attachCollider(box, body);

    // Takes a kind only when it differs from the last one, so a long run of stays counts once; a
    // bounce that broke contact would show up as an exit and a second enter.
    std::vector<ContactKind> seen;
    ContactEvent enter;
    std::vector<ContactPoint> enterPoints;
    for (int i = 0; i < 100; ++i) {
        world.step(kDt);
        for (const ContactEvent& e : world.contactEvents()) {
            if (seen.empty() || seen.back() != e.kind) seen.push_back(e.kind);
            if (e.kind != CE) continue;
            enter = e;
            auto pts = world.contactPoints(e);  // valid until the next step
            enterPoints.assign(pts.begin(), pts.end());
        }
    }
    EXPECT_EQ(seen, (Kinds{CE, CS}));
    // a is the ground (created first); the normal points from the box toward it.
    EXPECT_EQ(enter.a, ground);
    EXPECT_EQ(enter.b, box);
    EXPECT_EQ(enter.bodyB, body);
    EXPECT_FALSE(enter.bodyA.isSet());
    EXPECT_NEAR(enter.normal.y, -1.0f, 1e-3f);
    // Positive though the box moves down, so it is the velocity of a less that of b. With gravity
    // at 9.81, a fall of 1.5 gives sqrt(2 * 9.81 * 1.5), about 5.4, well over the bound.
    EXPECT_GT(enter.relativeVelocity.y, 4.0f);  // the box fell about 1.5 units
    EXPECT_LT(enter.impulse.y, 0.0f);           // the ground is pushed down
    ASSERT_GE(enterPoints.size(), 1u);
    for (const ContactPoint& p : enterPoints) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.15f);  // on the box's underside, sunk in by the impact
        EXPECT_NEAR(p.normal.y, -1.0f, 1e-3f);
    }
    EXPECT_NEAR(world.bodyPosition(body).y, 0.5f, 0.05f);

    // Lifted clear: the collision ends.
    world.setBodyPose(body, Vec3(0, 10, 0), identityQuat());
    world.step(kDt);
    EXPECT_EQ(kindsOf(world), Kinds{CX});
}

// Two bodies of two boxes each; only the lower box of the falling one lands,
// on the upper box of the resting one. Events must name those children.
TEST(PhysicsContacts, CompoundBodiesReportTheChildrenThatTouch) {
    PhysicsWorld world;
    addGround(world);
    // The base fills y from 0 to 1 with its lower box, and its upper one stands near a corner from
    // 1 to 2. The faller's lower box has its underside at 3.25, straight above the upper one, so
    // it drops 1.25 before landing.
    BodyHandle base = addBody(world, Vec3(0, 0.5f, 0), false, 5.0f);
    ColliderHandle baseLow = addBox(world, Vec3(0), Vec3(4, 1, 4));
    ColliderHandle baseHigh = addBox(world, Vec3(0), Vec3(1));
    world.attachCollider(baseLow, base);
    world.attachCollider(baseHigh, base, Vec3(1.5f, 1, 1.5f));
    BodyHandle faller = addBody(world, Vec3(1.5f, 4, 1.5f), false);
    ColliderHandle fallerLow = addBox(world, Vec3(0), Vec3(0.5f));
    ColliderHandle fallerHigh = addBox(world, Vec3(0), Vec3(0.5f));
    world.attachCollider(fallerLow, faller, Vec3(0, -0.5f, 0));
    world.attachCollider(fallerHigh, faller, Vec3(0, 0.5f, 0));

    bool landed = false;
    for (int i = 0; i < 100; ++i) {
        world.step(kDt);
        for (const ContactEvent& e : world.contactEvents()) {
            if (e.bodyB != faller && e.bodyA != faller) continue;
            EXPECT_EQ(e.a, baseHigh);
            EXPECT_EQ(e.b, fallerLow);
            landed |= e.kind == CE;
        }
    }
    EXPECT_TRUE(landed);
    EXPECT_NEAR(world.colliderBounds(fallerLow).min().y, 2.0f, 0.05f);
}

TEST(PhysicsContacts, EventsComeGroupedByKindInCreationOrder) {
    PhysicsWorld world;
    world.setGravity(Vec3(0));
    ColliderHandle t1 = addBox(world, Vec3(0), Vec3(2), 0, true);
    ColliderHandle t2 = addBox(world, Vec3(10, 0, 0), Vec3(2), 0, true);
    ColliderHandle wall = addBox(world, Vec3(20, 0, 0), Vec3(2));
    BodyHandle kin = addBody(world, Vec3(10, 0, 0), true);
    ColliderHandle onKin = addSphere(world, Vec3(0), 0.5f);
    world.attachCollider(onKin, kin);
    // The sphere's lowest point is at 1.4 - 0.5 = 0.9 and the wall's top at 1, so they touch from
    // the start; with gravity off, the contact is still there at the second step.
    BodyHandle dyn = addBody(world, Vec3(20, 1.4f, 0), false);
    ColliderHandle onDyn = addSphere(world, Vec3(0), 0.5f);
    world.attachCollider(onDyn, dyn);
    world.step(kDt);  // onKin in t2; onDyn touches the wall
    world.setBodyPose(kin, Vec3(0.5f, 0, 0), identityQuat());  // into t1, out of t2
    world.step(kDt);
    const std::vector<ContactEvent>& events = world.contactEvents();
    ASSERT_EQ(events.size(), 3u);
    // One move of the body makes both trigger events. The enter is listed before the exit, and
    // both come before the collision event.
    EXPECT_EQ(events[0].kind, TE);
    EXPECT_EQ(events[0].a, t1);
    EXPECT_EQ(events[1].kind, TX);
    EXPECT_EQ(events[1].a, t2);
    EXPECT_EQ(events[2].kind, CS);
    EXPECT_EQ(events[2].a, wall);
    EXPECT_EQ(events[2].b, onDyn);
}

// Two identical worlds fed the same calls agree exactly.
TEST(PhysicsContacts, SimulationIsDeterministic) {
    auto run = [] {
        PhysicsWorld world;
        addGround(world);
        std::vector<BodyHandle> bodies;
        for (int i = 0; i < 12; ++i) {
            // Boxes are 1 tall and start 1.1 apart in height, with small sideways shifts so that
            // the column lands unevenly: i = 5 starts at (0.6, 6.5, 0.2).
            BodyHandle b = addBody(world, Vec3(0.3f * (i % 3), 1 + 1.1f * i, 0.2f * (i % 2)), false);
            world.attachCollider(addBox(world, Vec3(0), Vec3(1)), b);
            bodies.push_back(b);
        }
        std::vector<float> trace;
        for (int s = 0; s < 150; ++s) {
            world.step(kDt);
            // The count is kept for every step, so runs that part ways midway are caught even if
            // the bodies end up alike.
            trace.push_back(static_cast<float>(world.contactEvents().size()));
        }
        for (BodyHandle b : bodies) {
            Vec3 p = world.bodyPosition(b);
            trace.insert(trace.end(), {p.x, p.y, p.z});
        }
        return trace;
    };
    // Compared without tolerance: 150 counts and 36 coordinates must be exactly equal.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform

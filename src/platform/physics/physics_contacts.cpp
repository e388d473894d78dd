// Contact events and the debug view.
//
// Solid pairs are Bullet's: its broadphase filter keeps it from building
// pairs no rule could use, and after each step the touching pairs read from
// its contact manifolds are checked again. Triggers stay out of its world:
// colliders sit in trees by mark, hearing, kind and motion, and the leaves of
// trees where one hears the other's mark overlap in candidate pairs (a hit
// volume that hears fire meets the few fire volumes, not the crowd around
// it). Candidates are kept from step to step; only leaves that came, went or
// changed look for theirs again. Whether a pair matters is asked once while
// the two stay near each other. Both lists, in pair order, are compared with
// the previous step's to give enter / stay / exit.

#include "platform/physics/physics_internal.hpp"

#include <algorithm>
#include <bit>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

// What the pairing rule needs to know about one side, copied out so that qualifies() can judge a
// whole Bullet object and a single collider alike.
struct Side {
    bool trigger = false;
    bool moves = false;    // on a rigid body (kinematic too) or a mover
    bool dynamic = false;  // on a non-kinematic rigid body
    std::uint64_t marks = 0, hears = 0;  // what it is; what its listeners care about
    bool empty = false;    // a body without solid colliders: it stands for none
    std::uint32_t body = kNone;
};

// A collider on a mover counts as moving but not as dynamic, so a mover against level geometry
// only pairs if one of them is a trigger.
Side colliderSide(const PhysicsWorld::Impl& w, std::uint32_t index) {
    const ColliderRecord& c = w.colliders.items[index];
    Side s;
    s.trigger = c.trigger;
    s.body = c.body;
    s.moves = c.body != kNone || c.mover != kNone;
    s.dynamic = c.body != kNone && !w.bodies.items[c.body].kinematic;
    s.marks = c.marks;
    s.hears = c.hears;
    return s;
}

// User index 2 says how to read the user index: as a collider slot for kColliderObject, otherwise
// as a body slot. A body answers with its own combined record, not with one of its colliders.
Side objectSide(const PhysicsWorld::Impl& w, const btCollisionObject* o) {
    std::size_t index = static_cast<std::size_t>(o->getUserIndex());
    if (o->getUserIndex2() == kColliderObject) {
        Side s = colliderSide(w, static_cast<std::uint32_t>(index));
        s.dynamic = false;  // a standalone object never takes part in the solver
        return s;
    }
    Side s;
    s.moves = true;
    s.dynamic = !w.bodies.items[index].kinematic;
    s.marks = w.bodies.items[index].marks;
    s.hears = w.bodies.items[index].hears;
    s.empty = w.bodies.items[index].compound->getNumChildShapes() == 0;
    s.body = static_cast<std::uint32_t>(index);
    return s;
}

// A trigger pair needs something that moves and someone to tell; a solid pair
// needs a dynamic body.
bool qualifies(const Side& a, const Side& b, bool& trigger) {
    if (a.empty || b.empty) return false;  // its triggers are objects of their own
    // Colliders of one body never pair. The kNone test comes first because two colliders without
    // bodies both hold kNone and would otherwise look like the same body.
    if (a.body != kNone && a.body == b.body) return false;
    trigger = a.trigger || b.trigger;
    // One direction of hearing is enough: a.hears 0b0100 against b.marks 0b0110 shares a bit, even
    // if b hears nothing.
    if (trigger) return (a.moves || b.moves) && ((a.hears & b.marks) || (b.hears & a.marks));
    return a.dynamic || b.dynamic;
}

// Orders by older collider, then younger: (3, 9) comes before (4, 5). The binary search, the merge
// and the step-to-step comparison below all need their lists in this order.
bool pairLess(const PairState& a, const PairState& b) {
    return a.seqA != b.seqA ? a.seqA < b.seqA : a.seqB < b.seqB;
}

// Depends on ContactKind listing trigger enter, stay, exit as 0 to 2 and the solid ones as 3 to 5;
// a solid exit is 3 + 2 = 5. Reordering the enum breaks this and the final sort of the events.
ContactKind kindOf(bool trigger, int phase) {  // phase 0 enter, 1 stay, 2 exit
    return static_cast<ContactKind>((trigger ? 0 : 3) + phase);
}

}  // namespace

// Returning false keeps Bullet from building the pair, so no manifold for it reaches
// collectContacts.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    bool trigger;
    const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    if (!qualifies(objectSide(*impl, o0), objectSide(*impl, o1), trigger)) return false;
    // The interest callback takes the user data of two colliders. A body may stand for several, so
    // a pair with a body on either side passes without being asked.
    if (!trigger || !impl->triggerInterest || o0->getUserIndex2() != kColliderObject ||
        o1->getUserIndex2() != kColliderObject)
        return true;
    const auto& cs = impl->colliders.items;
    return impl->triggerInterest(cs[static_cast<std::size_t>(o0->getUserIndex())].userData,
                                 cs[static_cast<std::size_t>(o1->getUserIndex())].userData);
}

// Judges two collider slots. collectContacts uses it on the colliders that touch, where the
// broadphase filter could only judge whole bodies.
bool PhysicsWorld::Impl::pairQualifies(std::uint32_t a, std::uint32_t b, bool& trigger) const {
    return qualifies(colliderSide(*this, a), colliderSide(*this, b), trigger);
}

namespace {
// Bullet keeps a pair while its shapes are this close; a trigger pair ends as late.
constexpr float kKeepTouching = 0.02f;
}  // namespace

namespace {
// Orders by collider slot, not by sequence as pairLess does, so pairs found from this list still
// have to be put in pair order.
bool candidateLess(const PhysicsWorld::Impl::TriggerCandidate& x, const PhysicsWorld::Impl::TriggerCandidate& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
}
}  // namespace

// Tells whether members of two trees could pair at all, which saves walking trees that cannot. A
// key's mark is a bit number: hears 0b1000 meets mark 3, as (8 >> 3) & 1 is 1.
bool PhysicsWorld::Impl::markTreesMeet(std::size_t a, std::size_t b) const {
    const MarkTreeKey& x = markTrees[a]->key;
    const MarkTreeKey& y = markTrees[b]->key;
    // One tree must hold triggers and one must hold things that move; a tree of moving triggers
    // meets both needs by itself.
    if ((!x.trigger && !y.trigger) || (!x.moves && !y.moves)) return false;
    return ((x.hears >> y.mark) & 1) || ((y.hears >> x.mark) & 1);
}

// Renews the candidates of the colliders listed in markMoved and leaves the rest alone. For those,
// markMovedAt holds the position in that list plus one; 0 means unchanged.
void PhysicsWorld::Impl::refreshTriggerCandidates() {
    if (markMoved.empty()) return;
    if (markMovedAt.size() < colliders.items.size()) markMovedAt.resize(colliders.items.size(), 0);
    // Pairs with a changed collider on either side go first, since the search below finds the
    // valid ones again. Keeping them would list pairs twice or hold on to leaves that left.
    std::erase_if(triggerCandidates,
                  [&](const TriggerCandidate& p) { return markMovedAt[p.a] != 0 || markMovedAt[p.b] != 0; });
    newCandidates.clear();
    for (std::size_t n = 0; n < markMoved.size(); ++n) {
        const std::uint32_t i = markMoved[n];
        const ColliderRecord& c = colliders.items[i];
        // A collider that lost its leaf has had its pairs dropped above and finds no new ones.
        if (!c.markLeaf) continue;
        const auto t = static_cast<std::size_t>(c.markTree);
        // Tree t itself is visited too, so two colliders with the same key can meet.
        for (std::size_t u = 0; u < markTrees.size(); ++u) {
            const btDbvt& tree = markTrees[u]->tree;
            if (!tree.m_root || !markTreesMeet(t, u)) continue;
            auto found = [&](std::uint32_t k) {
                // A leaf overlaps itself when its own tree is searched.
                if (k == i) return;
                // If both changed, only the earlier in markMoved records the pair. With markMoved
                // {7, 4}, slot 7 holds 1 and slot 4 holds 2: at n = 0, 2 - 1 < 0 fails and the
                // pair is added; at n = 1, 1 - 1 < 1 holds and it is skipped.
                if (markMovedAt[k] != 0 && markMovedAt[k] - 1 < n) return;  // it found this one already
                TriggerCandidate p;
                // Lower tree first, then lower slot, gives a pair one form whichever side finds
                // it: slot 9 in tree 2 and slot 3 in tree 5 are always a = 9, b = 3.
                const bool first = t < u || (t == u && i < k);
                p.a = first ? i : k;
                p.b = first ? k : i;
                const MarkTreeKey& ka = markTrees[first ? t : u]->key;
                const MarkTreeKey& kb = markTrees[first ? u : t]->key;
                // Trees meet if one direction hears, so both directions are kept for
                // findTriggerPairs to ask separately.
                p.aHears = (ka.hears >> kb.mark) & 1;
                p.bHears = (kb.hears >> ka.mark) & 1;
                newCandidates.push_back(p);
            };
            LeafVisitor<decltype(found)> visitor(found);
            tree.collideTVNoStackAlloc(tree.m_root, c.markLeaf->volume, queryStack, visitor);
        }
    }
    // Only the entries that were set are reset, so the cost follows the number of changes. This
    // must wait until the search is over, because found() reads them.
    for (std::uint32_t i : markMoved) markMovedAt[i] = 0;
    markMoved.clear();
    // The kept pairs are still sorted, as erase_if preserves order, so sorting the new ones and
    // merging is enough.
    std::sort(newCandidates.begin(), newCandidates.end(), candidateLess);
    const std::size_t kept = triggerCandidates.size();
    triggerCandidates.insert(triggerCandidates.end(), newCandidates.begin(), newCandidates.end());
    std::inplace_merge(triggerCandidates.begin(), triggerCandidates.begin() + static_cast<std::ptrdiff_t>(kept),
                       triggerCandidates.end(), candidateLess);
}

// Fills out with the trigger pairs touching now, in pair order. It reads pairs as the previous
// step's list, so it must run before collectContacts swaps the lists.
void PhysicsWorld::Impl::findTriggerPairs(std::vector<PairState>& out) {
    out.clear();
    // A solid pair of the same two colliders does not count as touched before.
    auto touchedBefore = [&](std::uint64_t seqA, std::uint64_t seqB) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair(seqA, seqB),
                                   [](const PairState& p, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                       return p.seqA != k.first ? p.seqA < k.first : p.seqB < k.second;
                                   });
        return it != pairs.end() && it->seqA == seqA && it->seqB == seqB && it->trigger;
    };

    // Asked once while the two stay near each other, as the broadphase asks about solid pairs.
    auto interested = [&](std::uint32_t i, const ColliderRecord& x) {
        ColliderRecord& l = colliders.items[i];
        if (!triggerInterest) return true;
        // An empty answersNext means this is the listener's first question this step, so it enters
        // answering once. The test must stay ahead of the push_backs below.
        if (l.answersNext.empty()) answering.push_back(i);
        for (const ColliderRecord::Answer& a : l.answers)
            if (a.other == x.sequence && a.otherVersion == x.pairVersion) {
                // Carrying the answer over is what keeps it alive for another step.
                l.answersNext.push_back(a);
                return a.heard;
            }
        const bool heard = triggerInterest(l.userData, x.userData);
        // A refusal is stored as well, so an uninterested listener is not asked again every step.
        l.answersNext.push_back({x.sequence, x.pairVersion, heard});
        return heard;
    };
    // Poses stand still while pairs are found.
    if (++touchStamp == 0) {
        // The stamp wrapped round to 0. Old stamps could now match by chance, so all are cleared
        // and counting restarts at 1, leaving 0 to mean not computed.
        std::fill(touchStamps.begin(), touchStamps.end(), 0);
        touchStamp = 1;
    }
    if (touchStamps.size() < colliders.items.size()) {
        touchStamps.resize(colliders.items.size(), 0);
        touchTransforms.resize(colliders.items.size());
    }
    // Computes a collider's transform at most once per step. The references stay valid because
    // touchTransforms is not resized after this point.
    auto worldOf = [&](std::uint32_t i) -> const btTransform& {
        if (touchStamps[i] != touchStamp) {
            touchStamps[i] = touchStamp;
            touchTransforms[i] = colliderWorldTransform(colliders.items[i]);
        }
        return touchTransforms[i];
    };
    // Listener i meets collider j, whose (lowest) mark it hears. The two
    // trees walked hold a trigger and something that moves, so the pair
    // qualifies unless the two share a body (or j has no marks at all).
    auto report = [&](std::uint32_t i, std::uint32_t j) {
        const ColliderRecord& l = colliders.items[i];
        const ColliderRecord& x = colliders.items[j];
        // Each hears the other: the one created first reports the pair.
        if ((x.hears & l.marks) && x.sequence < l.sequence) return;
        if (l.body != kNone && l.body == x.body) return;
        if (!(l.hears & x.marks) && !(x.hears & l.marks)) return;
        // Interest is settled before the shape test, so the callback can be asked about pairs that
        // are near but not touching.
        if (!interested(i, x)) return;
        // The older collider becomes a whichever one listens, which gives the pair the same key
        // each step and the same order as solid pairs.
        const bool first = l.sequence < x.sequence;
        const std::uint32_t a = first ? i : j, b = first ? j : i;
        const ColliderRecord& ca = colliders.items[a];
        const ColliderRecord& cb = colliders.items[b];
        // A pair that touched last step gets a margin of 0.02 and a new one gets 0, so a pair
        // hovering at the edge does not flip between enter and exit.
        if (!collidersTouch(a, b, touchedBefore(ca.sequence, cb.sequence) ? kKeepTouching : 0, worldOf(a), worldOf(b)))
            return;
        PairState p;
        p.seqA = ca.sequence;
        p.seqB = cb.sequence;
        p.trigger = true;
        p.a = colliderHandle(a);
        p.b = colliderHandle(b);
        p.userDataA = ca.userData;
        p.userDataB = cb.userData;
        p.bodyA = ca.body != kNone ? bodyHandle(ca.body) : BodyHandle{};
        p.bodyB = cb.body != kNone ? bodyHandle(cb.body) : BodyHandle{};
        // No contact points are gathered for trigger pairs; the current end of the list is still a
        // start that contactPoints accepts.
        p.firstPoint = static_cast<std::uint32_t>(points.size());
        out.push_back(p);
    };
    refreshTriggerCandidates();
    for (const TriggerCandidate& p : triggerCandidates) {
        if (p.aHears) report(p.a, p.b);
        if (p.bHears) report(p.b, p.a);
    }
    // The answers of this step are kept for the next; those not asked again go.
    for (std::uint32_t i : answered) colliders.items[i].answers.clear();
    // Last step's answers were cleared just above, so the swap installs only those used now. It
    // also leaves answersNext empty, as the first-question test needs next step.
    for (std::uint32_t i : answering) {
        ColliderRecord& c = colliders.items[i];
        c.answers.swap(c.answersNext);
        c.answersNext.clear();
    }
    answered.swap(answering);
    answering.clear();
    // Candidates were walked in slot order; the caller merges by sequence.
    std::sort(out.begin(), out.end(), pairLess);
}

// Gives one velocity for the whole collider, zero if it has neither body nor mover; a body takes
// precedence over a mover.
Vec3 PhysicsWorld::Impl::colliderVelocity(std::uint32_t index) const {
    const ColliderRecord& c = colliders.items[index];
    if (c.body != kNone) return bodies.items[c.body].stepVelocity;
    if (c.mover != kNone) return movers.items[c.mover].velocity;
    return Vec3(0);
}

// Turns the state after a step into events: gather points from the manifolds, group them into
// pairs, merge in the trigger pairs, then compare with the previous step's list.
void PhysicsWorld::Impl::collectContacts() {
    rawPoints.clear();
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A manifold can still hold points that have drifted apart; those no longer count as
            // contact.
            if (pt.getDistance() > m->getContactBreakingThreshold()) continue;
            std::uint32_t c0 = resolveCollider(o0, pt.m_index0);
            std::uint32_t c1 = resolveCollider(o1, pt.m_index1);
            if (c0 == kNone || c1 == kNone || c0 == c1) continue;
            std::uint64_t s0 = colliders.items[c0].sequence, s1 = colliders.items[c1].sequence;
            RawPoint raw;
            raw.point.separation = pt.getDistance();
            raw.impulse = pt.getAppliedImpulse();
            // Bullet's normal points from its B towards its A. Here it must point from the younger
            // collider b towards the older a, so the other branch negates it. Either way the point
            // taken lies on b's surface.
            if (s0 < s1) {
                raw.seqA = s0, raw.seqB = s1, raw.a = c0, raw.b = c1;
                raw.point.point = toVec(pt.m_positionWorldOnB);
                raw.point.normal = toVec(pt.m_normalWorldOnB);
            } else {
                raw.seqA = s1, raw.seqB = s0, raw.a = c1, raw.b = c0;
                raw.point.point = toVec(pt.m_positionWorldOnA);
                raw.point.normal = -toVec(pt.m_normalWorldOnB);
            }
            rawPoints.push_back(raw);
        }
    }
    // Brings together points of one collider pair from different manifolds; being stable, it keeps
    // their manifold order.
    std::stable_sort(rawPoints.begin(), rawPoints.end(), [](const RawPoint& a, const RawPoint& b) {
        return a.seqA != b.seqA ? a.seqA < b.seqA : a.seqB < b.seqB;
    });

    pairsNext.clear();
    points.clear();
    for (std::size_t i = 0; i < rawPoints.size();) {
        std::size_t end = i + 1;
        while (end < rawPoints.size() && rawPoints[end].seqA == rawPoints[i].seqA &&
               rawPoints[end].seqB == rawPoints[i].seqB)
            ++end;
        const RawPoint& first = rawPoints[i];
        bool trigger = false;
        if (pairQualifies(first.a, first.b, trigger)) {
            const ColliderRecord& ca = colliders.items[first.a];
            const ColliderRecord& cb = colliders.items[first.b];
            PairState p;
            p.seqA = first.seqA;
            p.seqB = first.seqB;
            p.trigger = trigger;
            p.a = colliderHandle(first.a);
            p.b = colliderHandle(first.b);
            p.userDataA = ca.userData;
            p.userDataB = cb.userData;
            p.bodyA = ca.body != kNone ? bodyHandle(ca.body) : BodyHandle{};
            p.bodyB = cb.body != kNone ? bodyHandle(cb.body) : BodyHandle{};
            // Taken before this pair's points are added: with 3 points stored and 2 in this run,
            // firstPoint is 3 and pointCount 2, meaning points[3] and points[4].
            p.firstPoint = static_cast<std::uint32_t>(points.size());
            Vec3 normalSum(0);
            for (std::size_t k = i; k < end; ++k) {
                points.push_back(rawPoints[k].point);
                normalSum += rawPoints[k].point.normal;
                // Sums the impulse along each contact normal, so it points from b towards a;
                // friction is not included.
                p.impulse += rawPoints[k].point.normal * rawPoints[k].impulse;
            }
            p.pointCount = static_cast<std::uint32_t>(end - i);
            if (!trigger) {
                // Opposing normals can cancel to zero, which a plain normalise would divide by.
                p.normal = normalizeSafe(normalSum);
                p.relativeVelocity = colliderVelocity(first.a) - colliderVelocity(first.b);
            } else {
                p.impulse = Vec3(0);
            }
            pairsNext.push_back(p);
        }
        // Moves past the whole run, including one that did not qualify.
        i = end;
    }

    // Trigger pairs come from their listeners, merged in pair order.
    rebalanceTrees();
    findTriggerPairs(triggerPairs);
    if (!triggerPairs.empty()) {
        const std::size_t solid = pairsNext.size();
        pairsNext.insert(pairsNext.end(), triggerPairs.begin(), triggerPairs.end());
        std::inplace_merge(pairsNext.begin(), pairsNext.begin() + static_cast<std::ptrdiff_t>(solid), pairsNext.end(),
                           pairLess);
    }

    events.clear();
    // Exits go without data: points has been refilled, so the old firstPoint would refer to
    // another pair's points.
    auto emit = [&](const PairState& p, int phase, bool withData) {
        ContactEvent e;
        e.kind = kindOf(p.trigger, phase);
        e.a = p.a;
        e.b = p.b;
        e.userDataA = p.userDataA;
        e.userDataB = p.userDataB;
        e.bodyA = p.bodyA;
        e.bodyB = p.bodyB;
        if (withData) {
            e.normal = p.normal;
            e.relativeVelocity = p.relativeVelocity;
            e.impulse = p.impulse;
            e.firstPoint = p.firstPoint;
            e.pointCount = p.pointCount;
        }
        events.push_back(e);
    };
    std::size_t i = 0, j = 0;
    // Walks both sorted lists together. Previous (1,2), (3,4) and current (3,4), (5,6) give an
    // exit, a stay and an enter.
    while (i < pairs.size() || j < pairsNext.size()) {
        if (j == pairsNext.size() || (i < pairs.size() && pairLess(pairs[i], pairsNext[j]))) {
            emit(pairs[i++], 2, false);
        } else if (i == pairs.size() || pairLess(pairsNext[j], pairs[i])) {
            emit(pairsNext[j++], 0, true);
        } else {
            // If the same two colliders switched between trigger and solid, the old kind exits and
            // the new kind enters, so listeners of each see a matching end and start.
            if (pairs[i].trigger == pairsNext[j].trigger) {
                emit(pairsNext[j], 1, true);
            } else {
                emit(pairs[i], 2, false);
                emit(pairsNext[j], 0, true);
            }
            ++i, ++j;
        }
    }
    // Groups events by kind, triggers before solids and enter, stay, exit within each, with pair
    // order kept inside a group.
    std::stable_sort(events.begin(), events.end(),
                     [](const ContactEvent& a, const ContactEvent& b) { return a.kind < b.kind; });
    // This step's pairs become the ones the next step compares with and looks up in touchedBefore.
    pairs.swap(pairsNext);
}

const std::vector<ContactEvent>& PhysicsWorld::contactEvents() const { return impl_->events; }

// Meant for events of the current step; an older event can pass the range check and yet get
// another pair's points.
std::span<const ContactPoint> PhysicsWorld::contactPoints(const ContactEvent& e) const {
    const auto& pts = impl_->points;
    // Comparing with the remainder avoids an overflowing sum: with 10 points, firstPoint 8 and
    // pointCount 3, 3 > 2 returns an empty span.
    if (e.firstPoint > pts.size() || e.pointCount > pts.size() - e.firstPoint) return {};
    return std::span<const ContactPoint>(pts).subspan(e.firstPoint, e.pointCount);
}

// ---- Debug view -------------------------------------------------------------

void PhysicsWorld::debugView(PhysicsDebugView& out) const {
    const Impl& w = *impl_;
    out.colliders.clear();
    out.contacts.assign(w.points.begin(), w.points.end());
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < w.colliders.items.size(); ++i)
        if (w.colliders.items[i].alive) order.push_back(i);
    // Creation order keeps the output independent of which slots were reused.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return w.colliders.items[a].sequence < w.colliders.items[b].sequence;
    });
    for (std::uint32_t i : order) {
        const ColliderRecord& c = w.colliders.items[i];
        DebugCollider& d = out.colliders.emplace_back();
        btTransform t = w.colliderWorldTransform(c);
        d.collider = w.colliderHandle(i);
        d.shape = c.shape;
        d.position = toVec(t.getOrigin());
        d.rotation = glm::normalize(toQuat(t.getRotation()));
        d.axis = c.axis;
        d.scale = c.scale;
        d.layer = c.layer;
        d.trigger = c.trigger;
        d.enabled = c.enabled;
        // The casts below rely on c.shape matching the Bullet shape that is held.
        switch (c.shape) {
            case ColliderShape::Box:
                d.size = toVec(static_cast<const btBoxShape*>(c.btShape.get())->getHalfExtentsWithMargin()) * 2.0f;
                break;
            case ColliderShape::Sphere:
                d.radius = static_cast<const btSphereShape*>(c.btShape.get())->getRadius();
                break;
            case ColliderShape::Capsule: {
                const auto* capsule = static_cast<const btCapsuleShape*>(c.btShape.get());
                d.radius = capsule->getRadius();
                // Bullet's half height covers only the cylinder, so both caps are added: half
                // height 0.5 and radius 0.3 give 1.6.
                d.height = 2 * capsule->getHalfHeight() + 2 * d.radius;
                break;
            }
            case ColliderShape::Mesh: d.mesh = w.meshes.handle<MeshHandle>(c.mesh); break;
        }
    }
}

}  // namespace Halvenmark::Fennick::Platform

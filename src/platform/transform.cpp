/*
 * Keeps local poses as the source of truth and derives world poses from them on demand. A write
 * marks the transform and its clean descendants dirty, gives them new stamps and queues the
 * watched ones; the next read of a world value recomputes it through the parents and makes it
 * clean again. Because marking stops at what is already dirty, a watched transform is queued again
 * only after its world pose has been read. The hierarchy functions keep three things in step: the
 * children vector, the sibling links and the parent's count of clean children.
 */
#include "platform/transform.hpp"
#include "platform/registration.hpp"

#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {


namespace {
// One counter serves all transforms, so a later change has a larger stamp even on a different
// transform. It is a plain integer without synchronization.
std::uint64_t nextStamp = 1;
}

std::uint64_t Transform::globalChangeStamp() { return nextStamp; }

// ---- Watch lists ------------------------------------------------------------------

TransformWatchList::~TransformWatchList() {
    // Its system unwatches everything it watched before it goes; this only guards the queue.
    for (Transform* t : queued_)
        if (t) t->queuedAt_ = Transform::kNotQueued;
}

// The transform remembers its slot in the queue, which prevents a second entry and lets erase find
// it without a search.
void TransformWatchList::push(Transform& t) {
    if (t.queuedAt_ != Transform::kNotQueued) return;
    t.queuedAt_ = static_cast<std::uint32_t>(queued_.size());
    queued_.push_back(&t);
    ++live_;
}

void TransformWatchList::erase(Transform& t) {
    if (t.queuedAt_ == Transform::kNotQueued) return;
    // The slot is emptied, not removed: removing it would shift the entries behind it and make
    // their stored indexes wrong.
    queued_[t.queuedAt_] = nullptr;
    t.queuedAt_ = Transform::kNotQueued;
    --live_;
}

// What is already in out stays there. Once handed over, a pointer is no longer tracked here, so a
// transform destroyed afterwards is not cleared from out.
void TransformWatchList::take(std::vector<Transform*>& out) {
    for (Transform* t : queued_)
        if (t) {
            t->queuedAt_ = Transform::kNotQueued;
            out.push_back(t);
        }
    queued_.clear();
    live_ = 0;
}

// Each accepted call needs its own unwatch. A call from a second list is ignored without being
// counted, and a null record leaves an earlier one in place.
void Transform::watch(TransformWatchList& list, void* record) {
    if (watchList_ && watchList_ != &list) return;  // one system mirrors a transform
    watchList_ = &list;
    if (record) watchRecord_ = record;
    ++watchers_;
    // From now on every change queues it: a pending one would be lost behind the dirty flag.
    updateWorld();
}

// Only the last unwatch lets go: after two watches and one unwatch the transform is still watched
// and keeps its place in the queue. A list that does not hold the watch has no effect.
void Transform::unwatch(TransformWatchList& list) {
    if (watchList_ != &list || watchers_ == 0) return;
    if (--watchers_ > 0) return;
    list.erase(*this);
    watchList_ = nullptr;
    watchRecord_ = nullptr;
}

void Transform::moveWatch(TransformWatchList& to) {
    if (!watchList_ || watchList_ == &to) return;
    // Read before erase, which resets the slot. The watch count and the record move along
    // unchanged.
    const bool queued = queuedAt_ != kNotQueued;
    watchList_->erase(*this);
    watchList_ = &to;
    if (queued) to.push(*this);
}

// Clears its queue slot so that take does not hand out a pointer to a destroyed transform.
Transform::~Transform() {
    if (watchList_) watchList_->erase(*this);
}

void Transform::markDirty() {
    if (dirty_) return;  // descendants of a dirty transform are dirty (and queued) already
    dirty_ = true;
    // The parent's count has to drop exactly when dirty_ goes from false to true, since the loop
    // below relies on it to know when to stop.
    if (parent_) --parent_->cleanChildren_;
    stamp_ = ++nextStamp;
    if (watchList_) watchList_->push(*this);
    // Each child marked lowers the count: the walk ends after the last clean one.
    for (Transform* c = firstChild_; c && cleanChildren_ != 0; c = c->nextSibling_)
        if (!c->dirty_) c->markDirty();
    // Runs after the children were marked, so the hooks of children marked by this change come
    // before this one.
    if (notifyChanges) onTransformChanged();
}

void Transform::localChanged() {
    if (!dirty_) {
        markDirty();
        return;
    }
    // Already dirty: its descendants are dirty and queued and nobody has read
    // its stamp since, so only the transform itself hears of this change (a
    // bone written twice a frame no longer walks its children twice).
    stamp_ = ++nextStamp;
    if (notifyChanges) onTransformChanged();
}

// Reading the stamp also cleans the transform. Left dirty, it would be skipped by a later change
// of an ancestor and keep its old stamp.
std::uint64_t Transform::changeStamp() const {
    updateWorld();
    return stamp_;
}

namespace {
// a * b for affine matrices (last row 0, 0, 0, 1): a bone chain is updated often.
Mat4 affineProduct(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        const Vec4& bc = b[c];
        // The first three columns of b have w = 0 and the last has w = 1, so the translation a[3]
        // is left out here and added once after the loop.
        r[c] = a[0] * bc.x + a[1] * bc.y + a[2] * bc.z;
        r[c].w = 0;
    }
    r[3] += a[3];
    r[3].w = 1;
    return r;
}
}  // namespace

// Asking the parent for its matrix updates the parent first, and so on up to the nearest clean
// ancestor. By the time this transform becomes clean, its ancestors are clean too.
void Transform::updateWorld() const {
    if (!dirty_) return;
    // Translation * rotation * scale, built directly.
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1);
    if (parent_) {
        world_ = affineProduct(parent_->localToWorldMatrix(), local);
        // The rotation is carried separately instead of being taken out of the matrix, so scale
        // does not get into it. Normalizing keeps rounding errors from building up along a chain.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    if (parent_) ++parent_->cleanChildren_;
}

const Mat4& Transform::localToWorldMatrix() const {
    updateWorld();
    return world_;
}

Vec3 Transform::position() const {
    updateWorld();
    return Vec3(world_[3]);
}

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q));
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

// Multiplies the scales per axis and ignores rotations: a scale of 2 under a parent of 3 gives 6.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

void Transform::setLocalPosition(const Vec3& p) {
    if (p == localPosition_) return;  // nothing moves: nothing below is walked
    localPosition_ = p;
    localChanged();
}

void Transform::setLocalRotation(const Quat& q) {
    // Normalized before the comparison, so a scaled copy of the same quaternion is normally no
    // change. The negated quaternion describes the same rotation but still counts as one.
    const Quat r = glm::normalize(q);
    if (r == localRotation_) return;
    localRotation_ = r;
    localChanged();
}

void Transform::setLocalScale(const Vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    localChanged();
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1));
}

void Transform::translate(const Vec3& delta, Space space) {
    // In Self space the delta is turned but not scaled: (0, 0, 1) moves one world unit even if the
    // transform has a scale of 5.
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& euler, Space space) {
    Quat q = fromEuler(euler);
    // Multiplying on the right turns about the transform's own axes, on the left about the world
    // axes.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self) setLocalRotation(localRotation_ * angleAxis(degrees, axis));
    else setRotation(angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a cycle
    // The world pose has to be read while the old parent is still attached. This also leaves the
    // transform clean, which the count below and markDirty depend on.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    detachForDestroy();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        linkSibling(parent_->children_.size() - 1);
        if (!dirty_) ++parent_->cleanChildren_;  // clean: it was read above
    }
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3. On an axis
        // where the parent's scale is 0 the world scale is used directly, to avoid dividing by
        // zero.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        localPosition_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
    }
    markDirty();
    // Activation follows the new parent.
    if (Scene* s = object().scene()) s->refreshActivation(object());
}

void Transform::detachForDestroy() {
    if (parent_) {
        auto& sib = parent_->children_;
        const auto at = std::find(sib.begin(), sib.end(), this);
        // The links are repaired while the vector still holds this child, because unlinkSibling
        // finds the previous sibling by index.
        unlinkSibling(static_cast<std::size_t>(at - sib.begin()));
        sib.erase(at);
        if (!dirty_) --parent_->cleanChildren_;
        parent_ = nullptr;
    }
}

void Transform::linkSibling(std::size_t index) {
    const auto& sib = parent_->children_;
    nextSibling_ = index + 1 < sib.size() ? sib[index + 1] : nullptr;
    (index > 0 ? sib[index - 1]->nextSibling_ : parent_->firstChild_) = this;
}

void Transform::unlinkSibling(std::size_t index) {
    const auto& sib = parent_->children_;
    (index > 0 ? sib[index - 1]->nextSibling_ : parent_->firstChild_) = nextSibling_;
    nextSibling_ = nullptr;
}

Transform* Transform::child(int index) const {
    return index < 0 || index >= childCount() ? nullptr : children_[static_cast<std::size_t>(index)];
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    const auto at = std::find(sib.begin(), sib.end(), this);
    unlinkSibling(static_cast<std::size_t>(at - sib.begin()));
    sib.erase(at);
    // Clamped after the removal, so with three children an index of 5 becomes 2, the last place.
    // Order does not affect world poses, so nothing is marked dirty.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    linkSibling(static_cast<std::size_t>(index));
}

// Each step looks at direct children only and takes the first with that name, without going back
// to try a namesake. "A/B" is null if the first A has no B. An empty path also gives null, not
// this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* c : t->children_)
            if (c->object().name() == name) {
                next = c;
                break;
            }
        t = next;
    }
    return const_cast<Transform*>(t == this ? nullptr : t);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
Transform* Transform::findDeep(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->object().name() == name) return c;
        if (Transform* d = c->findDeep(name)) return d;
    }
    return nullptr;
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Transform)

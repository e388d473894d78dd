#pragma once
// Transforms: the position, rotation and scale of a scene object relative to
// its parent. Every scene object has exactly one, as its first component.

#include "platform/component.hpp"
#include "platform/math.hpp"

#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

enum class Space { World, Self };

class Transform;

// Transforms a system mirrors elsewhere (the physics world) and that moved
// since the system last looked. A watched transform whose world pose may have
// changed queues itself once, so the system finds what moved without walking
// the scene: nothing moved costs nothing, k moves cost O(k).
class TransformWatchList {
public:
    TransformWatchList() = default;
    TransformWatchList(const TransformWatchList&) = delete;
    TransformWatchList& operator=(const TransformWatchList&) = delete;
    ~TransformWatchList();

    bool empty() const { return live_ == 0; }
    // Appends what is queued to `out`, in the order it first changed, and
    // starts a new queue (changes made while the caller works on `out` queue anew).
    void take(std::vector<Transform*>& out);

private:
    friend class Transform;
    void push(Transform& t);
    void erase(Transform& t);
    std::vector<Transform*> queued_;  // null where a queued transform went away
    std::size_t live_ = 0;
};

class Transform : public Component {
public:
    // ---- World pose ---------------------------------------------------------
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(fromEuler(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 lossyScale() const;

    // ---- Local pose ---------------------------------------------------------
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p);
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(fromEuler(e)); }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);

    // ---- Directions ---------------------------------------------------------
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    void setForward(const Vec3& f) { setRotation(lookRotation(f)); }

    // ---- Conversions --------------------------------------------------------
    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    // Directions ignore scale; vectors do not.
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 transformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0)); }
    Vec3 inverseTransformVector(const Vec3& v) const { return Vec3(worldToLocalMatrix() * Vec4(v, 0)); }

    // ---- Motion -------------------------------------------------------------
    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
    void lookAt(const Transform& target, const Vec3& worldUp = kUp) { lookAt(target.position(), worldUp); }

    // ---- Hierarchy ----------------------------------------------------------
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // A descendant by name, or by a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    // Depth-first search of the whole subtree (not this transform).
    Transform* findDeep(std::string_view name) const;

    // Bumped whenever this transform's world pose may have changed.
    std::uint64_t changeStamp() const;
    // Bumped whenever any transform changes (lets systems skip a sync when nothing moved).
    static std::uint64_t globalChangeStamp();

    // ---- Engine -------------------------------------------------------------
    // Detaches from the parent without touching the world pose (destruction).
    void detachForDestroy();
    // Counted: a transform is watched by one list, once per mirrored component.
    // The watcher may leave a record of its own with it (what it mirrors there).
    void watch(TransformWatchList& list, void* record = nullptr);
    void unwatch(TransformWatchList& list);
    // Hands the transform to another list of the same watcher, queued if it was.
    void moveWatch(TransformWatchList& to);
    TransformWatchList* watchList() const { return watchList_; }
    void* watchRecord() const { return watchRecord_; }
    ~Transform() override;

protected:
    // Called on every change when `notifyChanges` is set (by a type that overrides it).
    virtual void onTransformChanged() {}
    bool notifyChanges = false;

private:
    friend class TransformWatchList;
    void markDirty();
    // After a write to the local pose.
    void localChanged();
    void updateWorld() const;
    // Keep the sibling links in step with the parent's children, for the child
    // at `index` (just placed there, or about to be taken out).
    void linkSibling(std::size_t index);
    void unlinkSibling(std::size_t index);

    // What a change walks first, kept together right after the component's
    // own fields: a moved character marks every bone, so each costs few cache lines.
    // A clean transform has clean ancestors; a dirty one has dirty descendants.
    mutable bool dirty_ = true;
    // How many children are clean: a change walks down only into those (the
    // bones read since the last change), not into the whole subtree.
    mutable std::uint32_t cleanChildren_ = 0;
    mutable std::uint64_t stamp_ = 1;
    TransformWatchList* watchList_ = nullptr;
    Transform* parent_ = nullptr;
    // The children in order, linked through themselves as well: a change
    // walks them through lines it reads anyway, not the vector's own storage.
    Transform* firstChild_ = nullptr;
    Transform* nextSibling_ = nullptr;
    std::uint32_t watchers_ = 0;
    std::uint32_t queuedAt_ = kNotQueued;
    void* watchRecord_ = nullptr;
    std::vector<Transform*> children_;
    static constexpr std::uint32_t kNotQueued = ~std::uint32_t(0);

    Vec3 localPosition_{0};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1};
    mutable Quat worldRotation_ = identityQuat();
    mutable Mat4 world_{1};
};

}  // namespace Halvenmark::Fennick::Platform

// Rectangle geometry, canvases and the layout pass (layout groups, scroll
// contents, slider parts).

#include "platform/ui/elements.hpp"

#include "platform/camera.hpp"
#include "platform/component_type.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/ui_traits.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

// ---- Rectangle geometry ----------------------------------------------------------------

std::optional<Rect> RectangleTransform::parentRect() const {
    // Only the direct parent counts: a plain transform in between means there is no parent
    // rectangle.
    if (const RectangleTransform* p = UiTraits::rectangle(parent())) return p->rect();
    return std::nullopt;
}

// True just for a root overlay canvas in a live scene with a runtime. Both outputs stay untouched
// when it returns false.
bool RectangleTransform::screenRoot(Vec2& screen, float& scale) const {
    const auto* c = UiTraits::first<Canvas>(object(), UiTraits::CanvasRole, false);
    if (!c || c->renderMode != CanvasMode::ScreenOverlay || !c->isRootCanvas()) return false;
    Scene* s = scene();
    if (!s || !s->live() || !s->runtime()) return false;
    screen = s->runtime()->input().screenSize();
    scale = c->scaleFactorFor(screen);
    return true;
}

Vec2 RectangleTransform::size() const {
    Vec2 screen;
    float scale = 1;
    // A 1600 by 1200 screen at scale 2 is 800 by 600 canvas units.
    if (screenRoot(screen, scale)) return screen / scale;
    std::optional<Rect> p = parentRect();
    // The anchors claim a share of the parent and sizeDelta is added to it. Anchors 0 and 1 in a
    // parent 200 wide with a sizeDelta of -20 give 180; with equal anchors sizeDelta is the size
    // itself.
    Vec2 span = p ? Vec2(p->width, p->height) * (anchorMax - anchorMin) : Vec2(0);
    return span + sizeDelta;
}

Rect RectangleTransform::rect() const {
    Vec2 s = size();
    // The pivot is the local origin, so a pivot of 0.5 and a width of 100 give x from -50 to 50.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectangleTransform::setSize(const Vec2& s) {
    std::optional<Rect> p = parentRect();
    Vec2 span = p ? Vec2(p->width, p->height) * (anchorMax - anchorMin) : Vec2(0);
    // The reverse of size(): the anchors' share is taken off, so the size holds until the parent
    // or the anchors change. It has no effect on size() for a screen root, which reads the screen
    // instead.
    sizeDelta = s - span;
}

// The point that anchoredPosition is measured from: the pivot's fraction of the way between the
// two anchors. In a parent from -100 to 100 with anchors 0 and 1 and a pivot of 0.5, that is 0.
Vec2 RectangleTransform::anchorReference(const Rect& parent) const {
    Vec2 lo = parent.min() + anchorMin * Vec2(parent.width, parent.height);
    Vec2 hi = parent.min() + anchorMax * Vec2(parent.width, parent.height);
    return lo + (hi - lo) * pivot;
}

// Works the pose out from anchors and offsets up the chain of rectangles instead of reading stored
// positions, so changed anchors count before the next layout pass has run.
Mat4 RectangleTransform::layoutMatrix() const {
    Vec3 local = localPosition();
    Mat4 parentWorld(1);
    Vec2 screen;
    float scale = 1;
    if (screenRoot(screen, scale)) {
        // A screen root sits where the layout pass puts it.
        Mat4 own = glm::translate(Mat4(1), Vec3(pivot * screen, local.z)) * glm::scale(Mat4(1), Vec3(scale));
        return parent() ? parent()->localToWorldMatrix() * own : own;
    }
    if (const RectangleTransform* p = UiTraits::rectangle(parent())) {
        parentWorld = p->layoutMatrix();
        // Only x and y come from the layout; depth, rotation and scale stay as set on the
        // transform.
        Vec2 xy = anchorReference(p->rect()) + anchoredPosition;
        local = Vec3(xy, local.z);
    } else if (parent()) {
        parentWorld = parent()->localToWorldMatrix();
    }
    return parentWorld * glm::translate(Mat4(1), local) * glm::mat4_cast(localRotation()) *
           glm::scale(Mat4(1), localScale());
}

std::array<Vec3, 4> RectangleTransform::worldCorners() const {
    Rect r = rect();
    Mat4 m = layoutMatrix();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    // Bottom-left, top-left, top-right, bottom-right.
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

bool RectangleTransform::screenPointToLocal(const Mat4& localToWorld, const Vec2& screenPoint,
                                            const Camera* eventCamera, Vec2& local) {
    Ray ray;
    if (eventCamera) {
        ray = eventCamera->screenPointToRay(screenPoint);
    } else {
        // Screen overlay: world is screen pixels; look along +z through the point.
        ray = {Vec3(screenPoint, -1e4f), Vec3(0, 0, 1)};
    }
    Vec3 origin = Vec3(localToWorld[3]);
    // The third column is the rectangle's facing direction. A zero there means a collapsed matrix
    // with no plane to hit.
    Vec3 normal = normalizeSafe(Vec3(localToWorld[2]));
    if (normal == Vec3(0)) return false;
    float denom = glm::dot(normal, ray.direction);
    // A ray parallel to the plane never meets it, and dividing by so small a number would give a
    // useless distance.
    if (std::abs(denom) < 1e-6f) return false;
    float t = glm::dot(origin - ray.origin, normal) / denom;
    Vec3 hit = ray.pointAt(t);
    Vec4 l = glm::inverse(localToWorld) * Vec4(hit, 1);
    local = Vec2(l.x, l.y);
    // Inverting a matrix with a zero scale gives infinities or NaN, which are turned into a miss
    // here.
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectangleTransform::screenPointToLocal(const Vec2& screenPoint, const Camera* eventCamera, Vec2& local) const {
    return screenPointToLocal(layoutMatrix(), screenPoint, eventCamera, local);
}

bool RectangleTransform::contains(const Vec2& screenPoint, const Camera* eventCamera) const {
    Vec2 local;
    return screenPointToLocal(screenPoint, eventCamera, local) && rect().contains(local);
}

Canvas* RectangleTransform::canvas() const { return object().getComponentInParent<Canvas>(true); }

// ---- Placement ---------------------------------------------------------------------------

void RectangleTransform::onTransformChanged() {
    Vec2 xy(localPosition());
    // Copies and level loading write positions while the object is still being built.
    Scene* s = scene();
    // While applying_ is set, the change comes from the layout itself, so it is only remembered.
    // Converting it back into an anchored position would be circular.
    if (applying_ || !s || !s->live() || creationIndex() == 0) {
        lastLocal_ = xy;
        return;
    }
    if (xy == lastLocal_) return;  // an ancestor moved
    lastLocal_ = xy;
    // Code that moves the transform directly is translated into an anchored position, so the next
    // place() arrives at the same spot instead of undoing the move.
    if (std::optional<Rect> p = parentRect()) anchoredPosition = xy - anchorReference(*p);
    else if (!parent()) anchoredPosition = xy;
}

// Writes the position that the anchors call for and returns the rectangle for the children. It
// relies on the parent rectangle passed in, so parents have to be placed before their children.
Rect RectangleTransform::place(const Rect& parent) {
    Vec2 xy = anchorReference(parent) + anchoredPosition;
    Vec3 local = localPosition();
    // Writing only on a real difference spares an unchanged tree needless transform changes.
    if (Vec2(local) != xy) {
        applying_ = true;
        setLocalPosition(Vec3(xy, local.z));
        applying_ = false;
    }
    lastLocal_ = xy;
    Vec2 s = Vec2(parent.width, parent.height) * (anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectangleTransform::placeAsScreen(const Vec2& screen, float scale) {
    // Stored so that size() gives the same answer where screenRoot() declines, such as in a scene
    // without a runtime.
    sizeDelta = screen / scale;
    // Puts the lower-left corner at the screen's origin whatever the pivot: with a pivot of 0.5 on
    // a 1600 wide screen the object sits at 800.
    Vec3 local(pivot * screen, localPosition().z);
    applying_ = true;
    if (localPosition() != local) setLocalPosition(local);
    if (localRotation() != identityQuat()) setLocalRotation(identityQuat());
    if (localScale() != Vec3(scale)) setLocalScale(Vec3(scale));
    applying_ = false;
    lastLocal_ = Vec2(local);
}

SceneObject* createInterfaceObject(Scene& scene, std::string name, Transform* parent) {
    SceneObject* obj = scene.newDetachedObject(std::move(name), &componentType<RectangleTransform>());
    // The parent is set while the object is still detached, so it joins the scene already in its
    // place in the tree.
    if (parent) obj->transform().setParent(parent, false);
    scene.attach({obj});
    return obj;
}

// ---- Canvases ----------------------------------------------------------------------------

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (UiTraits::first(t->object(), UiTraits::CanvasRole, false)) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Keeps climbing after a match, so the outermost canvas wins; a canvas with none above it
    // returns itself.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = UiTraits::first<Canvas>(t->object(), UiTraits::CanvasRole, false)) root = c;
    return const_cast<Canvas*>(root);
}

float Canvas::scaleFactorFor(const Vec2& screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Between matching the width and matching the height, in log space so that
    // halving one side and doubling the other cancels out.
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    // A match of 0 follows the width and 1 the height. For a reference of 800 by 600 on a 1600 by
    // 600 screen, w is 1 and h is 0, so a match of 0.5 gives the square root of 2, about 1.41.
    return std::exp2(w + (h - w) * clamp01(matchWidthOrHeight));
}

const Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == CanvasMode::ScreenOverlay) return nullptr;
    // The root decides for every canvas nested in it. Without a camera of its own it uses the
    // first one in render order, and null if the scene has none.
    if (root->worldCamera) return root->worldCamera.get();
    if (Scene* s = scene()) {
        std::vector<Camera*> cams = Camera::renderOrder(*s);
        if (!cams.empty()) return cams.front();
    }
    return nullptr;
}

std::vector<Canvas*> Canvas::rootCanvases(const Scene& scene) {
    std::vector<Canvas*> roots;
    for (Component* c : UiTraits::interfaceComponents(scene))
        if (UiTraits::is(*c, UiTraits::CanvasRole) && c->isActiveAndEnabled() && static_cast<Canvas*>(c)->isRootCanvas())
            roots.push_back(static_cast<Canvas*>(c));
    // findObjectsOfType lists in creation order, so stable sorting keeps it within a sorting order.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        bool aw = a->renderMode == CanvasMode::WorldSpace, bw = b->renderMode == CanvasMode::WorldSpace;
        // World-space canvases go before overlays whatever their sorting order, so overlays end up
        // on top.
        if (aw != bw) return aw;
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

namespace {

void layoutTree(Transform& t, const Rect& parentRect);

void layoutChildren(Transform& t, const Rect& own) {
    for (Transform* child : t.children()) layoutTree(*child, own);
}

// Parts of an object that place their children before those are laid out.
void arrangeChildren(RectangleTransform& rt) {
    // Runs after this object has its rectangle and before its children are placed: these parts
    // only write anchors and offsets, which the children's place() then turns into positions.
    for (const auto& c : rt.object().components()) {
        std::uint32_t role = UiTraits::of(*c);
        if ((role & UiTraits::LayoutGroup) && c->enabled()) static_cast<VerticalLayoutGroup&>(*c).arrange(rt);
        else if ((role & UiTraits::Scroll) && c->enabled()) static_cast<ScrollView&>(*c).positionContent();
        else if (role & UiTraits::SliderRole) static_cast<Slider&>(*c).positionParts();
    }
}

void layoutTree(Transform& t, const Rect& parentRect) {
    RectangleTransform* rt = UiTraits::rectangle(&t);
    if (!rt) {
        // A plain transform in the tree: its rectangle children see no parent rectangle.
        layoutChildren(t, Rect{});
        return;
    }
    Rect own = rt->place(parentRect);
    arrangeChildren(*rt);
    layoutChildren(t, own);
}

}  // namespace

void Canvas::updateLayout(Scene& scene) {
    Vec2 screen = scene.runtime() ? scene.runtime()->input().screenSize() : Vec2(1280, 720);
    for (Component* component : UiTraits::interfaceComponents(scene)) {
        if (!UiTraits::is(*component, UiTraits::CanvasRole)) continue;
        auto* c = static_cast<Canvas*>(component);
        // Nested canvases are laid out as ordinary children of their root; taking them here too
        // would place them twice.
        if (!c->isRootCanvas()) continue;
        RectangleTransform* rt = UiTraits::rectangle(&c->transform());
        if (!rt) continue;
        if (c->renderMode == CanvasMode::ScreenOverlay) rt->placeAsScreen(screen, c->scaleFactorFor(screen));
        // A world-space root keeps its authored pose; its rectangle is its size.
        arrangeChildren(*rt);
        layoutChildren(*rt, rt->rect());
    }
}

// ---- Layout groups -----------------------------------------------------------------------

void VerticalLayoutGroup::arrange(const RectangleTransform& own) const {
    Rect r = own.rect();
    std::vector<RectangleTransform*> items;
    // Inactive children take up no room in the column. Children without a rectangle are left
    // alone.
    for (Transform* child : own.children())
        if (RectangleTransform* rt = UiTraits::rectangle(child); rt && rt->object().activeSelf()) items.push_back(rt);
    float available = r.width - static_cast<float>(padding.left + padding.right);
    int a = static_cast<int>(childAlignment);
    int column = a % 3;  // left, centre, right
    int row = a / 3;     // upper, middle, lower

    // Sizes first: the column's height decides where a middle or lower column starts.
    std::vector<Vec2> sizes;
    float total = 0;
    for (RectangleTransform* c : items) {
        // Both anchors go to the parent's top-left corner, which makes sizeDelta the child's plain
        // size and lets positions count from there.
        c->anchorMin = c->anchorMax = Vec2(0, 1);
        if (childControlWidth && childForceExpandWidth) c->sizeDelta.x = available;
        sizes.push_back(c->sizeDelta);
        total += c->sizeDelta.y;
    }
    if (!items.empty()) total += spacing * static_cast<float>(items.size() - 1);
    float room = r.height - static_cast<float>(padding.top + padding.bottom);
    // y is the distance down from the top edge. With a height of 100, padding of 10 above and
    // below, and two items of 20 with spacing 5, total is 45 and room 80, so a middle column
    // starts at 10 + 17.5 = 27.5.
    float y = static_cast<float>(padding.top) + (row == 1 ? (room - total) * 0.5f : row == 2 ? room - total : 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        RectangleTransform& c = *items[i];
        Vec2 s = sizes[i];
        float x = static_cast<float>(padding.left) +
                  (column == 1 ? (available - s.x) * 0.5f : column == 2 ? available - s.x : 0.0f);
        // Converts the item's top-left corner to its pivot, negated because y points up. In that
        // example, the first item with a pivot of 0.5 gets -(27.5 + 10) = -37.5.
        c.anchoredPosition = {x + c.pivot.x * s.x, -(y + (1 - c.pivot.y) * s.y)};
        y += s.y + spacing;
    }
}

// ---- Scroll views ------------------------------------------------------------------------

RectangleTransform* ScrollView::viewRect() const {
    if (viewport) return viewport.get();
    return UiTraits::rectangle(&transform());
}

void ScrollView::positionContent() const {
    RectangleTransform* view = viewRect();
    // The content needs a parent with a rectangle, since its offset is measured from there.
    if (!content || !view) return;
    RectangleTransform* holder = UiTraits::rectangle(content->parent());
    if (!holder) return;
    // Both rectangles in the space of the content's parent.
    Rect parentRect = holder->rect();
    Rect c = content->rect();
    // Where the content's lower-left corner is now: its pivot point plus the rectangle's minimum.
    Vec2 cMin = content->anchorReference(parentRect) + content->anchoredPosition + c.min();
    // The viewport need not be the content's parent, so its corners are brought into the parent's
    // space before comparing.
    Mat4 toHolder = glm::inverse(holder->layoutMatrix()) * view->layoutMatrix();
    Rect v = view->rect();
    Vec2 lo(toHolder * Vec4(v.x, v.y, 0, 1)), hi(toHolder * Vec4(v.x + v.width, v.y + v.height, 0, 1));
    Vec2 vMin = glm::min(lo, hi), vSize = glm::abs(hi - lo);
    // How much of the content does not fit, per axis. For a view of 100 and content of 300 it is
    // 200: position 0 lines up the left edges, and 1 moves the content 200 left so that the right
    // edges meet. Content smaller than the view gives a negative value, and the same formula still
    // aligns the edges.
    Vec2 hidden = Vec2(c.width, c.height) - vSize;
    // Adds the gap between wanted and present corner to the offset, so a second run without
    // changes moves nothing. An axis that does not scroll keeps its offset.
    if (horizontal) content->anchoredPosition.x += (vMin.x - clamp01(horizontalNormalizedPosition) * hidden.x) - cMin.x;
    if (vertical) content->anchoredPosition.y += (vMin.y - clamp01(verticalNormalizedPosition) * hidden.y) - cMin.y;
}

// ---- Slider parts ------------------------------------------------------------------------

void Slider::positionParts() const {
    float n = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    if (fillRect) {
        // Stretches the fill by its anchors from the end where the slider starts. At 0.25 a
        // left-to-right fill spans 0 to 0.25 and a right-to-left one 0.75 to 1. The other axis is
        // left as authored.
        fillRect->anchorMin[axis] = reverse ? 1 - n : 0;
        fillRect->anchorMax[axis] = reverse ? 1 : n;
    }
    if (handleRect) {
        float at = reverse ? 1 - n : n;
        // Equal anchors make the handle a point on the track, so its size along this axis is its
        // sizeDelta.
        handleRect->anchorMin[axis] = handleRect->anchorMax[axis] = at;
    }
}

}  // namespace Halvenmark::Fennick::Platform

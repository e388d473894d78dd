/*
 * Turns the active root canvases of a scene into flat lists of textured, coloured quads. After the
 * layout pass, each root canvas is walked depth first: an object pushes its mask, draws its own
 * graphics, visits its children and then pops the mask, so list order is paint order. For each
 * graphic, graphicQuads works out rectangles in the graphic's local space, and an Emitter maps
 * their corners into canvas space as it appends them. Builder collects those quads in a scratch
 * list first, because an outline needs shifted copies placed ahead of the originals. Label layouts
 * are cached on the label and redone only when their inputs change.
 */
#include "platform/ui/interface_draw.hpp"

#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/text/text_layout.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/ui_traits.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

namespace {

// ---- Quads in local space --------------------------------------------------------------

struct Emitter {
    // The matrix is stored by columns, so 0 and 1 are the images of the local x and y axes and 3
    // is the translation. Taking only two components of each drops depth.
    Emitter(const Mat4& toCanvas, std::vector<UiQuad>& quads, Color c)
        : ax(toCanvas[0]), ay(toCanvas[1]), origin(toCanvas[3]), out(quads), color(c) {}

    // The local-to-canvas map restricted to the rectangle's plane.
    Vec2 ax, ay, origin;
    std::vector<UiQuad>& out;
    Color color;
    TextureId texture = 0;

    Vec2 map(const Vec2& p) const { return origin + ax * p.x + ay * p.y; }

    // Corners bottom-left, bottom-right, top-right, top-left.
    void quad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs) {
        UiQuad q;
        for (int i = 0; i < 4; ++i) q.corners[static_cast<std::size_t>(i)] = map(corners[static_cast<std::size_t>(i)]);
        q.uvs = uvs;
        q.color = color;
        q.texture = texture;
        out.push_back(q);
    }
    void rect(const Rect& r, const Rect& uv) {
        quad({Vec2(r.x, r.y), Vec2(r.x + r.width, r.y), Vec2(r.x + r.width, r.y + r.height), Vec2(r.x, r.y + r.height)},
             {Vec2(uv.x, uv.y), Vec2(uv.x + uv.width, uv.y), Vec2(uv.x + uv.width, uv.y + uv.height),
              Vec2(uv.x, uv.y + uv.height)});
    }
    // A triangle as a quad whose last corner repeats, turned counter-clockwise.
    void triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc) {
        // The sign of the cross product gives the turning sense. For a (0,0), b (0,1), c (1,0) it
        // is 0*0 - 1*1 = -1, so b and c change places, and their uvs must move with them or the
        // picture would be mirrored.
        Vec2 ab = b - a, ac = c - a;
        if (ab.x * ac.y - ab.y * ac.x < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
        }
        quad({a, b, c, c}, {ua, ub, uc, uc});
    }
};

// The sprite's uv rectangle within its texture (the whole texture without pixels to measure).
Rect spriteUv(const Sprite& s) {
    if (!s.texture || s.texture->width() <= 0 || s.texture->height() <= 0) return {0, 0, 1, 1};
    // The pixel rectangle holds x, y, width, height. A 64 by 32 sprite at (64, 32) in a 256 by 128
    // texture gives (0.25, 0.25, 0.25, 0.25).
    Vec4 px = s.pixelRect();
    float w = static_cast<float>(s.texture->width()), h = static_cast<float>(s.texture->height());
    return {px.x / w, px.y / h, px.z / w, px.w / h};
}

// Shrinks the rectangle along one side until it has the sprite's proportions and centres it in the
// room left over. A square sprite in a 200 by 100 rectangle becomes 100 by 100, moved right by 50.
// Without a sprite or with an empty size, the rectangle comes back unchanged, which also avoids
// dividing by zero.
Rect fitAspect(const Rect& r, const Sprite* s) {
    if (!s) return r;
    Vec4 px = s->pixelRect();
    if (px.z <= 0 || px.w <= 0 || r.width <= 0 || r.height <= 0) return r;
    float aspect = px.z / px.w;
    Rect out = r;
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

// Cuts the rectangle at four x and four y positions and draws the cells between them, so corners
// keep their size while edges and centre stretch.
void slicedQuads(Emitter& e, const Rect& r, const Rect& uv, const Sprite& s, bool fillCenter) {
    // Border in canvas units: sprite pixels at 100 pixels per unit are one unit each.
    float k = s.pixelsPerUnit > 0 ? 100.0f / s.pixelsPerUnit : 1.0f;
    // At 200 pixels per unit k is 0.5, so a border of 20 pixels is drawn 10 units wide.
    Vec4 b = s.border * k;  // left, bottom, right, top
    // Borders wider than the rectangle shrink together.
    float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
    // Left and right borders of 30 each in a width of 40 scale by 40/60 to 20 each. The two inner
    // cuts then meet, and the empty middle column is skipped below.
    float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
    float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
    float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
    Vec4 px = s.pixelRect();
    float tw = px.z > 0 ? px.z : 1, th = px.w > 0 ? px.w : 1;
    // The uv cuts use the unscaled border in pixels, so a shrunken border still shows its whole
    // strip of the sprite.
    float us[4] = {uv.x, uv.x + uv.width * s.border.x / tw, uv.x + uv.width * (1 - s.border.z / tw), uv.x + uv.width};
    float vs[4] = {uv.y, uv.y + uv.height * s.border.y / th, uv.y + uv.height * (1 - s.border.w / th), uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            e.rect({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                   {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
        }
}

// Radial fills in a space where the filled region around its centre is square,
// so a half fill of a wide image still ends at the opposite edge.
void radialQuads(Emitter& e, const Rect& r, const Rect& uv, const SpriteImage& img, float fill) {
    // Works in a space with the fill's centre at the origin. It collects the points where the
    // swept region meets the outline, sorts them by angle, and joins neighbours to the centre as
    // triangles. The caller handles empty and full fills, so the sweep is always less than the
    // full angle.
    Vec2 center, scale, start;
    float total = 360;
    // Wraps any integer into 0 to 3, negatives included: -1 becomes 3.
    int origin = ((img.fillOrigin % 4) + 4) % 4;
    auto ccw90 = [](Vec2 v) { return Vec2(-v.y, v.x); };
    auto cw90 = [](Vec2 v) { return Vec2(v.y, -v.x); };
    if (img.fillMethod == FillMethod::Radial90) {
        total = 90;
        // The same origin number names a different place in each method. Here it runs bottom-left,
        // top-left, top-right, bottom-right; for half fills bottom, left, top, right; for full
        // circles bottom, right, top, left.
        const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        center = corners[origin];
        scale = {1, 1};
        Vec2 inward = glm::normalize(Vec2(0.5f) - center);
        // Turning the diagonal by 45 degrees against the fill's sense gives the edge where the
        // quarter starts. From the bottom-left corner a clockwise fill starts straight up and ends
        // pointing right.
        float c = std::cos(kPi / 4), s = std::sin(kPi / 4) * (img.fillClockwise ? 1.0f : -1.0f);
        start = normalizeSafe(Vec2(inward.x * c - inward.y * s, inward.x * s + inward.y * c));
    } else if (img.fillMethod == FillMethod::Radial180) {
        total = 180;
        const Vec2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        center = edges[origin];
        // With the centre on the bottom edge, the region reaches 0.5 to either side but 1 upward.
        // Doubling x makes all three distances 1.
        scale = origin % 2 == 0 ? Vec2(2, 1) : Vec2(1, 2);
        Vec2 inward = glm::normalize(Vec2(0.5f) - center);
        start = img.fillClockwise ? ccw90(inward) : cw90(inward);
    } else {
        const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        center = {0.5f, 0.5f};
        scale = {2, 2};
        start = dirs[origin];
    }
    Vec2 lo = (Vec2(0) - center) * scale, hi = (Vec2(1) - center) * scale;
    float sweep = fill * total;
    float a0 = std::atan2(start.y, start.x) * kRad2Deg;
    // Angle of a direction from the start, measured in the fill's turning sense.
    auto along = [&](Vec2 d) {
        float a = std::atan2(d.y, d.x) * kRad2Deg;
        return wrap360(img.fillClockwise ? a0 - a : a - a0);
    };
    // The point where the ray at this angle leaves the box: the nearest of the sides it heads for.
    // A side running through the centre is ignored, as rounding in the cosine could otherwise give
    // a distance of zero. For a clockwise quarter fill from the bottom-left, 30 degrees gives
    // direction (0.5, 0.87) and the point (0.58, 1).
    auto boundary = [&](float rel) {
        float a = (img.fillClockwise ? a0 - rel : a0 + rel) * kDeg2Rad;
        Vec2 d(std::cos(a), std::sin(a));
        float t = 1e9f;
        for (int i = 0; i < 2; ++i) {
            if (d[i] > 1e-6f && hi[i] > 1e-6f) t = std::min(t, hi[i] / d[i]);
            if (d[i] < -1e-6f && lo[i] < -1e-6f) t = std::min(t, lo[i] / d[i]);
        }
        return d * (t < 1e9f ? t : 0.0f);
    };
    std::vector<std::pair<float, Vec2>> rim{{0.0f, boundary(0)}};
    // Box corners strictly inside the sweep must be on the rim, or the triangle across them would
    // cut the corner off. The corner that is itself the centre has no direction and is left out.
    for (Vec2 c : {Vec2(lo.x, lo.y), Vec2(hi.x, lo.y), Vec2(hi.x, hi.y), Vec2(lo.x, hi.y)}) {
        if (glm::length(c) < 1e-6f) continue;
        float rel = along(c);
        if (rel > 1e-4f && rel < sweep - 1e-4f) rim.push_back({rel, c});
    }
    rim.push_back({sweep, boundary(sweep)});
    // Corners were gathered in a fixed order, not by angle. Once sorted, neighbouring points share
    // one side of the box. Half of a clockwise full circle from the top has points at 0, 45, 135
    // and 180 degrees, which makes three triangles.
    std::stable_sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto toLocal = [&](Vec2 q) {
        // Undoes the scale and the shift to get a 0 to 1 position, used alike for the rectangle
        // and its uvs so that the picture stays in place as the fill grows.
        Vec2 u = q / scale + center;
        return std::pair{Vec2(r.x + u.x * r.width, r.y + u.y * r.height), Vec2(uv.x + u.x * uv.width, uv.y + u.y * uv.height)};
    };
    auto [c0, cuv] = toLocal(Vec2(0));
    for (std::size_t i = 0; i + 1 < rim.size(); ++i) {
        auto [p1, uv1] = toLocal(rim[i].second);
        auto [p2, uv2] = toLocal(rim[i + 1].second);
        if (glm::length(p1 - p2) < 1e-6f) continue;
        e.triangle(c0, p1, p2, cuv, uv1, uv2);
    }
}

void filledQuads(Emitter& e, const Rect& r, const Rect& uv, const SpriteImage& img) {
    float fill = clamp01(img.fillAmount);
    if (fill <= 0) return;
    if (fill >= 1) {
        e.rect(r, uv);
        return;
    }
    if (img.fillMethod == FillMethod::Horizontal || img.fillMethod == FillMethod::Vertical) {
        int axis = img.fillMethod == FillMethod::Horizontal ? 0 : 1;
        bool fromEnd = img.fillOrigin == 1;
        Vec2 pos(r.x, r.y), size(r.width, r.height), upos(uv.x, uv.y), usize(uv.width, uv.height);
        // Position and uv are cropped by the same fraction, so the image is cut and not squeezed.
        // In a 200 wide rectangle, a fill of 0.25 from the far end starts at 150 and is 50 wide.
        if (fromEnd) {
            pos[axis] += size[axis] * (1 - fill);
            upos[axis] += usize[axis] * (1 - fill);
        }
        size[axis] *= fill;
        usize[axis] *= fill;
        e.rect({pos.x, pos.y, size.x, size.y}, {upos.x, upos.y, usize.x, usize.y});
        return;
    }
    radialQuads(e, r, uv, img, fill);
}

TextureId textureOf(const InterfaceDrawResources& res, const Texture* t) {
    return t && res.texture ? res.texture(*t) : 0;
}

HAlign horizontalOf(TextAnchor a) {
    // The anchors count in rows of three, top row first: 5 gives column 2 (right) and row 1
    // (middle).
    int c = static_cast<int>(a) % 3;
    return c == 0 ? HAlign::Left : c == 1 ? HAlign::Center : HAlign::Right;
}
VAlign verticalOf(TextAnchor a) {
    int r = static_cast<int>(a) / 3;
    return r == 0 ? VAlign::Top : r == 1 ? VAlign::Middle : VAlign::Bottom;
}

}  // namespace

// What a label's glyphs were laid out from, and the result.
struct TextDrawCache {
    const FontAtlas* font = nullptr;
    std::string text;
    TextStyle style;
    Rect box;
    TextLayout layout;

    // Any new style field that affects the layout has to be compared here, or labels keep stale
    // glyphs. The font is compared by address. The canvas matrix and the tint are left out on
    // purpose, since they are applied as quads are emitted and moving or fading a label can reuse
    // its layout.
    bool matches(const FontAtlas* f, const std::string& t, const TextStyle& s, const Rect& b) const {
        return font == f && text == t && box == b && style.size == s.size && style.color == s.color &&
               style.align == s.align && style.verticalAlign == s.verticalAlign && style.wrap == s.wrap &&
               style.lineSpacing == s.lineSpacing && style.richText == s.richText;
    }
};

void graphicQuads(const Graphic& g, const Mat4& toCanvas, const InterfaceDrawResources& res, std::vector<UiQuad>& out) {
    const RectangleTransform* rt = g.rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Emitter e(toCanvas, out, g.displayedColor());
    if (UiTraits::is(g, UiTraits::TextureRole)) {
        const auto* tex = static_cast<const TextureImage*>(&g);
        const RenderTexture* target = tex->renderTexture.get();
        // A render texture wins over a plain texture when both are set.
        e.texture = target ? (res.renderTexture ? res.renderTexture(*target) : 0) : textureOf(res, tex->texture.get());
        e.rect(r, {tex->uvRect.x, tex->uvRect.y, tex->uvRect.z, tex->uvRect.w});
    } else if (UiTraits::is(g, UiTraits::SpriteRole)) {
        const auto* img = static_cast<const SpriteImage*>(&g);
        const Sprite* s = img->activeSprite();
        e.texture = s ? textureOf(res, s->texture.get()) : 0;
        Rect uv = s ? spriteUv(*s) : Rect{0, 0, 1, 1};
        // A sliced image whose border is zero is drawn as a simple one, and only then does
        // preserveAspect count for it.
        bool sliced = img->type == ImageType::Sliced && s && s->border != Vec4(0);
        if (sliced) slicedQuads(e, r, uv, *s, img->fillCenter);
        else if (img->type == ImageType::Filled) filledQuads(e, img->preserveAspect ? fitAspect(r, s) : r, uv, *img);
        else e.rect(img->preserveAspect ? fitAspect(r, s) : r, uv);
    } else if (UiTraits::is(g, UiTraits::TextRole)) {
        const auto* label = static_cast<const TextLabel*>(&g);
        if (!res.font || label->text.empty()) return;
        TextStyle style;
        style.size = static_cast<float>(label->fontSize);
        style.color = label->color;
        style.align = horizontalOf(label->alignment);
        style.verticalAlign = verticalOf(label->alignment);
        style.wrap = label->wrap;
        style.lineSpacing = label->lineSpacing;
        style.richText = label->richText;
        if (!label->drawCache) label->drawCache = std::make_shared<TextDrawCache>();
        TextDrawCache& cache = *label->drawCache;
        if (!cache.matches(res.font, label->text, style, r)) {
            cache = {res.font, label->text, style, r, layoutText(*res.font, label->text, style, r)};
        }
        e.texture = res.fontTexture;
        for (const GlyphQuad& q : cache.layout.glyphs) {
            // Replaces the colour given to the emitter above: each glyph brings its own from the
            // layout, and the tint goes on top.
            e.color = multiply(q.color, label->tint());
            e.rect(q.rect, q.uv);
        }
    }
}

namespace {

struct Builder {
    const InterfaceDrawResources& res;
    UiDrawList& list;
    Mat4 canvasFromWorld;
    std::vector<UiQuad> scratch;

    void graphic(const Graphic& g, const Mat4& toCanvas) {
        // The scratch list is shared by all graphics of this walk, so it must be emptied before
        // each one.
        scratch.clear();
        graphicQuads(g, toCanvas, res, scratch);
        if (scratch.empty()) return;
        if (const auto* outline = UiTraits::first<Outline>(g.object(), UiTraits::OutlineRole, true)) {
            Color c = outline->effectColor;
            if (outline->useGraphicAlpha) c.a *= g.displayedColor().a;
            Vec2 d = outline->effectDistance;
            for (Vec2 offset : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)}) {
                // A w of 0 makes the offset a direction: it is scaled and rotated with the graphic
                // but not translated.
                Vec2 shift = Vec2(toCanvas * Vec4(offset, 0, 0));
                // Each quad is copied, so scratch keeps the original corners and colours for the
                // last pass.
                for (UiQuad q : scratch) {
                    for (Vec2& p : q.corners) p += shift;
                    q.color = c;
                    list.addQuad(q);
                }
            }
        }
        for (const UiQuad& q : scratch) list.addQuad(q);
    }

    // An inactive object ends the walk here, so its whole subtree goes undrawn. The clip is pushed
    // before the object's own graphics, which are therefore clipped as well, and must be popped
    // after the children to keep the list's clip stack balanced.
    void tree(Transform& t) {
        SceneObject& o = t.object();
        if (!o.activeSelf()) return;
        Mat4 toCanvas = canvasFromWorld * t.localToWorldMatrix();
        bool pushed = false, showOwn = true;
        const auto* mask = UiTraits::first<Mask>(o, UiTraits::MaskRole, true);
        RectangleTransform* rt = UiTraits::rectangle(&t);
        if (mask && rt) {
            Rect r = rt->rect();
            auto map = [&](float x, float y) { return Vec2(toCanvas * Vec4(x, y, 0, 1)); };
            if (mask->shape == MaskShape::Circle) {
                Vec2 c = map(r.center().x, r.center().y);
                // The smaller half extent, measured in canvas space, keeps the circle inside the
                // rectangle: 100 by 60 gives a radius of 30 at scale 1.
                float radius = std::min(glm::length(map(r.center().x + r.width * 0.5f, r.center().y) - c),
                                        glm::length(map(r.center().x, r.center().y + r.height * 0.5f) - c));
                list.pushCircleMask(c, radius);
            } else {
                Vec2 a = map(r.x, r.y), b = map(r.x + r.width, r.y), c = map(r.x + r.width, r.y + r.height),
                     d = map(r.x, r.y + r.height);
                // Clip rectangles are parallel to the axes, so a rotated mask clips to the box
                // around its four corners.
                Vec2 mn = glm::min(glm::min(a, b), glm::min(c, d)), mx = glm::max(glm::max(a, b), glm::max(c, d));
                list.pushClipRect({mn.x, mn.y, mx.x - mn.x, mx.y - mn.y});
            }
            pushed = true;
            showOwn = mask->showMaskGraphic;
        }
        if (showOwn)
            for (const auto& c : o.components())
                if (UiTraits::is(*c, UiTraits::GraphicRole) && c->enabled())
                    graphic(static_cast<const Graphic&>(*c), toCanvas);
        for (Transform* child : t.children()) tree(*child);
        if (pushed) list.popClip();
    }
};

}  // namespace

void buildInterfaceDrawList(Scene& scene, const InterfaceDrawResources& res, UiDrawList& screen,
                            std::vector<InterfaceWorldCanvas>* world) {
    // Has to come first, as the quads are built from the rectangles and matrices that the layout
    // pass writes.
    updateInterface(scene);
    for (Canvas* c : Canvas::rootCanvases(scene)) {
        if (c->renderMode == CanvasMode::ScreenOverlay) {
            // An overlay's world space is already screen pixels, so no further mapping is needed.
            Builder{res, screen, Mat4(1), {}}.tree(c->transform());
        } else if (world) {
            InterfaceWorldCanvas& wc = world->emplace_back();
            wc.world = c->transform().localToWorldMatrix();
            wc.layer = c->object().layer();
            // The inverse cancels the canvas's own pose and leaves quads in canvas units; the pose
            // travels separately in wc.world. The builder's reference into the vector is finished
            // with before the next entry can move it.
            Builder{res, wc.drawList, glm::inverse(wc.world), {}}.tree(c->transform());
        }
    }
}

}  // namespace Halvenmark::Fennick::Platform

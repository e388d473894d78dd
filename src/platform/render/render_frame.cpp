/*
 * Does the arithmetic around a frame of draw data, without graphics calls. The screen mapping,
 * picking ray and frustum planes are built from the same view and projection functions, so they
 * agree on what the camera sees. Material settings left on automatic are settled here, with queue
 * and depth writing both falling back on the effective blend mode. The rest places meshes along
 * segments and appends wire shapes as lines to the caller's vector.
 */
#include "platform/render/render_frame.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace Halvenmark::Fennick::Platform {

// ---- Cameras --------------------------------------------------------------------
float cameraAspect(const RenderCamera& camera, const Vec2& targetSize) {
    if (camera.aspect > 0) return camera.aspect;
    // The viewport is a fraction of the target: half the width of 1920 x 1080 is 960 x 1080,
    // aspect 0.889. An empty target falls back to 1, which avoids dividing by zero.
    const float w = camera.viewport.width * targetSize.x, h = camera.viewport.height * targetSize.y;
    return h > 0 && w > 0 ? w / h : 1.0f;
}

Mat4 viewMatrix(const RenderCamera& camera) {
    return glm::inverse(glm::translate(Mat4(1.0f), camera.position) * glm::mat4_cast(glm::normalize(camera.rotation)));
}

Mat4 projectionMatrix(const RenderCamera& camera, float aspect) {
    const float n = std::max(camera.nearClip, 1e-4f);
    const float f = std::max(camera.farClip, n * 1.001f);
    if (camera.orthographic) {
        const float h = camera.orthoHalfHeight, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return perspectiveProjection(camera.fieldOfView, aspect, n, f);
}

Vec3 worldToScreen(const RenderCamera& camera, const Vec2& targetSize, const Vec3& world) {
    const Mat4 view = viewMatrix(camera);
    const Vec4 eye = view * Vec4(world, 1.0f);
    const Vec4 clip = projectionMatrix(camera, cameraAspect(camera, targetSize)) * eye;
    const float w = std::abs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    const Vec2 ndc = Vec2(clip.x, clip.y) / w;
    const Vec2 origin(camera.viewport.x * targetSize.x, camera.viewport.y * targetSize.y);
    const Vec2 size(camera.viewport.width * targetSize.x, camera.viewport.height * targetSize.y);
    const Vec2 pixel = origin + (ndc * 0.5f + 0.5f) * size;
    // z is the depth in front of the camera, not a screen value. It is negative for a point behind
    // the camera, so check it before using x and y.
    return {pixel, eye.z};
}

Ray screenPointToRay(const RenderCamera& camera, const Vec2& targetSize, const Vec2& pixel) {
    const Vec2 origin(camera.viewport.x * targetSize.x, camera.viewport.y * targetSize.y);
    const Vec2 size(camera.viewport.width * targetSize.x, camera.viewport.height * targetSize.y);
    const Vec2 ndc = (pixel - origin) / glm::max(size, Vec2(1e-6f)) * 2.0f - 1.0f;
    const Mat4 inv = glm::inverse(projectionMatrix(camera, cameraAspect(camera, targetSize)) * viewMatrix(camera));
    // -1 and 1 are taken as the near and far depths of the projection. The ray therefore starts on
    // the near plane, not at the camera's position.
    Vec4 nearPoint = inv * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farPoint = inv * Vec4(ndc, 1.0f, 1.0f);
    const Vec3 a = Vec3(nearPoint) / nearPoint.w, b = Vec3(farPoint) / farPoint.w;
    return {a, normalizeSafe(b - a)};
}

std::array<Plane, 6> frustumPlanes(const RenderCamera& camera, const Vec2& targetSize) {
    return frustumPlanes(projectionMatrix(camera, cameraAspect(camera, targetSize)) * viewMatrix(camera));
}

std::array<Plane, 6> frustumPlanes(const Mat4& m) {
    // glm stores columns, so m[c][r] is gathered into rows here. A point is inside when -w <= x <=
    // w, and likewise for y and z, so row 3 plus or minus another row gives a plane whose value is
    // positive inside.
    const Vec4 row[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]},
                         {m[0][1], m[1][1], m[2][1], m[3][1]},
                         {m[0][2], m[1][2], m[2][2], m[3][2]},
                         {m[0][3], m[1][3], m[2][3], m[3][3]}};
    const Vec4 p[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                       row[3] - row[1], row[3] + row[2], row[3] - row[2]};
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i) {
        // Scaled to unit normals so that a plane's value is a distance: (0, 0, 2, -1) becomes
        // normal (0, 0, 1) with offset -0.5, and z = 3 lies 2.5 inside.
        const float len = std::max(glm::length(Vec3(p[i])), 1e-12f);
        planes[static_cast<std::size_t>(i)] = {Vec3(p[i]) / len, p[i].w / len};
    }
    return planes;
}

// ---- Materials ------------------------------------------------------------------
BlendMode effectiveBlend(const DrawMaterial& m) {
    if (m.blend != BlendMode::Auto) return m.blend;
    // Tested before plain alpha, so a material with both keywords is premultiplied.
    if (m.keywords & kAlphaPremultiply) return BlendMode::Premultiplied;
    if (m.keywords & kAlphaBlend) return BlendMode::Alpha;
    return BlendMode::Opaque;
}

int effectiveQueue(const DrawMaterial& m) {
    if (m.renderQueue >= 0) return m.renderQueue;
    // Blending outranks the alpha test: with both set the queue is 3000, not 2450.
    if (effectiveBlend(m) != BlendMode::Opaque) return 3000;
    return (m.keywords & kAlphaTest) ? 2450 : 2000;
}

bool effectiveDepthWrite(const DrawMaterial& m) {
    if (m.depthWrite != Toggle::Auto) return m.depthWrite == Toggle::On;
    return effectiveBlend(m) == BlendMode::Opaque;
}

// ---- The frame --------------------------------------------------------------------
void RenderFrame::clear() {
    cameras.clear();
    meshes.clear();
    lines.clear();
    particles.clear();
    decals.clear();
    debugLines.clear();
    worldCanvases.clear();
    ui.clear();
}

// ---- Mannequins -------------------------------------------------------------------
Mat4 segmentMatrix(const Vec3& a, const Vec3& b, float radius) {
    const Vec3 d = b - a;
    const float length = glm::length(d);
    const Quat turn = length > 1e-6f ? fromToRotation(kUp, d) : identityQuat();
    // Fits a mesh of radius 0.5 and height 2 along y, like the default cylinder, between a and b.
    // From (0, 0, 0) to (0, 4, 0) with radius 0.25 the scale is (0.5, 2, 0.5) and the centre (0,
    // 2, 0).
    return glm::translate(Mat4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(turn) *
           glm::scale(Mat4(1.0f), Vec3(radius * 2.0f, length * 0.5f, radius * 2.0f));
}

// ---- Debug shapes ---------------------------------------------------------------
namespace {

void addCircle(std::vector<DebugLine>& out, const Vec3& center, const Vec3& u, const Vec3& v, float radius,
               const Color& color, int segments, float fromDeg = 0, float toDeg = 360) {
    segments = std::max(segments, 3);
    const float step = (toDeg - fromDeg) / static_cast<float>(segments);
    const auto at = [&](float deg) {
        return center + (u * std::cos(deg * kDeg2Rad) + v * std::sin(deg * kDeg2Rad)) * radius;
    };
    for (int i = 0; i < segments; ++i)
        out.push_back({at(fromDeg + step * static_cast<float>(i)), at(fromDeg + step * static_cast<float>(i + 1)), color});
}

}  // namespace

void addWireBox(std::vector<DebugLine>& out, const Mat4& world, const Vec3& center, const Vec3& size,
                const Color& color) {
    const Vec3 h = size * 0.5f;
    Vec3 c[8];
    // Bits 0, 1 and 2 of the corner number choose the sign on x, y and z, and each edge in the
    // table joins two corners that differ in one bit, such as 5 and 7 on y.
    for (int i = 0; i < 8; ++i) {
        Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        c[i] = Vec3(world * Vec4(local, 1.0f));
    }
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) out.push_back({c[e[0]], c[e[1]], color});
}

void addWireSphere(std::vector<DebugLine>& out, const Vec3& center, float radius, const Color& color, int segments) {
    addCircle(out, center, kRight, kUp, radius, color, segments);
    addCircle(out, center, kRight, kForward, radius, color, segments);
    addCircle(out, center, kForward, kUp, radius, color, segments);
}

void addWireCapsule(std::vector<DebugLine>& out, const Vec3& a, const Vec3& b, float radius, const Color& color,
                    int segments) {
    Vec3 axis = normalizeSafe(b - a);
    if (axis == Vec3(0)) {
        addWireSphere(out, a, radius, color, segments);
        return;
    }
    // The helper vector must not be parallel to the axis; a nearly vertical axis takes kRight
    // because its cross product with kUp would shrink towards zero.
    const Vec3 u = normalizeSafe(glm::cross(axis, std::abs(axis.y) < 0.9f ? kUp : kRight));
    const Vec3 v = glm::cross(axis, u);
    addCircle(out, a, u, v, radius, color, segments);
    addCircle(out, b, u, v, radius, color, segments);
    for (const Vec3& side : {u, -u, v, -v}) out.push_back({a + side * radius, b + side * radius, color});
    // Half circles over each end, in two planes.
    const int half = std::max(segments / 2, 2);
    // From 0 to 180 degrees the arc runs from u over the axis to -u, so it bulges beyond b; the
    // end at a uses -axis to bulge the other way.
    addCircle(out, b, u, axis, radius, color, half, 0, 180);
    addCircle(out, b, v, axis, radius, color, half, 0, 180);
    addCircle(out, a, u, -axis, radius, color, half, 0, 180);
    addCircle(out, a, v, -axis, radius, color, half, 0, 180);
}

void addWireTriangles(std::vector<DebugLine>& out, const std::vector<Vec3>& vertices,
                      const std::vector<std::uint32_t>& indices, const Color& color) {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t t[3] = {indices[i], indices[i + 1], indices[i + 2]};
        // An index past the vertex list drops the whole triangle instead of reading outside the
        // vector.
        if (t[0] >= vertices.size() || t[1] >= vertices.size() || t[2] >= vertices.size()) continue;
        for (int e = 0; e < 3; ++e) out.push_back({vertices[t[e]], vertices[t[(e + 1) % 3]], color});
    }
}

}  // namespace Halvenmark::Fennick::Platform

// Drawing one RenderFrame: the shadow map, each camera's items in queue
// order, and the screen canvas.

#include "platform/render/renderer_state.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace Halvenmark::Fennick::Platform {
namespace {

constexpr int kBlendedQueue = 2500;  // queues above this draw back to front

// ---- Culling --------------------------------------------------------------------------
struct Frustum {
    std::array<Plane, 6> planes;

    // The planes come straight from the combined matrix, so the same test serves a camera's
    // perspective view and the light's orthographic box.
    explicit Frustum(const Mat4& viewProjection) : planes(frustumPlanes(viewProjection)) {}
    bool intersectsSphere(const Vec3& c, float radius) const {
        // A sphere is rejected once it lies wholly behind a single plane. With radius 2, a signed
        // distance of -1.5 passes that plane and -2.5 fails. The test is conservative: a sphere
        // near a corner can pass all six planes without being in view, which costs a draw but
        // loses nothing visible.
        for (const Plane& p : planes)
            if (p.signedDistance(c) < -radius) return false;
        return true;
    }
};

struct WorldSphere {
    Vec3 center;
    float radius;
};

WorldSphere worldSphere(const GpuMesh& m, const Mat4& world) {
    // The longest column of the matrix is the largest axis scale, so a scale of (1, 3, 2) turns
    // radius 0.5 into 1.5. Taking the largest keeps the sphere around the mesh when the axes are
    // scaled differently.
    const float scale = std::max({glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2]))});
    return {Vec3(world * Vec4(m.center, 1.0f)), m.radius * scale};
}

// ---- Items ----------------------------------------------------------------------------
enum class ItemKind : std::uint8_t { Mesh, Line, Particles, Decal, Canvas };

struct DrawItem {
    ItemKind kind;
    // Sorting moves the items but leaves this index alone, so the source entry in the frame can
    // still be found afterwards.
    std::uint32_t index;  // into the frame's list of that kind
    int queue;
    float distance;
    // Groups items with the same GL state next to each other. It is a sorting hint only;
    // sameBatch() decides what really shares a draw.
    std::uint64_t stateKey;
    // For mesh items `first` holds the index of the item's instance data instead, filled in by
    // collectItems() once the order is final; `count` stays 0 because drawMeshRun() works out the
    // run length itself.
    std::uint32_t first = 0, count = 0;  // streamed vertices, or interface batches for canvases
    GLuint texture = 0;
    BlendMode blend = BlendMode::Alpha;
};

// A range of vertices in the shared interface vertex array that is drawn with one texture.
struct UiBatch {
    GLuint texture;
    GLint first;
    GLsizei count;
};

// Sets colour and alpha factors separately so a render texture ends up with usable alpha. Alpha
// and Premultiplied accumulate coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Additive
// leaves the target's alpha as it was. Auto and Opaque return early with blending off, so they
// never reach the Enable at the end.
void applyBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Auto:
        case BlendMode::Opaque: gl::Disable(GL_BLEND); return;
        case BlendMode::Alpha: gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Premultiplied: gl::BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
    }
    gl::Enable(GL_BLEND);
}

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// A negative determinant means the matrix turns the winding of triangles around. Scale (-1, 1, 1)
// does so; (-1, -1, 1) does not, as two flips amount to a rotation.
bool mirrored(const Mat4& world) { return glm::determinant(Mat3(world)) < 0; }

// Mesh draws that can share one instanced draw call: everything but the
// world matrix, colour and emission agrees.
bool sameBatch(const MeshDraw& a, const MeshDraw& b) {
    const DrawMaterial &x = a.material, &y = b.material;
    // Whatever is compared here is set once per draw call, from the first mesh of the run. A new
    // per-draw uniform or GL state taken from MeshDraw must be added to this test, or later meshes
    // in a run would take the first one's value. The mirrored() check is needed because the
    // front-face winding is such a state.
    return a.mesh == b.mesh && x.texture == y.texture && x.keywords == y.keywords &&
           effectiveBlend(x) == effectiveBlend(y) && effectiveDepthWrite(x) == effectiveDepthWrite(y) &&
           x.tiling == y.tiling && x.offset == y.offset && x.alphaCutoff == y.alphaCutoff &&
           a.receiveShadows == b.receiveShadows && mirrored(a.world) == mirrored(b.world);
}

// Normals need the inverse transpose of the world matrix to stay perpendicular under uneven scale:
// a scale of (2, 1, 1) gives normals a factor of (0.5, 1, 1). Colour and emission travel per
// instance, which is why sameBatch() can ignore them.
InstanceData instanceOf(const MeshDraw& d) {
    return {d.world, glm::transpose(glm::inverse(Mat3(d.world))), Vec4(d.material.color.r, d.material.color.g,
            d.material.color.b, d.material.color.a), rgb(d.material.emission)};
}

// Everything one render() call needs while it walks the frame.
class FramePass {
public:
    FramePass(Renderer::State& s, const RenderFrame& f, const Vec2& screen) : s_(s), frame_(f), screen_(screen) {}

    // Runs the whole frame in a fixed order: shadow map, cameras by depth, stretching of the
    // scaled scene, screen canvas. The cameras sample the finished shadow map, and the canvas
    // comes after the stretch so it stays at full window resolution.
    void run();

private:
    // What one camera pass hands to its helpers. The axes are the camera's unit vectors in world
    // space, used to turn lines and particles toward the viewer; `targetSize` is the pixel size of
    // whatever the camera draws into.
    struct CameraView {
        const RenderCamera* camera;
        Mat4 view, projection, viewProjection;
        Vec3 position, right, up, forward;
        glm::ivec2 targetSize;
    };

    // Needs the shadow map to exist at its final size, because the texel snapping reads
    // `shadowSize` from the state.
    bool shadowPass(const RenderCamera& camera);
    void cameraPass(const RenderCamera& camera);
    // Rebuilds all lists and streamed vertices for one camera. Nothing carries over between
    // cameras, since lines and particles face the viewer and their geometry differs per view.
    void collectItems(const CameraView& v);
    // Draws the run of batchable mesh items starting at `begin`; returns its end.
    std::size_t drawMeshRun(std::size_t begin);
    void drawStreamed(const DrawItem& item);
    void drawCanvas(const DrawItem& item, const CameraView& v);
    void drawDebugLines(const CameraView& v);
    void drawSky(const CameraView& v);
    void appendUi(const UiDrawList& list);
    void drawUiBatches(std::uint32_t first, std::uint32_t count, const Mat4& transform);
    void useProgram(GlProgram& p);
    void bindTexture(GLuint texture);
    void setDepthWrite(bool on);

    void appendQuad(const Vec3 corners[4], const Rect& uv, std::uint32_t color);
    void appendLine(const LineStrip& line, const CameraView& v);
    void appendParticles(const ParticleBatch& batch, const CameraView& v);
    void appendDecal(const Decal& decal);

    Renderer::State& s_;
    const RenderFrame& frame_;
    Vec2 screen_;
    bool scaled_ = false;  // screen cameras draw into the scene target
    // The render texture the current camera draws into: sampling it while it
    // is the target is undefined, so items that show it draw plain instead.
    TextureId drawingInto_ = 0;
    // Id 0 resolves to the white texture, so an item showing the current target is drawn in its
    // plain colour. The result depends on `drawingInto_`, so it has to be looked up again for each
    // camera.
    GLuint sampled(TextureId id) const { return s_.textureOrWhite(id != 0 && id == drawingInto_ ? 0 : id); }
    std::vector<DrawItem> items_;
    std::vector<UiBatch> batches_;
    // Shared index list: shadowPass() keeps its casters here and appendParticles() its drawing
    // order. Both reset it first, and neither expects the contents to survive the other.
    std::vector<std::uint32_t> scratch_;
    // Stays the identity when no shadow pass ran. It is still uploaded then, but `shadows_` is
    // false and drawMeshRun() switches shadow sampling off.
    Mat4 lightViewProjection_{1.0f};
    bool shadows_ = false;
    // This and the next two fields remember the GL state last set through the helpers, to skip
    // repeated calls. Their start values stand for "unknown", so the first use always reaches GL.
    // Code that changes the program, the 2D texture on unit 0 or the depth mask directly would
    // leave them stale and make a later helper skip a call it needs.
    GlProgram* program_ = nullptr;
    GLuint boundTexture_ = ~0u;
    int depthWrite_ = -1;
};

void FramePass::useProgram(GlProgram& p) {
    if (program_ == &p) return;
    p.use();
    program_ = &p;
}

void FramePass::bindTexture(GLuint texture) {
    if (boundTexture_ == texture) return;
    // The unit is selected here because the cache covers unit 0 alone; the shadow map sits on unit
    // 1 and is bound without this helper.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
}

void FramePass::setDepthWrite(bool on) {
    if (depthWrite_ == static_cast<int>(on)) return;
    gl::DepthMask(on ? GL_TRUE : GL_FALSE);
    depthWrite_ = on;
}

// ---- The frame --------------------------------------------------------------------------
void FramePass::run() {
    std::vector<std::size_t> order(frame_.cameras.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices rather than cameras, because the frame is const. The stable sort keeps cameras
    // of equal depth in the order they were given.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return frame_.cameras[a].depth < frame_.cameras[b].depth; });

    gl::Enable(GL_DEPTH_TEST);
    // With LEQUAL, a surface drawn again at exactly the same depth still passes.
    gl::DepthFunc(GL_LEQUAL);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Shadows follow the first camera that draws to the screen.
    const RenderCamera* shadowCamera = nullptr;
    for (std::size_t i : order)
        if (frame_.cameras[i].target == 0) {
            shadowCamera = &frame_.cameras[i];
            break;
        }
    // When every camera draws into a texture, the one with the lowest depth provides the shadow
    // area. Without cameras the pointer stays null and the shadow pass is skipped.
    if (!shadowCamera && !order.empty()) shadowCamera = &frame_.cameras[order.front()];
    const int shadowSize = std::clamp(frame_.shadowMapSize, 256, 4096);
    // The order of the conditions matters: the map is only requested when the light casts shadows,
    // and shadowPass() runs only after the map is ready. If the map can't be provided, the frame
    // is drawn without shadows.
    shadows_ = shadowCamera && frame_.light.enabled && frame_.light.shadows && s_.ensureShadowMap(shadowSize) &&
               shadowPass(*shadowCamera);

    // The render scale: screen cameras draw into a scaled target, then it is stretched over the screen.
    const float scale = std::isfinite(frame_.renderScale) ? std::clamp(frame_.renderScale, 0.25f, 2.0f) : 1.0f;
    const glm::ivec2 screen(screen_);
    // At scale 0.5 a 1920 x 1080 window gives a 960 x 540 target. The lower bound of one pixel
    // keeps a tiny window from rounding to an empty target.
    const glm::ivec2 scaledSize = glm::max(glm::ivec2(glm::round(screen_ * scale)), glm::ivec2(1));
    const bool toScreen = std::any_of(frame_.cameras.begin(), frame_.cameras.end(),
                                      [](const RenderCamera& c) { return c.target == 0; });
    // The extra target is used only when it differs in size from the window. If it can't be
    // provided, `scaled_` stays false and the cameras draw into the window directly.
    scaled_ = toScreen && scaledSize != screen && screen.x > 0 && screen.y > 0 && s_.ensureSceneTarget(scaledSize);

    for (std::size_t i : order) cameraPass(frame_.cameras[i]);
    // No render texture is a target any more, so the screen canvas may show all of them, including
    // the one the last camera drew into.
    drawingInto_ = 0;

    if (scaled_) {
        // A blit is clipped by the scissor rectangle of the draw framebuffer, so an enabled test
        // would cut the image down to the last camera's viewport.
        gl::Disable(GL_SCISSOR_TEST);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, s_.sceneFramebuffer);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, scaledSize.x, scaledSize.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT,
                            GL_LINEAR);
    }

    // The screen canvas over everything.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, static_cast<GLsizei>(screen_.x), static_cast<GLsizei>(screen_.y));
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    // The interface arrays still hold the last camera's world canvases and must be emptied before
    // the screen canvas is added.
    s_.uiVertices.clear();
    batches_.clear();
    appendUi(frame_.ui);
    if (!batches_.empty()) {
        s_.uiStream.upload(s_.uiVertices.data(), s_.uiVertices.size() * sizeof(UiVertex));
        applyBlend(BlendMode::Alpha);
        // Bottom 0 and top `screen_.y` put the origin in the lower left corner with y growing
        // upward, in pixels.
        drawUiBatches(0, static_cast<std::uint32_t>(batches_.size()), glm::ortho(0.0f, screen_.x, 0.0f, screen_.y, -1.0f, 1.0f));
    }
    gl::Disable(GL_BLEND);
    // Leaves depth writes on and no vertex array bound, so GL calls made between frames don't
    // inherit the interface's settings.
    setDepthWrite(true);
    gl::BindVertexArray(0);
}

// ---- Shadows ------------------------------------------------------------------------------
bool FramePass::shadowPass(const RenderCamera& camera) {
    const DirectionalLight& light = frame_.light;
    // A light without a direction shines straight down; a zero vector would leave lookAt without a
    // viewing axis.
    const Vec3 dir = normalizeSafe(light.direction) == Vec3(0) ? Vec3(0, -1, 0) : normalizeSafe(light.direction);
    // The light's box is centred halfway along the shadow distance in front of the camera. A
    // distance of 50 gives a radius of 30, a centre 25 ahead, a light position 60 back from it and
    // a far plane at 120, so casters up to 60 in front of the centre toward the light are still
    // caught.
    const float radius = std::max(light.shadowDistance, 1.0f) * 0.6f;
    const Vec3 forward = glm::normalize(camera.rotation) * kForward;
    const Vec3 center = camera.position + forward * (light.shadowDistance * 0.5f);
    // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
    // vertical light uses another axis.
    const Vec3 up = std::abs(dir.y) > 0.99f ? kForward : kUp;
    const Mat4 view = glm::lookAtLH(center - dir * radius * 2.0f, center, up);
    Mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
    // Snap to whole shadow-map texels so shadows do not shimmer as the camera moves.
    const float half = static_cast<float>(s_.shadowSize) * 0.5f;
    // Measures where the world origin falls in texels and shifts the projection so that it lands
    // on a whole one. For a 2048 map `half` is 1024: an origin at 102.7 texels is moved to 103 by
    // adding 0.3 / 1024. The projection is orthographic, so its last column is a plain offset in
    // clip space. The matrix must be combined, and the frustum taken, after this shift.
    const Vec4 origin = projection * view * Vec4(0, 0, 0, 1) * half;
    const Vec2 snapped = glm::round(Vec2(origin));
    projection[3][0] += (snapped.x - origin.x) / half;
    projection[3][1] += (snapped.y - origin.y) / half;
    lightViewProjection_ = projection * view;
    const Frustum frustum(lightViewProjection_);

    gl::BindFramebuffer(GL_FRAMEBUFFER, s_.shadowFramebuffer);
    gl::Viewport(0, 0, s_.shadowSize, s_.shadowSize);
    // Clearing depth obeys the depth mask, so writes have to be on before the clear.
    setDepthWrite(true);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a triangle cast, so open meshes throw a shadow whichever way they face the
    // light.
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more on steep slopes, so lit surfaces
    // don't shadow themselves through rounding.
    gl::PolygonOffset(2.0f, 4.0f);
    useProgram(s_.shadow);
    s_.shadow.set("uLightViewProjection", lightViewProjection_);
    // Casters grouped by mesh, one instanced draw per mesh.
    scratch_.clear();
    for (std::size_t i = 0; i < frame_.meshes.size(); ++i) {
        const MeshDraw& d = frame_.meshes[i];
        // Blended materials cast no shadow: the map stores one depth per texel and can't express
        // partial cover.
        if (!d.castShadows || effectiveBlend(d.material) != BlendMode::Opaque) continue;
        auto it = s_.meshes.find(d.mesh);
        // Unknown mesh ids are dropped here, which is what lets the at() lookup further down
        // succeed. collectItems() does the same for drawMeshRun().
        if (it == s_.meshes.end()) continue;
        const WorldSphere ws = worldSphere(it->second, d.world);
        if (frustum.intersectsSphere(ws.center, ws.radius)) scratch_.push_back(static_cast<std::uint32_t>(i));
    }
    // Draws with meshes 7, 3, 7 become 3, 7, 7 and need two draw calls instead of three.
    std::stable_sort(scratch_.begin(), scratch_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return frame_.meshes[a].mesh < frame_.meshes[b].mesh; });
    s_.instances.clear();
    // Built in the sorted order, so a position in `scratch_` is also the position of its instance.
    // Just the world matrix carries real data in this pass.
    for (std::uint32_t i : scratch_) s_.instances.push_back({frame_.meshes[i].world, Mat3(1), Vec4(0), Vec3(0)});
    s_.instanceStream.upload(s_.instances.data(), s_.instances.size() * sizeof(InstanceData));
    for (std::size_t begin = 0; begin < scratch_.size();) {
        const MeshId mesh = frame_.meshes[scratch_[begin]].mesh;
        std::size_t end = begin + 1;
        while (end < scratch_.size() && frame_.meshes[scratch_[end]].mesh == mesh) ++end;
        const GpuMesh& m = s_.meshes.at(mesh);
        gl::BindVertexArray(m.vao);
        // GL 3.3 has no draw call that takes a first instance, so the start of the run is passed
        // to the attribute setup instead. Attribute pointers belong to the bound vertex array,
        // hence the mesh's array is bound first.
        bindInstances(s_.instanceStream.vbo, begin);
        gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - begin));
        ++s_.stats.drawCalls;
        begin = end;
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    return true;
}

// ---- Cameras --------------------------------------------------------------------------------
void FramePass::cameraPass(const RenderCamera& camera) {
    CameraView v{&camera, {}, {}, {}, camera.position, {}, {}, {}, {}};
    GLuint framebuffer = 0;
    drawingInto_ = camera.target;
    if (camera.target) {
        auto it = s_.textures.find(camera.target);
        // Skips the camera when its target was destroyed or is an ordinary texture.
        if (it == s_.textures.end() || !it->second.framebuffer) return;  // not a render texture
        framebuffer = it->second.framebuffer;
        v.targetSize = {it->second.width, it->second.height};
    } else if (scaled_) {
        framebuffer = s_.sceneFramebuffer;
        v.targetSize = s_.sceneSize;
    } else {
        v.targetSize = glm::ivec2(screen_);
    }
    const Vec2 target(v.targetSize);
    // The viewport is given in fractions of the target: x 0.5 and width 0.5 on a 1280 pixel target
    // start at 640 and cover 640.
    const GLint x = static_cast<GLint>(std::lround(camera.viewport.x * target.x));
    const GLint y = static_cast<GLint>(std::lround(camera.viewport.y * target.y));
    const GLsizei w = static_cast<GLsizei>(std::lround(camera.viewport.width * target.x));
    const GLsizei h = static_cast<GLsizei>(std::lround(camera.viewport.height * target.y));
    // Also covers a window of size zero; the camera is left out before it touches any GL state.
    if (w <= 0 || h <= 0) return;

    const Quat rot = glm::normalize(camera.rotation);
    v.right = rot * kRight;
    v.up = rot * kUp;
    v.forward = rot * kForward;
    v.view = viewMatrix(camera);
    v.projection = projectionMatrix(camera, cameraAspect(camera, target));
    v.viewProjection = v.projection * v.view;

    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::Viewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor rectangle. Without it, one camera of a
    // split screen would wipe the others' areas.
    gl::Scissor(x, y, w, h);
    gl::Enable(GL_SCISSOR_TEST);
    // The previous camera usually ends with depth writes off, and the depth clears below would
    // then do nothing.
    setDepthWrite(true);
    switch (camera.clear) {
        case ClearMode::Sky:
            // Colour needs no clear here, because the sky is then drawn over the viewport.
            gl::Clear(GL_DEPTH_BUFFER_BIT);
            drawSky(v);
            break;
        case ClearMode::Color:
            gl::ClearColor(camera.background.r, camera.background.g, camera.background.b, camera.background.a);
            gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::Depth: gl::Clear(GL_DEPTH_BUFFER_BIT); break;
        // Keeps depth as well as colour, so this camera's items are tested against what is already
        // in the target.
        case ClearMode::Keep: break;
    }

    const auto buildStart = std::chrono::steady_clock::now();
    collectItems(v);
    s_.stats.buildMilliseconds +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    // The streamed data goes up once per camera, before the first draw; the items then refer to it
    // by offset. Only drawDebugLines() adds vertices later, and it uploads again.
    if (!s_.spriteVertices.empty())
        s_.spriteStream.upload(s_.spriteVertices.data(), s_.spriteVertices.size() * sizeof(SpriteVertex));
    if (!s_.uiVertices.empty()) s_.uiStream.upload(s_.uiVertices.data(), s_.uiVertices.size() * sizeof(UiVertex));
    if (!s_.instances.empty())
        s_.instanceStream.upload(s_.instances.data(), s_.instances.size() * sizeof(InstanceData));

    // Per-camera uniforms.
    const DirectionalLight& light = frame_.light;
    useProgram(s_.lit);
    s_.lit.set("uViewProjection", v.viewProjection);
    s_.lit.set("uLightViewProjection", lightViewProjection_);
    // The shader gets the direction toward the light, the reverse of the one it shines in.
    const Vec3 toLight = -normalizeSafe(light.direction);
    s_.lit.set("uToLight", toLight);
    // A disabled light contributes black, which leaves the ambient colour and emission.
    s_.lit.set("uLightColor", light.enabled ? rgb(light.color) * light.intensity : Vec3(0));
    s_.lit.set("uAmbient", rgb(frame_.environment.ambient));
    s_.lit.set("uShadowStrength", clamp01(light.shadowStrength));
    s_.lit.set("uShadowTexel", 1.0f / static_cast<float>(s_.shadowSize));
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, s_.shadowTexture);
    // Returns to unit 0, the one bindTexture() keeps track of.
    gl::ActiveTexture(GL_TEXTURE0);
    useProgram(s_.sprite);
    s_.sprite.set("uViewProjection", v.viewProjection);

    gl::Enable(GL_DEPTH_TEST);
    gl::CullFace(GL_BACK);
    for (std::size_t i = 0; i < items_.size();) {
        const DrawItem& item = items_[i];
        if (item.kind == ItemKind::Mesh) {
            // A run may consume several items, so drawMeshRun() returns the index to continue
            // from.
            i = drawMeshRun(i);
            continue;
        }
        if (item.kind == ItemKind::Canvas) drawCanvas(item, v);
        else drawStreamed(item);
        ++i;
    }
    // Cleared for the debug lines and the next pass: meshes leave culling on, and a decal drawn
    // last leaves the polygon offset on. The scissor test stays on until the debug lines are
    // drawn, keeping them inside the viewport.
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    if (camera.drawDebugLines && !frame_.debugLines.empty()) drawDebugLines(v);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
}

void FramePass::drawSky(const CameraView& v) {
    const Environment& env = frame_.environment;
    // With the depth test off nothing is written to depth either, so the sky stays behind
    // everything drawn after it.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    useProgram(s_.sky);
    s_.sky.set("uInverseViewProjection", glm::inverse(v.viewProjection));
    s_.sky.set("uZenith", rgb(env.skyZenith));
    s_.sky.set("uHorizon", rgb(env.skyHorizon));
    s_.sky.set("uGround", rgb(env.groundColor));
    // The draw reads no vertex buffers, but a core profile context still requires a bound vertex
    // array.
    gl::BindVertexArray(s_.emptyVao);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++s_.stats.drawCalls;
    gl::Enable(GL_DEPTH_TEST);
}

void FramePass::collectItems(const CameraView& v) {
    items_.clear();
    batches_.clear();
    s_.spriteVertices.clear();
    s_.uiVertices.clear();
    const std::uint32_t mask = v.camera->cullingMask;
    // The range check comes first because shifting by a negative amount or by 32 and more is
    // undefined; such layers are simply not drawn. A mask of binary 101 shows layers 0 and 2.
    const auto visible = [&](int layer) { return layer >= 0 && layer < 32 && (mask >> layer & 1u); };
    const Frustum frustum(v.viewProjection);
    // Depth along the viewing axis, not the straight distance. For a camera at the origin looking
    // along +z, the point (3, 0, 4) is at 4, not 5.
    const auto distanceTo = [&](const Vec3& p) { return glm::dot(p - v.position, v.forward); };

    for (std::size_t i = 0; i < frame_.meshes.size(); ++i) {
        const MeshDraw& d = frame_.meshes[i];
        if (!visible(d.layer)) continue;
        auto it = s_.meshes.find(d.mesh);
        if (it == s_.meshes.end()) continue;
        const WorldSphere ws = worldSphere(it->second, d.world);
        if (!frustum.intersectsSphere(ws.center, ws.radius)) {
            // Counted per camera, so a mesh outside two views counts twice. Meshes hidden by their
            // layer are not counted.
            ++s_.stats.meshesCulled;
            continue;
        }
        DrawItem item{ItemKind::Mesh, static_cast<std::uint32_t>(i), effectiveQueue(d.material), distanceTo(ws.center),
                      0};
        item.texture = sampled(d.material.texture);
        // Texture in the upper bits, four keyword bits from bit 32, mesh id at the bottom: sorting
        // groups by texture first, then keywords, then mesh, which brings likely batches together.
        item.stateKey = static_cast<std::uint64_t>(item.texture) << 36 |
                        static_cast<std::uint64_t>(d.material.keywords & 0xF) << 32 | d.mesh;
        items_.push_back(item);
    }
    // Turns the vertices added since `firstVertex` into one item, so it must be called right after
    // the matching append function and before anything else adds sprite vertices. An append that
    // produced nothing makes no item.
    const auto streamed = [&](ItemKind kind, std::size_t index, int queue, const Vec3& at, TextureId texture,
                              BlendMode blend, std::size_t firstVertex) {
        const auto count = static_cast<std::uint32_t>(s_.spriteVertices.size() - firstVertex);
        if (count == 0) return;
        DrawItem item{kind, static_cast<std::uint32_t>(index), queue, distanceTo(at), 0};
        item.first = static_cast<std::uint32_t>(firstVertex);
        item.count = count;
        item.texture = sampled(texture);
        item.blend = blend;
        item.stateKey = static_cast<std::uint64_t>(item.texture) << 32 | static_cast<std::uint32_t>(blend);
        items_.push_back(item);
    };
    for (std::size_t i = 0; i < frame_.lines.size(); ++i) {
        const LineStrip& l = frame_.lines[i];
        if (!visible(l.layer) || l.points.size() < 2) continue;
        const std::size_t first = s_.spriteVertices.size();
        appendLine(l, v);
        // The middle point stands for the whole strip when sorting: index 2 of 5 points, index 1
        // of 2.
        streamed(ItemKind::Line, i, l.renderQueue, l.points[l.points.size() / 2].position, l.texture, l.blend, first);
    }
    for (std::size_t i = 0; i < frame_.particles.size(); ++i) {
        const ParticleBatch& b = frame_.particles[i];
        if (!visible(b.layer) || b.particles.empty()) continue;
        const std::size_t first = s_.spriteVertices.size();
        // A batch is sorted against other items as a whole, by the average position of its
        // particles. The check for an empty batch above keeps the division from having a zero
        // count.
        Vec3 centroid(0);
        for (const Particle& p : b.particles) centroid += p.position;
        centroid /= static_cast<float>(b.particles.size());
        appendParticles(b, v);
        streamed(ItemKind::Particles, i, b.renderQueue, centroid, b.texture, b.blend, first);
    }
    for (std::size_t i = 0; i < frame_.decals.size(); ++i) {
        const Decal& d = frame_.decals[i];
        if (!visible(d.layer)) continue;
        const std::size_t first = s_.spriteVertices.size();
        appendDecal(d);
        streamed(ItemKind::Decal, i, d.renderQueue, Vec3(d.projector[3]), d.texture, BlendMode::Alpha, first);
    }
    for (std::size_t i = 0; i < frame_.worldCanvases.size(); ++i) {
        const WorldCanvas& c = frame_.worldCanvases[i];
        if (!visible(c.layer) || c.drawList.empty()) continue;
        const auto firstBatch = static_cast<std::uint32_t>(batches_.size());
        appendUi(c.drawList);
        DrawItem item{ItemKind::Canvas, static_cast<std::uint32_t>(i), c.renderQueue, distanceTo(Vec3(c.world[3])), 0};
        item.first = firstBatch;
        item.count = static_cast<std::uint32_t>(batches_.size()) - firstBatch;
        if (item.count) items_.push_back(item);
    }

    // Queue comes first. Above kBlendedQueue the farthest item is drawn first whatever its kind,
    // so that blending layers correctly; queue 2500 itself still belongs to the lower group, which
    // sorts by kind and state to save GL changes. Ties keep the order in which the items were
    // collected.
    std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue > kBlendedQueue) return a.distance > b.distance;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.stateKey < b.stateKey;
    });

    // Instance data of the mesh items, in draw order.
    s_.instances.clear();
    // Has to follow the sort: drawMeshRun() draws neighbouring items as one instanced call and
    // relies on their instance data being neighbours too.
    for (DrawItem& item : items_)
        if (item.kind == ItemKind::Mesh) {
            item.first = static_cast<std::uint32_t>(s_.instances.size());
            s_.instances.push_back(instanceOf(frame_.meshes[item.index]));
        }
}

// ---- Meshes -----------------------------------------------------------------------------------
std::size_t FramePass::drawMeshRun(std::size_t begin) {
    const DrawItem& item = items_[begin];
    const MeshDraw& d = frame_.meshes[item.index];
    std::size_t end = begin + 1;
    // Only neighbours in the sorted list are joined, so batching never changes the drawing order.
    // Meshes of different queues may share a run, as instances are drawn in sequence.
    while (end < items_.size() && items_[end].kind == ItemKind::Mesh && sameBatch(frame_.meshes[items_[end].index], d))
        ++end;
    const auto count = static_cast<GLsizei>(end - begin);
    const GpuMesh& m = s_.meshes.at(d.mesh);
    const DrawMaterial& mat = d.material;
    const BlendMode blend = effectiveBlend(mat);
    useProgram(s_.lit);
    applyBlend(blend);
    setDepthWrite(effectiveDepthWrite(mat));
    gl::Enable(GL_CULL_FACE);
    // Meshes wind counter-clockwise around outward normals; the left-handed
    // view flips that on screen, and a mirroring world matrix flips it back.
    gl::FrontFace(mirrored(d.world) ? GL_CCW : GL_CW);
    const bool unlit = (mat.keywords & kUnlit) != 0;
    s_.lit.set("uUnlit", unlit ? 1 : 0);
    s_.lit.set("uAlphaTest", (mat.keywords & kAlphaTest) ? 1 : 0);
    s_.lit.set("uPremultiply", (mat.keywords & kAlphaPremultiply) ? 1 : 0);
    s_.lit.set("uCutoff", mat.alphaCutoff);
    // The shadow term applies only if the map was drawn this frame, the mesh accepts shadows and
    // the material is lit.
    s_.lit.set("uShadows", shadows_ && d.receiveShadows && !unlit ? 1 : 0);
    s_.lit.set("uUvTransform", Vec4(mat.tiling, mat.offset));
    // Uses the texture resolved during collection, in which the camera's own target was already
    // replaced by white.
    bindTexture(item.texture);
    gl::BindVertexArray(m.vao);
    bindInstances(s_.instanceStream.vbo, item.first);
    gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++s_.stats.drawCalls;
    s_.stats.meshesDrawn += count;
    // A mesh of 36 indices drawn 10 times adds 12 * 10 = 120 triangles.
    s_.stats.triangles += m.indexCount / 3 * count;
    return end;
}

// ---- Lines, particles, decals -------------------------------------------------------------------
void FramePass::appendQuad(const Vec3 c[4], const Rect& uv, std::uint32_t color) {
    const Vec2 t[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
    // order around the quad.
    for (int i : {0, 1, 2, 0, 2, 3}) s_.spriteVertices.push_back({c[i], t[i], color});
}

// Builds a ribbon that faces the camera, one quad per segment. It expects at least two points,
// which collectItems() checks; with none, `n - 1` would wrap around.
void FramePass::appendLine(const LineStrip& line, const CameraView& v) {
    const auto& pts = line.points;
    const std::size_t n = pts.size();
    // A loop adds the segment from the last point back to the first: four points give 4 segments
    // instead of 3.
    const std::size_t segments = line.loop ? n : n - 1;
    float total = 0;
    for (std::size_t i = 0; i < segments; ++i) total += glm::length(pts[(i + 1) % n].position - pts[i].position);
    // Half the ribbon's width at a point, at right angles to both the line and the direction to
    // the camera. The tangent runs between the two neighbours, so segments meeting at a point use
    // the same offset and join without a gap. Open ends use the point itself in place of the
    // missing neighbour.
    const auto side = [&](std::size_t i) {
        const Vec3 prev = pts[line.loop ? (i + n - 1) % n : (i == 0 ? 0 : i - 1)].position;
        const Vec3 next = pts[line.loop ? (i + 1) % n : std::min(i + 1, n - 1)].position;
        Vec3 tangent = normalizeSafe(next - prev);
        Vec3 toCamera = normalizeSafe(v.position - pts[i].position);
        Vec3 s = normalizeSafe(glm::cross(tangent, toCamera));
        // The cross product vanishes when the line points straight at the camera or the neighbours
        // coincide; the camera's up axis then keeps the ribbon from collapsing.
        if (s == Vec3(0)) s = v.up;
        return s * (pts[i].width * 0.5f);
    };
    float along = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        const float length = glm::length(pts[j].position - pts[i].position);
        // The texture runs once along the whole strip by length: segments of 1 and 3 give u values
        // of 0, 0.25 and 1. A strip of zero length would divide by zero, so it takes 0 to 1 on
        // each segment.
        const float u0 = total > 0 ? along / total : 0, u1 = total > 0 ? (along + length) / total : 1;
        along += length;
        const Vec3 si = side(i), sj = side(j);
        const SpriteVertex a{pts[i].position - si, {u0, 0}, packColor(pts[i].color)};
        const SpriteVertex b{pts[j].position - sj, {u1, 0}, packColor(pts[j].color)};
        const SpriteVertex c{pts[j].position + sj, {u1, 1}, packColor(pts[j].color)};
        const SpriteVertex d{pts[i].position + si, {u0, 1}, packColor(pts[i].color)};
        for (const SpriteVertex& q : {a, b, c, a, c, d}) s_.spriteVertices.push_back(q);
    }
}

void FramePass::appendParticles(const ParticleBatch& batch, const CameraView& v) {
    const auto& ps = batch.particles;
    scratch_.resize(ps.size());
    std::iota(scratch_.begin(), scratch_.end(), 0u);
    // Both modes depend on the drawing order, so the particles go farthest first. Additive
    // particles sum to the same result in any order and skip the sort.
    if (batch.blend == BlendMode::Alpha || batch.blend == BlendMode::Premultiplied)
        std::stable_sort(scratch_.begin(), scratch_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return glm::dot(ps[a].position - v.position, v.forward) > glm::dot(ps[b].position - v.position, v.forward);
        });
    for (std::uint32_t i : scratch_) {
        const Particle& p = ps[i];
        const float c = std::cos(p.rotation * kDeg2Rad), s = std::sin(p.rotation * kDeg2Rad);
        // Turns the camera's right and up axes by the particle's rotation, in degrees. At 90
        // degrees `r` points along up and `u` along minus right. `size` is the full edge length,
        // hence the half.
        const Vec3 r = (v.right * c + v.up * s) * (p.size * 0.5f);
        const Vec3 u = (v.up * c - v.right * s) * (p.size * 0.5f);
        const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
        appendQuad(corners, batch.uv, packColor(p.color));
    }
}

void FramePass::appendDecal(const Decal& d) {
    // The first two columns of the projector are the full width and height of the decal and the
    // fourth is its centre. The result is a flat quad in that plane.
    const Vec3 o(d.projector[3]), x = Vec3(d.projector[0]) * 0.5f, y = Vec3(d.projector[1]) * 0.5f;
    const Vec3 corners[4] = {o - x - y, o + x - y, o + x + y, o - x + y};
    appendQuad(corners, {0, 0, 1, 1}, packColor(d.color));
}

void FramePass::drawStreamed(const DrawItem& item) {
    useProgram(s_.sprite);
    applyBlend(item.blend);
    // Streamed items are still tested against depth but don't write it, so overlapping transparent
    // pieces don't cut each other off.
    setDepthWrite(false);
    gl::Disable(GL_CULL_FACE);
    if (item.kind == ItemKind::Decal) {
        gl::Enable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets pull the decal toward the camera in depth, so it wins over the surface
        // it lies on instead of flickering with it.
        gl::PolygonOffset(-1.0f, -4.0f);
    } else {
        // An earlier decal may have left the offset on.
        gl::Disable(GL_POLYGON_OFFSET_FILL);
    }
    bindTexture(item.texture);
    gl::BindVertexArray(s_.spriteStream.vao);
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(item.first), static_cast<GLsizei>(item.count));
    ++s_.stats.drawCalls;
    s_.stats.triangles += static_cast<int>(item.count / 3);
}

void FramePass::drawDebugLines(const CameraView& v) {
    // The lines are added behind the camera's sprite vertices and the whole array is uploaded
    // again, so `first` stays a valid offset into the buffer. The items have already been drawn by
    // then.
    const std::size_t first = s_.spriteVertices.size();
    for (const DebugLine& l : frame_.debugLines) {
        const std::uint32_t c = packColor(l.color);
        s_.spriteVertices.push_back({l.from, {0.5f, 0.5f}, c});
        s_.spriteVertices.push_back({l.to, {0.5f, 0.5f}, c});
    }
    s_.spriteStream.upload(s_.spriteVertices.data(), s_.spriteVertices.size() * sizeof(SpriteVertex));
    useProgram(s_.sprite);
    s_.sprite.set("uViewProjection", v.viewProjection);
    applyBlend(BlendMode::Alpha);
    setDepthWrite(false);
    if (frame_.debugLinesOnTop) gl::Disable(GL_DEPTH_TEST);
    bindTexture(s_.white);
    gl::BindVertexArray(s_.spriteStream.vao);
    gl::DrawArrays(GL_LINES, static_cast<GLint>(first), static_cast<GLsizei>(frame_.debugLines.size() * 2));
    ++s_.stats.drawCalls;
    // Restored in case the lines were drawn on top with the test off.
    gl::Enable(GL_DEPTH_TEST);
}

// ---- Interface ------------------------------------------------------------------------------------
void FramePass::appendUi(const UiDrawList& list) {
    const auto& clips = list.clips();
    for (const UiQuad& q : list.quads()) {
        // An index out of range falls back to clip 0, so a list with quads must hold at least one
        // clip.
        const UiClip& clip = clips[q.clip < clips.size() ? q.clip : 0];
        // A negative width and height mark a quad without a clip rectangle. Rectangle and circle
        // are stored in the vertices, so a change of clip doesn't need a new draw call.
        const Vec4 rect = clip.hasRect ? Vec4(clip.rect.x, clip.rect.y, clip.rect.width, clip.rect.height) : Vec4(0, 0, -1, -1);
        const Vec3 circle(clip.circleCenter, clip.circleRadius);
        const std::uint32_t color = packColor(q.color);
        const GLuint texture = sampled(q.texture);
        // Quads keep the list's order, as later ones cover earlier ones. Only a quad with the same
        // texture as the one before it extends a batch: textures A, A, B, A take three batches.
        if (batches_.empty() || batches_.back().texture != texture)
            batches_.push_back({texture, static_cast<GLint>(s_.uiVertices.size()), 0});
        for (int i : {0, 1, 2, 0, 2, 3}) s_.uiVertices.push_back({q.corners[i], q.uvs[i], color, rect, circle});
        batches_.back().count += 6;
    }
}

// The caller must have uploaded the interface vertices and set blending, depth and culling; only
// the program, transform and textures are set here.
void FramePass::drawUiBatches(std::uint32_t first, std::uint32_t count, const Mat4& transform) {
    useProgram(s_.ui);
    s_.ui.set("uTransform", transform);
    gl::BindVertexArray(s_.uiStream.vao);
    for (std::uint32_t b = first; b < first + count; ++b) {
        bindTexture(batches_[b].texture);
        gl::DrawArrays(GL_TRIANGLES, batches_[b].first, batches_[b].count);
        ++s_.stats.drawCalls;
        s_.stats.triangles += batches_[b].count / 3;
    }
}

void FramePass::drawCanvas(const DrawItem& item, const CameraView& v) {
    applyBlend(BlendMode::Alpha);
    setDepthWrite(false);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    // Takes canvas coordinates through the canvas's world matrix into the camera's clip space. The
    // depth test is still on, so nearer geometry that wrote depth hides the canvas.
    drawUiBatches(item.first, item.count, v.viewProjection * frame_.worldCanvases[item.index].world);
}

}  // namespace

RenderStats Renderer::render(const RenderFrame& frame, const Vec2& screenSize) {
    const auto start = std::chrono::steady_clock::now();
    state_->stats = {};
    // Negative sizes become 0 and fractions are cut off, so 1279.6 turns into 1279 and the passes
    // work with whole pixels.
    state_->lastScreen = glm::ivec2(glm::max(screenSize, Vec2(0)));
    // A new FramePass for each call starts with empty state caches, so GL changes made between
    // frames can't mislead it.
    FramePass(*state_, frame, Vec2(state_->lastScreen)).run();
    state_->stats.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return state_->stats;
}

}  // namespace Halvenmark::Fennick::Platform

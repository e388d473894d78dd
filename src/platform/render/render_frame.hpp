#pragma once
// The plain description of one frame that the caller fills and the renderer
// draws: cameras, meshes, light, lines and trails, particles, decals, debug
// lines, world-space canvases and the screen's interface draw list. No GL or
// SDL here; scene code can build it headless. Reuse one RenderFrame and call
// clear() each frame to keep its storage.
//
// World convention: x right, y up, z forward (left-handed), degrees. A camera
// looks along its +z. Layers are 0..31; a camera draws an item when bit
// `layer` is set in its culling mask.
//
// Render order per camera: clear, then every item by render queue; items with
// a queue up to 2500 (opaque, alpha-tested) are grouped for speed, items
// above 2500 (blended) are drawn back to front. Lighting is computed in linear
// colour without tone mapping:
//   lit = albedo * (ambient + lightColour * intensity * max(0, n.l) * shadow)
// plus emission; unlit materials output albedo as it is.

#include "platform/math.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/render_ids.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Cameras --------------------------------------------------------------------
enum class ClearMode { Sky, Color, Depth, Keep };  // gradient sky, background colour, depth only, nothing

struct RenderCamera {
    Vec3 position{0};
    Quat rotation = identityQuat();
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthoHalfHeight = 5.0f;  // half the view height in world units
    Rect viewport{0, 0, 1, 1};      // normalised rectangle of the target
    float aspect = 0;               // width / height; 0 = from the viewport in pixels
    float depth = 0;                // cameras draw in ascending depth (stable)
    ClearMode clear = ClearMode::Sky;
    Color background{0.19f, 0.30f, 0.47f, 1.0f};
    std::uint32_t cullingMask = 0xffffffffu;
    TextureId target = 0;  // a render texture, or 0 for the screen
    bool drawDebugLines = true;
};

// The camera's matrices for a target of `targetSize` pixels.
float cameraAspect(const RenderCamera& camera, const Vec2& targetSize);
Mat4 viewMatrix(const RenderCamera& camera);
Mat4 projectionMatrix(const RenderCamera& camera, float aspect);
// World point to target pixels (origin bottom-left, y up); z is the distance
// in front of the camera (negative behind it).
Vec3 worldToScreen(const RenderCamera& camera, const Vec2& targetSize, const Vec3& world);
// The ray from the camera through a pixel (origin bottom-left, y up).
Ray screenPointToRay(const RenderCamera& camera, const Vec2& targetSize, const Vec2& pixel);
// The view frustum's planes, normals pointing inward (a point inside has a
// positive signed distance to all six): left, right, bottom, top, near, far.
std::array<Plane, 6> frustumPlanes(const RenderCamera& camera, const Vec2& targetSize);
std::array<Plane, 6> frustumPlanes(const Mat4& viewProjection);

// ---- Materials ------------------------------------------------------------------
// Shader variants, combined as bits.
enum MaterialKeyword : std::uint32_t {
    kUnlit = 1u << 0,             // no lighting or shadows
    kAlphaTest = 1u << 1,         // discard below alphaCutoff
    kAlphaBlend = 1u << 2,        // blended with straight alpha
    kAlphaPremultiply = 1u << 3,  // colour is multiplied by alpha; blended as premultiplied
};

enum class BlendMode {
    Auto,           // from the keywords: AlphaPremultiply, AlphaBlend, else Opaque
    Opaque,
    Alpha,          // src * a + dst * (1 - a)
    Premultiplied,  // src + dst * (1 - a)
    Additive,       // src * a + dst
};

enum class Toggle { Auto, On, Off };

struct DrawMaterial {
    Color color = Color::white();
    TextureId texture = 0;  // 0 = white
    Vec2 tiling{1, 1};
    Vec2 offset{0, 0};
    std::uint32_t keywords = 0;
    int renderQueue = -1;  // -1: 2000 opaque, 2450 alpha test, 3000 blended
    BlendMode blend = BlendMode::Auto;
    Toggle depthWrite = Toggle::Auto;  // Auto: on for opaque, off for blended
    float alphaCutoff = 0.5f;
    Color emission = Color::black();
};

// Resolved states of a material.
BlendMode effectiveBlend(const DrawMaterial& m);
int effectiveQueue(const DrawMaterial& m);
bool effectiveDepthWrite(const DrawMaterial& m);

// ---- Items ----------------------------------------------------------------------
struct MeshDraw {
    MeshId mesh = 0;
    Mat4 world{1.0f};
    int layer = 0;
    DrawMaterial material;
    bool castShadows = true;
    bool receiveShadows = true;
};

struct DirectionalLight {
    bool enabled = true;
    Vec3 direction = glm::normalize(Vec3(-0.3f, -1.0f, 0.5f));  // the way the light travels
    Color color = Color::white();
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.8f;    // 1 = shadowed areas get ambient only
    float shadowDistance = 40.0f;   // shadows cover this far around the first screen camera
};

struct Environment {
    Color ambient{0.35f, 0.37f, 0.42f, 1.0f};
    Color skyZenith{0.22f, 0.40f, 0.72f, 1.0f};  // the sky clear: a gradient
    Color skyHorizon{0.70f, 0.80f, 0.92f, 1.0f};
    Color groundColor{0.32f, 0.30f, 0.28f, 1.0f};
};

// Line strips and trails: a camera-facing ribbon through the points; the
// texture's u runs 0..1 along the strip. Trails fill it from their history.
struct LinePoint {
    Vec3 position{0};
    float width = 0.1f;
    Color color = Color::white();
};

struct LineStrip {
    std::vector<LinePoint> points;
    bool loop = false;
    TextureId texture = 0;
    BlendMode blend = BlendMode::Alpha;
    int layer = 0;
    int renderQueue = 3000;
};

// Particles: camera-facing squares of `size` world units, turned `rotation`
// degrees about the view direction.
struct Particle {
    Vec3 position{0};
    float size = 1.0f;
    float rotation = 0.0f;
    Color color = Color::white();
};

struct ParticleBatch {
    std::vector<Particle> particles;
    TextureId texture = 0;
    Rect uv{0, 0, 1, 1};
    BlendMode blend = BlendMode::Alpha;
    int layer = 0;
    int renderQueue = 3000;
};

// A projector decal, drawn as a textured quad lying on the surface: the
// quad sits at the projector's origin, across its x/y axes (scaled by the
// matrix), facing back along its +z, with a depth bias so it wins over the
// surface. Good for flat hits (bullet holes, blood, scorch marks); it does
// not wrap around corners.
struct Decal {
    Mat4 projector{1.0f};
    TextureId texture = 0;
    Color color = Color::white();
    int layer = 0;
    int renderQueue = 2500;
};

struct DebugLine {
    Vec3 from{0};
    Vec3 to{0};
    Color color = Color::green();
};

// A world-space canvas: its draw list in canvas pixels, placed by `world`
// (canvas pixel (x, y) maps to world * (x, y, 0, 1)).
struct WorldCanvas {
    Mat4 world{1.0f};
    int layer = 5;
    int renderQueue = 3000;
    UiDrawList drawList;
};

// ---- The frame --------------------------------------------------------------------
struct RenderFrame {
    std::vector<RenderCamera> cameras;
    std::vector<MeshDraw> meshes;
    DirectionalLight light;
    Environment environment;
    std::vector<LineStrip> lines;
    std::vector<ParticleBatch> particles;
    std::vector<Decal> decals;
    std::vector<DebugLine> debugLines;
    bool debugLinesOnTop = true;  // drawn without depth test
    std::vector<WorldCanvas> worldCanvases;
    UiDrawList ui;  // the screen canvas, drawn over every camera
    // Graphics quality (platform/quality.hpp): texels per side of the shadow
    // map (256..4096), and the fraction of the screen's pixels the cameras that
    // draw to the screen draw at before being scaled to it (0.25..2; the
    // screen canvas always draws at full size).
    int shadowMapSize = 2048;
    float renderScale = 1;

    void clear();
};

// ---- Mannequins ---------------------------------------------------------------------
// The world matrix that stretches a built-in capsule or cylinder (2 high
// along y, radius 0.5) from `a` to `b` with `radius`: a skeleton drawn as a
// mannequin takes one such mesh draw per bone, from the bone to its child.
Mat4 segmentMatrix(const Vec3& a, const Vec3& b, float radius);

// ---- Debug shapes (collider and navigation mesh views) ----------------------------
void addWireBox(std::vector<DebugLine>& out, const Mat4& world, const Vec3& center, const Vec3& size,
                const Color& color);
void addWireSphere(std::vector<DebugLine>& out, const Vec3& center, float radius, const Color& color,
                   int segments = 24);
// A capsule between the centres of its two end spheres.
void addWireCapsule(std::vector<DebugLine>& out, const Vec3& a, const Vec3& b, float radius, const Color& color,
                    int segments = 24);
// Every edge of a triangle list (navigation mesh polygons, mesh colliders).
void addWireTriangles(std::vector<DebugLine>& out, const std::vector<Vec3>& vertices,
                      const std::vector<std::uint32_t>& indices, const Color& color);

}  // namespace Halvenmark::Fennick::Platform

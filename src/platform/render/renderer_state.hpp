#pragma once
// Renderer internals shared by renderer.cpp (resources) and
// renderer_passes.cpp (drawing a frame).

#include "platform/render/gl_program.hpp"
#include "platform/render/renderer.hpp"

#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    Vec3 center{0};     // bounding sphere in mesh space
    float radius = 0;
};

struct GpuTexture {
    GLuint texture = 0;
    int width = 0, height = 0;
    GLuint framebuffer = 0;   // render textures only
    GLuint depthBuffer = 0;
    bool mipmaps = false;
};

// Vertex layouts of the streamed geometry.
struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    std::uint32_t color;  // RGBA8
};

struct UiVertex {
    Vec2 position;
    Vec2 uv;
    std::uint32_t color;
    Vec4 clip;    // x, y, w, h; w < 0 = none
    Vec3 circle;  // centre, radius; radius 0 = none
};

// Per-instance data of lit meshes, drawn instanced in batches of equal state.
struct InstanceData {
    Mat4 model;
    Mat3 normal;
    Vec4 color;
    Vec3 emission;
};
inline constexpr GLuint kInstanceModelSlot = 3;   // 4 slots
inline constexpr GLuint kInstanceNormalSlot = 7;  // 3 slots
inline constexpr GLuint kInstanceColorSlot = 10;
inline constexpr GLuint kInstanceEmissionSlot = 11;
// Points the bound mesh VAO's instance slots at `buffer` from `firstInstance`.
void bindInstances(GLuint buffer, std::size_t firstInstance);

// A growing GL buffer for geometry rebuilt every frame.
struct StreamBuffer {
    GLuint vao = 0, vbo = 0;
    std::size_t capacity = 0;
    void upload(const void* data, std::size_t bytes);
};

struct Renderer::State {
    // Resources
    std::unordered_map<MeshId, GpuMesh> meshes;
    std::unordered_map<TextureId, GpuTexture> textures;
    MeshId nextMesh = kBuiltinMeshCount + 1;
    TextureId nextTexture = 1;
    GLuint white = 0;
    TextureId softParticle = 0;

    // Programs
    GlProgram lit, shadow, sky, sprite, ui;
    GLuint emptyVao = 0;  // for the sky's generated triangle

    // Shadows
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    int shadowSize = 0;

    // Where the cameras that draw to the screen draw while the render scale is
    // not 1; scaled to the screen afterwards.
    GLuint sceneFramebuffer = 0, sceneColor = 0, sceneDepth = 0;
    glm::ivec2 sceneSize{0};

    // Streamed geometry
    StreamBuffer spriteStream, uiStream, instanceStream;
    std::vector<InstanceData> instances;
    std::vector<SpriteVertex> spriteVertices;
    std::vector<UiVertex> uiVertices;

    RenderStats stats;
    glm::ivec2 lastScreen{0};

    ~State();
    bool init(std::string* error);
    // (Re)allocates the shadow map at `size` texels per side.
    bool ensureShadowMap(int size, std::string* error = nullptr);
    // (Re)allocates the scaled scene target; false when the driver refuses it.
    bool ensureSceneTarget(glm::ivec2 size);
    GLuint textureOrWhite(TextureId id) const;
    void destroyMesh(GpuMesh& m);
    void destroyTexture(GpuTexture& t);
};

std::uint32_t packColor(const Color& c);

}  // namespace Halvenmark::Fennick::Platform

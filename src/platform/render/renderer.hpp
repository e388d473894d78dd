#pragma once
// The OpenGL 3.3 renderer: owns meshes, textures and render textures, and
// draws a RenderFrame (render_frame.hpp) into the window and render textures.
// Create it after the Window (its GL context must be current) and destroy it
// before the window.

#include "platform/render/image.hpp"
#include "platform/render/mesh_data.hpp"
#include "platform/render/render_frame.hpp"
#include "platform/text/font.hpp"

#include <memory>
#include <optional>
#include <string>

namespace Halvenmark::Fennick::Platform {

struct TextureOptions {
    bool linearFilter = true;
    bool mipmaps = true;
    bool repeat = true;  // false clamps to the edge
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    double cpuMilliseconds = 0;    // building and submitting the frame (the GPU may still be busy)
    double buildMilliseconds = 0;  // of that, gathering, culling, sorting and streaming geometry (no GL calls)
};

class Renderer {
public:
    static std::unique_ptr<Renderer> create(std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Meshes ---------------------------------------------------------------------
    // 0 for a mesh without triangles or with mismatched attribute arrays.
    MeshId createMesh(const MeshData& mesh);
    // A Wavefront OBJ file (mesh_data.hpp); errors name the file and line.
    std::optional<MeshId> loadMesh(const std::string& path, std::string* error);
    void destroyMesh(MeshId id);  // built-in meshes stay
    bool hasMesh(MeshId id) const;

    // ---- Textures -------------------------------------------------------------------
    TextureId createTexture(const Image& image, const TextureOptions& options = {});
    std::optional<TextureId> loadTexture(const std::string& path, std::string* error,
                                         const TextureOptions& options = {});
    bool updateTexture(TextureId id, const Image& image);
    // The atlas as white with coverage in alpha, for UiDrawList::addText.
    TextureId createFontTexture(const FontAtlas& atlas);
    // A colour target with a depth buffer of `depthBits` (0, 16 or 24) that
    // cameras draw into and materials and the interface can show.
    std::optional<TextureId> createRenderTexture(int width, int height, int depthBits, std::string* error);
    void destroyTexture(TextureId id);
    Vec2 textureSize(TextureId id) const;  // zero for unknown ids
    // A white disc fading out toward its rim (64 x 64), for particles and
    // blob shadows when the level gives no picture of its own.
    TextureId softParticleTexture() const;

    // ---- Frames ---------------------------------------------------------------------
    // Draws the frame: every camera in depth order, then the screen canvas.
    // `screenSize` is the window's drawable size in pixels.
    RenderStats render(const RenderFrame& frame, const Vec2& screenSize);
    // Waits until the GPU has finished everything submitted.
    void finish();
    // GL errors raised since the last call (0 when the renderer used GL correctly).
    int takeGlErrors();

    // ---- Read back ------------------------------------------------------------------
    // The pixels of a render texture, or with 0 the screen's back buffer (read
    // it after render() and before Window::swap()). Rows top first.
    Image readPixels(TextureId target = 0) const;
    // Writes the screen's back buffer as an opaque PNG.
    bool screenshot(const std::string& path, std::string* error) const;

    struct State;

private:
    explicit Renderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Halvenmark::Fennick::Platform

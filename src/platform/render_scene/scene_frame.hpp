#pragma once
// Filling the renderer's frame description (render/render_frame.hpp) from a
// scene, headless:
//
//   - every enabled camera on an active object, in depth order, with its
//     culling mask, clear mode, background, target render texture and aspect;
//   - every active, enabled renderer (renderers.hpp, lines.hpp,
//     particles.hpp) on its object's layer;
//   - the first enabled Light and the level's ambient and sky colours;
//   - the interface: screen canvases into the frame's draw list, world-space
//     canvases as world canvases (ui/interface_draw.hpp);
//   - with the debug overlay shown: collider shapes, the navigation mesh,
//     the frame time and the active character's state.
//
// Assets reach the renderer through RenderResources, once each: the window
// uploads them to the GPU, headless code hands out stand-in ids.

#include "platform/math.hpp"
#include "platform/reflection.hpp"
#include "platform/render/image.hpp"
#include "platform/render/mesh_data.hpp"
#include "platform/render/render_ids.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Object;
class Scene;
struct RenderFrame;
class DebugOverlay;
class FontAtlas;
class Mesh;
class Camera;
class Texture;
class RenderTexture;

// ---- Renderer resources ------------------------------------------------------------------
class RenderResources {
public:
    virtual ~RenderResources() = default;
    virtual MeshId createMesh(const MeshData& mesh) = 0;
    // Rows top first (as Image keeps them).
    virtual TextureId createTexture(const Image& image) = 0;
    virtual TextureId createRenderTexture(int width, int height, int depthBits) = 0;
    // A soft white disc, for particles whose material has no picture.
    virtual TextureId particleTexture() = 0;
};

// Stand-in ids for headless frames: meshes count up from the built-in ones,
// textures from 1; nothing is kept but the sizes.
class HeadlessResources : public RenderResources {
public:
    MeshId createMesh(const MeshData& mesh) override;
    TextureId createTexture(const Image& image) override;
    TextureId createRenderTexture(int width, int height, int depthBits) override;
    TextureId particleTexture() override;
    Vec2 textureSize(TextureId id) const;
    int meshesCreated() const { return static_cast<int>(nextMesh_ - kBuiltinMeshCount - 1); }

private:
    MeshId nextMesh_ = kBuiltinMeshCount + 1;
    std::vector<Vec2> textures_;  // TextureId - 1
    TextureId particle_ = 0;
};

// The ids of assets, each uploaded on first use.
class ResourceCache {
public:
    explicit ResourceCache(RenderResources& resources) : resources_(resources) {}
    MeshId mesh(const Mesh& mesh);
    TextureId texture(const Texture& texture);
    TextureId renderTexture(const RenderTexture& target);
    TextureId particleTexture();

private:
    static std::uint64_t keyOf(const Object& asset);
    RenderResources& resources_;
    std::unordered_map<std::uint64_t, std::uint32_t> meshes_, textures_, targets_;
    TextureId particle_ = 0;
};

// ---- Debug overlay: the active character ----------------------------------------------------
// Lines describing the active character, for the debug overlay. The default
// reads, through the field declarations and without depending on game
// logic, the first live component of type "Controller" whose
// "ActiveCharacter" field is true: its object's name and position and the
// fields listed in characterStateFields() that the type declares.
using CharacterStateReader = std::function<std::vector<std::string>(Scene& scene)>;
void setCharacterStateReader(CharacterStateReader reader);  // empty: back to the default
std::vector<std::string> readCharacterState(Scene& scene);
std::vector<std::string>& characterStateFields();

// ---- The frame ------------------------------------------------------------------------------
// The level's ambient and sky colours and shadow reach:
//   {"settings": {"render": {"ambient": [0.35, 0.37, 0.42, 1], "shadowDistance": 40}}}
struct RenderSettings {
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    Color skyZenith{0.22f, 0.40f, 0.72f, 1};
    Color skyHorizon{0.70f, 0.80f, 0.92f, 1};
    Color groundColor{0.32f, 0.30f, 0.28f, 1};
    float shadowDistance = 40;
    FENNICK_FIELDS(ambient, skyZenith, skyHorizon, groundColor, shadowDistance)
};
// The scene's render settings. A bad entry is logged as an error naming the
// level file and the place, and the defaults are used.
RenderSettings readRenderSettings(Scene& scene);

struct FrameSettings {
    Vec2 screenSize{1280, 720};
    // The interface's text; without a font, labels draw nothing.
    const FontAtlas* interfaceFont = nullptr;
    TextureId interfaceFontTexture = 0;
    // The overlay, when shown, adds the debug shapes and its text panel
    // (the panel needs the font atlas and its texture).
    DebugOverlay* overlay = nullptr;
    const FontAtlas* font = nullptr;
    TextureId fontTexture = 0;
};

class MaterialCache;

class SceneFrameBuilder {
public:
    explicit SceneFrameBuilder(RenderResources& resources);
    ~SceneFrameBuilder();
    SceneFrameBuilder(const SceneFrameBuilder&) = delete;
    SceneFrameBuilder& operator=(const SceneFrameBuilder&) = delete;

    // Clears `frame` and describes `scene` in it.
    void build(Scene& scene, RenderFrame& frame, const FrameSettings& settings = {});
    ResourceCache& resources() { return cache_; }

private:
    ResourceCache cache_;
    std::unique_ptr<MaterialCache> materials_;
    // The level's render settings, read once per scene load.
    const Scene* settingsScene_ = nullptr;
    int settingsLoad_ = -1;
    RenderSettings settings_;
};

}  // namespace Halvenmark::Fennick::Platform

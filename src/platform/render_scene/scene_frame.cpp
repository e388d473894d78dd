/*
 * Turns a live scene into a RenderFrame and gives its assets renderer ids along the way. The build
 * starts by clearing the frame and the per-frame materials, then fills in cameras, environment and
 * light, lets the registered renderers add their items, and only then applies the quality level,
 * because particle thinning needs the finished batches. Interface and debug overlay come last.
 * Asset ids live in a ResourceCache that outlasts the frame, so uploads are shared between frames
 * and between scene and interface, while level settings are read again only when the scene or its
 * load count changes.
 */
#include "platform/render_scene/frame_context.hpp"

#include "platform/camera.hpp"
#include "platform/field_io.hpp"
#include "platform/level_checks.hpp"
#include "platform/render/debug_overlay.hpp"
#include "platform/render_scene/debug_view.hpp"
#include "platform/render_scene/renderers.hpp"
#include "platform/runtime.hpp"
#include "platform/ui/interface_draw.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

// ---- Headless resources ---------------------------------------------------------------------
MeshId HeadlessResources::createMesh(const MeshData& mesh) { return mesh.indices.empty() ? 0 : nextMesh_++; }

TextureId HeadlessResources::createTexture(const Image& image) {
    // The id is the list's size after the append, so the first texture gets 1 and 0 stays free to
    // mean no texture. Render textures and the particle disc draw from the same numbering, which
    // lets textureSize() look up any of them at id - 1.
    textures_.emplace_back(static_cast<float>(image.width), static_cast<float>(image.height));
    return static_cast<TextureId>(textures_.size());
}

TextureId HeadlessResources::createRenderTexture(int width, int height, int /*depthBits*/) {
    textures_.emplace_back(static_cast<float>(width), static_cast<float>(height));
    return static_cast<TextureId>(textures_.size());
}

TextureId HeadlessResources::particleTexture() {
    if (!particle_) {
        textures_.emplace_back(64.0f, 64.0f);
        particle_ = static_cast<TextureId>(textures_.size());
    }
    return particle_;
}

Vec2 HeadlessResources::textureSize(TextureId id) const {
    return id >= 1 && id <= textures_.size() ? textures_[id - 1] : Vec2(0);
}

// ---- Asset ids ----------------------------------------------------------------------------------
std::uint64_t ResourceCache::keyOf(const Object& asset) {
    // Index in the high half, generation in the low half: index 3 with generation 2 gives
    // 0x300000002. Handles that share an index but differ in generation therefore get separate
    // entries. The cast has to come before the shift, or the index would be shifted within its own
    // narrower type.
    return static_cast<std::uint64_t>(asset.handle().index) << 32 | asset.handle().generation;
}

MeshId ResourceCache::mesh(const Mesh& mesh) {
    // The first answer is stored whatever it is, including the 0 that HeadlessResources gives a
    // mesh without indices. Mesh data replaced after that first call does not lead to another
    // createMesh().
    auto [it, added] = meshes_.try_emplace(keyOf(mesh), 0);
    if (added) it->second = resources_.createMesh(mesh.data());
    return it->second;
}

TextureId ResourceCache::texture(const Texture& texture) {
    const std::uint64_t key = keyOf(texture);
    if (auto found = textures_.find(key); found != textures_.end()) return found->second;
    // Pixels may still arrive; a texture without them is asked again next time.
    if (texture.width() <= 0 || texture.height() <= 0 || texture.pixels().empty()) return 0;
    // The asset keeps its rows bottom first, images keep them top first.
    Image image;
    image.width = texture.width();
    image.height = texture.height();
    // Four bytes per pixel. Widening before the multiplication keeps the size of a large picture
    // out of int arithmetic.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(row * static_cast<std::size_t>(image.height));
    const auto& src = texture.pixels();
    // Reverses the row order: with a height of 4, image row 0 is copied from source row 3. If the
    // source holds fewer bytes than the size calls for, the copy is skipped to stay in bounds and
    // the image keeps the zeros that resize() wrote.
    if (src.size() >= image.rgba.size())
        for (int y = 0; y < image.height; ++y)
            std::copy_n(src.data() + static_cast<std::size_t>(image.height - 1 - y) * row, row,
                        image.rgba.data() + static_cast<std::size_t>(y) * row);
    return textures_[key] = resources_.createTexture(image);
}

TextureId ResourceCache::renderTexture(const RenderTexture& target) {
    auto [it, added] = targets_.try_emplace(keyOf(target), 0);
    if (added) {
        // Rounds the requested depth down to a supported step: 32 becomes 24, 20 becomes 16 and 8
        // becomes 0. Sizes below one pixel are raised to 1. Both apply on first use only; later
        // calls return the stored id without looking at the fields.
        const int depth = target.depthBits >= 24 ? 24 : target.depthBits >= 16 ? 16 : 0;
        it->second = resources_.createRenderTexture(std::max(target.width, 1), std::max(target.height, 1), depth);
    }
    return it->second;
}

TextureId ResourceCache::particleTexture() {
    if (!particle_) particle_ = resources_.particleTexture();
    return particle_;
}

// ---- Level settings --------------------------------------------------------------------------------
RenderSettings readRenderSettings(Scene& scene) {
    RenderSettings out;
    const Json& all = scene.settings();
    auto section = all.find("render");
    if (section == all.end()) return out;
    LoadContext context(scene.path().empty() ? scene.name() : scene.path());
    // Read into a second record, because a failed read may already have changed some fields. On
    // failure `read` is dropped and the untouched defaults in `out` are returned.
    RenderSettings read;
    if (readRecord(*section, read, context, "/settings/render")) return read;
    if (Runtime* runtime = scene.runtime()) runtime->log().error(context.error().format());
    return out;
}

// Checked as the level loads, so a bad entry stops the load instead.
namespace {
bool checkRenderSettings(const LevelCheckInput& level, LoadContext& ctx) {
    auto section = level.settings.find("render");
    // The section is optional, so a level without it passes. For a bad entry the error stays in
    // `ctx` for the caller, and the values read are thrown away.
    if (section == level.settings.end()) return true;
    RenderSettings read;
    return readRecord(*section, read, ctx, "/settings/render");
}
// The comma expression registers the check while statics are initialised and then yields true; the
// constant exists only to make that call happen.
[[maybe_unused]] const bool kRenderSettingsChecked = (addLevelCheck({"render", &checkRenderSettings}), true);
}  // namespace

// ---- The frame ----------------------------------------------------------------------------------------
namespace {

ClearMode clearOf(CameraClear c) {
    switch (c) {
        case CameraClear::Skybox: return ClearMode::Sky;
        case CameraClear::SolidColor: return ClearMode::Color;
        case CameraClear::DepthOnly: return ClearMode::Depth;
        case CameraClear::Nothing: return ClearMode::Keep;
    }
    // Reached only when the value matches none of the enumerators, which a cast integer could
    // cause.
    return ClearMode::Sky;
}

// Keeps at most `budget` particles, the same share of each system, spread
// evenly over its list so a thinned system still fills its volume.
void thinParticles(std::vector<ParticleBatch>& batches, int budget) {
    std::size_t total = 0;
    for (const ParticleBatch& b : batches) total += b.particles.size();
    // A budget of zero or less means no thinning at all, not zero particles.
    if (budget <= 0 || total <= static_cast<std::size_t>(budget)) return;
    for (ParticleBatch& b : batches) {
        const std::size_t n = b.particles.size();
        // Rounds down, so the shares together cannot exceed the budget: with a budget of 100,
        // systems of 300 and 100 particles keep 75 and 25. A very small system may end up with
        // none, and then the loop below does not run and never divides by zero.
        const std::size_t keep = n * static_cast<std::size_t>(budget) / total;
        // Thinning in place works because keep <= n makes the source index at least j, so no slot
        // is read after being overwritten. With n = 300 and keep = 75 it takes particles 0, 4, 8
        // and so on, in their old order.
        for (std::size_t j = 0; j < keep; ++j) b.particles[j] = b.particles[j * n / keep];
        b.particles.resize(keep);
    }
}

RenderCamera cameraOf(const Camera& c, ResourceCache& resources) {
    RenderCamera rc;
    rc.position = c.transform().position();
    rc.rotation = c.transform().rotation();
    rc.fieldOfView = c.fieldOfView;
    rc.nearClip = c.nearClipPlane;
    rc.farClip = c.farClipPlane;
    rc.aspect = c.aspectOverride > 0 ? c.aspectOverride : 0;
    rc.depth = c.depth;
    rc.clear = clearOf(c.clearFlags);
    // Render textures shown by the interface stay opaque where the camera cleared.
    rc.background = {c.backgroundColor.r, c.backgroundColor.g, c.backgroundColor.b, 1};
    rc.cullingMask = static_cast<std::uint32_t>(c.cullingMask);
    rc.target = c.targetTexture ? resources.renderTexture(*c.targetTexture) : 0;
    // Debug lines go only to cameras without a target texture, which keeps them out of pictures
    // rendered for use elsewhere.
    rc.drawDebugLines = rc.target == 0;
    return rc;
}

}  // namespace

SceneFrameBuilder::SceneFrameBuilder(RenderResources& resources)
    : cache_(resources), materials_(std::make_unique<MaterialCache>()) {}
// Defined here because the header only forward-declares MaterialCache, and unique_ptr needs the
// complete type to delete it.
SceneFrameBuilder::~SceneFrameBuilder() = default;

void SceneFrameBuilder::build(Scene& scene, RenderFrame& frame, const FrameSettings& settings) {
    frame.clear();
    materials_->clear();
    Runtime* runtime = scene.runtime();
    const int loads = runtime ? runtime->sceneLoads() : 0;
    // The address alone would miss a level loaded again into the same Scene object, hence the load
    // count. The initial null scene and -1 force a read on the first build. Reading once per load
    // also means a bad entry is logged once and not every frame.
    if (&scene != settingsScene_ || loads != settingsLoad_) {
        settings_ = readRenderSettings(scene);
        settingsScene_ = &scene;
        settingsLoad_ = loads;
    }

    for (const Camera* c : Camera::renderOrder(scene)) frame.cameras.push_back(cameraOf(*c, cache_));

    frame.environment.ambient = settings_.ambient;
    frame.environment.skyZenith = settings_.skyZenith;
    frame.environment.skyHorizon = settings_.skyHorizon;
    frame.environment.groundColor = settings_.groundColor;
    frame.light.enabled = false;
    frame.light.shadowDistance = settings_.shadowDistance;
    if (const RenderSystem* system = scene.findSystem<RenderSystem>()) {
        if (!system->lights().empty()) {
            const Light& l = *system->lights().front();
            frame.light.enabled = true;
            frame.light.direction = l.transform().forward();
            frame.light.color = l.color;
            frame.light.intensity = l.intensity;
            frame.light.shadows = l.shadows != LightShadows::None;
            frame.light.shadowStrength = clamp01(l.shadowStrength);
        }
        FrameContext context{frame, cache_, *materials_};
        for (const Renderable* r : system->renderables()) r->draw(context);
    }

    // The graphics quality in force.
    if (runtime) {
        const QualityLevel& quality = runtime->app().quality();
        // Quality can switch shadows off but cannot turn them on for a light that has none. The
        // distance is scaled from the level's value, so 40 at a scale of 0.5 gives 20. Without a
        // runtime this block is skipped and particles are not thinned.
        frame.light.shadows = frame.light.shadows && quality.shadows;
        frame.light.shadowDistance = settings_.shadowDistance * quality.shadowDistanceScale;
        frame.shadowMapSize = quality.shadowResolution;
        frame.renderScale = quality.renderScale;
        thinParticles(frame.particles, quality.particleBudget);
    }

    InterfaceDrawResources ui;
    ui.font = settings.interfaceFont;
    ui.fontTexture = settings.interfaceFontTexture;
    ui.texture = [this](const Texture& t) { return cache_.texture(t); };
    ui.renderTexture = [this](const RenderTexture& t) { return cache_.renderTexture(t); };
    std::vector<InterfaceWorldCanvas> canvases;
    buildInterfaceDrawList(scene, ui, frame.ui, &canvases);
    for (InterfaceWorldCanvas& c : canvases) {
        WorldCanvas& w = frame.worldCanvases.emplace_back();
        w.world = c.world;
        w.layer = c.layer;
        w.drawList = std::move(c.drawList);
    }

    // Shapes and character lines are updated even without a font; only the text panel needs the
    // atlas and its texture. The panel is built after the interface has filled frame.ui.
    if (settings.overlay && settings.overlay->visible()) {
        addDebugShapes(scene, frame.debugLines);
        settings.overlay->setLines(readCharacterState(scene));
        if (settings.font && settings.fontTexture)
            settings.overlay->build(frame.ui, *settings.font, settings.fontTexture, settings.screenSize);
    }
}

}  // namespace Halvenmark::Fennick::Platform

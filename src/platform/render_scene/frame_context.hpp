#pragma once
// What renderers see while they add their items to a frame.

#include "platform/render/render_frame.hpp"

#include "platform/basic_assets.hpp"
#include "platform/render_scene/scene_frame.hpp"

#include <cstdint>
#include <unordered_map>

namespace Halvenmark::Fennick::Platform {

// Materials converted once per frame (their fields may change between frames).
class MaterialCache {
public:
    const DrawMaterial& get(const Material& asset, ResourceCache& resources);
    void clear() { entries_.clear(); }

private:
    std::unordered_map<std::uint64_t, DrawMaterial> entries_;
};

struct FrameContext {
    RenderFrame& frame;
    ResourceCache& resources;
    MaterialCache& materials;
};

// The per-draw material of a Material asset (or none) tinted by `tint`:
// colour, main texture and render queue; "_ALPHATEST_ON", "_ALPHABLEND_ON"
// and "_ALPHAPREMULTIPLY_ON" select the shader variants; a shader whose name
// contains "Unlit" is unlit; the named ints "_SrcBlend" / "_DstBlend"
// (1 = one, 5 = source alpha, 10 = one minus source alpha) choose the blend
// and "_ZWrite" the depth writes when the material sets them.
DrawMaterial drawMaterial(const Material* asset, const Color& tint, FrameContext& context);

// The blend of a material for items that are always blended (lines,
// particles): alpha blending unless the material asks for another.
BlendMode blendedMode(const DrawMaterial& m);

}  // namespace Halvenmark::Fennick::Platform

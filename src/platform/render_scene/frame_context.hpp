#pragma once
// What renderers see while they add their items to a frame.

#include "platform/render_scene/draw_frame.hpp"

#include "platform/basic_assets.hpp"
#include "platform/render_scene/scene_frame.hpp"

namespace Halvenmark::Fennick::Platform {

struct FrameContext {
    RenderFrame& frame;
    ResourceCache& resources;
};

// The per-draw material of a Material asset (or none) tinted by `tint`:
// colour, main texture and render queue; "_ALPHATEST_ON", "_ALPHABLEND_ON"
// and "_ALPHAPREMULTIPLY_ON" select the shader variants; a shader whose name
// contains "Unlit" is unlit; the named ints "_SrcBlend" / "_DstBlend"
// (1 = one, 5 = source alpha, 10 = one minus source alpha) choose the blend
// and "_ZWrite" the depth writes when the material sets them.
DrawMaterial drawMaterial(const Material* asset, const Color& tint, ResourceCache& resources);

// The blend of a material for items that are always blended (lines,
// particles): alpha blending unless the material asks for another.
BlendMode blendedMode(const DrawMaterial& m);

}  // namespace Halvenmark::Fennick::Platform

#pragma once
// Builds the interface's draw lists for the window: quads with texture, uv,
// colour and clip for every visible graphic, glyph quads for text, in
// drawing order (root canvases by sorting order; parents before children).
// Plain data, so tests check placement without pixels.
//
// Sprite images: simple (optionally keeping the sprite's aspect), sliced
// (nine quads from the sprite's border), filled horizontally or vertically
// (one cropped quad) and radially (a fan of triangles, each a quad whose last
// two corners coincide). Masks push a clip rectangle, or a circle, for what
// lies below them; an outline draws four offset copies first.

#include "platform/render/draw_list.hpp"
#include "platform/text/font.hpp"
#include "platform/ui/elements.hpp"

#include <functional>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct InterfaceDrawResources {
    // The interface font baked into an atlas, and the renderer's texture of it;
    // without a font, text draws nothing.
    const FontAtlas* font = nullptr;
    TextureId fontTexture = 0;
    // The renderer's texture for a texture asset; without one (or for 0)
    // images draw in plain colour.
    std::function<TextureId(const Texture&)> texture;
    // The renderer's texture for a render target (images that show a camera's view).
    std::function<TextureId(const RenderTexture&)> renderTexture;
};

// A world-space canvas's list in canvas units, placed by `world` (canvas
// point (x, y) is at world * (x, y, 0, 1)); the window's world canvas entry.
struct InterfaceWorldCanvas {
    Mat4 world{1.0f};
    int layer = 5;
    UiDrawList drawList;
};

// Brings the layout up to date, then appends the screen-overlay canvases to
// `screen` and, when `world` is given, one entry per world-space root canvas.
void buildInterfaceDrawList(Scene& scene, const InterfaceDrawResources& resources, UiDrawList& screen,
                            std::vector<InterfaceWorldCanvas>* world = nullptr);

// The quads of one graphic in its canvas's space (`toCanvas` maps the
// graphic's local space there), without masks; appended to `out`.
void graphicQuads(const Graphic& graphic, const Mat4& toCanvas, const InterfaceDrawResources& resources,
                  std::vector<UiQuad>& out);

}  // namespace Halvenmark::Fennick::Platform

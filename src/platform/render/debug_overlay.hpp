#pragma once
// The debug overlay: a few lines of text (frame time, the active character's
// state, ...) on a dark panel in the top-left corner of the screen canvas.
// A key toggles it; the caller decides which key and feeds the lines.

#include "platform/render/draw_list.hpp"
#include "platform/text/font.hpp"

#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class DebugOverlay {
public:
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    void toggle() { visible_ = !visible_; }

    // Smooths frame times over about half a second for the first line.
    void recordFrameTime(double seconds);
    double averageFrameTime() const { return average_; }

    // Lines shown under the frame time; mark-up colours apply.
    void setLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    // Adds the panel and text to `list` when visible. `atlas` is the baked
    // font and `atlasTexture` its texture in the renderer.
    void build(UiDrawList& list, const FontAtlas& atlas, TextureId atlasTexture, const Vec2& screenSize) const;

    std::string frameTimeLine() const;

private:
    bool visible_ = false;
    double average_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace Halvenmark::Fennick::Platform

/*
 * Draws a translucent text panel with the smoothed frame time followed by extra lines.
 * recordFrameTime updates the average, and build formats it, measures the text and sizes the panel
 * around it.
 */
#include "platform/render/debug_overlay.hpp"

#include "platform/text/text_layout.hpp"

#include <cstdio>

namespace Halvenmark::Fennick::Platform {

void DebugOverlay::recordFrameTime(double seconds) {
    // Written as a negation so that NaN is dropped along with negative times.
    if (!(seconds >= 0)) return;
    // The first positive sample sets the average; later ones move it by 5 percent of the
    // difference, so 0.010 followed by 0.030 gives 0.011.
    average_ = average_ <= 0 ? seconds : average_ + (seconds - average_) * 0.05;
}

std::string DebugOverlay::frameTimeLine() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "frame %.2f ms (%.0f fps)", average_ * 1000.0, average_ > 0 ? 1.0 / average_ : 0.0);
    return buf;
}

void DebugOverlay::build(UiDrawList& list, const FontAtlas& atlas, TextureId atlasTexture, const Vec2& screenSize) const {
    if (!visible_) return;
    std::string text = frameTimeLine();
    for (const std::string& line : lines_) text += "\n" + line;
    TextStyle style;
    style.color = Color(0.9f, 1.0f, 0.9f, 1.0f);
    const float margin = 8, pad = 6;
    const Vec2 size = measureText(atlas, text, style);
    const Rect panel{margin, screenSize.y - margin - size.y - 2 * pad, size.x + 2 * pad, size.y + 2 * pad};
    list.addRect(panel, Color(0, 0, 0, 0.6f));
    TextLayout layout = layoutText(atlas, text, style, {panel.x + pad, panel.y + pad, size.x + 1, size.y});
    list.addText(layout, atlasTexture);
}

}  // namespace Halvenmark::Fennick::Platform

#pragma once
// The renderer's frame description for files that also use the Material
// asset. render/render_frame.hpp calls its per-draw material `Material`, as
// basic_assets.hpp calls the asset, both in this namespace; code that sees
// both includes this header instead of render_frame.hpp and names the
// per-draw one `DrawMaterial` (the same definition under another name).
// Through this header, leave effectiveBlend / effectiveQueue /
// effectiveDepthWrite alone: their link names keep the original type name.
//
// Include it before anything that includes render_frame.hpp.

#define Material DrawMaterial
#include "platform/render/render_frame.hpp"
#undef Material

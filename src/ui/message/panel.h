// The message window's picture: the panel that a line lies on, and the line composed over it.
#pragma once

#include "ui/message/text_layer.h"

namespace tova {

// Puts the block on the base image in `text`'s cache, or on a dark panel made to fit it.
TextLayout lay_out_panel(const TextLayer& text, TextBlock block, const FontRegistry& fonts,
                         u32 screen_width);

// The panel with as much of the line as `key` says, and the wait mark. Each composition is kept in
// `layout`, and the next is drawn into the one before the last, where the two differ, once nothing
// else holds it: a line being revealed costs the columns that it adds, not a copy of the panel.
RgbaImage compose_panel(const TextLayer& text, TextLayout& layout, const CompositionKey& key);

// The same on a copy of the panel, every pixel of the text tested and blended alone: the
// reference for the other, which gives the same bytes.
RgbaImage compose_panel_afresh(const TextLayer& text, const TextLayout& layout,
                               const CompositionKey& key);

}  // namespace tova

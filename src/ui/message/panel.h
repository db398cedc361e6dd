// The message window's picture: the panel that a line lies on, and the line composed over it.
#pragma once

#include "ui/message/text_layer.h"

namespace tova {

// Puts the block on the base image in `text`'s cache, or on a dark panel made to fit it.
TextLayout lay_out_panel(const TextLayer& text, TextBlock block, const FontRegistry& fonts,
                         u32 screen_width);

// The panel with as much of the line as `key` says, and the wait mark.
RgbaImage compose_panel(const TextLayer& text, const TextLayout& layout, const CompositionKey& key);

}  // namespace tova

// The options of a choice menu as sprites: a line of text on an optional background.
#pragma once

#include "assets/decode_memo.h"
#include "font/font_registry.h"
#include "gfx/sprite_store.h"
#include "ui/select/select_state.h"

namespace tova {

struct OptionContext {
  SpriteStore& sprites;
  const AssetResolver& resolver;
  DecodeMemo& images;
  const FontRegistry& fonts;
  PixelSize screen;
  i32 priority_cursor = 0;
};

// Adds the option, unless it is hidden. A background that cannot be loaded is logged and left out.
void build_select_items(SelectState& state, const OptionContext& context,
                        const OptionRequest& request);

// Declares the options of a loaded choice again, as its script did.
void rebuild_select_items(SelectState& state, const OptionContext& context,
                          const std::vector<OptionRequest>& requests);

// Takes the options off the screen and ends the block; they stay in `items`.
void close_select(SelectState& state, SpriteStore& sprites);

// Forgets the block as well. The colours, the background and the callbacks stay.
void reset_select(SelectState& state, SpriteStore& sprites);

}  // namespace tova

// Turns the message window's state into the sprites "adv:text" and "adv:name". A line is laid out
// only when the state is dirty, and composed only when what shows of it has changed.
#pragma once

#include "assets/asset_resolver.h"
#include "assets/ini_document.h"
#include "gfx/sprite_store.h"
#include "script/string_operands.h"
#include "ui/buttons/button_state.h"
#include "ui/message/text_layer.h"
#include "ui/tips/tips_state.h"

namespace tova {

struct MessageContext {
  TextLayer& text;
  const TextSettings& settings;
  TipsState& tips;
  FontRegistry& fonts;
  ButtonState& buttons;
  SpriteStore& sprites;
  const AssetResolver& resolver;
  const IniDocument& system_ini;
  StringOperands strings;
  u32 screen_width;
  i32 priority_cursor;
  u32 now_ms;
};

void update_message_sprites(const MessageContext& context);

}  // namespace tova

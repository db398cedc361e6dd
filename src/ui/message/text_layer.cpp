/*
 * Clears the window's state to three different extents, and tells how much of a running reveal is
 * left.
 */
#include "ui/message/text_layer.h"

#include "base/arithmetic.h"

namespace tova {

void reset_text_layer(TextLayer& text) {
  TextLayer fresh;
  fresh.text_color = text.text_color;
  fresh.effect_color = text.effect_color;
  fresh.sprite = text.sprite;
  fresh.name_sprite = text.name_sprite;
  fresh.dirty = true;
  text = std::move(fresh);
}

void clear_text_line(TextLayer& text) {
  text.args = {};
  text.last_text_value = 0;
  text.pending_alpha_deltas.clear();
  text.complete_reveal();
}

void reset_adv(TextLayer& text) {
  clear_text_line(text);
  text.reveal_duration_ms = 0;
  text.visible = false;
}

u32 reveal_remaining_ms(const TextLayer& text, u32 now_ms) {
  if (!text.visible || !text.reveal_enabled) return 0;
  // The unsigned difference is the elapsed time even if the clock has wrapped past zero since the
  // start: a start 10 ms before the wrap and a clock at 5 give 15.
  return saturating_sub(text.reveal_duration_ms, now_ms - text.reveal_start_ms);
}

}  // namespace tova

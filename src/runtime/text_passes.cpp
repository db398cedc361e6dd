/*
 * Connects the message window, fonts and tips to the world: loading steps fill the font registry,
 * and frame steps update the window, end a reveal early and queue tips calls. The reveal is
 * measured against runtime.clock_ms, and the functions that end it do nothing once no time
 * remains. Tips calls reach the script through the callback ring, which check_thread_point fills
 * only when it is empty.
 */
#include "runtime/text_passes.h"

#include <bit>

#include "assets/script_image.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "gfx/scene_frame.h"
#include "ui/buttons/button_geometry.h"
#include "ui/message/font_loading.h"
#include "ui/message/message_window.h"
#include "ui/message/window_buttons.h"
#include "ui/tips/tips.h"

namespace tova {
namespace {

bool is_revealing(const Runtime& runtime) {
  return reveal_remaining_ms(runtime.text, runtime.clock_ms) > 0;
}

// Matches by texture, so a sprite counts as drawn when any draw command uses its surface, even one
// issued for another sprite. A null sprite is never drawn.
bool is_drawn(const SceneFrame& frame, const Sprite* sprite) {
  return sprite && std::ranges::any_of(frame.commands, [&](const auto& command) {
           const auto* draw = std::get_if<SpriteDraw>(&command);
           return draw && draw->tex == sprite->surface.value;
         });
}

std::string sprite_summary(const SceneFrame& frame, const Sprite* sprite) {
  if (!sprite) return "None";
  const Vec2i at = drawn_origin(*sprite);
  // The rect is given as edges, not as a size: an origin of (10,20) with a 100 by 50 source prints
  // as (10,20,110,70). The far edges are summed in 64 bits so that they cannot overflow.
  return fmt::format("{{handle={} rect=({},{},{},{}) visible={} alpha={} drawn={}}}",
                     sprite->handle, at.x, at.y, i64{at.x} + sprite->src_rect.width(),
                     i64{at.y} + sprite->src_rect.height(), sprite->visible, sprite->alpha(),
                     is_drawn(frame, sprite));
}

}  // namespace

void apply_system_ini(World& world, IniDocument ini) {
  // Has to read the document before the next line moves it away.
  apply_font_settings(world.runtime.fonts, ini);
  world.runtime.system_ini = std::move(ini);
}

// Reads runtime.system_ini, so apply_system_ini must have run. The encoding and the font mode are
// set before the loaders, which work on the same registry.
void load_bitmap_fonts(World& world, const std::optional<Path>& font_file) {
  Runtime& runtime = world.runtime;
  FontRegistry& fonts = runtime.fonts;
  const CoreAssets& assets = world.assets;
  fonts.encoding = world.resolver.encoding();
  fonts.font_mode = font_mode_for(assets.newer_dialect, assets.text_utf16);
  load_native_font(fonts, world.resolver, runtime.system_ini);
  load_game_face(fonts, world.resolver, font_file, runtime.text_language, assets.text_utf16);
  load_extended_font(fonts, runtime.text, world.resolver, runtime.system_ini);
}

void sync_text_window(World& world) {
  Runtime& runtime = world.runtime;
  update_message_sprites({runtime.text, runtime.text_settings, runtime.tips, runtime.fonts,
                          runtime.buttons, world.sprites, world.resolver, runtime.system_ini,
                          world.strings(), world.logical_size.width, runtime.stage.priority_cursor,
                          runtime.clock_ms});
  // The buttons come second so that they follow the sprites as just updated.
  sync_text_window_buttons(world);
}

void sync_text_window_buttons(World& world) {
  const Runtime& runtime = world.runtime;
  sync_text_window_buttons(runtime.text, runtime.buttons, runtime.history.window.open,
                           world.sprites);
}

bool skips_line_by_mode(const World& world) {
  const Runtime& runtime = world.runtime;
  return skips_line_by_mode(runtime.skip, runtime.vm.history_skip_armed);
}

bool line_is_hurried(const World& world) {
  const Runtime& runtime = world.runtime;
  return hurries_line(runtime.skip, runtime.vm.history_skip_armed,
                      world.input.is_on(key_bit::kCtrl));
}

void complete_reveal_by_skip(World& world) {
  if (!is_revealing(world.runtime) || !line_is_hurried(world)) return;
  world.runtime.text.complete_reveal();
  TOVA_TRACE("[trace-text] reveal completed by skip state");
}

// The result tells whether a click was used up, not whether the reveal ended. With Ctrl alone the
// reveal is completed but the result is false. A click when nothing is being revealed also gives
// false, which leaves it free to advance the line.
bool reveal_completed_by_click(World& world) {
  const bool clicked = world.input.advances();
  const bool fast_forward = world.input.is_on(key_bit::kCtrl);
  if ((!clicked && !fast_forward) || !is_revealing(world.runtime)) return false;
  world.runtime.text.complete_reveal();
  TOVA_TRACE(
      "[trace-text] reveal completed by input/fast-forward click_push={0} fast_forward={1} "
      "advance_wait={0}",
      clicked, fast_forward);
  return clicked;
}

bool check_thread_point(World& world) {
  Runtime& runtime = world.runtime;
  TipsState& tips = runtime.tips;
  // Mode bits inside kHighByte do not count, so a mode with no others set asks for no call.
  const bool wanted = tips.line_open && (tips.mode & ~TipsState::kHighByte) != 0;
  // A ring that still holds a call blocks another, so the point cannot pile up frame after frame.
  if (!wanted || !runtime.callback_ring.empty() || line_is_hurried(world)) return false;
  // Every call starts the wait afresh, so a timed wait that called each frame would never end.
  if (tips.paused && runtime.waits.current_wait() != WaitRequest::Click()) return false;
  const auto target = resolve_point(world.assets.points, tips.interaction_point);
  // Refuses a failed lookup, a point without a target, and a target at or past the end of the
  // script: with 256 bytes, 255 passes and 256 does not. The lookup serves only as a check, since
  // the ring receives the point itself. As paused is set after the push, a refused point does not
  // count as a call made.
  if (!target || !*target || **target >= world.assets.script.size()) return false;
  runtime.callback_ring.push(tips.interaction_point);
  tips.paused = true;
  return true;
}

void finish_tips_line(Runtime& runtime) {
  // Closing the line may hand back a point still to be called. If it does not, the ring stays
  // untouched.
  if (const auto point = close_tips_line(runtime.tips)) runtime.callback_ring.push(*point);
}

void trace_text_baseline_state(const World& world, u64 frame_number, const SceneFrame& frame) {
  const Runtime& runtime = world.runtime;
  const TextLayer& text = runtime.text;
  const auto find = [&](std::optional<SpriteHandle> handle) {
    // A missing handle and a handle whose sprite is gone both become null, which sprite_summary
    // prints as None.
    return handle ? find_sprite(world.sprites, *handle) : nullptr;
  };
  const Sprite* const panel = find(text.sprite);
  const u32 remaining_ms = reveal_remaining_ms(text, runtime.clock_ms);
  // The unmasked state is logged, so input that a mask hides from the game still shows in the
  // trace.
  const u32 push = world.input.unmasked(world.input.key_push);
  const u32 on = world.input.unmasked(world.input.key_on);
  TOVA_TRACE(
      "[trace-text] baseline-state frame={} pc=0x{:08X} status={} initialized={} visible={} "
      "reveal_enabled={} reveal_remaining_ms={} reveal_complete={} last_text_value={} args={} "
      "sprite={} name_sprite={} text_panel_visible={} text_draw_command_exists={} "
      "input_key_push=0x{:08X} input_key_on=0x{:08X} input_mouse_push=0x{:02X} "
      "input_mouse_on=0x{:02X} ctrl_held={} auto_advance_enabled=false",
      frame_number, runtime.main.pc, runtime.main.status, text.initialized, text.visible,
      text.reveal_enabled, remaining_ms, remaining_ms == 0, static_cast<i32>(text.last_text_value),
      debug_text(std::bit_cast<std::array<i32, 4>>(text.args)), sprite_summary(frame, panel),
      sprite_summary(frame, find(text.name_sprite)), panel && panel->visible,
      is_drawn(frame, panel), push, on, mouse_byte(push), mouse_byte(on),
      world.input.is_on(key_bit::kCtrl));
}

}  // namespace tova

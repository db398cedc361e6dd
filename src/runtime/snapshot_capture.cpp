/*
 * Copies a running game into a snapshot without changing the world. The smaller capture takes the
 * script, the text, the tips, the backlog and the sound; the full one starts from it and adds
 * sprites, buttons, the target render, the actions and an open choice. Sprite handles do not
 * outlive a load, so whatever refers to a sprite is saved by its slot, its button key or the id of
 * a record. The actions are captured after the sprites and buttons, because their records are made
 * for what the snapshot already holds.
 */
#include "runtime/snapshot_capture.h"

#include <algorithm>

#include "audio/background_voices.h"
#include "base/utf8.h"
#include "font/markup.h"
#include "gfx/filters.h"
#include "runtime/stage_passes.h"
#include "ui/tips/tips.h"

namespace tova {
namespace {

// A memory longer than kBankWords is cut to its first bank, and a shorter one is copied whole,
// without padding. The restore fills up what is short.
Words first_bank(const Words& memory) {
  return {memory.begin(), memory.begin() + std::min<ptrdiff_t>(std::ssize(memory), kBankWords)};
}

// The main script's place, whichever script is running: the thread's is never saved. A call that
// waits by running again, at that place or at one that the script returns to, is saved as it stood
// before its first run, which is where the script already stands: a load runs it afresh, and so
// waits again for what is still there to wait for.
void capture_script(SaveSnapshot& snapshot, const Vm& vm, const ScriptContext& main) {
  snapshot.resume_pc = main.pc;
  snapshot.arg_base = main.arg_base;
  snapshot.return_stack = main.return_stack;
  snapshot.value_stack = main.stack_before_repeated_calls();
  snapshot.arg_stack = main.arg_stack;
  snapshot.vars = first_bank(main.vars);
  snapshot.user_mem = first_bank(vm.user_mem);
  snapshot.system_mem = first_bank(vm.system_mem);
  snapshot.temp_mem = first_bank(vm.temp_mem);
  snapshot.memdat = first_bank(vm.memdat);
  snapshot.string_bank = {vm.string_bank.texts(), vm.string_bank.string_alloc_cursor()};
}

void capture_text(SaveSnapshot& snapshot, const TextLayer& text) {
  snapshot.last_text_args = text.args;
  snapshot.text_init_values = text.init_params;
  snapshot.text_base_resource = text.base_resource;
  snapshot.text_mode = text.text_mode;
  snapshot.text_color = text.text_color;
  snapshot.text_effect_color = text.effect_color;
  snapshot.text_button = text.text_button;
  snapshot.text_window_alpha = text.window_alpha;
  snapshot.text_visible = text.visible;
  snapshot.text_initialized = text.initialized;
  snapshot.text_wait_icon_shown = text.wait_icon_shown;
}

SavedButtonAttachments collect_attachments(const Runtime& runtime) {
  // The lock is saved as the time it has left, since the clock may read anything at the load. A
  // lock of 500 ms that began at 1000 has 300 left at 1200, and the subtraction stops at 0 once it
  // has run out. The restore takes 0 as no lock.
  const InputLock& lock = runtime.buttons.input_lock;
  return {
      .button_input_block = runtime.buttons.buttons_suspended,
      .button_lock_remaining_ms =
          lock.active ? saturating_sub(lock.duration_ms, runtime.clock_ms - lock.start_ms) : 0,
      .attachments = runtime.buttons.button_attachments,
      .icons = runtime.history.icons,
      .current_checkpoint_id = runtime.history.current_checkpoint_id,
      .icon_entries = runtime.history.backlog.icon_entries,
  };
}

std::vector<SavedBgmTrack> collect_bgm_tracks(const SoundState& sound) {
  std::vector<SavedBgmTrack> tracks;
  for (const auto& [channel, track] : sound.bgm_tracks) {
    // The channel numbers go with the tracks, so leaving out one that is not playing or has no
    // name does not shift the others.
    if (!track.play || track.name.empty()) continue;
    tracks.push_back(
        {channel, std::string(cut_to_bytes(track.name, kMaxSavedNameBytes)), track.loop});
    // A track without a loop range keeps the ends that a new record has. The restore takes a track
    // to have no range only when both ends are kNoRange.
    if (!track.loop_range) continue;
    tracks.back().range_start = static_cast<u64>(track.loop_range->start);
    tracks.back().range_end = static_cast<u64>(track.loop_range->end);
  }
  return tracks;
}

std::vector<SavedBgvTrack> collect_bgv_tracks(const SoundState& sound, u32 now_ms) {
  std::vector<SavedBgvTrack> tracks;
  for (const SavedBgvLane& lane : capture_bgv_lanes(sound, now_ms)) {
    // A voice whose stop has no time left has nothing more to play. One that is still stopping is
    // kept with its remaining time.
    if (lane.stop_pending && lane.remaining_ms == 0) continue;
    tracks.push_back({static_cast<u32>(lane.lane), lane.name, lane.loop, lane.paused});
    // Set only for a pending stop: the restore reads the mere presence of a time as a lane that is
    // stopping.
    if (lane.stop_pending) tracks.back().remaining_ms = static_cast<i32>(lane.remaining_ms);
  }
  return tracks;
}

// Fills only the links between slots; slots without a link get no record. The target render is
// added by collect_target_render, for full snapshots alone.
SavedSpriteLinks collect_link_tables(const Stage& stage) {
  SavedSpriteLinks links{.lanes = stage.links};
  for (const auto& [slot, record] : stage.slots) {
    if (record.link) links.link_records[slot] = *record.link;
  }
  return links;
}

// Turns the handles of the target list into slot numbers. A handle that no slot shows becomes an
// empty entry instead of being dropped, so the list keeps its length and order. With slots 3 and 7
// around an unowned handle, the entries are 3, empty, 7.
void collect_target_render(SavedSpriteLinks& links, const Stage& stage, const SpriteStore& store) {
  for (const SpriteHandle handle : store.target_list) {
    const auto owner = std::ranges::find_if(
        stage.slots, [&](const auto& slot) { return slot.second.sprite == handle; });
    links.handle_slots.push_back(owner == stage.slots.end() ? std::nullopt
                                                            : std::optional(owner->first));
  }
  const std::optional<RgbaImage>& result = store.pictures.target_result();
  // A result picture that is too large is left out alone; the list and the flags are saved without
  // it.
  if (result && result->pixels.size() <= kMaxSmallPictureBytes) {
    links.target_image = result;
  }
  links.opaque = store.opaque;
  links.untinted = store.untinted;
}

// Null when the sprite has no surface or its pixels exceed `max_bytes`. Callers look the sprite up
// again without a check, and may do so only after this has given a look.
std::optional<SavedLook> capture_look(const SpriteStore& store, SpriteHandle handle,
                                      size_t max_bytes) {
  const SpriteSurface* const surface = find_sprite_surface(store, handle);
  if (!surface || surface->pixels.size() > max_bytes) return std::nullopt;
  const Sprite& sprite = *find_sprite(store, handle);
  return SavedLook{*surface, saved_position(sprite.pos), sprite.src_rect, sprite.priority_base,
                   sprite.color};
}

std::vector<SavedSprite> capture_sprites(const Stage& stage, const SpriteStore& store) {
  std::vector<SavedSprite> sprites;
  for (const auto& [slot, record] : stage.slots) {
    // Passing over a sprite without a usable look uses up no room, since the count is that of the
    // records saved so far.
    if (!record.sprite || sprites.size() == kMaxSavedRecords) continue;
    auto look = capture_look(store, *record.sprite, kMaxTextureBytes);
    if (!look) continue;
    const Sprite& sprite = *find_sprite(store, *record.sprite);
    SavedSprite& saved = sprites.emplace_back(SavedSprite{std::move(*look), slot});
    saved.offset = sprite.offset;
    saved.scale = sprite.scale;
    saved.second_scale = sprite.second_scale;
    saved.native_projection = sprite.native_projection;
    saved.filter_id = sprite.filter_kind;
    // The filter's id is not enough for the restore, which hands this picture and the id together
    // to restore_sprite_surface.
    saved.filter_base_rgba = sprite_store_snapshot_entry(store, sprite.handle);
    saved.visible = sprite.visible;
    saved.center_scale = sprite.center_scale;
  }
  return sprites;
}

std::vector<SavedButton> capture_buttons(const ButtonState& state, const SpriteStore& store) {
  std::vector<SavedButton> buttons;
  for (const auto& [key, button] : state.buttons) {
    auto look = capture_look(store, button.handle, kMaxSmallPictureBytes);
    if (!look || buttons.size() == kMaxSavedRecords) continue;
    // The copy sheds what belongs to the running game: its sprite handle, its animation and the
    // offset of a slider. The lock is cleared too, as the restore works it out from the button
    // groups. The live button stays as it is.
    Button saved = button;
    saved.name = cut_to_bytes(button.name, kMaxSavedNameBytes);
    saved.handle = {};
    saved.locked = false;
    saved.anim_resource.reset();
    saved.play_flag = 0;
    saved.slider_offset = 0;
    buttons.push_back(
        {std::move(*look), key, std::move(saved), find_sprite(store, button.handle)->cell_size});
  }
  return buttons;
}

// Every saved sprite gets a record, whether an action moves it or not: only the record holds its
// rotation, draw mode and exact position.
ActionSnapshot capture_actions(const World& world, const SaveSnapshot& scene) {
  using Kind = SpriteTarget::Kind;
  const Runtime& runtime = world.runtime;
  ActionSnapshot snapshot{
      .state = runtime.stage.actions, .random_table = runtime.random, .clock_ms = runtime.clock_ms};
  auto& records = snapshot.target_records;
  std::map<SpriteHandle, SpriteHandle> ids;

  // The id is taken from the count before the record is added, so the first record gets
  // target_id(0), the second target_id(1). `ids` remembers which live handle each one stands for.
  const auto add = [&](SpriteTarget target, SpriteHandle handle, const SpriteState& state) {
    ids[handle] = ActionSnapshot::target_id(records.size());
    records.push_back({state, ids[handle], target});
  };
  // Adds nothing for a target whose sprite cannot be found, so each of these records describes a
  // sprite that exists now.
  const auto add_live = [&](SpriteTarget target) {
    const auto handle = find_target_sprite(runtime, target);
    const Sprite* const sprite = handle ? find_sprite(world.sprites, *handle) : nullptr;
    // The record of a hidden message window would wait for the next line, and hide that.
    const bool of_text = target.kind == Kind::MessageText || target.kind == Kind::MessageName;
    if (sprite && (!of_text || (sprite->visible && runtime.text.visible)))
      add(target, *handle, *sprite);
  };
  // Goes by the sprites and buttons in the snapshot, not by the stage: one that was left out for
  // its size or number gets no record here.
  for (const SavedSprite& sprite : scene.sprites) add_live({Kind::Slot, sprite.slot});
  for (const SavedButton& button : scene.buttons) {
    add_live({Kind::Button, button.key.group, button.key.index});
  }
  add_live({Kind::MessageText});
  add_live({Kind::MessageName});

  // Records of an earlier load that still wait for their sprites.
  for (const ActionTargetRecord& waiting : std::exchange(snapshot.state.restore_queue, {})) {
    // A record just made from a live sprite wins over a waiting one for the same target. The queue
    // is emptied in the copy only, so the running game still waits for its sprites.
    const bool known = std::ranges::count(records, waiting.target, &ActionTargetRecord::target) > 0;
    if (known || records.size() == ActionSnapshot::kMaxTargets) continue;
    add(waiting.target, waiting.id, waiting.state);
  }
  // Has to come last, when `ids` holds the waiting records as well as the live sprites; entries
  // whose handles it lacks are not kept.
  collect_action_entries(snapshot.state, ids, /*drop_unknown=*/true);
  return snapshot;
}

// Null when no choice is open or committed. The declared options are saved rather than the items
// built from them, which the restore builds again.
std::optional<SavedChoice> capture_choice(const SelectState& state) {
  if (!state.active && !state.committed) return std::nullopt;
  return SavedChoice{.settings = state, .options = state.declared, .committed = state.committed};
}

}  // namespace

SaveSnapshot capture_save_snapshot(const World& world) {
  const Runtime& runtime = world.runtime;
  SaveSnapshot snapshot{.version = kSaveVersion};
  capture_script(snapshot, runtime.vm, runtime.main);
  capture_text(snapshot, runtime.text);
  snapshot.tips = runtime.tips;
  snapshot.history_records = runtime.history.backlog.records;
  snapshot.history_strings = runtime.history.backlog.strings;
  snapshot.button_attachments = collect_attachments(runtime);
  snapshot.sprite_links = collect_link_tables(runtime.stage);
  snapshot.bgm_tracks = collect_bgm_tracks(runtime.sound);
  snapshot.bgv_tracks = collect_bgv_tracks(runtime.sound, runtime.clock_ms);
  return snapshot;
}

SaveSnapshot capture_runtime_snapshot(const World& world) {
  const Runtime& runtime = world.runtime;
  SaveSnapshot snapshot = capture_save_snapshot(world);
  snapshot.sprites = capture_sprites(runtime.stage, world.sprites);
  snapshot.buttons = capture_buttons(runtime.buttons, world.sprites);
  snapshot.button_groups = runtime.buttons.button_groups;
  collect_target_render(snapshot.sprite_links, runtime.stage, world.sprites);
  // Reads the sprites and buttons filled in above; run earlier, it would find none and save only
  // the records of the text and those still waiting.
  snapshot.action_snapshot = capture_actions(world, snapshot);
  snapshot.choice = capture_choice(runtime.selection);
  return snapshot;
}

TipsState build_savepoint_tips(const World& world, std::string_view text) {
  constexpr u16 kSmallestSize = 22;
  const Runtime& runtime = world.runtime;
  // All the work is done on this copy, so the tips of the running game are still revealed at their
  // own pace.
  TipsState tips = runtime.tips;
  if (tips.scan_pending && !split_markup_segments(text).empty()) {
    const TextInitParams& params = runtime.text.init_params;
    const StrippedText plain = strip_text_markup(text);
    TextStyle style = runtime.fonts.style;
    // A size given in the markup is used as it is. Otherwise the window's font size counts, but at
    // least 22: 30 stays 30, while 18, 0 and -5 all give 22. Raising it to 1 before the cast keeps
    // a negative size from turning into a huge one.
    style.size = plain.size.value_or(
        std::max(static_cast<u16>(std::max(params.font_size, 1)), kSmallestSize));
    // A wrap width of 0 or less becomes 1, as a negative one would be a very large number once
    // unsigned.
    const MeasuredBlock measured = measure_text_block(
        runtime.fonts, style.size, plain.text, static_cast<u32>(std::max(params.wrap_width, 1)));
    const TextBlock block = render_text_to_rgba(runtime.fonts, style, measured.lines, measured);
    scan_tips_in_text(tips, text, block.lines, style.size);
  }
  // Cleared even when there was no text to scan, so that the saved tips wait for nothing. The
  // events are then applied as if all units had been shown.
  tips.scan_pending = false;
  apply_tip_events(tips, kAllUnits);
  return tips;
}

}  // namespace tova

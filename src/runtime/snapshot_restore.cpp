/*
 * Puts a snapshot back into the running game in two parts. apply_snapshot_to_runtime sets the
 * script, the text, the tips, the backlog and the sound, and drops the waits;
 * restore_saved_sprites empties the stage and builds sprites, buttons, actions, links and the
 * choice anew. The sprites get new handles, so whatever points at one is looked up again by slot
 * or key after they exist. Times are moved to the clock as it reads now. Fields that an older
 * version lacks are left alone or get a default.
 */
#include "runtime/snapshot_restore.h"

#include "gfx/filters.h"
#include "gfx/sprite_ops.h"
#include "gfx/target_render.h"
#include "runtime/history_passes.h"
#include "runtime/interface_passes.h"
#include "runtime/movie_passes.h"
#include "runtime/stage_passes.h"
#include "script/instruction.h"
#include "stage/action_commit.h"
#include "stage/coordinates.h"
#include "stage/slot_clearing.h"
#include "ui/buttons/button_ops.h"
#include "ui/select/select_options.h"

namespace tova {
namespace {

// The first versions that hold these.
constexpr u32 kWithStacks = 2;
constexpr u32 kWithMusic = 5;

// The bank ends up no smaller than it was, and no smaller than kBankWords. Words that the save
// does not hold become 0 instead of keeping what the running game had there, and saved words
// beyond that size are cut off.
void fill_bank(Words& bank, const Words& saved) {
  const size_t size = std::max(bank.size(), kBankWords);
  bank = saved;
  bank.resize(size);
}

// Into the main script's context. The thread, which a save does not hold, runs on.
void restore_script(Vm& vm, ScriptContext& main, const SaveSnapshot& snapshot) {
  vm.history_skip_armed = false;
  main.pc = snapshot.resume_pc;
  main.status = {RuntimeStatus::Running, main.pc};
  main.return_stack = snapshot.return_stack;
  // These records point at places in the old stacks. restore_sync_wait may add one for the new
  // stacks, so it has to run after this.
  main.repeated_calls.clear();
  fill_bank(vm.user_mem, snapshot.user_mem);
  fill_bank(vm.system_mem, snapshot.system_mem);
  fill_bank(vm.temp_mem, snapshot.temp_mem);

  // A save holds only the start of a large Mem.dat; the rest must not be lost.
  const bool cut_short = snapshot.memdat.size() == kBankWords && vm.memdat.size() > kBankWords;
  // In all other cases the memory takes the saved size exactly, whether that is longer or shorter.
  // When the save was cut short, the words after the first bank stay as the running game has them.
  if (!cut_short) vm.memdat.resize(snapshot.memdat.size());
  std::ranges::copy(snapshot.memdat, vm.memdat.begin());

  if (const auto& bank = snapshot.string_bank) vm.string_bank = {bank->strings, bank->counter};
  // An older save has no variables, value stack or argument stack, and those of the running game
  // stay.
  if (snapshot.version < kWithStacks) return;
  fill_bank(main.vars, snapshot.vars);
  main.value_stack = snapshot.value_stack;
  main.arg_stack = snapshot.arg_stack;
  main.arg_base = snapshot.arg_base;
}

// A file that holds the bank of an `action_sync_wait` that ran again has the stack without it, and
// does not say where the call is: it is the first sync wait that the script comes back to, where
// it resumes or where a callback that the wait let in returns, however deep.
void restore_sync_wait(const World& world, ScriptContext& main, std::optional<u32> bank) {
  if (!bank) return;
  const auto is_the_call = [&](u32 pc) {
    return system_call_at(world.assets.script, pc, world.assets.newer_dialect) == kSyncWaitCall;
  };
  RepeatedCall call{.call = kSyncWaitCall, .kept = static_cast<i32>(*bank)};
  call.taken.add(*bank);
  // The saved stack lacks the bank, so its present height is the place where the bank stood.
  call.place = main.value_stack.size();
  // Searches from the innermost place outwards. With two returns on the stack the depths are 2, 1
  // and 0, which stand for the pc, return_stack[1] and return_stack[0]. When none of them is at a
  // sync wait, nothing is recorded.
  for (size_t depth = main.return_stack.size() + 1; depth-- > 0;) {
    call.depth = depth;
    call.pc = depth == main.return_stack.size() ? main.pc : main.return_stack[depth];
    if (!is_the_call(call.pc)) continue;
    main.repeated_calls.push_back(call);
    return;
  }
}

void restore_text(TextLayer& text, const SaveSnapshot& snapshot) {
  text.args = snapshot.last_text_args;
  text.last_text_value = text.args.text_id;
  text.base_resource = snapshot.text_base_resource;
  text.text_button = snapshot.text_button;
  text.text_mode = snapshot.text_mode;
  // A save without a window alpha gets a fully opaque window.
  text.window_alpha = snapshot.text_window_alpha.value_or(255);
  text.visible = snapshot.text_visible;
  // The line comes back whole, whatever part of it had been shown when the snapshot was taken.
  text.complete_reveal();
  if (snapshot.version < kWithStacks) return;
  text.initialized = snapshot.text_initialized;
  text.init_params = snapshot.text_init_values;
  text.text_color = snapshot.text_color;
  text.effect_color = snapshot.text_effect_color;
  text.wait_icon_shown = snapshot.text_wait_icon_shown;
}

// A snapshot in memory must load as its file would, which holds nothing of a reveal in progress.
void restore_tips(TipsState& tips, const TipsState& saved) {
  tips = saved;
  tips.events.clear();
  tips.unit_total = 0;
  tips.scan_pending = false;
}

void restore_text_speed_state(Runtime& runtime,
                              const std::optional<SavedButtonAttachments>& saved) {
  // A save without these extras gets the defaults: buttons not suspended, no lock and no
  // attachments. The icon settings and the checkpoint id are not reset in that case, but stay as
  // they are.
  const SavedButtonAttachments extras = saved.value_or(SavedButtonAttachments{});
  const u32 lock_ms = extras.button_lock_remaining_ms;
  runtime.buttons.buttons_suspended = extras.button_input_block;
  // The lock begins again now with the time it had left: 300 ms restored at a clock of 9000 end at
  // 9300.
  runtime.buttons.input_lock = {lock_ms != 0, runtime.clock_ms, lock_ms};
  runtime.buttons.button_attachments = extras.attachments;
  if (!saved) return;
  static_cast<HistoryIconSettings&>(runtime.history.icons) = extras.icons;
  runtime.history.current_checkpoint_id = extras.current_checkpoint_id;
}

void restore_history(History& history, const SaveSnapshot& snapshot) {
  const auto& extras = snapshot.button_attachments;
  history.backlog.restore(snapshot.history_records, snapshot.history_strings,
                          extras ? extras->icon_entries : std::vector<HistoryIconEntry>{});
  // The cached layout was made from the backlog just replaced, and the old position need not exist
  // in the new one.
  history.window.layout_cache.reset();
  history.window.position = 0;
}

void restore_sound(SoundState& sound, const SaveSnapshot& snapshot) {
  // A list is set even when no voice was saved, so an empty one still stands for the restored
  // state.
  auto& lanes = sound.restored_bgv_lanes.emplace();
  for (const SavedBgvTrack& track : snapshot.bgv_tracks) {
    lanes.push_back({static_cast<i32>(track.lane), track.name, track.remaining_ms.has_value(),
                     static_cast<u32>(track.remaining_ms.value_or(0)), track.loops, track.paused});
  }
  // A save older than version 5 says nothing of the music, so the running tracks are kept and no
  // audio restore is asked for.
  if (snapshot.version < kWithMusic) return;

  sound.bgm_tracks.clear();
  for (const SavedBgmTrack& saved : snapshot.bgm_tracks) {
    BgmTrack& track = sound.bgm_tracks[saved.channel];
    // The whole track is assigned, so fields not named here go back to their defaults. Should two
    // records share a channel, the later one counts.
    track = {.name = saved.name, .loop = saved.loops, .play = true};
    if (saved.range_start == SavedBgmTrack::kNoRange && saved.range_end == SavedBgmTrack::kNoRange)
      continue;
    track.loop_range = {static_cast<i64>(saved.range_start), static_cast<i64>(saved.range_end)};
  }
  sound.audio_restore_pending = true;
}

// Takes away the buttons, the choice, the movies, the slots and the text sprites with their state.
// It must run before anything is rebuilt, as it does not tell old sprites from loaded ones.
void clear_scene(World& world) {
  Runtime& runtime = world.runtime;
  Stage& stage = runtime.stage;
  SpriteStore& store = world.sprites;
  clear_history_icons(world);
  clear_button_group(runtime.buttons, store, kAnyButton);
  runtime.buttons.hit_targets.clear();
  runtime.buttons.release_wait.clear();
  runtime.callback_ring.clear();
  reset_select(runtime.selection, store);

  // The priority cursor is in no save, and the script expects to find it where it left it.
  const i32 priority_cursor = stage.priority_cursor;
  clear_movies(world);
  clear_all_slots(stage_context(world));
  stage.priority_cursor = priority_cursor;
  store.raster.reset();
  store.raster_latch = store.raster_stop_requested = false;

  // The handle is taken out of its place before the sprite is removed, so that none of the three
  // goes on naming a sprite that is gone.
  for (auto* sprite : {&stage.backbuffer_sprite, &runtime.text.sprite, &runtime.text.name_sprite}) {
    if (const auto handle = std::exchange(*sprite, std::nullopt)) remove_sprite(store, *handle);
  }
  runtime.text.pending_alpha_deltas.clear();
  runtime.skip.scene_skip = false;
}

// Null when the record holds no usable picture.
Sprite* create_saved_sprite(SpriteStore& store, const SavedLook& look, std::string key) {
  // Sets only what sprites and buttons have in common. Scale, visibility, filter and cell size are
  // set by the callers on the sprite that this returns.
  auto init = prepare_sprite(store, look.texture);
  if (!init) return nullptr;
  init->source_name = std::move(key);
  init->pos = to_vec3f(look.position[0], look.position[1], look.position[2]);
  init->src_rect = look.source_rect;
  init->priority_base = look.priority_base;
  init->color = look.color;
  return find_sprite(store, insert_sprite(store, std::move(*init)));
}

void restore_sprite(Stage& stage, SpriteStore& store, HoldBudget& budget,
                    const SavedSprite& saved) {
  Sprite* const sprite =
      create_saved_sprite(store, saved, fmt::format("save-sprite:{}", saved.slot));
  if (!sprite) return;
  SpriteSlot* const slot = stage.slots.make(saved.slot, budget, "a loaded sprite");
  // The budget may refuse a slot. The sprite is in the store by then and has to be taken out, or
  // it would stay there with no slot to own it.
  if (!slot) {
    remove_sprite(store, sprite->handle);
    return;
  }
  sprite->offset = saved.offset;
  sprite->scale = saved.scale;
  sprite->second_scale = saved.second_scale;
  sprite->native_projection = saved.native_projection;
  sprite->visible = saved.visible;
  sprite->center_scale = saved.center_scale;
  restore_sprite_surface(store, sprite->handle, saved.filter_id, saved.filter_base_rgba);

  auto& place = saved.other_slot_space ? slot->retiring : slot->sprite;
  // When two records name the same place, the later one takes it and the sprite of the earlier one
  // is removed with it.
  if (const auto earlier = std::exchange(place, sprite->handle)) remove_sprite(store, *earlier);
}

void restore_buttons(ButtonState& state, SpriteStore& store, const SaveSnapshot& snapshot) {
  state.button_groups = snapshot.button_groups;
  state.next_button_serial = 1;
  for (const SavedButton& saved : snapshot.buttons) {
    const ButtonKey key = saved.key;
    // Keeps the next serial above each saved one: serials 4, 9 and 7 lead to 10. A record whose
    // picture proves unusable counts too, and the largest number does not wrap to 0.
    state.next_button_serial =
        std::max(state.next_button_serial, saturating_add<u64>(saved.button.serial, 1));
    Sprite* const sprite =
        create_saved_sprite(store, saved, fmt::format("save-button:{}:{}", key.group, key.index));
    if (!sprite) continue;
    sprite->cell_size = saved.cell_size.at_least_one();
    sprite->visible = saved.button.visible;
    sprite->draw_flag = true;

    // Two records may hold the same key. Removing the button first also takes its sprite, which
    // overwriting the entry would leave behind.
    remove_button(state, store, key);
    Button& button = state.buttons[key] = saved.button;
    button.handle = sprite->handle;
    // The save does not carry the lock; it follows from the groups, which therefore have to be
    // restored before this loop.
    button.locked = state.is_group_locked(key.group);
    // A gosub point of 0 or less means none. An empty one also compares as less than 0, and simply
    // stays empty.
    if (button.gosub_point <= 0) button.gosub_point.reset();
  }
}

void shift_times(ActionBank& bank, u32 by_ms) {
  bank.start_ms += by_ms;
  for (auto& [id, line] : bank.lines) {
    if (!line.running) continue;
    line.running->start_ms += by_ms;
    line.running->phase_start_ms += by_ms;
  }
}

// Running actions go on from where they were, whatever the clock reads now.
void restore_actions(World& world, const ActionSnapshot& saved) {
  Runtime& runtime = world.runtime;
  if (saved.random_table) runtime.random = *saved.random_table;
  ActionState& actions = runtime.stage.actions = saved.state;
  // Moves each start by as much as the clock differs. An action begun at 4600 and saved at 5000 is
  // 400 ms in; at a clock of 8000 its start becomes 7600, which is again 400 ms ago.
  const u32 by_ms = runtime.clock_ms - saved.clock_ms;
  for (ActionBank& bank : actions.banks) shift_times(bank, by_ms);
  if (actions.backup) shift_times(actions.backup->bank, by_ms);
  // The records are queued first and then applied to the sprites, so the sprites and buttons must
  // be in place by now. The ids in the saved actions refer to these records.
  actions.restore_queue = saved.target_records;
  runtime.stage.action_sounds.clear();
  apply_restored_sprite_states(world);
  action_commit_step(action_context(world));
}

void restore_links(Stage& stage, SpriteStore& store, HoldBudget& budget,
                   const SavedSpriteLinks& saved) {
  stage.links = saved.lanes;
  for (const auto& [slot, link] : saved.link_records) {
    if (SpriteSlot* record = stage.slots.make(slot, budget, "a loaded link")) record->link = link;
  }
  store.target_list.clear();
  for (const std::optional<i32> slot : saved.handle_slots) {
    // An entry without a slot, or whose slot shows no sprite now, becomes an empty handle, so that
    // the entries after it keep their places.
    store.target_list.push_back(
        (slot ? stage.slot_sprite(*slot) : std::nullopt).value_or(SpriteHandle{}));
  }
  restore_target_result(store, saved.target_image);
  store.opaque = saved.opaque;
  store.untinted = saved.untinted;
}

// The script stands in the choice's calls, which go on with it: the options that it declared are
// there again, and a commit that runs again polls them.
void restore_choice(World& world, const std::optional<SavedChoice>& saved) {
  // Nothing has to be undone without a saved choice, as clear_scene has already reset the
  // selection.
  if (!saved) return;
  SelectState& state = world.runtime.selection;
  static_cast<SelectSettings&>(state) = saved->settings;
  // The settings are put back before the items are built, since the builder is given the state
  // that holds them.
  rebuild_select_items(state, option_context(world), saved->options);
  state.active = !saved->committed;
  state.committed = saved->committed;
}

}  // namespace

void apply_snapshot_to_runtime(World& world, const SaveSnapshot& snapshot) {
  Runtime& runtime = world.runtime;
  restore_script(runtime.vm, runtime.main, snapshot);
  // Needs the pc, the return stack and the value stack that restore_script has just set.
  restore_sync_wait(world, runtime.main, snapshot.action_snapshot.sync_wait_bank);
  restore_text(runtime.text, snapshot);
  restore_tips(runtime.tips, snapshot.tips);
  restore_history(runtime.history, snapshot);
  restore_text_speed_state(runtime, snapshot.button_attachments);
  restore_sound(runtime.sound, snapshot);

  runtime.stage.effect_slot.reset();
  runtime.stage.run_stack = {};
  drop_all_waits(world);
  runtime.waits.time_marks.clear();
  runtime.waits.sync_release.reset();
}

void restore_saved_sprites(World& world, const SaveSnapshot& snapshot) {
  Runtime& runtime = world.runtime;
  // The order matters from here on: actions look for their sprites and buttons, and the links for
  // the sprites in the slots, so both follow after those are built.
  clear_scene(world);
  for (const SavedSprite& sprite : snapshot.sprites)
    restore_sprite(runtime.stage, world.sprites, world.budget, sprite);
  restore_buttons(runtime.buttons, world.sprites, snapshot);
  restore_actions(world, snapshot.action_snapshot);
  restore_links(runtime.stage, world.sprites, world.budget, snapshot.sprite_links);
  // Done again although apply_snapshot_to_runtime does it too: the buttons and the history icons
  // have been cleared since, and the saved state has to stand last.
  restore_text_speed_state(runtime, snapshot.button_attachments);
  restore_choice(world, snapshot.choice);
  // The text sprites went with the old scene, so the layout made for them cannot be used again.
  runtime.text.invalidate_layout();
}

}  // namespace tova

/*
 * Captures the game's state as snapshots, writes them to slots and restores them. `arm_savepoint`
 * makes the savepoint, and `take_pending_snapshot` makes a later one when a line reaches its click
 * wait. A save whose file fails is held in `memory_slots` if memory allows, with its message pc
 * beside it, until a later save of the slot or `write_held_saves` gets it onto the disk; the
 * system files are held in the same way. History checkpoints are captured alike, but live in a
 * store of their own, with ids that the backlog's records name.
 */
#include "runtime/savepoints.h"

#include <algorithm>
#include <chrono>

#include "base/ascii.h"
#include "base/log.h"
#include "base/lookup.h"
#include "base/utf8.h"
#include "font/markup.h"
#include "runtime/snapshot_capture.h"
#include "runtime/snapshot_restore.h"
#include "runtime/waits.h"
#include "runtime/world.h"
#include "save/memory_saves.h"
#include "ui/message/display_text.h"

namespace tova {
namespace {

// Scripts pass their own labels through the same operands as spoken text.
bool is_plain_label(std::string_view text) {
  constexpr std::string_view kExtensions[] = {".png", ".jpg", ".bmp", ".ogg",
                                              ".wav", ".wmv", ".vrx"};
  const auto is_plain = [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '#' || c == '-' || c == '.' || c == '_';
  };
  // "bg_01" is a label; "bg_01.png" is not, because of its ending, nor is "Hello there", because
  // of its space. Text beyond ASCII is no label either, and empty text counts as one, which makes
  // no difference to the title.
  return std::ranges::all_of(text, is_plain) && std::ranges::none_of(kExtensions, [&](auto ending) {
           return ends_with_ignoring_case(text, ending);
         });
}

std::string line_text(const World& world, u32 operand) {
  return names_nothing(operand) ? "" : world.strings().resolve_string(operand).value_or("");
}

std::string title_text(const World& world, u32 operand) {
  // Markup and outer spaces go before the test, as either would make a label pass for spoken text.
  const std::string text(trim(strip_text_markup(line_text(world, operand)).text));
  return is_plain_label(text) ? "" : text;
}

SaveSnapshot capture_with_title(const World& world) {
  SaveSnapshot snapshot = capture_runtime_snapshot(world);
  snapshot.title = world.runtime.save.save_title;
  snapshot.thumbnail = world.runtime.save.thumbnail;
  return snapshot;
}

// A game loads back into the click waits that the script stood in, so that the line the player
// saved on waits to be read again.
SaveSnapshot capture_savepoint(const World& world, std::optional<WaitRequest> starting = {}) {
  SaveSnapshot snapshot = capture_with_title(world);
  snapshot.script_waits = saved_click_waits(world.runtime, starting);
  // True when the last saved wait stands at the depth the script is in now. With two return
  // addresses on the stack a last wait of depth 2 counts; one of depth 1 belongs to an outer call,
  // and the script resumes by running.
  snapshot.resume_with_click_wait =
      !snapshot.script_waits.empty() &&
      snapshot.script_waits.back().depth == snapshot.return_stack.size();
  // The line on screen gives the title; without one, the script's own `save_title` stays.
  if (std::string title = current_line_title(world); !title.empty())
    snapshot.title = std::move(title);
  snapshot.tips = build_savepoint_tips(world, line_text(world, world.runtime.text.args.text_id));
  return snapshot;
}

// The folder that the game's saves go into, for the player.
std::string save_folder(const World& world, i32 slot) {
  return path_to_utf8(save_slot_path(world.resolver.game_root(), slot).parent_path());
}

}  // namespace

NativeSaveHeader slot_file_header(const World& world, i32 slot, const SaveSnapshot& snapshot,
                                  u32 message_pc) {
  const SaveState& state = world.runtime.save;
  return {
      .lock_word = value_in(state.slot_locks, slot).value_or(0),
      .title = encode_slot_title(snapshot.title.empty() ? state.save_title : snapshot.title,
                                 world.assets.encoding),
      .mosaic_flag = state.thumbnail_mosaic,
      .message_pc = message_pc,
      .thumbnail = snapshot.thumbnail,
  };
}

// The script is told that a save was made, as games rely on it, so the player is told here.
void write_or_hold_save(World& world, i32 slot, SaveSnapshot snapshot, u32 message_pc) {
  SaveState& state = world.runtime.save;
  if (std::string title = current_line_title(world); !title.empty()) {
    snapshot.title = std::move(title);
  }
  // A thumbnail taken earlier, such as at the savepoint, is kept, as the screen may since show a
  // menu; a new one is made only when there is none.
  if (state.thumbnail.empty()) capture_save_thumbnail(world);
  snapshot.thumbnail = state.thumbnail;

  const NativeSaveHeader header = slot_file_header(world, slot, snapshot, message_pc);
  const auto path = slot_files(world).write(slot, header, snapshot);
  if (path) {
    // A save held earlier for this slot is now out of date. Left in place, it would be written
    // over this newer file by `write_held_saves`.
    state.memory_slots.erase(slot);
    state.held_message_pcs.erase(slot);
    state.held_save_times.erase(slot);
    // While some save is still held, the trouble that the player was told of goes on, however
    // many others are written meanwhile.
    if (state.memory_slots.empty()) state.save_notice.succeeded();
    TOVA_TRACE("[trace-save] save slot={} pc=0x{:08X} file={}", slot, snapshot.resume_pc,
               path_to_utf8(*path));
    return;
  }
  TOVA_WARN(log::kRuntime, "[trace-save] save slot={} file failed: {}", slot,
            path.error().with_causes());
  // The budget warns of the first refusal; the trace names each.
  const auto held =
      hold_memory_save(world.budget, state.memory_slots, slot, share(std::move(snapshot)),
                       state.checkpoints.unwritten(), held_pixel_buffers(world.sprites));
  if (held) {
    // The message pc is kept apart from the snapshot, because the header is built anew when the
    // held save is written at last.
    state.held_message_pcs[slot] = message_pc;
    state.held_save_times[slot] =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  } else {
    TOVA_TRACE("[trace-save] save slot={} not kept in memory: {}", slot, held.error());
  }
  state.save_notice.failed(
      fmt::format("The game cannot save into {}", save_folder(world, slot)), path.error(),
      held ? "the saves are kept until the game ends"
           : "the saves are kept until the game ends, but for those that memory cannot hold, "
             "which are lost",
      world.notices);
}

namespace {

// What the game keeps beside the saves, in the player's words.
constexpr std::string_view kSystemData = "the settings, the lines read and the game's own records";

// Each held save is made whole before its file is tried, which takes long for a large one. Once one
// has failed at the end, the others are tried for what is left of this, so that a game asked to end
// does end, however many saves it holds.
constexpr std::chrono::milliseconds kTimeForHeldSaves{1000};

}  // namespace

Result<> write_held_saves(World& world) {
  SaveState& state = world.runtime.save;
  const Path& game_root = world.resolver.game_root();
  std::optional<Error> settings_lost;
  // The settings go first and outside the time limit below, so they are tried however many saves
  // are held.
  if (state.held_system_files) {
    if (const auto written = write_system_files(*state.held_system_files, game_root); written) {
      TOVA_WARN(log::kRuntime, "{}, held until now, are written into {}", kSystemData,
                path_to_utf8(tova_data_dir(game_root)));
      state.held_system_files.reset();
    } else {
      settings_lost = written.error();
    }
  }

  std::vector<std::string> lost;
  std::optional<Error> reason;
  const auto started = std::chrono::steady_clock::now();
  for (auto held = state.memory_slots.begin(); held != state.memory_slots.end();) {
    const auto [slot, snapshot] = *held;
    // There is no limit while every write succeeds. If the first failure comes after 200 ms, the
    // others are tried until 1000 ms from the start; the rest are then counted as lost without a
    // try.
    if (!reason || std::chrono::steady_clock::now() - started < kTimeForHeldSaves) {
      const u32 message_pc = value_in(state.held_message_pcs, slot).value_or(0);
      const auto path = slot_files(world).write(
          slot, slot_file_header(world, slot, *snapshot, message_pc), *snapshot);
      if (path) {
        TOVA_WARN(log::kRuntime, "the save of slot {}, held until now, is written to {}", slot,
                  path_to_utf8(*path));
        // `erase` gives the next entry, so the loop steps on by itself only for a save that stays.
        held = state.memory_slots.erase(held);
        continue;
      }
      reason = path.error();
    }
    // The save stays in `memory_slots`, so another call would try it again.
    lost.push_back(save_slot_file_name(slot));
    ++held;
  }
  state.checkpoints.give_back_unwritten(game_root);

  // Past this point at least one of `reason` and `settings_lost` is set, as a save gets into
  // `lost` only after some write has failed.
  if (lost.empty() && !settings_lost) return {};
  const size_t saves = lost.size();
  std::string what = saves == 0 ? "the game's settings"
                                : fmt::format("{} {}", saves, saves == 1 ? "save" : "saves");
  if (settings_lost && saves > 0) what += " and the game's settings";
  if (settings_lost) lost.emplace_back(kSystemData);
  // The settings count as many even alone, since they are listed as several things: one lost save
  // reads "it is lost", the settings "they are lost".
  const bool many = saves > 1 || settings_lost;
  world.notices.tell(fmt::format(
      "{} could not be written into {}: {}; {} lost: {}", saves == 0 ? "The game's settings" : what,
      saves > 0 ? save_folder(world, 0) : path_to_utf8(tova_data_dir(game_root)),
      (reason ? *reason : *settings_lost).root_cause(), many ? "they are" : "it is",
      fmt::join(lost, ", ")));
  return fail("{} {} lost", saves == 1 && !settings_lost ? "a save" : what, many ? "were" : "was");
}

SlotFiles slot_files(World& world) {
  return {world.resolver.game_root(), world.runtime.save, world.budget, world.work};
}

SystemData system_data(World& world) {
  Runtime& runtime = world.runtime;
  return {runtime.sound, runtime.skip, runtime.text_settings, runtime.vm.system_mem, world.budget};
}

bool write_system_data(World& world) {
  SaveState& state = world.runtime.save;
  const Path& game_root = world.resolver.game_root();
  // Formatted once and kept as they are on failure, so what is held is the state of this call, and
  // not of the moment when it is written at last.
  SystemFiles files = format_system_files(system_data(world));
  const auto written = write_system_files(files, game_root);
  if (!written) {
    state.held_system_files = std::move(files);
    state.system_data_notice.failed(fmt::format("The game cannot keep its settings in {}",
                                                path_to_utf8(tova_data_dir(game_root))),
                                    written.error(),
                                    fmt::format("{} are kept until the game ends", kSystemData),
                                    world.notices);
    return false;
  }
  // Files held from an earlier failure are older than those just written and must not replace them
  // at the end.
  state.held_system_files.reset();
  state.system_data_notice.succeeded();
  return true;
}

std::string current_line_title(const World& world) {
  const LineArgs& line = world.runtime.text.args;
  const std::string name = title_text(world, line.name_or_aux_id);
  const std::string text = title_text(world, line.text_id);
  // "Aoi" and "Hello" give "Aoi Hello"; when one is empty the sum is just the other, with no
  // space. An empty result tells the callers to keep the title they have.
  return name.empty() || text.empty() ? name + text : fmt::format("{} {}", name, text);
}

void capture_save_thumbnail(World& world) {
  std::vector<ThumbnailLayer> layers;
  for (const auto& [slot, record] : world.runtime.stage.slots) {
    const Sprite* sprite = record.sprite ? find_sprite(world.sprites, *record.sprite) : nullptr;
    // Slots with no sprite, a hidden one or one without a surface add no layer, so an empty stage
    // gives `compose_thumbnail` an empty list.
    if (!sprite || !sprite->visible) continue;
    if (const SpriteSurface* surface = find_sprite_surface(world.sprites, sprite->handle))
      layers.push_back({*surface, {trunc_sat(sprite->pos.x), trunc_sat(sprite->pos.y)}});
  }
  SaveState& save = world.runtime.save;
  save.thumbnail = compose_thumbnail(layers, {world.logical_size.width, world.logical_size.height},
                                     save.next_thumbnail_size, save.thumbnail_mosaic);
}

void arm_savepoint(World& world) {
  SaveState& save = world.runtime.save;
  Words& temp_mem = world.runtime.vm.temp_mem;
  // Words beyond the bank's size are dropped at each savepoint and their memory given back; a
  // script cannot count on them afterwards. A smaller bank is left as it is.
  if (temp_mem.size() > kBankWords) {
    temp_mem.resize(kBankWords);
    temp_mem.shrink_to_fit();
  }
  // Must come before the capture, which copies the thumbnail out of the save state.
  capture_save_thumbnail(world);
  // The pending snapshot belongs to the savepoint that is being replaced.
  save.pending_snapshot.reset();
  save.armed_savepoint = share(capture_savepoint(world));
  // The title found here becomes the fallback for later captures whose line has none.
  save.save_title = save.armed_savepoint->title;
}

void take_pending_snapshot(World& world, WaitRequest wait) {
  SaveState& save = world.runtime.save;
  // The wait is passed in because it is only about to begin, and the runtime's own waits do not
  // hold it yet. Without an armed savepoint nothing is taken.
  if (save.armed_savepoint) save.pending_snapshot = share(capture_savepoint(world, wait));
}

bool resumes_in_script(const World& world, const SaveSnapshot& snapshot) {
  // A pc equal to the size is let through: for a script of 100 bytes, 100 passes and 101 does not.
  return snapshot.resume_pc <= world.assets.script.size();
}

std::optional<WaitRequest> restore_snapshot(World& world, const SaveSnapshot& snapshot) {
  SaveState& save = world.runtime.save;
  // The old wait and the old screen go before the saved state comes in, so that nothing of the
  // game left behind is mixed with it.
  drop_pending_wait(world);
  save.screen.clear(world.sprites, kAllSlots);
  apply_snapshot_to_runtime(world, snapshot);
  restore_saved_sprites(world, snapshot);
  // Read after the snapshot is applied, so that the id reserved is the one now in force.
  save.checkpoints.reserve_id(world.runtime.history.current_checkpoint_id);
  return restore_click_waits(world.runtime, snapshot);
}

void record_history_checkpoint(World& world) {
  History& history = world.runtime.history;
  if (!world.assets.newer_dialect || !history.icons.secondary_enabled) return;
  SaveState& save = world.runtime.save;
  const i32 id = save.checkpoints.take_id(world.resolver.game_root(), world.budget);
  // Set before the capture, so that the snapshot is taken with its own id in force. The id stays
  // current even if the checkpoint cannot be held, and the lines that follow are recorded with it.
  history.current_checkpoint_id = id;
  // The budget warns of the first refusal; the trace names each.
  const auto held =
      save.checkpoints.add(world.budget, id, share(capture_with_title(world)),
                           held_snapshots(save.memory_slots), held_pixel_buffers(world.sprites));
  if (!held)
    TOVA_TRACE("[trace-save] history checkpoint {} not kept in memory: {}", id, held.error());
}

void write_history_checkpoint(World& world) {
  world.runtime.save.checkpoints.write_pending(world.resolver.game_root(), world.runtime.history,
                                               world.budget);
}

}  // namespace tova

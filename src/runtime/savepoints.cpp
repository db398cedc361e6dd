#include "runtime/savepoints.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/log.h"
#include "base/utf8.h"
#include "font/markup.h"
#include "runtime/snapshot_capture.h"
#include "runtime/snapshot_restore.h"
#include "runtime/world.h"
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
  return std::ranges::all_of(text, is_plain) && std::ranges::none_of(kExtensions, [&](auto ending) {
           return ends_with_ignoring_case(text, ending);
         });
}

std::string line_text(const World& world, u32 operand) {
  return names_nothing(operand) ? "" : world.strings().resolve_string(operand).value_or("");
}

std::string title_text(const World& world, u32 operand) {
  const std::string text(trim(strip_text_markup(line_text(world, operand)).text));
  return is_plain_label(text) ? "" : text;
}

SaveSnapshot capture_with_title(const World& world) {
  SaveSnapshot snapshot = capture_runtime_snapshot(world);
  snapshot.title = world.runtime.save.save_title;
  snapshot.thumbnail = world.runtime.save.thumbnail;
  return snapshot;
}

SaveSnapshot capture_savepoint(const World& world) {
  SaveSnapshot snapshot = capture_with_title(world);
  if (std::string title = current_line_title(world); !title.empty())
    snapshot.title = std::move(title);
  snapshot.tips = build_savepoint_tips(world, line_text(world, world.runtime.text.args.text_id));
  return snapshot;
}

}  // namespace

SystemData system_data(World& world) {
  Runtime& runtime = world.runtime;
  return {runtime.sound, runtime.skip, runtime.text_settings, runtime.vm.system_mem, world.budget};
}

bool write_system_data(World& world) {
  WriteFailureNotice& notice = world.runtime.save.system_data_notice;
  const auto written = write_portable_system_data(system_data(world), world.resolver.game_root());
  if (!written) {
    notice.failed(written.error(),
                  "the settings, the lines read and the game's own records are kept only until "
                  "the game ends");
    return false;
  }
  notice.succeeded();
  return true;
}

std::string current_line_title(const World& world) {
  const LineArgs& line = world.runtime.text.args;
  const std::string name = title_text(world, line.name_or_aux_id);
  const std::string text = title_text(world, line.text_id);
  return name.empty() || text.empty() ? name + text : fmt::format("{} {}", name, text);
}

void capture_save_thumbnail(World& world) {
  std::vector<ThumbnailLayer> layers;
  for (const auto& [slot, record] : world.runtime.stage.slots) {
    const Sprite* sprite = record.sprite ? find_sprite(world.sprites, *record.sprite) : nullptr;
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
  if (temp_mem.size() > kBankWords) {
    temp_mem.resize(kBankWords);
    temp_mem.shrink_to_fit();
  }
  capture_save_thumbnail(world);
  save.pending_snapshot.reset();
  save.armed_savepoint = share(capture_savepoint(world));
  save.save_title = save.armed_savepoint->title;
}

void take_pending_snapshot(World& world) {
  SaveState& save = world.runtime.save;
  if (save.armed_savepoint) save.pending_snapshot = share(capture_savepoint(world));
}

bool resumes_in_script(const World& world, const SaveSnapshot& snapshot) {
  return snapshot.resume_pc <= world.assets.script.size();
}

void restore_snapshot(World& world, const SaveSnapshot& snapshot) {
  SaveState& save = world.runtime.save;
  drop_pending_wait(world);
  save.screen.clear(world.sprites, kAllSlots);
  apply_snapshot_to_runtime(world, snapshot);
  restore_saved_sprites(world, snapshot);
  save.checkpoints.reserve_id(world.runtime.history.current_checkpoint_id);
}

void record_history_checkpoint(World& world) {
  History& history = world.runtime.history;
  if (!world.assets.newer_dialect || !history.icons.secondary_enabled) return;
  SaveState& save = world.runtime.save;
  const i32 id = save.checkpoints.take_id(world.resolver.game_root());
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

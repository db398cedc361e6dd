// What a running game keeps for saving. A save does not store the moment of the save call, when a
// menu covers the screen, but the last savepoint.
#pragma once

#include <chrono>
#include <map>
#include <optional>

#include "gfx/sprite_store.h"
#include "save/history_checkpoints.h"
#include "save/save_folder.h"
#include "save/save_snapshot.h"
#include "save/system_files.h"
#include "save/write_failure_notice.h"

namespace tova {

// The pictures and texts of a save screen are no script sprites. They are known by the slot that
// the script named with them, and by their place.
struct SaveScreenPlace {
  auto operator<=>(const SaveScreenPlace&) const = default;

  i32 sprite_slot = 0;
  i32 x = 0;
  i32 y = 0;
};

struct SaveScreen {
  using Sprites = std::map<SaveScreenPlace, SpriteHandle>;

  // Removes what was drawn with a slot, or with `kAllSlots` everything.
  void clear(SpriteStore& store, i32 sprite_slot) {
    for (Sprites* table : {&save_text_sprites, &thumbnail_sprites}) {
      std::erase_if(*table, [&](const auto& entry) {
        const bool goes = sprite_slot == kAllSlots || entry.first.sprite_slot == sprite_slot;
        if (goes) remove_sprite(store, entry.second);
        return goes;
      });
    }
  }

  Sprites save_text_sprites;
  Sprites thumbnail_sprites;
  i32 save_font_size = 0;
};

struct SaveState {
  // Null until a savepoint has been armed.
  const SaveSnapshot* snapshot_for_save() const {
    return pending_snapshot ? pending_snapshot.get() : armed_savepoint.get();
  }

  SharedSnapshot armed_savepoint;
  SharedSnapshot pending_snapshot;  // of the last line that has waited for its click since then
  bool savepoint_locked = false;

  std::string save_title;
  Thumbnail thumbnail;
  PixelSize next_thumbnail_size = thumbnail_size(0, 0);
  bool thumbnail_mosaic = false;
  bool thumbnail_capture = false;

  i32 new_save_slot = -1;
  bool last_save_result = false;
  std::map<i32, u32> slot_locks;
  std::map<i32, SharedSnapshot> memory_slots;  // saves whose files could not be written
  std::map<i32, u32> held_message_pcs;  // of those, for their files' headers when written at last
  std::map<i32, std::chrono::sys_seconds> held_save_times;  // and for the save screen meanwhile
  WriteFailureNotice save_notice;
  SaveFolder folder;
  std::optional<SystemFiles> held_system_files;  // as the last call that could not write them made
  WriteFailureNotice system_data_notice;

  SaveScreen screen;
  HistoryCheckpoints checkpoints;
};

}  // namespace tova

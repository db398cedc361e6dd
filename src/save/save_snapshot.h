// One resumable state of a game, as plain values. Pictures are shared with the live scene, so a
// snapshot costs its script memories and little else. What a file of an older version lacks keeps
// the default given here.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/arithmetic.h"
#include "save/thumbnail.h"
#include "script/outcome.h"
#include "script/random_table.h"
#include "script/vm.h"
#include "stage/action_state.h"
#include "stage/sprite_slots.h"
#include "ui/buttons/button_state.h"
#include "ui/history/backlog.h"
#include "ui/history/history_icons.h"
#include "ui/message/text_layer.h"
#include "ui/select/select_state.h"
#include "ui/tips/tips_state.h"

namespace tova {

inline constexpr u32 kSaveVersion = 17;

// A save has no room for more sprites, buttons or button groups, nor for a larger picture of a
// button or of the render target.
inline constexpr size_t kMaxSavedRecords = 128;
inline constexpr size_t kMaxSmallPictureBytes = 0x800000;
inline constexpr size_t kMaxSavedNameBytes = 256;
inline constexpr size_t kMaxTextureBytes = kMaxImagePixels * kBytesPerPixel;

inline std::array<i32, 3> saved_position(Vec3f pos) {
  return {trunc_sat(pos.x), trunc_sat(pos.y), trunc_sat(pos.z)};
}

// What the sprites of slots and of buttons both keep.
struct SavedLook {
  bool operator==(const SavedLook&) const = default;

  RgbaImage texture;
  std::array<i32, 3> position{};
  PixelRect source_rect;
  i32 priority_base = 0;
  u32 color = 0xFFFFFFFF;
};

struct SavedSprite : SavedLook {
  bool operator==(const SavedSprite&) const = default;

  i32 slot = 0;
  Vec2i offset;
  float scale = 1;
  std::optional<float> second_scale;
  std::optional<Vec2f> native_projection;
  u32 filter_id = 0;
  SharedPixels filter_base_rgba;  // empty, or the texture before its filters
  bool visible = false;
  bool center_scale = false;
  bool other_slot_space = false;  // the slot's old picture, kept for a transition
};

struct SavedButton : SavedLook {
  bool operator==(const SavedButton&) const = default;

  ButtonKey key;
  Button button;  // without its handle, lock, animation and slider
  PixelSize cell_size;
};

struct SavedBgmTrack {
  static constexpr u64 kNoRange = ~u64{0};

  bool operator==(const SavedBgmTrack&) const = default;

  i32 channel = 0;
  std::string name;
  bool loops = false;
  u64 range_start = kNoRange;  // in frames
  u64 range_end = kNoRange;
};

struct SavedBgvTrack {
  bool operator==(const SavedBgvTrack&) const = default;

  u32 lane = 0;
  std::string name;
  bool loops = false;
  bool paused = false;
  std::optional<i32> remaining_ms;  // of a fading stop
};

// The state refers to sprites by the ids of the records, never by live handles.
struct ActionSnapshot {
  static constexpr size_t kMaxTargets = 2 * kMaxSavedRecords + 2;  // the two of the message window

  // Counts down from the largest value, which no live handle reaches.
  static constexpr SpriteHandle target_id(size_t index) { return {~static_cast<u32>(index)}; }

  bool operator==(const ActionSnapshot&) const = default;

  ActionState state;
  // The bank of the main script's `action_sync_wait` that runs again, in place of the value that it
  // took; written by engines that do not give that value back to the stack (none, in a capture).
  std::optional<u32> sync_wait_bank;
  std::vector<ActionTargetRecord> target_records;
  std::optional<RandomTable> random_table;
  u32 clock_ms = 0;  // the state's times are readings of this clock
};

struct SavedSpriteLinks {
  bool operator==(const SavedSpriteLinks&) const = default;

  SpriteLinks lanes;
  std::map<i32, ChildLink> link_records;         // by child slot
  std::vector<std::optional<i32>> handle_slots;  // the sprite store's target list
  bool opaque = false;
  bool untinted = false;
  std::optional<RgbaImage> target_image;
};

struct SavedButtonAttachments {
  bool operator==(const SavedButtonAttachments&) const = default;

  u32 button_input_block = 0;
  u32 button_lock_remaining_ms = 0;
  std::map<ButtonKey, i32> attachments;
  HistoryIconSettings icons;
  i32 current_checkpoint_id = kNoCheckpoint;
  std::vector<HistoryIconEntry> icon_entries;
};

struct SavedStringBank {
  bool operator==(const SavedStringBank&) const = default;

  std::vector<std::string> strings;
  u32 counter = 0;
};

// A click wait of the main script: where it stands at `depth` of the return stack (the depth of
// the place where the script resumes, or the return there of a callback that was let in while the
// wait was parked).
struct SavedWait {
  bool operator==(const SavedWait&) const = default;

  u32 depth = 0;
  WaitRequest request;
  // The message window as the script finds it when it comes back to a parked wait.
  bool text_visible = false;
  bool wait_icon_shown = false;
};

// A choice that the script had opened, as it declared it, for a load to build again.
struct SavedChoice {
  bool operator==(const SavedChoice&) const = default;

  SelectSettings settings;
  std::vector<OptionRequest> options;
  bool committed = false;  // the player is choosing; else the script is still declaring
};

// Carried from a loaded file into the next, unless it is the one in which this program keeps the
// waits of the main script (save/resume_checkpoint.h).
struct HostCheckpoint {
  bool operator==(const HostCheckpoint&) const = default;

  u32 lead = 0;
  std::optional<WaitRequest> wait;
  std::array<u32, 5> words{};
  std::optional<u32> option_word;
  std::array<Words, 4> lists;
  std::map<u32, bool> flags;
  std::optional<WaitRequest> pending_wait;
  std::array<u32, 2> pending_words{};
  std::array<bool, 3> tail_flags{};
  std::array<u32, 6> tail_words{};
};

struct SaveSnapshot {
  bool operator==(const SaveSnapshot&) const = default;

  u32 version = 0;
  std::string title;  // UTF-8, or an imported save's own bytes
  Thumbnail thumbnail;

  // The script.
  u32 resume_pc = 0;
  bool resume_with_click_wait = false;
  u32 arg_base = 0;
  Words return_stack;
  Words value_stack;
  Words arg_stack;
  Words vars;
  Words user_mem;
  Words system_mem;
  Words temp_mem;
  Words memdat;
  std::optional<SavedStringBank> string_bank;
  std::optional<HostCheckpoint> host_checkpoint;
  // The click waits, the outermost first. A file holds them in the host checkpoint, and says in
  // `resume_with_click_wait` too whether the script resumes in one, for the readers that know only
  // that.
  std::vector<SavedWait> script_waits;

  // The message window and the backlog.
  LineArgs last_text_args;
  TextInitParams text_init_values;
  u32 text_base_resource = 0;
  u32 text_mode = 0;
  u32 text_color = 0;
  u32 text_effect_color = 0;
  u32 text_button = 0;
  std::optional<i32> text_window_alpha;
  bool text_visible = false;
  bool text_initialized = false;
  bool text_wait_icon_shown = false;
  TipsState tips;
  std::vector<HistoryRecord> history_records;
  std::vector<std::optional<HistoryStrings>> history_strings;

  // The scene.
  std::vector<SavedSprite> sprites;
  SavedSpriteLinks sprite_links;
  ActionSnapshot action_snapshot;
  std::vector<SavedButton> buttons;
  std::map<i32, ButtonGroup> button_groups;
  std::optional<SavedButtonAttachments> button_attachments;
  // A file holds it in the host checkpoint, beside the waits.
  std::optional<SavedChoice> choice;

  // Sound.
  std::vector<SavedBgmTrack> bgm_tracks;
  std::vector<SavedBgvTrack> bgv_tracks;
};

// Savepoints, checkpoints and slots in memory all hold snapshots that no longer change.
using SharedSnapshot = std::shared_ptr<const SaveSnapshot>;

inline SharedSnapshot share(SaveSnapshot snapshot) {
  return std::make_shared<const SaveSnapshot>(std::move(snapshot));
}

}  // namespace tova

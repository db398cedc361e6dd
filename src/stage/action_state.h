// Actions are the script's timed tweens. It fills a bank with lines, which run side by side, each a
// list of sections, which run one after another. While a bank runs, its offsets lie in the sprites'
// `delta`; when it ends they are baked into the sprites. Saves hold all of this state.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "gfx/sprite.h"
#include "script/call_id.h"

namespace tova {

// The numbers are stored in saves. After each name, the section's arguments.
enum class ActionKind : u8 {
  Position,            // target, dx, dy, dz
  Shake,               // target, axis, amplitude
  AlphaDelta,          // target, delta
  LineWait,            // none
  Rotate,              // target, dx, dy, dz
  Scale,               // target, percent
  MoveTo,              // target, column, curve
  PositionDecelerate,  // target, dx, dy, dz
  PositionAccelerate,  // target, dx, dy, dz
  Sound,               // sound slot, loop, fade
  ShakePeriodic,       // target, axis, amplitude, period_ms
  RectPosition,        // target, cell_x, cell_y
  SourceRect,          // target, x, y, width, height
  ScaleCurve,          // target, curve, percent
  RotateCurve,         // target, curve, dx, dy, dz
  PositionSine,        // target, dx, dy, dz
};

inline constexpr size_t kActionKindCount = 16;

constexpr size_t action_argument_count(ActionKind kind) {
  constexpr std::array<u8, kActionKindCount> kCounts{4, 3, 2, 0, 4, 2, 3, 4,
                                                     4, 3, 4, 3, 5, 3, 5, 4};
  return kCounts[static_cast<size_t>(kind)];
}

struct ActionSection {
  ActionKind kind = ActionKind::LineWait;
  std::vector<i32> args;
  u32 duration_ms = 1;

  bool operator==(const ActionSection&) const = default;
};

struct RunningSection {
  std::vector<SpriteHandle> targets;
  u32 start_ms = 0;
  u32 phase_start_ms = 0;   // of a periodic shake's current period
  float move_distance = 0;  // of a move-to section

  bool operator==(const RunningSection&) const = default;
};

struct ActionLine {
  bool is_done() const { return pc >= sections.size(); }

  std::vector<ActionSection> sections;
  std::optional<RunningSection> running;  // the section at `pc`, once it has started
  u32 pc = 0;
  u32 schedule_ms = 0;  // when that section ends, counted from the bank's start

  bool operator==(const ActionLine&) const = default;
};

// The numbers are stored in saves.
enum class BankMode : u8 { Idle, Run, SyncRun, LoopRun };

struct ActionBank {
  static constexpr u32 kEndless = 0xFFFFFFFF;

  std::map<u32, ActionLine> lines;
  u32 duration_or_cycles = 0;
  u32 start_ms = 0;
  BankMode mode = BankMode::Idle;
  bool looped = false;  // an endless loop completed a cycle in its last pass

  bool operator==(const ActionBank&) const = default;
};

struct BankBackup {
  u32 index = 0;
  ActionBank bank;

  bool operator==(const BankBackup&) const = default;
};

// Names a sprite by its owner, which outlasts the handles. The numbers are stored in saves.
struct SpriteTarget {
  enum class Kind : u32 { Slot, Button, MessageText, MessageName };

  // The button in a script's sprite reference, when it is one.
  static constexpr std::optional<SpriteTarget> button_in(i32 reference) {
    if ((reference >> 24 & 0xF) != 2) return std::nullopt;
    return SpriteTarget{Kind::Button, reference >> 20 & 0xF, reference & 0xFFFF};
  }

  Kind kind = Kind::Slot;
  i32 key_lo = 0;  // the slot, or the button's group
  i32 key_hi = 0;  // the button's index

  bool operator==(const SpriteTarget&) const = default;
};

// A sprite that a loaded action state refers to as `id`, until it has been found again.
struct ActionTargetRecord {
  SpriteState state;
  SpriteHandle id;
  SpriteTarget target;

  bool operator==(const ActionTargetRecord&) const = default;
};

using DeltaMap = std::map<SpriteHandle, ActionDelta>;

// `action_sync_wait`, which waits for banks by running again: a save carries the bank that the main
// script's waits on, which the call keeps.
inline constexpr CallId kSyncWaitCall{call_group::kAction, 4};

struct ActionState {
  static constexpr u32 kMaxBanks = 16;

  u32 bank_count() const { return hd_build ? kMaxBanks : 8; }

  // Of the lines in a bank, and of the sections in a line.
  u32 line_limit() const { return hd_build ? 64 : 32; }

  std::array<ActionBank, kMaxBanks> banks;
  std::array<bool, kMaxBanks> clear_marks{};  // banks to finish when a click wait ends
  std::optional<BankBackup> backup;
  std::vector<ActionTargetRecord> restore_queue;
  DeltaMap pending;                // final offsets of ended sections, not baked yet
  DeltaMap last_frame;             // running offsets of the last pass
  std::set<SpriteHandle> touched;  // the sprites whose `delta` the last commit wrote
  u32 active_bank = 0;
  u32 last_run_argument = 0;
  bool hd_build = false;       // offsets are in 1920 x 1080, not 1280 x 720
  bool clear_pending = false;  // a click wait has ended

  bool operator==(const ActionState&) const = default;
};

struct ActionSoundRequest {
  i32 slot = 0;
  bool loop = false;
  i32 fade_ms = 0;
};

// Passes every sprite handle of the state through `remap`. A handle that is not in it is dropped
// when `drop_unknown` is set, and else stays.
void collect_action_entries(ActionState& state, const std::map<SpriteHandle, SpriteHandle>& remap,
                            bool drop_unknown);

}  // namespace tova

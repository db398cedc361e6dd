// Tips are keywords that a script marks as "<d7>keyword</d>". Each is recorded, with its place in
// the message window, as the reveal passes it, so that the script can offer an explanation.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "base/types.h"

namespace tova {

// Indexes into `TipRecord::words`. Positions are pixels of the window's text block; the second part
// is that of a keyword which wraps.
namespace tip_word {
enum : u8 {
  kNumber,
  kLeft,
  kTop,
  kRight,
  kBottom,
  kSecondLeft,
  kSecondTop,
  kSecondRight,
  kSecondBottom,
  kFontSize,
  kLineHeight,
  kCount,
};
}  // namespace tip_word

struct TipRecord {
  std::string text_1;  // the keyword
  std::string text_2;  // its part on its first line
  std::string text_3;  // the rest
  std::array<u32, tip_word::kCount> words{};
  bool wrap = false;

  bool operator==(const TipRecord&) const = default;
};

struct TipEvent {
  u64 unit = 0;
  bool is_end = false;
  TipRecord record;

  bool operator==(const TipEvent&) const = default;
};

struct TipsState {
  static constexpr size_t kRecords = 32;

  // The two bytes of `mode`.
  static constexpr u16 kLineHasTips = 0x001;
  static constexpr u16 kCompletionDue = 0x100;
  static constexpr u16 kHighByte = 0xFF00;

  std::deque<TipEvent> events;
  std::array<TipRecord, kRecords> records;
  u64 cursor = 0;
  u32 interaction_point = 0;
  u32 completion_point = 0;
  u64 unit_total = 0;
  u32 normal_color = 0;
  u32 active_color = 0;
  u32 reserved_a = 0;
  u32 reserved_b = 0;
  u16 mode = 0;
  bool scan_pending = false;
  bool line_open = false;
  bool custom_colors = false;
  bool paused = false;

  bool operator==(const TipsState&) const = default;
};

}  // namespace tova

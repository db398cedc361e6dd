// What outlasts a run apart from saves: the player's settings, the script's system memory and the
// lines already read, in three files of the data folder.
#pragma once

#include "audio/sound_state.h"
#include "base/files.h"
#include "base/hold_budget.h"
#include "script/vm.h"
#include "ui/input/skip_state.h"
#include "ui/message/text_layer.h"

namespace tova {

struct SystemData {
  SoundState& sound;
  SkipState& skip;
  TextSettings& text;
  Words& system_mem;
  HoldBudget& budget;  // bounds the maps and the lines read
};

// What the settings may hold: the longest line, each of the three maps full, and room to spare.
// The writer never passes it, and a larger file is not read.
inline constexpr u64 kMaxSettingsBytes = u64{1} << 20;
static_assert((11 + 3 * hold_limit(HoldBound::MapKeys).limit) * 48 < kMaxSettingsBytes);

// Each file stands alone: one that is missing or damaged leaves its values as they are.
void load_portable_system_data(SystemData data, const Path& game_root);

// The three files as the values stand, to be written now or, when they cannot be, held until the
// game ends. Each is as large as the values that it copies, which their own bounds keep small.
struct SystemFiles {
  std::string settings;
  Bytes system_mem;
  Bytes read_lines;
  size_t memory_words = 0;  // for the log: the whole memory's
  size_t lines = 0;
};

SystemFiles format_system_files(SystemData data);

// Warns and stops at the first file that cannot be written, and gives what stopped it.
Result<> write_system_files(const SystemFiles& files, const Path& game_root);

// The text of system.ini.
std::string format_settings(SystemData data);
void parse_settings(SystemData data, std::string_view text);

// The words of one of the other two files, of which `head` is the start and `file_bytes` the size:
// no more than `most` of them, and the file is only read that far.
Result<Words> parse_word_file(std::string_view magic, ByteSpan head, u64 file_bytes, size_t most);

}  // namespace tova

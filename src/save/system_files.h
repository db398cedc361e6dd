// What outlasts a run apart from saves: the player's settings, the script's system memory and the
// lines already read, in three files of the data folder.
#pragma once

#include "audio/sound_state.h"
#include "base/files.h"
#include "script/vm.h"
#include "ui/input/skip_state.h"
#include "ui/message/text_layer.h"

namespace tova {

struct SystemData {
  SoundState& sound;
  SkipState& skip;
  TextSettings& text;
  Words& system_mem;
};

// Each file stands alone: one that is missing or damaged leaves its values as they are.
void load_portable_system_data(SystemData data, const Path& game_root);

// Warns and stops at the first file that cannot be written, and gives what stopped it.
Result<> write_portable_system_data(SystemData data, const Path& game_root);

// The text of system.ini.
std::string format_settings(SystemData data);
void parse_settings(SystemData data, std::string_view text);

// The words of one of the other two files.
Result<Words> parse_word_file(std::string_view magic, ByteSpan file);

}  // namespace tova

// Tells UTF-16 tables from 8-bit ones by their content. docs/game-folder.md states the rules.
#pragma once

#include "base/types.h"

namespace tova {

inline constexpr u32 kTableHeaderBytes = 16;
inline constexpr u32 kFileRecordBytes = 32;

bool is_utf16_text_table(ByteSpan text_dat);
bool is_utf16_file_table(ByteSpan file_dat);

}  // namespace tova

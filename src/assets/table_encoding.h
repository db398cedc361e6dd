// Tells UTF-16 tables from 8-bit ones by their content. docs/game-folder.md states the rules.
#pragma once

#include "base/types.h"

namespace tova {

inline constexpr u32 kTableHeaderBytes = 16;
inline constexpr u32 kFileRecordBytes = 32;

bool is_utf16_text_table(ByteSpan text_dat);

// Whether most texts of an 8-bit table with other than ASCII in them read as Shift-JIS with kana,
// as Japanese does. In GBK the same bytes read as rare ideographs, which fonts mostly lack.
bool holds_japanese(ByteSpan text_dat);
bool is_utf16_file_table(ByteSpan file_dat);

}  // namespace tova

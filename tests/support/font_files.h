// The smallest fonts that draw something. Header-only, so that fuzz targets can use them too.
#pragma once

#include "base/byte_io.h"

namespace tova::test {

// A bitmap font whose one glyph, 4 pixels wide, has the rows "64 32 0 0" and "0 0 0 64".
inline Bytes tiny_font(u32 cell_height = 8, u32 glyph_index = 'A') {
  const u32 table_bytes = (glyph_index + 1) * 4;
  const u32 rest[] = {4, 2, 0, 2, 4, 8, 0x00002040, 0x40000000, cell_height, 2};
  Bytes file(table_bytes + sizeof rest + 48);
  store_le(&file[' ' * 4], table_bytes);
  store_le(&file[glyph_index * 4], table_bytes);
  for (size_t i = 0; i < std::size(rest); ++i) store_le(&file[table_bytes + i * 4], rest[i]);
  return file;
}

// An extended strip of two cells of 8 pixels: the top row of the first, and all of the second.
inline Bytes tiny_strip() {
  constexpr size_t kHeader = 18;
  Bytes file(kHeader + 16 * 8 + 26);
  file[2] = 3;  // greyscale
  file[12] = 16;
  file[14] = file[16] = 8;
  for (size_t i = 0; i < 16 * 8; ++i) file[kHeader + i] = i % 16 >= 8 || i / 16 == 7 ? 255 : 0;
  return file;
}

}  // namespace tova::test

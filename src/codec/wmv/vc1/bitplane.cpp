/*
 * Reads one bitplane: an invert flag, a mode code, then the flags in the layout that the mode
 * selects. Raw mode stops after the code and leaves the flags empty, because they come later with
 * the macroblocks. The difference modes are read like their plain counterparts and resolved in a
 * second step. An error does not stop the reading; it is remembered and makes the result empty.
 */
#include "codec/wmv/vc1/bitplane.h"

#include "codec/wmv/code_tables.h"

namespace tova::wmv::vc1 {
namespace {

enum class Imode { Raw, Norm2, Diff2, Norm6, Diff6, Rowskip, Colskip };

class BitplaneReader {
 public:
  BitplaneReader(BitReader& bits, GridSize size)
      : bits_(bits), width_(size.mb_width), height_(size.mb_height) {}

  std::optional<Bitplane> read() {
    const bool invert = read_flag();
    const auto mode = static_cast<Imode>(read_bitplane_code(code_tables().imode));
    if (mode != Imode::Raw) flags_.resize(width_ * height_);
    switch (mode) {
      case Imode::Raw: break;
      case Imode::Norm2:
      case Imode::Diff2: read_pairs(); break;
      case Imode::Norm6:
      case Imode::Diff6: read_tiles(); break;
      case Imode::Rowskip: read_rowskip(0, height_); break;
      case Imode::Colskip: read_colskip(width_); break;
    }
    if (failed_) return std::nullopt;
    if (mode == Imode::Diff2 || mode == Imode::Diff6) {
      // Here the invert flag serves as a prediction inside the differences, so it must not flip
      // the finished flags as well.
      undo_differences(invert);
    } else if (invert) {
      for (u8& flag : flags_) flag ^= 1;
    }
    return Bitplane{std::move(flags_), mode == Imode::Raw};
  }

 private:
  u8& at(int x, int y) { return flags_[y * width_ + x]; }

  bool read_flag() {
    failed_ |= bits_.remaining() == 0;
    return bits_.read_flag();
  }

  i32 read_bitplane_code(const PrefixCode& code) {
    const auto symbol = code.read(bits_);
    failed_ |= !symbol;
    // An invalid code counts as 0. The loops depend only on the size of the grid, so they still
    // end.
    return symbol.value_or(0);
  }

  void read_pairs() {
    size_t next = 0;
    if (flags_.size() % 2 != 0) flags_[next++] = read_flag();
    while (next < flags_.size()) {
      const i32 pair = read_bitplane_code(code_tables().norm2);
      // The low bit is the earlier flag: a pair of 2 means 0, then 1.
      flags_[next++] = pair & 1;
      flags_[next++] = static_cast<u8>(pair >> 1);
    }
  }

  // The tiles lie against the bottom right corner; skip codes fill the rest.
  void read_tiles() {
    // Tiles are 2 wide and 3 high only if the height divides by 3 and the width does not. A 20 by
    // 15 grid gets these and has nothing left over. A 20 by 16 grid gets tiles 3 wide and 2 high,
    // with two columns left over.
    const int tile_width = width_ % 3 != 0 && height_ % 3 == 0 ? 2 : 3;
    const int tile_height = 6 / tile_width;
    const int left = width_ % tile_width;
    const int top = height_ % tile_height;
    for (int y = top; y < height_; y += tile_height) {
      for (int x = left; x < width_; x += tile_width) {
        const i32 tile = read_bitplane_code(code_tables().norm6);
        for (int i = 0; i < 6; ++i) at(x + i % tile_width, y + i / tile_width) = tile >> i & 1;
      }
    }
    read_colskip(left);
    // The columns just read span the full height, so the top rows start beside them. If they fill
    // the whole grid, not even the skip flags of the rows are sent.
    if (left < width_) read_rowskip(left, top);
  }

  void read_rowskip(int first_column, int rows) {
    for (int y = 0; y < rows; ++y) {
      if (!read_flag()) continue;
      for (int x = first_column; x < width_; ++x) at(x, y) = read_flag();
    }
  }

  void read_colskip(int columns) {
    for (int x = 0; x < columns; ++x) {
      if (!read_flag()) continue;
      for (int y = 0; y < height_; ++y) at(x, y) = read_flag();
    }
  }

  void undo_differences(u8 invert) {
    for (int y = 0; y < height_; ++y) {
      at(0, y) ^= y == 0 ? invert : at(0, y - 1);
      for (int x = 1; x < width_; ++x) {
        // Both neighbours are already final, since the loops run left to right and downwards.
        // Where they disagree, `invert` is the prediction: with left 0, above 1 and invert 1, the
        // flag flips.
        const u8 left = at(x - 1, y);
        at(x, y) ^= y == 0 || left == at(x, y - 1) ? left : invert;
      }
    }
  }

  BitReader& bits_;
  int width_;
  int height_;
  Bytes flags_;
  bool failed_ = false;
};

}  // namespace

std::optional<Bitplane> read_bitplane(BitReader& bits, GridSize size) {
  return BitplaneReader(bits, size).read();
}

}  // namespace tova::wmv::vc1

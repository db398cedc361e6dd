#include "codec/mpeg/slice.h"

#include <algorithm>
#include <bit>

#include "codec/mpeg/block_reader.h"

namespace tova::mpeg {
namespace {

constexpr i32 kDirectionBits[] = {kForward, kBackward};
constexpr std::string_view kTypeErrors[] = {"I mb_type", "P mb_type", "B mb_type"};
constexpr unsigned kBlockCounts[] = {6, 8, 12};                               // by chroma format
constexpr std::array<u8, 12> kPlanes = {0, 0, 0, 0, 1, 2, 1, 2, 1, 2, 1, 2};  // by block

class SliceDecoder {
 public:
  SliceDecoder(const Headers& headers, Mpeg2Frame& target,
               const std::array<Reference, 2>& references, int row, ByteSpan payload,
               std::span<u8> covered)
      : picture_(headers.picture),
        mpeg2_(headers.sequence.mpeg2),
        target_(target),
        covered_(covered),
        bits_(payload),
        blocks_(headers),
        motion_(headers),
        mb_y_(row) {
    for (size_t direction = 0; direction < 2; ++direction) {
      for (size_t field = 0; field < 2; ++field) {
        const Mpeg2Frame* const frame = references[direction][field];
        if (!frame) continue;
        reference_lines_[direction][field] = frame_lines(*frame);
        references_[direction][field] = &reference_lines_[direction][field];
      }
    }
  }

  Mpeg2Result<> decode() {
    TOVA_TRY(read_header());
    while (mb_y_ < rows_) {
      TOVA_TRY(decode_macroblock());
      if (!advance()) break;
      const std::optional<size_t> skipped = TOVA_TRY(read_skip_count());
      if (!skipped) break;
      if (*skipped != 0) TOVA_TRY(skip_macroblocks(*skipped));
    }
    return {};
  }

 private:
  Mpeg2Result<> read_header() {
    if (blocks_.read_quantiser_scale(bits_) == 0) return invalid("qscale==0");
    TOVA_TRY(skip_extra_information(bits_));
    while (bits_.remaining() != 0) {
      const i32 symbol = codes_.address.read_or(bits_, kNoCode);
      if (symbol == kNoCode) return invalid("first mb_incr");
      if (symbol <= kAddressEscape) mb_x_ += symbol;
      if (mb_x_ >= target_.mb_width) return invalid("initial mb_x overflow");
      if (symbol < kAddressEscape) break;
    }
    return {};
  }

  // False past the picture's last macroblock.
  bool advance() {
    if (++mb_x_ == target_.mb_width) {
      mb_x_ = 0;
      ++mb_y_;
    }
    return mb_y_ < rows_;
  }

  // Nothing at the end of the slice.
  Mpeg2Result<std::optional<size_t>> read_skip_count() {
    // Nearly every macroblock follows the one before, which one set bit says.
    if (bits_.peek(1) != 0) {
      bits_.skip(1);
      return 0;
    }
    for (size_t count = 0;;) {
      const i32 symbol = codes_.address.read_or(bits_, kNoCode);
      if (symbol == kNoCode) return invalid("mb_incr");
      if (symbol == kSliceEnd) {
        if (count != 0 || bits_.peek(15) != 0) return invalid("slice mismatch");
        return std::nullopt;
      }
      if (symbol <= kAddressEscape) count += static_cast<size_t>(symbol);
      if (symbol < kAddressEscape) return count;
    }
  }

  // Skipped macroblocks stand still in a P picture, and move as the one before in a B picture.
  Mpeg2Result<> skip_macroblocks(size_t count) {
    if (picture_.type == PictureType::I) return invalid("skipped MB in I-picture");
    if (picture_.type == PictureType::P) {
      stand_still();
    } else {
      if (type_ & kIntra) return invalid("skip with prev intra");
      motions_ = {motion_.predicted(0), motion_.predicted(1)};
    }
    blocks_.reset_dc_predictors();
    do {
      predict();
    } while (advance() && --count != 0);
    return {};
  }

  void stand_still() {
    motion_.reset();
    motions_[0] = motion_.predicted(0);
    type_ |= kForward;
  }

  Mpeg2Result<> decode_macroblock() {
    const size_t kind = static_cast<size_t>(picture_.type) - 1;
    type_ = codes_.macroblock_type[kind].read_or(bits_, kNoCode);
    if (type_ == kNoCode) return invalid(kTypeErrors[kind]);
    const bool moves = (type_ & (kForward | kBackward)) != 0;
    const MotionForm form = moves ? TOVA_TRY(motion_.read_form(bits_)) : MotionForm::Whole;
    field_dct_ = !picture_.is_field() && !picture_.frame_pred_frame_dct &&
                 (type_ & (kIntra | kPattern)) && bits_.read_flag();
    if (type_ & kQuant) blocks_.read_quantiser_scale(bits_);
    if (type_ & kIntra) return decode_intra();

    for (size_t direction = 0; direction < 2; ++direction) {
      if (!(type_ & kDirectionBits[direction])) continue;
      TOVA_TRY(motion_.read(bits_, form, direction, motions_[direction]));
    }
    if (!moves) stand_still();
    blocks_.reset_dc_predictors();
    const bool predicted = predict();
    // Without its references, a B macroblock's residual is added to what the picture holds there.
    const bool drawn = predicted || picture_.type == PictureType::B;
    if (!predicted && drawn && !is_covered()) clear_macroblock();
    return type_ & kPattern ? decode_residual(drawn) : Mpeg2Result<>();
  }

  Mpeg2Result<> decode_intra() {
    if (picture_.concealment_motion_vectors) {
      Motion concealment;
      TOVA_TRY(motion_.read(bits_, MotionForm::Whole, 0, concealment));
      if (!bits_.read_flag()) return invalid("cmv marker");
    } else {
      motion_.reset();
    }
    const bool covered = is_covered();
    for (unsigned index = 0; index < block_count_; ++index) {
      if (auto read = blocks_.read_intra(bits_, plane_of(index), block_); !read) {
        // What a failed slice drew stays, and the rest of a new picture is as it began.
        for (; !covered && index < block_count_; ++index) clear_block(index);
        cover();
        return read;
      }
      draw(index, false);
    }
    cover();
    return {};
  }

  Mpeg2Result<> decode_residual(bool drawn) {
    const i32 first_six = codes_.pattern.read_or(bits_, kNoCode);
    const unsigned more = block_count_ - 6;
    if (first_six == kNoCode || (first_six == 0 && more == 0)) return invalid("cbp");
    // Chroma of half the height, the rule, sends no more than the six.
    const u32 pattern = static_cast<u32>(first_six) << more | (more != 0 ? bits_.read(more) : 0);
    return mpeg2_ ? decode_blocks<true>(pattern, drawn) : decode_blocks<false>(pattern, drawn);
  }

  // What the loop needs lies in locals, which the transforms between blocks cannot change, so that
  // it is not loaded through the slice again after each.
  template <bool Mpeg2>
  Mpeg2Result<> decode_blocks(u32 pattern, bool drawn) {
    const BlockReader::Reading reading = blocks_.non_intra_reading();
    const InverseDct transform = inverse_dct_;
    const Place* const places = places_[field_dct_].data();
    const ptrdiff_t mb_x = mb_x_;
    const ptrdiff_t mb_y = mb_y_;
    // The coded blocks one after another, each a set bit from the top: testing every bit in turn
    // would guess wrong about half the time.
    Lookahead ahead(bits_);
    for (u32 rest = pattern << (32 - block_count_); rest != 0;) {
      const auto index = static_cast<unsigned>(std::countl_zero(rest));
      rest &= ~(0x8000'0000U >> index);
      TOVA_TRY(BlockReader::read_non_intra<Mpeg2>(reading, bits_, ahead, plane_of(index), block_));
      if (drawn) {
        const Place& place = places[index];
        transform(block_, place.first + mb_y * place.down + mb_x * place.across, place.stride,
                  true);
      } else {
        block_.fill(0);
      }
    }
    bits_.skip(ahead.used);
    return {};
  }

  // False when no reference that the macroblock names exists.
  bool predict() {
    bool predicted = false;
    for (size_t direction = 0; direction < 2; ++direction) {
      const ReferenceLines& reference = references_[direction];
      if (!(type_ & kDirectionBits[direction]) || reference == ReferenceLines{}) continue;
      // With one field of the reference missing, only the other's lines are drawn.
      if (!predicted && (!reference[0] || !reference[1]) && !is_covered()) clear_macroblock();
      predict_macroblock_(target_lines_, picture_, mb_x_, mb_y_, reference, motions_[direction],
                          predicted);
      predicted = true;
    }
    if (predicted) cover();
    return predicted;
  }

  bool is_covered() const { return covered_.empty() || covered_[covered_index()]; }
  void cover() {
    if (!covered_.empty()) covered_[covered_index()] = 1;
  }
  size_t covered_index() const {
    return static_cast<size_t>(mb_y_) * static_cast<size_t>(target_.mb_width) +
           static_cast<size_t>(mb_x_);
  }

  void clear_macroblock() {
    mpeg::clear_macroblock(target_, mb_x_, mb_y_);
    cover();
  }

  static size_t plane_of(unsigned block) { return kPlanes[block]; }

  // Where a block lies in any macroblock.
  struct Place {
    u8* first;         // in the first macroblock of the picture or field
    ptrdiff_t across;  // from one macroblock to the next
    ptrdiff_t down;    // from one row of macroblocks to the next
    ptrdiff_t stride;  // between the block's lines
  };
  using Places = std::array<Place, 12>;

  // Luma blocks come row by row, each chroma plane's column by column. With field DCT the upper
  // blocks hold the even lines and the lower ones the odd.
  Places places_of(bool field_dct) const {
    Places places{};
    for (unsigned index = 0; index < block_count_; ++index) {
      const size_t plane = plane_of(index);
      const auto column = static_cast<int>(plane == 0 ? index % 2 : (index - 4) / 4);
      const auto row = static_cast<int>(index / 2 % 2);
      const int height = 16 >> target_.shift_y(plane);
      const bool interleaved = field_dct && height == 16;
      const auto lines = field_of(target_lines_.planes[plane], own_field_);
      places[index] = {lines.at(8 * column, interleaved ? row : 8 * row),
                       16 >> target_.shift_x(plane), height * lines.stride,
                       interleaved ? 2 * lines.stride : lines.stride};
    }
    return places;
  }

  std::pair<u8*, ptrdiff_t> place_of(unsigned index) const {
    const Place& place = places_[field_dct_][index];
    return {place.first + mb_y_ * place.down + mb_x_ * place.across, place.stride};
  }

  void draw(unsigned index, bool add) {
    const auto [out, stride] = place_of(index);
    inverse_dct_(block_, out, stride, add);
  }

  void clear_block(unsigned index) {
    const auto [out, stride] = place_of(index);
    for (ptrdiff_t line = 0; line < 8; ++line) {
      std::fill_n(out + line * stride, 8, kFirstSamples[plane_of(index)]);
    }
  }

  const Picture& picture_;
  const bool mpeg2_;
  Mpeg2Frame& target_;
  std::span<u8> covered_;
  const FrameLines<u8> target_lines_ = frame_lines(target_);
  const int own_field_ = picture_.is_field() ? picture_.parity() : kBothFields;
  std::array<std::array<FrameLines<const u8>, 2>, 2> reference_lines_{};
  std::array<ReferenceLines, 2> references_{};  // null where there is no reference
  const CodeTables& codes_ = code_tables();
  const InverseDct inverse_dct_ = chosen_inverse_dct();
  const Predictor predict_macroblock_ = chosen_predictor();
  const int rows_ = picture_.is_field() ? target_.mb_height / 2 : target_.mb_height;
  const unsigned block_count_ = kBlockCounts[static_cast<size_t>(target_.chroma)];
  const std::array<Places, 2> places_ = {places_of(false), places_of(true)};  // by field DCT
  BitReader bits_;
  BlockReader blocks_;
  MotionReader motion_;

  int mb_x_ = 0;
  int mb_y_;
  i32 type_ = 0;
  bool field_dct_ = false;
  std::array<Motion, 2> motions_{};
  Coefficients block_{};  // all zeros but while a block is read and drawn
};

}  // namespace

void clear_macroblock(Mpeg2Frame& frame, int mb_x, int mb_y) {
  for (size_t plane = 0; plane < 3; ++plane) {
    const auto lines = lines_of(frame, plane, kBothFields);
    const int width = 16 >> frame.shift_x(plane);
    const int height = 16 >> frame.shift_y(plane);
    for (int line = 0; line < height; ++line) {
      std::fill_n(lines.at(mb_x * width, mb_y * height + line), width, kFirstSamples[plane]);
    }
  }
}

Mpeg2Result<> decode_slice(const Headers& headers, Mpeg2Frame& target,
                           const std::array<Reference, 2>& references, int row, ByteSpan payload,
                           std::span<u8> covered) {
  return SliceDecoder(headers, target, references, row, payload, covered).decode();
}

}  // namespace tova::mpeg

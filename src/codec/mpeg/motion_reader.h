// Reads a macroblock's motion vectors, each sent as a difference from the one before.
#pragma once

#include "codec/mpeg/code_tables.h"
#include "codec/mpeg/headers.h"

namespace tova::mpeg {

// In half luma samples.
struct Vector {
  i32 x = 0;
  i32 y = 0;
};

enum class MotionForm : u8 {
  Whole,      // one vector
  Fields,     // one for each field of a frame picture's macroblock
  Halves,     // one for its upper and one for its lower half in a field picture
  DualPrime,  // one from the fields of like parity, averaged with derived ones from the others
};

// The motion in one direction.
struct Motion {
  MotionForm form = MotionForm::Whole;
  Vector vectors[2];
  int fields[2] = {};  // which field of the reference each vector points into
  Vector opposite[2];  // of dual prime, by the parity of the field predicted
};

class MotionReader {
 public:
  explicit MotionReader(const Headers& headers) : headers_(headers), picture_(headers.picture) {}

  // Without a call where the picture gives every macroblock one form.
  [[gnu::always_inline]] Mpeg2Result<MotionForm> read_form(BitReader& bits) const {
    if (!picture_.is_field() && picture_.frame_pred_frame_dct) return MotionForm::Whole;
    return read_coded_form(bits);
  }

  // Direction 0 is forward and 1 backward.
  [[gnu::always_inline]] Mpeg2Result<> read(BitReader& bits, MotionForm form, size_t direction,
                                            Motion& motion) {
    if (form == MotionForm::Whole && !picture_.is_field() && read_short(bits, direction, motion)) {
      return {};
    }
    motion = TOVA_TRY(read_long(bits, form, direction));
    return {};
  }

  // Any motion, read without the short way that `read` takes where it can: the tests' reference.
  Mpeg2Result<Motion> read_long(BitReader& bits, MotionForm form, size_t direction);

  // The motion of a macroblock that brings none of its own.
  Motion predicted(size_t direction) const;

  void reset() { predictors_ = {}; }

 private:
  Mpeg2Result<MotionForm> read_coded_form(BitReader& bits) const;

  // Moves `component` by the short code at the top of `window` and gives the bits that it took
  // with its residual; 0, leaving `component`, where the code is not short.
  [[gnu::always_inline]] unsigned read_short_component(u64 window, u32 f_code,
                                                       i32& component) const {
    const ShortCode& code = codes_.short_motion[window >> (64 - kShortCodeBits)];
    if (code.length == 0 || code.level == 0) return code.length;
    // The residual follows the sign, at most 14 bits.
    const u32 residual = f_code > 1 ? static_cast<u32>(window << code.length >> (65 - f_code)) : 0;
    component = moved(component, code.level, code.negative, residual, f_code);
    return code.length + f_code - 1;
  }

  // The component that a motion code and its residual make of `predictor`.
  static i32 moved(i32 predictor, i32 magnitude, bool negative, u32 residual, u32 f_code) {
    const i32 delta = ((magnitude - 1) << (f_code - 1) | static_cast<i32>(residual)) + 1;
    const u32 unused_bits = 28 - f_code;  // the vector wraps round within its range
    return (predictor + (negative ? -delta : delta)) << unused_bits >> unused_bits;
  }

  // Most macroblocks of a frame picture move as one, by a vector of two short codes, which is
  // read here without the calls that the others take. False, with nothing read, for the others.
  [[gnu::always_inline]] bool read_short(BitReader& bits, size_t direction, Motion& motion) {
    Vector& predictor = predictors_[direction][0];
    const u32(&f_code)[2] = picture_.f_code[direction];
    const u64 window = bits.window();
    Vector vector = predictor;
    const unsigned x_length = read_short_component(window, f_code[0], vector.x);
    if (x_length == 0) return false;
    const unsigned y_length = read_short_component(window << x_length, f_code[1], vector.y);
    if (y_length == 0) return false;
    bits.skip(x_length + y_length);
    predictor = vector;
    predictors_[direction][1] = vector;
    const int shift = picture_.full_pel[direction];
    motion = {.vectors = {{vector.x << shift, vector.y << shift}}};
    return true;
  }

  Mpeg2Result<i32> read_component(BitReader& bits, u32 f_code, i32 predictor) const;
  Mpeg2Result<Vector> read_vector(BitReader& bits, size_t direction, size_t index, bool halved,
                                  Vector* differential = nullptr);
  Mpeg2Result<Motion> read_dual_prime(BitReader& bits, size_t direction);

  const Headers& headers_;
  const Picture& picture_;
  const CodeTables& codes_ = code_tables();
  std::array<std::array<Vector, 2>, 2> predictors_{};  // by direction, then first or second
};

}  // namespace tova::mpeg

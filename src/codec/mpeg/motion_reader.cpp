/*
 * Decodes a macroblock's motion form and vectors where the inline short way in the header does not
 * apply. `read_long` branches on the form, and each vector goes through `read_vector`, which adds
 * the coded differences to `predictors_` and stores the result there for the next vector. Calls
 * must therefore follow the order of the stream. Codes that cannot be used come back as errors.
 */
#include "codec/mpeg/motion_reader.h"

namespace tova::mpeg {
namespace {

// The codes 0, 10 and 11 give 0, 1 and -1.
i32 read_dual_prime_differential(BitReader& bits) {
  if (!bits.read_flag()) return 0;
  return bits.read_flag() ? -1 : 1;
}

// Scales a component that spans two fields to `distance` fields.
i32 scale_to(i32 component, i32 distance) { return (component * distance + (component > 0)) >> 1; }

}  // namespace

Mpeg2Result<MotionForm> MotionReader::read_coded_form(BitReader& bits) const {
  const bool field = picture_.is_field();
  // Codes 1 and 2 change meaning with the picture structure, and 0 is refused.
  switch (bits.read(2)) {
    case 1: return field ? MotionForm::Whole : MotionForm::Fields;
    case 2: return field ? MotionForm::Halves : MotionForm::Whole;
    case 3:
      if (headers_.sequence.progressive) return invalid("MT_DMV in progressive");
      return MotionForm::DualPrime;
    default: return invalid("motion_type");
  }
}

Mpeg2Result<Motion> MotionReader::read_long(BitReader& bits, MotionForm form, size_t direction) {
  if (form == MotionForm::DualPrime) return read_dual_prime(bits, direction);
  if (form == MotionForm::Whole) {
    const bool field = picture_.is_field() && bits.read_flag();
    // `read_vector` has already moved the first predictor; copying to the second lets a later form
    // with two vectors start both from this one.
    predictors_[direction][1] = TOVA_TRY(read_vector(bits, direction, 0, false));
    Motion motion = predicted(direction);
    motion.fields[0] = field;
    return motion;
  }
  Motion motion{.form = form};
  for (size_t i = 0; i < 2; ++i) {
    motion.fields[i] = bits.read_flag();
    motion.vectors[i] = TOVA_TRY(read_vector(bits, direction, i, form == MotionForm::Fields));
  }
  return motion;
}

Motion MotionReader::predicted(size_t direction) const {
  const Vector vector = predictors_[direction][0];
  const int shift = picture_.full_pel[direction];
  return {.vectors = {{vector.x << shift, vector.y << shift}}, .fields = {picture_.parity()}};
}

Mpeg2Result<i32> MotionReader::read_component(BitReader& bits, u32 f_code, i32 predictor) const {
  if (const unsigned length = read_short_component(bits.window(), f_code, predictor)) {
    bits.skip(length);
    return predictor;
  }
  const i32 magnitude = codes_.motion.read_or(bits, kNoCode);
  if (magnitude == kNoCode) return invalid("mv");
  if (magnitude == 0) return predictor;
  // The sign comes before the residual, so it is read in a statement of its own. With `f_code` 2,
  // magnitude 3 and residual 1 the step is (2 << 1 | 1) + 1 = 6.
  const bool negative = bits.read_flag();
  return moved(predictor, magnitude, negative, bits.read(f_code - 1), f_code);
}

// A field vector in a frame picture is `halved`: it counts field lines, its predictor frame lines.
Mpeg2Result<Vector> MotionReader::read_vector(BitReader& bits, size_t direction, size_t index,
                                              bool halved, Vector* differential) {
  Vector& predictor = predictors_[direction][index];
  const int shift = halved;
  const u32(&f_code)[2] = picture_.f_code[direction];
  // Dual prime has a differential after each component, so its two codes are not adjacent.
  if (!differential) {
    // Most often both components are short, and one window holds them.
    const u64 window = bits.window();
    // These are copies: if either code is not short, nothing is consumed or stored, and the long
    // way starts again from x.
    i32 x = predictor.x;
    i32 y = predictor.y >> shift;
    if (const unsigned x_length = read_short_component(window, f_code[0], x)) {
      if (const unsigned y_length = read_short_component(window << x_length, f_code[1], y)) {
        bits.skip(x_length + y_length);
        predictor = {x, y << shift};
        return Vector{x, y};
      }
    }
  }
  const i32 x = TOVA_TRY(read_component(bits, f_code[0], predictor.x));
  if (differential) differential->x = read_dual_prime_differential(bits);
  const i32 y = TOVA_TRY(read_component(bits, f_code[1], predictor.y >> shift));
  if (differential) differential->y = read_dual_prime_differential(bits);
  // Stored in frame lines again: a halved predictor of 7 is read as 3, and a step of 2 returns 5
  // but stores 10.
  predictor = {x, y << shift};
  return Vector{x, y};
}

Mpeg2Result<Motion> MotionReader::read_dual_prime(BitReader& bits, size_t direction) {
  Vector differential;
  const Vector vector =
      TOVA_TRY(read_vector(bits, direction, 0, !picture_.is_field(), &differential));
  predictors_[direction][1] = predictors_[direction][0];
  Motion motion{.form = MotionForm::DualPrime, .vectors = {vector}};
  for (int parity = 0; parity < 2; ++parity) {
    // The opposite field lies one field away in a field picture, or for the field shown first, and
    // three away for the other. A component of 5 thus scales to 3 or 8. The last term of y, -1 for
    // top and 1 for bottom, allows for the offset between the lines of the two fields.
    const bool is_near = picture_.is_field() || picture_.top_field_first == (parity == 0);
    const i32 distance = is_near ? 1 : 3;
    motion.opposite[parity] = {scale_to(vector.x, distance) + differential.x,
                               scale_to(vector.y, distance) + differential.y + 2 * parity - 1};
  }
  return motion;
}

}  // namespace tova::mpeg

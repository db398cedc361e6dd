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

  Mpeg2Result<MotionForm> read_form(BitReader& bits) const;

  // Direction 0 is forward and 1 backward.
  Mpeg2Result<Motion> read(BitReader& bits, MotionForm form, size_t direction);

  // The motion of a macroblock that brings none of its own.
  Motion predicted(size_t direction) const;

  void reset() { predictors_ = {}; }

 private:
  // Moves `component` by the short code at the top of `window` and gives the bits that it took
  // with its residual; 0, leaving `component`, where the code is not short.
  unsigned read_short_component(u64 window, u32 f_code, i32& component) const;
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

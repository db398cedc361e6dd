/*
 * Grows the writer's buffer at its end, by given bytes or by zeros.
 */
#include "base/byte_io.h"

namespace tova {

ByteWriter& ByteWriter::append(ByteSpan bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::zeros(size_t count) {
  bytes_.resize(bytes_.size() + count);
  return *this;
}

}  // namespace tova

/*
 * Carries out the stream's calls in both directions: a writer appends to its output, a reader
 * takes from its input, and `require` keeps the first error for `result`.
 */
#include "save/save_stream.h"

#include "base/arithmetic.h"
#include "base/utf8.h"

namespace tova {

void SaveStream::require(bool holds, std::string_view error) {
  if (!holds && !error_) error_ = error;
}

Result<> SaveStream::result() const {
  if (error_) return fail("{}", *error_);
  return {};
}

size_t SaveStream::count(size_t size, Limit limit) {
  // Saturated, so that a size beyond 32 bits does not wrap to a small count. A reader overwrites
  // it with the file's number.
  u32 number = saturate<u32>(size);
  fields(number);
  require(number <= limit.most, limit.error);
  return error_ ? 0 : number;
}

void SaveStream::pixels(SharedPixels& bytes, size_t max_bytes) {
  const size_t size = count(bytes.size(), blob_limit(max_bytes));
  if (reading()) {
    const ByteSpan content = take(size);
    bytes = SharedPixels(Bytes(content.begin(), content.end()));
  } else if (!error_) {
    out_->append(bytes.view());
  }
}

void SaveStream::text(std::string& value, Limit limit, std::string_view error) {
  sequence(value, limit);
  require(is_valid_utf8(value), error);
}

void SaveStream::lossy_text(std::string& value, size_t max_bytes) {
  sequence(value, blob_limit(max_bytes));
  value = repair_utf8(value);
}

void SaveStream::raw(void* data, size_t size) {
  const std::span field(static_cast<u8*>(data), size);
  if (!reading()) {
    out_->append(field);
  } else if (const ByteSpan content = take(size); !error_) {
    // An empty list may have a null pointer, which `memcpy` must not be given even for 0 bytes.
    if (size != 0) std::memcpy(data, content.data(), size);
  } else {
    // Leaves no stale value in the field after a failure.
    std::ranges::fill(field, 0);
  }
}

ByteSpan SaveStream::take(size_t size) {
  const ByteSpan content = in_.take(size);
  require(!in_.failed(), kEndOfData);
  return content;
}

}  // namespace tova

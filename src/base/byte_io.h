// Little-endian numbers in byte buffers: a reader that never leaves its buffer, and a writer.
#pragma once

#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>

#include "base/types.h"

namespace tova {

static_assert(std::endian::native == std::endian::little,
              "file formats are read and written by copying numbers as they lie in memory");

template <typename T>
concept Scalar = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// The caller has checked that sizeof(T) bytes are there.
template <Scalar T>
T load_le(const u8* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <Scalar T>
void store_le(u8* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

// `length` bytes from `offset`, or nothing when they are not all there.
inline std::optional<ByteSpan> slice(ByteSpan bytes, u64 offset, u64 length) {
  if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
  return bytes.subspan(offset, length);
}

template <Scalar T>
std::optional<T> read_le(ByteSpan bytes, u64 offset) {
  if (const auto field = slice(bytes, offset, sizeof(T))) return load_le<T>(field->data());
  return std::nullopt;
}

// A read past the end gives zeros and marks the reader failed for good, so a record can be read
// field by field and checked once.
class ByteReader {
 public:
  explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  template <Scalar T>
  T read() {
    const ByteSpan field = take(sizeof(T));
    return field.empty() ? T{} : load_le<T>(field.data());
  }

  // The next `length` bytes; empty when they are not all there.
  ByteSpan take(u64 length) {
    if (failed_ || length > remaining()) {
      failed_ = true;
      position_ = bytes_.size();
      return {};
    }
    position_ += length;
    return bytes_.subspan(position_ - length, length);
  }

  void skip(u64 length) { take(length); }

  bool failed() const { return failed_; }
  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  ByteSpan rest() const { return bytes_.subspan(position_); }

 private:
  ByteSpan bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

class ByteWriter {
 public:
  // The type is always spelt out, as it is the field's width: write<u16>(count).
  template <Scalar T>
  ByteWriter& write(std::type_identity_t<T> value) {
    zeros(sizeof value);
    store_le(bytes_.data() + bytes_.size() - sizeof value, value);
    return *this;
  }

  ByteWriter& append(ByteSpan bytes);
  ByteWriter& append(std::string_view text) { return append(as_byte_span(text)); }
  ByteWriter& zeros(size_t count);

  void reserve(size_t size) { bytes_.reserve(size); }
  size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

}  // namespace tova

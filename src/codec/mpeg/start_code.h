// Every unit of an MPEG stream, of the container and of the video in it, begins 00 00 01 and a
// code byte.
#pragma once

#include <cstring>
#include <optional>

#include "base/types.h"

namespace tova::mpeg {

inline constexpr size_t kStartCodeSize = 4;

inline constexpr u8 kPictureCode = 0x00;
inline constexpr u8 kLastSliceCode = 0xAF;
inline constexpr u8 kSequenceCode = 0xB3;
inline constexpr u8 kExtensionCode = 0xB5;
inline constexpr u8 kSequenceEndCode = 0xB7;
inline constexpr u8 kProgramEndCode = 0xB9;  // the first of the container's codes
inline constexpr u8 kPackCode = 0xBA;
inline constexpr u8 kPrivateStream1 = 0xBD;
inline constexpr u8 kPaddingStream = 0xBE;
inline constexpr u8 kPrivateStream2 = 0xBF;

constexpr bool is_audio_stream(u8 code) { return (code & 0xE0) == 0xC0; }
constexpr bool is_video_stream(u8 code) { return (code & 0xF0) == 0xE0; }

inline bool has_start_prefix(ByteSpan bytes) {
  return bytes.size() >= 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1;
}

inline bool begins_with_code(ByteSpan bytes, u8 code) {
  return bytes.size() >= kStartCodeSize && has_start_prefix(bytes) && bytes[3] == code;
}

// The offset of the first start code at or after `from` whose code byte is there too.
inline std::optional<size_t> find_start_code(ByteSpan bytes, size_t from) {
  for (size_t at = from + 2; at + 1 < bytes.size(); ++at) {
    const void* const one = std::memchr(&bytes[at], 1, bytes.size() - 1 - at);
    if (!one) break;
    at = static_cast<size_t>(static_cast<const u8*>(one) - bytes.data());
    if (bytes[at - 1] == 0 && bytes[at - 2] == 0) return at - 2;
  }
  return std::nullopt;
}

// The same for the first one whose code byte passes `wanted`.
template <typename Test>
std::optional<size_t> find_start_code(ByteSpan bytes, size_t from, Test wanted) {
  auto at = find_start_code(bytes, from);
  while (at && !wanted(bytes[*at + 3])) at = find_start_code(bytes, *at + kStartCodeSize);
  return at;
}

inline std::optional<size_t> find_container_code(ByteSpan bytes, size_t from) {
  return find_start_code(bytes, from, [](u8 code) { return code >= kProgramEndCode; });
}

// Where a search that found nothing must go on when more bytes have come.
inline size_t resume_point(ByteSpan bytes, size_t from) {
  return bytes.size() > from + 3 ? bytes.size() - 3 : from;
}

}  // namespace tova::mpeg

// The one error value of the ASF reader and of the sound and video decoders behind it. Whatever
// reported one stays usable and goes on with its next input.
#pragma once

#include <string>

#include "base/result.h"

namespace tova {

struct WmvError {
  enum class Kind { Io, InvalidData, Unsupported, EndOfStream };

  Kind kind = Kind::EndOfStream;
  std::string message;

  // The kind's prefix and the message. This is what formatting with "{}" prints.
  std::string text() const;

  bool operator==(const WmvError&) const = default;
};

template <typename T = void>
using WmvResult = Result<T, WmvError>;

// return invalid_data("Exponent out of range: {}", exponent);
template <typename... Args>
[[gnu::cold]] tl::unexpected<WmvError> invalid_data(fmt::format_string<Args...> format,
                                                    Args&&... args) {
  return tl::unexpected(
      WmvError{WmvError::Kind::InvalidData, fmt::format(format, std::forward<Args>(args)...)});
}

template <typename... Args>
[[gnu::cold]] tl::unexpected<WmvError> unsupported(fmt::format_string<Args...> format,
                                                   Args&&... args) {
  return tl::unexpected(
      WmvError{WmvError::Kind::Unsupported, fmt::format(format, std::forward<Args>(args)...)});
}

}  // namespace tova

template <>
struct fmt::formatter<tova::WmvError> : fmt::formatter<std::string_view> {
  auto format(const tova::WmvError& error, format_context& context) const {
    return formatter<std::string_view>::format(error.text(), context);
  }
};

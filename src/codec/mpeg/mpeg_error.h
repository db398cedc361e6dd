// Why an MPEG video stream, or one slice of it, cannot be decoded.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tova {

struct Mpeg2Error {
  enum class Kind { InvalidData, Unsupported };

  Kind kind = Kind::InvalidData;
  std::string_view message;  // always a literal

  std::string text() const {
    return fmt::format("{}: {}", kind == Kind::InvalidData ? "invalid data" : "unsupported",
                       message);
  }
};

template <typename T = void>
using Mpeg2Result = Result<T, Mpeg2Error>;

namespace mpeg {

inline tl::unexpected<Mpeg2Error> invalid(std::string_view message) {
  return tl::unexpected(Mpeg2Error{Mpeg2Error::Kind::InvalidData, message});
}

}  // namespace mpeg
}  // namespace tova

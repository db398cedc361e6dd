/*
 * Puts the prefix of its kind before a message; an end of stream gives fixed text without the
 * message.
 */
#include "codec/wmv_error.h"

namespace tova {

std::string WmvError::text() const {
  switch (kind) {
    case Kind::Io: return "I/O error: " + message;
    case Kind::InvalidData: return "Invalid data: " + message;
    case Kind::Unsupported: return "Unsupported feature: " + message;
    case Kind::EndOfStream: break;
  }
  return "End of stream";
}

}  // namespace tova

/*
 * Quotes a text for trace lines, byte by byte, so that it stays on one line.
 */
#include "base/debug_text.h"

namespace tova {

std::string in_quotes(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < ' ') {
          out += fmt::format("\\u{{{:x}}}", static_cast<int>(c));
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

}  // namespace tova

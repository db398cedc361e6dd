// The system's own conversion between the two Windows code pages that games are written in and
// UTF-16. Both directions are strict: an invalid byte or an unencodable character fails the whole
// text, and nothing is ever substituted or approximated. text_encoding.h builds on these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

namespace tova {

// The values are the code pages' numbers. In both, bytes below 0x80 are ASCII, so 0x5C is a
// backslash and never a yen or yuan sign.
enum class CodePage : u16 { Japanese = 932, SimplifiedChinese = 936 };

std::optional<std::u16string> code_page_to_utf16(CodePage page, std::string_view bytes);
std::optional<std::string> utf16_to_code_page(CodePage page, std::u16string_view text);

}  // namespace tova

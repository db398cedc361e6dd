// The two printf-like formatters that scripts can use. A script's format never reaches the C
// library's. Each conversion takes the next value, or 0 when they are used up.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "script/string_operands.h"

namespace tova {

// For wsprint: %d and %i with width and zero padding, %x and %X, %s and %f for operands.
std::string format_wsprint(std::string_view format, std::span<const i32> values,
                           StringOperands strings);

// For the debug output: %d with width, %x, %t for a text, %f for a name. At most 2047 bytes.
std::string format_script_text(std::string_view format, std::span<const i32> values,
                               StringOperands strings);

}  // namespace tova

/*
 * Expands script formats one conversion at a time: the text before a "%" is copied, the conversion
 * after it is parsed, and its result is appended. The helpers take the format and the values by
 * reference and shorten them as they read, so the order of the calls decides which value a
 * conversion gets. The two formatters share the parsing but differ in their letters, their limits
 * and what they do with an unknown letter.
 */
#include "script/text_format.h"

#include "base/ascii.h"
#include "base/utf8.h"

namespace tova {
namespace {

// What follows a "%".
struct Conversion {
  bool zero_pad = false;
  u32 width = 0;
  char32_t letter = 0;  // 0 when the format ends first
};

Conversion pop_conversion(std::string_view& format, u32 max_width) {
  Conversion conversion{.zero_pad = format.starts_with('0')};
  for (; !format.empty() && is_ascii_digit(format.front()); format.remove_prefix(1)) {
    // Clamping at each digit keeps the product small: with a limit of 65535 it never passes
    // 655359. In "%05d" the leading 0 sets `zero_pad` and is then read as a digit too, which
    // leaves the width at 5.
    conversion.width = std::min(conversion.width * 10 + (format.front() - '0'), max_width);
  }
  if (!format.empty()) conversion.letter = pop_character(format);
  return conversion;
}

// Moves the text before the next "%" to `out`. False when there was no "%".
bool copy_to_conversion(std::string_view& format, std::string& out) {
  const size_t mark = format.find('%');
  // Without a "%" the count is npos and the whole rest is copied. `format` is not shortened then,
  // so a caller has to stop.
  out += format.substr(0, mark);
  if (mark == std::string_view::npos) return false;
  format.remove_prefix(mark + 1);
  return true;
}

i32 pop_value(std::span<const i32>& values) {
  if (values.empty()) return 0;
  const i32 value = values.front();
  values = values.subspan(1);
  return value;
}

std::string decimal(i32 value, Conversion conversion) {
  return conversion.zero_pad ? fmt::format("{:0{}}", value, conversion.width)
                             : fmt::format("{:{}}", value, conversion.width);
}

// A bank text that holds a number counts as that number.
i32 as_number(i32 value, const StringBank& bank) {
  // The value is tried as a handle first; a text that does not parse, such as "abc", gives the
  // handle itself.
  const std::string* const text = bank.find(static_cast<u32>(value));
  return text != nullptr ? parse_integer<i32>(trim(*text)).value_or(value) : value;
}

std::string convert_for_wsprint(Conversion conversion, i32 value, StringOperands strings) {
  switch (conversion.letter) {
    case 'd':
    case 'i': return decimal(as_number(value, strings.bank), conversion);
    case 'D':
    case 'I': return decimal(value, conversion);
    case 'x': return fmt::format("{:x}", static_cast<u32>(as_number(value, strings.bank)));
    case 'X': return fmt::format("{:X}", static_cast<u32>(as_number(value, strings.bank)));
    case 's':
    case 'S':
    case 'f':
    case 'F':
      return strings.resolve_string_or_name(static_cast<u32>(value))
          .value_or(std::to_string(value));
    default: break;
  }
  // An unknown letter is put back together from its parsed parts, so "%05q" stays "%05q", although
  // its value has been used up.
  std::string as_written = conversion.zero_pad ? "%0" : "%";
  if (conversion.width != 0) as_written += std::to_string(conversion.width);
  append_utf8(as_written, conversion.letter);
  return as_written;
}

std::string convert_for_debug(Conversion conversion, std::span<const i32>& values,
                              StringOperands strings) {
  const auto operand = [&] { return static_cast<u32>(pop_value(values)); };
  switch (conversion.letter) {
    case 'd':
    case 'D': return decimal(pop_value(values), conversion);
    case 'x':
    case 'X': return fmt::format("{:08X}", operand());
    case 't':
    case 'T': return strings.resolve_string(operand()).value_or("");
    case 'f':
    case 'F': return strings.resolve_resource_name(operand()).value_or("");
    // An unknown letter takes no value here and gives nothing, so "%%" vanishes.
    default: return "";
  }
}

}  // namespace

std::string format_wsprint(std::string_view format, std::span<const i32> values,
                           StringOperands strings) {
  constexpr u32 kMaxWidth = 65535;
  std::string out;
  // The bank will refuse a longer text anyway.
  while (out.size() <= StringBank::kMaxStringBytes && copy_to_conversion(format, out)) {
    const Conversion conversion = pop_conversion(format, kMaxWidth);
    // A format that ends inside a conversion also gives a plain "%", and neither case takes a
    // value.
    const bool is_literal = conversion.letter == '%' || conversion.letter == 0;
    out += is_literal ? "%" : convert_for_wsprint(conversion, pop_value(values), strings);
  }
  return out;
}

std::string format_script_text(std::string_view format, std::span<const i32> values,
                               StringOperands strings) {
  constexpr u32 kMaxBytes = 2047;
  std::string out;
  while (copy_to_conversion(format, out)) {
    const std::string text = convert_for_debug(pop_conversion(format, kMaxBytes), values, strings);
    // A conversion that does not fit ends the output, while plain text may run over and is cut
    // below.
    if (out.size() + text.size() > kMaxBytes) break;
    out += text;
  }
  return std::string(cut_to_bytes(out, kMaxBytes));
}

}  // namespace tova

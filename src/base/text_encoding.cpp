#include "base/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <optional>

#include "base/utf8.h"

namespace tova {
namespace {

enum class OnInvalid { Fail, Replace };

class Converter {
 public:
  Converter(const char* from, const char* to) : handle_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (is_open()) iconv_close(handle_);
  }

  // Replacing is for conversions into UTF-8: it writes U+FFFD and steps over `unit` bytes.
  std::optional<std::string> convert(std::string_view input, OnInvalid on_invalid,
                                     size_t unit = 1) {
    if (!is_open()) return std::nullopt;
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    // No conversion here makes more than three bytes of one.
    std::string output(input.size() * 3, '\0');
    char* in = const_cast<char*>(input.data());  // iconv does not write through it
    char* out = output.data();
    size_t in_left = input.size();
    size_t out_left = output.size();
    while (in_left > 0 &&
           iconv(handle_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) {
      if (on_invalid == OnInvalid::Fail) return std::nullopt;
      const size_t skipped = std::min(unit, in_left);
      in += skipped;
      in_left -= skipped;
      out = std::ranges::copy(kReplacement, out).out;
      out_left -= kReplacement.size();
    }
    output.resize(output.size() - out_left);
    return output;
  }

 private:
  bool is_open() const { return reinterpret_cast<std::intptr_t>(handle_) != -1; }

  iconv_t handle_;
};

// Opening a converter loads a module, which is far too slow to do for each text.
struct Converters {
  Converter from_shift_jis{"CP932", "UTF-8"};
  Converter to_shift_jis{"UTF-8", "CP932"};
  Converter from_gbk{"CP936", "UTF-8"};
  Converter to_gbk{"UTF-8", "CP936"};
  Converter from_utf16le{"UTF-16LE", "UTF-8"};
  Converter from_utf16be{"UTF-16BE", "UTF-8"};
  Converter to_utf16le{"UTF-8", "UTF-16LE"};
};

Converters& converters() {
  thread_local Converters instance;
  return instance;
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<u8>(c) < 0x80; });
}

std::string_view encoding_name(TextEncoding encoding) {
  constexpr std::string_view kNames[] = {"Shift-JIS", "GBK", "UTF-8"};
  return kNames[static_cast<size_t>(encoding)];
}

std::optional<std::string> decode(TextEncoding encoding, std::string_view bytes,
                                  OnInvalid on_invalid) {
  if (is_ascii(bytes)) return std::string(bytes);
  if (bytes.starts_with("\xFF\xFE")) {
    return converters().from_utf16le.convert(bytes.substr(2), on_invalid, 2);
  }
  if (bytes.starts_with("\xFE\xFF")) {
    return converters().from_utf16be.convert(bytes.substr(2), on_invalid, 2);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    encoding = TextEncoding::Utf8;
  }
  switch (encoding) {
    case TextEncoding::ShiftJis: return converters().from_shift_jis.convert(bytes, on_invalid);
    case TextEncoding::Gbk: return converters().from_gbk.convert(bytes, on_invalid);
    case TextEncoding::Utf8: break;
  }
  if (is_valid_utf8(bytes)) return std::string(bytes);
  if (on_invalid == OnInvalid::Replace) return repair_utf8(bytes);
  return std::nullopt;
}

}  // namespace

std::string_view language_name(TextLanguage language) {
  constexpr std::string_view kNames[] = {"jp", "cn", "tc"};
  return kNames[static_cast<size_t>(language)];
}

Result<std::string> decode_text(TextEncoding encoding, ByteSpan bytes) {
  auto text = decode(encoding, as_chars(bytes), OnInvalid::Fail);
  if (!text) return fail("text is not valid {}", encoding_name(encoding));
  return std::move(*text);
}

std::string decode_text_lossy(TextEncoding encoding, ByteSpan bytes) {
  return decode(encoding, as_chars(bytes), OnInvalid::Replace).value_or("");
}

Result<Bytes> encode_text(TextEncoding encoding, std::string_view text) {
  if (encoding == TextEncoding::Utf8 || is_ascii(text)) return Bytes(text.begin(), text.end());
  Converter& converter =
      encoding == TextEncoding::Gbk ? converters().to_gbk : converters().to_shift_jis;
  const auto bytes = converter.convert(text, OnInvalid::Fail);
  if (!bytes) return fail("text cannot be encoded as {}", encoding_name(encoding));
  return Bytes(bytes->begin(), bytes->end());
}

std::string decode_utf16_lossy(ByteSpan bytes) {
  const std::string_view units = as_chars(bytes.first(bytes.size() / 2 * 2));
  return converters().from_utf16le.convert(units, OnInvalid::Replace, 2).value_or("");
}

Bytes encode_utf16(std::string_view text) {
  const std::string bytes =
      converters().to_utf16le.convert(repair_utf8(text), OnInvalid::Fail).value_or("");
  return {bytes.begin(), bytes.end()};
}

}  // namespace tova

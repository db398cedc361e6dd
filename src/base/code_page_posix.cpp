/*
 * Converts text between a code page and UTF-16 through iconv, on systems other than Windows. Both
 * functions hand UTF-16 over as little-endian bytes, whatever the machine's own order, and pick
 * one of four converters that a thread opens at its first use and keeps. A converter that could
 * not be opened and input that iconv rejects both give nullopt for the whole text.
 */
#ifndef _WIN32

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "base/code_page.h"

namespace tova {
namespace {

class Converter {
 public:
  Converter(const char* from, const char* to) : handle_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (is_open()) iconv_close(handle_);
  }

  std::optional<std::string> convert(std::string_view input) {
    if (!is_open()) return std::nullopt;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // forget what a failed text left behind
    // Neither direction makes more than two bytes of one; the loop still copes if it did.
    std::string output(input.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(input.data());  // iconv does not write through it
    size_t in_left = input.size();
    size_t done = 0;
    while (true) {
      char* out = output.data() + done;
      size_t out_left = output.size() - done;
      const size_t result = iconv(handle_, &in, &in_left, &out, &out_left);
      done = output.size() - out_left;
      if (result != static_cast<size_t>(-1) && in_left == 0) break;
      // Only a full buffer is worth another round: iconv has moved `in` past what it converted, so
      // the loop goes on from there. An invalid or cut-off sequence ends it.
      if (result != static_cast<size_t>(-1) || errno != E2BIG) return std::nullopt;
      output.resize(output.size() * 2);
    }
    output.resize(done);
    return output;
  }

 private:
  // iconv_open reports failure as -1, not as null.
  bool is_open() const { return reinterpret_cast<std::intptr_t>(handle_) != -1; }

  iconv_t handle_;
};

// Opening a converter loads a module, which is far too slow to do for each text.
struct Converters {
  Converter from_japanese{"CP932", "UTF-16LE"};
  Converter to_japanese{"UTF-16LE", "CP932"};
  Converter from_chinese{"CP936", "UTF-16LE"};
  Converter to_chinese{"UTF-16LE", "CP936"};
};

// An iconv handle carries conversion state, so threads must not share one at the same time.
Converters& converters() {
  thread_local Converters instance;
  return instance;
}

}  // namespace

std::optional<std::u16string> code_page_to_utf16(CodePage page, std::string_view bytes) {
  Converter& converter =
      page == CodePage::Japanese ? converters().from_japanese : converters().from_chinese;
  const auto units = converter.convert(bytes);
  if (!units) return std::nullopt;
  std::u16string text(units->size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Through u8, since a negative char would spread its sign over the high byte. The bytes 0x42,
    // 0x30 give 0x3042.
    text[i] = static_cast<char16_t>(static_cast<u8>((*units)[2 * i]) |
                                    static_cast<u8>((*units)[2 * i + 1]) << 8);
  }
  return text;
}

std::optional<std::string> utf16_to_code_page(CodePage page, std::u16string_view text) {
  std::string units(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    units[2 * i] = static_cast<char>(text[i] & 0xFF);
    units[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  Converter& converter =
      page == CodePage::Japanese ? converters().to_japanese : converters().to_chinese;
  return converter.convert(units);
}

}  // namespace tova

#endif

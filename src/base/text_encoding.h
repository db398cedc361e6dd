// The one place where a game's bytes become text and back. The code pages are the Windows variants
// (932 and 936), so 0x5C stays a backslash, and conversion is strict: nothing is substituted.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "base/types.h"

namespace tova {

enum class TextEncoding : u8 { ShiftJis, Gbk, Utf8 };

// Picks one variant of a text that carries several.
enum class TextLanguage : u8 { Jp, Cn, Tc };

// "jp", "cn" or "tc".
std::string_view language_name(TextLanguage language);

// A byte-order mark at the start overrides `encoding`.
Result<std::string> decode_text(TextEncoding encoding, ByteSpan bytes);

// As `decode_text`, but what cannot be decoded becomes U+FFFD.
std::string decode_text_lossy(TextEncoding encoding, ByteSpan bytes);

// Fails on a character that the code page cannot represent.
Result<Bytes> encode_text(TextEncoding encoding, std::string_view text);

// Little-endian units; unpaired surrogates become U+FFFD and an odd last byte is ignored.
std::string decode_utf16_lossy(ByteSpan bytes);
Bytes encode_utf16(std::string_view text);

#ifdef _WIN32
// What Windows' wide calls give, as `decode_utf16_lossy` reads it.
std::string decode_wide_lossy(std::wstring_view units);
#endif

}  // namespace tova

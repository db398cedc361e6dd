// The input is a mode byte, a line of text, and a file that is tried as each kind of font.
#include "base/utf8.h"
#include "font/markup.h"
#include "font/text_block.h"
#include "font/tokens.h"
#include "support/font_files.h"
#include "ui/message/reveal_order.h"
#include "ui/tips/tips.h"

using namespace tova;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input = as_chars(ByteSpan(data + 1, size - 1));
  const std::string_view line = input.substr(0, std::min<size_t>(input.find('\0'), 400));
  const ByteSpan file = as_byte_span(input.substr(std::min(line.size() + 1, input.size())));

  static const FontRegistry kDefaults;
  FontRegistry fonts = kDefaults;
  fonts.font_mode = static_cast<FontMode>(data[0] % 3);
  fonts.effect = data[0] / 3 % 4;
  const auto encoding = static_cast<TextEncoding>(data[0] / 12 % 3);
  if (!parse_native_font(fonts, "", {file.begin(), file.end()}, encoding)) {
    if (!parse_native_font(fonts, "", test::tiny_font(), encoding)) std::abort();
  }
  if (!parse_extended_font(fonts, file) && !parse_extended_font(fonts, test::tiny_strip())) {
    std::abort();
  }
  set_font_type(fonts, FontRegistry::kNativeFontType);

  // A game's bytes reach the tokenizer as they stand, valid in its code page or not.
  (void)tokenize_native_text(as_byte_span(line), encoding, fonts.font_mode);

  const std::string raw = repair_utf8(line);
  const TextStyle style{static_cast<u16>(6 + data[0] / 36)};
  rasterize_text_or_blank(fonts, style, raw);  // with its escapes, which the stripping keeps
  const MeasuredBlock wrapped =
      measure_text_block(fonts, style.size, strip_text_markup(raw).text, 60);
  if (u64{wrapped.width} * wrapped.height > 1 << 20) return 0;  // allowed, but slow
  const TextBlock block = render_text_to_rgba(fonts, style, wrapped.lines, wrapped);
  build_reveal_order({data[0] & 1u, true, false}, block, fonts.effect);
  TipsState tips;
  reset_tips_for_line(tips);
  scan_tips_in_text(tips, raw, block.lines, style.size);
  apply_tip_events(tips, kAllUnits);
  return 0;
}

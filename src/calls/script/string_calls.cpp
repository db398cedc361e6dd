// The calls that measure, compare and build the texts of the string bank.
#include "base/ascii.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "base/utf8.h"
#include "calls/call_tables.h"
#include "script/text_format.h"

namespace tova {
namespace {

// Compares, joins, cuts, formats, measures and replaces texts for scripts. Operands are handles
// that are first turned into strings; the work is done on those, and a result goes back to the
// bank through store, while string_alloc hands out a scratch handle to write to. Two units of
// length are in use: strlen, strgetcf and strcpyf_string count bytes of the text as held, whereas
// strlenf and string_substr_bytes count bytes after encoding it for the game.
void store(CallContext& call, i32 dst, std::string text) {
  call.vm.string_bank.set_string_slot(static_cast<u32>(dst), std::move(text));
}

// Answers 1 when the texts differ. Only ASCII case is ignored, so "Abc" and "aBC" give 0.
ExtcallOutcome string_not_equal(CallContext& call, Args<2> args) {
  const std::string lhs = ascii_lower(call.text(args[0]));
  const std::string rhs = ascii_lower(call.text(args[1]));
  TOVA_TRACE("[trace-script] ext_0012_0003.string_not_equal lhs={} rhs={} -> {}", in_quotes(lhs),
             in_quotes(rhs), i32{lhs != rhs});
  return Value{lhs != rhs};
}

ExtcallOutcome strcatf_string(CallContext& call, Args<2> args) {
  const auto [dst, src] = args;
  // The joined text is complete before the slot is written, so dst and src may be the same: "ab"
  // becomes "abab".
  store(call, dst, call.text(dst) + call.text(src));
  return Value{1};
}

// One byte when `count` is 0, else that many digits as a number.
i32 byte_or_digits(std::string_view text, size_t offset, size_t count) {
  if (offset >= text.size()) return 0;
  // Through u8, so a byte of 0x80 or more gives 128 to 255 and not a negative number.
  if (count == 0) return static_cast<u8>(text[offset]);
  // A count that runs past the end is cut short: "a12" from offset 1 with count 5 reads "12" and
  // gives 12. One character that is no digit makes the whole result 0, as in "1x".
  const std::string_view digits = text.substr(offset, count);
  return std::ranges::all_of(digits, is_ascii_digit) ? parse_integer<i32>(digits).value_or(0) : 0;
}

ExtcallOutcome strgetcf(CallContext& call, Args<3> args) {
  const auto [operand, offset, count] = args;
  const std::string text = call.text_or_name(operand);
  // A negative offset reads from the start, and a negative count becomes 0, which asks for a
  // single byte.
  const i32 result = byte_or_digits(text, std::max(offset, 0), std::max(count, 0));
  TOVA_TRACE("[trace-script] ext_0012_0005.strgetcf text={} offset={} len={} -> {}",
             in_quotes(text), offset, count, result);
  return Value{result};
}

ExtcallOutcome string_alloc(CallContext& call, Args<1> /*unused*/) {
  const u32 handle = call.vm.string_bank.allocate_scratch();
  TOVA_TRACE("[trace-script] ext_0012_0006.string_alloc slot={} -> {:010X}",
             handle - kBankHandleBit, handle);
  return Value{handle};
}

ExtcallOutcome strcpyf_string(CallContext& call, Args<3> args) {
  const auto [dst, src, max_bytes] = args;
  const std::string text = call.text(src);
  // A negative limit copies the whole text, while 0 is a real limit.
  store(call, dst, max_bytes < 0 ? text : std::string(cut_to_bytes(text, max_bytes)));
  return Value{1};
}

// A destination, a format and up to eight values for it.
ExtcallOutcome wsprint(CallContext& call) {
  // Checked before anything is popped, so a blocked call leaves its operands on the stack.
  if (call.depth() < 2) return Block{};
  std::array<i32, 10> args{};
  call.pop_args(args);
  const std::string format = call.text_or_name(args[1]);
  std::string text = format_wsprint(format, std::span(args).subspan(2), call.strings());
  TOVA_TRACE("[trace-script] ext_0012_0009.wsprint dst={:010X} format={} -> {}",
             static_cast<u32>(args[0]), in_quotes(format), in_quotes(text));
  store(call, args[0], std::move(text));
  return Value{1};
}

// Some compilers pad the text with seven empty format arguments and some do not.
ExtcallOutcome strlen(CallContext& call) {
  constexpr size_t kPadded = 8;
  const Words& stack = call.script.value_stack;
  // The text is on top with the padding beneath it, so the range stops one short of the end: seven
  // words are tested and the text itself is not.
  const bool padded =
      stack.size() >= kPadded && std::all_of(stack.end() - kPadded, stack.end() - 1,
                                             [](u32 value) { return value == kEmptyString; });
  std::array<i32, kPadded> args{kEmptyString};
  // Without padding just the text is popped, as the words beneath belong to someone else. In both
  // cases it lands in args[0].
  call.pop_args(std::span(args).first(padded ? kPadded : 1));
  const size_t length = call.text(args[0]).size();
  TOVA_TRACE("[trace-script] ext_0012_000C.strlen value={} -> {}", args[0], length);
  return Value{length};
}

ExtcallOutcome strreplace_string(CallContext& call, Args<3> args) {
  const auto [dst, pattern_operand, replacement] = args;
  const std::string pattern = call.text(pattern_operand);
  // An empty pattern would match at position 0 and put the replacement in front of the text.
  if (pattern.empty()) return Value{1};
  std::string text = call.text(dst);
  // Replaces the first match only: with "X" to "-", "aXbX" becomes "a-bX".
  if (const size_t at = text.find(pattern); at != std::string::npos) {
    text.replace(at, pattern.size(), call.text(replacement));
  }
  store(call, dst, std::move(text));
  return Value{1};
}

ExtcallOutcome strlenf(CallContext& call, Args<1> args) {
  const auto [operand] = args;
  const std::string text = call.text(operand);
  const Result<Bytes> encoded = encode_text(call.world.assets.encoding, text);
  if (!encoded) TOVA_WARN(log::kRuntime, "strlenf: {}", encoded.error());
  // Text that cannot be encoded is still answered, with its length as held.
  const size_t length = encoded ? encoded->size() : text.size();
  TOVA_TRACE("[trace-script] ext_0012_0015.strlenf value={} -> {}", operand, length);
  return Value{length};
}

// Counts in bytes of the game's code page. Nothing when the offset lies past the end.
Result<std::optional<std::string>> code_page_substring(std::string_view text, TextEncoding encoding,
                                                       size_t offset, size_t count) {
  constexpr size_t kMaxBytes = 2046;
  const Bytes bytes = TOVA_TRY(encode_text(encoding, text));
  if (offset > bytes.size()) return std::nullopt;
  // With 10 bytes, offset 8 and count 5 give 2. An offset of exactly 10 passes the test above and
  // gives an empty text, while 11 gives nothing.
  const size_t length = std::min({count, bytes.size() - offset, kMaxBytes});
  return TOVA_TRY(decode_text(encoding, ByteSpan(bytes).subspan(offset, length)));
}

ExtcallOutcome string_substr_bytes(CallContext& call, Args<4> args) {
  const auto [dst, src, offset, count] = args;
  // A count of -1 is let through: cast to u32 below it becomes 4294967295, which is then cut to
  // the rest of the text or kMaxBytes.
  if (!is_bank_handle(static_cast<u32>(dst)) || offset < 0 || count < -1) return Continue{};
  auto part = code_page_substring(call.text(src), call.world.assets.encoding, offset,
                                  static_cast<u32>(count));
  // An encoding error or an offset past the end leaves the destination's old text in place.
  if (!part) {
    TOVA_WARN(log::kRuntime, "string_substr_bytes: {}", part.error());
  } else if (*part) {
    store(call, dst, std::move(**part));
  }
  return Continue{};
}

constexpr Call kRows[] = {
    {3, "string_not_equal", pops_all<2, string_not_equal>},
    {4, "strcatf_string", pops_all<2, strcatf_string>},
    {5, "strgetcf", pops_all<3, strgetcf>},
    {6, "string_alloc", pops_or<string_alloc, 0>},
    {7, "strcpyf_string", pops_all<3, strcpyf_string>},
    {9, "wsprint", takes_itself<10, wsprint, WhenShort::BlocksUntouched>},
    {12, "strlen", takes_itself<8, strlen>},
    {18, "strreplace_string", pops_all<3, strreplace_string>},
    {21, "strlenf", pops_or<strlenf, kEmptyString>},
    {119, "string_substr_bytes", pops_all<4, string_substr_bytes>, Dialect::Newer},
};

}  // namespace

const CallTable kStringCalls = table_of<call_group::kService, kRows>;

}  // namespace tova

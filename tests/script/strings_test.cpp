// String operands and the script's two formatters.
#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "script/text_format.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using namespace std::string_view_literals;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

struct Strings : testing::Test {
  StringOperands in(TextLanguage language = TextLanguage::Jp) { return {bank, assets, language}; }
  // The first text gets handle 0x10000000, which is slot 0 with the bank bit set.
  i32 banked(std::string text) { return bank.add_runtime_string(std::move(text)).value(); }

  StringBank bank;
  CoreAssets assets;
};

TEST_F(Strings, TheBankBitIsTestedBeforeTheSign) {
  banked("a name");
  // 0x90000000 has both the sign bit and the bank bit and still finds slot 0; 0x80000000 has the
  // sign alone and resolves to nothing.
  EXPECT_EQ(in().resolve_string(0x90000000), "a name");
  EXPECT_EQ(in().resolve_resource_name(0x10000000), "a name");
  EXPECT_EQ(in().resolve_resource_name(0x0FFFFFFF), "");
  EXPECT_EQ(in().resolve_string(0x10000001), std::nullopt);
  EXPECT_EQ(in().resolve_string(0x80000000), std::nullopt);
}

// A script that overfills the bank in a loop is told once, and again only after a text has fitted.
TEST_F(Strings, TheBanksLimitIsWarnedOfOnceUntilATextFits) {
  const LogCapture log("warn");
  const u32 past_the_last_slot = kBankHandleBit | StringBank::kMaxStrings;
  const std::string too_long(StringBank::kMaxStringBytes + 1, 'x');
  // Both kinds of refusal, for the slot and for the length, share a single warning.
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(bank.set_string_slot(past_the_last_slot, "a"));
    EXPECT_FALSE(bank.set_string_slot(kBankHandleBit, too_long));
  }
  EXPECT_EQ(log.count("string bank limit reached"), 1);
  EXPECT_TRUE(bank.set_string_slot(kBankHandleBit, "fits"));
  EXPECT_FALSE(bank.set_string_slot(past_the_last_slot, "a"));
  EXPECT_EQ(log.count("string bank limit reached"), 2);
  EXPECT_EQ(*bank.find(kBankHandleBit), "fits");
}

TEST_F(Strings, OnlyAWideTableHasLanguageVariants) {
  const struct {
    const char* entry;
    TextLanguage language;
    const char* expected;
  } kCases[] = {
      {"A※B※C※D", TextLanguage::Jp, "A"}, {"A※B※C※D", TextLanguage::Cn, "B"},
      {"A※B※C※D", TextLanguage::Tc, "C"}, {"A※B", TextLanguage::Cn, "B"},
      {"A※B", TextLanguage::Tc, "A※B"},   {"A", TextLanguage::Cn, "A"},
  };
  assets.text_utf16 = true;
  for (const auto& [entry, language, expected] : kCases) {
    // Four bytes come before the text at offset 0. An entry without a part for the language is
    // given whole: Tc wants the third part, and "A※B" has only two.
    assets.text_dat = ByteWriter().zeros(4).append(encode_utf16(entry)).take();
    EXPECT_EQ(in(language).resolve_string(0), expected) << entry;
  }
  // Assigning the whole struct also puts `text_utf16` back to its default, and in a narrow table ※
  // is an ordinary character.
  assets = {.text_dat = bytes_of("....A※B"), .encoding = TextEncoding::Utf8};
  EXPECT_EQ(in().resolve_string(0), "A※B");
}

TEST_F(Strings, AResourceNameIsTheFirstValidCandidate) {
  const struct {
    std::string_view file_dat, text_dat;
    std::optional<std::string> expected;
  } kCases[] = {
      {"_raw\0...record.vrx"sv, "_id..text"sv, "record.vrx"},
      {"_raw\0...$record"sv, "_id..text"sv, "raw"},
      {"_\0\0raw\0.a*"sv, "_id..text"sv, "raw"},
      {"_ id bg\0a__3I"sv, "_id..text"sv, "bg"},
      {""sv, "_id..text"sv, "text"},
      {""sv, "_id\0.two words"sv, "id"},
      {""sv, "_id..two words"sv, std::nullopt},
  };
  assets.file_record_start = 0;
  assets.file_record_size = 8;
  // Operand 1 gives four candidates, in this order: file record 1 at byte 8, `file_dat` from byte
  // 1, `text_dat` from byte 4 + 1 = 5, and `text_dat` from byte 1. The first row's "record.vrx" is
  // valid and wins; the second row's "$record" is not, so "raw" is taken.
  for (const auto& [file_dat, text_dat, expected] : kCases) {
    assets.file_dat = bytes_of(file_dat);
    assets.text_dat = bytes_of(text_dat);
    EXPECT_EQ(in().resolve_resource_name(1), expected) << file_dat << text_dat;
  }
  EXPECT_EQ(in().resolve_string(1), "two words");
}

TEST_F(Strings, WsprintKeepsWhatItDoesNotKnow) {
  // A banked text is parsed when a number is wanted: %d gives 26 and %x gives 1a, while %D shows
  // the handle itself, 0x10000000 in decimal.
  const i32 number = banked(" 26 ");
  const struct {
    const char* format;
    std::vector<i32> values;
    const char* expected;
  } kCases[] = {
      {"%5d|%05i|%d", {42, -42}, "   42|-0042|0"},
      {"%9x|%X", {-1, 255}, "ffffffff|FF"},
      {"%d %x %D [%9s]", {number, number, number, number}, "26 1a 268435456 [ 26 ]"},
      {"%s", {12345}, "12345"},
      {"%03q%あ%d", {1, 2, 3}, "%03q%あ3"},
      {"%7%%d 100%", {1}, "%1 100%"},
  };
  for (const auto& [format, values, expected] : kCases) {
    // An unknown specifier is kept but still uses up its value, which is why the %d after two of
    // them prints 3.
    EXPECT_EQ(format_wsprint(format, values, in()), expected);
  }
  EXPECT_EQ(format_wsprint("%99999999999d", {}, in()).size(), 65535U);
}

TEST_F(Strings, TheDebugFormatterDropsWhatItDoesNotKnow) {
  const i32 values[] = {42, 42, 255, banked("text"), -5};
  // Here %q uses up no value, so %2x gets the 255, and it pads to eight digits in spite of its
  // width.
  EXPECT_EQ(format_script_text("%05d|%5D|%q%2x|%t|%f|%", values, in()),
            "00042|   42|000000FF|text||");
  EXPECT_EQ(format_script_text("a%9999d b", values, in()), "a");
  // The last character does not fit and is left out whole, not cut in the middle.
  EXPECT_EQ(format_script_text(std::string(2046, '.') + "あ", values, in()).size(), 2046U);
}

}  // namespace
}  // namespace tova::test

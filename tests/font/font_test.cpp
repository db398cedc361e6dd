/*
 * Checks text drawing from bitmap and TrueType fonts, along with markup stripping, line wrapping
 * and the alpha blending of rows and pictures. Most of the bitmap tests start from one tiny font
 * whose letter has so few inked pixels that whole pictures can be written out as expected strings.
 * Parsers are also given broken input and must then leave the registry as it was. The blend test
 * needs no stored results: it compares the row routine with the single pixel routine on
 * pseudo-random data from a fixed seed.
 */
#include <random>

#include "font/blend.h"
#include "font/built_in_face.h"
#include "font/markup.h"
#include "font/native_font.h"
#include "font/text_block.h"
#include "font/tokens.h"
#include "font/truetype_face.h"
#include "support/font_files.h"
#include "support/log_capture.h"
#include "support/results.h"
#include "support/temp_folder.h"

namespace tova::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Text without an effect has no blue in it, so any blue in a picture comes from the effect.
constexpr TextStyle kRedOnBlue{8, 0x00FF0000, 0x000000FF};

// Builds a new registry on each call, so a test may change its own without touching another's. The
// check is an EXPECT because a gtest ASSERT can't be used in a function that returns a value.
FontRegistry tiny_registry(FontMode mode = FontMode::Standard) {
  FontRegistry fonts;
  fonts.font_mode = mode;
  EXPECT_OK(parse_native_font(fonts, "tiny", tiny_font(), TextEncoding::ShiftJis));
  set_font_type(fonts, FontRegistry::kNativeFontType);
  return fonts;
}

// The top left corner: "R" is red, "b" blue, "+" a mixture and "." transparent.
std::string sketch(const RgbaImage& image, u32 width, u32 height) {
  std::string rows;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const u8* const pixel = image.pixel(x, y);
      // The order of the checks matters: transparency comes first, then a lack of blue counts as
      // red whatever the alpha. Half-transparent red is therefore "R" too, and "+" needs both
      // colours.
      rows += pixel[3] == 0 ? '.' : pixel[2] == 0 ? 'R' : pixel[0] == 0 ? 'b' : '+';
    }
    rows += '|';
  }
  return rows;
}

TEST(NativeFont, DrawsTheStoredGlyphAndScalesIt) {
  const FontRegistry fonts = tiny_registry();
  EXPECT_EQ(measure_text(fonts, 8, "A"), (TextExtent{4, 8}));
  EXPECT_EQ(measure_text(fonts, 8, "A A\r\n\u3000"), (TextExtent{12, 24}));
  // Half of 10 is 5, which Standard mode widens to 8; MultiSize mode keeps the 5.
  EXPECT_EQ(measure_text(fonts, 10, "A").width, 8u) << "5 is rounded up to a multiple of 4";
  EXPECT_EQ(measure_text(tiny_registry(FontMode::MultiSize), 10, "A").width, 5u);
  const TextImage image = rasterize_text_or_blank(fonts, kRedOnBlue, "A");
  // The 4 by 8 cell gains a border of one pixel on each side, even with no effect set, so the
  // cell's pixel (0, 0) lands on (1, 1).
  EXPECT_EQ(std::pair(image.width, image.height), std::pair(6u, 10u));
  for (u32 y = 0; y < image.height; ++y) {
    for (u32 x = 0; x < image.width; ++x) {
      const bool full = (x == 1 && y == 1) || (x == 4 && y == 2);
      // Read as a little-endian word, alpha is the top byte and red the lowest. The half-covered
      // pixel keeps its red at 0xFF and only its alpha drops to 0x7F, so colour is not multiplied
      // by alpha.
      const u32 expected = full ? 0xFF0000FF : x == 2 && y == 1 ? 0x7F0000FF : 0;
      EXPECT_EQ(load_le<u32>(image.pixel(x, y)), expected) << x << ", " << y;
    }
  }
  // Doubling samples at half steps, and what lies past the right or lower edge counts as 0: 48 is
  // midway between 64 and 32, the 16 after 32 is midway to 0, and the second row is half of the
  // first.
  EXPECT_THAT(*resample_font_bitmap(Bytes{64, 32}, 2, 1, 4, 2),
              ElementsAre(64, 48, 32, 16, 32, 24, 16, 8));
}

TEST(NativeFont, DrawsEachEffect) {
  // Effect 1 puts blue on the four direct neighbours of each inked pixel, and 2 puts it one step
  // down and right. Effect 3 exists only in MultiSize mode, where the border is two steps wide and
  // moves the letter to (2, 2). A number past the mode's last effect draws nothing, not even the
  // letter.
  const std::tuple<FontMode, u16, std::string> cases[] = {
      {FontMode::Standard, 0, "......|.RR...|....R.|......|"},
      {FontMode::Standard, 1, ".bb...|bR+bb.|.bbbRb|....b.|"},
      {FontMode::Standard, 2, "......|.RR...|..bbR.|.....b|"},
      {FontMode::Standard, 3, "......|......|......|......|"},
      {FontMode::MultiSize, 3, "..bb..|.bbbbb|bbR+bb|.bbbbR|"},
      {FontMode::MultiSize, 4, "......|......|......|......|"},
  };
  for (const auto& [mode, effect, expected] : cases) {
    FontRegistry fonts = tiny_registry(mode);
    fonts.effect = effect;
    EXPECT_EQ(sketch(rasterize_text_or_blank(fonts, kRedOnBlue, "A"), 6, 4), expected) << effect;
  }
}

TEST(NativeFont, ADamagedFileLeavesTheRegistryAlone) {
  // Each case overwrites one 32-bit little-endian word in a fresh copy of the font, so only that
  // field is wrong. The offsets depend on the layout that tiny_font() writes and must move with
  // it.
  const std::tuple<size_t, u32, std::string> cases[] = {
      {128, 262, "table has an invalid size"}, {260, 290, "header is outside"},
      {284, 12, "coverage is outside"},        {268, 0, "zero height"},
      {264, 5, "invalid row stride"},          {296, 0, "nonpositive cell height"},
  };
  FontRegistry fonts = tiny_registry();
  const FontRegistry before = fonts;
  for (const auto& [offset, value, message] : cases) {
    Bytes file = tiny_font();
    store_le(&file[offset], value);
    EXPECT_THAT(error_of(parse_native_font(fonts, "bad", file, TextEncoding::Gbk)),
                HasSubstr(message));
  }
  EXPECT_FALSE(parse_native_font(fonts, "short", Bytes(187), TextEncoding::Gbk));
  EXPECT_FALSE(parse_extended_font(fonts, ByteSpan(tiny_strip()).first(100)));
  EXPECT_FALSE(parse_external_font(fonts, tiny_font()));
  // One comparison covers all the attempts above, since they were all made on the same registry.
  EXPECT_TRUE(fonts == before);
}

TEST(NativeFont, IsChosenBySizeInTheNewerDialect) {
  FontRegistry fonts = tiny_registry(FontMode::MultiSize);
  // Two entries share the cell height 24, and the name "b" comes twice with different heights.
  for (const auto& [name, cell] : {std::pair{"a", 24u}, {"b", 16u}, {"c", 24u}, {"b", 40u}}) {
    ASSERT_OK(parse_native_font(fonts, name, tiny_font(cell), TextEncoding::ShiftJis));
  }
  // Size 20 lies midway between 16 and 24 and gets the 24. Size 40 goes to "a", so the second "b"
  // has not brought in a cell of 40, and of the two fonts with 24 the earlier one wins.
  for (const auto& [size, name] : {std::pair{4, "tiny"}, {16, "b"}, {20, "a"}, {40, "a"}}) {
    EXPECT_EQ(select_font_entry(fonts, static_cast<u16>(size))->name(), name) << size;
  }
}

TEST(NativeFont, FindsTwoByteCharactersInPlainAndEscapedTexts) {
  // The glyph index is (lead byte - 0x80) * 255 + trail byte. The first character is 82 A0 in
  // Shift-JIS, giving 2 * 255 + 160 = 670; the second is D6 D0 in GBK, giving 86 * 255 + 208 =
  // 22138.
  const std::tuple<TextEncoding, u32, std::string> cases[] = {
      {TextEncoding::ShiftJis, 0x02 * 255 + 0xA0, "あ"},
      {TextEncoding::Gbk, 0x56 * 255 + 0xD0, "中"}};
  for (const auto& [encoding, index, character] : cases) {
    FontRegistry fonts = tiny_registry();
    ASSERT_OK(parse_native_font(fonts, "wide", tiny_font(8, index), encoding));
    EXPECT_EQ(measure_text(fonts, 8, character), (TextExtent{4, 8}));
    // The tag adds no width: two characters of 4 make 8.
    EXPECT_EQ(measure_text(fonts, 8, character + "<x>" + character), (TextExtent{8, 8}));
  }
}

TEST(TrueType, TakesOverATextThatTheBitmapFontCannotDraw) {
  const TextStyle style{24, 0x00FF0000, 0};
  const TextImage image = rasterize_text_or_blank(tiny_registry(), style, "A漢");
  // One character missing from the bitmap font moves the whole text to the TrueType face, "A"
  // included, so the picture equals that of a registry with no bitmap font.
  EXPECT_TRUE(image == rasterize_text_or_blank(FontRegistry{}, style, "A漢"));
  // Guards against both pictures being equal merely because they are blank.
  EXPECT_GT(std::ranges::count(sketch(image, image.width, image.height), 'R'), 100);
  EXPECT_EQ(measure_text(tiny_registry(FontMode::Localized), 24, "A<br>").height, 36u);
}

TEST(TrueType, TheTailsOfTheBuiltInFaceFitIntoItsLine) {
  constexpr u32 kSize = 100;
  const auto face = TrueTypeFace::built_in();
  for (const char32_t letter : {U'g', U'j', U'p', U'q', U'y'}) {
    const GlyphMetrics glyph = face->glyph_metrics(letter, kSize).value();
    // The glyph's top lies origin_y above the baseline, so ascent minus origin_y is its first row
    // within the line, and adding the height gives the row where it ends. The sum is done in
    // signed 64 bits so that a top above the line can't wrap around.
    const i64 bottom = static_cast<i64>(face->ascent(kSize)) - glyph.origin_y + glyph.height;
    EXPECT_LE(bottom, i64{kSize}) << static_cast<char>(letter);
  }
}

TEST(TrueType, AFaceWithNoHeightBetweenItsMetricsIsRefused) {
  const ByteSpan built_in = built_in_face_bytes();
  Bytes file(built_in.begin(), built_in.end());
  const auto big_endian = [&](size_t at) {
    return u32{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
  };
  // A TrueType file has a 12-byte header with the table count in the two bytes at 4, hence the
  // shift by 16, then 16-byte entries that hold a tag and, 8 bytes in, the table's offset.
  for (size_t entry = 12; entry < 12 + (big_endian(4) >> 16) * 16; entry += 16) {
    if (as_chars(ByteSpan(file)).substr(entry, 4) != "hhea") continue;
    const u32 hhea = big_endian(entry + 8);
    // Both metrics are signed 16-bit big-endian numbers, so clearing the high bytes leaves 100 and
    // 200. The descender then lies above the ascender and the height is 100 - 200 = -100.
    file[hhea + 5] = 100;  // the ascender, below
    file[hhea + 7] = 200;  // the descender
    file[hhea + 4] = file[hhea + 6] = 0;
  }
  FontRegistry fonts;
  const auto face = fonts.face;
  EXPECT_FALSE(parse_external_font(fonts, std::move(file)));
  EXPECT_EQ(fonts.face, face);
}

TEST(TrueType, FacesAreChosenByTheirFileNames) {
  const TempFolder game;
  // The files are empty, so nothing but their names can decide the choice.
  for (const char* name : {"serif.TTF", "sans_cn.ttf", "sans.ttf", "a.ttc"}) {
    game.write(Path("fonts") / name, "");
  }
  const auto resolver = AssetResolver::open(game.path(), TextEncoding::ShiftJis, TextLanguage::Jp);
  ASSERT_OK(resolver);
  const auto faces = collect_font_faces(*resolver, std::nullopt);
  const auto choice = [&](TextLanguage language, FaceStyle style) {
    return choose_fallback_face(faces, language, style)->filename();
  };
  EXPECT_EQ(choice(TextLanguage::Jp, FaceStyle::Any), "sans.ttf");
  EXPECT_EQ(choice(TextLanguage::Tc, FaceStyle::Sans), "sans_cn.ttf");
  // The style outweighs the language here: the serif face wins although another file carries the
  // "_cn" mark. Its upper-case extension is accepted as well.
  EXPECT_EQ(choice(TextLanguage::Cn, FaceStyle::Serif), "serif.TTF");
}

TEST(Escapes, DrawStripCellsOrFailWithAWarning) {
  FontRegistry fonts = tiny_registry();
  const LogCapture log("warn");
  // rasterize_text_or_blank turns a failure into a blank picture one pixel wide and a warning,
  // whereas render_native_text, used below, hands the error back.
  EXPECT_EQ(rasterize_text_or_blank(fonts, kRedOnBlue, "%0").width, 1u);
  EXPECT_TRUE(log.contains("without a loaded strip"));
  ASSERT_OK(parse_extended_font(fonts, tiny_strip()));
  EXPECT_EQ(sketch(rasterize_text_or_blank(fonts, kRedOnBlue, "%0"), 3, 3), "...|.RR|...|");
  for (const auto& [text, message] : {std::pair{"%2", "exceed its source"},
                                      {"A%", "unterminated native extended"},
                                      {"<abc", "unterminated native font tag"}}) {
    EXPECT_THAT(error_of(render_native_text(fonts, kRedOnBlue, text)), HasSubstr(message));
  }
  fonts.font_mode = FontMode::MultiSize;
  // In this mode the escape takes two digits, where "%0" above took one.
  EXPECT_EQ(sketch(rasterize_text_or_blank(fonts, kRedOnBlue, "%99"), 3, 3), "...|.RR|.RR|");
  EXPECT_THAT(prepare_native_text(fonts.font_mode, "%12\\<<b>x"),
              ElementsAre(TextUnit{"%12"}, TextUnit{"\\<"}, TextUnit{"<b>", false}, TextUnit{"x"}));
}

TEST(Markup, IsStrippedAndALeadingTagGivesTheSize) {
  // A size of 0 is raised to 1, while 70000 gives no size though its tag is still removed. A size
  // tag after other text is dropped without effect. Only the lower-case "<br>" becomes a line
  // break, and "<d1x>" stays because its number is malformed.
  const std::pair<std::string, StrippedText> cases[] = {
      {"<s+30>Hi", {"Hi", 30}},
      {"<font face=x,size=18>Hi</font>", {"Hi", 18}},
      {"<size=0>A", {"A", 1}},
      {"<size=70000>A", {"A", {}}},
      {"a<size=24><br><BR><d12>b</d><d1x>", {"a\n<BR>b<d1x>", {}}},
      {"1 < 2", {"1 < 2", {}}},
  };
  for (const auto& [raw, stripped] : cases) EXPECT_EQ(strip_text_markup(raw), stripped) << raw;
}

TEST(TextBlock, WrapsByUnitAndHoldsAllOfItsLastLine) {
  const FontRegistry fonts = tiny_registry();
  // A width of 12 holds three letters of 4. The tag takes no room, so the first line keeps it and
  // a third letter.
  const MeasuredBlock wrapped = measure_text_block(fonts, 8, "AA<b>AA\n\nA", 12);
  EXPECT_THAT(wrapped.lines, ElementsAre("AA<b>A", "A", "", "A"));
  EXPECT_EQ(wrapped.height, 4 * 8 + 3 * 4u);
  const TextBlock block = render_text_to_rgba(fonts, kRedOnBlue, wrapped.lines, wrapped);
  // Three letters give four offsets: their starts and the end of the last. Tags and line breaks
  // are not counted as units, so the fourth line starts at unit 3 + 1 + 0 = 4.
  EXPECT_THAT(block.lines[0].unit_offsets, ElementsAre(0, 4, 8, 12));
  EXPECT_EQ(block.lines[3].first_unit, 4u);
  EXPECT_EQ(block.lines[3].top, 40u);
  // The last line's top of 40 plus the 10 rows of a letter with its border.
  EXPECT_GE(block.height, 50u);
  ASSERT_GE(block.width, 13u) << "the effect's border of the widest line";
  // The third letter starts at 8 and has ink in its column 3, row 1; the border of one pixel moves
  // that to (12, 2).
  EXPECT_NE(block.pixel(12, 2)[3], 0) << "the last column of the third A";
  // A block of 2^20 by 2^20 pixels is not allocated; a picture one pixel wide comes back instead.
  EXPECT_EQ(render_text_to_rgba(fonts, kRedOnBlue, wrapped.lines, {1 << 20, 1 << 20}).width, 1u);
}

// Every source alpha over every target alpha, in rows whose clear stretches begin and end at every
// place a stretch of four can, and a clipped picture: the same bytes as a pixel at a time.
TEST(Blend, ARowIsBlendedAsItsPixelsAreOneByOne) {
  std::mt19937 random(7);
  const auto pixel = [&](u32 alpha) {
    return std::array<u8, 4>{static_cast<u8>(random()), static_cast<u8>(random()),
                             static_cast<u8>(random()), static_cast<u8>(alpha)};
  };
  for (u32 behind = 0; behind < 256; ++behind) {
    std::vector<std::array<u8, 4>> source, target;
    for (u32 alpha = 0; alpha < 256; ++alpha) {
      // Gaps of 0 to 10 clear pixels come before the source pixels, so clear stretches start and
      // end at shifting positions.
      for (u32 clear = 0; clear < alpha % 11; ++clear) source.push_back(pixel(0));
      source.push_back(pixel(alpha));
    }
    for (size_t i = 0; i < source.size(); ++i) target.push_back(pixel(behind));
    auto expected = target;
    for (size_t i = 0; i < source.size(); ++i) {
      blend_pixel_over(expected[i].data(), source[i].data(), source[i][3]);
    }
    // Starting 0, 1 or 3 pixels in shifts how the row falls into groups of four. The skipped
    // pixels are copied from the expected row so that the whole rows can still be compared.
    for (const size_t skipped : {0, 1, 3}) {
      auto blended = target;
      std::copy_n(expected.begin(), skipped, blended.begin());
      blend_row_over(blended[skipped].data(), source[skipped].data(), source.size() - skipped);
      ASSERT_EQ(blended, expected) << behind << " " << skipped;
    }
  }

  const auto image = [&](u32 width, u32 height) {
    Bytes pixels;
    for (u32 i = 0; i < width * height; ++i) {
      // Alpha is 0, 127 or 254, so clear, half and nearly opaque pixels are mixed.
      for (const u8 byte : pixel(random() % 3 * 127)) pixels.push_back(byte);
    }
    return RgbaImage{width, height, SharedPixels(std::move(pixels))};
  };
  const RgbaImage mark = image(9, 7);
  const RgbaImage target = image(20, 10);
  RgbaImage whole = target, clipped = target;
  blend_rgba_over(whole, mark, -2, 6);
  // The mark reaches columns 0 to 6 from row 6 down. The clip keeps columns 1 to 4 from row 7, its
  // right edge being exclusive, and its bottom of 30 lies beyond the picture's 10 rows.
  blend_rgba_over(clipped, mark, -2, 6, {1, 7, 5, 30});
  for (u32 y = 0; y < target.height; ++y) {
    for (u32 x = 0; x < target.width; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 7;
      // Inside the clip the result must equal the unclipped drawing; elsewhere it must equal the
      // untouched target, which also requires that drawing into the copies left the target's own
      // pixels alone.
      const RgbaImage& like = inside ? whole : target;
      EXPECT_TRUE(std::equal(clipped.pixel(x, y), clipped.pixel(x, y) + 4, like.pixel(x, y)))
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tova::test

#include "gfx/compositor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "base/simd_target.h"
#include "gfx/pictures.h"
#include "gfx/pixel.h"
#include "gfx/quad.h"
#include "gfx/scanline.h"

namespace tova::test {
namespace {

// The plain formula that the vector loops must match byte for byte.
u8 blend_pixel(u32 mode, float d, float s, float source_alpha) {
  const float a = source_alpha / 255;
  const float over = s * a + d * (1 - a);
  const float by_mode[] = {over,
                           over,
                           s * a + d,
                           s * d / 255,
                           d * d / 255,
                           s * d / 255,
                           (1 - d / 255) * s + d,
                           std::min(s, d),
                           std::max(s, d),
                           s + d,
                           d - s,
                           s,
                           over};
  return static_cast<u8>(std::clamp(std::round(by_mode[mode]), 0.0f, 255.0f));
}

Bytes blend_plainly(const RgbaImage& dst, const RgbaImage& src, BlendStyle style) {
  const bool window = style.target == PixelTarget::Window;
  Bytes out;
  for (size_t x = 0; x < dst.width; ++x) {
    const u8* const t = src.pixel(x, 0);
    const ColorF& k = style.tint;
    std::array<float, 4> s = {t[0] * k.r, t[1] * k.g, t[2] * k.b, t[3] * k.a};
    if (window) s = {std::trunc(s[2]), std::trunc(s[1]), std::trunc(s[0]), std::trunc(s[3])};
    for (size_t c = 0; c < 4; ++c) {
      out.push_back(blend_pixel(style.mode, dst.pixel(x, 0)[c], s[c], s[3]));
    }
    if (style.target != PixelTarget::KeepAlpha) out.back() = window ? 0 : 255;
  }
  return out;
}

TEST(Compositor, EveryInstructionSetBlendsLikeThePlainFormula) {
  constexpr u32 kLength = 1503;
  std::mt19937 random(1);
  const RgbaImage src = painted(kLength, 1, [&](u32 x, u32) {
    const auto pixel = static_cast<u32>(random());
    return x < 70 ? pixel | kAlphaBits : x < 140 ? pixel & ~kAlphaBits : pixel;
  });
  for (const auto simd : simd::targets_to_compare()) {
    simd::limit_targets_for_test(simd);
    for (const auto target : {PixelTarget::Opaque, PixelTarget::KeepAlpha, PixelTarget::Window}) {
      const RgbaImage dst = painted(kLength, 1, [&](u32, u32) {
        const auto pixel = static_cast<u32>(random());
        if (target == PixelTarget::Window) return pixel & ~kAlphaBits;
        return target == PixelTarget::Opaque ? pixel | kAlphaBits : pixel;
      });
      for (u32 mode = 0; mode <= 12; ++mode) {
        for (const ColorF tint : {ColorF{}, ColorF{0.5f, 0.9f, 0.2f, 0.7f}}) {
          Bytes fast(dst.pixels.view().begin(), dst.pixels.view().end());
          blend_row(fast.data(), src.pixels.data(), kLength, {mode, tint, target});
          ASSERT_EQ(fast, blend_plainly(dst, src, {mode, tint, target}))
              << hwy::TargetName(simd) << " mode " << mode;
        }
      }
    }
  }
  simd::limit_targets_for_test(0);
}

// Walks every source level, destination level and alpha, with each channel at another of them,
// through the normal blend at `tint` on every instruction set.
void blend_every_level_like_the_plain_formula(PixelTarget target, ColorF tint) {
  // Each target's own kind of destination: opaque, any alpha, or none.
  const u32 alpha_of = target == PixelTarget::Opaque ? 255 : 0;
  const RgbaImage dst = painted(256, 1, [&](u32 x, u32) {
    return pack_pixel(x, 255 - x, x ^ 0x5A, target == PixelTarget::KeepAlpha ? x : alpha_of);
  });
  for (const auto simd : simd::targets_to_compare()) {
    simd::limit_targets_for_test(simd);
    for (u32 alpha = 0; alpha < 256; ++alpha) {
      const RgbaImage src =
          painted(256, 1, [&](u32 x, u32) { return pack_pixel(255 - x, x ^ 0xA5, x, alpha); });
      Bytes fast(dst.pixels.view().begin(), dst.pixels.view().end());
      blend_row(fast.data(), src.pixels.data(), 256, {draw_mode::kNormal, tint, target});
      ASSERT_EQ(fast, blend_plainly(dst, src, {draw_mode::kNormal, tint, target}))
          << hwy::TargetName(simd) << " alpha " << alpha << " opacity " << tint.a;
    }
  }
  simd::limit_targets_for_test(0);
}

// The untinted normal blend is done in whole numbers, whatever the target.
TEST(Compositor, WholeNumbersBlendEveryLevelAtEveryOpacityLikeThePlainFormula) {
  for (const auto target : {PixelTarget::Opaque, PixelTarget::KeepAlpha, PixelTarget::Window}) {
    blend_every_level_like_the_plain_formula(target, {});
  }
}

// So is a faded one drawn into a window, at every opacity that a sprite can have and at others
// that fades pass through, where the faded alpha lands on a whole level and just beside one.
TEST(Compositor, FadedSourcesBlendIntoAWindowInWholeNumbersLikeThePlainFormula) {
  std::vector<float> opacities = {0.0f, 1e-7f, 0.3333333f, 0.5000001f, 0.99999994f};
  for (u32 level = 1; level < 256; ++level) opacities.push_back(static_cast<float>(level) / 255);
  for (const float opacity : opacities) {
    blend_every_level_like_the_plain_formula(PixelTarget::Window, {1, 1, 1, opacity});
  }
}

RgbaImage in_window(const SceneFrame& frame, PixelSize size) {
  const size_t pitch = size.width + 3;
  std::vector<u32> words(pitch * size.height, 0xABCDEF);
  const WindowBuffer window{words.data(), size, pitch};
  draw_frame_to_window(frame, window, {});
  EXPECT_EQ(words[size.width], 0xABCDEFu) << "wrote between rows";
  return window_image(window);
}

RgbaImage coordinates(u32 width, u32 height) {
  return painted(width, height, [](u32 x, u32 y) { return kAlphaBits | x << 16 | y << 8; });
}

TEST(Compositor, FractionalEdgesCoverWholePixelsAndSampleTheNearestTexel) {
  SceneFrame frame{.clear_color = {1, 1, 1}, .width = 4, .height = 1};
  SpriteDraw& draw = add_layer(frame, coordinates(4, 1));
  draw.dst = {0.5f, 0, 2, 1};
  draw.src_px = {0, 0, 2, 1};
  const RgbaImage image = rasterize_frame(frame, false);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(texel(image, x, 0)[kRed], x < 3 ? x : 255);
  EXPECT_EQ(in_window(frame, {4, 1}), image);
}

TEST(Compositor, AQuarterTurnIsClockwiseAboutTheCentre) {
  SceneFrame frame{.clear_color = {1, 1, 1}, .width = 8, .height = 8};
  SpriteDraw& draw = add_layer(frame, coordinates(8, 4));
  draw.dst.y = 2;
  draw.rotation.z = 128;
  const RgbaImage image = in_window(frame, {16, 16});
  for (int i = 0; i < 64; ++i) {
    const int x = i % 8, y = i / 8;
    const Texel expected = x >= 2 && x < 6 ? Texel{y, 5 - x, 0, 255} : Texel{255, 255, 255, 255};
    EXPECT_EQ(texel(image, 2 * x, 2 * y + 1), expected) << x << "," << y;
  }
}

TEST(Compositor, TheRasterLayerWavesOnlyWhatLiesBelowIt) {
  SceneFrame frame{.raster_layer = RasterLayer{5, {0, 1, 0}}, .width = 100, .height = 40};
  add_layer(frame, coordinates(100, 40));
  add_layer(frame, *solid_image(2, 2, 0xFF0000FF)).prio = 6;
  const RgbaImage image = rasterize_frame(frame, false);
  for (int y = 0; y < 40; ++y) {
    EXPECT_NEAR(texel(image, 50, y)[kRed], 50 + 10 * wave_at((y + 0.5f) / 40, 0), 1);
  }
  EXPECT_NEAR(wave_at(0.25f, 0), 1, 1e-3);
  EXPECT_EQ(texel(image, 1, 1), (Texel{0, 0, 255, 255}));
  EXPECT_EQ(rasterize_frame(capture_scene_texture(frame), false), image);
}

TEST(Compositor, MagnifiedSpritesAreSmoothedWithoutTransparentColour) {
  SceneFrame frame{.width = 2, .height = 1};
  add_layer(frame, painted(2, 1, [](u32 x, u32) { return x ? 0x0000FF00 : 0xFFFF0000; })).smooth =
      true;
  const RgbaImage image = in_window(frame, {4, 1});
  const int reds[] = {255, 191, 64, 0};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(texel(image, x, 0), (Texel{reds[x], 0, 0, 255}));
}

// Columns close enough together are fetched by a shuffle, others by a gather, prepared or not.
TEST(Compositor, EveryInstructionSetPicksTheNearestTexelsLikeAPlainCopy) {
  constexpr u32 kWidth = 300;
  constexpr size_t kCount = 400;
  std::mt19937 random(4);
  const RgbaImage texture = painted(kWidth, 1, [&](u32, u32) { return random(); });
  std::vector<i32> columns;
  i32 at = 0;
  for (size_t i = 0; i < kCount + kRowPadding; ++i) {
    // Runs of slow steps, as magnification gives, between jumps; the last columns are the edge.
    at = std::min<i32>(at + (i % 97 < 80 ? static_cast<i32>(random() % 2) : 9), kWidth - 1);
    columns.push_back(at);
  }
  std::vector<u32> expected(kCount);
  pick_pixels(expected.data(), texture.pixel(0, 0), {columns.data(), kCount});
  for (const auto simd : simd::targets_to_compare()) {
    simd::limit_targets_for_test(simd);
    for (const bool prepared : {false, true}) {
      ColumnTaps taps{.first = columns};
      if (prepared) prepare_nearest_columns(taps, kCount, kWidth);
      std::vector<u32> out(kCount + kRowPadding);
      pick_texels(out.data(), texture.pixel(0, 0), taps, kCount);
      out.resize(kCount);
      ASSERT_EQ(out, expected) << hwy::TargetName(simd) << (prepared ? " prepared" : "");
    }
  }
  simd::limit_targets_for_test(0);
}

// The bilinear sample of one pixel, tap by tap in the order of the vector loops.
u32 sample_plainly(const u8* upper, const u8* lower, float lower_weight, i32 first, i32 second,
                   float right) {
  const float left = 1 - right;
  const std::pair<const u8*, float> taps[] = {{upper + first * 4, left * (1 - lower_weight)},
                                              {upper + second * 4, right * (1 - lower_weight)},
                                              {lower + first * 4, left * lower_weight},
                                              {lower + second * 4, right * lower_weight}};
  std::array<float, 4> sum{};
  for (const auto& [texel, weight] : taps) {
    const float w = weight * texel[kAlpha];
    for (size_t c = 0; c < 3; ++c) sum[c] = sum[c] + w * texel[c];
    sum[kAlpha] = sum[kAlpha] + w;
  }
  const float gain = 1 / std::max(sum[kAlpha], kNearZero);
  const auto level = [](float value) { return static_cast<u32>(std::floor(value + 0.49999997f)); };
  return pack_pixel(level(sum[0] * gain) & 0xFF, level(sum[1] * gain) & 0xFF,
                    level(sum[2] * gain) & 0xFF, level(sum[kAlpha]) & 0xFF);
}

// Columns close enough together are fetched by shuffles, others by gathers: both read the same,
// for one row or for two sharing their texels, with columns prepared or not.
TEST(Compositor, EveryInstructionSetSamplesBilinearlyLikeThePlainFormula) {
  constexpr u32 kWidth = 300;
  constexpr size_t kCount = 400;
  std::mt19937 random(3);
  // The first columns are white, so that levels come out at their highest.
  const RgbaImage texture = painted(kWidth, 2, [&](u32 x, u32) {
    const auto pixel = static_cast<u32>(random());
    return x < 40 ? pixel | 0xFFFFFF : pixel;
  });
  ColumnTaps columns;
  i32 at = 0;
  for (size_t i = 0; i < kCount + kRowPadding; ++i) {
    // Runs of slow steps, as magnification gives, between jumps; the last columns are the edge.
    at = std::min<i32>(at + (i % 97 < 80 ? static_cast<i32>(random() % 2) : 9), kWidth - 2);
    columns.first.push_back(at);
    columns.second.push_back(random() % 5 ? at + 1 : at);
    columns.weight.push_back(static_cast<float>(random() % 1000) / 1000);
  }
  const std::array<float, kMaxSharedRows> lower_weights = {0.3f, 0.71f};
  std::array<std::vector<u32>, kMaxSharedRows> expected;
  for (size_t r = 0; r < kMaxSharedRows; ++r) {
    for (size_t i = 0; i < kCount; ++i) {
      expected[r].push_back(sample_plainly(texture.pixel(0, 0), texture.pixel(0, 1),
                                           lower_weights[r], columns.first[i], columns.second[i],
                                           columns.weight[i]));
    }
  }
  for (const auto simd : simd::targets_to_compare()) {
    simd::limit_targets_for_test(simd);
    for (const bool prepared : {false, true}) {
      ColumnTaps taps = columns;
      if (prepared) prepare_column_taps(taps, kCount, kWidth);
      for (size_t rows = 1; rows <= kMaxSharedRows; ++rows) {
        std::array<std::vector<u32>, kMaxSharedRows> out;
        std::array<u32*, kMaxSharedRows> into{};
        for (size_t r = 0; r < rows; ++r) {
          out[r].assign(kCount + kRowPadding, 0);
          into[r] = out[r].data();
        }
        sample_bilinear_rows({into.data(), rows}, {lower_weights.data(), rows}, 0, kCount,
                             texture.pixel(0, 0), texture.pixel(0, 1), taps);
        for (size_t r = 0; r < rows; ++r) {
          out[r].resize(kCount);
          ASSERT_EQ(out[r], expected[r])
              << hwy::TargetName(simd) << (prepared ? " prepared, " : " ") << rows << " rows";
        }
      }
    }
  }
  simd::limit_targets_for_test(0);
}

// Each window pixel of a smoothed, magnified sprite is the plain formula's sample at its centre,
// copied or blended, whichever rows the sampler takes together and wherever the sprite is
// transparent.
TEST(Compositor, SmoothedSpritesSampleEveryWindowPixelAtItsCentre) {
  constexpr u32 kWidth = 20;
  constexpr u32 kHeight = 12;
  std::mt19937 random(5);
  // A figure: transparent at its sides, and across two rows; an edge texel seen here and there.
  const RgbaImage texture = painted(kWidth, kHeight, [&](u32 x, u32 y) {
    const auto pixel = static_cast<u32>(random());
    const bool clear = x < 6 || x > 14 || y == 4 || y == 5;
    return clear && !(x == 2 && y == 8) && !(x == 19 && y == 1) ? pixel & ~kAlphaBits : pixel;
  });
  const std::array<int, 3> below = {51, 102, 153};
  SceneFrame frame{.clear_color = {0.2, 0.4, 0.6}, .width = kWidth, .height = kHeight};
  SpriteDraw& draw = add_layer(frame, texture);
  draw.smooth = true;
  draw.dst = {0, 0.25f, kWidth, kHeight - 1.5f};
  draw.src_px = {1, 0, kWidth - 1, kHeight};
  // The taps round a pixel's centre along one axis, within the source rectangle.
  const auto around = [](i32 pixel, float start, float length, i32 begin, i32 end) {
    const float fraction =
        std::clamp((static_cast<float>(pixel) + 0.5f - start) / length, 0.0f, 1.0f);
    const float centre =
        fraction * static_cast<float>(end - begin) + static_cast<float>(begin) - 0.5f;
    const float first = std::floor(centre);
    const auto in_source = [&](float texel) {
      return std::clamp(static_cast<i32>(texel), begin, end - 1);
    };
    return std::tuple{in_source(first), in_source(first + 1), centre - first};
  };
  for (const bool opaque : {true, false}) {
    draw.opaque = opaque;
    for (const PixelSize window : {PixelSize{30, 18}, PixelSize{40, 24}, PixelSize{60, 36},
                                   PixelSize{47, 29}, PixelSize{20, 37}, PixelSize{90, 13}}) {
      const RgbaImage image = in_window(frame, window);
      const QuadRect dst = draw.dst.scaled(
          {static_cast<float>(window.width) / kWidth, static_cast<float>(window.height) / kHeight});
      for (u32 y = static_cast<u32>(dst.y); y < std::ceil(dst.y + dst.h); ++y) {
        const auto [top, bottom, down] = around(y, dst.y, dst.h, 0, kHeight);
        for (u32 x = 0; x < window.width; ++x) {
          const auto [left, right, across] = around(x, dst.x, dst.w, 1, kWidth - 1);
          const u32 sample = sample_plainly(texture.pixel(0, top), texture.pixel(0, bottom), down,
                                            left, right, across);
          Texel expected{255, 255, 255, 255};
          for (size_t c = 0; c < 3; ++c) {
            const auto level = static_cast<float>(sample >> (8 * c) & 0xFF);
            expected[c] = opaque ? level
                                 : blend_pixel(draw_mode::kNormal, below[c], level,
                                               static_cast<float>(sample >> 24));
          }
          ASSERT_EQ(texel(image, x, y), expected)
              << window.width << "x" << window.height << " at " << x << "," << y << " " << opaque;
        }
      }
    }
  }
}

// The window's pixels as words, with a pattern where nothing was drawn.
std::vector<u32> drawn(const SceneFrame& frame, PixelSize size, const WindowRedraw& redraw = {}) {
  std::vector<u32> words(size_t{size.width} * size.height, 0xABCDEF);
  draw_frame_to_window(frame, {words.data(), size, size.width}, {}, redraw);
  return words;
}

// Drawing a part of a window, with or without samples kept from earlier frames, gives the pixels
// of the whole, and leaves the rest alone.
TEST(Compositor, APartOrKeptSamplesDrawAsTheWholeDoes) {
  SceneFrame frame = conversation_scene();
  for (const PixelSize size : {PixelSize{48, 27}, PixelSize{64, 36}, PixelSize{47, 31}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    SampledSprites kept;
    std::mt19937 random(7);
    const auto edge = [&](u32 side) { return static_cast<i32>(random() % (side + 3)) - 1; };
    for (int round = 0; round < 60; ++round) {
      // A changed line of text, a fading figure, and now and then a new place or new pixels.
      std::get<SpriteDraw>(frame.commands[1]).color.a = static_cast<float>(round % 7) / 6;
      if (round % 10 == 9) std::get<SpriteDraw>(frame.commands[1]).dst.x += 0.75f;
      if (round % 4 == 3) frame.textures[2].image = noise(28, 6, round);
      const std::vector<u32> whole = drawn(frame, size);
      PixelRect part{edge(size.width), edge(size.height), edge(size.width), edge(size.height)};
      if (round % 5 == 0) part = PixelRect::whole(size);
      const std::vector<u32> plain = drawn(frame, size, {part, nullptr});
      const std::vector<u32> from_kept = drawn(frame, size, {part, &kept});
      for (u32 y = 0; y < size.height; ++y) {
        for (u32 x = 0; x < size.width; ++x) {
          const size_t at = size_t{y} * size.width + x;
          const u32 expected =
              part.contains({static_cast<i32>(x), static_cast<i32>(y)}) ? whole[at] : 0xABCDEF;
          ASSERT_EQ(plain[at], expected) << x << "," << y << " in round " << round;
          ASSERT_EQ(from_kept[at], expected) << x << "," << y << " in round " << round;
        }
      }
    }
    EXPECT_GT(kept.bytes(), 0U);
  }
}

TEST(Compositor, KeepsTheSamplesOfSpritesStillDrawnAndOnlyThose) {
  SceneFrame frame = conversation_scene();
  constexpr PixelSize kSize{64, 36};
  SampledSprites kept;
  drawn(frame, kSize, {std::nullopt, &kept});
  const size_t all = kept.bytes();
  // Drawn twice over, a picture keeps the samples of its first place.
  frame.commands.push_back(frame.commands[1]);
  std::get<SpriteDraw>(frame.commands.back()).dst.x = 1;
  EXPECT_EQ(drawn(frame, kSize, {std::nullopt, &kept}), drawn(frame, kSize));
  EXPECT_EQ(kept.bytes(), all);
  // What lies outside the part drawn is still shown, and keeps its samples.
  EXPECT_EQ(drawn(frame, kSize, {PixelRect{0, 0, 1, 1}, &kept})[0], drawn(frame, kSize)[0]);
  EXPECT_EQ(kept.bytes(), all);
  frame.commands.erase(frame.commands.begin());
  drawn(frame, kSize, {PixelRect{}, &kept});
  EXPECT_LT(kept.bytes(), all);
  frame.commands.clear();
  drawn(frame, kSize, {PixelRect{}, &kept});
  EXPECT_EQ(kept.bytes(), 0U);
  // Unmagnified, nothing is smoothed or kept.
  drawn(conversation_scene(), {32, 18}, {std::nullopt, &kept});
  EXPECT_EQ(kept.bytes(), 0U);
}

TEST(Compositor, WildNumbersStayInsideTheBuffers) {
  const float reals[] = {NAN, INFINITY, -1e30f, 3e9f, -7.5f, 0, 1e-6f, 3, 20, 40};
  const i32 whole[] = {INT32_MIN, -5, 0, 2, 9, INT32_MAX};
  std::mt19937 random(2);
  const auto real = [&] { return reals[random() % std::size(reals)]; };
  const auto edge = [&] { return whole[random() % std::size(whole)]; };
  for (int i = 0; i < 3000; ++i) {
    SceneFrame frame{.width = 9, .height = 7};
    SpriteDraw& draw = add_layer(frame, noise(3, 3, 1));
    draw.dst = {real(), real(), real(), real()};
    draw.src_uv = {real(), real(), real(), real()};
    draw.src_px = {edge(), edge(), edge(), edge()};
    draw.smooth = true;
    if (i % 3 == 1) draw.rotation.z = real();
    if (i % 6 == 2) draw.fx = RasterWave{real(), real(), real()};
    in_window(frame, {19, 5});
  }
}

}  // namespace
}  // namespace tova::test

// What a frame draws again: the message window while a line is revealed, the mosaic, and a text
// block blended over a panel. Each beside the way that drew it all, or pixman, in the same run; the
// counters give the allocations a frame, and those of a megabyte or more.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "allocations.h"
#include "font/blend.h"
#include "font/text_block.h"
#include "gfx/pictures.h"
#include "gfx/resize.h"
#include "ui/message/panel.h"

namespace tova::test {
namespace {

// Three lines of ninety characters.
constexpr const char* kMessage =
    "駅前の古い喫茶店で、彼女は窓の外を見つめながら静かに話した。\n"
    "雨が上がったら、あの丘の上の展望台まで一緒に歩いてみないか。\n"
    "そこから見える町の灯りは、十年前と少しも変わっていないから。";

struct Allocations {
  size_t all = bench::allocations();
  size_t pictures = bench::picture_sized_allocations();
};

void count_allocations(benchmark::State& state, Allocations before) {
  const Allocations after;
  const auto average = [](size_t count) {
    return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
  };
  state.counters["allocations"] = average(after.all - before.all);
  state.counters["picture_allocations"] = average(after.pictures - before.pictures);
}

// The sample's window: the outlined message on the dark panel across the screen.
struct Window {
  Window() {
    fonts.effect = text_effect::kOutline;
    text.init_params.wrap_width = 1232;
    const TextStyle style{28, text.text_color, text.effect_color};
    const MeasuredBlock wrapped = measure_text_block(fonts, style.size, kMessage, 1232);
    layout =
        lay_out_panel(text, render_text_to_rgba(fonts, style, wrapped.lines, wrapped), fonts, 1280);
    // Six columns a frame, about as fast as the sample reveals, then the blinking wait mark.
    for (size_t line = 0; line < layout.text.lines.size(); ++line) {
      for (u32 width = 0; width <= layout.text.lines[line].unit_offsets.back(); width += 6) {
        keys.push_back({LineReveal{line, width}, {}, {}});
      }
    }
    for (u32 frame = 0; frame < 20; ++frame) keys.push_back({{}, {}, frame});
  }

  FontRegistry fonts;
  TextLayer text;
  TextLayout layout;
  std::vector<CompositionKey> keys;
};

// A composition a frame, the last held as the sprite and the frame hold it.
void message_window_revealing(benchmark::State& state, bool kept) {
  Window window;
  RgbaImage shown;
  size_t next = 0;
  const Allocations before;
  for (auto _ : state) {
    const CompositionKey& key = window.keys[next++ % window.keys.size()];
    shown = kept ? compose_panel(window.text, window.layout, key)
                 : compose_panel_afresh(window.text, window.layout, key);
  }
  count_allocations(state, before);
  state.counters["panel_kib"] = static_cast<double>(window.layout.panel.pixels.size()) / 1024;
}
BENCHMARK_CAPTURE(message_window_revealing, kept, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(message_window_revealing, afresh, false)->Unit(benchmark::kMicrosecond);

// A 1280 x 720 mosaic in blocks of 1 to 129, the last frame held as the engine holds it: in one
// pass into the picture of the frame before the last, or reduced and stretched into new pictures.
void mosaic(benchmark::State& state, bool one_pass) {
  const RgbaImage picture = noise(1280, 720, 1, kAlphaBits);
  RgbaImage shown, spare;
  u32 block = 0;
  const Allocations before;
  for (auto _ : state) {
    block = block % 129 + 1;
    const PixelSize reduced =
        PixelSize{picture.width / block, picture.height / block}.at_least_one();
    const float scale = 1 / static_cast<float>(block);
    if (one_pass) {
      reduce_and_restore_nearest(picture, reduced, scale, spare);
      std::swap(shown, spare);
    } else {
      shown = resize_image_nearest(resize_image_nearest(picture, reduced, scale),
                                   {picture.width, picture.height});
    }
  }
  count_allocations(state, before);
}
BENCHMARK_CAPTURE(mosaic, one_pass, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mosaic, two_resizes, false)->Unit(benchmark::kMicrosecond);

// The message's block over a panel of its size, the way the window draws it, a pixel at a time as
// before, and as pixman's OVER of the same pixels premultiplied.
enum class Blend { Rows, Pixels, Pixman };

void text_over_panel(benchmark::State& state, Blend how) {
  const Window window;
  const TextBlock& block = window.layout.text;
  RgbaImage panel = *solid_image(block.width, block.height, 0xB8141010);
  panel.pixels.edit();
  const size_t pixels = size_t{block.width} * block.height;
  if (how == Blend::Pixman) {
    const auto premultiplied = [&](const RgbaImage& image) {
      std::vector<u32> words(pixels);
      for (size_t i = 0; i < pixels; ++i) {
        const u8* p = image.pixels.data() + i * kBytesPerPixel;
        const auto scaled = [&](int channel) { return u32{p[channel]} * p[3] / 255; };
        words[i] = u32{p[3]} << 24 | scaled(0) << 16 | scaled(1) << 8 | scaled(2);
      }
      return words;
    };
    std::vector<u32> above = premultiplied(block), below = premultiplied(panel);
    const auto wrap = [&](std::vector<u32>& words) {
      return pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(block.width),
                                      static_cast<int>(block.height), words.data(),
                                      static_cast<int>(block.width * 4));
    };
    pixman_image_t* const source = wrap(above);
    pixman_image_t* const target = wrap(below);
    for (auto _ : state) {
      pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0,
                               static_cast<int>(block.width), static_cast<int>(block.height));
    }
    pixman_image_unref(source);
    pixman_image_unref(target);
  } else {
    for (auto _ : state) {
      if (how == Blend::Rows) {
        blend_rgba_over(panel, block, 0, 0);
        continue;
      }
      u8* to = panel.pixels.edit().data();
      for (const u8* from = block.pixels.data(); from < block.pixels.data() + pixels * 4;
           from += kBytesPerPixel, to += kBytesPerPixel) {
        blend_pixel_over(to, from, from[3]);
      }
    }
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK_CAPTURE(text_over_panel, rows, Blend::Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(text_over_panel, pixels, Blend::Pixels)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(text_over_panel, pixman, Blend::Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tova::test

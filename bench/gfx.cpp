// Composing 1280 x 720 scenes on one core, beside a plain copy and pixman's OVER, and the
// software presenter's frames beside pixman's composites of the same layers.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <ctime>

#include "gfx/blur.h"
#include "gfx/canvas.h"
#include "gfx/compositor.h"
#include "gfx/pictures.h"
#include "gfx/scene.h"
#include "gfx/scene_transition.h"
#include "platform/software_redraw.h"

namespace tova::test {
namespace {

constexpr u32 kWidth = 1280;
constexpr u32 kHeight = 720;

RgbaImage screen(u32 seed, u32 set_bits = kAlphaBits) {
  return noise(kWidth, kHeight, seed, set_bits);
}

// Times drawing the frames that `next` gives into a window.
template <typename Next>
void present(benchmark::State& state, Next next, PixelSize size = {kWidth, kHeight}) {
  std::vector<u32> words(size_t{size.width} * size.height);
  for (auto _ : state) draw_frame_to_window(next(), {words.data(), size, size.width}, {});
}

void plain_copy(benchmark::State& state) {
  const RgbaImage src = screen(1);
  Bytes dst(src.pixels.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(std::memcpy(dst.data(), src.pixels.data(), dst.size()));
}

// With `opacity` below 255, through a mask of that alpha, as a faded sprite is drawn.
void pixman_over(benchmark::State& state, u32 set_bits, u16 opacity) {
  RgbaImage src = screen(1, set_bits);
  RgbaImage dst = screen(2);
  const auto wrap = [](RgbaImage& image) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                    reinterpret_cast<u32*>(image.pixels.edit().data()), kWidth * 4);
  };
  pixman_image_t* const above = wrap(src);
  pixman_image_t* const below = wrap(dst);
  const pixman_color_t mask_color{0, 0, 0, static_cast<u16>(opacity * 0x101)};
  pixman_image_t* const mask =
      opacity < 255 ? pixman_image_create_solid_fill(&mask_color) : nullptr;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, above, mask, below, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(above);
  pixman_image_unref(below);
}

void layer(benchmark::State& state, u32 set_bits, u32 opacity) {
  const RgbaImage src = screen(1, set_bits);
  RgbaImage dst = screen(2);
  Canvas canvas(dst, PixelTarget::Window);
  SpriteDraw draw = whole_texture_draw(1, {kWidth, kHeight});
  draw.color.a = static_cast<float>(opacity) / 255;
  for (auto _ : state) canvas.draw(draw, src);
}

// A standing figure, with nothing at its sides when it is `slim`.
RgbaImage figure(bool slim) {
  std::mt19937 random(2);
  return painted(500, kHeight, [&](u32 x, u32) {
    const auto pixel = static_cast<u32>(random());
    return slim && (x < 125 || x >= 375) ? pixel & ~kAlphaBits : pixel;
  });
}

// A background, three standing figures and a message window, smoothed where magnified unless
// `nearest`.
void conversation(benchmark::State& state, PixelSize window, float tilt, bool slim = false,
                  bool nearest = false) {
  HoldBudget budget;
  SpriteStore store{budget};
  add_sprite(store, screen(1));
  for (const float x : {0.0f, 390.0f, 780.0f}) {
    find_sprite(store, add_sprite(store, figure(slim), {x, 0, 0}))->rotation.z = tilt;
  }
  add_sprite(store, noise(kWidth, 220, 3), {0, 500, 0});
  if (nearest) {
    for (auto& [handle, sprite] : store.sprites) sprite.draw_flag = false;
  }
  present(
      state, [&] { return update_scene(store, {}); }, window);
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration runs ours and then the yardstick, so that both meet the same load of a shared
// machine; the medians of the two, in the processor time of the thread, and their ratio are the
// figures to read.
template <typename Ours, typename Yardstick>
void beside(benchmark::State& state, Ours ours, Yardstick yardstick, const char* name) {
  std::vector<double> ours_ms, yardstick_ms;
  // The thread's own time, which a busy machine's other work does not count in.
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
  };
  const auto timed = [&](auto&& run, std::vector<double>& into) {
    const double start = now();
    run();
    into.push_back(now() - start);
  };
  for (auto _ : state) {
    timed(ours, ours_ms);
    timed(yardstick, yardstick_ms);
  }
  state.counters["ms"] = median(ours_ms);
  state.counters[fmt::format("{}_ms", name)] = median(yardstick_ms);
  state.counters[fmt::format("times_{}", name)] = median(ours_ms) / median(yardstick_ms);
}

// The conversation's layers as pixman draws them into a window: the background copied, the
// others laid over it, each magnified by `filter`.
class PixmanConversation {
 public:
  PixmanConversation(PixelSize window, pixman_filter_t filter)
      : window_(window), pixels_(size_t{window.width} * window.height) {
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, static_cast<int>(window.width),
                                       static_cast<int>(window.height), pixels_.data(),
                                       static_cast<int>(window.width * 4));
    add(screen(1), 0, 0, filter);
    for (const int x : {0, 390, 780}) add(figure(false), x, 0, filter);
    add(noise(kWidth, 220, 3), 0, 500, filter);
  }
  PixmanConversation(const PixmanConversation&) = delete;
  PixmanConversation& operator=(const PixmanConversation&) = delete;
  ~PixmanConversation() {
    for (const Layer& layer : layers_) pixman_image_unref(layer.image);
    pixman_image_unref(target_);
  }

  void draw() {
    for (size_t i = 0; i < layers_.size(); ++i) {
      const Layer& layer = layers_[i];
      pixman_image_composite32(i == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, layer.image, nullptr,
                               target_, 0, 0, 0, 0, layer.place.left, layer.place.top,
                               layer.place.right - layer.place.left,
                               layer.place.bottom - layer.place.top);
    }
  }

 private:
  struct Layer {
    RgbaImage pixels;  // premultiplied, in pixman's order
    pixman_image_t* image;
    PixelRect place;
  };

  void add(RgbaImage picture, int x, int y, pixman_filter_t filter) {
    u8* const bytes = picture.pixels.edit().data();
    for (size_t at = 0; at < picture.pixels.size(); at += kBytesPerPixel) {
      const u32 alpha = bytes[at + kAlpha];
      for (size_t c = 0; c < 3; ++c) bytes[at + c] = static_cast<u8>(bytes[at + c] * alpha / 255);
      store_pixel(bytes + at, swap_red_blue(load_pixel(bytes + at)));
    }
    const double scale_x = static_cast<double>(window_.width) / kWidth;
    const double scale_y = static_cast<double>(window_.height) / kHeight;
    Layer layer{picture, nullptr, {}};
    layer.image = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, static_cast<int>(picture.width), static_cast<int>(picture.height),
        reinterpret_cast<u32*>(layer.pixels.pixels.edit().data()),
        static_cast<int>(picture.stride()));
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(1 / scale_x),
                                pixman_double_to_fixed(1 / scale_y));
    pixman_image_set_transform(layer.image, &transform);
    pixman_image_set_filter(layer.image, filter, nullptr, 0);
    pixman_image_set_repeat(layer.image, PIXMAN_REPEAT_PAD);
    layer.place = {static_cast<i32>(x * scale_x), static_cast<i32>(y * scale_y),
                   static_cast<i32>((x + picture.width) * scale_x),
                   static_cast<i32>((y + picture.height) * scale_y)};
    layers_.push_back(layer);
  }

  PixelSize window_;
  std::vector<u32> pixels_;
  pixman_image_t* target_ = nullptr;
  std::vector<Layer> layers_;
};

SceneFrame conversation_frame(bool smooth) {
  HoldBudget budget;
  SpriteStore store{budget};
  add_sprite(store, screen(1));
  for (const float x : {0.0f, 390.0f, 780.0f}) add_sprite(store, figure(false), {x, 0, 0});
  add_sprite(store, noise(kWidth, 220, 3), {0, 500, 0});
  for (auto& [handle, sprite] : store.sprites) sprite.draw_flag = smooth;
  return update_scene(store, {});
}

// The conversation drawn whole into a 1920 x 1080 window in each frame, as when a figure moves,
// beside pixman's composites of the same layers, filtered alike. Kept, the samples of the
// sprites that stay as they were are blended again without sampling them anew.
void conversation_beside_pixman(benchmark::State& state, pixman_filter_t filter, bool kept) {
  constexpr PixelSize kWindow{1920, 1080};
  const SceneFrame frame = conversation_frame(filter == PIXMAN_FILTER_BILINEAR);
  std::vector<u32> words(size_t{kWindow.width} * kWindow.height);
  SampledSprites samples;
  PixmanConversation pixman(kWindow, filter);
  beside(
      state,
      [&] {
        draw_frame_to_window(frame, {words.data(), kWindow, kWindow.width}, {},
                             {std::nullopt, kept ? &samples : nullptr});
      },
      [&] { pixman.draw(); }, "pixman");
}

// A line being revealed over the conversation in a 1920 x 1080 window, a glyph a frame, as the
// software presenter draws it: only the band that changes, against the whole frame.
void reveal_1080p(benchmark::State& state) {
  constexpr PixelSize kWindow{1920, 1080};
  SceneFrame frame = conversation_frame(true);
  RgbaImage text = *RgbaImage::transparent(kWidth, 220);
  frame.textures.push_back({1000, 1, text});
  SpriteDraw& line =
      std::get<SpriteDraw>(frame.commands.emplace_back(whole_texture_draw(1000, {kWidth, 220})));
  line.dst.y = 500;
  line.smooth = true;
  std::vector<u32> window(size_t{kWindow.width} * kWindow.height);
  std::vector<u32> whole(window.size());
  SoftwareRedraw redraw;
  u32 glyph = 0;
  i64 rows = 0;
  const auto next_glyph = [&] {
    // A glyph of 24 x 30 texels, in a copy of the text's pixels as a sprite's surface is edited.
    const u32 x = glyph % 50 * 24 + 20;
    const u32 y = glyph / 50 % 5 * 40 + 20;
    ++glyph;
    std::span<u8> pixels = text.pixels.edit();
    for (u32 row = y; row < y + 30; ++row) {
      std::fill_n(pixels.begin() + (row * kWidth + x) * kBytesPerPixel, 24 * kBytesPerPixel, 0xFF);
    }
    frame.textures.back().image = text;
  };
  redraw.draw(frame, {window.data(), kWindow, kWindow.width}, {});
  next_glyph();
  beside(
      state,
      [&] {
        rows += redraw.draw(frame, {window.data(), kWindow, kWindow.width}, {}).height();
      },
      [&] {
        draw_frame_to_window(frame, {whole.data(), kWindow, kWindow.width}, {});
        next_glyph();
      },
      "whole_frame");
  state.counters["rows_drawn"] =
      static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// A scene transition's picture fading out over the conversation in a 1920 x 1080 window, as the
// software presenter draws it: over the scene kept beneath it, against the whole frame.
void fade_1080p(benchmark::State& state) {
  constexpr PixelSize kWindow{1920, 1080};
  SceneFrame frame = conversation_frame(true);
  frame.textures.push_back({kSceneTransitionTexture, 1, screen(7)});
  frame.commands.emplace_back(whole_texture_draw(kSceneTransitionTexture, {kWidth, kHeight}));
  std::vector<u32> window(size_t{kWindow.width} * kWindow.height);
  std::vector<u32> whole(window.size());
  SoftwareRedraw redraw;
  u32 step = 0;
  const auto next_step = [&] {
    std::get<SpriteDraw>(frame.commands.back()).color.a = static_cast<float>(step++ % 60) / 60;
  };
  redraw.draw(frame, {window.data(), kWindow, kWindow.width}, {});
  next_step();
  beside(
      state,
      [&] {
        redraw.draw(frame, {window.data(), kWindow, kWindow.width}, {});
      },
      [&] {
        draw_frame_to_window(frame, {whole.data(), kWindow, kWindow.width}, {});
        next_step();
      },
      "whole_frame");
}

void crossfade(benchmark::State& state) {
  HoldBudget budget;
  SpriteStore store{budget};
  begin_sprite_transition(store, alloc_sprite_transition_handle(store),
                          {add_sprite(store, screen(1)), add_sprite(store, screen(2)), 1, 0, 100});
  advance_sprite_transitions(store, 40, false);
  present(state, [&] { return update_scene(store, {}); });
}

void scene_transition(benchmark::State& state, u32 kind) {
  const RgbaImage rule = screen(3);
  SceneTransitionState transition{
      .kind = kind,
      .rule = Bytes(rule.pixels.data(), rule.pixels.data() + kWidth * kHeight),
      .picture = screen(1)};
  SceneFrame scene;
  add_layer(scene, screen(2));
  SceneFrame shown;  // kept from frame to frame, as the engine does
  present(state, [&] {
    SceneFrame next = scene;
    render_scene_transition(transition, next, {kind, 100}, 40);
    return shown = std::move(next);
  });
}

// The blur transition's pass over a whole screen, by itself, beside the pixel at a time it must
// match.
void smoothing(benchmark::State& state, void (*smooth)(std::span<u8>, PixelSize)) {
  RgbaImage picture = screen(1);
  const std::span<u8> pixels = picture.pixels.edit();
  for (auto _ : state) {
    smooth(pixels, {kWidth, kHeight});
    benchmark::DoNotOptimize(pixels.data());
  }
}

// The blur of the highest level over the half of a picture of 4096 x 4096, as set_filter's blur
// at half size takes it, beside the same with each pixel's taps summed in turn.
void blur(benchmark::State& state, void (*blur_with)(std::span<u8>, PixelSize, u32)) {
  constexpr u32 kSide = 2048;
  RgbaImage picture = noise(kSide, kSide, 1, kAlphaBits);
  const std::span<u8> pixels = picture.pixels.edit();
  for (auto _ : state) {
    blur_with(pixels, {kSide, kSide}, kBlurLevels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void update_200_sprites(benchmark::State& state) {
  HoldBudget budget;
  SpriteStore store{budget};
  for (int i = 0; i < 200; ++i) add_sprite(store, noise(8, 8, i), {0, 0, i * 37 % 50 * 1.0f});
  for (auto _ : state) benchmark::DoNotOptimize(update_scene(store, {}));
}

BENCHMARK(plain_copy);
BENCHMARK_CAPTURE(pixman_over, translucent, 0, 255);
BENCHMARK_CAPTURE(pixman_over, faded, kAlphaBits, 128);
BENCHMARK_CAPTURE(layer, opaque, kAlphaBits, 255);
BENCHMARK_CAPTURE(layer, translucent, 0, 255);
BENCHMARK_CAPTURE(layer, faded, kAlphaBits, 128);
BENCHMARK_CAPTURE(conversation, plain, {kWidth, kHeight}, 0);
BENCHMARK_CAPTURE(conversation, rotated, {kWidth, kHeight}, 10);
BENCHMARK_CAPTURE(conversation, smoothed_1080p, {1920, 1080}, 0);
BENCHMARK_CAPTURE(conversation, slim_figures_1080p, {1920, 1080}, 0, true);
BENCHMARK_CAPTURE(conversation, nearest_1080p, {1920, 1080}, 0, false, true);
BENCHMARK_CAPTURE(conversation_beside_pixman, bilinear_1080p, PIXMAN_FILTER_BILINEAR, false)
    ->Iterations(101);
BENCHMARK_CAPTURE(conversation_beside_pixman, bilinear_1080p_kept, PIXMAN_FILTER_BILINEAR, true)
    ->Iterations(101);
BENCHMARK_CAPTURE(conversation_beside_pixman, nearest_1080p, PIXMAN_FILTER_NEAREST, false)
    ->Iterations(101);
BENCHMARK(reveal_1080p)->Iterations(101);
BENCHMARK(fade_1080p)->Iterations(101);
BENCHMARK(crossfade);
BENCHMARK_CAPTURE(scene_transition, blur, 2);
BENCHMARK_CAPTURE(scene_transition, mosaic, 6);
BENCHMARK_CAPTURE(scene_transition, rule_wipe, 10);
BENCHMARK_CAPTURE(smoothing, in_order, smooth_pixels_in_order);
BENCHMARK_CAPTURE(smoothing, fast, smooth_pixels);
BENCHMARK_CAPTURE(blur, in_order, blur_pixels_in_order)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(blur, boxes, blur_pixels)->Unit(benchmark::kMillisecond);
BENCHMARK(update_200_sprites);

}  // namespace
}  // namespace tova::test

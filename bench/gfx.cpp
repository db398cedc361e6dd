// Composing 1280 x 720 scenes on one core, beside a plain copy and pixman's OVER.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "gfx/blur.h"
#include "gfx/canvas.h"
#include "gfx/compositor.h"
#include "gfx/pictures.h"
#include "gfx/scene.h"
#include "gfx/scene_transition.h"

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
  SpriteStore store;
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

void crossfade(benchmark::State& state) {
  SpriteStore store;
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

void update_200_sprites(benchmark::State& state) {
  SpriteStore store;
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
BENCHMARK(crossfade);
BENCHMARK_CAPTURE(scene_transition, blur, 2);
BENCHMARK_CAPTURE(scene_transition, mosaic, 6);
BENCHMARK_CAPTURE(scene_transition, rule_wipe, 10);
BENCHMARK_CAPTURE(smoothing, in_order, smooth_pixels_in_order);
BENCHMARK_CAPTURE(smoothing, fast, smooth_pixels);
BENCHMARK(update_200_sprites);

}  // namespace
}  // namespace tova::test

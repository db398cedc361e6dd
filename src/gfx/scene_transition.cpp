#include "gfx/scene_transition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "assets/asset_resolver.h"
#include "base/arithmetic.h"
#include "base/log.h"
#include "codec/image/decode_image.h"
#include "gfx/blur.h"
#include "gfx/compositor.h"
#include "gfx/pixel.h"
#include "gfx/resize.h"

namespace tova {
namespace {

enum Kind : u32 {
  kFade = 1,
  kBlur = 2,
  kBox = 3,
  kWhiteOut = 5,
  kMosaic = 6,
  kFirstRule = 10,
  kLastRule = 49,
};

// A wipe's soft edge spans this many rule values, each this much fainter than the last.
constexpr u32 kRuleEdge = 31;
constexpr u32 kRuleEdgeStep = 8;

std::optional<Bytes> load_rule(const AssetResolver& resolver, u32 number) {
  const std::string name = fmt::format("Mask{:02}.bmp", number);
  auto asset = resolver.read_asset("Mask\\" + name, largest_image_file);
  if (!asset) asset = resolver.read_asset(name, largest_image_file);
  if (!asset) return std::nullopt;
  const Result<DecodedImage> image = decode_image(asset->bytes);
  if (!image) {
    TOVA_WARN("qel_vm::effect::scene_transition", "transition mask {}: {}", name, image.error());
    return std::nullopt;
  }
  const ByteSpan pixels = image->pixels.view();
  Bytes rule(pixels.size() / kBytesPerPixel);
  for (size_t i = 0; i < rule.size(); ++i) rule[i] = pixels[i * kBytesPerPixel + kBlue];
  return rule;
}

PixelSize size_of(const RgbaImage& image) { return {image.width, image.height}; }

// The picture changes in each frame while the frame before still shows it, so its next pixels are
// written into the spare, which only the transition holds by then: `write(from, to)` writes them
// from the picture's, or over them where nothing else holds them. This saves allocating a picture
// in each frame, and for the blur, which reads its picture as it writes, copying it too.
template <typename Write>
void renew_picture(SceneTransitionState& state, Write write) {
  SharedPixels& pixels = state.picture.pixels;
  if (!pixels.is_shared()) {
    const std::span<u8> own = pixels.edit();
    write(ByteSpan(own), own);
    return;
  }
  SharedPixels next = std::move(state.spare);
  write(pixels.view(), next.overwrite(pixels.size()));
  state.spare = std::exchange(pixels, std::move(next));
}

// Pixels whose rule value is below the threshold still show the old picture.
void apply_rule(ByteSpan from, std::span<u8> pixels, ByteSpan rule, u32 threshold) {
  const u32 edge = std::min(threshold + kRuleEdge, 255u);
  std::array<u8, 256> alphas{};
  for (u32 value = 0; value < edge; ++value) {
    alphas[value] = static_cast<u8>(value < threshold ? 255 : (edge - value) * kRuleEdgeStep);
  }
  if (from.data() != pixels.data()) std::ranges::copy(from, pixels.begin());
  const size_t count = std::min(rule.size(), pixels.size() / kBytesPerPixel);
  for (size_t i = 0; i < count; ++i) pixels[i * kBytesPerPixel + kAlpha] = alphas[rule[i]];
}

// From 1 at the start to 129 in the middle, and back.
u32 mosaic_block(float progress) {
  constexpr u32 kSteps = 256;
  const u32 step = trunc_sat<u32>(progress * kSteps);
  const float sine =
      step < kSteps ? static_cast<float>(std::sin(std::numbers::pi * step / kSteps)) : 0.000001f;
  return (kSteps - trunc_to_byte((1 - sine) * 255)) / 2 + 1;
}

// The mosaic's own picture, drawn from the captured one, changes in each frame too, so it is
// drawn into the spare in the same way.
RgbaImage mosaic(SceneTransitionState& state, u32 block) {
  const RgbaImage& picture = state.picture;
  const PixelSize blocks = PixelSize{picture.width / block, picture.height / block}.at_least_one();
  RgbaImage next{0, 0, std::exchange(state.spare, std::move(state.mosaic.pixels))};
  reduce_and_restore_nearest(picture, blocks, 1 / static_cast<float>(block), next);
  state.mosaic = next;
  return next;
}

// Crops the command to a centred rectangle, with the picture staying in its place.
void crop_to_box(SpriteDraw& draw, float fraction) {
  const PixelSize size = draw.tex_size;
  const auto width = static_cast<float>(size.width);
  const auto height = static_cast<float>(size.height);
  const u32 w = std::min(trunc_sat<u32>(fraction * width), size.width);
  const auto h = static_cast<u32>(u64{size.height} * w / size.width);
  const Vec2i at{static_cast<i32>((size.width - w) / 2), static_cast<i32>((size.height - h) / 2)};
  draw.src_px = {at.x, at.y, static_cast<i32>(at.x + w), static_cast<i32>(at.y + h)};
  draw.dst = QuadRect{0, 0, static_cast<float>(w), static_cast<float>(h)}.moved(at);
  draw.src_uv = {draw.dst.x / width, draw.dst.y / height, draw.dst.w / width, draw.dst.h / height};
}

float opacity(float fraction) { return static_cast<float>(trunc_to_byte(fraction * 255)) / 255; }

// The picture to show at this point of the transition.
RgbaImage advance_picture(SceneTransitionState& state, float progress) {
  if (state.kind == kFade || state.kind == kBox || state.kind == kWhiteOut) return state.picture;
  ++state.content_stamp;
  if (state.kind == kMosaic) return mosaic(state, mosaic_block(progress));
  const PixelSize size = size_of(state.picture);
  if (state.kind == kBlur) {
    renew_picture(state, [&](ByteSpan from, std::span<u8> to) { smooth_pixels(from, to, size); });
  } else {
    const u32 threshold = trunc_to_byte((1 - progress) * 255);
    renew_picture(state, [&](ByteSpan from, std::span<u8> to) {
      apply_rule(from, to, state.rule, threshold);
    });
  }
  return state.picture;
}

SpriteDraw overlay_draw(u32 kind, PixelSize size, float progress) {
  SpriteDraw draw = whole_texture_draw(kSceneTransitionTexture, size);
  draw.prio = std::numeric_limits<i32>::max();
  if (kind == kFade || kind == kBlur) draw.color.a = opacity(1 - progress);
  if (kind == kWhiteOut) draw.color.a = opacity(progress);
  if (kind == kBox) crop_to_box(draw, 1 - progress);
  return draw;
}

}  // namespace

std::optional<SceneTransitionState> step_scene_transition(const SceneTransitionRequest& request,
                                                          const SceneFrame& previous,
                                                          const AssetResolver& resolver,
                                                          u64 frame_counter) {
  const u32 kind = request.kind;
  SceneTransitionState state{
      .kind = kind, .start_ms = request.start_ms, .content_stamp = frame_counter << 32};
  if (kind >= kFirstRule && kind <= kLastRule) {
    std::optional<Bytes> rule = load_rule(resolver, kind - kFirstRule);
    if (!rule) return std::nullopt;
    state.rule = std::move(*rule);
  } else if (kind != kFade && kind != kBlur && kind != kBox && kind != kWhiteOut &&
             kind != kMosaic) {
    return std::nullopt;
  }
  state.picture = rasterize_frame(previous, false);
  if (kind == kWhiteOut) std::ranges::fill(state.picture.pixels.edit(), 255);
  return state;
}

void render_scene_transition(SceneTransitionState& state, SceneFrame& scene,
                             const SceneTransitionRequest& request, u32 now_ms) {
  const u32 elapsed = now_ms - request.start_ms;
  const bool over = request.finished || elapsed >= request.duration_ms;
  const float progress =
      over ? 1 : static_cast<float>(elapsed) / static_cast<float>(request.duration_ms);
  if (state.kind == kMosaic && !state.second_half && (over || elapsed > request.duration_ms / 2)) {
    state.picture = rasterize_frame(scene, false);
    state.second_half = true;
  }
  const SpriteDraw draw = overlay_draw(state.kind, size_of(state.picture), progress);
  if (draw.color.a == 0 || draw.src_px.empty()) return;
  RgbaImage picture = advance_picture(state, progress);
  scene.textures.push_back({kSceneTransitionTexture, state.content_stamp, std::move(picture)});
  scene.commands.emplace_back(draw);
}

}  // namespace tova

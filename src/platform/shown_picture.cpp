/*
 * Tells whether a new frame would look the same as the last one remembered. `remember` stores a
 * frame with its viewport, and `matches` compares later frames against them, cheapest test first,
 * reading pixels only when the drawing is the same but the picture is not. That answer is kept
 * until a different drawing is remembered.
 */
#include "platform/shown_picture.h"

#include "gfx/pixel.h"
#include "gfx/quad.h"

namespace tova {
namespace {

bool covers(QuadRect rect, PixelSize screen) {
  return rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= static_cast<float>(screen.width) &&
         rect.y + rect.h >= static_cast<float>(screen.height);
}

// An alpha bit survives the AND only if each pixel has it: one alpha of 254 among 255s clears the
// lowest bit, and the image fails.
bool is_opaque(const RgbaImage& image) {
  const ByteSpan bytes = image.pixels.view();
  u32 common_bits = kAlphaBits;
  for (size_t at = 0; at < bytes.size(); at += kBytesPerPixel)
    common_bits &= load_pixel(&bytes[at]);
  return common_bits == kAlphaBits;
}

bool hides_all_below(const DrawCommand& command, const SceneFrame& frame) {
  const auto* sprite = std::get_if<SpriteDraw>(&command);
  if (!sprite || !covers(sprite->dst, frame.size()) || is_transformed(*sprite)) return false;
  const FrameTexture* texture = frame.find_texture(sprite->tex);
  if (!texture || !check_frame_texture(*texture) || sprite->src_px.empty()) return false;
  return sprite->is_opaque() ||
         (sprite->mode <= draw_mode::kNormal && sprite->color.a >= 1 && is_opaque(texture->image));
}

}  // namespace

// A waving layer draws back from the screen's edges.
bool hides_clear_color(const SceneFrame& frame) {
  return !frame.raster_layer && std::ranges::any_of(frame.commands, [&](const auto& command) {
    return hides_all_below(command, frame);
  });
}

// The clear colour never stops pulsing, but behind a background nobody sees it.
bool ShownPicture::matches(const SceneFrame& frame, const Viewport& viewport) {
  if (!frame_ || viewport != viewport_) return false;
  if (same_picture(*frame_, frame)) return true;
  if (!same_drawing(*frame_, frame)) return false;
  if (!hides_clear_color_) hides_clear_color_ = hides_clear_color(frame);
  return *hides_clear_color_;
}

void ShownPicture::remember(const SceneFrame& frame, const Viewport& viewport) {
  // This must run before `frame_` is overwritten. After `forget` there is nothing to compare with,
  // so the kept answer goes too.
  if (!frame_ || !same_drawing(*frame_, frame)) hides_clear_color_.reset();
  frame_ = frame;
  viewport_ = viewport;
}

}  // namespace tova

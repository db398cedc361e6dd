/*
 * Replays a frame's commands in list order onto a Canvas, later ones over earlier ones. A window
 * takes one of two paths: draw_direct scales each quad's rectangle and draws it at the window's
 * resolution, while draw_composed runs rasterize_frame at the frame's size and stretches the
 * result. When the frame asks for a raster layer, compose_raster_layer flattens the leading
 * commands into a picture, which rasterize_frame draws at once and capture_scene_texture turns
 * into an ordinary texture and sprite. Pictures hold red in the low byte and window words hold it
 * in the third, hence the swaps.
 */
#include "gfx/compositor.h"

#include <algorithm>

#include "base/log.h"
#include "gfx/canvas.h"
#include "gfx/pixel.h"
#include "gfx/quad.h"
#include "gfx/resize.h"
#include "gfx/sip_hash.h"

namespace tova {
namespace {

using Commands = std::span<const DrawCommand>;

// A texture that can be drawn, or null.
const RgbaImage* usable_texture(const SceneFrame& frame, SceneTextureId id) {
  const FrameTexture* texture = frame.find_texture(id);
  return texture && check_frame_texture(*texture) ? &texture->image : nullptr;
}

// A picture of the frame's size and clear colour.
RgbaImage cleared_image(const SceneFrame& frame, bool keep_alpha) {
  RgbaImage image{frame.size().width, frame.size().height};
  image.pixels.overwrite(image.stride() * image.height);
  const ClearColor& c = frame.clear_color;
  // Truncates where draw_direct rounds: 0.5 gives 127.5 and so 127 here, but 128 in a window. NaN
  // comes out as 0.
  const auto level = [](double value) { return trunc_to_byte(value * 255); };
  Canvas(image, PixelTarget::Opaque)
      .clear(pack_pixel(level(c.r), level(c.g), level(c.b), keep_alpha ? level(c.a) : 255));
  return image;
}

void draw_commands(Canvas& canvas, const SceneFrame& frame, Commands commands) {
  for (const DrawCommand& command : commands) {
    if (const auto* quad = std::get_if<SolidQuad>(&command)) {
      canvas.draw(*quad);
    } else if (const auto* texture = usable_texture(frame, std::get<SpriteDraw>(command).tex)) {
      canvas.draw(std::get<SpriteDraw>(command), *texture);
    }
  }
}

// The leading commands flattened into one picture, with the sprite that shows it. `draw` names
// texture 0 until a caller gives it a real id, so before that `image` has to be handed to the
// canvas directly.
struct ComposedLayer {
  RgbaImage image;
  SpriteDraw draw;
  size_t replaces;  // how many leading commands
};

ComposedLayer compose_raster_layer(const SceneFrame& frame, const RasterLayer& request) {
  // Takes only an unbroken run from the front: with a limit of 10 and priorities 2, 8, 12, 5 the
  // layer holds the first two, and the 5 stays outside because it is drawn after the 12. A solid
  // quad ends the run too.
  const auto above = std::ranges::find_if(frame.commands, [&](const DrawCommand& command) {
    const auto* sprite = std::get_if<SpriteDraw>(&command);
    return !sprite || sprite->prio > request.max_priority;
  });
  const Commands below(frame.commands.begin(), above);
  ComposedLayer layer{cleared_image(frame, false), whole_texture_draw(0, frame.size()),
                      below.size()};
  layer.draw.fx = request.wave;
  layer.draw.prio = request.max_priority;
  Canvas canvas(layer.image, PixelTarget::Opaque);
  draw_commands(canvas, frame, below);
  return layer;
}

Vec2f window_scale(const SceneFrame& frame, PixelSize window) {
  return {static_cast<float>(window.width) / static_cast<float>(frame.size().width),
          static_cast<float>(window.height) / static_cast<float>(frame.size().height)};
}

u8* row_bytes(WindowBuffer window, size_t y) {
  return reinterpret_cast<u8*>(window.pixels + y * window.pitch);
}

bool is_upright(const DrawCommand& command) {
  const auto* sprite = std::get_if<SpriteDraw>(&command);
  return !sprite || (!sprite->fx && sprite->rotation.z == 0);
}

void draw_direct(const SceneFrame& frame, WindowBuffer window, const ClearColor& clear,
                 const WindowRedraw& redraw, PixelRect part) {
  Canvas canvas(row_bytes(window, 0), window.size, window.pitch * sizeof(u32), PixelTarget::Window);
  canvas.clip_to(part);
  if (redraw.kept) canvas.keep_samples_in(*redraw.kept);
  const auto level = [](double value) { return round_to_byte(value * 255); };
  // Clearing would wipe out the commands that the buffer shows already, so it happens only when
  // drawing starts at the first one.
  if (redraw.first_command == 0) {
    canvas.clear(swap_red_blue(pack_pixel(level(clear.r), level(clear.g), level(clear.b), 0)));
  }
  const Vec2f scale = window_scale(frame, window.size);
  // Each command is copied, as its rectangle is scaled in place and the frame is const. The min
  // matters because a subspan from past the end is undefined; a start beyond the last command
  // draws nothing.
  for (DrawCommand command :
       Commands(frame.commands).subspan(std::min(redraw.first_command, frame.commands.size()))) {
    std::visit([&](auto& quad) { quad.dst = quad.dst.scaled(scale); }, command);
    if (const auto* quad = std::get_if<SolidQuad>(&command)) {
      canvas.draw(*quad);
      continue;
    }
    const auto& sprite = std::get<SpriteDraw>(command);
    if (const RgbaImage* texture = usable_texture(frame, sprite.tex)) {
      canvas.draw(sprite, *texture);
    } else {
      warn_of_missing_texture(sprite.tex);
    }
  }
}

void draw_composed(const SceneFrame& frame, WindowBuffer window, PixelRect part) {
  // The whole frame is composed and stretched even for a small part, so a pixel's value cannot
  // depend on which part was asked for. `part` must not be empty, since a negative width would
  // become a huge count.
  const RgbaImage image = resize_image_nearest(rasterize_frame(frame, false), window.size);
  for (i32 y = part.top; y < part.bottom; ++y) {
    blend_row(row_bytes(window, y) + part.left * kBytesPerPixel, image.pixel(part.left, y),
              static_cast<size_t>(part.width()),
              {.mode = draw_mode::kCopy, .target = PixelTarget::Window});
  }
}

std::string sprite_debug_line(size_t index, const SpriteDraw& sprite, Vec2f scale,
                              PixelSize logical) {
  const auto rect = [](QuadRect r, int digits) {
    return fmt::format("({1:.{0}f},{2:.{0}f},{3:.{0}f}x{4:.{0}f})", digits, r.x, r.y, r.w, r.h);
  };
  const QuadCorners corners = project_quad(sprite, false);
  // Maps 0..width to -1..1 and turns y upwards: in a 640x480 frame the corner (160,120) prints as
  // (-0.5,0.5).
  const auto in_clip_space = [&](size_t corner) {
    return fmt::format("({:.6f},{:.6f})",
                       corners[corner].x / static_cast<float>(logical.width) * 2 - 1,
                       1 - corners[corner].y / static_cast<float>(logical.height) * 2);
  };
  return fmt::format(
      "[QEL_DEBUG] render_sprite[{}]: dst_qel={} dst_device={} uv={} quad={} {} {} {} prio={}\n",
      index, rect(sprite.dst, 3), rect(sprite.dst.scaled(scale), 3), rect(sprite.src_uv, 6),
      in_clip_space(0), in_clip_space(1), in_clip_space(3), in_clip_space(2), sprite.prio);
}

}  // namespace

RgbaImage rasterize_frame(const SceneFrame& frame, bool keep_alpha) {
  RgbaImage image = cleared_image(frame, keep_alpha);
  Canvas canvas(image, keep_alpha ? PixelTarget::KeepAlpha : PixelTarget::Opaque);
  Commands commands = frame.commands;
  if (frame.raster_layer) {
    const ComposedLayer layer = compose_raster_layer(frame, *frame.raster_layer);
    // The layer's picture is handed over directly, so its texture id is not looked up. The
    // commands it contains must then be skipped, or they would be drawn again over the wave.
    canvas.draw(layer.draw, layer.image);
    commands = commands.subspan(layer.replaces);
  }
  draw_commands(canvas, frame, commands);
  return image;
}

SceneFrame capture_scene_texture(SceneFrame frame) {
  // Taking the request out of the frame keeps a later rasterize_frame from composing the layer a
  // second time.
  const std::optional<RasterLayer> request = std::exchange(frame.raster_layer, std::nullopt);
  if (!request) return frame;
  ComposedLayer layer = compose_raster_layer(frame, *request);
  // Named by its content, so that a still scene under a moving wave is uploaded once.
  layer.draw.tex = sip_hash(layer.image.pixels.view());
  frame.commands.erase(frame.commands.begin(), frame.commands.begin() + layer.replaces);
  frame.commands.insert(frame.commands.begin(), layer.draw);
  frame.textures.push_back({layer.draw.tex, 1, std::move(layer.image)});
  return frame;
}

void draw_frame_to_window(const SceneFrame& frame, WindowBuffer window, ClearColor fallback,
                          const WindowRedraw& redraw) {
  if (window.size.width == 0 || window.size.height == 0) return;
  for (const FrameTexture& texture : frame.textures) {
    if (const Result<> checked = check_frame_texture(texture); !checked) {
      TOVA_ERROR(kRendererLog, "failed to cache scene texture {}: {}", texture.id, checked.error());
    }
  }
  const PixelRect whole = PixelRect::whole(window.size);
  const PixelRect part = redraw.part.value_or(whole).within(whole);
  if (is_drawn_directly(frame)) {
    draw_direct(frame, window, frame.clear_color.is_finite() ? frame.clear_color : fallback, redraw,
                part);
  } else if (!part.empty()) {
    draw_composed(frame, window, part);
  }
  // Reached on both paths, even when nothing was drawn; only a window without area returns before
  // it.
  if (redraw.kept) redraw.kept->end_frame();
}

bool is_drawn_directly(const SceneFrame& frame) {
  return !frame.raster_layer && std::ranges::all_of(frame.commands, is_upright);
}

RgbaImage window_image(WindowBuffer window) {
  RgbaImage image{window.size.width, window.size.height};
  u8* out = image.pixels.overwrite(image.stride() * image.height).data();
  for (size_t y = 0; y < image.height; ++y) {
    for (const u32 word : std::span(window.pixels + y * window.pitch, image.width)) {
      // The word 0x00112233 becomes 0xFF332211, stored as the bytes 11 22 33 FF. Words between the
      // width and the pitch are not read.
      store_pixel(out, swap_red_blue(word) | kAlphaBits);
      out += kBytesPerPixel;
    }
  }
  return image;
}

std::string render_debug_lines(const SceneFrame& frame, PixelSize window, PixelRect viewport) {
  const Vec2f scale = window_scale(
      frame, {static_cast<u32>(viewport.width()), static_cast<u32>(viewport.height())});
  std::string lines = fmt::format(
      "[QEL_DEBUG] render_target: window={0}x{1} logical={2}x{3} surface={0}x{1} "
      "scale=({4:.6f},{5:.6f}) viewport=({6}, {7}, {8}x{9})\n",
      window.width, window.height, frame.size().width, frame.size().height, scale.x, scale.y,
      viewport.left, viewport.top, viewport.width(), viewport.height());
  for (size_t i = 0; i < frame.commands.size(); ++i) {
    // `i` counts solid quads as well, so the printed indices match the command list and may have
    // gaps.
    if (const auto* sprite = std::get_if<SpriteDraw>(&frame.commands[i])) {
      lines += sprite_debug_line(i, *sprite, scale, frame.size());
    }
  }
  return lines;
}

}  // namespace tova

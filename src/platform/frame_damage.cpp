/*
 * Compares two frames command by command and gathers what differs into one box in logical pixels,
 * which is then scaled to the viewport and widened by a pixel on each side. A presenter without
 * texture copies of its own first gets its `TextureChanges` from `changed_textures`, and
 * `frame_damage` uses them for commands that stayed equal but whose texture did not. Where a box
 * cannot be narrowed, the code falls back to the whole sprite or the whole screen, so that it
 * draws too much rather than too little.
 */
#include "platform/frame_damage.h"

#include <cmath>
#include <cstring>

#include "base/lookup.h"
#include "gfx/quad.h"
#include "gfx/scene_transition.h"
#include "platform/shown_picture.h"

namespace tova {
namespace {

// Logical pixels, with nothing in it while `low` is not below `high` on both axes.
struct Box {
  // A negative width or height puts the far edge first, so the edges are sorted.
  static Box of(QuadRect r) {
    return {{std::fmin(r.x, r.x + r.w), std::fmin(r.y, r.y + r.h)},
            {std::fmax(r.x, r.x + r.w), std::fmax(r.y, r.y + r.h)}};
  }

  void add(const Box& other) {
    low = {std::fmin(low.x, other.low.x), std::fmin(low.y, other.low.y)};
    high = {std::fmax(high.x, other.high.x), std::fmax(high.y, other.high.y)};
  }

  // An empty box starts inside out, low at plus and high at minus infinity, so the first `add`
  // takes over the other box unchanged and adding an empty one changes nothing.
  static constexpr float kFar = std::numeric_limits<float>::infinity();
  Vec2f low{kFar, kFar};
  Vec2f high{-kFar, -kFar};
};

Box whole_screen() {
  constexpr float kFar = Box::kFar;
  return {{-kFar, -kFar}, {kFar, kFar}};
}

// Where a command may draw. A wave moves its corners, so it is taken to reach everywhere.
Box bounds_of(const DrawCommand& command) {
  if (const auto* quad = std::get_if<SolidQuad>(&command)) return Box::of(quad->dst);
  const auto& sprite = std::get<SpriteDraw>(command);
  if (sprite.fx) return whole_screen();
  if (sprite.rotation.z == 0) return Box::of(sprite.dst);
  Box box;
  // Each corner goes in as a box of no size, which leaves the upright box around the turned
  // sprite.
  for (const Vec2f corner : project_quad(sprite, false)) box.add({corner, corner});
  return box;
}

// The part of an upright sprite that shows these rows of its texture, with a row to spare on each
// side for filtering. The GPU finds texels by the command's fractions of its texture, the
// compositor by its pixels, which agree unless a command was made by hand; the rows count where
// either would show them.
Box bounds_of(const SpriteDraw& sprite, const ChangedRows& rows) {
  const Box all = bounds_of(DrawCommand(sprite));
  // A wave or a turn breaks the link between texture rows and screen rows, and a source of no
  // height would divide by zero below.
  if (sprite.fx || sprite.rotation.z != 0 || sprite.src_uv.h == 0) return all;
  const float height = static_cast<float>(rows.height);
  const float source_top = static_cast<float>(std::max(sprite.src_px.top, 0));
  const float source_height =
      static_cast<float>(std::max<i64>(i64{sprite.src_px.bottom} - sprite.src_px.top, 1));
  const auto y_by_fraction = [&](float row) {
    return sprite.dst.y + (row / height - sprite.src_uv.y) / sprite.src_uv.h * sprite.dst.h;
  };
  const auto y_by_pixel = [&](float row) {
    return sprite.dst.y + (row - source_top) / source_height * sprite.dst.h;
  };
  // With rows 10 to 20 of 100 changed and the whole texture drawn 200 high at y 100, rows 9 and 21
  // give 118 and 142. A source flipped vertically swaps the two, hence the minimum and maximum
  // over both ends.
  const auto first = static_cast<float>(rows.first) - 1;
  const auto end = static_cast<float>(rows.end) + 1;
  const float top = std::fmin(std::fmin(y_by_fraction(first), y_by_fraction(end)),
                              std::fmin(y_by_pixel(first), y_by_pixel(end)));
  const float bottom = std::fmax(std::fmax(y_by_fraction(first), y_by_fraction(end)),
                                 std::fmax(y_by_pixel(first), y_by_pixel(end)));
  // Clamped to the sprite, since the spare rows can reach past it. `ChangedRows::all()` relies on
  // this: its single row of height 1 stretches beyond both edges and is cut back to the whole
  // sprite.
  return {{all.low.x, std::fmax(all.low.y, top)}, {all.high.x, std::fmin(all.high.y, bottom)}};
}

PixelRect in_viewport(const Box& box, Vec2f scale, PixelSize viewport) {
  // Written as a negation so that a NaN edge, too, counts as nothing to draw.
  if (!(box.low.x < box.high.x && box.low.y < box.high.y)) return {};
  const std::array<Vec2f, 2> corners = {{{box.low.x * scale.x - 1, box.low.y * scale.y - 1},
                                         {box.high.x * scale.x + 1, box.high.y * scale.y + 1}}};
  return quad_bounds(corners, viewport);
}

// Only `after` needs to hide the colour, because its commands then paint over whatever the old one
// left.
bool changes_clear_color(const SceneFrame& before, const SceneFrame& after) {
  return !before.clear_color.gives_same_bytes(after.clear_color) && !hides_clear_color(after);
}

}  // namespace

ChangedRows changed_rows(const RgbaImage& before, const RgbaImage& after) {
  const size_t stride = after.stride();
  const auto same_row = [&](u32 row) {
    return std::memcmp(before.pixel(0, row), after.pixel(0, row), stride) == 0;
  };
  // If rows 3 and 5 of 8 differ, this ends as 3 up to 6, with the equal row 4 inside. Equal
  // pictures bring `first` up to `end`, which is empty.
  ChangedRows rows{0, after.height, after.height};
  while (rows.first < rows.end && same_row(rows.first)) ++rows.first;
  while (rows.first < rows.end && same_row(rows.end - 1)) --rows.end;
  return rows;
}

TextureChanges changed_textures(const SceneFrame& before, const SceneFrame& after) {
  const auto usable = [](const SceneFrame& frame, SceneTextureId id) -> const RgbaImage* {
    const FrameTexture* texture = frame.find_texture(id);
    return texture && check_frame_texture(*texture) ? &texture->image : nullptr;
  };
  TextureChanges changes;
  const auto compare = [&](SceneTextureId id) {
    const RgbaImage* was = usable(before, id);
    const RgbaImage* is = usable(after, id);
    if (!was && !is) return;
    // This test also guards `changed_rows`, which reads both pictures with the stride of `after`.
    // Pictures that share their pixels are not compared at all.
    if (!was || !is || was->width != is->width || was->height != is->height) {
      changes[id] = ChangedRows::all();
    } else if (!was->pixels.shares_with(is->pixels)) {
      if (const ChangedRows rows = changed_rows(*was, *is); !rows.empty()) changes[id] = rows;
    }
  };
  for (const FrameTexture& texture : after.textures) compare(texture.id);
  // Textures in both frames were compared above, so only those that went are left.
  for (const FrameTexture& texture : before.textures) {
    if (!after.find_texture(texture.id)) compare(texture.id);
  }
  return changes;
}

PixelRect frame_damage(const SceneFrame& before, const SceneFrame& after,
                       const TextureChanges& textures, PixelSize viewport) {
  if (before.size() != after.size() || before.commands.size() != after.commands.size() ||
      changes_clear_color(before, after)) {
    return PixelRect::whole(viewport);
  }
  Box damage;
  for (size_t i = 0; i < after.commands.size(); ++i) {
    const DrawCommand& command = after.commands[i];
    // Commands are paired by position. Both the old and the new bounds count, as the place a
    // sprite left must be drawn again: moved from x 10–20 to 40–50, it damages 10–50, which at a
    // scale of 2 becomes 19–101.
    if (command != before.commands[i]) {
      damage.add(bounds_of(before.commands[i]));
      damage.add(bounds_of(command));
    } else if (const auto* sprite = std::get_if<SpriteDraw>(&command)) {
      if (const ChangedRows* rows = find_in(textures, sprite->tex); rows && !rows->empty()) {
        damage.add(bounds_of(*sprite, *rows));
      }
    }
  }
  const Vec2f scale = {
      static_cast<float>(viewport.width) / static_cast<float>(after.size().width),
      static_cast<float>(viewport.height) / static_cast<float>(after.size().height)};
  return in_viewport(damage, scale, viewport);
}

size_t first_overlay_command(const SceneFrame& frame) {
  // `back()` must not be called on an empty list.
  if (frame.commands.empty()) return 0;
  const auto* top = std::get_if<SpriteDraw>(&frame.commands.back());
  const bool overlaid = top && top->tex == kSceneTransitionTexture;
  return frame.commands.size() - (overlaid ? 1 : 0);
}

}  // namespace tova

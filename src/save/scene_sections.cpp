// The sections that hold what is on the screen: sprites, buttons and the links among them.
#include <algorithm>
#include <limits>

#include "gfx/sprite_store.h"
#include "save/save_sections.h"

namespace tova {
namespace {

// Carries the on-screen part of a save in both directions: a transfer function names its fields
// once and the stream either writes them or fills them in, so the order of the calls is the layout
// of the file. Calls to io.since(n) mark what a save has only from format n on; for an older one
// the field keeps its value or is worked out from fields already transferred. Pixels follow the
// width and height they belong to and are then checked against them. Sprite options rest on the
// sprite list, so when loading, transfer_sprites has to come before transfer_sprite_options.
bool has_all_its_pixels(const RgbaImage& image) {
  // The size test comes first, so that stride times height is computed only for dimensions already
  // accepted.
  return is_valid_image_size(image.width, image.height) &&
         image.pixels.size() == image.stride() * image.height;
}

void require_whole_texture(SaveStream& io, const RgbaImage& texture) {
  io.require(has_all_its_pixels(texture), "save texture dimensions do not match its RGBA data");
}

// Textures are numbered as they first appear, and only then do their pixels follow the number.
void transfer_shared_texture(SaveStream& io, SharedPixels& pixels,
                             std::vector<SharedPixels>& seen) {
  // A texture not seen yet gives end(), so its number is seen.size(), the next free one. Sprites
  // using textures A, B, A are numbered 0, 1, 0, and pixels follow the first two numbers only.
  const auto known =
      std::ranges::find_if(seen, [&](const auto& other) { return other.shares_with(pixels); });
  // The limit is seen.size() itself and not one less, because that number announces a new texture.
  // Anything higher would index past the end of seen below.
  const size_t index = io.count(static_cast<size_t>(known - seen.begin()),
                                {seen.size(), "invalid shared save texture"});
  if (index == seen.size()) {
    io.pixels(pixels, kMaxTextureBytes);
    seen.push_back(pixels);
  }
  // On loading, a repeated number takes its pixels from here, as none follow it in the file.
  pixels = seen[index];
}

// No presence flag is stored: a negative factor means that there is no projection, and (-1, -1) is
// what gets written for none. (0.5, 0) stays a projection, while (-1, 2) becomes none, as does a
// NaN, which fails both comparisons.
void transfer_projection(SaveStream& io, std::optional<Vec2f>& projection) {
  Vec2f factors = projection.value_or(Vec2f{-1, -1});
  io.fields(factors);
  projection = factors.x >= 0 && factors.y >= 0 ? std::optional(factors) : std::nullopt;
}

void transfer_button(SaveStream& io, SavedButton& saved, u64 place) {
  Button& button = saved.button;
  RgbaImage& texture = saved.texture;
  io.fields(saved.key);
  io.flags<u8>(button.visible, button.enabled);
  io.fields(button.alpha);
  io.value_or(button.gosub_point, -1);
  io.fields(saved.position, saved.priority_base, texture.width, texture.height);
  if (io.since(4)) {
    io.fields(saved.cell_size, saved.source_rect, saved.color);
  } else {
    // Older saves have no cell of their own, so the whole texture becomes the cell. This needs the
    // width and height transferred just above.
    saved.cell_size = {texture.width, texture.height};
    saved.source_rect = PixelRect::whole(saved.cell_size);
  }
  io.lossy_text(button.name, kMaxSavedNameBytes);
  io.pixels(texture.pixels, kMaxSmallPictureBytes);
  require_whole_texture(io, texture);
  if (io.since(12)) {
    io.fields(button.serial, button.entry_flag, button.toggle);
    io.value_or(button.onmouse_point, 0);
    io.value_or(button.offmouse_point, 0);
  } else {
    // Without a stored serial, the button's place in the list serves: the third button gets 2.
    button.serial = place;
    button.entry_flag = button_flag::kOnPush;
  }
  if (io.since(14)) {
    io.fields(button.pos, button.sprite_offset);
  } else {
    // Derived from the saved position, which has already been transferred; sprite_offset is left
    // as it is.
    button.pos = {saved.position[0], saved.position[1]};
  }
}

void transfer_icon_settings(SaveStream& io, HistoryIconSettings& icons) {
  io.flags<u32>(icons.face_enabled, icons.face_shown);
  io.fields(icons.face_x, icons.face_y, icons.face_group, icons.face_click_point);
  io.flags<u32>(icons.secondary_enabled);
  io.fields(icons.secondary_x, icons.secondary_y, icons.secondary_group,
            icons.secondary_click_point, icons.secondary_hover_point, icons.secondary_update_point);
  io.flags<u32>(icons.voice_icon_set);
  io.text(icons.secondary_name, blob_limit(kMaxSavedNameBytes));
  io.text(icons.voice_icon_name, blob_limit(kMaxSavedNameBytes));
}

}  // namespace

// The list of seen textures lives for one call, so the numbers mean something only within this
// section and start again from 0 in the next save.
void transfer_sprites(SaveStream& io, std::vector<SavedSprite>& sprites) {
  std::vector<SharedPixels> textures;
  io.list(sprites, {kMaxSavedRecords, "save sprites are too large"}, [&](SavedSprite& sprite) {
    io.fields(sprite.slot, sprite.position, sprite.offset, sprite.priority_base, sprite.scale,
              sprite.color);
    io.flags<u8>(sprite.visible);
    io.fields(sprite.source_rect, sprite.texture.width, sprite.texture.height);
    if (io.since(6)) {
      transfer_projection(io, sprite.native_projection);
      io.flags<u8>(sprite.center_scale);
    }
    // Before format 16 a sprite carried its own pixels, under the small-picture limit. From 16 on,
    // a shared number comes first and the limit is the texture one.
    if (io.since(16)) {
      transfer_shared_texture(io, sprite.texture.pixels, textures);
    } else {
      io.pixels(sprite.texture.pixels, kMaxSmallPictureBytes);
    }
    require_whole_texture(io, sprite.texture);
    // Later additions go behind the pixels in the order shown. Moving one would shift whatever
    // follows it in existing saves.
    if (io.since(12)) io.tagged(sprite.second_scale);
    if (io.since(16)) io.flags<u32>(sprite.other_slot_space);
  });
}

// Adds to sprites that are already in the list and never resizes it. The count and each slot must
// match the list in the same order, so options cannot land on another sprite.
void transfer_sprite_options(SaveStream& io, std::vector<SavedSprite>& sprites) {
  io.constant(static_cast<u32>(sprites.size()), "sprite option count mismatch");
  for (SavedSprite& sprite : sprites) {
    io.constant(sprite.slot, "sprite option slot mismatch");
    io.fields(sprite.filter_id);
    SharedPixels& unfiltered = sprite.filter_base_rgba;
    io.pixels(unfiltered, kMaxTextureBytes);
    // An empty base is accepted as having no unfiltered copy; otherwise it must have as many bytes
    // as the sprite's texture.
    io.require(unfiltered.empty() || unfiltered.size() == sprite.texture.pixels.size(),
               "sprite option dimensions mismatch");
  }
}

// The counter is captured by reference and goes up once per button, which gives older saves their
// serials in list order.
void transfer_buttons(SaveStream& io, std::vector<SavedButton>& buttons) {
  u64 place = 0;
  io.list(buttons, {kMaxSavedRecords, "save buttons are too large"},
          [&](SavedButton& button) { transfer_button(io, button, place++); });
}

void transfer_button_groups(SaveStream& io, std::map<i32, ButtonGroup>& groups) {
  constexpr Limit kGroups{kMaxSavedRecords, "save button groups are too large"};
  io.map(groups, kGroups, [&](i32& number, ButtonGroup& group) {
    io.fields(number, group.normal_image, group.hover_image, group.onmouse_index);
    if (io.since(12)) {
      io.fields(group.offmouse_index, group.push_index);
      io.flags<u32>(group.slide_ended, group.locked);
      io.fields(group.lock_start_ms, group.lock_duration_ms);
    }
    if (io.since(14)) io.fields(group.toggle);
    // The lowest i32 stands for no expansion index, so -1 and 0 remain usable as real values.
    if (io.since(17)) io.value_or(group.expansion_index, std::numeric_limits<i32>::min());
  });
}

void transfer_sprite_links(SaveStream& io, SavedSpriteLinks& links) {
  constexpr Limit kLinks{SpriteLinks::kMaxLanes, "too many child records"};
  // Handles have a bound of their own but share the error text of the links.
  constexpr Limit kHandles{SpriteStore::kMaxTargets, kLinks.error};
  const auto plain_entry = [&](auto& key, auto& value) { io.fields(key, value); };

  io.map(links.lanes.target_render_sources, kLinks, plain_entry);
  io.map(links.link_records, kLinks, [&](i32& child_slot, ChildLink& link) {
    io.fields(child_slot, link.offset, link.scale_delta, link.rotation_delta);
    // The channels travel in a wider type and are checked against the i16 range, so a stored 40000
    // is refused and does not wrap to -25536.
    for (i16& channel : link.color_delta)
      io.widened(channel, INT16_MIN, INT16_MAX, "invalid child color offset");
  });
  io.map(links.lanes.target_render_lanes, kLinks, plain_entry);
  io.list(links.handle_slots, kHandles, [&](std::optional<i32>& slot) { io.tagged(slot); });
  io.flags<u32>(links.opaque, links.untinted);
  // The image is dereferenced right after this, so on loading, presence must have filled the
  // optional whenever it returns true.
  if (io.presence(links.target_image)) {
    RgbaImage& image = *links.target_image;
    io.fields(image.width, image.height);
    io.pixels(image.pixels, kMaxSmallPictureBytes);
    io.require(has_all_its_pixels(image), "invalid target capture dimensions");
  }
}

void transfer_button_attachments(SaveStream& io, SavedButtonAttachments& section) {
  constexpr Limit kAttachments{2048, "too many button attachments"};
  constexpr Limit kIconEntries{HistoryBacklog::kMaxRecords, "too many history icon records"};

  io.fields(section.button_input_block, section.button_lock_remaining_ms);
  io.map(section.attachments, kAttachments, [&](ButtonKey& child, i32& parent) {
    io.fields(child, parent);
    // Both ends of an attachment have to be standard buttons; one bad end is enough to fail the
    // section.
    io.require(child.is_standard() && is_standard_index(parent), "invalid saved button attachment");
  });
  transfer_icon_settings(io, section.icons);
  io.fields(section.current_checkpoint_id);
  io.list(section.icon_entries, kIconEntries, [&](HistoryIconEntry& entry) {
    io.flags<u32>(entry.face);
    io.fields(entry.checkpoint_id);
  });
}

}  // namespace tova

// What a save screen shows of each slot: its thumbnail, time, date and title.
#include <chrono>

#include "base/log.h"
#include "base/utf8.h"
#include "calls/call_tables.h"
#include "font/text_render.h"
#include "gfx/sprite_ops.h"
#include "runtime/savepoints.h"
#include "runtime/stage_passes.h"
#include "save/slot_file.h"

namespace tova {
namespace {

namespace chrono = std::chrono;

// Draws what a save screen shows for a slot: a thumbnail, the time, the date or the title, each as
// a sprite at a given place. Data comes from the save held in memory if there is one, otherwise
// from the slot's file. The draw calls turn it into an image and pass it to show, which reuses or
// creates the sprite and records it by sprite slot and position. Thumbnails have one such table,
// and all three kinds of text share another, so a text drawn at an occupied place replaces the one
// there.
constexpr i32 kLeastTimeSize = 18;
constexpr i32 kLeastTextSize = 16;

// In the time of day of the player's own zone: one who saved at half past three in Tokyo does not
// look for the save at half past six of the day before.
chrono::local_seconds local_time(const World& world, chrono::sys_seconds time) {
  // Times before 1970 are raised to the epoch. The offset is asked for the moment of the save, not
  // for now, so a zone whose offset changes over the year still gives the right hour.
  const auto utc = std::max(time, chrono::sys_seconds{});
  return chrono::local_seconds(utc.time_since_epoch() + world.host->utc_offset(utc));
}

// When the slot was saved, and where that is known from: a save held in memory is newer than any
// file of its slot, and is dated by the time it was made.
struct SaveTime {
  // Either "memory" or the file's path, used in the traces only.
  std::string source;
  std::optional<chrono::local_seconds> time;  // none when the file's cannot be read
};

std::optional<SaveTime> save_time(World& world, i32 slot) {
  const SaveState& save = world.runtime.save;
  // Both the recorded time and the held save must exist. A time left without its save falls
  // through to the file.
  if (const auto made = value_in(save.held_save_times, slot);
      made && save.memory_slots.contains(slot))
    return SaveTime{"memory", local_time(world, *made)};
  SlotFiles files = slot_files(world);
  const auto path = files.find(slot);
  if (!path) return std::nullopt;
  const auto time = files.modified(slot);
  // A file whose time cannot be read still yields a SaveTime, so the caller can tell this case
  // from an empty slot.
  if (!time) return SaveTime{path_to_utf8(*path), std::nullopt};
  return SaveTime{
      path_to_utf8(*path),
      local_time(world, chrono::floor<chrono::seconds>(chrono::file_clock::to_sys(*time)))};
}

std::string format_time(chrono::local_seconds time, i32 mode) {
  // Subtracting the start of the day leaves the time since midnight, which hh_mm_ss splits.
  const chrono::hh_mm_ss clock(time - chrono::floor<chrono::days>(time));
  // At 09:05:07, mode 0 gives "09:05:07", mode 1 "090507", mode 2 "09:05" and mode 3 "0905". Any
  // other mode reads like 0.
  const std::string_view colon = mode == 1 || mode == 3 ? "" : ":";
  std::string text =
      fmt::format("{:02}{}{:02}", clock.hours().count(), colon, clock.minutes().count());
  if (mode == 2 || mode == 3) return text;
  return fmt::format("{}{}{:02}", text, colon, clock.seconds().count());
}

std::string format_date(chrono::local_seconds time, bool with_weekday) {
  constexpr std::string_view kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
  const auto day = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(day);
  // The year keeps its last two digits, so 2024 prints as 24.
  std::string text = fmt::format("{:02}/{:02}/{:02}", int{date.year()} % 100,
                                 unsigned{date.month()}, unsigned{date.day()});
  if (!with_weekday) return text;
  // c_encoding counts from Sunday as 0, which is the order of the table: a Tuesday is 2 and prints
  // 火.
  return fmt::format("{} ({})", text, kWeekdays[chrono::weekday(day).c_encoding()]);
}

// Shows the picture at the depth of the slot's sprite, in place of the one that stood there.
bool show(World& world, SaveScreen::Sprites& table, SaveScreenPlace place, RgbaImage image,
          std::string key) {
  // With no sprite in the slot, the slot's base priority stands in.
  const Sprite* beneath = stage_context(world).slot_sprite(place.sprite_slot);
  const i32 priority =
      beneath ? draw_priority(*beneath) : world.runtime.stage.priority_base(place.sprite_slot);
  // Image and key are passed without a move, because a failed replacement falls through to the
  // creation below, which still needs them.
  if (const auto old = value_in(table, place);
      old && replace_sprite_surface(world.sprites, *old, image, key)) {
    // The kept sprite may still be moving, so its motion is cancelled as it is put back at its
    // place.
    set_pos_cancel_motion(world.sprites, *old, place.x, place.y, 0);
    set_sprite_priority_base(world.sprites, *old, priority);
    return set_sprite_visible(world.sprites, *old, true);
  }
  const Vec3f pos{static_cast<float>(place.x), static_cast<float>(place.y), 0};
  const auto handle = create_rgba_sprite_with_placement(world.sprites, std::move(image), pos,
                                                        priority, std::move(key));
  // On failure the table is left as it was and the caller gets false.
  if (handle) table[place] = *handle;
  return handle.has_value();
}

void draw_save_text(World& world, SaveScreenPlace place, std::string_view text,
                    std::string_view key_prefix, i32 least_size) {
  SaveScreen& screen = world.runtime.save.screen;
  // A copy, so the size set below does not leak into the style that other text uses.
  TextStyle style = world.runtime.fonts.style;
  // The script's size counts only above the floor: with a floor of 18, size 0 or 12 draws at 18
  // and size 30 at 30. Sizes over 65535 are capped to fit u16.
  style.size = saturate<u16>(std::max(screen.save_font_size, least_size));
  show(world, screen.save_text_sprites, place,
       rasterize_text_or_blank(world.runtime.fonts, style, text),
       fmt::format("{}:{}", key_prefix, text));
}

Thumbnail slot_thumbnail(World& world, i32 slot) {
  // The held save comes first, as in save_time and slot_title, so that all parts of a slot's
  // display describe the same save.
  if (const auto held = value_in(world.runtime.save.memory_slots, slot)) return (*held)->thumbnail;
  const auto header = slot_files(world).read_header(slot);
  return header ? header->thumbnail : Thumbnail{};
}

// The title that the slot's file holds, or that of the save held for it, which its file will hold.
std::string slot_title(World& world, i32 slot) {
  const SaveState& save = world.runtime.save;
  std::string title;
  if (const auto held = value_in(save.memory_slots, slot)) {
    // A held save without a title of its own takes the current save_title.
    title = (*held)->title.empty() ? save.save_title : (*held)->title;
  } else if (const auto header = slot_files(world).read_header(slot)) {
    title = header->title;
  }
  // Titles that are not valid UTF-8 are decoded with the game's encoding, and if that fails too,
  // repaired so that the text can still be drawn.
  if (is_valid_utf8(title)) return title;
  return decode_text(world.assets.encoding, as_byte_span(title)).value_or(repair_utf8(title));
}

ExtcallOutcome thumbnail_set(CallContext& call, Args<4> args) {
  const auto [sprite_slot, save_slot, x, y] = args;
  const SaveScreenPlace place{sprite_slot, x, y};
  SaveScreen::Sprites& table = call.runtime.save.screen.thumbnail_sprites;
  // The old thumbnail goes before the new one is looked up, so a slot with no save ends up showing
  // none. As the entry leaves the table too, show creates a fresh sprite here.
  if (const auto old = take_from(table, place)) remove_sprite(call.world.sprites, *old);

  const Thumbnail thumbnail = slot_thumbnail(call.world, save_slot);
  if (thumbnail.empty()) {
    TOVA_TRACE("[trace-save] thumbnail_set slot={} save_slot={} missing", sprite_slot, save_slot);
    return Value{1};
  }
  // Failing to make the sprite is the one case that answers 0; a missing thumbnail answers 1.
  if (!show(call.world, table, place, thumbnail.image(), fmt::format("thumbnail:{}", save_slot)))
    return Value{0};
  TOVA_TRACE("[trace-save] thumbnail_set slot={} save_slot={} pos=({},{}) size={}x{}", sprite_slot,
             save_slot, x, y, thumbnail.width, thumbnail.height);
  return Value{1};
}

ExtcallOutcome savetimedraw(CallContext& call, Args<5> args) {
  const auto [sprite_slot, save_slot, x, y, mode] = args;
  const std::string file_name = save_slot_file_name(save_slot);
  const auto saved = save_time(call.world, save_slot);
  // With nothing saved, no text is drawn, and a text already at that place stays.
  if (!saved) {
    TOVA_TRACE("[trace-save] savetimedraw slot={} save_slot={} filename={} missing", sprite_slot,
               save_slot, file_name);
  } else if (saved->time) {
    const std::string text = format_time(*saved->time, mode);
    draw_save_text(call.world, {sprite_slot, x, y}, text, "save-time:" + file_name, kLeastTimeSize);
    TOVA_TRACE("[trace-save] savetimedraw slot={} save_slot={} path={} text={} pos=({},{}) mode={}",
               sprite_slot, save_slot, saved->source, text, x, y, mode);
  } else {
    TOVA_TRACE("[trace-save] savetimedraw slot={} path={} metadata failed", sprite_slot,
               saved->source);
  }
  return Value{1};
}

ExtcallOutcome savedaydraw(CallContext& call, Args<5> args) {
  const auto [sprite_slot, save_slot, x, y, weekday] = args;
  const auto saved = save_time(call.world, save_slot);
  // An empty slot and an unreadable file time are treated alike: nothing is drawn and the script
  // gets 1.
  if (!saved || !saved->time) return Value{1};
  const std::string text = format_date(*saved->time, weekday != 0);
  draw_save_text(call.world, {sprite_slot, x, y}, text, "save-day", kLeastTextSize);
  TOVA_TRACE("[trace-save] savedaydraw slot={} save_slot={} text={} pos=({},{})", sprite_slot,
             save_slot, text, x, y);
  return Value{1};
}

ExtcallOutcome savetextdraw(CallContext& call, Args<4> args) {
  const auto [sprite_slot, save_slot, x, y] = args;
  const std::string text = slot_title(call.world, save_slot);
  // Covers both a slot without a save and a save without a title.
  if (text.empty()) return Value{1};
  draw_save_text(call.world, {sprite_slot, x, y}, text, "save-text", kLeastTextSize);
  TOVA_TRACE("[trace-save] savetextdraw slot={} save_slot={} text={} pos=({},{})", sprite_slot,
             save_slot, text, x, y);
  return Value{1};
}

ExtcallOutcome save_set_font_size(CallContext& call, Args<1> given) {
  // Stored as given; the floor is applied at each draw, so sprites already drawn keep their size.
  call.runtime.save.screen.save_font_size = given[0];
  return Value{1};
}

using enum Dialect;
using enum Reach;

constexpr Call kRows[] = {
    {5, "thumbnail_set", pops<4, thumbnail_set>},
    {6, "savetitledraw", answer<1, 1>},
    {7, "save_set_font_size", pops_or<save_set_font_size, 0>, Both, ByName},
    {13, "savetimedraw", pops<5, savetimedraw>, Both, ByName},
    {14, "savedaydraw", pops<5, savedaydraw>},
    {15, "save_set_text_rect", answer<1, 2>, Both, ByName},
    {16, "savetextdraw", pops<4, savetextdraw>},
    {23, "save_set_font_type", answer<1, 1>, Both, ByName},
    {26, "save_set_font_effect", answer<1, 1>, Both, ByName},
    {27, "save_set_font_color_0x_0x", answer<1, 2>, Both, ByName},
};

}  // namespace

const CallTable kSaveScreenCalls = table_of<call_group::kSave, kRows>;

}  // namespace tova

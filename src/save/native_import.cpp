/*
 * Builds a snapshot from an older engine's slot file, on top of the running game's.
 * `load_slot_native` turns away files that look like our own, clears what must not carry over,
 * then goes one of two ways by game variant: `import_native_save` parses the whole image and lets
 * `Importer` rebuild it, while `import_resume_point` sets the script address and the shown line. A
 * failed import can leave the snapshot half filled, so it is passed by value and dropped on
 * failure.
 */
#include "save/native_import.h"

#include <fmt/ranges.h>

#include <algorithm>

#include "base/log.h"
#include "save/native_image.h"
#include "save/portable_save.h"
#include "save/slot_file.h"
#include "stage/solid_color.h"

namespace tova {
namespace {

constexpr std::string_view kNativeLog = "qel_vm::runtime::native_save";

// The older engine counts addresses from the end of the script's header.
std::optional<u32> resume_address(const NativeSaveHeader& header, const CoreAssets& assets) {
  const u64 address = u64{header.message_pc} + 12;
  // Read as signed, 0 and anything from 0x80000000 up are refused; the sum is 64 bits wide and
  // cannot wrap. In a script of 100 bytes, 87 gives address 99 and 88 is refused.
  if (static_cast<i32>(header.message_pc) <= 0 || address >= assets.script.size())
    return std::nullopt;
  return static_cast<u32>(address);
}

// Whether the bytes are the portable save's magic, or what damage has left of it.
bool resembles_portable_save(ByteSpan start) {
  size_t in_place = 0;
  for (size_t i = 0; i < start.size(); ++i) in_place += as_chars(start)[i] == kPortableSaveMagic[i];
  // The share is of the full magic, not of the bytes at hand: were it 8 long, 4 matches would do,
  // and an empty `start` never passes.
  return 2 * in_place >= kPortableSaveMagic.size();
}

// The importer appends tracks and history to these lists; if they were not emptied, the running
// game's entries would mix with those of the save.
void forget_what_no_image_holds(SaveSnapshot& save) {
  save.button_attachments.reset();
  save.action_snapshot = {};
  save.sprite_links = {};
  save.tips = {};
  save.bgm_tracks.clear();
  save.bgv_tracks.clear();
  save.history_records.clear();
  save.history_strings.clear();
}

Result<RgbaImage> solid_picture(PixelSize size, u32 argb) {
  // Widened first, since 65536 by 65536 would be 0 in 32 bits. The limit is divided down to
  // pixels, so the area needs no further multiplying.
  const u64 area = u64{size.width} * size.height;
  if (area == 0 || area > kMaxSmallPictureBytes / kBytesPerPixel) return fail("bad colour surface");
  ByteWriter pixels;
  // Swaps red and blue, so that the word taken low byte first is R, G, B, A: 0x80112233 becomes
  // 0x80332211, the bytes 11 22 33 80.
  const u32 rgba = (argb & 0xFF00FF00) | (argb >> 16 & 0xFF) | (argb & 0xFF) << 16;
  for (u64 i = 0; i < area; ++i) pixels.write<u32>(rgba);
  return RgbaImage{size.width, size.height, SharedPixels(pixels.take())};
}

// Fills in a snapshot from a parsed image. The running game is never touched.
class Importer {
 public:
  // Takes assets and language from the caller's `strings` but puts in its own `bank_`, so handles
  // in the image are looked up among the image's registers and not the running game's.
  Importer(const NativeSaveImage& image, SaveSnapshot& save, const AssetResolver& resolver,
           StringOperands strings)
      : image_(image),
        save_(save),
        resolver_(resolver),
        strings_{bank_, strings.assets, strings.language} {}

  // `script_state` must come before the parts that resolve names, as it fills the bank they are
  // looked up in. The bank is saved last, because `backlog` still adds to it.
  Result<> import_all() {
    TOVA_TRY(script_state());
    for (const NativeSprite& sprite : image_.sprites)
      save_.sprites.push_back(TOVA_TRY(rebuild_native_sprite(sprite)));
    TOVA_TRY(buttons());
    TOVA_TRY(sounds());
    TOVA_TRY(backlog());
    message_window();
    save_.string_bank = {bank_.texts(), image_.register_cursor};
    return {};
  }

 private:
  Result<std::string> decode(std::string_view bytes) const {
    return decode_text(strings_.assets.encoding, as_byte_span(bytes));
  }

  Result<std::string> resolve(const NativeName& name) const {
    if (name.text) return decode(*name.text);
    if (auto text = strings_.resolve_resource_name(name.operand)) return *text;
    return fail("unknown name 0x{:08X}", name.operand);
  }

  Result<> script_state() {
    const auto outside = [&](u32 address) { return address >= strings_.assets.script.size(); };
    if (std::ranges::any_of(image_.return_stack, outside)) return fail("bad return address");
    for (const std::string& text : image_.registers)
      bank_.add_runtime_string(TOVA_TRY(decode(text)));
    save_.return_stack = image_.return_stack;
    save_.user_mem = image_.user_mem;
    // The image supplies no values for these, so the running game's are wiped while the size
    // stays.
    std::ranges::fill(save_.vars, 0);
    save_.value_stack = image_.value_stack;
    save_.arg_stack = image_.arg_stack;
    save_.arg_base = image_.arg_base;
    return {};
  }

  Result<RgbaImage> picture(const NativeSprite& sprite) const {
    std::string name = TOVA_TRY(resolve(sprite.name));
    // A name in the graphics table is swapped for its file name; one that is not there, or yields
    // no file name, is used as it stands.
    if (const GraphicEntry* entry = find_graphic_entry(strings_.assets.graphics, name))
      name = graphic_entry_file_name(entry->image_file).value_or(name);
    if (const auto color = parse_solid_color_name(name))
      return solid_picture(sprite.record.solid_size, *color);
    RgbaImage image = TOVA_TRY(load_image_asset(resolver_, name)).image;
    if (image.pixels.size() > kMaxSmallPictureBytes) return fail("{} is too large", name);
    return image;
  }

  Result<SavedSprite> rebuild_native_sprite(const NativeSprite& native) const {
    const NativeSpriteRecord& record = native.record;
    SavedSprite sprite;
    sprite.texture = TOVA_TRY(picture(native));
    // A sprite that uses these fields is still imported, but without them.
    if (record.rotation != Vec3f{} || record.center != Vec2i{} || record.render_mode != 0) {
      TOVA_WARN(kNativeLog,
                "native save sprite {} carries rotation/center/render-mode fields outside the "
                "portable snapshot",
                native.slot);
    }
    sprite.slot = native.slot;
    sprite.position = saved_position(record.position);
    sprite.source_rect = PixelRect::whole(record.source_size);
    sprite.offset = record.offset;
    sprite.priority_base = record.priority_base;
    sprite.scale = record.scale;
    sprite.color = record.color;
    sprite.visible = record.visible != 0;
    return sprite;
  }

  Result<> buttons() {
    const auto point = [](i32 id) {
      return id == 0 || id == -1 ? std::nullopt : std::optional(id);
    };
    for (const NativeButton& native : image_.buttons) {
      const SavedSprite sprite = TOVA_TRY(rebuild_native_sprite(native));
      Button button;
      // Resolved again because `picture` may have turned its own copy into a file name; the button
      // keeps the name as the image gives it.
      button.name = TOVA_TRY(resolve(native.name));
      button.gosub_point = point(native.gosub_point);
      button.onmouse_point = point(native.onmouse_point);
      button.offmouse_point = point(native.offmouse_point);
      // Taken before the button is added, so the first gets 1.
      button.serial = save_.buttons.size() + 1;
      button.pos = native.record.button_pos;
      button.sprite_offset = native.record.button_offset;
      button.entry_flag = button_flag::kOnPush;
      button.visible = sprite.visible;
      button.alpha = static_cast<u8>(sprite.color >> 24);
      save_.buttons.push_back(
          {sprite, {native.group, native.slot}, std::move(button), native.record.source_size});
    }
    for (const NativeButtonGroup& native : image_.groups) {
      ButtonGroup& group = save_.button_groups[native.group];
      group.normal_image = native.normal_image;
      group.hover_image = native.hover_image;
      group.onmouse_index = group.offmouse_index = group.push_index = -1;
    }
    return {};
  }

  Result<> sounds() {
    for (const NativeTrack& track : image_.bgm) {
      const std::string name = TOVA_TRY(resolve(track.name));
      // `NativeTrack` tells nothing about looping, so tracks are taken to loop.
      save_.bgm_tracks.push_back(
          {.channel = static_cast<i32>(track.channel), .name = name, .loops = true});
    }
    for (const NativeTrack& track : image_.bgv) {
      const std::string name = TOVA_TRY(resolve(track.name));
      save_.bgv_tracks.push_back({.lane = track.channel, .name = name, .loops = true});
    }
    return {};
  }

  // The newest line is also the one in the message window.
  Result<> backlog() {
    // Declared outside the loop because its last value is used below. The image has the newest
    // line first and the save the oldest: C, B, A is stored as A, B, C, and `texts` ends up
    // holding C.
    HistoryStrings texts;
    for (auto line = image_.backlog.rbegin(); line != image_.backlog.rend(); ++line) {
      texts.name = TOVA_TRY(decode(line->name));
      texts.voice = TOVA_TRY(decode(line->voice));
      texts.body = TOVA_TRY(decode(line->body));
      // One blank record per line keeps the two lists equally long; `transfer_snapshot` passes the
      // number of records on for the strings.
      save_.history_records.emplace_back();
      save_.history_strings.emplace_back(texts);
    }
    // Reset before the early return, so that with an empty backlog the running game's line does
    // not stay.
    LineArgs& shown = save_.last_text_args = {0, 0, kEmptyString, kEmptyString};
    if (image_.backlog.empty()) return {};
    shown.name_or_aux_id = bank_.add_runtime_string(texts.name).value_or(kEmptyString);
    shown.text_id = bank_.add_runtime_string(texts.body).value_or(kEmptyString);
    return {};
  }

  void message_window() {
    const auto& window = image_.window;
    save_.text_visible = save_.text_initialized = window.has_value();
    save_.text_wait_icon_shown = save_.resume_with_click_wait = window.has_value();
    if (!window) return;
    const auto& w = window->words;
    save_.text_mode = static_cast<u32>(w[1]);
    // Reorders the words: if `w` held 10 to 18, the list would be 11, 17, 16, 15, 14, 13, 12, 10;
    // `w[8]` is not used.
    save_.text_init_values = {w[1], w[7], w[6], w[5], w[4], w[3], w[2], w[0]};
    save_.text_window_alpha = window->alpha;
    save_.text_base_resource = window->base_operand;
  }

  const NativeSaveImage& image_;
  SaveSnapshot& save_;
  const AssetResolver& resolver_;
  // Must be declared before `strings_`, which is initialised from it: members are set up in order
  // of declaration.
  StringBank bank_;
  StringOperands strings_;
};

bool import_native_save(SaveSnapshot& save, const NativeSaveHeader& header, ByteSpan body,
                        const AssetResolver& resolver, StringOperands strings) {
  const auto image = scan_native_save_leftovers(body);
  const auto resume_pc = resume_address(header, strings.assets);
  // Image and address are both checked before the importer writes anything; the address, title and
  // thumbnail are set once it has succeeded.
  if (!image || !resume_pc || !Importer(*image, save, resolver, strings).import_all()) return false;
  save.resume_pc = *resume_pc;
  save.title = header.title;
  save.thumbnail = header.thumbnail;
  if (!image->leftovers.empty()) {
    TOVA_WARN(kNativeLog, "native save has additional state not yet reconstructed: {{\"{}\"}}",
              fmt::join(image->leftovers, "\", \""));
  }
  return true;
}

void import_resume_point(SaveSnapshot& save, u32 resume_pc, SlotFiles& slots, i32 slot) {
  constexpr u64 kShownLineAt = 76348;
  save.resume_pc = resume_pc;
  save.resume_with_click_wait = true;
  // The bank and these two stacks belong to where the running game stands, not to the address
  // resumed at.
  save.string_bank.reset();
  save.return_stack.clear();
  save.value_stack.clear();

  const Bytes field = slots.read_part(slot, kShownLineAt, sizeof(u32)).value_or(Bytes{});
  // A failed read counts as 0, and with 0 the text fields below keep the running game's values.
  if (const u32 line = read_le<u32>(field, 0).value_or(0)) {
    save.last_text_args = {0, line, kEmptyString, kEmptyString};
    save.text_visible = save.text_wait_icon_shown = true;
    save.text_window_alpha = 255;
  }
}

}  // namespace

std::optional<SaveSnapshot> load_slot_native(SlotFiles& slots, i32 slot, SaveSnapshot running,
                                             const AssetResolver& resolver,
                                             StringOperands strings) {
  const auto header = slots.read_header(slot);
  if (!header) return std::nullopt;
  // One of our own files that is damaged or cut short must not pass for the older engine's.
  const auto start = slots.read_part(slot, header->payload_offset(), kPortableSaveMagic.size());
  if (!start || resembles_portable_save(*start)) return std::nullopt;
  forget_what_no_image_holds(running);

  if (strings.assets.variant == GameVariant::Brisane) {
    const auto body = slots.read_rest(slot, header->payload_offset(), kMaxNativeSaveBytes);
    if (!body) return std::nullopt;
    if (import_native_save(running, *header, *body, resolver, strings)) return running;
    TOVA_WARN(kNativeLog,
              "native Brisane save slot {} failed bounded record validation or resource "
              "reconstruction",
              slot);
  } else if (const auto resume_pc = resume_address(*header, strings.assets)) {
    import_resume_point(running, *resume_pc, slots, slot);
    return running;
  } else {
    TOVA_TRACE("[trace-save] import slot={} rejected resume pc=0x{:08X}", slot, header->message_pc);
  }
  return std::nullopt;
}

}  // namespace tova

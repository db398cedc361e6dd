/*
 * Reads the older engine's memory image front to back, one region after another. Regions are found
 * by position alone, so a read or skip of the wrong size shifts everything after it. Errors do not
 * stop the walk: they collect in `valid_` and in the reader, and `parse` looks at them at the end.
 * State in use that has no place in the result goes by name into `leftovers`.
 * `scan_native_save_leftovers` tries the layouts in turn until one ends exactly at the last byte.
 */
#include "save/native_image.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/byte_io.h"

namespace tova {
namespace {

constexpr size_t kSpriteRecordBytes = 168;
constexpr size_t kInlineNameBytes = 32;
constexpr size_t kTextBytes = 255;
// `sprite_record` copies these 96 bytes straight into the struct and passes over the other 72 of
// the 168, so the struct must have no padding.
static_assert(sizeof(NativeSpriteRecord) == 24 * sizeof(u32));

// Two accounts of the layout differ by a word in two places. Only the exact end tells which fits.
struct Layout {
  size_t gap_after_window_mode;
  size_t child_process_bytes;
};
// With neither a message window nor a child process, both layouts read alike and the first is
// taken.
constexpr Layout kLayouts[] = {{0, 74400}, {4, 74396}};

bool any_set(ByteSpan bytes) {
  return std::ranges::any_of(bytes, [](u8 byte) { return byte != 0; });
}

class ImageParser {
 public:
  ImageParser(ByteSpan body, Layout layout) : in_(body), layout_(layout) {}

  std::optional<NativeSaveImage> parse() {
    script_state();
    for (i32 group = 0; group < 4; ++group) button_group(group);
    in_.skip(44);
    effects();
    for (i32 slot = 0; slot < 64; ++slot) sprite_slot(slot);
    sounds();
    backlog();
    message_window();
    in_.skip(36);
    for (int child = 0; child < 8; ++child) {
      if (note(word() != 0, "child process resume state")) in_.skip(layout_.child_process_bytes);
    }
    image_.return_stack = words(count(kMaxStackDepth));
    // Bytes left over mean the wrong layout or a damaged image, just as a read past the end does.
    if (!valid_ || in_.failed() || in_.remaining() != 0) return std::nullopt;
    return std::move(image_);
  }

 private:
  u32 word() { return in_.read<u32>(); }
  Words words(size_t number) { return words_from_bytes(in_.take(number * sizeof(u32))); }
  std::string text(size_t field) { return std::string(until_nul(as_chars(in_.take(field)))); }

  // A number above `most` makes the image invalid and becomes 0, so it never sizes a read. From
  // then on the other counts are 0 too.
  u32 count(size_t most) {
    const u32 number = word();
    valid_ = valid_ && number <= most;
    return valid_ ? number : 0;
  }

  // A depth, then room for `capacity` words.
  Words stack(size_t capacity) {
    const u32 depth = count(capacity);
    // The whole room is read whatever the depth: a value stack takes 4 + 64 * 4 = 260 bytes even
    // with 3 entries, of which `resize` keeps the first 3.
    Words entries = words(capacity);
    entries.resize(depth);
    return entries;
  }

  // Hands `in_use` back so that a caller can note and branch at once. The set holds views, so
  // `leftover` must outlive the image; the callers pass literals.
  bool note(bool in_use, std::string_view leftover) {
    if (in_use) image_.leftovers.insert(leftover);
    return in_use;
  }

  void script_state() {
    image_.user_mem = words(1024);
    note(any_set(in_.take(0x8004)), "VM private 0x8004-byte bank");
    image_.register_cursor = count(image_.registers.size() - 1);
    for (std::string& content : image_.registers) content = text(kTextBytes);
    in_.skip(8);
    image_.value_stack = stack(64);
    image_.arg_base = word();
    image_.arg_stack = stack(512);
    in_.skip(40);
  }

  NativeSpriteRecord sprite_record() {
    NativeSpriteRecord record{};
    const ByteSpan bytes = in_.take(kSpriteRecordBytes);
    if (!bytes.empty()) std::memcpy(&record, bytes.data(), sizeof record);
    for (const float number :
         {record.position.x, record.position.y, record.position.z, record.scale, record.rotation.x,
          record.rotation.y, record.rotation.z})
      valid_ = valid_ && std::isfinite(number);
    return record;
  }

  // The text is in the file only when the operand is a bank handle; reading it for another operand
  // would put the rest out of step.
  NativeName trailing_name(u32 operand) {
    if (!is_bank_handle(operand)) return {operand, std::nullopt};
    return {operand, text(kInlineNameBytes)};
  }

  void button_group(i32 group) {
    if (word() == 0) return;
    // Braces evaluate from left to right, so the normal image is read before the hover image.
    // Other braced reads in this class rely on the same rule.
    image_.groups.push_back({group, in_.read<i32>(), in_.read<i32>()});
    note(any_set(in_.take(16)), "button group trailing control words");
    for (i32 slot = 0; slot < 128; ++slot) {
      const u32 operand = word();
      if (operand == 0) continue;
      NativeButton& button = image_.buttons.emplace_back();
      button.group = group;
      button.slot = slot;
      in_.skip(4);
      for (i32* point : {&button.gosub_point, &button.onmouse_point, &button.offmouse_point})
        *point = in_.read<i32>();
      button.record = sprite_record();
      button.name = trailing_name(operand);
    }
  }

  void effects() {
    constexpr u32 kGlobalEffects = 0x1D;
    constexpr u32 kActiveSlot = 1;
    constexpr u32 kEndOfList = 0xFFFFFFFF;
    const u32 active = word();
    valid_ = valid_ && (active & ~kGlobalEffects) == 0;
    note(active != 0, "active global effect");
    // Each set bit brings 16 bytes: an `active` of 0x5 has two and skips 32. Bits outside 0x1D
    // have already made the image invalid.
    in_.skip(16 * static_cast<u64>(std::popcount(active)));

    for (int slot = 0; slot < 8; ++slot) {
      const u32 state = word();
      // At most eight words are read and one must be the end mark, so no more than seven slots can
      // come before it.
      if (state == kEndOfList) return in_.skip(128);
      if (!note(state == kActiveSlot, "active effect slot")) continue;
      in_.skip(4);
      if (word() == 0) in_.skip(12);
    }
    valid_ = false;
  }

  void sprite_slot(i32 slot) {
    constexpr u32 kPlaybackBits = 0xE4FFFE;
    const u32 operand = word();
    if (operand == 0) return;
    const NativeSpriteRecord record = sprite_record();
    in_.skip(132);
    const u32 filter = word();
    const u32 playback = word() & kPlaybackBits;
    note(filter != 0 || playback != 0, "sprite filter, movie, or action playback state");
    in_.skip(280);
    image_.sprites.push_back({slot, trailing_name(operand), record});
  }

  // Every kind of channel begins alike.
  struct Channel {
    u32 operand;
    u32 flags;
  };
  Channel channel_start() {
    in_.skip(4);
    return {word(), word()};
  }

  void bgm_channel(u32 number) {
    constexpr u32 kPaused = 0x10000000;
    constexpr u32 kOnlyLoaded = 0x20000000;
    const Channel channel = channel_start();
    const u32 gain = word();
    NativeName name{channel.operand, text(kInlineNameBytes)};
    in_.skip(16);
    const bool has_range = any_set(in_.take(16));
    in_.skip(12);
    // An unused channel is left here and not sooner, because its full 92 bytes are in the file and
    // must be consumed.
    if (channel.operand == 0) return;
    note(gain != 100 || (channel.flags & kPaused), "BGM channel gain or paused state");
    note(has_range, "BGM byte-range descriptor");
    // The text field is always there, unlike in `trailing_name`, but counts only for a bank
    // handle.
    if (!is_bank_handle(channel.operand)) name.text.reset();
    if (!(channel.flags & kOnlyLoaded)) image_.bgm.push_back({number, std::move(name)});
  }

  void sounds() {
    constexpr u32 kPlaying = 0x1;
    constexpr u32 kPlayingOrLoaded = 0x20000001;
    for (u32 number = 0; number < 2; ++number) bgm_channel(number);
    in_.skip(116);
    for (u32 number = 0; number < 16; ++number) {
      const Channel effect = channel_start();
      note(effect.operand != 0 && (effect.flags & kPlayingOrLoaded), "active SE channel");
      in_.skip(52);
    }
    in_.skip(384);
    for (u32 lane = 0; lane < 8; ++lane) {
      const Channel voice = channel_start();
      if (voice.operand != 0 && (voice.flags & kPlaying))
        image_.bgv.push_back({lane, {voice.operand, std::nullopt}});
      in_.skip(64);
    }
  }

  void backlog() {
    constexpr size_t kLines = 128;
    const u32 used = count(kLines);
    for (size_t line = 0; line < kLines; ++line)
      image_.backlog.push_back({text(kTextBytes), text(kTextBytes), text(kInlineNameBytes)});
    // All 128 lines of 255 + 255 + 32 bytes were read to get past them; the unused ones go now.
    image_.backlog.resize(used);
  }

  void message_window() {
    if (word() == 0) return;
    NativeMessageWindow& window = image_.window.emplace(NativeMessageWindow{});
    const u32 mode = word();
    in_.skip(layout_.gap_after_window_mode);
    for (i32& value : window.words) value = in_.read<i32>();
    in_.skip(mode == 1 ? 2360 : 2268);
    window.base_operand = word();
    // A record follows only a base operand that is not 0. The top byte of its colour is the alpha:
    // 0x80FFFFFF gives 128. Otherwise it stays 255.
    if (window.base_operand != 0) window.alpha = static_cast<u8>(sprite_record().color >> 24);
    for (int icon = 0; icon < 3; ++icon) {
      if (!note(word() != 0, "text icon animation")) continue;
      sprite_record();
      in_.skip(4);
    }
  }

  ByteReader in_;
  Layout layout_;
  NativeSaveImage image_;
  bool valid_ = true;
};

}  // namespace

std::optional<NativeSaveImage> scan_native_save_leftovers(ByteSpan body) {
  for (const Layout layout : kLayouts) {
    // `parse` uses up its reader and moves the image out, so each layout gets a new parser.
    if (auto image = ImageParser(body, layout).parse()) return image;
  }
  return std::nullopt;
}

}  // namespace tova

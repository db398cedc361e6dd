/*
 * Recognises voice lists, loads the sounds that they name and mixes them into one. SourceLoad
 * takes bytes that parse_mix_list() accepts as a list, loads its members recursively and passes
 * them to mix_sound_data(); other bytes are decoded as a sound. A list has no signature, so the
 * parser is strict: one record that is not a clean, zero-padded name makes the whole thing no
 * list. Counts of files and frames are shared by all depths of a load, which bounds what nested
 * lists can cost.
 */
#include "codec/sound/voice_list.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/byte_io.h"
#include "base/log.h"
#include "base/text_encoding.h"
#include "base/utf8.h"
#include "codec/sound/decode.h"
#include "codec/sound/sound_reader.h"

namespace tova {
namespace {

using Names = std::vector<std::string>;

constexpr std::string_view kLog = "qel_vm::audio";

bool is_printable(char32_t character) { return character >= '!' && character <= '~'; }
bool is_control(char32_t character) {
  return character < ' ' || (character >= 0x7F && character <= 0x9F);
}
bool is_all_zero(ByteSpan bytes) { return std::ranges::all_of(bytes, std::logical_not{}); }

bool begins_like_audio(ByteSpan bytes) {
  const std::string_view text = as_chars(bytes);
  return begins_like_asf(bytes) || text.starts_with("OggS") || text.starts_with("RIFF") ||
         text.starts_with("ID3") || text.starts_with("\xFF\xFB");
}

// Reads a UTF-16 name up to its zero unit. The record must have an even size, as it is read two
// bytes at a time. A name may fill the record, but after a terminator only zeros may follow.
std::optional<std::string> wide_name(ByteSpan record) {
  size_t size = 0;
  while (size < record.size() && load_le<u16>(&record[size]) != 0) size += 2;
  if (size == 0 || !is_all_zero(record.subspan(size))) return std::nullopt;
  const ByteSpan units = record.first(size);
  std::string name = decode_utf16_lossy(units);
  // Only well-formed UTF-16 comes back as it was.
  if (!std::ranges::equal(encode_utf16(name), units)) return std::nullopt;
  const std::u32string characters = to_utf32(name);
  // The first character must be visible ASCII; later ones may be spaces or any script, but not
  // controls.
  if (!is_printable(characters.front()) || std::ranges::any_of(characters, is_control)) {
    return std::nullopt;
  }
  return name;
}

// In Shift-JIS, whatever the game's code page.
std::optional<std::string> narrow_name(ByteSpan record) {
  const ByteSpan name = as_byte_span(until_nul(as_chars(record)));
  // Unlike a wide name, this one needs a terminator, so 31 bytes are the most in a record of 32.
  // Spaces are refused too, as is_printable() begins at '!'.
  if (name.empty() || name.size() == record.size() || !is_all_zero(record.subspan(name.size())) ||
      !std::ranges::all_of(name, [](u8 byte) { return byte >= 0x80 || is_printable(byte); })) {
    return std::nullopt;
  }
  return decode_text_lossy(TextEncoding::ShiftJis, name);
}

// Splits the bytes into records of `size` and gives up at the first one that holds no name. With
// 96 bytes, a size of 64 fails at once and 32 gives three records.
std::optional<Names> read_records(ByteSpan bytes, size_t size,
                                  std::optional<std::string> (*name_in)(ByteSpan)) {
  if (bytes.size() % size != 0) return std::nullopt;
  Names names;
  for (size_t at = 0; at < bytes.size(); at += size) {
    auto name = name_in(bytes.subspan(at, size));
    if (!name) return std::nullopt;
    names.push_back(std::move(*name));
  }
  return names;
}

// Blends the two frames around the wanted moment. From 22050 to 44100 Hz, index 3 falls at 1.5,
// halfway between frames 1 and 2. The last frame is its own neighbour, and past the end there is
// silence.
StereoFrame resampled_frame(const DecodedSound& sound, u64 index, u32 rate) {
  const StereoFrames& frames = *sound.frames;
  const double position = static_cast<double>(index) * sound.sample_rate / rate;
  const auto at = static_cast<size_t>(position);
  if (at >= frames.size()) return {};
  return interpolate(frames[at], frames[std::min(at + 1, frames.size() - 1)],
                     static_cast<float>(position - static_cast<double>(at)));
}

Result<> add_member(GrowingSound& mix, u32 rate, const DecodedSound& sound) {
  u64 length = sound.frame_count();
  // A sound without frames or without a rate is added as it stands, which also keeps zero out of
  // the division below.
  const bool resample = length != 0 && sound.sample_rate != 0 && sound.sample_rate != rate;
  // 1000 frames at 22050 Hz become 2000 at 44100. One frame at 48000 would round down to 0 there,
  // so at least one is kept.
  if (resample) length = std::max<u64>(length * rate / sound.sample_rate, 1);
  TOVA_TRY(mix.extend_to(length));
  StereoFrames& sum = mix.frames();
  for (size_t i = 0; i < length; ++i) {
    const StereoFrame frame = resample ? resampled_frame(sound, i, rate) : (*sound.frames)[i];
    // Clamping at each step makes the order matter: 0.8, 0.5 and -0.5 give 1.0 and then 0.5, not
    // 0.8.
    sum[i] = {std::clamp(sum[i].left + frame.left, -1.0F, 1.0F),
              std::clamp(sum[i].right + frame.right, -1.0F, 1.0F)};
  }
  return {};
}

// One load. All its members, at whatever depth, draw on one allowance of frames and of files.
class SourceLoad {
 public:
  SourceLoad(const MemberLoader& loader, HoldBudget& budget, WorkBudget* work)
      : loader_(loader), budget_(budget), work_(work) {}

  // Each level of lists uses up one of `depth`, and at 0 the bytes can only be a sound. This ends
  // the recursion even when a list names itself.
  Result<DecodedSound> load(ByteSpan bytes, u8 depth) {
    const auto names = depth > 0 ? parse_mix_list(bytes) : std::nullopt;
    if (!names) return decode_wma_source(bytes, budget_);

    std::vector<DecodedSound> members;
    for (const std::string& name : *names) {
      if (auto member = load_member(name, depth - 1)) {
        frames_ += member->frame_count();
        // Its frames are made once and added into the mix once.
        if (work_ != nullptr) work_->charge(2 * member->frame_count() * sizeof(StereoFrame));
        members.push_back(std::move(*member));
      }
      // Members that failed count as files too. load_member() turns an overrun inside a nested
      // list into a warning, but the shared totals stay over the limit, so the outer list fails
      // here as well.
      if (++files_ > kMaxFiles || frames_ > kMaxSoundFrames) {
        return fail("decoded audio allocation overflow");
      }
    }
    if (members.empty()) return fail("mix playlist produced no playable voices");
    return mix_sound_data(members, budget_);
  }

 private:
  static constexpr size_t kMaxFiles = 1024;

  std::optional<DecodedSound> load_member(const std::string& name, u8 depth) {
    const auto bytes = loader_(name);
    if (!bytes) {
      TOVA_WARN(kLog, "[trace-audio] mix member {} open failed: {}", name, bytes.error());
      return std::nullopt;
    }
    auto sound = load(*bytes, depth);
    if (!sound) {
      TOVA_WARN(kLog, "[trace-audio] mix member {} decode failed: {}", name, sound.error());
      return std::nullopt;
    }
    return std::move(*sound);
  }

  const MemberLoader& loader_;
  HoldBudget& budget_;
  WorkBudget* work_;
  u64 frames_ = 0;
  size_t files_ = 0;
};

}  // namespace

std::optional<Names> parse_mix_list(ByteSpan bytes) {
  // Empty bytes would otherwise divide into no records and pass as a list without names.
  if (bytes.empty() || begins_like_audio(bytes)) return std::nullopt;
  // Wide names are tried first. Narrow text seldom passes for them: \"ab\" read as one unit is
  // 0x6261, not visible ASCII.
  if (auto names = read_records(bytes, 64, wide_name)) return names;
  return read_records(bytes, 32, narrow_name);
}

Result<DecodedSound> mix_sound_data(std::span<const DecodedSound> sounds, HoldBudget& budget) {
  if (sounds.empty()) return fail("mix playlist is empty");
  // A single sound needs no mixing: the copy shares its frames and keeps its rate.
  if (sounds.size() == 1) return sounds.front();
  // The rate divides in resampled_frame(), so it must not be 0.
  const u32 rate = std::max(sounds.front().sample_rate, 1U);
  GrowingSound mix(budget);
  for (const DecodedSound& sound : sounds) TOVA_TRY(add_member(mix, rate, sound));
  return std::move(mix).finish(rate);
}

Result<DecodedSound> load_sound_source(ByteSpan bytes, const MemberLoader& loader,
                                       HoldBudget& budget, WorkBudget* work, u8 depth) {
  return SourceLoad(loader, budget, work).load(bytes, depth);
}

}  // namespace tova

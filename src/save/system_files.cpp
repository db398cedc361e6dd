/*
 * Turns the settings, the system memory and the ids of read lines into three blocks of bytes and
 * back, and moves them to and from the data folder. One table, for_each_setting, drives both
 * directions of the settings text, so a key is read under the name it was written with. The other
 * two files share one layout of header and words. Loading takes each file by itself and passes
 * over a bad one. Writing formats all three first, then stores them in the same order and stops at
 * the first failure.
 */
#include "save/system_files.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/byte_io.h"
#include "base/log.h"
#include "base/utf8.h"
#include "save/save_folder.h"
#include "save/slot_file.h"

namespace tova {
namespace {

constexpr std::string_view kSettingsFile = "system.ini";
// Eight bytes of magic, four of version and four of count. A magic of another length would break
// load_word_file, which looks for the count at offset 12.
constexpr size_t kWordFileHeaderBytes = 16;
constexpr u32 kWordFileVersion = 1;

struct WordFile {
  std::string_view name, magic;
  std::string_view what, unit, failure;  // for the log
};
constexpr WordFile kSystemMem{"system_mem.bin", "TOVARMEM", "system mem", "words",
                              "system_mem failed"};
constexpr WordFile kReadLines{"read_lines.bin", "TOVARLIN", "read lines", "ids",
                              "read lines failed"};

// What a number from the file becomes.
i32 percent(i32 value) { return std::clamp(value, 0, 100); }
// A negative speed becomes 100, where percent alone would make it 0: -1 gives 100, 150 gives 100
// and 40 stays 40.
i32 speed(i32 value) { return value < 0 ? 100 : percent(value); }
i32 unchanged(i32 value) { return value; }
bool flag(i32 value) { return value != 0; }

// `single(key, value, convert)` and `numbered(prefix, map, convert)`, in the order of the file.
void for_each_setting(SystemData data, auto single, auto numbered) {
  // SystemData holds references, so what a callback assigns here reaches the caller's own values
  // although `data` is a copy.
  single("master_volume_percent", data.sound.master_volume_percent, percent);
  single("master_muted", data.sound.master_muted, flag);
  single("bgm_volume_percent", data.sound.bgm_volume_percent, percent);
  single("bgm_muted", data.sound.bgm_muted, flag);
  single("voice_volume_percent", data.sound.voice_volume_percent, percent);
  single("voice_muted", data.sound.voice_muted, flag);
  single("text_skip_enabled", data.skip.text_skip_enabled, flag);
  single("text_auto_enabled", data.skip.text_auto_enabled, flag);
  single("text_speed_percent", data.text.text_speed_percent, speed);
  single("auto_speed_percent", data.skip.auto_speed_percent, speed);
  single("skip_gate", data.skip.skip_gate, unchanged);
  // A key of these is the prefix and an index, such as se_volume_percent_3.
  numbered("se_volume_percent_", data.sound.se_volume_percents, percent);
  numbered("voice_ex_volume_percent_", data.sound.unit_volumes, percent);
  numbered("voice_ex_enabled_", data.sound.unit_enabled, flag);
}

// Walks the whole table for one line of the file. A key that matches no entry changes nothing, so
// unknown settings are ignored.
void apply_setting(SystemData data, std::string_view key, i32 number) {
  for_each_setting(
      data,
      [&](std::string_view name, auto& value, auto convert) {
        if (key == name) value = convert(number);
      },
      [&](std::string_view prefix, auto& values, auto convert) {
        if (!key.starts_with(prefix)) return;
        const auto index = parse_integer<i32>(key.substr(prefix.size()));
        if (!index) return;
        // The budget may give no entry, and then the setting is dropped.
        if (auto* const value = data.budget.entry(values, *index, "a setting of system.ini"))
          *value = convert(number);
      });
}

// `apply(words, count)`, given the first `most` words of the `count` that the file holds, gives
// the count for the log.
void load_word_file(const WordFile& file, const Path& game_root, size_t most, auto apply) {
  const Path path = tova_data_dir(game_root) / file.name;
  // Comes before the size is asked for, so that nothing is touched through a path that leads out
  // of the game's folder.
  if (!check_stays_in(game_root, path, "read")) return;
  const auto size = files::file_size(path);
  if (!size) return;
  // Reads the header and the wanted words only, however large the file is: with `most` at 2, no
  // more than 24 bytes.
  const auto bytes =
      read_file_range(path, 0, std::min(*size, kWordFileHeaderBytes + u64{most} * 4));
  if (!bytes) return;
  auto words = parse_word_file(file.magic, *bytes, *size, most);
  if (!words) {
    TOVA_WARN(log::kRuntime, "[trace-save] ignoring invalid portable {} {}: {}", file.what,
              path_to_utf8(path), words.error());
    return;
  }
  // The count as the header states it, which can exceed the words handed over. The parse has
  // succeeded, so the 16 bytes of the header are there.
  const size_t count = apply(*words, load_le<u32>(&(*bytes)[kWordFileHeaderBytes - 4]));
  TOVA_TRACE("[trace-save] loaded portable {} {} ({} {})", file.what, path_to_utf8(path), count,
             file.unit);
}

// Each file of the data folder is written by the rule of the save folder.
Result<> write_data_file(const Path& game_root, const Path& path, ByteSpan bytes) {
  TOVA_TRY(check_stays_in(game_root, path, "write"));
  return replace_file(path, bytes);
}

// Takes anything that has a size and yields words. Two words make 8 + 4 + 4 + 2 * 4 = 24 bytes.
Bytes format_word_file(const WordFile& file, const auto& words) {
  ByteWriter out;
  out.append(file.magic).write<u32>(kWordFileVersion);
  out.write<u32>(static_cast<u32>(words.size()));
  for (const u32 word : words) out.write<u32>(word);
  return out.bytes();
}

// `logged` is for the trace alone and can differ from the count in `bytes`, as the system memory
// is stored without its trailing zeros.
Result<> write_word_file(const WordFile& file, const Path& game_root, ByteSpan bytes,
                         size_t logged) {
  const Path path = tova_data_dir(game_root) / file.name;
  if (auto written = write_data_file(game_root, path, bytes); !written) {
    TOVA_WARN(log::kRuntime, "[trace-save] savesystemdata {}: {}", file.failure, written.error());
    return written;
  }
  TOVA_TRACE("[trace-save] wrote portable {} {} ({} {})", file.what, path_to_utf8(path), logged,
             file.unit);
  return {};
}

// Passed over, as an unreadable file is, when it is reached through a link that leads out.
void load_settings(SystemData data, const Path& game_root) {
  const Path path = tova_data_dir(game_root) / kSettingsFile;
  if (!check_stays_in(game_root, path, "read")) return;
  // The size is tested before the read, so an oversized file is never brought into memory. A size
  // that cannot be had counts as 0 and leaves the decision to the read.
  if (const u64 size = files::file_size(path).value_or(0); size > kMaxSettingsBytes) {
    TOVA_WARN(log::kRuntime,
              "[trace-save] ignoring portable system data {}: {} bytes, where it holds at most {}",
              path_to_utf8(path), size, kMaxSettingsBytes);
  } else if (const auto bytes = read_whole_file(path); bytes && is_valid_utf8(as_chars(*bytes))) {
    parse_settings(data, as_chars(*bytes));
    TOVA_TRACE("[trace-save] loaded portable system data {}", path_to_utf8(path));
  }
}

}  // namespace

std::string format_settings(SystemData data) {
  std::string text;
  for_each_setting(
      data,
      [&](std::string_view key, i32 value, auto) { text += fmt::format("{}={}\n", key, value); },
      [&](std::string_view prefix, const auto& values, auto) {
        // The d makes a bool come out as 1 or 0. As the word true, it would be read back as 0.
        for (const auto& [index, value] : values)
          text += fmt::format("{}{}={:d}\n", prefix, index, value);
      });
  return text;
}

void parse_settings(SystemData data, std::string_view text) {
  for (const std::string_view line : split(text, '\n')) {
    // The first equals sign divides the line, and a line without one is passed over.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // A value that is no number counts as 0 before it is converted: text_speed_percent=fast gives
    // 0, not the 100 of a negative speed. When a key comes twice, the later line wins.
    apply_setting(data, trim(line.substr(0, equals)),
                  parse_integer<i32>(trim(line.substr(equals + 1))).value_or(0));
  }
}

Result<Words> parse_word_file(std::string_view magic, ByteSpan head, u64 file_bytes, size_t most) {
  if (head.size() < kWordFileHeaderBytes || !as_chars(head).starts_with(magic))
    return fail("bad {} header", magic);
  ByteReader in(head.subspan(magic.size()));
  if (const u32 version = in.read<u32>(); version != kWordFileVersion)
    return fail("unsupported {} version {}", magic, version);
  // Widened to 64 bits, so that the product below cannot wrap: 0x40000000 words would be 0 bytes
  // in 32 bits.
  const u64 count = in.read<u32>();
  // Compares with the size of the whole file, since `head` may hold only its start. Five words
  // need 36 bytes, so a file of 32 is refused; bytes beyond the count are accepted.
  if (file_bytes < kWordFileHeaderBytes + count * sizeof(u32))
    return fail("truncated {} body", magic);
  const ByteSpan body = in.take(std::min<u64>(count, most) * sizeof(u32));
  // Catches a head shorter than the words asked of it, although the file's size promised enough.
  if (in.failed()) return fail("truncated {} body", magic);
  return words_from_bytes(body);
}

void load_portable_system_data(SystemData data, const Path& game_root) {
  // The three are in one folder. Where that cannot be reached none of them can, and a game that
  // has never saved is spared looking for each of them, a part of its path at a time.
  std::error_code unreachable;
  const auto folder = std::filesystem::status(tova_data_dir(game_root), unreachable);
  if (unreachable || !std::filesystem::exists(folder)) return;
  load_settings(data, game_root);
  load_word_file(kSystemMem, game_root, kBankWords, [&](const Words& words, u32 /*count*/) {
    data.system_mem = words;
    // Puts back the trailing zeros that the file leaves out, so the memory has its full length
    // whatever the file held.
    data.system_mem.resize(kBankWords);
    return words.size();
  });
  const auto most_lines = static_cast<size_t>(data.budget.limit(HoldBound::ReadLines));
  load_word_file(kReadLines, game_root, most_lines, [&](const Words& ids, u32 count) {
    // Gets the count of the header rather than ids.size(), which was already cut to the limit.
    data.budget.admits(HoldBound::ReadLines, count, "read_lines.bin");  // warns of the rest
    data.text.read_lines = {ids.begin(), ids.end()};
    return data.text.read_lines.size();
  });
}

SystemFiles format_system_files(SystemData data) {
  // Narrows a view and leaves the memory itself alone: 5, 0, 7, 0, 0 is stored as 5, 0, 7. A
  // memory of zeros is stored as a bare header with count 0.
  std::span<const u32> used = data.system_mem;
  while (!used.empty() && used.back() == 0) used = used.first(used.size() - 1);
  return {.settings = format_settings(data),
          .system_mem = format_word_file(kSystemMem, used),
          .read_lines = format_word_file(kReadLines, data.text.read_lines),
          .memory_words = data.system_mem.size(),
          .lines = data.text.read_lines.size()};
}

Result<> write_system_files(const SystemFiles& files, const Path& game_root) {
  const Path path = tova_data_dir(game_root) / kSettingsFile;
  if (auto written = write_data_file(game_root, path, as_byte_span(files.settings)); !written) {
    TOVA_WARN(log::kRuntime, "[trace-save] savesystemdata failed: {}", written.error());
    return written;
  }
  TOVA_TRACE("[trace-save] wrote portable system data {}", path_to_utf8(path));
  TOVA_TRY(write_word_file(kSystemMem, game_root, files.system_mem, files.memory_words));
  return write_word_file(kReadLines, game_root, files.read_lines, files.lines);
}

}  // namespace tova

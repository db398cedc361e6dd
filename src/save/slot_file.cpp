#include "save/slot_file.h"

#include <cerrno>
#include <fstream>

#include "assets/asset_resolver.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "save/portable_save.h"
#include "save/save_state.h"

namespace tova {
namespace {

constexpr size_t kTitleAt = 8;
constexpr size_t kTitleField = 512;
constexpr size_t kMaxTitleBytes = kTitleField - 1;
constexpr size_t kMosaicAt = 520;
constexpr size_t kMessagePcAt = 524;
constexpr size_t kWidthAt = 532;
constexpr size_t kHeightAt = 536;
constexpr size_t kThumbnailLengthAt = 540;

// The one that is written comes first, or an old file in another would hide every new save.
constexpr std::string_view kSaveFolders[] = {"save", "", "data", "存档", "補丁/存档", "patch/save"};

// Where the thumbnail ends, when the bytes begin with a valid header.
std::optional<size_t> native_save_payload_offset(ByteSpan file) {
  if (file.size() < NativeSaveHeader::kBytes || is_portable_save(file)) return std::nullopt;
  const i32 width = load_le<i32>(&file[kWidthAt]);
  const i32 height = load_le<i32>(&file[kHeightAt]);
  const auto length = static_cast<u64>(std::max(load_le<i32>(&file[kThumbnailLengthAt]), 0));
  if (width < 0 || height < 0 || length > kMaxThumbnailBytes) return std::nullopt;
  if (length > 0 && length != static_cast<u64>(i64{width} * height) * kBytesPerPixel)
    return std::nullopt;
  return NativeSaveHeader::kBytes + length;
}

tl::unexpected<Error> not_a_slot_file() { return fail("not an original save"); }

Path tova_data_slot_path(const Path& game_root, i32 slot) {
  return (tova_data_dir(game_root) / save_slot_file_name(slot)).replace_extension(".sav");
}

}  // namespace

std::optional<NativeSaveHeader> parse_native_save_header(ByteSpan file) {
  const auto end = native_save_payload_offset(file);
  if (!end || *end > file.size()) return std::nullopt;
  const ByteSpan pixels = file.first(*end).subspan(NativeSaveHeader::kBytes);
  return NativeSaveHeader{
      .lock_word = load_le<u32>(file.data()),
      .title = std::string(until_nul(as_chars(file.subspan(kTitleAt, kTitleField)))),
      .mosaic_flag = load_le<u32>(&file[kMosaicAt]) != 0,
      .message_pc = load_le<u32>(&file[kMessagePcAt]),
      .thumbnail = {load_le<i32>(&file[kWidthAt]), load_le<i32>(&file[kHeightAt]),
                    SharedPixels(Bytes(pixels.begin(), pixels.end()))},
  };
}

Bytes build_native_save_header(const NativeSaveHeader& header) {
  const std::string title = header.title.substr(0, kMaxTitleBytes);
  const RgbaImage thumbnail = header.thumbnail.image();
  ByteWriter out;
  out.write<u32>(header.lock_word).write<u32>(0);
  out.append(title).zeros(kTitleField - title.size());
  out.write<u32>(header.mosaic_flag).write<u32>(header.message_pc).write<i32>(-1);
  out.write<u32>(thumbnail.width).write<u32>(thumbnail.height);
  out.write<u32>(static_cast<u32>(thumbnail.pixels.size())).write<u32>(1);
  return out.append(thumbnail.pixels.view()).take();
}

std::string encode_slot_title(std::string_view title, TextEncoding encoding) {
  if (!is_valid_utf8(title)) return std::string(title.substr(0, kMaxTitleBytes));
  title = cut_to_characters(title, kMaxTitleBytes);
  while (const auto bytes = encode_text(encoding, title)) {
    if (bytes->size() <= kMaxTitleBytes) return std::string(as_chars(*bytes));
    title = cut_to_bytes(title, title.size() - 1);
  }
  return std::string(cut_to_bytes(title, kMaxTitleBytes));
}

std::string save_slot_file_name(i32 slot) {
  return slot == kContinueSlot ? "continue.dat" : fmt::format("save{:03}.dat", slot);
}

Path save_slot_path(const Path& game_root, i32 slot) {
  return join_save_dir(game_root) / save_slot_file_name(slot);
}

Path tova_data_dir(const Path& game_root) { return join_save_dir(game_root) / "tova_data"; }

namespace {

// What looking at one place for a slot's file takes: each part of its path looked at, and the
// file itself.
constexpr u64 kLookUpsPerPlace = 3;

// A read is taken a piece at a time, so that the player's asking to end the game is answered
// within one piece.
constexpr u64 kReadPiece = u64{16} << 20;

tl::unexpected<Error> stream_failure(std::string_view action, const Path& path) {
  const std::error_code cause{errno != 0 ? errno : EIO, std::generic_category()};
  return fail("cannot {} {}: {}", action, path_to_utf8(path), files::reason(cause));
}

// In place, never creating the file.
Result<> overwrite_file_start(const Path& path, ByteSpan bytes) {
  errno = 0;
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.flush();
  if (!file) return stream_failure("write", path);
  return {};
}

}  // namespace

Result<SaveSnapshot> open_save_file(const Path& path) {
  const Bytes file = TOVA_TRY(read_whole_file(path, kMaxSlotFileBytes));
  if (is_portable_save(file)) return read_portable_save(file);
  const auto offset = native_save_payload_offset(file);
  if (!offset) return not_a_slot_file();
  return read_portable_save(ByteSpan(file).subspan(std::min(*offset, file.size())));
}

// A slot file that the engine may read or write: a plain file, reached through no link that
// leaves the game's folder.
bool SlotFiles::usable(const Path& path) {
  work_.charge_look_ups(kLookUpsPerPlace);
  return files::is_regular_file(path) && check_stays_in(root_, path, "read").has_value();
}

std::optional<Path> SlotFiles::find(i32 slot) {
  const std::string name = save_slot_file_name(slot);
  for (const std::string_view folder : kSaveFolders) {
    Path path = root_ / path_from_utf8(folder) / name;
    if (usable(path)) return path;
  }
  return std::nullopt;
}

bool SlotFiles::exists(i32 slot) { return find(slot) || usable(tova_data_slot_path(root_, slot)); }

// The bytes read are charged once the call's reading is over: until then, the budget's being
// spent can only mean that the game is to end, unless it was spent before.
Result<> SlotFiles::read_into(const Path& path, u64 offset, u64 length, Bytes& bytes) {
  const u64 size = TOVA_TRY(files::file_size(path));
  if (offset > size || length > size - offset) {
    return fail("cannot read {}: the file ends too early", path_to_utf8(path));
  }
  const bool can_stop = !work_.is_spent();
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(offset));
  const size_t end = bytes.size() + length;
  try {
    bytes.reserve(end);
    while (file && bytes.size() < end) {
      if (can_stop && work_.is_spent())
        return fail("cannot read {}: the game is ending", path_to_utf8(path));
      const size_t at = bytes.size();
      bytes.resize(at + std::min(kReadPiece, end - at));
      file.read(reinterpret_cast<char*>(&bytes[at]),
                static_cast<std::streamsize>(bytes.size() - at));
      unbilled_ += static_cast<u64>(file.gcount());
    }
  } catch (const std::bad_alloc&) {
    return fail("cannot read {}: there is not enough memory for its {} bytes", path_to_utf8(path),
                length);
  }
  if (!file) return stream_failure("read", path);
  return {};
}

Result<Bytes> SlotFiles::read(const Path& path, u64 offset, u64 length) {
  Bytes bytes;
  TOVA_TRY(read_into(path, offset, length, bytes));
  return bytes;
}

SlotFiles::Billing::~Billing() {
  files.work_.charge(files.unbilled_);
  files.unbilled_ = 0;
}

// The start tells whether the rest holds a save at all, and a file that does not is not read
// further, however large it is. A save holds only what its fields say, so the rest is read a piece
// at a time, each twice as long as those before, as far as the save goes: what lies past its last
// field is not read, and what is read, once.
Result<SaveSnapshot> SlotFiles::open_file(const Path& path) {
  constexpr u64 kFirstPiece = u64{1} << 20;
  const u64 size = TOVA_TRY(files::file_size(path));
  if (size > kMaxSlotFileBytes) {
    return fail("cannot read {}: it is larger than a slot file may be", path_to_utf8(path));
  }
  const Bytes start = TOVA_TRY(read(path, 0, std::min<u64>(size, NativeSaveHeader::kBytes)));
  u64 offset = 0;
  if (!is_portable_save(start)) {
    const auto payload = native_save_payload_offset(start);
    if (!payload) return not_a_slot_file();
    offset = std::min<u64>(*payload, size);
    const Bytes magic = TOVA_TRY(read(path, offset, std::min<u64>(size - offset, 8)));
    if (!is_portable_save(magic)) return read_portable_save(magic);
  }
  Bytes save;
  for (u64 piece = kFirstPiece;; piece *= 2) {
    const u64 left = size - offset - save.size();
    TOVA_TRY(read_into(path, offset + save.size(), std::min(piece, left), save));
    auto snapshot = read_portable_save(save);
    if (snapshot || !ends_early(snapshot.error()) || left <= piece) return snapshot;
  }
}

Result<SaveSnapshot> SlotFiles::open(i32 slot) {
  const Billing billing{*this};
  Result<SaveSnapshot> snapshot = fail("save snapshot not found");
  if (const auto path = find(slot)) snapshot = open_file(*path);
  const Path copy = tova_data_slot_path(root_, slot);
  if (!snapshot && usable(copy)) return open_file(copy);
  return snapshot;
}

Result<NativeSaveHeader> SlotFiles::read_header(i32 slot) {
  const Billing billing{*this};
  const auto found = find(slot);
  if (!found) return fail("slot {} has no file", slot);
  const Path& path = *found;
  const auto end = native_save_payload_offset(TOVA_TRY(read(path, 0, NativeSaveHeader::kBytes)));
  if (!end) return not_a_slot_file();
  auto header = parse_native_save_header(TOVA_TRY(read(path, 0, *end)));
  if (!header) return not_a_slot_file();
  return std::move(*header);
}

Result<Bytes> SlotFiles::read_part(i32 slot, u64 offset, u64 length) {
  const Billing billing{*this};
  const auto found = find(slot);
  if (!found) return fail("slot {} has no file", slot);
  return read(*found, offset, length);
}

Result<Bytes> SlotFiles::read_rest(i32 slot, u64 offset, u64 max_file_bytes) {
  const Billing billing{*this};
  const auto found = find(slot);
  if (!found) return fail("slot {} has no file", slot);
  const u64 size = TOVA_TRY(files::file_size(*found));
  if (size > max_file_bytes) {
    return fail("cannot read {}: it holds {} bytes, more than such a file may",
                path_to_utf8(*found), size);
  }
  return read(*found, offset, size - std::min(offset, size));
}

Result<Path> SlotFiles::write(i32 slot, const NativeSaveHeader& header, SaveSnapshot snapshot) {
  Path path = save_slot_path(root_, slot);
  TOVA_TRY(check_stays_in(root_, path, "write"));
  const auto file = write_portable_save(std::move(snapshot), build_native_save_header(header));
  if (!file) return fail_because(file.error(), "cannot write {}", path_to_utf8(path));
  if (file->size() > kMaxSlotFileBytes) {
    return fail("cannot write {}: the save takes {} bytes, more than a slot file may hold",
                path_to_utf8(path), file->size());
  }
  if (const auto admitted = state_.folder.admit(root_, slot, file->size(), budget_); !admitted)
    return fail("cannot write {}: {}", path_to_utf8(path), admitted.error());
  TOVA_TRY(replace_file(path, *file));
  work_.charge_written(file->size());
  state_.folder.wrote(slot, file->size());
  return path;
}

Result<> SlotFiles::copy(i32 source, i32 dest) {
  const auto from = find(source);
  if (!from) return fail("slot {} has no file", source);
  const Path path = save_slot_path(root_, dest);
  TOVA_TRY(check_stays_in(root_, path, "write"));
  const u64 bytes = TOVA_TRY(files::file_size(*from));
  if (bytes > kMaxSlotFileBytes) {
    return fail("cannot copy {}: it is larger than a slot file may be", path_to_utf8(*from));
  }
  if (const auto admitted = state_.folder.admit(root_, dest, bytes, budget_); !admitted)
    return fail("cannot write {}: {}", path_to_utf8(path), admitted.error());
  // Read once and written once, as a save is written.
  work_.charge(bytes);
  work_.charge_written(bytes);
  TOVA_TRY(replace_file_with_copy(path, *from, kMaxSlotFileBytes));
  state_.folder.wrote(dest, bytes);
  return {};
}

Result<u32> SlotFiles::read_lock(i32 slot) {
  const Billing billing{*this};
  const Bytes start = TOVA_TRY(read_part(slot, 0, kPortableSaveMagic.size()));
  return is_portable_save(start) ? 0 : load_le<u32>(start.data());
}

// The word is written where it lies: the file keeps its size and the disk it takes, wherever it
// was found, and a lock costs what its word does.
Result<> SlotFiles::write_lock(i32 slot, u32 lock) {
  const Billing billing{*this};
  const auto found = find(slot);
  if (!found) return fail("slot {} has no file", slot);
  const Path& path = *found;
  if (is_portable_save(TOVA_TRY(read(path, 0, kPortableSaveMagic.size()))))
    return fail("portable-only save has no lock dword");
  work_.charge_written(sizeof lock);
  return overwrite_file_start(path, ByteWriter().write<u32>(lock).bytes());
}

bool SlotFiles::remove(i32 slot) {
  const bool held = state_.memory_slots.erase(slot) > 0;
  state_.held_message_pcs.erase(slot);
  state_.held_save_times.erase(slot);
  const auto path = find(slot);
  std::error_code error;
  if (!path || !std::filesystem::remove(*path, error)) return held;
  if (*path == save_slot_path(root_, slot)) state_.folder.removed(slot);
  return true;
}

std::optional<std::filesystem::file_time_type> SlotFiles::modified(i32 slot) {
  const auto path = find(slot);
  if (!path) return std::nullopt;
  std::error_code error;
  const auto time = std::filesystem::last_write_time(*path, error);
  if (error) return std::nullopt;
  return time;
}

}  // namespace tova

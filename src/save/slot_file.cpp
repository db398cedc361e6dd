#include "save/slot_file.h"

#include "assets/asset_resolver.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "save/portable_save.h"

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

// A slot file that the engine may read or write: a plain file, reached through no link that
// leaves the game's folder.
bool is_usable_slot_file(const Path& game_root, const Path& path) {
  return files::is_regular_file(path) && check_stays_in(game_root, path, "read").has_value();
}

}  // namespace

std::optional<Path> find_slot_file(const Path& game_root, i32 slot) {
  const std::string name = save_slot_file_name(slot);
  for (const std::string_view folder : kSaveFolders) {
    Path path = game_root / path_from_utf8(folder) / name;
    if (is_usable_slot_file(game_root, path)) return path;
  }
  return std::nullopt;
}

bool slot_has_file(const Path& game_root, i32 slot) {
  return find_slot_file(game_root, slot) ||
         is_usable_slot_file(game_root, tova_data_slot_path(game_root, slot));
}

Result<Path> write_slot_file(const Path& game_root, i32 slot, const NativeSaveHeader& header,
                             SaveSnapshot snapshot, SaveFolder& folder, HoldBudget& budget) {
  Path path = save_slot_path(game_root, slot);
  TOVA_TRY(check_stays_in(game_root, path, "write"));
  const auto file = write_portable_save(std::move(snapshot), build_native_save_header(header));
  if (!file) return fail_because(file.error(), "cannot write {}", path_to_utf8(path));
  if (file->size() > kMaxSlotFileBytes) {
    return fail("cannot write {}: the save takes {} bytes, more than a slot file may hold",
                path_to_utf8(path), file->size());
  }
  if (const auto admitted = folder.admit(game_root, slot, file->size(), budget); !admitted)
    return fail("cannot write {}: {}", path_to_utf8(path), admitted.error());
  TOVA_TRY(replace_file(path, *file));
  folder.wrote(slot, file->size());
  return path;
}

Result<SaveSnapshot> open_save_file(const Path& path) {
  const Bytes file = TOVA_TRY(read_whole_file(path, kMaxSlotFileBytes));
  if (is_portable_save(file)) return read_portable_save(file);
  const auto offset = native_save_payload_offset(file);
  if (!offset) return not_a_slot_file();
  return read_portable_save(ByteSpan(file).subspan(std::min(*offset, file.size())));
}

Result<SaveSnapshot> find_and_open_slot_save(const Path& game_root, i32 slot) {
  Result<SaveSnapshot> snapshot = fail("save snapshot not found");
  if (const auto path = find_slot_file(game_root, slot)) snapshot = open_save_file(*path);
  const Path copy = tova_data_slot_path(game_root, slot);
  if (!snapshot && is_usable_slot_file(game_root, copy)) return open_save_file(copy);
  return snapshot;
}

Result<NativeSaveHeader> read_slot_header(const Path& game_root, i32 slot) {
  const auto found = find_slot_file(game_root, slot);
  if (!found) return fail("slot {} has no file", slot);
  const Path& path = *found;
  const auto end =
      native_save_payload_offset(TOVA_TRY(read_file_range(path, 0, NativeSaveHeader::kBytes)));
  if (!end) return not_a_slot_file();
  auto header = parse_native_save_header(TOVA_TRY(read_file_range(path, 0, *end)));
  if (!header) return not_a_slot_file();
  return std::move(*header);
}

Result<u32> read_slot_lock(const Path& path) {
  const Bytes start = TOVA_TRY(read_file_range(path, 0, kPortableSaveMagic.size()));
  return is_portable_save(start) ? 0 : load_le<u32>(start.data());
}

// Replaced whole, as every save is: the file is never written through, wherever it leads.
Result<> write_slot_lock(const Path& path, u32 lock) {
  if (is_portable_save(TOVA_TRY(read_file_range(path, 0, kPortableSaveMagic.size()))))
    return fail("portable-only save has no lock dword");
  return replace_file_with_copy(path, path, kMaxSlotFileBytes,
                                ByteWriter().write<u32>(lock).bytes());
}

Result<> copy_slot_file(const Path& game_root, const Path& source, i32 dest_slot,
                        SaveFolder& folder, HoldBudget& budget) {
  const Path path = save_slot_path(game_root, dest_slot);
  TOVA_TRY(check_stays_in(game_root, path, "write"));
  const u64 bytes = TOVA_TRY(files::file_size(source));
  if (const auto admitted = folder.admit(game_root, dest_slot, bytes, budget); !admitted)
    return fail("cannot write {}: {}", path_to_utf8(path), admitted.error());
  TOVA_TRY(replace_file_with_copy(path, source, kMaxSlotFileBytes));
  folder.wrote(dest_slot, bytes);
  return {};
}

bool delete_slot_file(const Path& game_root, const Path& path, i32 slot, SaveFolder& folder) {
  std::error_code error;
  if (!std::filesystem::remove(path, error)) return false;
  if (path == save_slot_path(game_root, slot)) folder.removed(slot);
  return true;
}

}  // namespace tova

#include "assets/core_assets.h"

#include <algorithm>

#include "assets/asset_name.h"
#include "assets/script_image.h"
#include "assets/table_encoding.h"
#include "base/byte_io.h"
#include "base/log.h"

namespace tova {
namespace {

constexpr std::string_view kLogTarget = "qel_vm::assets";
constexpr std::string_view kScriptName = "Script.src";
constexpr std::string_view kTextTableName = "Text.dat";

Result<Bytes> read_script(const AssetResolver& resolver) {
  const bool has_archives = !resolver.files_ending_in(".pac").empty();
  if (!resolver.has_asset(kScriptName)) {
    return fail("there is no loose {} in {}{}", kScriptName, path_to_utf8(resolver.game_root()),
                has_archives ? ", and its PAC archives are not supported: unpack them first" : "");
  }
  if (has_archives) TOVA_WARN(kLogTarget, "PAC archives are not supported; reading loose files");
  Bytes script = TOVA_TRY(resolver.read_asset(kScriptName)).bytes;
  if (const auto header = parse_script_header(script); !header) {
    const bool may_be_scrambled = header.error().kind == ScriptImageError::Kind::BadMagic;
    return fail_because(header.error(), "{} is damaged{}", kScriptName,
                        may_be_scrambled ? " or scrambled, which is not supported" : "");
  }
  return script;
}

Result<Bytes> read_table(const AssetResolver& resolver, std::string_view name,
                         FileBound bound = nullptr) {
  if (!resolver.has_asset(name)) return Bytes();
  return TOVA_TRY(resolver.read_asset(name, bound)).bytes;
}

// Texts are named by offsets below 0x0FFFFFFF, the empty text's operand. After the last of them
// there is room for one more text, as long as the script's strings can be.
u64 largest_text_table(ByteSpan /*head*/) { return (u64{1} << 28) + (u64{1} << 20); }

Result<std::vector<u32>> read_points(const AssetResolver& resolver) {
  const Bytes table = TOVA_TRY(read_table(resolver, "Point.dat"));
  if (table.size() % sizeof(u32) != 0) {
    return fail("Point.dat is damaged: {} bytes are not a whole number of entries", table.size());
  }
  std::vector<u32> points(table.size() / sizeof(u32));
  ByteReader reader(table);
  for (u32& point : points) point = reader.read<u32>();
  return points;
}

// The layout of graphic.dat is not known; a reader for it belongs here.
std::vector<GraphicEntry> read_graphic_index(const AssetResolver& resolver) {
  if (resolver.has_asset("graphic.dat")) {
    TOVA_WARN(kLogTarget, "graphic.dat is not supported; images are found by their own names");
  }
  return {};
}

// Nor is it known what marks the games that need behaviour of their own.
GameVariant identify_game_variant(const AssetResolver&) { return GameVariant::Unidentified; }

// A system DLL is some hundreds of kilobytes. It is read a piece at a time until both names have
// been found, and no further than this: a folder may hold DLLs of any size, or a sparse file of
// gigabytes, and each is read at start.
constexpr u64 kMostDllBytesSearched = u64{16} << 20;
constexpr size_t kDllPieceBytes = size_t{1} << 20;
// A game has a few DLLs. A folder of thousands, or of links to one large file, would hold the
// start for seconds, so the search looks at no more than these in all.
constexpr size_t kMostDllsSearched = 64;
constexpr u64 kMostDllBytesSearchedInAll = u64{256} << 20;

// Whether the DLL holds both export names, reading no more than `bytes_left`, which it lessens by
// what it reads. It is only searched, never loaded.
bool names_both_exports(const AssetResolver& resolver, std::string_view key, u64& bytes_left) {
  constexpr std::string_view kNames[] = {"QelSystemPathInit", "QelGetChangeWindowModeTime"};
  constexpr size_t kLongest = kNames[1].size();
  const auto dll = resolver.open_asset(key);
  if (!dll) {
    TOVA_WARN(kLogTarget, "{}", dll.error());
    return false;
  }
  std::array<bool, 2> found{};
  std::string window;  // the end of the last piece, where a name may begin, and the next piece
  Bytes buffer;
  const u64 end = std::min({dll->file->size(), kMostDllBytesSearched, bytes_left});
  for (u64 at = 0; at < end; at += kDllPieceBytes) {
    const auto piece =
        dll->file->read(at, static_cast<size_t>(std::min<u64>(kDllPieceBytes, end - at)), buffer);
    if (!piece) {
      TOVA_WARN(kLogTarget, "cannot read {}: {}", key, piece.error());
      return false;
    }
    bytes_left -= piece->size();
    window.append(as_chars(*piece));
    for (size_t name = 0; name < found.size(); ++name) {
      found[name] = found[name] || window.find(kNames[name]) != std::string::npos;
    }
    if (found[0] && found[1]) return true;
    window.erase(0, window.size() - std::min(window.size(), kLongest - 1));
  }
  return false;
}

bool probe_newer_dialect(const AssetResolver& resolver) {
  size_t searched = 0;
  u64 bytes_left = kMostDllBytesSearchedInAll;
  for (const std::string& key : resolver.files_ending_in(".dll")) {
    const std::string_view folder =
        std::string_view(key).substr(0, key.size() - last_path_component(key).size());
    if (!folder.empty() && folder != "dll/") continue;
    if (searched == kMostDllsSearched || bytes_left == 0) {
      TOVA_WARN(kLogTarget,
                "the game's DLLs are searched for the newer dialect no further than {} of them "
                "and {} MiB in all: {} and those after it are passed over",
                kMostDllsSearched, kMostDllBytesSearchedInAll >> 20, key);
      return false;
    }
    ++searched;
    if (names_both_exports(resolver, key, bytes_left)) return true;
  }
  return false;
}

bool calls_time(ByteSpan script) {
  constexpr u64 kTimeCallInstruction = 0x00120079'00010017;  // extcall, then qel_time_ms
  for (size_t at = kScriptHeaderBytes; at + sizeof(u64) <= script.size(); at += sizeof(u32)) {
    if (load_le<u64>(&script[at]) == kTimeCallInstruction) return true;
  }
  return false;
}

// A script that stops short of its own points would run on until it fell off its end.
void check_points_lie_in_script(const CoreAssets& assets) {
  for (u32 id = 1; id <= assets.points.size(); ++id) {
    const auto target = resolve_point(assets.points, id);
    if (!target || !*target || **target <= assets.script.size()) continue;
    TOVA_WARN(kLogTarget,
              "{} is cut short or damaged: it ends at 0x{:08X}, but point {} of Point.dat leads "
              "to 0x{:08X}",
              kScriptName, assets.script.size(), id, **target);
    return;
  }
}

void check_text_table(const AssetResolver& resolver, const CoreAssets& assets) {
  if (!resolver.has_asset(kTextTableName)) {
    TOVA_WARN(kLogTarget, "there is no {} in {}: every text that the script names is empty",
              kTextTableName, path_to_utf8(resolver.game_root()));
  } else if (const size_t end = assets.text_utf16 ? 2 : 1;
             assets.text_dat.size() >= end &&
             std::ranges::any_of(ByteSpan(assets.text_dat).last(end),
                                 [](u8 b) { return b != 0; })) {
    // Every text ends in a NUL, the last one too: a table without it lost its end.
    TOVA_WARN(kLogTarget,
              "{} is cut short or damaged: its last text has no end, so that text, and any that "
              "the script names past the end ({} bytes), reads shorter or empty",
              path_to_utf8(resolver.game_root() / kTextTableName), assets.text_dat.size());
  } else if (assets.encoding == TextEncoding::Gbk && !assets.text_utf16 &&
             holds_japanese(assets.text_dat)) {
    TOVA_WARN(kLogTarget, "{} reads as Shift-JIS, not as GBK: the game needs --nls sjis",
              kTextTableName);
  }
}

}  // namespace

Result<CoreAssets> load_core_assets(const AssetResolver& resolver) {
  CoreAssets assets;
  assets.script = TOVA_TRY(read_script(resolver));
  assets.points = TOVA_TRY(read_points(resolver));
  assets.text_dat = TOVA_TRY(read_table(resolver, kTextTableName, largest_text_table));
  assets.file_dat = TOVA_TRY(read_table(resolver, "File.dat"));
  assets.mem_dat = TOVA_TRY(read_table(resolver, "Mem.dat"));
  assets.graphics = read_graphic_index(resolver);

  assets.encoding = resolver.encoding();
  assets.text_utf16 = is_utf16_text_table(assets.text_dat);
  assets.file_names_utf16 = is_utf16_file_table(assets.file_dat);
  assets.newer_dialect = probe_newer_dialect(resolver);
  assets.script_calls_time = calls_time(assets.script);
  assets.variant = identify_game_variant(resolver);
  check_points_lie_in_script(assets);
  check_text_table(resolver, assets);
  return assets;
}

}  // namespace tova

/*
 * Finds a game's files through an index of keys and reads them whole or opens them for reading in
 * pieces. Opening builds the index first and the mount roots from it; a lookup then turns the name
 * into a key, puts each root before it in turn and takes the first match. The listings walk the
 * index without the mount roots, and the check for existence asks the disk instead. Copies of a
 * resolver share one index, and work is charged only once a budget is set.
 */
#include "assets/asset_resolver.h"

#include <algorithm>
#include <set>

#include "assets/asset_name.h"
#include "base/ascii.h"
#include "base/log.h"
#include "base/lookup.h"
#include "base/utf8.h"
#include "codec/image/decode_image.h"

namespace tova {

std::string shown_name(std::string_view name) {
  constexpr size_t kShownBytes = 256;
  if (name.size() <= kShownBytes) return std::string(name);
  return std::string(cut_to_bytes(name, kShownBytes)) + "...";
}

namespace {

// What a game maker needs to find the file: the names looked for, and where.
tl::unexpected<AssetError> not_found(const std::vector<std::string>& tried, const Path& root) {
  std::string message = "asset not found";
  if (!tried.empty()) {
    // One name reads "no a.vrx in" the root, several "none of a, a.vrx in" it. An empty list
    // leaves the bare phrase, for a name that was refused before any lookup.
    message += fmt::format(": {} {} in {}", tried.size() == 1 ? "no" : "none of",
                           fmt::join(tried, ", "), path_to_utf8(root));
  }
  return tl::unexpected(AssetError{AssetError::Kind::AssetNotFound, std::move(message)});
}

// An archive list names folders, each once: a few tens in a game. These are far beyond it, and
// keep a crafted list from costing more than a few megabytes.
constexpr u64 kMaxArchiveListBytes = u64{1} << 20;
constexpr size_t kMaxMountRoots = 4096;

u64 archive_list_bound(ByteSpan /*head*/) { return kMaxArchiveListBytes; }

// The folders that an archive list names, as prefixes of keys. A folder named again would never
// be the first to hold a file, so it is left out.
void add_archive_list(std::vector<std::string>& roots, std::string_view list, std::string text) {
  // With all separators made bars, one split serves: "bg, se\r\nbgm" becomes "bg| se||bgm".
  // Trimming takes the space from "se", and the empty piece has no key, so it is skipped.
  std::ranges::replace_if(
      text, [](char c) { return c == '\n' || c == '\r' || c == ',' || c == '\0'; }, '|');
  // Starts with the roots already there, so a list that names "data" adds no second "data/".
  std::set<std::string> named(roots.begin(), roots.end());
  for (const std::string_view name : split(text, '|')) {
    const auto key = asset_key(trim_ascii(name));
    if (!key || !named.insert(*key + '/').second) continue;
    if (roots.size() == kMaxMountRoots) {
      TOVA_WARN(log::kRuntime,
                "[trace-assets] {} names more than {} folders; the rest are passed over", list,
                kMaxMountRoots);
      return;
    }
    roots.push_back(*key + '/');
  }
}

Result<Bytes> read_bounded_file(const Path& path, FileBound bound) {
  const u64 size = TOVA_TRY(files::file_size(path));
  // The bound can only lower the general limit. It is asked only for a file longer than the head,
  // so a shorter one is held to the general limit alone.
  u64 most = kMaxFileBytes;
  if (bound && size > kFileHeadBytes)
    most = std::min(most, bound(TOVA_TRY(read_file_range(path, 0, kFileHeadBytes))));
  if (size > most) {
    return fail("{} is too large: {} bytes, where a file of its kind holds at most {}",
                path_to_utf8(path), size, most);
  }
  return read_file_range(path, 0, size);
}

}  // namespace

Result<AssetResolver> AssetResolver::open(const Path& game_root, TextEncoding encoding,
                                          TextLanguage language) {
  AssetResolver resolver;
  resolver.game_root_ = game_root;
  resolver.encoding_ = encoding;
  resolver.language_ = language;
  resolver.index_ = std::make_shared<FileIndex>(TOVA_TRY(index_files(game_root, encoding)));
  // Must be set before the roots are mounted: the lookup skips any key longer than this, so at
  // zero no archive list would be found.
  for (const auto& [key, file] : *resolver.index_)
    resolver.longest_key_ = std::max(resolver.longest_key_, key.size());
  TOVA_TRY(resolver.mount_game_root(0));
  return resolver;
}

// What tells one profile from another is not known, so all mount the same folders.
Result<void, AssetError> AssetResolver::mount_game_root(i32 /*profile*/) {
  // The lists are looked up in a copy that has just the two standing roots, so folders from an
  // earlier mounting cannot supply them. The resolver's own roots change only at the end, and a
  // list that cannot be read leaves them as they were.
  AssetResolver base = *this;
  base.mount_roots_ = {"", "data/"};
  std::vector<std::string> lists = {"archive.dat"};
  if (language_ != TextLanguage::Jp) {
    // Put first, so that the folders of the language's own list are searched before those of the
    // common one.
    lists.insert(lists.begin(), fmt::format("archive_{}.dat", language_name(language_)));
  }
  std::vector<std::string> roots = base.mount_roots_;
  for (const std::string& list : lists) {
    if (!base.has_asset(list)) continue;
    const Asset file = TOVA_TRY(base.read_asset(list, archive_list_bound));
    add_archive_list(roots, list, decode_text_lossy(encoding_, file.bytes));
  }
  mount_roots_ = std::move(roots);
  return {};
}

// Null both for a name that is refused and for one that no root holds. A resolver that was never
// opened has no roots, so the loop does not run and its null index is not touched.
const Path::string_type* AssetResolver::find(std::string_view name) const {
  // A name is spelt out for each root, and compared there; no root makes a key longer than the
  // index's longest, so a name of megabytes costs no more than reading it.
  charge_work(name.size());
  const auto key = asset_key(name);
  if (!key) return nullptr;
  for (const std::string& root : mount_roots_) {
    // With a longest key of 20, a key of 16 is skipped under "data/", which makes 21, but still
    // compared under the empty root.
    if (root.size() + key->size() > longest_key_) continue;
    charge_work(root.size() + key->size());
    if (const auto* file = find_in(*index_, root + *key)) return file;
  }
  return nullptr;
}

bool AssetResolver::has_asset(std::string_view name) const { return find(name) != nullptr; }

Result<Asset, AssetError> AssetResolver::read_asset(std::string_view name, FileBound bound) const {
  const auto* file = find(name);
  if (file == nullptr) return not_found({shown_name(name)}, game_root_);
  Path path = game_root_ / *file;
  auto bytes = read_bounded_file(path, bound);
  if (!bytes) return tl::unexpected(AssetError{AssetError::Kind::Io, bytes.error().with_causes()});
  charge_work(bytes->size());
  return Asset{std::string(name), std::move(*bytes), std::move(path)};
}

Result<AssetSource, AssetError> AssetResolver::open_asset(std::string_view name) const {
  const auto* file = find(name);
  if (file == nullptr) return not_found({shown_name(name)}, game_root_);
  Path path = game_root_ / *file;
  auto source = open_file_source(path, kMaxFileBytes, work_);
  if (!source)
    return tl::unexpected(AssetError{AssetError::Kind::Io, source.error().with_causes()});
  return AssetSource{std::string(name), std::move(*source), std::move(path)};
}

std::vector<std::string> AssetResolver::files_ending_in(std::string_view extension) const {
  std::vector<std::string> keys;
  if (!index_) return keys;
  for (const auto& [key, file] : *index_) {
    if (key.ends_with(extension)) keys.push_back(key);
  }
  // Sorted so that the result does not hang on the index's own order.
  std::ranges::sort(keys);
  return keys;
}

std::vector<Path> AssetResolver::files_in_folder(std::string_view folder,
                                                 std::string_view extension) const {
  std::vector<Path> paths;
  const auto folder_key = asset_key(folder);
  if (!index_ || !folder_key) return paths;
  // The closing slash keeps "save" from matching "save2/a.dat", and the search for a further slash
  // leaves out "save/old/a.dat". The game root itself cannot be listed, as an empty name has no
  // key.
  const std::string prefix = *folder_key + '/';
  for (const auto& [key, file] : *index_) {
    const bool right_in =
        key.starts_with(prefix) && key.find('/', prefix.size()) == std::string::npos;
    if (right_in && key.ends_with(extension)) paths.push_back(game_root_ / file);
  }
  std::ranges::sort(paths, {}, path_to_utf8);
  return paths;
}

bool AssetResolver::exists_on_disk(std::string_view name) const {
  // The key serves only as a gate here; the disk is asked for the name in the case it was given.
  if (!asset_key(name)) return false;
  std::string spelt(name);
  std::ranges::replace(spelt, '\\', '/');
  const Path relative = path_from_utf8(spelt);
  // Each part is looked up, spelt out with all those before it.
  const auto parts = static_cast<u64>(std::distance(relative.begin(), relative.end()));
  if (work_ != nullptr) {
    work_->charge_look_ups(parts + 1);
    // The prefixes looked up grow part by part, so on average each is about half the name: "a/b/c"
    // is charged four look-ups and 3 * 5 / 2 = 7 bytes.
    work_->charge(saturating_mul<u64>(parts, spelt.size()) / 2);
  }
  std::error_code error;
  return !leads_out_of(game_root_, relative) &&
         std::filesystem::exists(game_root_ / relative, error);
}

Result<Asset, AssetError> AssetResolver::resolve_asset_name(
    std::string_view name, std::span<const std::string_view> suffixes, FileBound bound) const {
  // Without this, "../a.vrx" would be refused with its folders but then found as "a.vrx" on the
  // second round.
  if (!asset_key(name)) return not_found({}, game_root_);
  const std::string_view file = last_path_component(name);
  static constexpr std::string_view kUnchanged[] = {""};
  if (file.find('.') != std::string_view::npos) suffixes = kUnchanged;
  std::vector<std::string> tried;
  // "bg/a" with the suffixes "" and ".vrx" is tried as "bg/a", "bg/a.vrx", "a" and "a.vrx". The
  // first that exists decides: if reading it fails, that error is returned and no later candidate
  // is tried.
  for (const std::string_view stem : {name, file}) {
    for (const std::string_view suffix : suffixes) {
      std::string candidate = std::string(stem).append(suffix);
      if (has_asset(candidate)) return read_asset(candidate, bound);
      std::string shown = shown_name(candidate);
      // A name without folders makes the same candidates in both rounds, and the message lists
      // each once.
      if (std::ranges::find(tried, shown) == tried.end()) tried.push_back(std::move(shown));
    }
  }
  return not_found(tried, game_root_);
}

Result<DecodedImage> decode_image_resource(const Asset& asset, const AssetResolver& resolver) {
  auto decoded = decode_image(asset.bytes);
  if (!decoded) {
    const Path& path = asset.path.empty() ? path_from_utf8(asset.name) : asset.path;
    return fail("cannot decode {}: {}", path_to_utf8(path), decoded.error().with_causes());
  }
  DecodedImage image = std::move(*decoded);
  // Charged on top of the file's bytes, since a small file can decode to a large picture.
  resolver.charge_work(image.pixels.size());
  return image;
}

Result<ImageAsset> load_image_asset(const AssetResolver& resolver, std::string_view name) {
  const Asset asset =
      TOVA_TRY(resolver.resolve_asset_name(name, kImageSuffixes, largest_image_file));
  DecodedImage image = TOVA_TRY(decode_image_resource(asset, resolver));
  return ImageAsset{asset.name, std::move(image)};
}

Path join_save_dir(const Path& game_root) { return game_root / "save"; }

}  // namespace tova

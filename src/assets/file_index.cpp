#include "assets/file_index.h"

#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tova {
namespace {

namespace fs = std::filesystem;

// Far more than any game has, so that a root given by mistake, such as "/", ends in an error.
constexpr size_t kMaxEntries = 1'000'000;

struct Indexer {
  // `key` and `relative` are empty or end in a slash.
  std::error_code add_folder(const Path& folder, const std::string& key,
                             const Path::string_type& relative) {
    std::error_code error;
    Path real = fs::canonical(folder, error);
    const bool is_link_loop = std::ranges::find(ancestors, real) != ancestors.end();
    if (error || is_link_loop) return error;
    ancestors.push_back(std::move(real));
    for (fs::directory_iterator entry(folder, error), end;
         !error && entry != end && ++entries_seen <= kMaxEntries; entry.increment(error)) {
      add_entry(*entry, key, relative);
    }
    ancestors.pop_back();
    return error;
  }

  void add_entry(const fs::directory_entry& entry, const std::string& folder_key,
                 const Path::string_type& folder) {
    const Path name = entry.path().filename();
    std::string text = path_to_utf8(name);
    if (!is_valid_utf8(text)) text = decode_text_lossy(encoding, as_byte_span(text));
    std::string key = folder_key + ascii_lower(text);
    const Path::string_type relative = folder + name.native();

    std::error_code ignored;
    if (entry.is_directory(ignored)) {
      add_folder(entry.path(), key + '/', relative + Path::preferred_separator);
    } else if (entry.is_regular_file(ignored)) {
      // Of names that differ only in case, the same one wins whatever order the disk lists them in.
      Path::string_type& kept = files[std::move(key)];
      if (kept.empty() || relative < kept) kept = relative;
    }
  }

  TextEncoding encoding;
  FileIndex files;
  std::vector<Path> ancestors;
  size_t entries_seen = 0;
};

}  // namespace

Result<FileIndex> index_files(const Path& root, TextEncoding encoding) {
  Indexer indexer{encoding};
  if (const std::error_code error = indexer.add_folder(root, {}, {})) {
    return fail("cannot open the game folder {}: {}", path_to_utf8(root), error.message());
  }
  if (indexer.entries_seen > kMaxEntries) {
    return fail("{} holds too many files to be a game folder", path_to_utf8(root));
  }
  return std::move(indexer.files);
}

}  // namespace tova

#include "assets/file_index.h"

#include <vector>

#include "base/ascii.h"
#include "base/log.h"
#include "base/utf8.h"

namespace tova {
namespace {

constexpr std::string_view kLogTarget = "qel_vm::assets";

// Far more than any game has, so that a root given by mistake, such as "/", ends in an error.
constexpr size_t kMaxEntries = 1'000'000;
// Games nest a few folders deep. The bound keeps the paths within what every system takes.
constexpr size_t kMaxDepth = 256;

// A folder still to be listed: `key` and `relative` are empty or end in a slash.
struct PendingFolder {
  Path path;
  std::string key;
  Path::string_type relative;
  size_t depth = 0;
};

// The folders are walked from a list of those still to be listed, not by calling itself for each:
// a deep folder would otherwise take as much of the stack as it is deep.
struct Indexer {
  std::error_code add_tree() {
    pending.push_back({root, {}, {}, 0});
    bool at_root = true;
    while (!pending.empty() && entries_seen <= kMaxEntries && !too_deep) {
      const PendingFolder folder = std::move(pending.back());
      pending.pop_back();
      const std::error_code error = files::visit_folder(folder.path, [&](const auto& entry) {
        if (++entries_seen > kMaxEntries) return false;
        add_entry(entry, folder);
        return !too_deep;
      });
      if (std::exchange(at_root, false) && error) return error;
    }
    return {};
  }

  void add_entry(const files::FolderEntry& entry, const PendingFolder& in) {
    const Path name = entry.path.filename();
    std::string text = path_to_utf8(name);
    if (!is_valid_utf8(text)) text = decode_text_lossy(encoding, as_byte_span(text));
    std::string key = in.key + ascii_lower(text);
    const Path::string_type relative = in.relative + name.native();

    // The folders on the way are known not to be links: the index goes into no link.
    if (entry.is_link && files::links_out_of(entry.path, root)) {
      if (links_out++ == 0) first_link_out = relative;
    } else if (entry.is_folder) {
      // A folder that a link names inside the game's is listed under its own name, and only there:
      // links could otherwise make a few folders into endless ones.
      if (entry.is_link) return;
      if (in.depth == kMaxDepth) {
        too_deep = true;
        return;
      }
      pending.push_back(
          {entry.path, key + '/', relative + Path::preferred_separator, in.depth + 1});
    } else if (entry.is_file) {
      // Of names that differ only in case, the same one wins whatever order the disk lists them in.
      Path::string_type& kept = files[std::move(key)];
      if (kept.empty() || relative < kept) kept = relative;
    }
  }

  Path root;
  TextEncoding encoding;
  FileIndex files;
  std::vector<PendingFolder> pending;
  size_t entries_seen = 0;
  bool too_deep = false;
  size_t links_out = 0;
  Path first_link_out;
};

}  // namespace

Result<FileIndex> index_files(const Path& root, TextEncoding encoding) {
  Indexer indexer{root, encoding};
  if (const std::error_code error = indexer.add_tree()) {
    // Dropped on the program, or picked in a file dialog, a game's file is the likely mistake.
    if (files::is_regular_file(root)) {
      return fail(
          "cannot open the game folder {}: that is a file; give the folder that holds "
          "Script.src",
          path_to_utf8(root));
    }
    return fail("cannot open the game folder {}: {}", path_to_utf8(root), files::reason(error));
  }
  if (indexer.entries_seen > kMaxEntries) {
    return fail("{} holds too many files to be a game folder", path_to_utf8(root));
  }
  if (indexer.too_deep) {
    return fail("{} holds folders nested more than {} deep, too deep to be a game folder",
                path_to_utf8(root), kMaxDepth);
  }
  if (indexer.links_out > 0) {
    const std::string first = path_to_utf8(indexer.first_link_out);
    if (indexer.links_out == 1) {
      TOVA_WARN(kLogTarget, "{} leads out of the game folder and is passed over", first);
    } else {
      TOVA_WARN(kLogTarget, "{} and {} more links lead out of the game folder and are passed over",
                first, indexer.links_out - 1);
    }
  }
  return std::move(indexer.files);
}

bool leads_out_of(const Path& root, const Path& relative) {
  return first_link_out(root, relative).has_value();
}

std::optional<Path> first_link_out(const Path& root, const Path& relative,
                                   const files::LinkAnswers& answers) {
  Path path = root;
  Path on_the_way;
  for (const Path& part : relative) {
    path /= part;
    on_the_way /= part;
    if (files::links_out_of(path, root, answers)) return on_the_way;
  }
  return std::nullopt;
}

}  // namespace tova

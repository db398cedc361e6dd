// Whole-file reading and crash-safe writing. Every error names its path, and nothing throws.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/types.h"

namespace tova {

using Path = std::filesystem::path;

// On Windows a path's narrow form is not UTF-8, so texts and paths only ever meet through these.
Path path_from_utf8(std::string_view text);
std::string path_to_utf8(const Path& path);

// Call these two qualified: lookup by argument also finds the throwing ones of std::filesystem.
namespace files {
bool is_regular_file(const Path& path);
Result<u64> file_size(const Path& path);

// What the rule on links asks of the file system, so that the rule can be shown on the answers
// of a system that the tests cannot make links on.
struct LinkAnswers {
  // Whether the path itself, not what it leads to, is a link.
  std::function<bool(const Path&)> is_link;
  // Where the path ends, every link on its way followed; nothing where it leads nowhere.
  std::function<std::optional<Path>(const Path&)> final_path;
};

// This system's answers. On Windows a link is told by the reparse point of the path, as the C++
// library there sees neither symbolic links nor junctions, and followed by the system itself.
const LinkAnswers& system_link_answers();

// Whether Windows' attributes and reparse tag make a path a link: a symbolic link or a junction.
// Other reparse points, such as a file kept in the cloud, are the files that they seem.
bool is_link_reparse_point(u32 attributes, u32 reparse_tag);

// Whether `path` is a link whose target, or lack of one, lies outside `folder`. A name that a game
// chose must not reach the rest of the machine through one.
bool links_out_of(const Path& path, const Path& folder,
                  const LinkAnswers& answers = system_link_answers());

// One entry of a folder, as the folder's listing tells of it.
struct FolderEntry {
  Path path;
  bool is_link = false;    // the entry itself
  bool is_folder = false;  // what it is or leads to
  bool is_file = false;    // a regular one
};

// Hands each entry of `folder` but "." and ".." to `visit`, until that gives false. Fails when the
// folder cannot be listed. On Windows this asks the system itself, which takes paths as long as it
// allows: the C runtime's own listing stops at 260 characters.
std::error_code visit_folder(const Path& folder,
                             const std::function<bool(const FolderEntry&)>& visit);

// What went wrong, in the C runtime's words wherever a system error says the same, so that a
// failure reads alike whichever call met it: on Windows "Access denied" reads "Permission denied".
std::string reason(std::error_code error);
}  // namespace files

inline constexpr u64 kMaxFileBytes = u64{1} << 31;

// Fails, before allocating, on a file larger than `max_bytes`.
Result<Bytes> read_whole_file(const Path& path, u64 max_bytes = kMaxFileBytes);

// Exactly `length` bytes from `offset`.
Result<Bytes> read_file_range(const Path& path, u64 offset, u64 length);

// Makes `bytes` the file's content, creating its folders when needed. Whatever happens meanwhile,
// a full disk or a power cut, the path holds either the old content or the new, whole.
Result<> replace_file(const Path& path, ByteSpan bytes);

// Makes `path` an empty file, creating its folders when needed, unless something has that name
// already, link or folder or file: then it gives false and leaves that alone. Two writers that take
// names so never take the same one.
Result<bool> create_new_file(const Path& path);

// The same with the content of `source`, whose first bytes are replaced by `head`. It is copied a
// piece at a time, so a large file costs no memory; one larger than `max_bytes` is refused.
Result<> replace_file_with_copy(const Path& path, const Path& source, u64 max_bytes,
                                ByteSpan head = {});

}  // namespace tova

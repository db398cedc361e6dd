// Every file under a folder by its `asset_key`, listed once.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "base/files.h"
#include "base/text_encoding.h"

namespace tova {

// Maps a key to the file's path below the root, spelt as on the disk.
using FileIndex = std::unordered_map<std::string, Path::string_type>;

// File names that are not UTF-8, as unpacking an old archive leaves them, are read in `encoding`.
// Folders that cannot be listed are passed over; only the root has to be readable. So are links
// that lead out of the root, and the folders that links name inside it are listed only under their
// own names.
Result<FileIndex> index_files(const Path& root, TextEncoding encoding);

// Whether the index would pass over `relative`, a path below `root`: whether a link on its way,
// its last component included, leads out of the root. For a name that the index does not hold,
// such as a file written since it was built.
bool leads_out_of(const Path& root, const Path& relative);

// The first link of those on the way that leads out, as a path below `root`: the one to name when
// the rule refuses a name. Each part of the way is asked of the file system.
std::optional<Path> first_link_out(
    const Path& root, const Path& relative,
    const files::LinkAnswers& answers = files::system_link_answers());

}  // namespace tova

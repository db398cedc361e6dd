// The game's virtual file system: the loose files under its root and its mount roots. Names match
// without regard to ASCII case and with either slash, through an index built once, so a miss costs
// no system call. A name that would leave the game root is simply not found.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/file_index.h"
#include "base/byte_source.h"
#include "base/files.h"
#include "base/image.h"
#include "base/result.h"
#include "base/text_encoding.h"
#include "base/work_budget.h"
#include "codec/image/decode_image.h"

namespace tova {

struct AssetError {
  enum class Kind { AssetNotFound, Io };

  Kind kind;
  std::string message;

  operator Error() const { return Error(message); }  // so that TOVA_TRY passes it on
};

struct Asset {
  std::string name;  // as found, with its extension
  Bytes bytes;
  Path path;  // on the disk, for what is said of the file
};

// A file of the game to be read where it lies, a piece at a time.
struct AssetSource {
  std::string name;  // as found, with its extension
  SharedByteSource file;
  Path path;  // on the disk, for what is said of the file
};

// The most bytes that a file of some kind can hold, told from its first `kFileHeadBytes`. A larger
// file is refused as too large before it is read. With none, any file up to `kMaxFileBytes` is
// read.
using FileBound = u64 (*)(ByteSpan head);
inline constexpr size_t kFileHeadBytes = 256;

class AssetResolver {
 public:
  static Result<AssetResolver> open(const Path& game_root, TextEncoding encoding,
                                    TextLanguage language);

  const Path& game_root() const { return game_root_; }
  TextEncoding encoding() const { return encoding_; }

  // The frame's budget that reading and decoding the game's files is charged to, from now on.
  void charge_work_to(WorkBudget& work) { work_ = &work; }
  WorkBudget* work() const { return work_; }
  void charge_work(u64 bytes) const {
    if (work_ != nullptr) work_->charge(bytes);
  }

  // Rebuilds the mount roots for a system-path profile.
  Result<void, AssetError> mount_game_root(i32 profile);

  bool has_asset(std::string_view name) const;
  Result<Asset, AssetError> read_asset(std::string_view name, FileBound bound = nullptr) const;
  // Opens a file to be read as it is used, for one too large to hold, such as a movie. Its reads
  // are charged to the frame's work as they are made.
  Result<AssetSource, AssetError> open_asset(std::string_view name) const;

  // The sorted keys of all files with this lower-case extension, mounted or not.
  std::vector<std::string> files_ending_in(std::string_view extension) const;

  // The files right in this folder of the game's (not a mounted one) whose names end in this
  // lower-case extension, as paths on the disk, in the order of their names' bytes. They come
  // from the index, so none of them is a link that leads out of the game folder, and a folder that
  // is such a link lists nothing.
  std::vector<Path> files_in_folder(std::string_view folder, std::string_view extension) const;

  // Whether the game folder holds a file or folder of this name now, as the disk has it: for what
  // the index does not hold, folders and the files written since the start. A name that the index
  // would refuse is not there: one that leaves the root, or whose way passes a link that leads out.
  bool exists_on_disk(std::string_view name) const;

  // Looks up a script's name: unchanged when its last component holds a dot, else with each of
  // `suffixes` in turn; first with its folders, then without. One spelling of a suffix is enough.
  Result<Asset, AssetError> resolve_asset_name(std::string_view name,
                                               std::span<const std::string_view> suffixes,
                                               FileBound bound = nullptr) const;

 private:
  const Path::string_type* find(std::string_view name) const;

  Path game_root_;
  TextEncoding encoding_ = TextEncoding::ShiftJis;
  TextLanguage language_ = TextLanguage::Jp;
  std::shared_ptr<const FileIndex> index_;
  std::vector<std::string> mount_roots_;  // prefixes of keys, in the order of search
  size_t longest_key_ = 0;                // of the index
  WorkBudget* work_ = nullptr;
};

// A name of the game's as a message names it: a script may give one of megabytes, and the message
// keeps its start.
std::string shown_name(std::string_view name);

// Decodes an image of the game. The resolver is where a delta image would find its base. A failure
// names the file and the reason.
Result<DecodedImage> decode_image_resource(const Asset& asset, const AssetResolver& resolver);

inline constexpr std::string_view kImageSuffixes[] = {"", ".vrx"};

// `resolve_asset_name` with those suffixes, then `decode_image_resource`.
struct ImageAsset {
  std::string name;  // as found
  DecodedImage image;
};
Result<ImageAsset> load_image_asset(const AssetResolver& resolver, std::string_view name);

// <game root>/save
Path join_save_dir(const Path& game_root);

}  // namespace tova

template <>
struct fmt::formatter<tova::AssetError> : fmt::formatter<std::string_view> {
  auto format(const tova::AssetError& error, format_context& context) const {
    return formatter<std::string_view>::format(error.message, context);
  }
};

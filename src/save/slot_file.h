// A save slot on disk, laid out as the games' own save screens expect: a header of 548 bytes, the
// thumbnail, and then the portable save, where the older engine put its memory image.
#pragma once

#include <optional>
#include <string>

#include "base/files.h"
#include "base/hold_budget.h"
#include "base/text_encoding.h"
#include "base/work_budget.h"
#include "save/save_folder.h"
#include "save/save_snapshot.h"

namespace tova {

inline constexpr i32 kContinueSlot = -1;
inline constexpr i32 kSlotCount = 1000;

// The slots that a game can save into, and those that also have a lock word.
constexpr bool is_save_slot(i32 slot) { return slot >= 0 && slot < kSlotCount; }
constexpr bool is_lockable_slot(i32 slot) { return slot == kContinueSlot || is_save_slot(slot); }

// A save holds the pictures of a scene, which the surface budget bounds, and far less than this
// of anything else. No larger slot file is written, read or copied.
inline constexpr u64 kMaxSlotFileBytes = hold_limit(HoldBound::Pictures).limit + (u64{1} << 28);

struct NativeSaveHeader {
  static constexpr size_t kBytes = 548;

  size_t payload_offset() const { return kBytes + thumbnail.pixels.size(); }

  u32 lock_word = 0;
  std::string title;  // in the game's code page
  bool mosaic_flag = false;
  u32 message_pc = 0;  // the older engine resumes there
  Thumbnail thumbnail;
};

// Nothing for a bare portable save, or when the thumbnail is not what the header says.
std::optional<NativeSaveHeader> parse_native_save_header(ByteSpan file);

// The header's bytes and the thumbnail's.
Bytes build_native_save_header(const NativeSaveHeader& header);

// A title's bytes in the code page, cut between characters to fit the header. One that cannot be
// encoded keeps its bytes.
std::string encode_slot_title(std::string_view title, TextEncoding encoding);

std::string save_slot_file_name(i32 slot);

// Where slots are written, and where the program keeps its own files.
Path save_slot_path(const Path& game_root, i32 slot);
Path tova_data_dir(const Path& game_root);

// A bare portable save, as the history checkpoints are, or a slot file. Only for files that are
// not slots: a slot's is reached through `SlotFiles`.
Result<SaveSnapshot> open_save_file(const Path& path);

struct SaveState;

// The one way to a game's slot files: every look for one, read, write, copy, lock and deletion
// passes here, and nothing else touches them. So each refuses a link that leads out of the game's
// folder, keeps the slot files of the save folder within its bound, and charges the frame's work
// for its look-ups and for every byte that it reads and writes, whichever call asks: a call that
// does such work in a loop ends its frame as a loop of saves does.
class SlotFiles {
 public:
  SlotFiles(const Path& game_root, SaveState& state, HoldBudget& budget, WorkBudget& work)
      : root_(game_root), state_(state), budget_(budget), work_(work) {}

  // The slot's file, in the first folder that has it of those in which games keep their saves. A
  // file reached through a link that leads out of the game's folder is passed over.
  std::optional<Path> find(i32 slot);

  // Also counts a copy in the data folder.
  bool exists(i32 slot);

  // From the slot's file, else from its copy in the data folder. A file is read once, and only
  // when its start holds a portable save; the player's asking to end the game stops the read.
  Result<SaveSnapshot> open(i32 slot);

  // Reads no more of the file than the header and the thumbnail.
  Result<NativeSaveHeader> read_header(i32 slot);

  // Exactly `length` bytes of the slot's file from `offset`, for what reads the older engine's.
  Result<Bytes> read_part(i32 slot, u64 offset, u64 length);
  // From `offset` to the end, of a file of at most `max_file_bytes`.
  Result<Bytes> read_rest(i32 slot, u64 offset, u64 max_file_bytes);

  // Gives the path written. After a failure the slot's old file is as it was.
  Result<Path> write(i32 slot, const NativeSaveHeader& header, SaveSnapshot snapshot);

  // Copies the file of `source` to `dest`'s place in the save folder.
  Result<> copy(i32 source, i32 dest);

  // A bare portable save has no lock word: it reads as 0 and cannot be written. A lock writes its
  // word into the file where it lies, and nothing else of it.
  Result<u32> read_lock(i32 slot);
  Result<> write_lock(i32 slot, u32 lock);

  // Drops the slot's save, its file and the one held in memory, so that neither comes back; and
  // whether there was one to drop.
  bool remove(i32 slot);

  // When the slot's file was last written.
  std::optional<std::filesystem::file_time_type> modified(i32 slot);

 private:
  // Charges what the reads since it was made have read, as it goes.
  struct Billing {
    explicit Billing(SlotFiles& owner) : files(owner) {}
    Billing(const Billing&) = delete;
    Billing& operator=(const Billing&) = delete;
    ~Billing();

    SlotFiles& files;
  };

  bool usable(const Path& path);
  Result<SaveSnapshot> open_file(const Path& path);
  Result<> read_into(const Path& path, u64 offset, u64 length, Bytes& bytes);
  Result<Bytes> read(const Path& path, u64 offset, u64 length);

  const Path& root_;
  SaveState& state_;
  HoldBudget& budget_;
  WorkBudget& work_;
  u64 unbilled_ = 0;
};

}  // namespace tova

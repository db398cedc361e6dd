// The bytes of a file, read a piece at a time where they lie, so that what a reader holds is the
// piece that it reads and not the file. Bytes already in memory serve as a source too, read in
// place. A file source reads on the thread that uses it; it is not to be shared across threads.
#pragma once

#include <fstream>
#include <memory>
#include <optional>

#include "base/files.h"
#include "base/result.h"
#include "base/types.h"
#include "base/work_budget.h"

namespace tova {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  u64 size() const { return size_; }

  // The `length` bytes at `offset`, or fewer where the source ends first. They are valid until
  // `buffer` next changes: a file is read into it, bytes in memory are handed as they lie.
  virtual Result<ByteSpan> read(u64 offset, size_t length, Bytes& buffer) const = 0;

  // The file, for a source read from one.
  virtual const Path* path() const { return nullptr; }

  // The bytes, for a source that holds them in memory.
  virtual std::optional<ByteSpan> in_memory() const { return std::nullopt; }

  // Whether the two read the same bytes: one file, or equal bytes in memory.
  bool same_as(const ByteSource& other) const;

 protected:
  explicit ByteSource(u64 size) : size_(size) {}

 private:
  u64 size_;
};

using SharedByteSource = std::shared_ptr<const ByteSource>;

// Bytes in memory, which the source then holds.
SharedByteSource source_of(Bytes bytes);
// Borrowed bytes, which must outlive the source.
SharedByteSource source_over(ByteSpan bytes);

// Opens a file to be read as it is used, refusing one larger than `max_bytes`. Each read is
// charged to `work`, when given, for as long as the source lives: the world's budget lives as long.
Result<SharedByteSource> open_file_source(const Path& path, u64 max_bytes = kMaxFileBytes,
                                          WorkBudget* work = nullptr);

// Reads a source in order, `chunk` bytes at a time from `from` up to `end`, into a buffer that it
// keeps: what it holds is one chunk.
class ChunkReader {
 public:
  ChunkReader(const ByteSource& source, size_t chunk, u64 from = 0,
              std::optional<u64> end = std::nullopt)
      : source_(&source),
        chunk_(chunk),
        position_(from),
        end_(std::min(end.value_or(source.size()), source.size())) {}

  bool at_end() const { return position_ >= end_; }
  u64 position() const { return position_; }

  // The next chunk, empty at the end; a file that ends too early is an error.
  Result<ByteSpan> next();

  u64 held_bytes() const { return buffer_.capacity(); }

 private:
  const ByteSource* source_;
  size_t chunk_;
  u64 position_;
  u64 end_;
  Bytes buffer_;
};

// Reads a source through a window that moves on as bytes further on are asked for, so that many
// small reads in order cost one read of the file each `window` bytes.
class ForwardWindow {
 public:
  ForwardWindow(const ByteSource& source, size_t window) : source_(&source), window_(window) {}

  // The bytes from `offset`: at least `length` unless the source ends first, and perhaps more.
  Result<ByteSpan> at(u64 offset, size_t length);

 private:
  const ByteSource* source_;
  size_t window_;
  u64 start_ = 0;
  ByteSpan view_;  // from `start_`
  Bytes buffer_;
};

}  // namespace tova

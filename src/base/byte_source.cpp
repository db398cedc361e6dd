/*
 * Gives memory and files one way to be read by offset, and adds two readers on top that go through
 * a source piece by piece. A memory source answers with a view of its own bytes, while a file
 * source fills the caller's buffer and returns a view of that. A result must therefore not be used
 * after the buffer is filled again. Reading at or past the end gives an empty span, not an error.
 */
#include "base/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

namespace tova {
namespace {

// Either owns its bytes or looks at bytes that the caller must keep alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(ByteSpan bytes, Bytes owned = {})
      : ByteSource(bytes.size()), owned_(std::move(owned)), bytes_(bytes) {
    // The view is set to the member that now holds the bytes.
    if (!owned_.empty()) bytes_ = owned_;
  }

  Result<ByteSpan> read(u64 offset, size_t length, Bytes& /*buffer*/) const override {
    if (offset >= bytes_.size()) return ByteSpan{};
    return bytes_.subspan(offset, std::min<u64>(length, bytes_.size() - offset));
  }

  std::optional<ByteSpan> in_memory() const override { return bytes_; }

 private:
  Bytes owned_;
  ByteSpan bytes_;
};

class FileSource final : public ByteSource {
 public:
  // The file is opened from the member `path_`, which must stay declared before `file_`.
  FileSource(Path path, u64 size, WorkBudget* work)
      : ByteSource(size), path_(std::move(path)), file_(path_, std::ios::binary), work_(work) {}

  bool is_open() const { return file_.is_open(); }

  Result<ByteSpan> read(u64 offset, size_t length, Bytes& buffer) const override {
    if (offset >= size()) return ByteSpan{};
    const auto count = static_cast<size_t>(std::min<u64>(length, size() - offset));
    try {
      buffer.resize(count);
    } catch (const std::bad_alloc&) {
      // A size too large for memory becomes an error the caller can report, not an exception.
      return fail("cannot read {}: there is not enough memory for {} bytes of it",
                  path_to_utf8(path_), count);
    }
    // Cleared so that a failure below does not report the cause of an older one.
    errno = 0;
    // A failed read leaves the stream's error bits set, and later reads would fail with them.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(count));
    if (!file_) {
      const std::error_code cause(errno != 0 ? errno : EIO, std::generic_category());
      return fail("cannot read {} at {}: {}", path_to_utf8(path_), offset,
                  file_.eof() ? "the file ends too early" : cause.message());
    }
    // Charged after success, by the bytes read and not by the length asked for.
    if (work_ != nullptr) work_->charge(count);
    return ByteSpan(buffer).first(count);
  }

  const Path* path() const override { return &path_; }

 private:
  Path path_;
  // A read moves the stream's position although it is const, so two threads must not read one
  // source at once.
  mutable std::ifstream file_;
  WorkBudget* work_;
};

}  // namespace

bool ByteSource::same_as(const ByteSource& other) const {
  if (this == &other) return true;
  if (size() != other.size()) return false;
  // A file and a memory source are never the same, even with equal bytes. Two files are compared
  // by path, without reading them.
  if (path() || other.path()) return path() && other.path() && *path() == *other.path();
  const auto mine = in_memory();
  const auto theirs = other.in_memory();
  return mine && theirs && std::ranges::equal(*mine, *theirs);
}

SharedByteSource source_of(Bytes bytes) {
  // Taken before the move, as the source's size comes from this view.
  const ByteSpan view = bytes;
  return std::make_shared<MemorySource>(view, std::move(bytes));
}

SharedByteSource source_over(ByteSpan bytes) { return std::make_shared<MemorySource>(bytes); }

Result<SharedByteSource> open_file_source(const Path& path, u64 max_bytes, WorkBudget* work) {
  const u64 size = TOVA_TRY(files::file_size(path));
  // Checked before the file is opened or any of it is read.
  if (size > max_bytes) {
    return fail("{} is too large: {} bytes, where a file of its kind holds at most {}",
                path_to_utf8(path), size, max_bytes);
  }
  auto source = std::make_shared<FileSource>(path, size, work);
  if (!source->is_open()) {
    const std::error_code cause(errno != 0 ? errno : EIO, std::generic_category());
    return fail("cannot open {}: {}", path_to_utf8(path), cause.message());
  }
  return source;
}

Result<ByteSpan> ChunkReader::next() {
  if (at_end()) return ByteSpan{};
  const auto length = static_cast<size_t>(std::min<u64>(chunk_, end_ - position_));
  const ByteSpan chunk = TOVA_TRY(source_->read(position_, length, buffer_));
  // An empty chunk means the end to the caller, so one that comes too early has to be an error.
  if (chunk.empty()) return fail("the file ends before its {} bytes", end_);
  position_ += chunk.size();
  return chunk;
}

Result<ByteSpan> ForwardWindow::at(u64 offset, size_t length) {
  const u64 end = start_ + view_.size();
  const bool ends_there = end == source_->size();
  // With bytes 100 to 150 held, 20 bytes at 120 come from the window, but 20 at 140 cause a new
  // read. If the source ends at 150, the 10 that are left are returned instead. The result may
  // also be longer than asked for.
  if (offset >= start_ && offset <= end && (offset + length <= end || ends_there)) {
    return view_.subspan(static_cast<size_t>(offset - start_));
  }
  view_ = TOVA_TRY(source_->read(offset, std::max(window_, length), buffer_));
  start_ = offset;
  return view_;
}

}  // namespace tova

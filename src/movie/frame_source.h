// The timed pictures of a movie file, one after another, whatever its container. The file is read
// as the pictures are decoded, so that a source holds its buffers and its decoder's pictures, not
// the file. There is no seeking: a movie that starts over is rewound and decoded again.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include "base/byte_source.h"
#include "base/image.h"
#include "base/result.h"
#include "codec/mpeg/frame.h"
#include "codec/wmv/yuv_frame.h"

namespace tova {

// Still as its decoder made it: of the frames that fall due together, only the last is converted.
struct MovieFrame {
  std::variant<SharedMpeg2Frame, YuvFrame> picture;
  u32 time_ms = 0;
};

// A movie's file, which the movies that play the same file share.
using MovieFile = SharedByteSource;

// Reuses the image's pixels when nobody else holds them.
void convert_frame(const MovieFrame& frame, RgbaImage& image);

class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // Nothing at the end.
  virtual Result<std::optional<MovieFrame>> next_movie_frame() = 0;

  // A source that fails to rewind stays where it was.
  virtual Result<> rewind() = 0;

  // When a movie ends whose last frame came at `last_ms`, `step_ms` after the one before.
  virtual u32 end_ms(u32 last_ms, u32 step_ms) const = 0;

  // What a movie without any frame shows, where its format allows that.
  virtual Result<RgbaImage> blank_picture() const = 0;

  // Why the file ends before the movie does, as a file cut short would, or nothing when it ends
  // whole. Asked once the end has been reached.
  virtual Result<std::optional<std::string>> cut_short() const = 0;

  const ByteSource& file() const { return *shared_file(); }
  virtual const MovieFile& shared_file() const = 0;

  // What the source keeps in memory now: what it has read of the file and not yet decoded, and
  // its decoder's pictures.
  virtual u64 held_bytes() const = 0;

  // A source that waits for the end of a unit may read on far for it: past this many bytes held,
  // the next frame fails instead.
  void hold_at_most(u64 bytes) { most_held_ = bytes; }

 protected:
  u64 most_held() const { return most_held_; }

 private:
  u64 most_held_ = std::numeric_limits<u64>::max();
};

// What is said of a movie's file: its path, for one read from the disk, else `name`.
std::string shown_file(const ByteSource& file, std::string_view name);

// The bytes decide the container, not the name that they had.
// `name` is the file's, for the warnings of its decoding.
Result<std::unique_ptr<FrameSource>> open_frame_source(MovieFile file, std::string name = {});
Result<std::unique_ptr<FrameSource>> open_frame_source(Bytes file);

Result<std::unique_ptr<FrameSource>> new_mpeg_movie(MovieFile file, std::string name);
Result<std::unique_ptr<FrameSource>> new_asf_movie(MovieFile file);

}  // namespace tova

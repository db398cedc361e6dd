// Turns an MPEG-1 or MPEG-2 video stream, fed in chunks of any size, into frames in the order in
// which they are shown. Nothing is decoded until a frame is asked for, so memory stays bounded
// whatever a chunk holds. A damaged slice costs a warning and the rest of that slice; a damaged
// header ends the stream, and its error is given from then on.
#pragma once

#include <string>
#include <vector>

#include "codec/mpeg/headers.h"

namespace tova {

class Mpeg2Decoder {
 public:
  // The file that the stream comes from, which its warnings name.
  void name_source(std::string name) { source_ = std::move(name); }

  // `pts` belongs to the first picture whose start code begins in `chunk`.
  void feed(ByteSpan chunk, std::optional<u64> pts = std::nullopt);

  // No more will be fed, so the last unit is complete and no frame need be held back.
  void flush() { flushed_ = true; }

  // Null when the bytes fed so far finish no further frame.
  Mpeg2Result<SharedMpeg2Frame> next_frame();

  // What it keeps in memory now: the stream not yet decoded, and its pictures.
  u64 held_bytes() const;

 private:
  struct Stamp {
    u64 begin;  // of its chunk, counted from the start of the stream
    u64 end;
    u64 pts;
  };

  std::optional<ByteSpan> peek_unit();
  bool is_ended_by(u8 code) const;
  Mpeg2Result<> process_unit(u8 code, ByteSpan payload);
  Mpeg2Result<> process_slice(int row, ByteSpan payload);
  void begin_picture();
  void clear_picture();
  SharedMpeg2Frame finish_picture();
  std::shared_ptr<Mpeg2Frame> take_free_frame();
  std::optional<u64> take_stamp();

  std::string source_;
  Bytes buffer_;
  u64 dropped_ = 0;      // bytes of the stream before the buffer
  size_t read_ = 0;      // where the next unit is looked for
  size_t searched_ = 0;  // how far past `read_` its end is known not to be
  std::vector<Stamp> stamps_;
  bool flushed_ = false;
  std::optional<Mpeg2Error> error_;

  mpeg::Headers headers_;
  std::shared_ptr<Mpeg2Frame> current_;
  Bytes covered_;  // for each macroblock of `current_`, whether a slice has drawn all of it
  bool second_field_ = false;
  SharedMpeg2Frame older_;
  SharedMpeg2Frame newer_;  // also held back, as B pictures that follow it are shown before it
  std::vector<std::shared_ptr<Mpeg2Frame>> pool_;
};

}  // namespace tova

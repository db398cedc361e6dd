// Plays a sound while a thread of its own decodes it. When the decoder falls behind there is
// silence, and no frame is lost; when it fails the sound ends.
//
// A slot plays this way when it is given a `StreamSource`. No script call gives it one: they all
// decode whole, so that a damaged file is known at the load and a loop costs no decoding.
#pragma once

#include <mutex>
#include <optional>
#include <thread>

#include "audio/static_sound.h"
#include "codec/sound/stream_decoder.h"

namespace tova {

// The frames on their way from the decode thread to the audio thread, and the error that ended
// them.
class StreamBuffer {
 public:
  struct Entry {
    StereoFrame frame;
    u32 source_index = 0;
  };

  // For the decode thread.
  bool try_push(Entry entry);
  void close(std::optional<Error> error);

  // For the audio thread.
  bool closed() const { return closed_; }
  u64 size() const { return written_ - read_; }
  const Entry& peek(u64 offset) const { return ring_[(read_ + offset) % ring_.size()]; }
  void drop(u64 count) { read_ += count; }

  // For the main thread.
  std::optional<Error> take_error();

 private:
  std::array<Entry, 16384> ring_;
  std::atomic<u64> written_ = 0;
  std::atomic<u64> read_ = 0;
  std::atomic<bool> closed_ = false;
  std::mutex error_mutex_;
  std::optional<Error> error_;
};

class StreamingSound final : public Sound {
 public:
  StreamingSound(StreamDecoder decoder, PlayRange range, SoundHandle link,
                 std::shared_ptr<StreamBuffer> buffer);

  void process(std::span<StereoFrame> block, u32 output_rate) override;
  bool finished() const override { return finished_; }

 private:
  Result<> decode(const std::stop_token& stop, PlayRange range);

  u32 sample_rate_;
  StreamDecoder decoder_;
  SoundHandle link_;
  std::shared_ptr<StreamBuffer> buffer_;
  double offset_ = 0;  // from the buffer's first frame
  bool finished_ = false;
  std::jthread decode_thread_;  // last, so that it is joined before the rest goes
};

}  // namespace tova

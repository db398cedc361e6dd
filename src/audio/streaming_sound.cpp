/*
 * Plays a sound from a ring of frames that a second thread decodes into. The decode thread runs
 * `decode`, which pushes frames with `try_push` and ends with `close`. The audio thread runs
 * `process`, which interpolates between frames, then drops those it has used. The two share the
 * buffer's counters and the sound's link, from which both take what a script may change in
 * mid-play.
 */
#include "audio/streaming_sound.h"

#include <algorithm>
#include <chrono>

namespace tova {

bool StreamBuffer::try_push(Entry entry) {
  if (size() == ring_.size()) return false;
  // The slot is filled before the count goes up, so the audio thread cannot count a frame that is
  // not written yet.
  ring_[written_ % ring_.size()] = entry;
  ++written_;
  return true;
}

void StreamBuffer::close(std::optional<Error> error) {
  const std::scoped_lock lock(error_mutex_);
  error_ = std::move(error);
  closed_ = true;
}

std::optional<Error> StreamBuffer::take_error() {
  const std::scoped_lock lock(error_mutex_);
  return std::exchange(error_, std::nullopt);
}

// The rate is read before the decoder is moved from, as its member is declared first. The thread
// starts when the members it uses exist.
StreamingSound::StreamingSound(StreamDecoder decoder, PlayRange range, SoundHandle link,
                               std::shared_ptr<StreamBuffer> buffer)
    : sample_rate_(decoder.stream_sample_rate()),
      decoder_(std::move(decoder)),
      link_(std::move(link)),
      buffer_(std::move(buffer)),
      decode_thread_([this, range](const std::stop_token& stop) {
        const Result<> decoded = decode(stop, range);
        buffer_->close(decoded ? std::nullopt : std::optional(decoded.error()));
      }) {}

Result<> StreamingSound::decode(const std::stop_token& stop, PlayRange range) {
  const auto length = static_cast<u32>(std::min(decoder_.stream_num_frames(), range.cut));
  StereoFrames chunk;
  u64 chunk_start = 0;
  u64 wanted = range.start;
  while (!stop.stop_requested()) {
    // Read anew on each pass, so a loop changed during play takes effect at the next frame to be
    // queued.
    LoopRegion loop = link_->loop_region;
    if (loop.loops()) loop = loop.within(length);
    if (wanted >= (loop.loops() ? loop.end : length)) {
      if (!loop.loops()) break;
      // Keeps the overshoot: with a loop from 100 to 300, frame 350 becomes 100 + 250 % 200 = 150.
      wanted = loop.start + (wanted - loop.start) % (loop.end - loop.start);
    }

    if (wanted < chunk_start) {
      chunk_start = TOVA_TRY(decoder_.stream_seek(wanted));
      // The emptied chunk makes the next pass decode from where the seek landed. Chunks that end
      // before the wanted frame are passed over.
      chunk.clear();
    } else if (wanted >= chunk_start + chunk.size()) {
      chunk_start += chunk.size();
      chunk = TOVA_TRY(decoder_.stream_decode_chunk());
    } else if (buffer_->try_push({chunk[wanted - chunk_start], static_cast<u32>(wanted)})) {
      ++wanted;
    } else {
      // The audio thread may not make a system call to wake this one.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return {};
}

void StreamingSound::process(std::span<StereoFrame> block, u32 output_rate) {
  const double step = sample_rate_ * link_->playback_rate.load() / output_rate;
  // Read before the size: once closed is seen, no more frames come and the size is final. The
  // other order could miss the last ones.
  const bool closed = buffer_->closed();
  const u64 ready = buffer_->size();

  auto out = block.begin();
  for (; out != block.end(); ++out, offset_ += step) {
    const auto at = static_cast<u64>(offset_);
    if (at + (closed ? 0 : 1) >= ready) break;  // a frame needs the one after it, but the last
    const StreamBuffer::Entry& entry = buffer_->peek(at);
    *out = interpolate(entry.frame, buffer_->peek(std::min(at + 1, ready - 1)).frame,
                       static_cast<float>(offset_ - static_cast<double>(at)));
  }
  std::fill(out, block.end(), StereoFrame{});

  // A fast rate can step past what is ready. With 5 frames ready and an offset of 5.5, 5 are
  // dropped and 0.5 is carried into the next block.
  const u64 used = std::min(static_cast<u64>(offset_), ready);
  if (used > 0) {
    link_->position_seconds = (buffer_->peek(used - 1).source_index + 1.0) / sample_rate_;
  }
  buffer_->drop(used);
  offset_ -= static_cast<double>(used);
  finished_ = closed && used == ready;
}

}  // namespace tova

/*
 * Rebuilds the media objects of one stream from the file's fixed-size packets. Each pull reads
 * packets until the queue holds an object; payloads of other streams are dropped, whole objects
 * are queued at once, and fragments are gathered until their bytes add up to the object's size.
 * Finished audio objects have their spread undone before they are queued. Payloads are views into
 * the packet buffer that the next read reuses, so whatever outlives a packet is copied.
 */
#include "codec/asf/asf_stream_reader.h"

#include <algorithm>

#include "base/arithmetic.h"

namespace tova {
namespace {

// What follows the counted packets is an index, and would read as garbage.
u64 end_of_packets(u64 file_size, const AsfHeader& header) {
  // The clamp keeps the subtraction below from wrapping when the header points past the end. Only
  // whole packets count: 10,000 bytes with the first packet at 1000 and a size of 3200 hold 2,
  // ending at 7400.
  const u64 first = std::min<u64>(header.first_packet_pos, file_size);
  u64 count = (file_size - first) / header.max_packet_size;
  if (header.packet_count != 0) count = std::min(count, header.packet_count);
  return first + count * header.max_packet_size;
}

Bytes deinterleave_audio_spread(const AsfSpread& spread, Bytes object) {
  // An object of any other size can't be laid out as `span` full virtual packets and is passed on
  // unchanged.
  if (!spread.interleaves() || object.size() != size_t{spread.virtual_packet_len} * spread.span) {
    return object;
  }
  const size_t chunk_len = spread.virtual_chunk_len;
  const size_t chunks_per_packet = spread.virtual_packet_len / chunk_len;
  Bytes ordered(object.size());
  for (size_t chunk = 0; chunk < object.size() / chunk_len; ++chunk) {
    // Takes one chunk from each virtual packet in turn. With a span of 3 and 4 chunks per packet,
    // output chunks 0, 1, 2, 3 come from 0, 4, 8, 1.
    const size_t source = chunk % spread.span * chunks_per_packet + chunk / spread.span;
    std::copy_n(&object[source * chunk_len], chunk_len, &ordered[chunk * chunk_len]);
  }
  return ordered;
}

}  // namespace

// The packet bounds are computed from `file_`, which must therefore stay declared ahead of them in
// the class.
AsfStreamReader::AsfStreamReader(SharedByteSource file, const AsfHeader& header, u8 stream_number,
                                 std::optional<u64> end)
    : file_(std::move(file)),
      next_packet_(std::min<u64>(header.first_packet_pos, file_->size())),
      packets_end_(end_of_packets(std::min(end.value_or(file_->size()), file_->size()), header)),
      packet_size_(header.max_packet_size),
      min_packet_size_(header.min_packet_size),
      preroll_ms_(header.preroll_ms),
      stream_number_(stream_number) {
  // Only audio streams set the spread, so its presence also tells `finish_object` that the stream
  // is audio.
  for (const AsfAudioStream& stream : header.audio_streams) {
    if (stream.stream_number == stream_number) audio_spread_ = stream.spread;
  }
}

WmvResult<std::optional<MediaObject>> AsfStreamReader::next_object() {
  while (queue_.empty()) {
    if (next_packet_ >= packets_end_) return std::nullopt;
    const auto packet = file_->read(next_packet_, packet_size_, packet_);
    if (!packet || packet->size() != packet_size_) {
      // Makes a read failure final: the next call reports the end instead of the same error again.
      next_packet_ = packets_end_;
      return tl::unexpected(
          WmvError{WmvError::Kind::Io, packet ? "ASF packet cut short" : packet.error().message()});
    }
    // Advances before parsing, so that a packet which gives an error is not read again by the next
    // call.
    next_packet_ += packet_size_;
    const auto payloads = TOVA_TRY(read_asf_data_packet(*packet, min_packet_size_));
    for (const AsfPayload& payload : payloads) {
      if (payload.stream_number == stream_number_) add_payload(payload);
    }
  }
  MediaObject object = std::move(queue_.front());
  queue_.pop_front();
  return object;
}

void AsfStreamReader::add_payload(const AsfPayload& payload) {
  if (!payload.object_size) {
    queue_.push_back(object_of(payload, Bytes(payload.data.begin(), payload.data.end())));
    return;
  }
  if (received_ == 0 && payload.offset != 0) return;  // the object's start was lost

  // Fragments belong together by their object's size; its number is not compared.
  const u64 size = *payload.object_size;
  const u64 length = payload.data.size();
  // A different size, or more bytes than the object has room for, means that a new object has
  // begun; the unfinished one is dropped. With 4000 of 5000 bytes held, a fragment of 1500 starts
  // afresh.
  if (!first_fragment_ || first_fragment_->object_size != size || received_ + length > size) {
    first_fragment_ = payload;
    first_fragment_->data = {};  // its packet goes
    fragments_.clear();
    received_ = 0;
  }
  // Keeps the copy in `finish_object` within the object's buffer.
  if (payload.offset + length > size) return;
  fragments_.push_back({payload.offset, Bytes(payload.data.begin(), payload.data.end())});
  received_ += length;
  if (received_ == size) finish_object();
}

MediaObject AsfStreamReader::object_of(const AsfPayload& first, Bytes data) const {
  // Times leave here without the preroll: 3040 with a preroll of 3000 becomes 40, and earlier ones
  // become 0.
  return {std::move(data), saturating_sub(first.presentation_ms, preroll_ms_), first.key_frame};
}

void AsfStreamReader::finish_object() {
  MediaObject object = object_of(*first_fragment_, Bytes(received_));
  for (const Fragment& fragment : fragments_) {
    // Placed by offset, so fragments may arrive in a different order after the first.
    std::ranges::copy(fragment.data, object.data.begin() + fragment.offset);
  }
  if (audio_spread_) {
    object.data = deinterleave_audio_spread(*audio_spread_, std::move(object.data));
    object.key_frame = true;
  }
  queue_.push_back(std::move(object));
  // With no first fragment, the next sized payload starts a new object, and that is when
  // `fragments_` is cleared.
  first_fragment_.reset();
  received_ = 0;
}

u64 AsfStreamReader::held_bytes() const {
  u64 held = packet_.capacity() + received_;
  for (const MediaObject& object : queue_) held += object.data.capacity();
  return held;
}

}  // namespace tova

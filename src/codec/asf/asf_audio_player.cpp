/*
 * Turns the media objects of one WMA stream into PCM. Opening parses the header, picks the stream,
 * opens a decoder for its format tag and hands both the object reader and the decoder to the
 * player. Each pull then feeds objects to the decoder until it yields a block, and once the
 * objects run out it drains what the decoder still holds.
 */
#include "codec/asf/asf_audio_player.h"

#include "codec/wma/pro/wma_pro_decoder.h"
#include "codec/wma/v12/wma12_decoder.h"

namespace tova {
namespace {

// Whatever is not WMA Pro goes to the other decoder, which relies on `find_wma_stream` having let
// through only tags 0x0160 to 0x0162.
WmvResult<std::unique_ptr<WmaDecoder>> open_decoder(const AsfAudioStream& stream) {
  return stream.format_tag == kWmaProFormatTag ? open_wma_pro_decoder(stream)
                                               : open_wma12_decoder(stream);
}

}  // namespace

AsfAudioPlayer::AsfAudioPlayer(AsfStreamReader objects, const AsfAudioStream& stream,
                               std::unique_ptr<WmaDecoder> decoder)
    : objects_(std::move(objects)),
      decoder_(std::move(decoder)),
      format_tag_(stream.format_tag),
      block_align_(stream.block_align) {}

WmvResult<std::optional<AsfAudioChunk>> AsfAudioPlayer::next_samples() {
  while (true) {
    const std::optional<MediaObject> object = TOVA_TRY(objects_.next_object());
    if (!object) break;
    last_pts_ms_ = object->pts_ms;
    auto block = decoder_->decode_packet(object->data, object->pts_ms);
    // Unwrapped by hand, as `TOVA_TRY` would pass the error on without the object's details.
    if (!block) return tl::unexpected(with_context(block.error(), *object));
    // A packet may yield no samples yet; the loop then feeds the next one.
    if (*block) return AsfAudioChunk{std::move(**block), object->pts_ms};
  }
  // An empty packet asks the decoder for its remaining samples. They carry the time of the last
  // object read, as no object of their own exists.
  std::optional<WmaPcmBlock> tail = TOVA_TRY(decoder_->decode_packet({}, last_pts_ms_));
  if (!tail) return std::nullopt;
  return AsfAudioChunk{std::move(*tail), last_pts_ms_};
}

WmvError AsfAudioPlayer::with_context(WmvError error, const MediaObject& object) const {
  error.message =
      fmt::format("WMA tag=0x{:04x} block_align={} media_object_len={} pts_ms={}: {}", format_tag_,
                  block_align_, object.data.size(), object.pts_ms, error.message);
  return error;
}

const AsfAudioStream* find_wma_stream(const AsfHeader& header) {
  for (const AsfAudioStream& stream : header.audio_streams) {
    if (stream.format_tag >= kWma1FormatTag && stream.format_tag <= kWmaProFormatTag)
      return &stream;
  }
  return nullptr;
}

WmvResult<AsfAudioPlayer> open_asf_audio(ByteSpan file) {
  return open_asf_audio(source_over(file));
}

WmvResult<AsfAudioPlayer> open_asf_audio(SharedByteSource file, std::optional<u64> end) {
  const AsfHeader header = TOVA_TRY(parse_asf_header(*file));
  const AsfAudioStream* stream = find_wma_stream(header);
  if (!stream) return unsupported("No supported WMA (0x0160/0x0161/0x0162) audio stream found");
  auto decoder = TOVA_TRY(open_decoder(*stream));
  // `stream` points into the local `header`, so the player copies the fields it needs and keeps no
  // pointer to it.
  return AsfAudioPlayer(AsfStreamReader(std::move(file), header, stream->stream_number, end),
                        *stream, std::move(decoder));
}

}  // namespace tova

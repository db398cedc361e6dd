// The first WMA stream of an ASF file.
#include "base/byte_io.h"
#include "codec/asf/asf_audio_player.h"
#include "movie/movie_pcm.h"
#include "movie/soundtrack_decoding.h"

namespace tova {
namespace {

// An ASF object begins with a 16-byte identifier and then its size in 64 bits, which counts these
// 24 bytes too.
constexpr u64 kObjectHeaderSize = 24;
constexpr u64 kObjectSizeOffset = 16;
constexpr u64 kLargest = std::numeric_limits<u64>::max();

// Encoders stamp unbroken sound up to a frame or two off. Taking such times at their word would cut
// a hole or overwrite a run at nearly every block.
constexpr i64 kTimeJitterMs = 200;

tl::unexpected<Error> fail_in(std::string_view stage, const WmvError& cause) {
  return fail_because(Error(cause.text()), "{}", stage);
}

// Steps over the top-level objects by their sizes, which must add up to the file's size exactly.
// In a file of 100 bytes, objects of 30 and 80 fail, as 110 lies past the end.
Result<> check_objects(const ByteSource& file) {
  Bytes buffer;
  for (u64 offset = 0; offset < file.size();) {
    const ByteSpan header = TOVA_TRY(file.read(offset, kObjectHeaderSize, buffer));
    const auto size = read_le<u64>(header, kObjectSizeOffset);
    if (!size) return fail_in("movie ASF object header", WmvError{});
    // This also keeps the loop moving, since a size of 0 would leave `offset` where it is.
    if (*size < kObjectHeaderSize)
      return fail_because(Error("ASF object size < 24"), "movie ASF object header");
    // Tested by subtraction, as a sum that wrapped round could pass the size check that follows
    // it.
    if (*size > kLargest - offset) return fail("ASF object range overflow");
    offset += *size;
    if (offset > file.size()) return fail("truncated movie ASF object");
  }
  return {};
}

// Where the file's packets end, and the indexes that may follow them begin.
Result<u64> end_of_last_packet(const ByteSource& file, const AsfHeader& header) {
  // Without a packet count the whole file is taken, and the division below is kept from a zero
  // divisor.
  if (header.packet_count == 0) return file.size();
  if (header.max_packet_size > kLargest / header.packet_count)
    return fail("ASF packet count overflow");
  const u64 size = header.packet_count * header.max_packet_size;
  if (size > kLargest - header.first_packet_pos) return fail("ASF data range overflow");
  if (header.first_packet_pos + size > file.size()) return fail("truncated movie ASF packets");
  return header.first_packet_pos + size;
}

Result<DecodedSound> collect_blocks(AsfAudioPlayer& player, HoldBudget& budget) {
  const u32 rate = player.sample_rate();
  if (rate == 0) return fail("movie audio sample rate is zero");
  // At 44100 Hz the jitter allowed is 44100 * 200 / 1000 = 8820 frames.
  MoviePcm pcm(rate, i64{rate} * kTimeJitterMs / 1000, true, budget);
  while (true) {
    const auto chunk = player.next_samples();
    if (!chunk) return fail_in("movie WMA frame", chunk.error());
    if (!*chunk) return pcm.finish();
    const WmaPcmBlock& block = (*chunk)->audio;
    if (block.sample_rate != rate) return fail("movie WMA sample rate changed");
    // Turns the block's time in milliseconds into a frame number: 1500 ms at 44100 Hz is frame
    // 66150.
    TOVA_TRY(pcm.assemble(static_cast<i64>(u64{rate} * block.pts / 1000), block.samples,
                          block.channels));
  }
}

}  // namespace

// Damage to the container is an error even for a movie without sound, because the objects and
// packets are checked before the streams are looked at. No audio stream at all gives nothing,
// while audio streams without a WMA one among them are an error.
DecodedSoundtrack decode_asf_soundtrack(const SharedByteSource& file, HoldBudget& budget) {
  TOVA_TRY(check_objects(*file));
  const auto header = parse_asf_header(*file);
  if (!header) return fail_in("movie ASF header", header.error());
  const u64 packets_end = TOVA_TRY(end_of_last_packet(*file, *header));
  if (header->audio_streams.empty()) return std::nullopt;
  if (!find_wma_stream(*header)) return fail("unsupported movie ASF audio codec");
  auto player = open_asf_audio(file, packets_end);
  if (!player) return fail_in("movie WMA decoder", player.error());
  return TOVA_TRY(collect_blocks(*player, budget));
}

}  // namespace tova

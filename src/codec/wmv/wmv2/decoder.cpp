/*
 * Decodes a stream one media object at a time: find the start, read the header, reconstruct the
 * macroblocks, and keep the result as the reference for the next object. An object in which no
 * start is found gives no frame, and one that skips everything shows the last picture again. The
 * reference is replaced only once a picture has been decoded without error. Rounding, the
 * remembered start and the neighbour state live as long as the decoder, so objects must come in
 * stream order.
 */
#include "codec/wmv/wmv2/macroblock_layer.h"
#include "codec/wmv/wmv2/start_search.h"

namespace tova {
namespace wmv::wmv2 {
namespace {

class Wmv2Decoder final : public VideoDecoder {
 public:
  // The reference starts out black, so a stream that begins with a P picture still has something
  // to predict from. It is taken from the pool, which therefore has to be declared first.
  Wmv2Decoder(u32 width, u32 height, ByteSpan extradata, const InterCodes* codes)
      : options_(parse_wmv2_extradata(extradata, GridSize::of_picture(width, height))),
        codes_(codes),
        pool_(static_cast<int>(width), static_cast<int>(height)),
        state_(options_.size),
        previous_picture_{pool_.black(), width, height} {}

  WmvResult<std::optional<VideoFrame>> decode_video(ByteSpan data, bool key, u32 pts_ms) override {
    const auto start = search_.choose_wmv2_start(data, key, options_, codes_);
    if (!start) return std::nullopt;
    if (!start->all_skipped) TOVA_TRY(decode_wmv2_picture(*start));
    return VideoFrame{previous_picture_, pts_ms, key};
  }

 private:
  WmvResult<> decode_wmv2_picture(Wmv2HeaderCandidate start) {
    rnd_ = start.intra ? 1 : rnd_ ^ 1;
    // This moves the reader in `start` on to the first macroblock, so it must come before `start`
    // is copied into the context.
    const PictureHeader header = TOVA_TRY(read_header(start));
    if (header.j_type) return {};  // coded in a way we do not have: the last picture stays
    const auto picture = pool_.take();
    PictureContext context{
        options_, codes_, start, header, rnd_, state_, *previous_picture_.picture, *picture};
    TOVA_TRY(decode_macroblocks(context));
    previous_picture_.picture = picture;
    return {};
  }

  WmvResult<PictureHeader> read_header(Wmv2HeaderCandidate& start) {
    if (start.intra) return read_i_header(start.rest, options_);
    TOVA_TRY(read_skip_map(start.rest, options_.size, state_.skip_map));
    const PictureHeader header = read_p_header(start.rest, options_, start.quant);
    if (start.rest.overrun()) return invalid_data("WMV2: truncated secondary header");
    return header;
  }

  StreamOptions options_;
  const InterCodes* codes_;
  StartSearch search_;
  PicturePool pool_;
  PictureState state_;
  YuvFrame previous_picture_;
  int rnd_ = 0;
};

}  // namespace

OpenedVideoDecoder open_with_codes(u32 width, u32 height, ByteSpan extradata,
                                   const InterCodes* codes) {
  TOVA_TRY(check_picture_size("WMV2", width, height));
  return std::make_unique<Wmv2Decoder>(width, height, extradata, codes);
}

}  // namespace wmv::wmv2

OpenedVideoDecoder open_wmv2(u32 width, u32 height, ByteSpan extradata) {
  return wmv::wmv2::open_with_codes(width, height, extradata, nullptr);
}

}  // namespace tova

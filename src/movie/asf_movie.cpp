// The frames of an ASF file, which carry their own times.
#include "base/arithmetic.h"
#include "codec/asf/asf_video_player.h"
#include "movie/frame_source.h"

namespace tova {
namespace {

// Plays the file through an `AsfVideoPlayer`. `player_` stays empty until a first `rewind`
// succeeds, and the methods that read it do not test for that, so `new_asf_movie` rewinds before
// it hands the movie out.
class AsfMovie final : public FrameSource {
 public:
  explicit AsfMovie(MovieFile file) : file_(std::move(file)) {}

  Result<std::optional<MovieFrame>> next_movie_frame() override {
    auto next = player_->next_frame();
    if (!next) return fail("{}", next.error());
    if (!*next) return std::nullopt;
    return MovieFrame{std::move((*next)->frame), (*next)->pts_ms};
  }

  Result<> rewind() override {
    // Opened beside the old player, which is replaced only on success; a failure leaves the movie
    // where it was.
    auto player = open_asf_video(file_);
    if (!player) return fail("{}", player.error());
    player_.emplace(std::move(*player));
    return {};
  }

  u32 end_ms(u32 last_ms, u32 step_ms) const override {
    const u64 stated = player_->duration_ms().value_or(0);
    // A stated duration counts only if it lies after the last frame and fits 32 bits. Otherwise
    // the last frame stays one step: 9960 and 40 give 10000.
    if (stated > last_ms && std::in_range<u32>(stated)) return static_cast<u32>(stated);
    return saturating_add(last_ms, step_ms);
  }

  Result<RgbaImage> blank_picture() const override {
    const u32 width = std::max(player_->width(), 1u);
    const u32 height = std::max(player_->height(), 1u);
    // Must pass before the picture is made, as the optional from `transparent` is dereferenced
    // unchecked.
    const auto checked = wmv::check_picture_size("ASF", width, height);
    if (!checked) return fail("{}", checked.error());
    return *RgbaImage::transparent(width, height);
  }

  // The header counts the packets that the writer wrote.
  Result<std::optional<std::string>> cut_short() const override {
    const auto header = parse_asf_header(*file_);
    if (!header) return fail("{}", header.error());
    if (header->packet_count == 0 || header->max_packet_size == 0) return std::nullopt;
    // Clamped to the file's size, so that a file ending before its first packet holds 0 packets
    // instead of wrapping below zero.
    const u64 first = std::min(header->first_packet_pos, file_->size());
    const u64 held = (file_->size() - first) / header->max_packet_size;
    if (held >= header->packet_count) return std::nullopt;
    return fmt::format(
        "the file is cut short: it holds {} of the {} packets that its header counts", held,
        header->packet_count);
  }

  const MovieFile& shared_file() const override { return file_; }

  // The decoders keep a few pictures of the stream's size: those that others are predicted from,
  // the one being decoded and one held back.
  u64 held_bytes() const override {
    constexpr u64 kDecoderPictures = 4;
    const auto side = [](u32 length) { return u64{std::min(length, wmv::kMaxPictureSide)}; };
    // One byte of luma for each pixel and two chroma planes of a quarter each: 320x240 takes
    // 115200 bytes. The sides are capped, so a header's huge size cannot swell the estimate.
    const u64 picture = side(player_->width()) * side(player_->height()) * 3 / 2;
    return player_->held_bytes() + kDecoderPictures * picture;
  }

 private:
  const MovieFile file_;
  std::optional<AsfVideoPlayer> player_;
};

}  // namespace

Result<std::unique_ptr<FrameSource>> new_asf_movie(MovieFile file) {
  auto movie = std::make_unique<AsfMovie>(std::move(file));
  TOVA_TRY(movie->rewind());
  return movie;
}

}  // namespace tova

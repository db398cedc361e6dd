// MPEG audio through libmpg123.
#include "codec/sound/sound_libraries.h"
#include "codec/sound/sound_reader.h"

namespace tova {
namespace {

class MpegAudioReader final : public SoundReader {
 public:
  // Feeds the whole file at once, so next_samples() never supplies more input and can take running
  // dry as the end.
  Result<> open(ByteSpan bytes) {
    mpg_ = TOVA_TRY(mpg123_functions());
    decoder_ = {mpg_->mpg123_new(nullptr, nullptr), mpg_->mpg123_delete};
    mpg123_handle* const decoder = decoder_.get();
    if (!decoder) return fail("cannot create the MPEG audio decoder");
    // The stream ends where its format changes, and junk of any length is skipped.
    mpg_->mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0);
    mpg_->mpg123_param(decoder, MPG123_RESYNC_LIMIT, -1, 0);
    // With the default formats cleared, rate 0 below allows float at all rates and nothing else.
    // next_samples() relies on this when it casts the decoder's bytes to floats.
    mpg_->mpg123_format_none(decoder);
    mpg_->mpg123_format2(decoder, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg_->mpg123_open_feed(decoder) != MPG123_OK ||
        mpg_->mpg123_feed(decoder, bytes.data(), bytes.size()) != MPG123_OK) {
      return fail("{}", mpg_->mpg123_strerror(decoder));
    }
    // A fed decoder has no file to measure, so it is told the size, from which it can estimate the
    // length asked for below.
    mpg_->mpg123_set_filesize(decoder, static_cast<off_t>(bytes.size()));
    TOVA_TRY(read_format());
    // Zero or a negative error code leaves the count unset, which means unknown.
    if (const off_t length = mpg_->mpg123_length(decoder); length > 0) {
      info_.frame_count = length;
    }
    return {};
  }

 private:
  Result<> read_format() {
    long rate = 0;
    int channels = 0;
    if (mpg_->mpg123_getformat(decoder_.get(), &rate, &channels, nullptr) != MPG123_OK) {
      return fail("no default audio track");
    }
    info_.sample_rate = static_cast<u32>(rate);
    info_.channels = static_cast<u32>(channels);
    return {};
  }

  // A new format is noted and decoding goes on. Blocks without samples are passed over too, since
  // an empty span would tell the caller that the sound has ended.
  Result<std::span<const float>> next_samples() override {
    while (true) {
      unsigned char* audio = nullptr;
      size_t size = 0;
      const int status = mpg_->mpg123_decode_frame(decoder_.get(), nullptr, &audio, &size);
      if (status == MPG123_NEED_MORE || status == MPG123_DONE) return {};
      if (status == MPG123_NEW_FORMAT) {
        TOVA_TRY(read_format());
      } else if (status != MPG123_OK) {
        return fail("{}", mpg_->mpg123_strerror(decoder_.get()));
      } else if (size > 0) {
        // The size is in bytes: 1152 stereo frames come as 9216 bytes, which make 2304 floats.
        return std::span(reinterpret_cast<const float*>(audio), size / sizeof(float));
      }
    }
  }

  const Mpg123Functions* mpg_ = nullptr;
  std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> decoder_{nullptr, nullptr};
};

}  // namespace

Result<std::unique_ptr<SoundReader>> open_mpeg_audio_reader(ByteSpan bytes) {
  auto reader = std::make_unique<MpegAudioReader>();
  TOVA_TRY(reader->open(bytes));
  return reader;
}

}  // namespace tova

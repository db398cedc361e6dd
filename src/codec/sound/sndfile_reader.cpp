// WAV, Ogg Vorbis and FLAC through libsndfile.
#include <algorithm>
#include <array>
#include <cstdio>

#include "codec/sound/sound_libraries.h"
#include "codec/sound/sound_reader.h"

namespace tova {
namespace {

// Lets libsndfile read from memory through callbacks, with `self` as the pointer given at opening.
// The position stays between 0 and the length, which read() needs for its copy.
struct MemoryFile {
  static MemoryFile& of(void* self) { return *static_cast<MemoryFile*>(self); }

  static sf_count_t length(void* self) { return std::ssize(of(self).bytes); }
  static sf_count_t tell(void* self) { return of(self).position; }

  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    const sf_count_t size = length(self);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? tell(self) : size;
    // The offset is clamped rather than refused. In 100 bytes, moving 50 on from position 90 is
    // cut to 10 and ends at 100.
    return of(self).position = base + std::clamp(offset, -base, size - base);
  }

  static sf_count_t read(void* into, sf_count_t count, void* self) {
    // Near the end the read is shortened, and at the end it gives 0.
    count = std::clamp<sf_count_t>(count, 0, length(self) - tell(self));
    std::copy_n(of(self).bytes.begin() + tell(self), count, static_cast<u8*>(into));
    of(self).position += count;
    return count;
  }

  ByteSpan bytes;
  sf_count_t position = 0;
};

// An Ogg file can carry other codecs, so there the encoding must be Vorbis. For WAV and FLAC the
// container alone decides.
bool is_listed_format(int format) {
  const int encoding = format & SF_FORMAT_SUBMASK;
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_FLAC: return true;
    case SF_FORMAT_OGG: return encoding == SF_FORMAT_VORBIS;
    default: return false;
  }
}

// Encodings without a case of their own, Vorbis and float among them, count as 16 bits.
u16 bits_per_sample(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 16;
  }
}

class SndfileReader final : public SoundReader {
 public:
  Result<> open(ByteSpan bytes) {
    sf_ = TOVA_TRY(sndfile_functions());
    // libsndfile keeps the address of `memory_` for its callbacks, so the reader must stay where
    // it is once opened.
    memory_.bytes = bytes;
    SF_VIRTUAL_IO io{MemoryFile::length, MemoryFile::seek, MemoryFile::read, nullptr,
                     MemoryFile::tell};
    SF_INFO found{};
    file_ = {sf_->sf_open_virtual(&io, SFM_READ, &found, &memory_), sf_->sf_close};
    // No handle exists after a failed open; a null one asks for the error of that open.
    if (!file_) return fail("{}", sf_->sf_strerror(nullptr));
    if (!is_listed_format(found.format)) return fail("unsupported audio format");
    if (found.samplerate <= 0) return fail("unknown sample rate");
    if (found.channels <= 0) return fail("audio channel metadata unavailable");
    info_ = {static_cast<u32>(found.samplerate), static_cast<u32>(found.channels),
             bits_per_sample(found.format)};
    // SF_COUNT_MAX stands for an unknown length, so the count stays unset.
    if (found.frames >= 0 && found.frames != SF_COUNT_MAX) info_.frame_count = found.frames;
    return {};
  }

 private:
  Result<std::span<const float>> next_samples() override {
    // Whole frames that fit the buffer: 4096 for stereo, 8192 for mono.
    const sf_count_t wanted = std::ssize(samples_) / info_.channels;
    const sf_count_t frames = sf_->sf_readf_float(file_.get(), samples_.data(), wanted);
    // A short read is also how the sound ends, so it is a failure only when the library has
    // recorded an error.
    if (frames < 0 || (frames < wanted && sf_->sf_error(file_.get()) != SF_ERR_NO_ERROR)) {
      return fail("{}", sf_->sf_strerror(file_.get()));
    }
    return std::span<const float>(samples_).first(static_cast<size_t>(frames) * info_.channels);
  }

  const SndfileFunctions* sf_ = nullptr;
  MemoryFile memory_;
  // Declared after `memory_` so that it is destroyed first: the file is closed while its
  // callbacks' data still exists.
  std::unique_ptr<SNDFILE, decltype(&sf_close)> file_{nullptr, nullptr};
  std::array<float, 8192> samples_;
};

}  // namespace

Result<std::unique_ptr<SoundReader>> open_sndfile_reader(ByteSpan bytes) {
  auto reader = std::make_unique<SndfileReader>();
  TOVA_TRY(reader->open(bytes));
  return reader;
}

}  // namespace tova

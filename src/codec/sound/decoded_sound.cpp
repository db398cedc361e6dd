#include "codec/sound/decoded_sound.h"

#include <algorithm>

#include "codec/sound/sound_reader.h"

namespace tova {
namespace {

constexpr u64 kFrameBytes = sizeof(StereoFrame);

// The frames and what holds them against the budget, which a sound's copies share.
struct HeldFrames {
  StereoFrames frames;
  HoldCharge charge;
};

}  // namespace

DecodedSound::DecodedSound(StereoFrames all_frames, u32 rate, HoldCharge charge)
    : sample_rate(rate) {
  auto held = std::make_shared<HeldFrames>(HeldFrames{std::move(all_frames), std::move(charge)});
  frames = std::shared_ptr<const StereoFrames>(held, &held->frames);
}

Error sound_too_long(u64 frames) {
  return Error(fmt::format("a sound of {} frames would pass the {} frames that one sound may hold",
                           frames, kMaxSoundFrames));
}

// Nothing is charged yet, which no bound refuses.
GrowingSound::GrowingSound(HoldBudget& budget)
    : charge_(std::move(*budget.try_charge(HoldBound::Sounds, 0))) {}

Result<> GrowingSound::make_room(u64 count) {
  if (count > kMaxSoundFrames) return tl::unexpected(sound_too_long(count));
  if (count <= frames_.capacity()) return {};
  const u64 room = std::min(std::max<u64>(count, u64{frames_.capacity()} * 2), kMaxSoundFrames);
  TOVA_TRY(charge_.resize(room * kFrameBytes));
  frames_.reserve(room);
  return {};
}

Result<> GrowingSound::reserve(u64 count) {
  if (count > kMaxSoundFrames) return tl::unexpected(sound_too_long(count));
  if (count <= frames_.capacity()) return {};
  TOVA_TRY(charge_.resize(count * kFrameBytes));
  frames_.reserve(count);
  return {};
}

Result<> GrowingSound::append(std::span<const float> samples, size_t channels) {
  TOVA_TRY(make_room(u64{frames_.size()} + samples.size() / std::max<size_t>(channels, 1)));
  collect_stream_samples(samples, channels, frames_);
  return {};
}

Result<> GrowingSound::extend_to(u64 count) {
  if (count <= frames_.size()) return {};
  TOVA_TRY(make_room(count));
  frames_.resize(count);
  return {};
}

DecodedSound GrowingSound::finish(u32 rate) && {
  // A file that claimed more than it held would keep the unused room for as long as it plays.
  if (frames_.capacity() / 2 > frames_.size()) frames_.shrink_to_fit();
  std::ignore = charge_.resize(u64{frames_.capacity()} * kFrameBytes);  // shrinking cannot fail
  return DecodedSound(std::move(frames_), rate, std::move(charge_));
}

}  // namespace tova

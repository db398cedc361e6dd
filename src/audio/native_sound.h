// Gives a sound the older engine's fades and pauses. The main thread posts requests in a control
// block, without a lock, and the sound answers there with its mode. Fades follow the sound clock,
// not the frames rendered.
#pragma once

#include "audio/mixer.h"

namespace tova {

using SoundClock = std::atomic<u32>;  // in milliseconds; it wraps

enum class SoundMode : u8 {
  Playing,
  FadingIn,
  Pausing,
  Stopping,
  Paused,
  Finished,
  AwaitingResume
};

// Each has the number of the mode that it starts.
enum class SoundRequest : u8 { None, Resume, Pause, Stop };

// The older engine's status codes.
namespace sound_status {
inline constexpr i32 kIdle = 0;
inline constexpr i32 kStop = 3;
inline constexpr i32 kSettled = 5;
inline constexpr i32 kFadingStop = 7;
inline constexpr i32 kPause = 9;
inline constexpr i32 kResume = 10;
}  // namespace sound_status

struct SoundControl {
  SoundControl(std::shared_ptr<const SoundClock> sound_clock, u32 fade_in_ms);

  // Replaces a request that the sound has not taken yet.
  void send_request(SoundRequest what, u32 fade, i32 status);

  const std::shared_ptr<const SoundClock> clock;
  std::atomic<u32> seq = 0;  // odd while a request is being written
  std::atomic<u32> fade_ms;
  std::atomic<i32> native_status = sound_status::kSettled;
  std::atomic<u32> start_clock;
  std::atomic<SoundRequest> request = SoundRequest::None;
  std::atomic<SoundMode> state;
  std::atomic<bool> finished = false;  // the sound came to its own end
};

class NativeSound final : public Sound {
 public:
  NativeSound(std::unique_ptr<Sound> inner, std::shared_ptr<SoundControl> control);

  void on_start_processing() override;
  void process(std::span<StereoFrame> block, u32 output_rate) override;
  bool finished() const override { return mode_ == SoundMode::Finished || inner_->finished(); }

 private:
  bool is_fading() const;
  void complete_transition();

  std::unique_ptr<Sound> inner_;
  std::shared_ptr<SoundControl> control_;
  u32 last_seq_ = 0;
  u32 fade_ms_;
  u32 start_clock_;
  SoundMode mode_;
  bool silent_ = false;  // the inner sound stands still
};

}  // namespace tova

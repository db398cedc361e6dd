// Where the mixer's frames go: a sound device, which the platform supplies, or nowhere.
#pragma once

#include "audio/mixer.h"

namespace tova {

class AudioOutput {
 public:
  // Once it is gone, nothing renders the mixer any more.
  virtual ~AudioOutput() = default;

  // Gives the rate at which the output will want frames.
  virtual Result<u32> open() = 0;
  virtual void start(Mixer& mixer) = 0;

  // The game's clock moved on. A device keeps its own time.
  virtual void advance(u32 /*ms*/) {}
};

// Renders by the game's clock, so that a run without a device is repeatable and its sounds last as
// many frames as they would in a window.
class VirtualOutput final : public AudioOutput {
 public:
  static constexpr u32 kRate = 44100;

  Result<u32> open() override { return kRate; }
  void start(Mixer& mixer) override { mixer_ = &mixer; }

  void advance(u32 ms) override {
    const u64 rendered = elapsed_ms_ * kRate / 1000;
    elapsed_ms_ += ms;
    block_.resize(elapsed_ms_ * kRate / 1000 - rendered);
    mixer_->render(block_);
  }

  const StereoFrames& last_block() const { return block_; }

 private:
  Mixer* mixer_ = nullptr;
  u64 elapsed_ms_ = 0;
  StereoFrames block_;
};

}  // namespace tova

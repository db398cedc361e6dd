// Sums the sounds that play. `render` belongs to the audio thread and never locks, allocates or
// frees; all else belongs to the main thread, to which finished sounds return to be destroyed.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "base/result.h"
#include "codec/sound/decoded_sound.h"

namespace tova {

inline constexpr float kSilenceDb = -100;

// The frames from `start` up to but not including `end`.
struct alignas(8) LoopRegion {
  static constexpr LoopRegion whole() { return {0, ~u32{0}}; }

  // The part within a sound of `length` frames, or the whole sound when that part is empty.
  constexpr LoopRegion within(u32 length) const {
    const u32 last = std::min(end, length);
    return start < last ? LoopRegion{start, last} : LoopRegion{0, length};
  }
  constexpr bool loops() const { return end != 0; }

  u32 start = 0;
  u32 end = 0;
};

// What the two threads share of one sound. A setting holds from the next block; the latest wins.
struct SoundLink {
  std::atomic<float> volume_db = 0;
  std::atomic<float> panning = 0;  // -1 is left, 1 is right
  std::atomic<double> playback_rate = 1;
  std::atomic<LoopRegion> loop_region{};
  std::atomic<bool> stop_now = false;

  std::atomic<bool> stopped = false;
  std::atomic<double> position_seconds = 0;  // in the source
};
static_assert(std::atomic<LoopRegion>::is_always_lock_free &&
              std::atomic<double>::is_always_lock_free);

// Dropping a handle does not stop its sound.
using SoundHandle = std::shared_ptr<SoundLink>;

class Sound {
 public:
  virtual ~Sound() = default;

  virtual void on_start_processing() {}
  // Fills all of `block`, at full volume.
  virtual void process(std::span<StereoFrame> block, u32 output_rate) = 0;
  virtual bool finished() const = 0;
};

class Mixer {
 public:
  static constexpr size_t kMaxSounds = 256;

  explicit Mixer(u32 output_rate) : output_rate_(output_rate) {}

  Result<> play(std::unique_ptr<Sound> sound, SoundHandle link);
  void collect_finished();

  void render(std::span<StereoFrame> output);

 private:
  // The state says which thread may touch a track: the main thread when it is `Idle`, the audio
  // thread when it is `Rendering`, and whichever claims it when it is `Playing`.
  enum class State : u8 { Idle, Playing, Rendering };
  struct Track {
    std::atomic<State> state = State::Idle;
    std::unique_ptr<Sound> sound;
    SoundHandle link;
  };

  // Made for the first sound, so that a game that plays none writes none of their 12 KiB.
  struct Tracks {
    std::array<Track, kMaxSounds> tracks;
    std::array<StereoFrame, 512> block;  // where a sound renders before it is summed
  };

  static bool reclaim(Track& track);
  bool add_track(Track& track, std::span<StereoFrame> block, std::span<StereoFrame> sum);

  u32 output_rate_;
  std::unique_ptr<Tracks> made_;           // the main thread's
  std::atomic<Tracks*> tracks_ = nullptr;  // the same, once made, for the audio thread
};

}  // namespace tova

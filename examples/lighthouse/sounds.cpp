/*
 * Synthesises the sample's sounds as sums of decaying sine tones and writes them as mono wave
 * files into the game's folder. Each sound is a Track of fixed length that starts silent; pluck
 * adds notes to its samples, and wave encodes the sum.
 */
#include "sounds.h"

#include <cmath>
#include <numbers>

#include "gamekit/wave_file.h"

namespace tova::sample {
namespace {

constexpr int kRate = 22050;

struct Track {
  explicit Track(double seconds) : samples(static_cast<size_t>(seconds * kRate)) {}

  // A music box's tine, `semitones` above A. What rings past the end comes round to the start, so
  // a loop has no seam.
  void pluck(double at, int semitones, double level, double ring = 2.5) {
    const double turn = 2 * std::numbers::pi * 440 * std::exp2(semitones / 12.0);
    for (int i = 0; i < ring * kRate; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double tone = std::sin(turn * t) + 0.3 * std::sin(3 * turn * t) * std::exp(-9 * t);
      // In tide's 24 seconds, a note at 23.5 that rings for 2.5 wraps round to end at 2.0. The
      // level climbs over the first 1/300 second, so that the note starts without a click.
      samples[(static_cast<size_t>(at * kRate) + i) % samples.size()] +=
          static_cast<float>(level * tone * std::min(t * 300, 1.0) * std::exp(-6 * t / ring));
    }
  }

  Bytes wave() const { return gamekit::wave_file(samples, 1, kRate); }

  std::vector<float> samples;
};

Track tide() {
  constexpr double kBeat = 0.5;
  constexpr int kRoots[] = {-16, -14, -12, -21, -16, -14, -21, -21};
  constexpr int kTune[][3] = {{3, 0, 7},  {5, 2, -2}, {0, 3, 7},  {10, 7, 3},
                              {12, 7, 3}, {5, 10, 2}, {7, 5, -2}, {3, -2, 3}};
  Track track(std::size(kRoots) * 6 * kBeat);
  double at = 0;
  for (size_t bar = 0; bar < std::size(kRoots); ++bar) {
    for (int beat = 0; beat < 3; ++beat, at += 2 * kBeat) {
      track.pluck(at, kTune[bar][beat], 0.16);
      // Bar 0 has -16 on its first beat, then -4 twice, an octave up; -9, a fifth above the root,
      // follows half a second after each.
      track.pluck(at, kRoots[bar] + (beat == 0 ? 0 : 12), 0.09);
      track.pluck(at + kBeat, kRoots[bar] + 7, 0.06);
    }
  }
  return track;
}

}  // namespace

void write_sounds(const gamekit::GameFolder& folder) {
  folder.write("data/tide.wav", tide().wave());

  Track bell(3);
  for (const int partial : {-9, 3, 6, 10}) bell.pluck(0, partial, 0.12, 3);
  folder.write("data/bell.wav", bell.wave());

  Track tick(0.06);
  tick.pluck(0, 15, 0.15, 0.06);
  folder.write("data/tick.wav", tick.wave());
}

}  // namespace tova::sample

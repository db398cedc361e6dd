// One open movie with its clock: it decodes up to the clock, loops and ends. A failure is a warning
// that finishes the movie on its last picture. What the movie holds, its decoder's buffers and
// pictures and its own, is held against the budget's bound of movie data: a movie that the bound
// has no room for does not open, and one that grows past it finishes.
#pragma once

#include <array>
#include <string>

#include "movie/frame_source.h"
#include "movie/soundtrack.h"

namespace tova {

// Scripts see the numbers.
enum class MovieState : u32 { Idle = 0, Playing = 1, Stopped = 2, Finished = 6 };

struct MovieLoop {
  i32 mode = 0;  // 0: the movie plays once
  i32 start_ms = 0;
  i32 end_ms = 0;  // 0 is the end of the stream. It counts from the first restart on.
};

class MovieSprite {
 public:
  // Decodes the first picture and the whole soundtrack. The movie rests until it is played. The
  // budget must outlive the movie.
  static Result<std::unique_ptr<MovieSprite>> open(std::string name, Bytes file, i32 raw_volume,
                                                   HoldBudget& budget);
  // The same for a file that `same_file`, when given, plays too: the two share its file and its
  // decoded soundtrack, and each decodes its own pictures.
  static Result<std::unique_ptr<MovieSprite>> open(std::string name, MovieFile file, i32 raw_volume,
                                                   HoldBudget& budget,
                                                   const MovieSprite* same_file = nullptr);

  const MovieFile& file() const { return source_->shared_file(); }

  const std::string& name() const { return name_; }
  MovieState state() const { return state_; }
  const RgbaImage& picture() const { return pictures_[shown_]; }

  // What is held against the bound of movie data for it.
  u64 held_bytes() const { return held_.amount(); }

  // Goes on from where the clock stands; only a loop ever rewinds.
  void play(i32 loop_mode);
  void stop();

  // Whether there is a new picture.
  bool advance(u32 elapsed_ms);

  void sync_soundtrack(AudioBackend& audio) {
    if (state_ == MovieState::Playing) soundtrack.play_from(audio, clock_ms_);
  }

  MovieLoop loop;
  MovieSoundtrack soundtrack;

 private:
  MovieSprite(std::string name, std::unique_ptr<FrameSource> source, i32 raw_volume,
              HoldBudget& budget, HoldCharge held, const MovieSprite* same_file);

  // What the movie holds now, with room for its pictures in turn at the size of the last.
  static u64 holdings(const FrameSource& source, u64 picture_bytes);
  bool keep_within_budget();

  void run_to(u32& target_ms, std::optional<MovieFrame>& newest);
  void tell_if_cut_short();
  void take_due_frames(u32 target_ms, std::optional<MovieFrame>& newest);
  bool wrap_round(u32& target_ms, u32 end_ms, i64 loop_end_ms);
  Result<> restart_movie();
  void finish();
  void show(const MovieFrame& frame);

  std::string name_;
  std::string shown_file_;  // for what is said of it
  std::unique_ptr<FrameSource> source_;
  HoldBudget* budget_;
  HoldCharge held_;
  MovieState state_ = MovieState::Idle;
  std::optional<MovieFrame> pending_frame_;  // decoded, but not yet due
  bool end_of_stream_ = false;
  bool ended_once_ = false;
  std::optional<u32> end_point_ms_;
  u32 clock_ms_ = 0;
  u32 last_frame_ms_ = 0;
  u32 frame_duration_ms_ = 1;

  // Used in turn, as the sprite and the last scene still hold the pictures before the new one.
  std::array<RgbaImage, 3> pictures_;
  size_t shown_ = 0;
};

}  // namespace tova

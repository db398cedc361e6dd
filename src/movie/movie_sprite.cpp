/*
 * Plays a movie on a clock that the caller moves. `advance` takes the frames due by the new time
 * from the source, keeps only the newest and converts that one; a frame decoded too early waits in
 * `pending_frame_`. At its end the movie finishes or wraps round to the loop's start, which
 * rewinds the source. Its memory is charged to the movie data bound on opening and measured again
 * as it plays, and a movie that outgrows the bound finishes.
 */
#include "movie/movie_sprite.h"

#include "base/arithmetic.h"
#include "base/log.h"

namespace tova {
namespace {

constexpr std::string_view kLogTarget = "qel_vm::msprite";
constexpr std::string_view kWhatIsHeld = "a movie";

u64 frame_bytes(const MovieFrame& frame) {
  const auto* picture = std::get_if<YuvFrame>(&frame.picture);
  if (picture == nullptr) return 0;  // one of the decoder's own, which it counts
  u64 bytes = 0;
  for (const wmv::Plane& plane : picture->picture->planes) bytes += plane.samples().size();
  return bytes;
}

// What the frame takes once converted.
u64 rgba_bytes(const MovieFrame& frame) {
  if (const auto* mpeg = std::get_if<SharedMpeg2Frame>(&frame.picture))
    return u64{(*mpeg)->width} * (*mpeg)->height * kBytesPerPixel;
  const auto& yuv = std::get<YuvFrame>(frame.picture);
  return u64{yuv.width} * yuv.height * kBytesPerPixel;
}

}  // namespace

// Members are initialised in the order of their declaration, so `soundtrack` has to stay declared
// before `name_` and `source_`: it reads the arguments that those two move from.
MovieSprite::MovieSprite(std::string name, std::unique_ptr<FrameSource> source, i32 raw_volume,
                         HoldBudget& budget, HoldCharge held, const MovieSprite* same_file)
    : soundtrack(same_file ? MovieSoundtrack(same_file->soundtrack, raw_volume)
                           : MovieSoundtrack(source->shared_file(), raw_volume, budget,
                                             shown_file(source->file(), name))),
      name_(std::move(name)),
      shown_file_(shown_file(source->file(), name_)),
      source_(std::move(source)),
      budget_(&budget),
      held_(std::move(held)) {}

Result<std::unique_ptr<MovieSprite>> MovieSprite::open(std::string name, Bytes file, i32 raw_volume,
                                                       HoldBudget& budget) {
  return open(std::move(name), source_of(std::move(file)), raw_volume, budget);
}

Result<std::unique_ptr<MovieSprite>> MovieSprite::open(std::string name, MovieFile file,
                                                       i32 raw_volume, HoldBudget& budget,
                                                       const MovieSprite* same_file) {
  std::string shown = shown_file(*file, name);
  auto source = TOVA_TRY(open_frame_source(std::move(file), std::move(shown)));
  // Decoded before anything is charged, because the picture's size is known only from the frame
  // or, without one, from the blank picture.
  std::optional<MovieFrame> first = TOVA_TRY(source->next_movie_frame());
  RgbaImage blank;
  if (!first) blank = TOVA_TRY(source->blank_picture());

  // Charged before the first picture is converted, and before the soundtrack is decoded.
  const u64 picture = first ? rgba_bytes(*first) : blank.pixels.size();
  const u64 holds = holdings(*source, picture) + (first ? frame_bytes(*first) : 0);
  auto held = budget.charge(HoldBound::MovieData, holds, kWhatIsHeld);
  if (!held) return fail("{} is not opened, as the movie data is full", name);

  std::unique_ptr<MovieSprite> movie(new MovieSprite(std::move(name), std::move(source), raw_volume,
                                                     budget, std::move(*held), same_file));
  movie->pictures_[0] = std::move(blank);
  if (first) {
    movie->show(*first);
    // The clock starts at the first frame's own time, so a movie whose stamps begin at 400 ms does
    // not wait 400 ms for its second frame to come nearer.
    movie->clock_ms_ = movie->last_frame_ms_ = first->time_ms;
  }
  return movie;
}

// Counts each buffer of `pictures_` as full, even those not yet used: a 320x240 picture adds
// 307200 bytes for each.
u64 MovieSprite::holdings(const FrameSource& source, u64 picture_bytes) {
  return source.held_bytes() + u64{std::tuple_size_v<decltype(pictures_)>} * picture_bytes;
}

// A movie that grows past the bound finishes on the picture that it shows.
bool MovieSprite::keep_within_budget() {
  u64 holds = holdings(*source_, picture().pixels.size());
  if (pending_frame_) holds += frame_bytes(*pending_frame_);
  if (holds <= held_.amount()) {
    std::ignore = held_.resize(holds);  // shrinking cannot fail
    return true;
  }
  if (budget_->resize(held_, holds, kWhatIsHeld)) return true;
  finish();
  return false;
}

void MovieSprite::play(i32 loop_mode) {
  loop.mode = loop_mode;
  state_ = MovieState::Playing;
}

void MovieSprite::stop() {
  // A finished movie stays finished; only a playing one becomes stopped.
  if (state_ == MovieState::Playing) state_ = MovieState::Stopped;
  soundtrack.stop();
}

void MovieSprite::finish() {
  state_ = MovieState::Finished;
  soundtrack.stop();
}

bool MovieSprite::advance(u32 elapsed_ms) {
  if (state_ != MovieState::Playing || elapsed_ms == 0) return false;
  const HoldBound bound = HoldBound::MovieData;
  // What is free under the bound plus what this movie already has: with a limit of 100 and 70
  // held, 20 of them here, it may hold 50. Set on each advance, as the amount held can change in
  // between.
  source_->hold_at_most(budget_->limit(bound) - budget_->held(bound) + held_.amount());
  u32 target_ms = saturating_add(clock_ms_, elapsed_ms);
  const bool at_end_point = end_point_ms_ && target_ms >= *end_point_ms_;
  std::optional<MovieFrame> newest;
  if (at_end_point && loop.mode == 0) {
    // A frame stamped with the end point itself is left out: with an end point of 1000, the last
    // one taken is at 999 or before.
    take_due_frames(*end_point_ms_ - 1, newest);
    target_ms = *end_point_ms_;
    finish();
  } else {
    // Wrapping rewrites `target_ms` to a time inside the loop, and `run_to` then decodes from the
    // file's start up to it.
    if (at_end_point && !wrap_round(target_ms, *end_point_ms_, loop.end_ms)) return false;
    run_to(target_ms, newest);
  }
  clock_ms_ = target_ms;
  if (newest) show(*newest);
  keep_within_budget();
  return newest.has_value();
}

// Starts over at the end of the stream at most once, so that no loop can hold up the frame.
void MovieSprite::run_to(u32& target_ms, std::optional<MovieFrame>& newest) {
  for (bool may_loop = loop.mode != 0;; may_loop = false) {
    take_due_frames(target_ms, newest);
    if (!end_of_stream_) return;
    const u32 end_ms = end_point_ms_.value_or(source_->end_ms(last_frame_ms_, frame_duration_ms_));
    // The last frame stays up until the end time, though nothing is left to decode.
    if (target_ms < end_ms) return;
    if (!may_loop) return finish();
    if (!wrap_round(target_ms, end_ms, loop.end_ms > 0 ? i64{loop.end_ms} : i64{end_ms})) return;
  }
}

// Leaves in `newest` the last frame due by `target_ms` and drops those before it unconverted.
// `newest` is untouched when none is due.
void MovieSprite::take_due_frames(u32 target_ms, std::optional<MovieFrame>& newest) {
  while (!end_of_stream_) {
    if (!pending_frame_) {
      auto next = source_->next_movie_frame();
      // A decode can fail merely because the source reached the limit set in `advance`. If the
      // budget refuses the growth, the movie has already finished here, and no decoding failure is
      // reported.
      if (!next && !keep_within_budget()) return;
      if (!next) {
        TOVA_WARN(kLogTarget, "[trace-msprite] decode {} failed: {}", shown_file_, next.error());
        return finish();
      }
      pending_frame_ = std::move(*next);
      end_of_stream_ = !pending_frame_;
      if (end_of_stream_) tell_if_cut_short();
    }
    if (!pending_frame_ || pending_frame_->time_ms > target_ms) return;
    newest = std::exchange(pending_frame_, std::nullopt);
    // Only a rising time gives a duration: 80 then 120 gives 40. A first frame after a rewind
    // usually has an earlier time, and the old duration stands.
    if (newest->time_ms > last_frame_ms_) frame_duration_ms_ = newest->time_ms - last_frame_ms_;
    last_frame_ms_ = newest->time_ms;
  }
}

// Once for each movie, as a loop reaches the same end each time round.
void MovieSprite::tell_if_cut_short() {
  if (std::exchange(ended_once_, true)) return;
  const auto cut = source_->cut_short();
  if (!cut) {
    TOVA_WARN(kLogTarget, "[trace-msprite] {} cannot be read to its end: {}", shown_file_,
              cut.error());
  } else if (*cut) {
    TOVA_WARN(kLogTarget, "[trace-msprite] {} ends early: {}", shown_file_, **cut);
  }
}

// Carries the time past `end_ms` over to the loop's start. False when the movie finished instead.
bool MovieSprite::wrap_round(u32& target_ms, u32 end_ms, i64 loop_end_ms) {
  const i64 start_ms = std::max(loop.start_ms, 0);
  // An empty range is refused here, which also keeps the remainder below from a zero divisor.
  if (loop_end_ms <= start_ms) {
    TOVA_WARN(kLogTarget, "invalid movie loop range: {}..{}", start_ms,
              std::max<i64>(loop_end_ms, 0));
  } else if (const auto restarted = restart_movie(); !restarted) {
    TOVA_WARN(kLogTarget, "[trace-msprite] restart {} failed: {}", shown_file_, restarted.error());
  } else {
    // Callers come here only with `target_ms` at or past `end_ms`, so the difference cannot wrap.
    // Target 2300, end 2000 and a loop of 500..2000 give 500 + 300 % 1500 = 800, and the remainder
    // keeps even a long step inside the loop.
    target_ms = static_cast<u32>(start_ms + (target_ms - end_ms) % (loop_end_ms - start_ms));
    return true;
  }
  finish();
  return false;
}

Result<> MovieSprite::restart_movie() {
  if (loop.start_ms < 0 || loop.end_ms < 0) return fail("negative movie loop point");
  end_point_ms_ = loop.end_ms != 0 ? std::optional<u32>(loop.end_ms) : std::nullopt;
  TOVA_TRY(source_->rewind());
  // The waiting frame and the end flag belong to the old position. They are cleared only after the
  // rewind succeeds, as a failed one leaves the source where it was.
  pending_frame_.reset();
  end_of_stream_ = false;
  soundtrack.stop();  // the next synchronisation starts it at the new clock
  return {};
}

void MovieSprite::show(const MovieFrame& frame) {
  // Moves to the next buffer before converting, so that with more than one the picture shown until
  // now is not overwritten at once.
  shown_ = (shown_ + 1) % pictures_.size();
  convert_frame(frame, pictures_[shown_]);
}

}  // namespace tova

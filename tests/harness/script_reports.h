// Lets a script that runs in the real program tell a test which way it went.
#pragma once

#include <gmock/gmock.h>

#include <sstream>
#include <string_view>

#include "harness/test_game.h"

namespace tova::test {

// Through a call that only writes to the log.
inline void report(gamekit::ScriptBuilder& script, const gamekit::Argument& number) {
  script.call("process_checkpoint_set", {number});
}

// Does `body` again and again within the frame in which it began, then reports how often. Uses the
// variables 1 and 2.
inline void count_within_a_frame(gamekit::ScriptBuilder& s,
                                 const gamekit::ScriptBuilder::Body& body) {
  s.mov(gamekit::var(1), s.call("qel_time_ms"));
  s.mov(gamekit::var(2), 0);
  const gamekit::Point again = s.here();
  body();
  s.op(Opcode::Add, gamekit::var(2), 1);
  s.when_equal(s.call("qel_time_ms"), gamekit::var(1), [&] { s.jump(again); });
  report(s, gamekit::var(2));
}

// How often `text` stands in `log`.
inline size_t count_of(std::string_view log, std::string_view text) {
  size_t count = 0;
  for (size_t at = log.find(text); at != std::string_view::npos; at = log.find(text, at + 1))
    ++count;
  return count;
}

// The numbers in the order of their reports, as in "3 3 99".
inline std::string reports(const std::string& log) {
  constexpr std::string_view kMark = "checkpoint_id=";
  std::string all;
  for (size_t at = 0; (at = log.find(kMark, at)) != std::string::npos;) {
    at += kMark.size();
    all += (all.empty() ? "" : " ") + log.substr(at, log.find('\n', at) - at);
  }
  return all;
}

inline std::vector<u32> numbers_reported(const std::string& log) {
  std::istringstream seen(reports(log));
  std::vector<u32> numbers;
  for (u32 number = 0; seen >> number;) numbers.push_back(number);
  return numbers;
}

// Plays until the game has saved into slot 3, then again in a new process, which loads it.
inline ProgramRun play_and_load(TestGame& game, int frames_after_load,
                                const std::string& input = "",
                                const std::string& input_after_load = "") {
  EXPECT_THAT(game.play("--frames 20 " + input).log,
              testing::HasSubstr("[trace-save] save slot=3"));
  ProgramRun loaded = game.play(fmt::format("--frames {} {}", frames_after_load, input_after_load));
  EXPECT_THAT(loaded.log, testing::HasSubstr("[trace-save] load slot=3"));
  return loaded;
}

}  // namespace tova::test

// The sample game played as a player plays it: in a window, with a real mouse and keyboard, over
// two runs of the program. The first reads, leaves it on auto through a fade, looks at the backlog
// and saves through the game's own screen; the second continues from that save, looks at the
// backlog again and holds Ctrl to the choice.
#include <gmock/gmock.h>

#include <set>

#include "base/ascii.h"
#include "harness/sample_game.h"
#include "harness/virtual_display.h"

namespace tova::test {
namespace {

// The log's record of each line that the story begins, with the length of its reveal.
constexpr std::string_view kLineBegins = "[trace-text] text args=";
constexpr std::string_view kRevealMs = "reveal_ms=";
constexpr u64 kFrameMs = 16;  // as long as the program makes a frame unless told otherwise

// Nothing of the story's stage covers this point of the sky, and dusk and night paint it apart.
constexpr Vec2i kSky{100, 200};

// The title menu is up once its last button has been placed, and the slot screen once its first
// slot has; the slots are that screen's seventh answer.
constexpr std::string_view kTitleMenuUp = "btn_set_pos group=1 index=3";
constexpr std::string_view kSlotScreenUp = "btn_set_pos group=1 index=7";

// The backlog's lines, as the number of bright pixels in each row of the history window.
std::vector<int> backlog_rows(const RgbaImage& screen) {
  constexpr int kBright = 160;
  std::vector<int> rows;
  for (u32 y = 90; y < 630; ++y) {
    int bright = 0;
    for (u32 x = 120; x < 1180; ++x) {
      const Rgba pixel = rgba_at(screen, x, y);
      bright += pixel[0] >= kBright && pixel[1] >= kBright && pixel[2] >= kBright;
    }
    rows.push_back(bright);
  }
  return rows;
}

// Lines of text: runs of rows that hold any of it.
int text_lines(const std::vector<int>& rows) {
  int lines = 0;
  for (size_t y = 0; y < rows.size(); ++y) lines += rows[y] > 0 && (y == 0 || rows[y - 1] == 0);
  return lines;
}

// The pixels where two pictures differ by more than the two presenters may round apart.
int pixels_apart(const RgbaImage& a, const RgbaImage& b) {
  constexpr int kRounding = 3;
  int apart = 0;
  for (u32 y = 0; y < a.height; ++y) {
    for (u32 x = 0; x < a.width; ++x) {
      const Rgba p = rgba_at(a, x, y);
      const Rgba q = rgba_at(b, x, y);
      for (size_t c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > kRounding) {
          ++apart;
          break;
        }
      }
    }
  }
  return apart;
}

// Whether a colour lies between two others, clearly apart from both.
bool between(const Rgba& colour, const Rgba& from, const Rgba& to) {
  constexpr int kApart = 6;
  int distance_from = 0, distance_to = 0;
  for (size_t c = 0; c < 3; ++c) {
    if (colour[c] < std::min(from[c], to[c]) - 2 || colour[c] > std::max(from[c], to[c]) + 2) {
      return false;
    }
    distance_from = std::max(distance_from, std::abs(colour[c] - from[c]));
    distance_to = std::max(distance_to, std::abs(colour[c] - to[c]));
  }
  return distance_from > kApart && distance_to > kApart;
}

// What the first and Akari's first line look like whole, from a run without a window.
struct WholeLines {
  RgbaImage first, akaris_first;

  WholeLines() {
    SampleGame game;
    const ProgramRun run = game.play(
        fmt::format("--frames 800 --click-when-hit 1:{},{} {} --key 330:Space "
                    "--key 500:Enter {}",
                    SampleGame::kStart.x, SampleGame::kStart.y, game.dump(320), game.dump(780)));
    if (run.exit_code != 0) throw std::runtime_error("the sample did not run: " + run.log);
    first = game.dumped(320);
    akaris_first = game.dumped(780);
  }
};

// One run of the program in a window that covers the screen, so that its pixels are the game's.
class Player {
 public:
  Player(const VirtualDisplay& display, SampleGame& game, const std::string& presenter)
      : display_(display), window_(display, game, "--trace-input", presenter) {}

  GameWindow& window() { return window_; }
  RgbaImage screen() const { return display_.screenshot(); }

  void click(Vec2i at) { display_.xdotool(fmt::format("mousemove {} {} click 1", at.x, at.y)); }
  void key(const std::string& name) { display_.xdotool("key " + name); }
  // Off the history window, where the pointer would light a line that has a voice.
  void wheel_up() { display_.xdotool("mousemove 40 700 click 4"); }
  void hold(const std::string& key, bool down) {
    display_.xdotool(fmt::format("{} {}", down ? "keydown" : "keyup", key));
  }

  size_t lines_begun() const { return window_.count(kLineBegins); }

  // Waits for the run's `n`th line (from 1) to begin.
  bool reaches_line(size_t n) {
    const bool reached = window_.prints(kLineBegins, n);
    note_new_lines();
    return reached;
  }

  // Waits for the reveal of the last line begun to be over, and a few frames more.
  bool lets_line_be_revealed() {
    note_new_lines();
    const std::string log = window_.output().log;
    const size_t line = log.rfind(kLineBegins);
    const size_t at = log.find(kRevealMs, line);
    if (line == std::string::npos || at == std::string::npos) return false;
    const u64 reveal_ms =
        parse_integer<u64>(split(std::string_view(log).substr(at + kRevealMs.size()), '\n').front())
            .value_or(0);
    const u64 until = line_began_ + reveal_ms / kFrameMs + 10;
    const u64 now = window_.frame();
    return until <= now || window_.lets_frames_pass(until - now);
  }

  // Reads on to the run's `n`th line by a press once the line before is whole. A line that was
  // lost to an earlier press counts as read, so that one fault does not hide the next.
  bool reads_on_to(size_t n, const std::function<void()>& press) {
    if (lines_begun() < n) {
      if (!lets_line_be_revealed()) return false;
      press();
    }
    return reaches_line(n);
  }

  // The backlog, opened from the story by the wheel as the sample's script has it.
  std::vector<int> backlog() {
    const size_t opened = window_.count("[trace-history] history_begin");
    wheel_up();
    if (!window_.prints("[trace-history] history_begin", opened + 1) ||
        !window_.lets_frames_pass(30)) {
      return {};
    }
    std::vector<int> rows = backlog_rows(screen());
    const size_t closed = window_.count("[trace-history] history_end");
    key("Escape");
    // A player's next click comes a moment after, not in the frame the story returns.
    if (!window_.prints("[trace-history] history_end", closed + 1) ||
        !window_.lets_frames_pass(20)) {
      return {};
    }
    return rows;
  }

  // Chooses a slot of the save or the load screen, once it is up.
  bool picks_first_slot(Vec2i button, std::string_view done) {
    click(button);
    if (!window_.prints(kSlotScreenUp) || !window_.lets_frames_pass(5)) return false;
    click(SampleGame::kFirstSlot);
    return window_.prints(done);
  }

 private:
  // The frame that a line began in, or soon after.
  void note_new_lines() {
    if (const size_t lines = lines_begun(); lines > noted_lines_) {
      noted_lines_ = lines;
      line_began_ = window_.frame();
    }
  }

  const VirtualDisplay& display_;
  GameWindow window_;
  size_t noted_lines_ = 0;
  u64 line_began_ = 0;
};

// A press while a line is being revealed completes the reveal and does nothing more.
void expect_completes_the_reveal(Player& player, const std::function<void()>& press,
                                 const RgbaImage& whole, const std::string& which) {
  constexpr std::string_view kCompleted = "[trace-text] reveal completed by input";
  const size_t line = player.lines_begun();
  const size_t completed = player.window().count(kCompleted);
  press();
  EXPECT_TRUE(player.window().prints(kCompleted, completed + 1))
      << "the press came after the reveal of " << which << "; the machine may be too busy";
  ASSERT_TRUE(player.window().lets_frames_pass(30));
  EXPECT_EQ(player.lines_begun(), line) << "a press during the reveal of " << which
                                        << " began the next line: the rest of that line was lost";
  EXPECT_LT(pixels_apart(player.screen(), whole), 50)
      << "a press during the reveal of " << which << " did not show it whole";
}

class Playthrough : public testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Presenters, Playthrough,
                         testing::Values("QEL_RENDERER=opengl", "QEL_RENDERER=software"));

TEST_P(Playthrough, ReadsSavesAndContinuesInANewRun) {
  const WholeLines whole;
  const VirtualDisplay display;
  SampleGame game;
  std::vector<int> backlog_at_save;
  {
    Player player(display, game, GetParam());
    ASSERT_TRUE(player.window().prints(kTitleMenuUp));
    player.click(SampleGame::kStart);

    ASSERT_TRUE(player.reaches_line(1));
    expect_completes_the_reveal(
        player, [&] { player.click(kSky); }, whole.first, "the first line, after the scene's blur");
    ASSERT_TRUE(player.reads_on_to(2, [&] { player.key("space"); }));
    ASSERT_TRUE(player.reads_on_to(3, [&] { player.key("Return"); }));
    expect_completes_the_reveal(
        player, [&] { player.key("space"); }, whole.akaris_first,
        "Akari's first line, after her fade-in");
    ASSERT_TRUE(player.reads_on_to(4, [&] { player.click(kSky); }));
    ASSERT_TRUE(player.reads_on_to(5, [&] { player.key("Return"); }));

    // On auto the story reads on by itself, through the fade from dusk to night.
    ASSERT_TRUE(player.lets_line_be_revealed());
    player.click(SampleGame::kAuto);
    for (const size_t line : {6, 7, 8}) {
      ASSERT_TRUE(player.reaches_line(line)) << "auto mode did not read on to line " << line;
    }
    std::vector<Rgba> sky;
    ASSERT_TRUE(eventually([&] {
      sky.push_back(rgba_at(player.screen(), kSky.x, kSky.y));
      return player.lines_begun() >= 9;
    })) << "auto mode did not read on to the night";
    player.click(SampleGame::kAuto);
    const Rgba dusk = sky.front(), night = rgba_at(player.screen(), kSky.x, kSky.y);
    ASSERT_NE(dusk, night);
    std::set<Rgba> fading;
    for (const Rgba& colour : sky) {
      if (between(colour, dusk, night)) fading.insert(colour);
    }
    EXPECT_GE(fading.size(), 3u)
        << "the fade from dusk to night showed no picture between the two: it was a cut";

    ASSERT_TRUE(player.lets_line_be_revealed());
    backlog_at_save = player.backlog();
    EXPECT_GE(text_lines(backlog_at_save), 8)
        << "the backlog opened by the wheel does not show the lines read";
    ASSERT_TRUE(player.picks_first_slot(SampleGame::kSave, "[trace-save] save slot=0 pc="));
    EXPECT_EQ(player.window().close().exit_code, 0);
  }

  Player player(display, game, GetParam());
  ASSERT_TRUE(player.window().prints(kTitleMenuUp));
  ASSERT_TRUE(player.picks_first_slot(SampleGame::kContinue, "[trace-save] load slot=0 pc="));
  ASSERT_TRUE(player.window().lets_frames_pass(30));
  const std::vector<int> backlog = player.backlog();
  EXPECT_TRUE(backlog == backlog_at_save)
      << "continued in a new run, the backlog does not show the lines it showed at the save: "
      << text_lines(backlog) << " lines of text, against " << text_lines(backlog_at_save);

  // Holding Ctrl reads on to the choice, where the story waits for the player, from the line after
  // the one that waits for the press.
  player.hold("Control_L", true);
  player.key("Return");
  EXPECT_TRUE(player.window().prints("There's a hand crank upstairs"))
      << "holding Ctrl did not read on to the choice";
  player.hold("Control_L", false);
  EXPECT_EQ(player.window().close().exit_code, 0);
}

}  // namespace
}  // namespace tova::test

// The sample's opening as the software presenter draws it: only what each frame changes, with the
// samples of smoothed sprites kept from frame to frame. Each frame must come out as drawing it
// whole and afresh gives, in a window of the game's size and in a larger one, which smooths.
#include <gtest/gtest.h>

#include "harness/sample_game.h"
#include "platform/software_redraw.h"

namespace tova::test {
namespace {

class Windows {
 public:
  explicit Windows(PixelSize size)
      : size_(size), kept_(size_t{size.width} * size.height), whole_(kept_.size()) {}

  // How many rows were drawn again.
  i64 draw(const SceneFrame& frame) {
    const ClearColor fallback{0.02, 0.02, 0.025};
    const PixelRect part = redraw_.draw(frame, {kept_.data(), size_, size_.width}, fallback);
    draw_frame_to_window(frame, {whole_.data(), size_, size_.width}, fallback);
    return part.empty() ? 0 : part.height();
  }

  bool agree() const { return kept_ == whole_; }
  size_t kept_bytes() const { return redraw_.samples().bytes(); }

 private:
  PixelSize size_;
  std::vector<u32> kept_;
  std::vector<u32> whole_;
  SoftwareRedraw redraw_;
};

TEST(SampleRedrawn, EveryFrameOfTheOpeningIsWhatDrawingItWholeGives) {
  for (const PixelSize size : {PixelSize{1280, 720}, PixelSize{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    SampleGame game;
    Windows windows(size);
    i64 rows = 0;
    int frames = 0;
    size_t most_kept = 0;
    const auto play = [&](int count) {
      for (int i = 0; i < count; ++i, ++frames) {
        game.step();
        rows += windows.draw(game.engine().frame().scene);
        most_kept = std::max(most_kept, windows.kept_bytes());
        ASSERT_TRUE(windows.agree()) << "frame " << game.engine().frame().number;
      }
    };
    // The title fades in; the story begins, its first figure fades in, and three lines are read,
    // each clicked through while it is revealed and once it is whole.
    ASSERT_NO_FATAL_FAILURE(play(100));
    game.click(SampleGame::kStart.x, SampleGame::kStart.y);
    ASSERT_NO_FATAL_FAILURE(play(400));
    for (int line = 0; line < 3; ++line) {
      for (const int wait : {30, 150}) {
        game.click(640, 300);
        ASSERT_NO_FATAL_FAILURE(play(wait));
      }
    }
    // Only a part of a frame is drawn in most.
    EXPECT_LT(rows, i64{frames} * size.height / 3);
    EXPECT_EQ(most_kept > 0, size.width > 1280);
  }
}

}  // namespace
}  // namespace tova::test

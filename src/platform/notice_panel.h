// A text that no message box could show, drawn over the game's picture instead, as a box would
// stand over its window: the text in the program's own face on a dark panel, and beneath it how to
// go on. The game's picture stays as it was; the shell holds the game while the panel is up.
#pragma once

#include <string_view>

#include "gfx/scene_frame.h"

namespace tova {

class NoticePanel {
 public:
  // Laid out for a picture of this size. A text too long for the picture is cut short.
  NoticePanel(std::string_view text, PixelSize picture);

  // The scene with the panel over it.
  SceneFrame over(const SceneFrame& scene) const;

  // The lines as laid out, the last of them how to go on.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  FrameTexture text_;
  QuadRect panel_;
  QuadRect text_place_;
};

// What the panel says beneath the text.
inline constexpr std::string_view kNoticeHint = "Click, or press Enter, to go on.";

}  // namespace tova

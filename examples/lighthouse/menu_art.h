// The pictures of the sample's interface. A button's sheet has three rows: idle, hovered, pressed.
#pragma once

#include "gamekit/game_folder.h"

namespace tova::sample {

struct ButtonSize {
  int width, height;
};
inline constexpr ButtonSize kMenuButton{240, 52};
inline constexpr ButtonSize kBarButton{84, 30};
inline constexpr ButtonSize kSlotButton{272, 200};

void write_menu_art(const gamekit::GameFolder& folder);

}  // namespace tova::sample

/*
 * Paints the interface's pictures and writes them as PNG files under data/. Button pictures go
 * through `sheet`, which calls a row painter three times on one tall canvas; the window, the plate
 * and the title are single pictures. The button sizes are the constants that the menus also pass
 * as button rectangles, so a sheet and its rectangle change together.
 */
#include "menu_art.h"

#include <fmt/format.h>

#include "painter.h"

namespace tova::sample {
namespace {

constexpr Colour kInk{0x0B1026};
constexpr Colour kPaper{0xFFF6E6};
constexpr Colour kGold{0xFFD27A};

// `paint` draws one row, given its corners and its number.
RgbaImage sheet(ButtonSize size, const std::function<void(Painter&, Spot, Spot, int)>& paint) {
  Painter p(size.width, size.height * 3);
  for (int row = 0; row < 3; ++row) {
    const auto top = static_cast<float>(row * size.height);
    // One pixel stays free around each row, so a soft edge can't bleed into the next state: row 1
    // of a 30-pixel button spans 31 to 59.
    paint(p, {1, top + 1},
          {static_cast<float>(size.width - 1), top + static_cast<float>(size.height - 1)}, row);
  }
  return p.image();
}

RgbaImage labelled_button(ButtonSize size, std::string_view label) {
  return sheet(size, [&](Painter& p, Spot from, Spot to, int row) {
    const Colour fills[] = {kInk.faded(0.6F), kGold, mix(kGold, kInk, 0.25F)};
    p.rounded_box(from, to, (to.y - from.y) / 2, fills[row]);
    p.text({(from.x + to.x) / 2, (from.y + to.y) / 2}, static_cast<u16>(size.height / 2), label,
           row == 0 ? kPaper : kInk);
  });
}

RgbaImage slot_frame() {
  return sheet(kSlotButton, [](Painter& p, Spot from, Spot to, int row) {
    // The list copies this corner before the loop moves it, so the fourth stroke ends where the
    // first began and closes the frame.
    Spot corner{from.x + 2, to.y - 2};
    for (const Spot next : {Spot{from.x + 2, from.y + 2}, Spot{to.x - 2, from.y + 2},
                            Spot{to.x - 2, to.y - 2}, corner}) {
      p.line(std::exchange(corner, next), next, 2, row == 0 ? Colour(0x6C7699) : kGold);
    }
  });
}

RgbaImage message_window() {
  Painter p(1280, 200);
  p.rounded_box({120, 0}, {1160, 184}, 18, kInk.faded(0.8F));
  p.line({152, 42}, {420, 42}, 1, kGold.faded(0.6F));
  return p.image();
}

RgbaImage choice_plate() {
  Painter p(640, 64);
  p.rounded_box({1, 1}, {639, 63}, 31, kInk.faded(0.85F));
  return p.image();
}

RgbaImage title() {
  Painter p(640, 170);
  p.text({320, 60}, 84, "岬の灯台", kPaper);
  p.text({320, 138}, 26, "T H E   L I G H T H O U S E", kGold);
  return p.image();
}

}  // namespace

void write_menu_art(const gamekit::GameFolder& folder) {
  // A label is also the file name, and the menus ask for the same spelling.
  for (const char* label : {"Start", "Continue", "Quit", "Back"}) {
    folder.write_png(fmt::format("data/{}.png", label), labelled_button(kMenuButton, label));
  }
  for (const char* label : {"AUTO", "SKIP", "LOG", "SAVE", "LOAD"}) {
    folder.write_png(fmt::format("data/{}.png", label), labelled_button(kBarButton, label));
  }
  folder.write_png("data/slot.png", slot_frame());
  folder.write_png("data/window.png", message_window());
  folder.write_png("data/plate.png", choice_plate());
  folder.write_png("data/title.png", title());
}

}  // namespace tova::sample

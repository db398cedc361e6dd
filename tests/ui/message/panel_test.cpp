#include "ui/message/panel.h"

#include <gtest/gtest.h>

#include "gfx/pictures.h"

namespace tova::test {
namespace {

// Three lines of ink that is clear, opaque or in between, on a panel of every alpha; the text
// runs past the panel's right edge.
TextLayout noisy_layout() {
  std::mt19937 random(11);
  TextLayout layout;
  layout.panel = noise(60, 44, 12);
  TextBlock& block = layout.text;
  static_cast<RgbaImage&>(block) = painted(64, 34, [&](u32, u32) {
    const u32 alphas[] = {0, 0, 0, 255, 0x80};
    return static_cast<u32>(random()) >> 8 | alphas[random() % 5] << 24;
  });
  for (const u32 top : {0, 12, 24}) {
    TextBlockLine& line = block.lines.emplace_back();
    line.top = top;
    line.height = 10;
    line.unit_offsets = {0, 9, 20, 31, 40};
    if (top < 24) line.unit_offsets.insert(line.unit_offsets.end(), {52, 64});
    line.unit_count = line.unit_offsets.size() - 1;
    line.first_unit = top / 2;
  }
  layout.text_left = 5;
  layout.text_top = 4;
  return layout;
}

std::vector<CompositionKey> reveal(std::optional<u32> order_total) {
  std::vector<CompositionKey> keys;
  u32 step = 0;
  for (size_t line = 0; line < 3; ++line) {
    for (u32 width = 0; width <= 64; width += 1 + step++ % 7) {
      const u32 done = static_cast<u32>(line * 64 + width);
      keys.push_back({LineReveal{line, width},
                      order_total ? std::optional(*order_total * done / 192) : std::nullopt,
                      {}});
    }
  }
  for (u32 frame = 0; frame < 5; ++frame) keys.push_back({{}, {}, frame});
  return keys;
}

// Each composition against the panel composed afresh, with the last picture held as the sprite
// and the frame hold it, and now and then the one before it too, as a save would.
void expect_as_afresh(TextLayer& text, TextLayout& layout, std::span<const CompositionKey> keys,
                      const std::function<void(size_t)>& between = {}) {
  RgbaImage shown, held;
  Bytes shown_bytes, held_bytes;
  for (size_t at = 0; at < keys.size(); ++at) {
    if (between) between(at);
    if (at % 9 == 4) std::tie(held, held_bytes) = std::pair(shown, shown_bytes);
    const RgbaImage composed = compose_panel(text, layout, keys[at]);
    ASSERT_EQ(composed, compose_panel_afresh(text, layout, keys[at])) << at;
    ASSERT_TRUE(std::ranges::equal(shown.pixels.view(), shown_bytes)) << "the last was changed";
    ASSERT_TRUE(std::ranges::equal(held.pixels.view(), held_bytes)) << "a held one was changed";
    shown = composed;
    shown_bytes.assign(shown.pixels.view().begin(), shown.pixels.view().end());
  }
}

TEST(MessagePanel, ComposesOnlyWhatChangedAsIfAfresh) {
  TextLayer text;
  text.text_color = 0xC0336699;
  TextLayout layout = noisy_layout();
  expect_as_afresh(text, layout, reveal(std::nullopt));

  // A sheet of two frames for the mark, loaded while the mark shows, and a sweep that fades in.
  layout = noisy_layout();
  layout.reveal_order = build_reveal_order({0, true, false}, layout.text, 0);
  const auto keys = reveal(layout.reveal_order->total);
  expect_as_afresh(text, layout, keys, [&](size_t at) {
    if (at + 3 == keys.size()) text.wait_mark_sheet = noise(16, 8, 13);
  });
}

TEST(MessagePanel, DrawsIntoThePictureBeforeTheLastOnceNothingHoldsIt) {
  TextLayer text;
  TextLayout layout = noisy_layout();
  const auto keys = reveal(std::nullopt);
  RgbaImage shown = compose_panel(text, layout, keys[5]);
  const u8* const first = shown.pixels.data();
  shown = compose_panel(text, layout, keys[6]);
  EXPECT_NE(shown.pixels.data(), first);
  shown = compose_panel(text, layout, keys[7]);
  EXPECT_EQ(shown.pixels.data(), first);
}

}  // namespace
}  // namespace tova::test

/*
 * Lays a text out once, in the constructor, as wrapped lines, and renders them into one white
 * image whose alpha carries the letters. `over` then only appends quads, a sprite and that image
 * to a copy of the scene it is given. The panel's place derives from the picture size given at
 * construction, so a scene of another size calls for a new panel.
 */
#include "platform/notice_panel.h"

#include <algorithm>

#include "base/utf8.h"
#include "font/truetype_face.h"

namespace tova {
namespace {

// Beyond any texture that a scene holds.
constexpr SceneTextureId kNoticeTexture = ~SceneTextureId{0} - 1;

// Coverage of 64 or more becomes full alpha, and less is scaled: 32 gives 32 * 255 / 64 = 127.
constexpr u8 kMaxCoverage = 64;

// Words that do not fit on a line go to the next; a word wider than a line, such as a long path,
// is broken between two characters.
std::vector<std::string> wrap(std::string_view text, u32 width, u32 size,
                              const TrueTypeFace& face) {
  const auto fits = [&](std::string_view line) {
    return face.measure_ttf_text(line, size) <= width;
  };
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    if (std::string longer = line.empty() ? std::string(word) : line + ' ' + std::string(word);
        fits(longer)) {
      line = std::move(longer);
      continue;
    }
    // A word that does not fit begins a line of its own, even one that must then be broken.
    if (!line.empty()) lines.push_back(std::exchange(line, {}));
    while (!word.empty()) {
      std::string_view rest = word;
      pop_character(rest);
      const std::string_view character = word.substr(0, word.size() - rest.size());
      // An empty line takes its character whatever the width, so no empty line is pushed before
      // it. The tail of a broken word stays in `line`, where the next word may join it.
      if (!line.empty() && !fits(line + std::string(character))) {
        lines.push_back(std::exchange(line, {}));
      }
      line += character;
      word = rest;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

NoticePanel::NoticePanel(std::string_view text, PixelSize picture) {
  const std::shared_ptr<const TrueTypeFace> face = TrueTypeFace::built_in();
  // A picture of 1280x720 gives size 25, line height 33, panel width 1024, text width 974 and at
  // most (576 - 50) / 33 = 15 lines.
  const u32 size = std::max(picture.height / 28, 12u);
  const u32 line_height = size + size / 3;
  const u32 margin = size;
  const u32 width = std::max(picture.width * 4 / 5, 2 * margin + size);
  const u32 text_width = width - 2 * margin;
  const u32 most_lines = std::max((picture.height * 4 / 5 - 2 * margin) / line_height, 3u);
  // Without a face the panel is still laid out, but holds no text and draws none, the hint
  // included.
  if (face) lines_ = wrap(text, text_width, size, *face);
  // Two lines are kept for the blank one and the hint. As `most_lines` is at least 3, one line of
  // text remains for `back()`.
  if (lines_.size() + 2 > most_lines) {
    lines_.resize(most_lines - 2);
    lines_.back() += " ...";
  }
  lines_.emplace_back();
  lines_.emplace_back(kNoticeHint);

  const u32 height = static_cast<u32>(lines_.size()) * line_height;
  RgbaImage image{text_width, height};
  std::span<u8> pixels = image.pixels.overwrite(image.stride() * height);
  // The loop writes only where a line's bitmap lies; the rest must already be transparent.
  std::ranges::fill(pixels, 0);
  for (size_t row = 0; face && row < lines_.size(); ++row) {
    if (lines_[row].empty()) continue;
    const GlyphBitmap line = face->render_ttf_text(lines_[row], size);
    const u32 top = static_cast<u32>(row) * line_height;
    // A bitmap may be taller than its line, so the last one is cut at the image's end.
    for (u32 y = 0; y < std::min(line.height, height - top); ++y) {
      for (u32 x = 0; x < std::min(line.width, text_width); ++x) {
        const u8 coverage = line.coverage[size_t{y} * line.stride + x];
        u8* const pixel = pixels.data() + (size_t{top} + y) * image.stride() + size_t{x} * 4;
        pixel[0] = pixel[1] = pixel[2] = 255;
        pixel[3] = static_cast<u8>(std::min<u32>(coverage, kMaxCoverage) * 255 / kMaxCoverage);
      }
    }
  }
  text_ = {kNoticeTexture, 1, std::move(image)};
  const float left = (static_cast<float>(picture.width) - static_cast<float>(width)) / 2;
  const float top =
      (static_cast<float>(picture.height) - static_cast<float>(height + 2 * margin)) / 2;
  panel_ = {left, top, static_cast<float>(width), static_cast<float>(height + 2 * margin)};
  text_place_ = {left + static_cast<float>(margin), top + static_cast<float>(margin),
                 static_cast<float>(text_width), static_cast<float>(height)};
}

SceneFrame NoticePanel::over(const SceneFrame& scene) const {
  SceneFrame frame = scene;
  const float width = static_cast<float>(frame.size().width);
  const float height = static_cast<float>(frame.size().height);
  // Order matters: the dimming of the whole scene, then the panel, then the text on it.
  frame.commands.emplace_back(SolidQuad{{0, 0, width, height}, {0, 0, 0, 0.5f}});
  frame.commands.emplace_back(SolidQuad{panel_, {0.1f, 0.1f, 0.16f, 0.94f}});
  SpriteDraw text = whole_texture_draw(text_.id, {text_.image.width, text_.image.height});
  text.dst = text_place_;
  frame.commands.emplace_back(text);
  frame.textures.push_back(text_);
  return frame;
}

}  // namespace tova

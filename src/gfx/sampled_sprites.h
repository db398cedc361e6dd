// The bilinear samples of smoothed, magnified sprites, kept from one frame to the next. In a window
// larger than the game's picture a still scene is most of what is drawn, and sampling it is most
// of the cost: a sprite whose samples are kept is blended again from them, which costs what an
// unscaled sprite does. An entry serves while its sprite's picture, part and place are the same.
// It holds that picture, whose pixels therefore stay as they were, so that sharing them is proof
// enough that they are the same.
#pragma once

#include <unordered_map>
#include <vector>

#include "gfx/scene_frame.h"

namespace tova {

// The most bytes of samples kept at once. A sprite beyond it is sampled as it is drawn, as it
// would be without any kept.
inline constexpr size_t kSampledSpritesBudgetBytes = size_t{64} << 20;

class SampledSprites {
 public:
  // A sprite's samples: for each row of the part of the canvas it covers, the columns sampled,
  // which leave out those that can only be transparent, and the samples themselves.
  struct Samples {
    struct Span {
      u32 begin = 0;
      u32 end = 0;
    };

    u32* row(size_t r) { return pixels.data() + r * stride; }
    const u32* row(size_t r) const { return pixels.data() + r * stride; }

    PixelRect area;  // of the canvas
    size_t stride = 0;
    std::vector<Span> spans;
    std::vector<u32> pixels;
  };

  // What was sampled, and how, to give these samples.
  struct Key {
    RgbaImage texture;
    PixelRect src;
    QuadRect dst;
    PixelSize canvas;
    bool skips_transparent = false;

    bool operator==(const Key& other) const;
  };

  // The samples kept for `key`, or else none, and a place to keep them in from now on, which
  // `reserve` readies. Only a sprite's first draw in a frame can use them: a picture drawn twice in
  // a frame is kept for the first place.
  const Samples* find(SceneTextureId id, const Key& key);

  // Room for the samples of the area that `find` was just asked about, unless that would be beyond
  // the budget. They count as kept once written.
  Samples* reserve(SceneTextureId id, PixelRect area);

  // Lets go of all that no sprite asked for since the last call.
  void end_frame();

  void clear() { entries_.clear(); }
  size_t bytes() const;

 private:
  struct Entry {
    Key key;
    Samples samples;
    bool kept = false;   // the samples are those of the key
    bool asked = false;  // since the frame began
  };

  std::unordered_map<SceneTextureId, Entry> entries_;
};

}  // namespace tova

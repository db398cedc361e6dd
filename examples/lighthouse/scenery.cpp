/*
 * Paints the backgrounds, the character pictures and the movie's frames from numbers alone.
 * `seascape` lays sky, sea and headland over each other in that order, with an `Hour` for the
 * colours and the light. What looks random comes from `scatter` and `noise`, which keep no state,
 * so each run draws the same pictures. A movie frame depends on nothing but its number.
 */
#include "scenery.h"

#include <cmath>

#include "painter.h"

namespace tova::sample {
namespace {

constexpr float kHorizon = 430;
// The tower and the beam follow this spot, but the lamp room, the roof and the house have
// coordinates of their own and would have to move with it.
constexpr Spot kLamp{1010, 168};
constexpr Colour kLampLight{0xFFE9A8};

// Filled by position below, so a new or moved member changes all three hours.
struct Hour {
  Colour zenith, middle, horizon, cloud, sea, land, tower, sun;
  Spot sun_at;
  int stars = 0;
};

constexpr Hour kDusk{0x2B2F66, 0xB85C7C, 0xFFB870, 0xFFC7A0,   0x26305C,
                     0x1E1A33, 0xE9BDB0, 0xFFF0C4, {330, 388}, 40};
constexpr Hour kNight{0x050818, 0x101C40, 0x2A4470, 0x3A5080,   0x070F26,
                      0x04060F, 0x56658C, 0xE4ECFF, {280, 130}, 420};
constexpr Hour kDawn{0x4F8FCB, 0xA9CFE4, 0xFFE6C8, 0xFFFFFF,   0x2F6C96,
                     0x2A4A4A, 0xFFF8EE, 0xFFFBE8, {520, 330}, 0};

void paint_sky(Painter& p, const Hour& hour) {
  p.shade({0, 0}, {1280, kHorizon}, [&](float, float y) {
    const float t = y / kHorizon;
    // The middle colour is reached two thirds of the way down, where `mix` caps the share. The
    // cube holds the horizon's colour low: 0.125 halfway down.
    return mix(mix(hour.zenith, hour.middle, t * 1.5F), hour.horizon, t * t * t);
  });
  for (int star = 0; star < hour.stars; ++star) {
    // The product of two numbers is mostly small, so stars crowd towards the top, and those nearer
    // the horizon are fainter.
    const float height = scatter(star, 2) * scatter(star, 5);
    const float radius = 0.6F + scatter(star, 3) * scatter(star, 4) * 1.3F;
    p.ellipse({scatter(star, 1) * 1280, height * kHorizon}, {radius, radius},
              {0xFFFFFF, 1 - height});
  }
  p.glow(hour.sun_at, 340, hour.sun.faded(0.55F));
  p.ellipse(hour.sun_at, {34, 34}, hour.sun);
  // After the stars and the sun, so that the clouds pass in front of them.
  p.shade({0, 60}, {1280, kHorizon}, [&](float x, float y) {
    // Cells much wider than high stretch the clouds sideways; the second, finer noise frays them.
    const float cloud = 0.65F * noise(x / 330, y / 34) + 0.35F * noise(x / 90, y / 13);
    const float band = std::sin((y - 60) / (kHorizon - 60) * 3.14F);
    // Noise below 0.56 leaves clear sky, and 0.7 gives an opacity of 0.31. The sine thins the
    // clouds to almost nothing at both ends of the band, so no seam shows.
    return hour.cloud.faded(std::clamp((cloud - 0.56F) * 2.2F, 0.0F, 0.55F) * band);
  });
}

void paint_sea(Painter& p, const Hour& hour) {
  p.shade({0, kHorizon}, {1280, 720}, [&](float x, float y) {
    const float depth = y - kHorizon;
    // Perspective: a ripple is 18 pixels wide at the horizon and about 115 at the bottom, and the
    // square root packs the rows closer near the horizon.
    const float ripple = noise((x - 640) / (18 + depth / 3), std::sqrt(depth) * 5);
    const float aside = (x - hour.sun_at.x) / (45 + depth * 0.55F);
    const Colour water =
        mix(mix(hour.middle, hour.horizon, 0.3F), hour.sea, 0.35F + depth / 230 + ripple / 6);
    // The light's reflection, centred under it and widening towards the viewer. Squaring the
    // ripple breaks it into glints.
    return mix(water, hour.sun, std::exp(-aside * aside - depth / 260) * ripple * ripple * 1.3F);
  });
}

void paint_headland(Painter& p, const Hour& hour) {
  // The tower narrows as it rises.
  const auto course = [&](float top, float bottom, Colour colour) {
    // Half the width at a height: 19 at the top, 35.5 at the foot. Stripes use the same formula,
    // so they end exactly at the tower's sides.
    const auto half = [](float y) { return 19 + (y - 190) * 0.075F; };
    p.polygon({{kLamp.x - half(top), top},
               {kLamp.x + half(top), top},
               {kLamp.x + half(bottom), bottom},
               {kLamp.x - half(bottom), bottom}},
              colour);
  };
  course(190, 410, hour.tower);
  for (const float top : {232.0F, 312.0F}) course(top, top + 38, mix(0xC8403C, hour.land, 0.45F));
  p.polygon({{1016, 190}, {1029, 190}, {1046, 410}, {1022, 410}}, hour.land.faded(0.3F));
  p.rounded_box({994, 152}, {1026, 186}, 2, mix(hour.middle, hour.land, 0.4F));
  p.rounded_box({982, 184}, {1038, 192}, 2, hour.land);
  p.polygon({{988, 153}, {1010, 130}, {1032, 153}}, hour.land);
  p.polygon({{1062, 410}, {1062, 368}, {1098, 344}, {1134, 368}, {1134, 410}},
            mix(hour.land, hour.tower, 0.25F));
  p.rounded_box({1090, 368}, {1106, 384}, 2, kLampLight.faded(0.85F));
  // Painted last to cover the feet of the tower and the house.
  p.shade({640, 370}, {1280, 720}, [&](float x, float y) {
    const float slope = std::max(930 - x, 0.0F);
    // Level right of 930, then falling ever more steeply to the left. At 640 the ridge would be at
    // 828, below the picture, so the rectangle's left edge doesn't show.
    const float ridge = 386 + slope * slope / 190 + 14 * noise(x / 46, 0) + 5 * noise(x / 9, 4);
    return hour.land.faded(std::clamp(y - ridge, 0.0F, 1.0F));
  });
}

// `reach` is the beam's length as it is seen, negative to the left.
void paint_beam(Painter& p, Spot lamp, float reach, float halo) {
  p.shade({0, 0}, {1280, 720}, [&](float x, float y) {
    // Dividing by a signed reach makes this run from 0 at the lamp to 1 at the far end in either
    // direction; pixels behind the lamp come out negative.
    const float along = (x - lamp.x) / reach;
    if (along <= 0 || along >= 1) return Colour(0, 0);
    // With a halo of 150 the beam's half-width grows from 7.5 pixels at the lamp to 82.5 at its
    // end.
    const float aside = (y - lamp.y) / (halo * (0.05F + along * 0.5F));
    return kLampLight.faded(std::exp(-aside * aside) * (1 - along) * 0.65F);
  });
  p.glow(lamp, halo, kLampLight);
}

Painter seascape(const Hour& hour) {
  Painter p(1280, 720);
  paint_sky(p, hour);
  paint_sea(p, hour);
  paint_headland(p, hour);
  return p;
}

RgbaImage akari() {
  constexpr Colour kHair{0x33263B}, kSkin{0xFBDCC6}, kCoat{0x34507A}, kScarf{0xD4504A};
  Painter p(400, 600);
  // Back to front: this hair lies behind the head, and the locks near the end fall over the face.
  // The coat runs past the canvas to 660, so the figure is cut off by the lower edge.
  p.blob(
      {{200, 14}, {300, 50}, {312, 170}, {322, 262}, {200, 262}, {78, 262}, {88, 170}, {100, 50}},
      kHair);
  p.blob({{200, 226},
          {296, 246},
          {318, 380},
          {346, 660},
          {200, 660},
          {54, 660},
          {82, 380},
          {104, 246}},
         kCoat);
  p.line({200, 290}, {200, 600}, 3, mix(kCoat, 0, 0.3F));
  p.line({128, 350}, {112, 600}, 3, mix(kCoat, 0, 0.3F));
  p.line({272, 350}, {288, 600}, 3, mix(kCoat, 0, 0.3F));
  for (const float y : {340.0F, 400.0F, 460.0F}) p.ellipse({182, y}, {6, 6}, 0xE8C77A);
  p.blob({{228, 250}, {272, 250}, {296, 420}, {290, 432}, {246, 436}, {240, 424}},
         mix(kScarf, 0, 0.15F));
  p.rounded_box({126, 214}, {274, 278}, 30, kScarf);
  p.blob({{200, 60}, {282, 80}, {278, 196}, {200, 244}, {122, 196}, {118, 80}}, kSkin);
  for (const float x : {166.0F, 234.0F}) {
    // The cheeks sit further out than the eyes, at about 154 and 246, mirrored around the middle
    // at 200.
    p.ellipse({x + (x - 200) * 0.35F, 186}, {14, 7}, {0xF08A8A, 0.45F});
    p.ellipse({x, 160}, {10, 14}, kHair);
    p.ellipse({x - 3, 154}, {4, 4}, 0xFFFFFF);
  }
  p.ellipse({200, 198}, {10, 7}, 0xB5524E);
  // Skin over the upper part of the mouth leaves a crescent, the smile.
  p.ellipse({200, 194}, {12, 6}, kSkin);
  p.blob({{222, 36}, {214, 110}, {130, 148}, {116, 210}, {98, 120}, {122, 44}}, kHair);
  p.blob({{196, 36}, {206, 104}, {270, 146}, {284, 210}, {302, 120}, {278, 44}}, kHair);
  p.line({246, 104}, {272, 118}, 6, 0xE8C77A);
  return p.image();
}

RgbaImage cat() {
  constexpr Colour kFur{0xF2E6D8}, kPatch{0xD9924F};
  Painter p(220, 400);
  p.rounded_box({56, 186}, {156, 420}, 8, 0x4A3A3A);
  // The tail comes before the body, which hides where it joins.
  p.blob({{130, 180}, {200, 190}, {210, 90}, {186, 86}, {184, 166}, {130, 160}}, kPatch);
  p.blob({{104, 60}, {146, 100}, {168, 196}, {104, 194}, {42, 196}, {62, 100}}, kFur);
  p.polygon({{62, 58}, {64, 8}, {98, 34}}, kPatch);
  p.polygon({{146, 58}, {144, 8}, {110, 34}}, kFur);
  p.ellipse({104, 66}, {48, 39}, kFur);
  for (const float x : {85.0F, 123.0F}) p.ellipse({x, 64}, {5, 7}, 0x33263B);
  p.polygon({{99, 76}, {109, 76}, {104, 82}}, 0xD9807C);
  p.line({78, 104}, {130, 104}, 6, 0xD4504A);
  return p.image();
}

}  // namespace

void write_scenery(const gamekit::GameFolder& folder) {
  folder.write_png("data/dusk.png", seascape(kDusk).image());
  folder.write_png("data/dawn.png", seascape(kDawn).image());
  // Kept as a painter, because the lit picture is this canvas with the beam added. night.png has
  // to be written before that.
  Painter night = seascape(kNight);
  folder.write_png("data/night.png", night.image());
  paint_beam(night, kLamp, -1200, 150);
  folder.write_png("data/lit.png", night.image());
  folder.write_png("data/akari.png", akari());
  folder.write_png("data/cat.png", cat());
}

RgbaImage beam_frame(u32 number) {
  constexpr Spot kFarLamp{320, 150};
  Painter p(640, 360);
  p.shade({0, 0}, {640, 360}, [](float, float y) {
    return y < 250 ? mix(kNight.zenith, kNight.horizon, y / 250) : kNight.sea;
  });
  p.ellipse({320, 254}, {120, 22}, kNight.land);
  p.polygon({{314, 146}, {320, 138}, {326, 146}, {331, 240}, {309, 240}}, kNight.land);

  // From 0.1 to 3 radians, almost half a turn. The cosine swings the beam from the far left to the
  // far right, shortest in the middle, where the sixth power of the sine makes the halo flare from
  // about 50 to 180 as the lamp faces the viewer.
  const float turn = 0.1F + 2.9F * static_cast<float>(number) / kBeamFrames;
  paint_beam(p, kFarLamp, -520 * std::cos(turn), 50 + 130 * std::pow(std::sin(turn), 6.0F));
  return p.image();
}

}  // namespace tova::sample

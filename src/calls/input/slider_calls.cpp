// The calls with which a script sets a slider's knob, and follows it while the player drags it.
#include "base/log.h"
#include "calls/call_tables.h"
#include "runtime/interface_passes.h"
#include "ui/buttons/button_slider.h"

namespace tova {
namespace {

// Places slider knobs from script values and reads them back while the player drags. Each call
// builds a Slider from its arguments and hands it to one of two implementations, chosen by
// has_variant_sliders; what persists between calls lives in runtime.buttons. A drag is opened by
// btn_slider_begin, followed with btn_slider_get, and polled with btn_slide_end until that answers
// -1.
constexpr i32 kHorizontal = 0;
constexpr i32 kVertical = 1;

bool has_variant_sliders(const CoreAssets& assets) {
  return assets.newer_dialect || assets.variant == GameVariant::Brisane;
}

ExtcallOutcome btn_slider_get(CallContext& call, Args<5> args) {
  const auto [group, index, max_offset, axis, snap] = args;
  World& world = call.world;
  Slider slider{{group, index}, max_offset, axis == kVertical};
  if (has_variant_sliders(world.assets)) {
    // An axis other than 0 or 1 leaves the script's variable untouched here, whereas the tracked
    // path below takes it as horizontal.
    if (axis != kHorizontal && axis != kVertical) return Continue{};
    const auto offset = slider_get_variant(call.runtime.buttons, world.sprites, slider,
                                           world.input.cursor(), snap != 0);
    if (!offset) return Continue{};
    return Value{*offset};
  }
  // Only the tracked path clamps the travel: a maximum of -5 becomes 0, while the variant path
  // receives it as given.
  slider.travel = std::max(max_offset, 0);
  const i32 offset = drag_tracked_slider(call.runtime.buttons, world.sprites, slider,
                                         world.input.cursor(), snap != 0);
  TOVA_TRACE("[trace-button] btn_slider_get group={} index={} max={} axis={} snap={} -> {}", group,
             index, slider.travel, axis, snap != 0, offset);
  return Value{offset};
}

ExtcallOutcome btn_slider_set(CallContext& call, Args<5> args) {
  const auto [group, index, travel, axis, percent] = args;
  if (has_variant_sliders(call.world.assets)) {
    // Any nonzero axis counts as vertical here, so axis 2 is vertical in this branch and
    // horizontal in the tracked one below.
    slider_set_variant(call.runtime.buttons, call.world.sprites,
                       {{group, index}, travel, axis != kHorizontal}, percent);
    return Continue{};
  }
  const Slider slider{{group, index}, std::max(travel, 0), axis == kVertical};
  const i32 offset = set_tracked_slider(call.runtime.buttons, call.world.sprites, slider, percent);
  TOVA_TRACE(
      "[trace-button] btn_slider_set group={} index={} travel={} axis={} value={} -> offset={}",
      group, index, slider.travel, axis, percent, offset);
  return Value{1};
}

ExtcallOutcome btn_slider_begin(CallContext& call, Args<2> args) {
  // Only the group is used. The second argument is popped to keep the script's stack in step.
  begin_slide(call.runtime.buttons, call.world.budget, args.front(), masked_view(call.world));
  return Continue{};
}

ExtcallOutcome btn_slide_end(CallContext& call, Args<2> args) {
  // A group that the map cannot take answers as a new one would, and keeps nothing.
  ButtonGroup unkept;
  ButtonGroup* const record =
      call.world.budget.entry(call.runtime.buttons.button_groups, args.front(), "btn_slide_end");
  ButtonGroup& group = record ? *record : unkept;
  // The flag stays in the group's record, so polls after the frame of the release go on answering
  // -1 while it is set. With the unkept group it lasts for this one call.
  if (masked_view(call.world).pulled(key_bit::kMouseLeft)) group.slide_ended = true;
  if (group.slide_ended) return Value{-1};
  // These games poll without a wait of their own.
  if (has_variant_sliders(call.world.assets)) return Yield{0};
  return Value{0};
}

constexpr Call kRows[] = {
    {9, "btn_slider_get", pops<5, btn_slider_get>},
    {10, "btn_slider_set", pops<5, btn_slider_set>},
    {11, "btn_slider_begin", pops<2, btn_slider_begin>},
    {12, "btn_slide_end", pops<2, btn_slide_end>},
};

}  // namespace

const CallTable kSliderCalls = table_of<call_group::kButton, kRows>;

}  // namespace tova

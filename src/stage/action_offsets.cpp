/*
 * Computes the offset of a section from its arguments and the time that has passed. The kind
 * selects a curve, the curve turns the time into a share, and the share scales the final offset.
 * Shakes have no final offset and use the linear share only to die away. Everything is summed per
 * sprite in the caller's map, and the only state changed in a section is the start of a periodic
 * shake's phase.
 */
#include "stage/action_offsets.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"

namespace tova {
namespace {

float ratio(u32 part, u32 whole) {
  // A whole of 0 counts as 1, so a section without duration gives 0 and no division by zero.
  return static_cast<float>(part) / static_cast<float>(std::max(whole, 1U));
}

// The family's ease: a falling logarithm, cut off at 1.
float log_ease(float share, float steepness) {
  // A share of 1 gives 0 and a share of 0.1 at steepness 55 gives 0.55. A share of 0 has an
  // infinite logarithm, which the cut turns into 1.
  return std::min(static_cast<float>(std::log10(double{share})) * steepness * -0.01f, 1.0f);
}

ActionCurve curve_of(const ActionSection& section) {
  switch (section.kind) {
    case ActionKind::PositionAccelerate: return ActionCurve::Accelerate;
    case ActionKind::PositionDecelerate: return ActionCurve::Decelerate;
    case ActionKind::PositionSine: return ActionCurve::Sine;
    // The script's number is cast unchecked; `curve_value` treats one that has no name as linear.
    case ActionKind::MoveTo: return static_cast<ActionCurve>(section.args[2]);
    case ActionKind::ScaleCurve:
    case ActionKind::RotateCurve: return static_cast<ActionCurve>(section.args[1]);
    default: return ActionCurve::Linear;
  }
}

// Half a unit more, so that a curve that ends just short of 1 still covers the whole distance.
float padded(float distance) { return distance + (distance >= 0 ? 0.5f : -0.5f); }

float whole_units(float distance, float curve) {
  // A distance of 10 at 0.96 is 10.5 * 0.96 = 10.08 and so already 10, where 9.6 would have been
  // cut to 9. A distance of 0 stays 0, as half a unit is cut away until the curve reaches 2.
  return static_cast<float>(trunc_sat(padded(distance) * curve));
}

// The offset of a section that has a final one, at the value `c` of its curve.
ActionDelta partial_offset(const ActionSection& section, const RunningSection& running, float c) {
  const ActionDelta whole = final_offset(section, running);
  ActionDelta part;
  switch (section.kind) {
    case ActionKind::Rotate:
      part.rot_x = whole.rot_x * c;
      part.rot_y = whole.rot_y * c;
      part.rot_z = whole.rot_z * c;
      break;
    case ActionKind::RotateCurve:
      part.rot_x = padded(whole.rot_x) * c;
      part.rot_y = padded(whole.rot_y) * c;
      part.rot_z = padded(whole.rot_z) * c;
      break;
    case ActionKind::Scale:
    case ActionKind::ScaleCurve: {
      // The percentage is the last argument of both kinds, so 150 at a curve value of 0.5 gives
      // 0.75.
      const i32 percent = section.args[action_argument_count(section.kind) - 1];
      part.scale = c * static_cast<float>(percent) / 100;
      break;
    }
    case ActionKind::AlphaDelta: part.alpha = trunc_sat<i16>(c * whole.alpha); break;
    default:
      // The distance of a MoveTo can have a fraction, which is dropped before the padding: 10.7
      // counts as 10 here. The other kinds have whole arguments.
      part.dx = whole_units(static_cast<float>(trunc_sat(whole.dx)), c);
      part.dy = whole_units(whole.dy, c);
      part.dz = whole_units(whole.dz, c);
  }
  return part;
}

// Axis 0 is vertical, 1 horizontal and 2 both. The shake dies away.
Vec2i random_shake(const ActionSection& section, float progress, RandomTable& random) {
  const i32 axis = section.args[1];
  // A negative size saturates to 0, which leaves a range of 1 and no movement.
  const u32 amplitude = trunc_sat<u32>(static_cast<float>(section.args[2]) * (1 - progress));
  const u32 range = std::max(amplitude + 1, 1U);
  // An amplitude of 5 gives a range of 6 and so values from -3 to 2. The subtraction may wrap
  // below 0, and the cast makes it negative again.
  const auto draw = [&] { return static_cast<i32>(random.next() % range - range / 2); };
  Vec2i shake;
  // Each draw advances the shared random table, so the order of x before y is part of the result.
  if (axis == 1 || axis == 2) shake.x = draw();
  if (axis == 0 || axis == 2) shake.y = draw();
  return shake;
}

// Axes 0 and 2 are vertical, 1 and 3 horizontal; on 2 and 3 the shake dies away.
Vec2i periodic_shake(const ActionSection& section, RunningSection& running, float progress,
                     u32 now_ms) {
  const i32 axis = section.args[1];
  float phase =
      static_cast<float>(now_ms - running.phase_start_ms) / static_cast<float>(section.args[3]);
  // The frame that passes the end of a period shows its last angle, 360 degrees, and the next
  // period counts from that frame. With a period of 200 ms, 50 ms give 90 degrees, the peak of the
  // swing.
  if (phase > 1) {
    running.phase_start_ms = now_ms;
    phase = 1;
  }
  const float angle = static_cast<float>(trunc_sat(phase * 360)) * 3.141592f / 180;
  i32 amplitude = section.args[2];
  if (axis > 1) amplitude = trunc_sat(static_cast<float>(amplitude) * (1 - progress));
  const i32 swing = trunc_sat(amplitude * std::sin(double{angle}));
  return {axis == 1 || axis == 3 ? swing : 0, axis == 0 || axis == 2 ? swing : 0};
}

}  // namespace

float curve_value(ActionCurve curve, u32 elapsed_ms, u32 duration_ms) {
  const u32 elapsed = std::min(elapsed_ms, duration_ms);
  // The logarithmic curves look one millisecond ahead. The clamp keeps the subtraction below from
  // wrapping.
  const u32 next = std::min(saturating_add(elapsed, 1U), duration_ms);
  switch (curve) {
    // Halfway through 1000 ms this gives about 0.17, and Decelerate about 0.76. Decelerate stays
    // at 0 for roughly the first 5.6 percent of the time, where its logarithm is cut off.
    case ActionCurve::Accelerate: return log_ease(ratio(duration_ms - next, duration_ms), 55);
    case ActionCurve::Decelerate: return 1 - log_ease(ratio(next, duration_ms), 80);
    case ActionCurve::Sine:
      return static_cast<float>(std::sin(double{ratio(elapsed, duration_ms) * 0.5f * 3.1415927f}));
    default: return ratio(elapsed, duration_ms);
  }
}

// Adds field by field, so a new field of `ActionDelta` must be added here too or it is lost in
// every sum.
void add_delta(ActionDelta& sum, const ActionDelta& delta) {
  sum.shake_x += delta.shake_x;
  sum.shake_y += delta.shake_y;
  sum.dx += delta.dx;
  sum.dy += delta.dy;
  sum.dz += delta.dz;
  sum.rot_x += delta.rot_x;
  sum.rot_y += delta.rot_y;
  sum.rot_z += delta.rot_z;
  sum.scale += delta.scale;
  sum.alpha = static_cast<i16>(sum.alpha + delta.alpha);
}

void add_running_offsets(const ActionSection& section, RunningSection& running, u32 now_ms,
                         RandomTable& random, DeltaMap& deltas) {
  const float c = curve_value(curve_of(section), now_ms - running.start_ms, section.duration_ms);
  if (has_final_offset(section.kind)) {
    const ActionDelta offset = partial_offset(section, running, c);
    for (const SpriteHandle target : running.targets) add_delta(deltas[target], offset);
  } else if (section.kind == ActionKind::Shake || section.kind == ActionKind::ShakePeriodic) {
    // Worked out once per section, so that all its targets shake together. For both kinds `c` is
    // the linear progress.
    const Vec2i shake = section.kind == ActionKind::Shake
                            ? random_shake(section, c, random)
                            : periodic_shake(section, running, c, now_ms);
    for (const SpriteHandle target : running.targets) {
      deltas[target].shake_x = static_cast<float>(shake.x);
      deltas[target].shake_y = static_cast<float>(shake.y);
    }
  }
}

// Landing a bank steps over the kinds listed here. A new kind counts as lasting unless it is
// listed, and then needs a case in `final_offset`, whose default moves nothing.
bool has_final_offset(ActionKind kind) {
  switch (kind) {
    case ActionKind::Shake:
    case ActionKind::ShakePeriodic:
    case ActionKind::LineWait:
    case ActionKind::Sound:
    case ActionKind::RectPosition:
    case ActionKind::SourceRect: return false;
    default: return true;
  }
}

ActionDelta final_offset(const ActionSection& section, const RunningSection& running) {
  const auto arg = [&](size_t index) { return static_cast<float>(section.args[index]); };
  switch (section.kind) {
    case ActionKind::Position:
    case ActionKind::PositionDecelerate:
    case ActionKind::PositionAccelerate:
    case ActionKind::PositionSine: return {.dx = arg(1), .dy = arg(2), .dz = arg(3)};
    // The distance lies in the running section and not in the arguments, so a MoveTo must have
    // been started before its offset is asked for.
    case ActionKind::MoveTo: return {.dx = running.move_distance};
    case ActionKind::Rotate: return {.rot_x = arg(1), .rot_y = arg(2), .rot_z = arg(3)};
    case ActionKind::RotateCurve: return {.rot_x = arg(2), .rot_y = arg(3), .rot_z = arg(4)};
    case ActionKind::Scale: return {.scale = arg(1) / 100};
    case ActionKind::ScaleCurve: return {.scale = arg(2) / 100};
    case ActionKind::AlphaDelta: return {.alpha = static_cast<i16>(section.args[1])};
    default: return {};
  }
}

}  // namespace tova

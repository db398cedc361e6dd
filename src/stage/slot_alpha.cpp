/*
 * Alpha is summed anew on each request from the base, the ended deltas and the due part of the
 * running ones. A delta waits in `pending_deltas` until the slot has a sprite, then runs in
 * `active_deltas`, and at its end is folded into `final_delta`. `sprite_action_helper` writes the
 * sum to the sprite, so it must follow a change to these terms.
 */
#include "stage/slot_alpha.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "gfx/sprite_ops.h"

namespace tova {
namespace {

constexpr u8 kOpaque = 255;

struct AlphaTerms {
  // Clamping waits for the full sum: 200 + 100 - 80 gives 220, where clamping after the first step
  // would give 175.
  u8 sum() const { return saturate<u8>(i64{base} + final_delta + active_delta); }

  i32 base = 0;
  i32 final_delta = 0;
  i64 active_delta = 0;
  u32 active_count = 0;
};

// Counts the running deltas of `only`, or all of them.
AlphaTerms alpha_terms(const SlotAlpha& alpha, u8 fallback, std::optional<SpriteHandle> only,
                       u32 now_ms) {
  AlphaTerms terms{alpha.base.value_or(fallback), alpha.final_delta};
  for (const TimedDelta<i32>& delta : alpha.active_deltas) {
    if (only && delta.handle != *only) continue;
    // At progress 0.5 an amount of -100 counts as -50. Each delta is rounded by itself before it
    // is added.
    const float due = delta.progress(now_ms) * static_cast<float>(delta.amount);
    terms.active_delta += trunc_sat(std::round(due));
    ++terms.active_count;
  }
  return terms;
}

// Figures, event pictures, faces and backgrounds, whose alpha is traced even when it stays.
bool is_story_picture(std::string_view name) {
  static constexpr std::string_view kPrefixes[] = {"ST", "EV", "FA", "BK", "#"};
  return std::ranges::any_of(kPrefixes, [&](auto prefix) { return name.starts_with(prefix); });
}

}  // namespace

u8 slot_alpha(const SpriteSlot& record, u32 now_ms) {
  // For a slot without a sprite the filter is empty, so all its running deltas count.
  return alpha_terms(record.alpha, kOpaque, record.sprite, now_ms).sum();
}

u8 effective_slot_alpha(const SpriteSlot& record, u8 fallback, u32 now_ms) {
  return alpha_terms(record.alpha, fallback, std::nullopt, now_ms).sum();
}

void sprite_action_helper(const StageContext& context, i32 slot) {
  const Sprite* sprite = context.slot_sprite(slot);
  const SpriteSlot* record = context.stage.slots.find(slot);
  if (!sprite || !record) return;
  const AlphaTerms terms = alpha_terms(record->alpha, kOpaque, sprite->handle, context.now_ms);
  // Must be read before the new alpha is set, as the test below and the trace compare the two.
  const u8 old_alpha = sprite->alpha();
  set_sprite_alpha(context.sprites, sprite->handle, terms.sum());
  if (old_alpha == terms.sum() && !is_story_picture(sprite->source_name)) return;
  TOVA_TRACE(
      "[trace-alpha] t={} slot={} handle={} src={} old={} new={} base={} final_delta={} "
      "active_delta={} active_actions={}",
      context.now_ms, slot, sprite->handle, sprite->source_name, old_alpha, terms.sum(), terms.base,
      terms.final_delta, terms.active_delta, terms.active_count);
}

void action_alpha_delta(const StageContext& context, i32 slot) {
  SpriteSlot* record = context.stage.slots.find(slot);
  if (!record || !record->sprite) return;
  SlotAlpha& alpha = record->alpha;
  // Taking the list out hands each delta over once. The return above leaves it waiting while there
  // is no sprite.
  for (const TimedDelta<i32>& delta : std::exchange(alpha.pending_deltas, {})) {
    const u32 remaining_ms = delta.remaining_ms(context.now_ms);
    if (remaining_ms > 0) {
      // The whole amount is spread over the time left: with 600 ms remaining, a delta of -100 runs
      // all of its -100 in those 600 ms.
      alpha.active_deltas.push_back({*record->sprite, delta.amount, context.now_ms, remaining_ms});
    } else {
      alpha.final_delta = saturating_add(alpha.final_delta, delta.amount);
    }
    sprite_action_helper(context, slot);
    TOVA_TRACE(
        "[trace-action] action_alpha_delta applied pending slot={} handle={} delta={} target={} "
        "remaining_ms={}",
        slot, *record->sprite, delta.amount, slot_alpha(*record, context.now_ms), remaining_ms);
  }
}

void commit_alpha_deltas(const StageContext& context) {
  for (auto& [slot, record] : context.stage.slots) {
    SlotAlpha& alpha = record.alpha;
    bool changed = false;
    for (const TimedDelta<i32>& delta : std::exchange(alpha.active_deltas, {})) {
      // A delta started on an earlier sprite of the slot keeps its place while it runs, but when
      // it ends it is dropped instead of added to the final delta.
      const bool counts = delta.handle == record.sprite;
      changed = changed || counts;
      if (delta.is_running(context.now_ms)) {
        alpha.active_deltas.push_back(delta);
      } else if (counts) {
        alpha.final_delta = saturating_add(alpha.final_delta, delta.amount);
      }
    }
    // Comes after the loop, so that a delta that has just ended is already in `final_delta` and
    // the alpha does not jump back for a frame.
    if (changed) sprite_action_helper(context, slot);
  }
}

}  // namespace tova

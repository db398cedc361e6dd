/*
 * Empties slots in nested steps, from `release_slot_sprite` up to `clear_slot`. Each step calls
 * the one before and then looks the record up again, so a slot without a record is accepted. The
 * record itself survives until `clear_slot` erases it. Timed removal runs apart from this, in
 * `update_timed_sprites`, which settles finished transitions and removes retired sprites that are
 * due.
 */
#include "stage/slot_clearing.h"

#include "movie/movie_store.h"
#include "stage/slot_alpha.h"

namespace tova {
namespace {

void remove_held_sprite(SpriteStore& sprites, std::optional<SpriteHandle>& held) {
  // The handle is taken out of the record before the sprite is removed, so a second call finds
  // nothing to do.
  if (const auto handle = std::exchange(held, std::nullopt)) remove_sprite(sprites, *handle);
}

void extract_sprite_entries(SpriteLinks& links, i32 slot) {
  std::erase_if(links.target_render_sources, [slot](const auto& link) {
    // A link goes when the slot is at either end of it, as the parent or as the source.
    return link.first.parent_slot == slot || link.second == slot;
  });
}

bool has_finished_transition(const SpriteStore& sprites, const SpriteSlot& record) {
  const auto* transition =
      record.transition ? find_in(sprites.transitions, *record.transition) : nullptr;
  // A transition that is no longer in the store counts as not finished.
  return transition && transition->stage == TransitionStage::Finished;
}

}  // namespace

void release_slot_sprite(const StageContext& context, i32 slot) {
  SpriteSlot* record = context.stage.slots.find(slot);
  if (!record) return;
  finish_slot_animation(context.tasks, *record);
  release_slot_movie(context.movies, *record);
  remove_held_sprite(context.sprites, record->sprite);
}

void release_placed_sprite(const StageContext& context, i32 slot) {
  release_slot_sprite(context, slot);
  SpriteSlot* record = context.stage.slots.find(slot);
  if (!record) return;
  // The alpha, the transition and the retired sprites stay in the record; the later steps deal
  // with them.
  record->placement.reset();
  record->raw_scale.reset();
  record->native.reset();
  record->link.reset();
  record->active_position_deltas.clear();
}

void vacate_slot(const StageContext& context, i32 slot) {
  release_placed_sprite(context, slot);
  if (SpriteSlot* record = context.stage.slots.find(slot)) {
    clear_slot_actions(*record);
    record->queued_named_animation.reset();
  }
  // The links belong to the stage, not to the record, so they are searched even when the slot has
  // no record.
  extract_sprite_entries(context.stage.links, slot);
}

void clear_slot(const StageContext& context, i32 slot) {
  vacate_slot(context, slot);
  if (SpriteSlot* record = context.stage.slots.find(slot)) {
    // The record holds the handles of these sprites, so they must be removed before it is erased,
    // or nothing here could reach them again.
    cancel_slot_transition(context.sprites, *record);
    remove_retiring_sprite(context.sprites, *record);
    drain_sprite_event_queue(context.sprites, *record);
    context.stage.slots.erase(slot);
  }
  std::erase_if(context.stage.links.target_render_lanes, [slot](const auto& lane) {
    return lane.first.parent_slot == slot || lane.second.slot == slot;
  });
}

void clear_all_slots(const StageContext& context) {
  Stage& stage = context.stage;
  // With the links gone first, the searches in `clear_slot` have nothing to go through. The loop
  // ends because each call erases the slot it is given, and the key is passed by value, so erasing
  // its entry does no harm.
  stage.links = {};
  while (!stage.slots.empty()) clear_slot(context, stage.slots.begin()->first);
  stage.priority_cursor = 0;
}

void finish_slot_animation(TaskPool& tasks, SpriteSlot& record) {
  if (const auto task = std::exchange(record.animation, std::nullopt)) tasks.find_task(*task);
}

void release_slot_movie(MovieSpriteStore& movies, SpriteSlot& record) {
  if (const auto movie = std::exchange(record.movie, std::nullopt)) {
    remove_movie_sprite(movies, movie->handle);
  }
}

void cancel_slot_transition(SpriteStore& sprites, SpriteSlot& record) {
  // Unlike `settle_slot_transition`, this leaves `retiring` alone, so `clear_slot` removes that
  // sprite in a step of its own.
  if (record.transition) cancel_sprite_transition(sprites, *record.transition);
  record.transition.reset();
}

void remove_retiring_sprite(SpriteStore& sprites, SpriteSlot& record) {
  remove_held_sprite(sprites, record.retiring);
}

void drain_sprite_event_queue(SpriteStore& sprites, SpriteSlot& record) {
  for (const RetiredSprite& retired : record.retired_sprites)
    remove_sprite(sprites, retired.handle);
  record.retired_sprites.clear();
}

void settle_slot_transition(SpriteStore& sprites, SpriteSlot& record) {
  if (record.transition && end_sprite_transition(sprites, *record.transition)) {
    // Ending the transition has already removed the old picture, so its handle is just forgotten.
    // When the transition could not be ended, the handle stays.
    record.retiring.reset();
  }
}

void update_timed_sprites(const StageContext& context) {
  for (auto& [slot, record] : context.stage.slots) {
    if (has_finished_transition(context.sprites, record)) {
      settle_slot_transition(context.sprites, record);
    }
    // The predicate also removes the sprite, so the sprite and its entry go in the same pass and
    // no entry is left to remove it twice.
    std::erase_if(record.retired_sprites, [&](const RetiredSprite& retired) {
      const bool due = has_reached(context.now_ms, retired.due_ms);
      if (due) remove_sprite(context.sprites, retired.handle);
      return due;
    });
  }
}

}  // namespace tova

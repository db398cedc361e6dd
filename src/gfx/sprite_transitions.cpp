/*
 * Keeps records of sprite hand-overs in the store, keyed by handles that `transition_ids` gives
 * out. Beginning one ends what the record held and writes the new kind on both sprites. Advancing
 * changes only the elapsed time and the stage, so a finished hand-over keeps its outgoing sprite
 * until ending it removes that sprite.
 */
#include "gfx/sprite_transitions.h"

#include <algorithm>

#include "gfx/sprite_store.h"

namespace tova {
namespace {

void mark(SpriteStore& store, std::optional<SpriteHandle> handle, u32 kind) {
  if (Sprite* sprite = handle ? find_sprite(store, *handle) : nullptr) sprite->transition = kind;
}

}  // namespace

SpriteTransitionHandle alloc_sprite_transition_handle(SpriteStore& store) {
  const SpriteTransitionHandle handle = store.transition_ids.take();
  store.transitions[handle] = {};
  return handle;
}

bool begin_sprite_transition(SpriteStore& store, SpriteTransitionHandle handle,
                             SpriteTransition transition) {
  SpriteTransition* record = find_in(store.transitions, handle);
  if (!record) return false;
  // Comes before the marks: ending sets the old incoming sprite's kind to 0, which would wipe the
  // new mark if that sprite takes part again.
  end_sprite_transition(store, handle);
  mark(store, transition.incoming, transition.kind);
  mark(store, transition.outgoing, transition.kind);
  *record = transition;
  record->elapsed_ms = 0;
  record->stage = TransitionStage::Running;
  return transition.incoming || transition.outgoing;
}

bool end_sprite_transition(SpriteStore& store, SpriteTransitionHandle handle) {
  SpriteTransition* record = find_in(store.transitions, handle);
  if (!record || record->stage == TransitionStage::Idle) return false;
  mark(store, record->incoming, 0);
  if (record->outgoing) remove_sprite(store, *record->outgoing);
  *record = {};
  return true;
}

bool cancel_sprite_transition(SpriteStore& store, SpriteTransitionHandle handle) {
  end_sprite_transition(store, handle);
  return store.transitions.erase(handle) != 0;
}

void advance_sprite_transitions(SpriteStore& store, u32 now_ms, bool skip) {
  for (auto& [handle, record] : store.transitions) {
    if (record.stage == TransitionStage::Idle || !(record.incoming || record.outgoing)) continue;
    // Capped at the duration, so that the equality below detects the end: start 1000, duration 300
    // and clock 1450 give min(450, 300) = 300.
    record.elapsed_ms =
        skip ? record.duration_ms : std::min(now_ms - record.start_ms, record.duration_ms);
    if (record.elapsed_ms == record.duration_ms) record.stage = TransitionStage::Finished;
  }
}

}  // namespace tova

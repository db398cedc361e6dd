// Timed hand-overs from an outgoing sprite to an incoming one. Any kind but 0 is drawn as a
// crossfade; with kind 0 both sprites are drawn as usual until the end.
#pragma once

#include <optional>

#include "gfx/sprite.h"

namespace tova {

struct SpriteStore;

enum class TransitionStage : u8 { Idle, Running, Finished };

struct SpriteTransition {
  std::optional<SpriteHandle> incoming;
  std::optional<SpriteHandle> outgoing;  // removed when the transition is ended
  u32 kind = 0;
  u32 start_ms = 0;
  u32 duration_ms = 0;
  u32 elapsed_ms = 0;
  TransitionStage stage = TransitionStage::Idle;
};

// A new idle record.
SpriteTransitionHandle alloc_sprite_transition_handle(SpriteStore& store);

// Ends what the record was doing and starts `transition` (its first five fields) on it. False when
// there is no such record or no sprite takes part.
bool begin_sprite_transition(SpriteStore& store, SpriteTransitionHandle handle,
                             SpriteTransition transition);

// Removes the outgoing sprite and leaves the record idle. False when it is absent or idle.
bool end_sprite_transition(SpriteStore& store, SpriteTransitionHandle handle);

// Ends the transition and removes the record.
bool cancel_sprite_transition(SpriteStore& store, SpriteTransitionHandle handle);

// A transition that has run its time stays `Finished` until it is ended or cancelled.
void advance_sprite_transitions(SpriteStore& store, u32 now_ms, bool skip);

}  // namespace tova

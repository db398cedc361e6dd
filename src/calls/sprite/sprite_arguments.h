// What the sprite calls' arguments name: slots, buttons, pictures and animations.
#pragma once

#include "calls/call.h"
#include "runtime/stage_passes.h"

namespace tova {

// The calls that check their slot at all mostly take these.
constexpr bool is_checked_slot(i32 slot) { return slot >= -1 && slot <= 128; }

// The sprite that a slot shows, or null.
Sprite* slot_sprite(CallContext& call, i32 slot);

// The sprite of the button that a reference names, else of the slot of that number, or null.
Sprite* referenced_sprite(CallContext& call, i32 reference);

// The name in an operand; empty for the empty text, nothing when the operand names nothing.
std::optional<std::string> sprite_resource_name(const CallContext& call, i32 operand);

// On failure, a warning that begins with `subject`.
std::optional<ImageAsset> load_call_image(
    const CallContext& call, std::string_view subject, std::string_view name,
    std::span<const std::string_view> suffixes = kImageSuffixes);

// The record of a sprite that shows the image's first cell. On failure, a warning likewise.
std::optional<SpriteInit> prepare_image_sprite(CallContext& call, std::string_view subject,
                                               const DecodedImage& image, std::string name);

// Starts a named animation on the slot's sprite, or queues it for the slot's next one, which makes
// the slot's record in the name of the call `maker`. `applied` ends the trace line of the first
// case.
bool animate_slot(CallContext& call, std::string_view maker, i32 slot, std::string_view name,
                  std::string_view applied);

}  // namespace tova

// The sections of the portable save. Each function reads or writes one, as its stream does;
// portable_save.cpp gives their order.
#pragma once

#include "save/save_snapshot.h"
#include "save/save_stream.h"

namespace tova {

inline constexpr size_t kMaxBgmTracks = 64;
// Counts elements, not bytes: 65536 words of four bytes are 256 KiB. Exactly that many pass, and
// one more fails.
inline constexpr Limit kWordVector = vector_limit(65536);

// scene_sections.cpp
void transfer_sprites(SaveStream& io, std::vector<SavedSprite>& sprites);
void transfer_sprite_options(SaveStream& io, std::vector<SavedSprite>& sprites);
void transfer_buttons(SaveStream& io, std::vector<SavedButton>& buttons);
void transfer_button_groups(SaveStream& io, std::map<i32, ButtonGroup>& groups);
// The argument is not const even for a writer, because one signature serves both directions.
void transfer_sprite_links(SaveStream& io, SavedSpriteLinks& links);
// Takes the section itself, while the snapshot holds an optional, so its presence must be settled
// before the call.
void transfer_button_attachments(SaveStream& io, SavedButtonAttachments& section);

// action_section.cpp
void transfer_action_snapshot(SaveStream& io, ActionSnapshot& snapshot);

// story_sections.cpp
void transfer_history_strings(SaveStream& io, std::vector<std::optional<HistoryStrings>>& strings,
                              size_t record_count);
void transfer_tips(SaveStream& io, TipsState& tips);
void transfer_bgm_tracks(SaveStream& io, std::vector<SavedBgmTrack>& tracks);
void transfer_bgv_tracks(SaveStream& io, std::vector<SavedBgvTrack>& tracks);
void transfer_string_bank(SaveStream& io, SavedStringBank& bank);
// As with the string bank, the caller settles whether there is a checkpoint.
void transfer_host_checkpoint(SaveStream& io, HostCheckpoint& checkpoint);

}  // namespace tova

/*
 * Adds up what snapshots kept in memory cost and admits a new one when the total fits the budget.
 * `held_bytes` estimates a snapshot without its pictures, and `for_each_picture` hands the pixel
 * buffers to the counter in `check_memory_budget`, which puts both into one sum.
 * `hold_memory_save` runs that check before it touches the map. `held_snapshots` gives plain
 * pointers, good for as long as some owner keeps the snapshots alive.
 */
#include "save/memory_saves.h"

namespace tova {
namespace {

// `held_bytes` leaves these buffers out, so a picture field added to a snapshot has to be visited
// here or its pixels go uncounted.
template <typename Visit>
void for_each_picture(const SaveSnapshot& save, Visit visit) {
  visit(save.thumbnail.pixels);
  for (const SavedSprite& sprite : save.sprites) {
    visit(sprite.texture.pixels);
    visit(sprite.filter_base_rgba);
  }
  for (const SavedButton& button : save.buttons) visit(button.texture.pixels);
  if (const auto& image = save.sprite_links.target_image) visit(image->pixels);
}

// Each element of a node-based container costs its value and some pointers beside it.
constexpr u64 kNodeBytes = 48;

u64 text_bytes(const std::string& text) { return sizeof(std::string) + text.size(); }

template <typename T, typename Allocator>
u64 list_bytes(const std::vector<T, Allocator>& list) {
  // Takes the elements in use, not the capacity; what an element owns elsewhere is for the caller
  // to add.
  return list.size() * sizeof(T);
}

u64 tip_bytes(const TipRecord& tip) {
  return text_bytes(tip.text_1) + text_bytes(tip.text_2) + text_bytes(tip.text_3);
}

u64 action_bytes(const ActionState& actions) {
  u64 bytes = 0;
  for (const ActionBank& bank : actions.banks) {
    for (const auto& [id, line] : bank.lines) {
      // `sizeof line` covers the vector object inside the line, so `list_bytes` adds just its
      // sections; the next loop goes one level deeper, to their arguments.
      bytes += kNodeBytes + sizeof line + list_bytes(line.sections);
      for (const ActionSection& section : line.sections) bytes += list_bytes(section.args);
    }
  }
  return bytes;
}

}  // namespace

u64 held_bytes(const SaveSnapshot& save) {
  u64 bytes = sizeof save + text_bytes(save.title);
  for (const Words* words : {&save.return_stack, &save.value_stack, &save.arg_stack, &save.vars,
                             &save.user_mem, &save.system_mem, &save.temp_mem, &save.memdat})
    bytes += list_bytes(*words);
  if (save.string_bank) {
    for (const std::string& text : save.string_bank->strings) bytes += text_bytes(text);
  }
  if (const auto& host = save.host_checkpoint) {
    for (const Words& list : host->lists) bytes += list_bytes(list);
    bytes += host->flags.size() * kNodeBytes;
  }
  for (const TipEvent& event : save.tips.events) bytes += sizeof event + tip_bytes(event.record);
  for (const TipRecord& tip : save.tips.records) bytes += tip_bytes(tip);
  bytes += list_bytes(save.history_records) + list_bytes(save.history_strings);
  for (const auto& strings : save.history_strings) {
    if (strings) bytes += strings->name.size() + strings->voice.size() + strings->body.size();
  }
  bytes += list_bytes(save.sprites) + list_bytes(save.buttons) +
           action_bytes(save.action_snapshot.state) +
           list_bytes(save.action_snapshot.target_records);
  bytes += save.button_groups.size() * (kNodeBytes + sizeof(ButtonGroup)) +
           save.sprite_links.link_records.size() * (kNodeBytes + sizeof(ChildLink));
  for (const SavedBgmTrack& track : save.bgm_tracks) bytes += sizeof track + track.name.size();
  for (const SavedBgvTrack& track : save.bgv_tracks) bytes += sizeof track + track.name.size();
  return bytes;
}

Result<> check_memory_budget(HoldBudget& budget, const SaveSnapshot& adding,
                             const HeldSnapshots& held, const std::set<const u8*>& scene) {
  // Starting from the scene's buffers makes them cost nothing. A buffer of 1000 bytes shared by
  // two saves adds 1000 if the scene has dropped it, and 0 if it has not.
  std::set<const u8*> counted = scene;
  std::set<const SaveSnapshot*> saves;
  u64 kept = 0;
  const auto count = [&](const SharedPixels& pixels) {
    if (counted.insert(pixels.data()).second) kept += pixels.size();
  };
  for (const SaveSnapshot* save : held) {
    if (!saves.insert(save).second) continue;
    for_each_picture(*save, count);
    kept += held_bytes(*save);
  }
  // `adding` may already be among `held`, and then it has been counted.
  if (!saves.contains(&adding)) {
    for_each_picture(adding, count);
    kept += held_bytes(adding);
  }
  return budget.try_admit(HoldBound::HeldSaves, kept);
}

Result<> hold_memory_save(HoldBudget& budget, std::map<i32, SharedSnapshot>& saves, i32 slot,
                          SharedSnapshot snapshot, HeldSnapshots also_held,
                          const std::set<const u8*>& scene) {
  for (const auto& [other, save] : saves) {
    // The save about to be replaced is left out. With slots 1 and 2 held and a new save for 2, the
    // sum is slot 1, `also_held` and the new one.
    if (other != slot) also_held.push_back(save.get());
  }
  if (auto fits = check_memory_budget(budget, *snapshot, also_held, scene); !fits) {
    budget.warn_refused(HoldBound::HeldSaves, fmt::format("keeping save slot={} in memory", slot),
                        fits.error());
    return fits;
  }
  saves[slot] = std::move(snapshot);
  return {};
}

HeldSnapshots held_snapshots(const std::map<i32, SharedSnapshot>& saves) {
  HeldSnapshots held;
  for (const auto& [slot, save] : saves) held.push_back(save.get());
  return held;
}

}  // namespace tova

#include "save/resume_checkpoint.h"

namespace tova {
namespace {

// "TOVW", little-endian.
constexpr u32 kWaitsLead = 0x57564F54;
// Per wait: the depth, the kind, the payload and the two text flags.
constexpr size_t kWordsPerWait = 4;
constexpr u32 kTextVisible = 1;
constexpr u32 kWaitIconShown = 2;

constexpr std::string_view kInvalid = "invalid host checkpoint";

}  // namespace

void put_waits_in_checkpoint(SaveSnapshot& snapshot) {
  if (snapshot.script_waits.empty() || snapshot.host_checkpoint) return;
  HostCheckpoint& checkpoint = snapshot.host_checkpoint.emplace();
  checkpoint.lead = kWaitsLead;
  Words& words = checkpoint.lists[0];
  for (const SavedWait& wait : snapshot.script_waits) {
    const u32 flags =
        (wait.text_visible ? kTextVisible : 0) | (wait.wait_icon_shown ? kWaitIconShown : 0);
    words.insert(words.end(),
                 {wait.depth, static_cast<u32>(wait.request.kind), wait.request.payload, flags});
  }
}

Result<> take_waits_from_checkpoint(SaveSnapshot& snapshot) {
  if (!snapshot.host_checkpoint || snapshot.host_checkpoint->lead != kWaitsLead) return {};
  const Words& words = snapshot.host_checkpoint->lists[0];
  if (words.size() % kWordsPerWait != 0) return fail("{}", kInvalid);
  std::vector<SavedWait> waits;
  for (size_t at = 0; at < words.size(); at += kWordsPerWait) {
    const u32 depth = words[at];
    const u32 kind = words[at + 1];
    const WaitRequest request{static_cast<WaitKind>(kind), words[at + 2]};
    const u32 flags = words[at + 3];
    // Each deeper than the last, and each at a return of the script, but the last, which may be
    // where it resumes.
    const bool in_order = waits.empty() || depth > waits.back().depth;
    const bool known_kind =
        kind <= static_cast<u32>(WaitKind::SpriteFx) && request.waits_for_click();
    if (!in_order || !known_kind || depth > snapshot.return_stack.size() || flags > 3)
      return fail("{}", kInvalid);
    waits.push_back({depth, request, (flags & kTextVisible) != 0, (flags & kWaitIconShown) != 0});
  }
  snapshot.script_waits = std::move(waits);
  snapshot.host_checkpoint.reset();
  return {};
}

}  // namespace tova

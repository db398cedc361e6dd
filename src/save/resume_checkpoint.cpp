/*
 * Packs the main script's click waits and its open choice into the word lists of a host
 * checkpoint, and unpacks them again. The put functions append words in the order in which the
 * take functions read them, so a change to one side needs the same change to the other. Reading
 * checks each list to its end through a reader whose failure sticks. The snapshot is changed only
 * after both lists have been accepted.
 */
#include "save/resume_checkpoint.h"

#include <bit>
#include <cstring>

namespace tova {
namespace {

// "TOVW", little-endian.
constexpr u32 kLead = 0x57564F54;
constexpr std::string_view kInvalid = "invalid host checkpoint";

// The waits, in the first list: per wait its depth, its kind, its payload and two flags.
constexpr u32 kTextVisible = 1;
// `take_waits` refuses a flags word above both bits together, which is 3, so a further flag must
// be added to its check as well.
constexpr u32 kWaitIconShown = 2;

// The choice, in the second list, empty for none: a head of nine words, then per option seven words
// and its two texts, each as its bytes in whole words.
constexpr u32 kLocked = 1;
constexpr u32 kCommitted = 2;
// So that sixteen options stay within what a list may hold.
constexpr size_t kMostOptionTextBytes = 0x1000;

// Rounds up to whole words: 5 bytes take (5 + 3) / 4 = 2 words. The byte length is not kept here,
// so the caller must write it ahead of the text.
void put_text(Words& words, std::string_view text) {
  const size_t first = words.size();
  words.resize(first + (text.size() + 3) / 4);
  std::memcpy(words.data() + first, text.data(), text.size());
}

void put_waits(Words& words, const std::vector<SavedWait>& waits) {
  for (const SavedWait& wait : waits) {
    const u32 flags =
        (wait.text_visible ? kTextVisible : 0) | (wait.wait_icon_shown ? kWaitIconShown : 0);
    words.insert(words.end(),
                 {wait.depth, static_cast<u32>(wait.request.kind), wait.request.payload, flags});
  }
}

void put_choice(Words& words, const SavedChoice& choice) {
  const SelectSettings& settings = choice.settings;
  const u32 flags = (settings.locked ? kLocked : 0) | (choice.committed ? kCommitted : 0);
  words.insert(words.end(),
               {settings.background, settings.normal_color, settings.hover_color, settings.color3,
                settings.enter_point, settings.leave_point, settings.choose_point, flags,
                static_cast<u32>(choice.options.size())});
  // An option takes at most 7 + 1024 + 64 = 1095 words, so sixteen of them and the head come to
  // 17529.
  for (const OptionRequest& option : choice.options) {
    // Both texts are cut before their sizes are written, since `take_choice` refuses longer ones
    // by the same two limits.
    const std::string_view text = std::string_view(option.text).substr(0, kMostOptionTextBytes);
    const std::string_view background =
        std::string_view(option.background).substr(0, kMaxSavedNameBytes);
    words.insert(words.end(),
                 {static_cast<u32>(option.pos.x), static_cast<u32>(option.pos.y),
                  static_cast<u32>(option.target), option.flags, static_cast<u32>(option.base_row),
                  static_cast<u32>(text.size()), static_cast<u32>(background.size())});
    put_text(words, text);
    put_text(words, background);
  }
}

// Reads words off the front of a list, failing past its end.
class WordReader {
 public:
  explicit WordReader(const Words& words) : words_(words) {}

  // Gives 0 past the end, so a caller can read a whole record and test `ok` once afterwards.
  u32 next() {
    if (at_ >= words_.size()) {
      ok_ = false;
      return 0;
    }
    return words_[at_++];
  }
  i32 next_signed() { return std::bit_cast<i32>(next()); }
  std::string text(u32 size, size_t most) {
    const size_t count = (size_t{size} + 3) / 4;
    // `at_` never passes the end, so the subtraction cannot wrap. Both tests come before the
    // string is made, so that a size out of bounds allocates nothing.
    if (size > most || count > words_.size() - at_) {
      ok_ = false;
      return {};
    }
    std::string text(size, '\0');
    std::memcpy(text.data(), words_.data() + at_, size);
    at_ += count;
    return text;
  }
  void require(bool holds) { ok_ = ok_ && holds; }
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == words_.size(); }

 private:
  // Held by reference: the list must outlive the reader.
  const Words& words_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Each deeper than the last, and each at a return of the script, but the last, which may be where
// it resumes.
std::optional<std::vector<SavedWait>> take_waits(const Words& words, size_t returns) {
  WordReader read(words);
  std::vector<SavedWait> waits;
  // A list whose length is no multiple of four runs out within a record and fails: of 6 words, the
  // second wait finds only two.
  while (read.ok() && !read.at_end()) {
    const u32 depth = read.next();
    const u32 kind = read.next();
    const WaitRequest request{static_cast<WaitKind>(kind), read.next()};
    const u32 flags = read.next();
    read.require(waits.empty() || depth > waits.back().depth);
    read.require(kind <= static_cast<u32>(WaitKind::SpriteFx) && request.waits_for_click());
    // With two entries on the return stack, depths 0 to 2 pass. As each depth must exceed the one
    // before, only the last wait can have depth 2.
    read.require(depth <= returns && flags <= (kTextVisible | kWaitIconShown));
    waits.push_back({depth, request, (flags & kTextVisible) != 0, (flags & kWaitIconShown) != 0});
  }
  if (!read.ok()) return std::nullopt;
  return waits;
}

// The outer optional tells whether the list could be read, the inner one whether it holds a
// choice. An empty list is thus a success without a choice, not a failure.
std::optional<std::optional<SavedChoice>> take_choice(const Words& words) {
  if (words.empty()) return std::optional<SavedChoice>{};
  WordReader read(words);
  SavedChoice choice;
  SelectSettings& settings = choice.settings;
  for (u32* word :
       {&settings.background, &settings.normal_color, &settings.hover_color, &settings.color3,
        &settings.enter_point, &settings.leave_point, &settings.choose_point})
    *word = read.next();
  const u32 flags = read.next();
  const u32 count = read.next();
  read.require(flags <= (kLocked | kCommitted) && count <= SelectState::kMaxOptions);
  settings.locked = (flags & kLocked) != 0;
  choice.committed = (flags & kCommitted) != 0;
  // A count beyond the limit has already failed above, so the loop makes no options for it.
  for (u32 i = 0; i < count && read.ok(); ++i) {
    OptionRequest& option = choice.options.emplace_back();
    option.pos.x = read.next_signed();
    option.pos.y = read.next_signed();
    option.target = read.next_signed();
    option.flags = read.next();
    option.base_row = read.next_signed();
    const u32 text_size = read.next();
    const u32 background_size = read.next();
    option.text = read.text(text_size, kMostOptionTextBytes);
    option.background = read.text(background_size, kMaxSavedNameBytes);
  }
  // Words left over after the last option fail the whole choice.
  read.require(read.at_end());
  if (!read.ok()) return std::nullopt;
  return std::optional(std::move(choice));
}

}  // namespace

void put_resume_state_in_checkpoint(SaveSnapshot& snapshot) {
  // A checkpoint that is already there is left as it is, for it may carry another program's state.
  if ((snapshot.script_waits.empty() && !snapshot.choice) || snapshot.host_checkpoint) return;
  HostCheckpoint& checkpoint = snapshot.host_checkpoint.emplace();
  checkpoint.lead = kLead;
  put_waits(checkpoint.lists[0], snapshot.script_waits);
  if (snapshot.choice) put_choice(checkpoint.lists[1], *snapshot.choice);
}

// The return stack must have been read before this, as its size bounds the depths of the waits.
Result<> take_resume_state_from_checkpoint(SaveSnapshot& snapshot) {
  if (!snapshot.host_checkpoint || snapshot.host_checkpoint->lead != kLead) return {};
  const auto& lists = snapshot.host_checkpoint->lists;
  auto waits = take_waits(lists[0], snapshot.return_stack.size());
  auto choice = take_choice(lists[1]);
  if (!waits || !choice) return fail("{}", kInvalid);
  snapshot.script_waits = std::move(*waits);
  snapshot.choice = std::move(*choice);
  // Were it kept, the next `put_resume_state_in_checkpoint` would find a checkpoint in place and
  // leave the waits of that moment out.
  snapshot.host_checkpoint.reset();
  return {};
}

}  // namespace tova

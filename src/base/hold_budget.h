// What a game can make the engine hold, and the bound of each kind. Every single thing a game asks
// for has a size limit of its own; this is what limits their total, so that a script that asks for
// many legal things is refused some of them instead of taking the machine's memory or disk. What
// only a few holders keep needs no bound here: the texts of the string bank, the message window
// and the backlog's 128 lines are bounded by their own limits, and what a text is drawn into is a
// picture of the scene.
//
// A bound is refused with one warning that names it, and the game goes on without the thing it
// asked for. A refused bound warns again only after it has granted something since, so a script
// that asks in a loop fills no log. Each bound lies well above what a real game needs.
//
// The budget is an object, not global state: the world owns one and hands it to the subsystems
// that charge it. A `HoldCharge` gives back what it holds when it goes, and may outlive the budget.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/types.h"

namespace tova {

enum class HoldBound : u8 {
  Pictures,         // the surfaces of the scene
  HeldSaves,        // what saves and checkpoints held in memory keep beyond the scene
  Sounds,           // decoded sounds
  MovieData,        // the files and frames of the movies that play
  MapKeys,          // the keys of each map that a script keys by any number
  ReadLines,        // the ids of the lines already read
  CheckpointFiles,  // the files of the history checkpoint folder
  CheckpointBytes,  // and what they hold together
  SpriteSlots,      // the records of the sprite slots for which the script keeps something
  SaveFolderBytes,  // the slot files of the save folder together
};
inline constexpr size_t kHoldBoundCount = static_cast<size_t>(HoldBound::SaveFolderBytes) + 1;

enum class HoldUnit : u8 { Byte, Key, Id, File, Slot };

struct HoldLimit {
  std::string_view name;  // what a warning calls it: "the pictures of a scene"
  HoldUnit unit;
  u64 limit;
};

inline constexpr u64 kMiB = u64{1} << 20;
inline constexpr u64 kGiB = u64{1} << 30;

// 1 GiB of pictures holds 128 full-screen pictures of 1920 x 1080; the saves held in memory may
// keep as much again. An hour of stereo sound at 48 kHz in 16 bits is 660 MiB. The map keys are the
// number of faces, voice units or sound selectors that one map may hold: games use tens. The
// longest games have some hundred thousand lines. A checkpoint file holds the pictures of its
// scene, some megabytes, one for each choice of every play, as none is ever deleted. Games fill
// some hundreds of sprite slots; each record is small, but a script that fills a new slot number
// each frame would grow without end, and the passes of a frame walk them all.
// A slot file holds the pictures of its scene too, and the save folder has room for a thousand of
// 32 MiB, the pictures of a scene of four full screens of 1920 x 1080.
inline constexpr std::array<HoldLimit, kHoldBoundCount> kHoldLimits = {{
    {"the pictures of a scene", HoldUnit::Byte, kGiB},
    {"the saves and checkpoints held in memory", HoldUnit::Byte, kGiB},
    {"decoded sounds", HoldUnit::Byte, 2 * kGiB},
    {"movie data", HoldUnit::Byte, kGiB},
    {"a map keyed by the script", HoldUnit::Key, 4096},
    {"the lines already read", HoldUnit::Id, u64{1} << 21},
    {"the history checkpoint folder", HoldUnit::File, 16384},
    {"the history checkpoint folder", HoldUnit::Byte, 16 * kGiB},
    {"the sprite slots", HoldUnit::Slot, 65536},
    {"the save folder", HoldUnit::Byte, 32 * kGiB},
}};

constexpr const HoldLimit& hold_limit(HoldBound bound) {
  return kHoldLimits[static_cast<size_t>(bound)];
}

// "1024 MiB", "65536 keys": an amount in the unit of its bound.
std::string format_hold_amount(HoldUnit unit, u64 amount);

namespace detail {
struct HoldLedger {
  std::array<u64, kHoldBoundCount> limits{};
  std::array<std::atomic<u64>, kHoldBoundCount> held{};
  std::array<std::atomic<bool>, kHoldBoundCount> warned{};
};
}  // namespace detail

// An amount held against one bound, given back on destruction. Empty when default-made.
class HoldCharge {
 public:
  HoldCharge() = default;
  HoldCharge(HoldCharge&& other) noexcept { *this = std::move(other); }
  HoldCharge& operator=(HoldCharge&& other) noexcept;
  HoldCharge(const HoldCharge&) = delete;
  HoldCharge& operator=(const HoldCharge&) = delete;
  ~HoldCharge() { release(); }

  HoldBound bound() const { return bound_; }
  u64 amount() const { return amount_; }

  // Makes the charge `amount`, growing or shrinking it; a growth that does not fit leaves it as
  // it was and fails, naming the bound. Shrinking always succeeds.
  [[nodiscard]] Result<> resize(u64 amount);

  void release();

 private:
  friend class HoldBudget;
  HoldCharge(std::shared_ptr<detail::HoldLedger> ledger, HoldBound bound, u64 amount)
      : ledger_(std::move(ledger)), bound_(bound), amount_(amount) {}

  std::shared_ptr<detail::HoldLedger> ledger_;
  HoldBound bound_ = HoldBound::Pictures;
  u64 amount_ = 0;
};

class HoldBudget {
 public:
  HoldBudget();
  // The same bounds but for the ones given, for tests.
  explicit HoldBudget(std::initializer_list<std::pair<HoldBound, u64>> limits);

  u64 limit(HoldBound bound) const;
  u64 held(HoldBound bound) const;

  // Holds `amount` more against `bound`, or fails with a message that names the bound and does
  // not log. For a loader that turns the refusal into its own item's failure. A grant re-arms the
  // warning of `charge` and `admits`, as every grant does.
  [[nodiscard]] Result<HoldCharge> try_charge(HoldBound bound, u64 amount);

  // The same, but a refusal is warned of, as "{what} is refused: ...", once until the bound next
  // grants something.
  [[nodiscard]] Result<HoldCharge> charge(HoldBound bound, u64 amount, std::string_view what);

  // Makes `charge`, which this budget gave, hold `amount`. A growth that does not fit leaves it
  // as it was and is refused as `charge` refuses, with one warning until the bound next grants.
  bool resize(HoldCharge& charge, u64 amount, std::string_view what);

  // For what is measured where it lives (the pictures of the scene, the keys of a map, the files
  // of a folder): whether a total of `total` is within `bound`. A refusal warns as `charge` does;
  // a grant re-arms the warning.
  bool admits(HoldBound bound, u64 total, std::string_view what);

  // The same without the warning, for what makes a refusal its own item's failure.
  [[nodiscard]] Result<> try_admit(HoldBound bound, u64 total);

  // Warns of a refusal that `try_charge` or `try_admit` gave, as `charge` and `admits` do: once
  // until the bound next grants something.
  void warn_refused(HoldBound bound, std::string_view what, const Error& refusal);

  // Whether the map called `map` (a name, such as the call that fills it), which holds `keys`
  // keys, may take one more. Each map is refused with one warning: it is full for the rest of the
  // run, as a script seldom takes a key out, and one that is not full does not make it warn again.
  bool admits_new_key(size_t keys, std::string_view map);

  // The value of `map` under `key`, made when the key is new and the map may take it; null when
  // it may not, which has been warned of as `admits` warns.
  template <typename Map>
  typename Map::mapped_type* entry(Map& map, const typename Map::key_type& key,
                                   std::string_view what) {
    if (const auto found = map.find(key); found != map.end()) return &found->second;
    if (!admits_new_key(map.size(), what)) return nullptr;
    return &map[key];
  }

  // The failure that a refusal of `total` against `bound` gives.
  static Error refusal(HoldBound bound, u64 total, u64 limit);

 private:
  void granted(HoldBound bound);

  std::shared_ptr<detail::HoldLedger> ledger_;
  std::set<std::string, std::less<>> full_maps_;  // warned of
};

}  // namespace tova

/*
 * Keeps a running count for each bound in a ledger of atomics that the budget and its charges
 * share, so a charge can still give back after the budget is gone. Growth passes through
 * `add_within`, which changes nothing when it refuses; shrinking and release pass through
 * `subtract`. A grant clears the bound's warned flag and a logged refusal sets it. `full_maps_`
 * lies outside the ledger and has no lock, so `admits_new_key` needs one thread at a time.
 */
#include "base/hold_budget.h"

#include "base/arithmetic.h"
#include "base/log.h"

namespace tova {
namespace {

// Adds `amount` to what `bound` holds unless that passes its limit. Several threads may charge at
// once (a sound decodes on its own), so the sum is swapped in only if no one changed it meanwhile.
Result<> add_within(detail::HoldLedger& ledger, HoldBound bound, u64 amount) {
  const auto index = static_cast<size_t>(bound);
  const u64 limit = ledger.limits[index];
  std::atomic<u64>& held = ledger.held[index];
  u64 before = held.load(std::memory_order_relaxed);
  do {
    // Compared by subtraction because `before + amount` could wrap; testing `amount` first keeps
    // `limit - amount` from wrapping too. With a limit of 4096 and an amount of 96, a `before` of
    // 4000 fits exactly and 4001 is refused. A failed exchange reloads `before`, so each retry is
    // tested afresh.
    if (amount > limit || before > limit - amount) {
      return tl::unexpected(HoldBudget::refusal(bound, saturating_add(before, amount), limit));
    }
  } while (!held.compare_exchange_weak(before, before + amount, std::memory_order_relaxed));
  return {};
}

// Unchecked: `amount` must have been added to this bound before, or the unsigned count wraps to a
// huge value and every later growth is refused.
void subtract(detail::HoldLedger& ledger, HoldBound bound, u64 amount) {
  ledger.held[static_cast<size_t>(bound)].fetch_sub(amount, std::memory_order_relaxed);
}

}  // namespace

std::string format_hold_amount(HoldUnit unit, u64 amount) {
  switch (unit) {
    case HoldUnit::Byte:
      // The division drops the remainder, so one and a half MiB reads "1 MiB".
      return amount >= kMiB ? fmt::format("{} MiB", amount / kMiB)
                            : fmt::format("{} bytes", amount);
    case HoldUnit::Key: return fmt::format("{} keys", amount);
    case HoldUnit::Id: return fmt::format("{} ids", amount);
    case HoldUnit::File: return fmt::format("{} files", amount);
    case HoldUnit::Slot: return fmt::format("{} slots", amount);
  }
  return fmt::format("{}", amount);
}

HoldCharge& HoldCharge::operator=(HoldCharge&& other) noexcept {
  if (this != &other) {
    // The old amount must go back to its own bound before `ledger_` and `bound_` are replaced.
    // `other` is left without a ledger, so its destructor gives back nothing.
    release();
    ledger_ = std::move(other.ledger_);
    bound_ = other.bound_;
    amount_ = std::exchange(other.amount_, 0);
  }
  return *this;
}

Result<> HoldCharge::resize(u64 amount) {
  if (!ledger_) return fail("a charge that holds nothing cannot be resized");
  // Only the difference reaches the ledger: going from 10 to 25 adds 15. A refusal returns here,
  // before `amount_` changes.
  if (amount > amount_) {
    TOVA_TRY(add_within(*ledger_, bound_, amount - amount_));
  } else {
    subtract(*ledger_, bound_, amount_ - amount);
  }
  amount_ = amount;
  return {};
}

void HoldCharge::release() {
  if (ledger_) subtract(*ledger_, bound_, std::exchange(amount_, 0));
  ledger_.reset();
}

HoldBudget::HoldBudget() : ledger_(std::make_shared<detail::HoldLedger>()) {
  for (size_t i = 0; i < kHoldBoundCount; ++i) ledger_->limits[i] = kHoldLimits[i].limit;
}

HoldBudget::HoldBudget(std::initializer_list<std::pair<HoldBound, u64>> limits) : HoldBudget() {
  for (const auto& [bound, limit] : limits) ledger_->limits[static_cast<size_t>(bound)] = limit;
}

u64 HoldBudget::limit(HoldBound bound) const { return ledger_->limits[static_cast<size_t>(bound)]; }

u64 HoldBudget::held(HoldBound bound) const {
  return ledger_->held[static_cast<size_t>(bound)].load(std::memory_order_relaxed);
}

Result<HoldCharge> HoldBudget::try_charge(HoldBound bound, u64 amount) {
  TOVA_TRY(add_within(*ledger_, bound, amount));
  granted(bound);
  return HoldCharge(ledger_, bound, amount);
}

Result<HoldCharge> HoldBudget::charge(HoldBound bound, u64 amount, std::string_view what) {
  Result<HoldCharge> charge = try_charge(bound, amount);
  if (!charge) warn_refused(bound, what, charge.error());
  return charge;
}

bool HoldBudget::resize(HoldCharge& charge, u64 amount, std::string_view what) {
  // Read before the resize, which changes `charge.amount()`. Shrinking is no grant, so it does not
  // re-arm the warning.
  const bool grows = amount > charge.amount();
  const auto resized = charge.resize(amount);
  if (!resized) {
    warn_refused(charge.bound(), what, resized.error());
    return false;
  }
  if (grows) granted(charge.bound());
  return true;
}

bool HoldBudget::admits(HoldBound bound, u64 total, std::string_view what) {
  const Result<> admitted = try_admit(bound, total);
  if (!admitted) warn_refused(bound, what, admitted.error());
  return admitted.has_value();
}

// `total` is the whole amount, not an addition; the ledger's held count is neither read nor
// changed.
Result<> HoldBudget::try_admit(HoldBound bound, u64 total) {
  const u64 bound_limit = limit(bound);
  if (total > bound_limit) return tl::unexpected(refusal(bound, total, bound_limit));
  granted(bound);
  return {};
}

bool HoldBudget::admits_new_key(size_t keys, std::string_view map) {
  // Counts the key about to be added: under a limit of 4096, a map of 4095 keys may grow and one
  // of 4096 may not.
  const u64 total = u64{keys} + 1;
  const u64 bound_limit = limit(HoldBound::MapKeys);
  if (total <= bound_limit) return true;
  if (!full_maps_.contains(map)) {
    full_maps_.emplace(map);
    TOVA_WARN(log::kRuntime, "{} is refused: {}", map,
              refusal(HoldBound::MapKeys, total, bound_limit).message());
  }
  return false;
}

Error HoldBudget::refusal(HoldBound bound, u64 total, u64 limit) {
  const HoldLimit& named = hold_limit(bound);
  return Error(fmt::format("{} would pass the {} that {} may hold",
                           format_hold_amount(named.unit, total),
                           format_hold_amount(named.unit, limit), named.name));
}

void HoldBudget::warn_refused(HoldBound bound, std::string_view what, const Error& refusal) {
  // The exchange returns the old flag, so of several threads refused at once only one logs.
  if (ledger_->warned[static_cast<size_t>(bound)].exchange(true, std::memory_order_relaxed)) return;
  TOVA_WARN(log::kRuntime, "{} is refused: {}", what, refusal.message());
}

void HoldBudget::granted(HoldBound bound) {
  ledger_->warned[static_cast<size_t>(bound)].store(false, std::memory_order_relaxed);
}

}  // namespace tova

/*
 * Checks a HoldBudget, which refuses whatever would carry a kind of holding past its limit. A
 * charge from try_charge or charge counts for as long as the object returned lives, while admits,
 * admits_new_key and entry judge an amount that the caller measures. The tests set tiny limits so
 * that one more unit is refused, then read held, or the warnings that a LogCapture collects. That
 * capture is made before the calls whose warnings it counts.
 */
#include "base/hold_budget.h"

#include <gmock/gmock.h>

#include <map>
#include <thread>
#include <vector>

#include "support/log_capture.h"

namespace tova::test {
namespace {

using testing::HasSubstr;

TEST(HoldBudget, ChargesAddUpToTheBoundAndAreGivenBackWhenTheyGo) {
  HoldBudget budget{{HoldBound::Sounds, 100}};
  EXPECT_EQ(budget.limit(HoldBound::Sounds), 100u);
  EXPECT_EQ(budget.limit(HoldBound::Pictures), hold_limit(HoldBound::Pictures).limit);
  {
    // The inner block is what ends this charge: at its closing brace the held amount must fall
    // back to 0.
    Result<HoldCharge> first = budget.try_charge(HoldBound::Sounds, 60);
    ASSERT_TRUE(first);
    const Result<HoldCharge> second = budget.try_charge(HoldBound::Sounds, 41);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(),
              "101 bytes would pass the 100 bytes that decoded sounds may hold");
    EXPECT_TRUE(budget.try_charge(HoldBound::Sounds, 40));  // given back at once
    EXPECT_EQ(budget.held(HoldBound::Sounds), 60u);

    // A charge moves with its owner, and what it holds is counted once.
    HoldCharge moved = std::move(*first);
    // The emptied charges are still alive while the total is read, so 60 also shows that neither
    // still counts its old share.
    HoldCharge again;
    again = std::move(moved);
    EXPECT_EQ(budget.held(HoldBound::Sounds), 60u);
    EXPECT_EQ(again.amount(), 60u);

    // A resize replaces the charge's own share: 60 becomes 100, which just fits, where adding
    // would give 160. The refused 101 leaves the 100 as it was.
    ASSERT_TRUE(again.resize(100));
    EXPECT_FALSE(again.resize(101));
    EXPECT_EQ(again.amount(), 100u);
    ASSERT_TRUE(again.resize(10));
    EXPECT_EQ(budget.held(HoldBound::Sounds), 10u);
    EXPECT_EQ(budget.held(HoldBound::MovieData), 0u);
  }
  EXPECT_EQ(budget.held(HoldBound::Sounds), 0u);
  // Nothing so large that it wraps the sum passes.
  Result<HoldCharge> some = budget.try_charge(HoldBound::Sounds, 1);
  // 1 plus the largest u64 wraps to 0, which a plain comparison of the sum with 100 would let
  // through.
  EXPECT_FALSE(budget.try_charge(HoldBound::Sounds, ~u64{0}));
  EXPECT_EQ(budget.held(HoldBound::Sounds), 1u);
}

TEST(HoldBudget, ARefusedBoundWarnsOnceUntilItGrantsAgain) {
  LogCapture log("warn");
  HoldBudget budget{{HoldBound::Sounds, 3 * kMiB}, {HoldBound::ReadLines, 10}};
  Result<HoldCharge> held = budget.charge(HoldBound::Sounds, 2 * kMiB, "a.wav");
  EXPECT_FALSE(budget.charge(HoldBound::Sounds, 2 * kMiB, "b.wav"));
  EXPECT_FALSE(budget.charge(HoldBound::Sounds, 2 * kMiB, "c.wav"));
  EXPECT_EQ(log.count("b.wav is refused: 4 MiB would pass the 3 MiB that decoded sounds"), 1);
  EXPECT_EQ(log.count("c.wav"), 0);
  // 2 + 1 MiB just fits. The returned charge dies with the statement, so 2 MiB are held again, but
  // the grant has made the bound ready to warn once more.
  EXPECT_TRUE(budget.charge(HoldBound::Sounds, kMiB, "d.wav"));
  EXPECT_FALSE(budget.charge(HoldBound::Sounds, 2 * kMiB, "e.wav"));
  EXPECT_EQ(log.count("e.wav is refused"), 1);

  // What is measured where it lives warns alike, and each bound keeps its own account.
  EXPECT_TRUE(budget.admits(HoldBound::ReadLines, 10, "a line"));
  // The number is the whole amount, not an addition: 10 of 10 passes and 11 does not.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(budget.admits(HoldBound::ReadLines, 11, "a line"));
  EXPECT_EQ(
      log.count("a line is refused: 11 ids would pass the 10 ids that the lines already read"), 1);
}

// Each map is full for good once it is, whatever the others do.
TEST(HoldBudget, EachFullMapWarnsOnce) {
  LogCapture log("warn");
  HoldBudget budget{{HoldBound::MapKeys, 2}};
  for (int i = 0; i < 3; ++i) {
    // Here the number is how many keys the map has already, so 2 asks for a third. The grants to
    // voice_enable in between must not let face_init warn again.
    EXPECT_FALSE(budget.admits_new_key(2, "face_init"));
    EXPECT_TRUE(budget.admits_new_key(1, "voice_enable"));
  }
  EXPECT_FALSE(budget.admits_new_key(2, "voice_enable"));
  EXPECT_EQ(log.count("refused"), 2);
  EXPECT_THAT(log.lines().at(0), HasSubstr("face_init is refused: 3 keys would pass the 2 keys "
                                           "that a map keyed by the script may hold"));

  std::map<i32, i32> faces{{1, 10}, {2, 20}};
  ASSERT_NE(budget.entry(faces, 2, "faces"), nullptr);
  EXPECT_EQ(*budget.entry(faces, 2, "faces"), 20);
  // A key already there is found even in a full map, but a new one gives null and is not inserted.
  EXPECT_EQ(budget.entry(faces, 3, "faces"), nullptr);
  EXPECT_EQ(faces.size(), 2u);
}

// Sounds are decoded on threads of their own, and a charge may go on any of them.
TEST(HoldBudget, ChargesFromManyThreadsNeverPassTheBound) {
  constexpr u64 kLimit = 1000;
  HoldBudget budget{{HoldBound::Sounds, kLimit}};
  std::atomic<u64> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Three charges of 300 fit and a fourth would make 1200, so a check and an addition that
      // were not one step could show here.
      for (int i = 0; i < 20000; ++i) {
        Result<HoldCharge> charge = budget.try_charge(HoldBound::Sounds, 300);
        const u64 now = budget.held(HoldBound::Sounds);
        // A failed exchange loads the current maximum into seen, so the loop ends once another
        // thread has stored as much.
        for (u64 seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(most.load(), kLimit);
  EXPECT_EQ(budget.held(HoldBound::Sounds), 0u);
}

// The optional lets the budget die first. The release after it must still find the account that it
// gives back to.
TEST(HoldBudget, AChargeMayOutliveItsBudget) {
  std::optional<HoldBudget> budget(std::in_place);
  Result<HoldCharge> charge = budget->try_charge(HoldBound::MovieData, 5);
  ASSERT_TRUE(charge);
  budget.reset();
  charge->release();
  EXPECT_EQ(charge->amount(), 0u);
}

}  // namespace
}  // namespace tova::test

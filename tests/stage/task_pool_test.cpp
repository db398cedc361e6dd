// When waits end, whom they hold back, and what becomes of their slots.
#include "stage/task_pool.h"

#include <gtest/gtest.h>

#include "gfx/sprite_store.h"

namespace tova::test {
namespace {

struct Tasks : testing::Test {
  void pass(TaskSignals signals = {}) {
    pool.now_ms += 16;
    pool.run_task_callbacks(sprites, signals);
  }

  // The pass that ends the task, or 0 when twenty do not. The task is gone afterwards.
  int ending_pass(std::optional<TaskHandle> task, TaskSignals signals = {}) {
    int passes = 0;
    for (; passes < 20 && !pool.is_finished(task.value()); ++passes) pass(signals);
    // The pass after this call clears the slot, so a wait that never ended does not hold back the
    // next one under test.
    pool.find_task(task.value());
    pass();
    // Turns the 20 of a wait that outlasted the loop into 0.
    return passes % 20;
  }

  TaskHandle animate(std::optional<TaskHandle> parent) {
    const SpriteHandle sprite = insert_sprite(sprites, {});
    return pool.create_animation_task(sprites, {sprite}, parent).value();
  }

  TaskPool pool;
  HoldBudget budget;
  // Has to stay below `budget`, which it is built from, since members are constructed in the order
  // of their declaration.
  SpriteStore sprites{budget};
};

TEST_F(Tasks, EachWaitEndsByItsOwnRule) {
  // The clock starts 50 ms below the top of its range and wraps to 13 on the fourth pass of 16 ms,
  // so the first wait's 100 ms are counted across the wrap. Neither the click nor the skip
  // shortens that wait.
  pool.now_ms = UINT32_MAX - 50;
  EXPECT_EQ(ending_pass(pool.create_wait_time(100), {.click = true, .skip_active = true}), 8);
  EXPECT_EQ(ending_pass(pool.create_wait_frame(2)), 3);
  // A count of 0 is treated as 1: the wait for n frames ends on pass n + 1.
  EXPECT_EQ(ending_pass(pool.create_wait_frame(0)), 2);
  EXPECT_EQ(ending_pass(pool.create_wait_frame(UINT32_MAX), {.click = true}), 0);
  EXPECT_EQ(ending_pass(pool.create_wait_click()), 0);
  EXPECT_EQ(ending_pass(pool.create_wait_click(), {.wheel = true}), 1);
  EXPECT_EQ(ending_pass(pool.create_wait_click_or_time(100, false), {.voice_active = true}), 7);
  EXPECT_EQ(ending_pass(pool.create_wait_click_or_time(100, true), {.voice_active = true}), 0);
  EXPECT_EQ(
      ending_pass(pool.create_wait_click_or_time(100, true), {.click = true, .voice_active = true}),
      1);
  EXPECT_EQ(ending_pass(pool.create_wait_fx(SpriteHandle{99})), 1);
}

TEST_F(Tasks, AWaitHoldsBackTheNextUntilItIsRemoved) {
  const TaskHandle first = pool.create_wait_click().value();
  const TaskHandle second = pool.create_wait_click().value();
  pass({.click = true});
  EXPECT_TRUE(pool.is_finished(first));
  EXPECT_FALSE(pool.is_finished(second));
  // The click of the pass before ended the first wait alone; this pass removes that one and lets
  // the second take its own click.
  pass({.click = true});
  EXPECT_FALSE(pool.is_live(first));
  EXPECT_TRUE(pool.is_finished(second));
}

TEST_F(Tasks, AHeldBackParentTakesItsChildrenWithIt) {
  pool.create_wait_click();
  const TaskHandle parent = animate(std::nullopt);
  const TaskHandle child = animate(parent);
  pool.find_task(parent);
  pass();
  EXPECT_FALSE(pool.is_live(child));
}

TEST_F(Tasks, AFullPoolRefusesAndAReusedSlotIsAnotherTask) {
  const TaskHandle first = pool.create_wait_click_or_time(0, false).value();
  EXPECT_EQ(pool.task_result(first).value().duration_ms, 1U);
  for (int i = 1; i < TaskPool::kCapacity; ++i) ASSERT_TRUE(pool.create_wait_click());
  EXPECT_FALSE(pool.create_wait_frame(1));

  ending_pass(first);
  // This is slot 0 again with 1 in the upper half of the handle, so the old handle no longer
  // matches.
  EXPECT_EQ(pool.create_wait_click(), TaskHandle{0x10000});
  EXPECT_FALSE(pool.find_task(first));
}

}  // namespace
}  // namespace tova::test

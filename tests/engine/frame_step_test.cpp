// What the passes of a frame do for each other: waits, callbacks, jumps and the script thread.
#include <gmock/gmock.h>

#include <functional>
#include <map>

#include "harness/test_game.h"
#include "runtime/sound_passes.h"
#include "script/string_bank.h"
#include "support/log_capture.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using gamekit::kNextFrame;
using gamekit::Point;
using gamekit::user_mem;
using enum Opcode;

// Called with 0 it stops the thread and with 1 it lets it go on. The test below gets 1 back from
// stopping a running thread and 0 from resuming a stopped one.
constexpr CallId kSuspendThread{call_group::kThread, 2};

struct Frames : testing::Test, TestGame {
  // Tests name this wave as long, without its extension.
  Frames() : TestGame({.newer_dialect = true}) {
    config.audio_enabled = true;
    folder.write("long.wav", flat_wave(5000, 0.5));
  }

  RuntimeStatus::Kind status() { return engine().status().kind; }
  void wait_for_click() { script.call("wait", {1, -1}); }

  // The thread shares this word with the main script.
  void count() { script.op(Add, user_mem(0), 1); }
  u32 counted() { return runtime().vm.user_mem[0]; }

  // The main script starts what is written next as the thread, and then never waits.
  void start_thread() {
    // The point is created before it is placed, so the main script can refer to code that is
    // written later. The main loop never yields, and the small budget is what ends its share of
    // each frame.
    const Point worker = script.point();
    script.call("create_thread", {worker});
    script.forever([] {});
    script.place(worker);
    config.script_budget_per_frame = 100;
  }
};

TEST_F(Frames, APollingScriptSeesEachPressOnceWheneverItComes) {
  script.forever([&] {
    // The script asks once a frame, so the seven frames after a press would count it several times
    // if it were not used up by the first answer.
    script.when(script.call("get_push_key"), [&] { count(); });
    script.call(kNextFrame);
  });
  for (u32 presses = 1; presses <= 4; ++presses) {
    press("ArrowUp");
    step(7);
    EXPECT_EQ(counted(), presses);
  }
}

TEST_F(Frames, AClickCutsOneSoundWaitShortWheneverItComes) {
  script.forever([&] {
    script.call("se_play_ex", {0, 0, sound_flag::kWait, "long", 3});
    count();
  });
  // The first sound must be playing and waited for before a click can cut it short. Each click
  // then gets seven frames, in which the following wait must not end as well.
  step(2);
  for (u32 clicks = 1; clicks <= 4; ++clicks) {
    click(5, 5);
    step(7);
    EXPECT_EQ(counted(), clicks);
  }
}

// A press while a line is revealing shows the rest of it, and only the next one turns the page,
// after a scene effect's wait as well as without one.
TEST_F(Frames, APressDuringARevealOnlyCompletesTheLine) {
  const std::map<std::string, std::function<void()>> inputs{
      {"Space", [&] { press("Space"); }},
      {"Enter", [&] { press("Enter"); }},
      {"the left button", [&] { click(5, 5); }},
      {"the wheel", [&] {
         engine().dispatch_engine_input(WheelEvent{-1});
         step();
       }}};
  for (const bool after_effect : {false, true}) {
    for (const auto& [input, give] : inputs) {
      const std::string path = input + (after_effect ? " after an effect" : "");
      // Both the engine and the script start afresh, as leftovers of one input would spoil the
      // next combination.
      restart();
      script = gamekit::ScriptBuilder({.newer_dialect = true});
      script.call("text_init", {0, 0, 0, 0, 500, 500, 100, 8});
      script.call("text_set_speed", {100});  // 300 ms a character at this size
      if (after_effect) {
        script.call("sp_set", {0, 10, 0, "bk_white"});
        script.call({call_group::kRun, 0}, {0, 100, 1});
      }
      for (int line = 0; line < 2; ++line) {
        script.call("text_w", {0, "AAAAAAAAAA", kEmptyString, kEmptyString});
        // The count rises only once the page of a line has been turned, so it tells a completed
        // line from a passed one.
        count();
      }
      script.idle();

      while (!runtime().text.reveal_enabled) step();
      // Ten characters take 3 seconds to appear, so a reveal that is over a few frames from here
      // was completed by the input.
      give();
      step(5);
      EXPECT_FALSE(runtime().text.reveal_enabled) << path;
      EXPECT_EQ(status(), RuntimeStatus::WaitClick) << path;
      EXPECT_EQ(counted(), 0U) << path;
      // The line is complete now, so the same input turns the page and the second line begins to
      // reveal.
      give();
      step(5);
      EXPECT_EQ(counted(), 1U) << path;
      EXPECT_TRUE(runtime().text.reveal_enabled) << path << ": the second line shows";
    }
  }
}

TEST_F(Frames, QueuedSoundReleasesNeedNoCall) {
  call("se_load", {0, 0, "long"});
  const AudioHandle sound = sound_context(world()).sound_of({SoundCategory::Se, 0}).value();
  // Counted while the sound still holds its slot, so its release shows as exactly one more.
  const size_t free_slots = world().audio.free_slot_count(sound.group);
  runtime().history.icons.pending_sound_releases = {sound};
  step();
  EXPECT_EQ(world().audio.free_slot_count(sound.group), free_slots + 1);
}

TEST_F(Frames, CallbacksRunInOrderAndMayWaitThemselvesBeforeTheClickWaitGoesOn) {
  wait_for_click();
  script.end();
  // The first callback sets 10 and waits, the second doubles. In this order the word ends at 20,
  // in the other it would end at 10.
  const Point first = script.here();
  script.mov(user_mem(0), 10);
  wait_for_click();
  script.ret();
  const Point second = script.here();
  script.op(Mul, user_mem(0), 2);
  script.call("auto_set", {1});
  script.ret();

  step();
  // The points 0 and 99 lead nowhere and must be passed over without holding up the second
  // callback.
  for (const u32 point : {first.id, 0U, 99U, second.id}) runtime().callback_ring.push(point);
  step(10);
  // Still 10, because the second callback may not start while the first is waiting for its click.
  EXPECT_EQ(counted(), 10U);
  runtime().text.auto_wait_ms = 200;
  // This click belongs to the callback's wait. The second callback then switches auto on, so the
  // main script's click wait comes back with a time limit of 200 ms and runs out without another
  // click.
  click(5, 5);
  step(2);
  EXPECT_EQ(counted(), 20U);
  EXPECT_EQ(runtime().waits.current_wait(), WaitRequest::AutoClickOrTime(200));
  step(16);
  EXPECT_EQ(status(), RuntimeStatus::Halted);
}

TEST_F(Frames, ALineOnAutoWaitsForAClickOnceAMenuHasSwitchedAutoOff) {
  script.call("auto_set", {1});
  script.call("text_init", {0, 0, 0, 0, 500, 500, 100, 8});
  script.call("text_w", {0, "A", kEmptyString, kEmptyString});
  script.end();
  const Point menu = script.here();
  script.call("auto_set", {0});
  script.ret();

  step(3);
  ASSERT_EQ(runtime().waits.current_wait()->kind, WaitKind::AutoClickOrTime);
  runtime().callback_ring.push(menu.id);
  // Far more frames than an automatic wait would last, so the line is seen to stay until the
  // click.
  step(200);
  EXPECT_EQ(runtime().waits.current_wait(), WaitRequest::Click());
  EXPECT_EQ(status(), RuntimeStatus::WaitClick);
  click(5, 5);
  step(3);
  EXPECT_EQ(status(), RuntimeStatus::Halted);
}

TEST_F(Frames, AClickWaitSurvivesACallbackThatCannotBeEntered) {
  wait_for_click();
  script.end();
  step();
  // No such point exists in the script, and the failed entry must neither end nor lose the wait
  // that was interrupted.
  runtime().callback_ring.push(99);
  step(5);
  EXPECT_EQ(status(), RuntimeStatus::WaitClick);
  click(5, 5);
  step();
  EXPECT_EQ(status(), RuntimeStatus::Halted);
}

TEST_F(Frames, APushedPointIsJumpedToAtTheNextSlice) {
  const Point menu = script.point();
  // The push itself does not jump, so the first count still runs. The next frame then begins at
  // the menu, and the second count is not reached.
  script.call("list_stack_push_point", {menu});
  count();
  script.call(kNextFrame);
  count();
  script.place(menu);
  script.call({call_group::kSystem, 53}, {}, 1);
  script.end();
  step(5);
  EXPECT_EQ(counted(), 1U);
  EXPECT_EQ(var(1), 1);
  EXPECT_EQ(status(), RuntimeStatus::Halted);
}

TEST_F(Frames, AHistorySkipEndsAtItsTargetWithASavepointAndTheUpdatePoint) {
  script.call("run_no_wait");
  // This is the address of the end instruction, so the savepoint must resume in front of it and
  // not behind.
  const u32 target = script.address();
  script.end();
  const Point update = script.here();
  count();
  script.ret();
  // The update point is run as a callback once the skip arrives, which is what the single count
  // shows.
  runtime().history.icons.secondary_update_point = update.id;
  runtime().skip.text_skip_enabled = true;
  call("history_skip", {target});
  step(2);
  EXPECT_EQ(counted(), 1U);
  EXPECT_EQ(world().skip_word(), 0);
  ASSERT_TRUE(runtime().save.armed_savepoint);
  EXPECT_EQ(runtime().save.armed_savepoint->resume_pc, target);
}

TEST_F(Frames, AFullTaskPoolLetsTheScriptGoOn) {
  const LogCapture log;
  wait_for_click();
  script.end();
  while (world().tasks.create_wait_click()) continue;
  step(2);
  EXPECT_EQ(status(), RuntimeStatus::Halted);
  EXPECT_TRUE(log.contains("task pool full"));
}

TEST_F(Frames, TheThreadGetsSixtyFourStepsAndCanBeSuspended) {
  start_thread();
  script.forever([&] { count(); });
  step(3);
  // One count and its jump are two steps, so 64 steps make 32 counts. The thread first runs in the
  // frame after its creation, which leaves two of the three frames.
  EXPECT_EQ(counted(), 64U);
  EXPECT_EQ(value(kSuspendThread, {0}), 1);
  step(3);
  EXPECT_EQ(value(kSuspendThread, {1}), 0);
  step();
  // Three suspended frames added nothing, and the one after resuming adds 32.
  EXPECT_EQ(counted(), 96U);
}

TEST_F(Frames, AThreadCanHandOverToAnotherWhichWaitsAndReturns) {
  const LogCapture log("error");
  start_thread();
  const Point heir = script.point();
  script.call("create_thread", {heir});
  // The new thread takes over at once, so this loop must not get to write its 99.
  script.forever([&] { script.mov(user_mem(0), 99); });
  script.place(heir);
  script.call(kNextFrame);
  count();
  script.call("wait", {0, 40});
  count();
  script.ret();
  // The frames go to starting the thread, handing over and the wait for the next frame before the
  // first count. The 40 ms then hold back the second count until the seventh frame.
  for (const u32 expected : {0, 0, 0, 1, 1, 1, 2, 2}) {
    step();
    EXPECT_EQ(counted(), expected) << "frame " << engine().frame().number;
  }
  // Only the thread has returned, and the main script's loop runs on.
  EXPECT_EQ(status(), RuntimeStatus::Running);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Frames, AThreadsWaitForAWaveEndsWithTheWave) {
  script.call("sp_set", {0, 10, 0, "bk_white"});
  start_thread();
  script.call("fx_raster_start", {100, 500, 500, 0});
  script.call("fx_raster_stop", {100, 0});
  // The wave has been told to stop but takes time to die down, so the count must still be 0 after
  // five frames and 1 after ten more.
  script.call("fx_effect_wait", {0});
  count();
  script.ret();
  step(5);
  EXPECT_EQ(counted(), 0U);
  step(10);
  EXPECT_EQ(counted(), 1U);
}

}  // namespace
}  // namespace tova::test

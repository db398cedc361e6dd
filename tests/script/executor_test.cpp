// Instructions word by word, against a host that answers every system call alike.
#include "script/executor.h"

#include <gmock/gmock.h>

#include "base/byte_io.h"
#include "script/instruction.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using enum Opcode;
using enum OperandKind;

constexpr u32 op(Opcode opcode) { return kOpcodeMark | static_cast<u32>(opcode); }
constexpr u32 at(OperandKind kind, u16 lo16, u16 hi12 = 0) {
  return Operand::of(kind, lo16, hi12).raw;
}
constexpr u32 kMinusOne = 0xFFFFFFFF;

struct Machine : ScriptHost {
  ExtcallOutcome dispatch_system_call(CallId /*id*/) override { return answer; }
  std::string_view system_call_name(CallId /*id*/) const override { return "some_call"; }
  void reset_adv() override {}
  void end_history_skip() override { ++arrivals; }

  // Runs these words from address 12 until they end, wait or make a system call.
  StepResult run(const Words& words) {
    ByteWriter script;
    script.zeros(12);
    for (const u32 word : words) script.write<u32>(word);
    assets.script = script.write<u32>(op(End)).take();
    vm.pc = 12;
    return run_instructions(vm, assets, *this, 100);
  }

  u32 read(u32 operand) {
    EXPECT_FALSE(run({op(Mov), at(Var, 99), operand}).fault);
    return vm.vars[99];
  }

  Vm vm;
  CoreAssets assets;
  ExtcallOutcome answer;
  int arrivals = 0;
};

TEST(Operands, EachKindFindsItsWord) {
  Machine m;
  m.vm.vars[1] = 2;
  m.vm.vars[2] = kMinusOne;
  m.vm.arg_base = 100;
  m.vm.temp_mem[2] = 51;
  m.vm.temp_mem[105] = 52;
  m.vm.value_stack = {31, 32};
  m.vm.arg_stack = {81, 82, 83};
  m.vm.memdat = {0, 0, 0, 0, at(MemDat, 0, 3), 61, 62, 63, 64, 65};
  const std::pair<u32, u32> kCases[] = {
      {0x0FFFFFFF, 0x0FFFFFFF},
      {0x9FFFFFFF, 100},
      {0xA0000000, 0xA0000000},
      {at(MemUser, 2), 0},
      {at(Stack, 0), 31},
      {at(MemTemp, 1), 51},
      {at(MemTemp, 1, 3), 52},
      {at(MemTemp, 2), 0},
      {at(MemDat, 1, 1), 63},
      {at(MemDat, 1, 4), 0},
      {at(MemDatIndirect, 1, 0), 65},
      {at(MemDatIndirect, 1, 6), 62},
      {at(ArgStack, 1), 83},
      {at(ArgStack, 3), 81},
  };
  for (const auto& [operand, expected] : kCases) {
    EXPECT_EQ(m.read(operand), expected) << to_string(Operand{operand});
  }

  m.run({op(Mov), at(MemDat, 1, 6), 7, op(Mov), at(MemUser, 2), 7, op(Mov), 5, 7});
  EXPECT_EQ(m.vm.status.kind, RuntimeStatus::Halted);
  EXPECT_THAT(std::span(m.vm.memdat).subspan(9), ElementsAre(65, 0, 0, 7));
}

TEST(Executor, PackedArgumentsCountDownFromTheFirstPushed) {
  Machine m;
  m.vm.arg_stack = {9};
  m.run({op(Push), 5, op(Push), 1, op(Push), 2, op(Push), 3, op(PackArgs), 3});
  EXPECT_THAT(m.vm.arg_stack, ElementsAre(9, 3, 2, 1));
  EXPECT_THAT(m.vm.value_stack, ElementsAre(5, 4));
  m.run({op(DropArgs), 3, op(Pop), at(Var, 1), op(NegSlot), 1, op(LnotSlot), 0x70002});
  EXPECT_THAT(m.vm.arg_stack, ElementsAre(9));
  EXPECT_THAT(std::span(m.vm.vars).first(3), ElementsAre(0, -5, 1));
}

TEST(Executor, OnlyTheNewerDialectReadsAGosubsPointAsAnOperand) {
  for (const bool dialect : {false, true}) {
    Machine m;
    m.assets.dialect = dialect;
    m.assets.points = {12};
    m.vm.vars[3] = 1;
    const StepResult step = m.run({op(GosubPoint), at(Var, 3), op(End), op(Ret)});
    EXPECT_EQ(step.fault.has_value(), !dialect);
    EXPECT_EQ(step.steps, dialect ? 3U : 1U);
  }
}

TEST(Executor, FaultsTellWhatWasOutOfRange) {
  const std::pair<Words, const char*> kCases[] = {
      {{op(Push), at(Stack, 2)}, "stack slot 2 is out of range for depth 0"},
      {{op(Mov), at(ArgStack, 0), 1}, "argument stack reverse slot 0 is out of range for depth 0"},
      {{op(Sub), at(Var, 0), 5, op(Push), at(MemDat, 0)},
       "Mem.dat read out of range at offset=0x0, len=0x14"},
      {{op(Nop), op(Pop), at(Var, 0)}, "script stack underflow at pc=0x00000010"},
      {{op(PackArgs), kMinusOne}, "negative count -1 at pc=0x0000000C"},
      {{op(PackArgs), 1}, "script stack underflow at pc=0x0000000C"},
      {{op(DropArgs), 1}, "script argument stack underflow at pc=0x0000000C"},
      {{op(Push), 1, kOpcodeMark | 252}, "script stack underflow at pc=0x00000014"},
      {{op(Mov)}, "script read out of bounds at pc=0x00000014, len=0x14"},
  };
  for (const auto& [words, message] : kCases) {
    Machine m;
    m.vm.memdat.resize(5);
    const StepResult step = m.run(words);
    EXPECT_EQ(step.fault ? vm_fault_to_string(*step.fault) : "no fault", message);
  }
}

TEST(Executor, ACallsOutcomeDecidesItsResultAndTheStatus) {
  constexpr u32 kUntouched = 77;
  constexpr u32 kMspWait = 0x000B0003;
  const struct {
    ExtcallOutcome answer;
    u32 id;
    u32 result;
    StepResult::Kind step;
    const char* status;
  } kCases[] = {
      {Continue{}, 1, kUntouched, StepResult::Continue, "running pc=0x00000018"},
      {Value{4}, 1, 4, StepResult::Continue, "running pc=0x00000018"},
      {Value{4}, kMspWait, kUntouched, StepResult::Continue, "running pc=0x00000018"},
      {Skip{}, 1, 0, StepResult::Continue, "running pc=0x00000018"},
      {Yield{}, 1, kUntouched, StepResult::Stop, "running pc=0x00000018"},
      {Yield{5}, 1, 5, StepResult::Stop, "running pc=0x00000018"},
      {Wait{6, WaitRequest::TextReveal(1)}, 1, 6, StepResult::Wait,
       "wait frame (task) pc=0x00000018"},
      {Wait{6, WaitRequest::AutoClickOrTime(1)}, 1, 6, StepResult::Wait,
       "wait click (task) pc=0x00000018"},
      {Block{}, 0x00020010, kUntouched, StepResult::Stop,
       "unsupported extcall pc=0x0000000C ext_0002_0010.some_call dst_slot=3"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(to_string(row.answer));
    Machine m;
    m.answer = row.answer;
    m.vm.vars[3] = kUntouched;
    EXPECT_EQ(m.run({op(Extcall), row.id, 3}).kind, row.step);
    EXPECT_EQ(m.vm.vars[3], row.result);
    EXPECT_EQ(to_string(m.vm.status), row.status);
    EXPECT_FALSE(m.run({op(Extcall), row.id, kBankWords}).fault) << "a wild destination";
  }
}

TEST(Executor, AHistorySkipEndsJustPastItsTarget) {
  Machine m;
  m.vm.history_skip_armed = true;
  m.vm.history_skip_target = 16;
  const StepResult step = m.run({op(Mov), at(Var, 1), 1, op(Mov), at(Var, 2), 1});
  EXPECT_EQ(step.kind, StepResult::Stop);
  EXPECT_EQ(m.vm.pc, 24U);
  EXPECT_EQ(m.arrivals, 1);
  EXPECT_FALSE(m.vm.history_skip_armed);
}

TEST(Tracer, ShowsOnlyTheLinesInsideItsWindow) {
  const LogCapture log;
  Machine m;
  m.vm.tracer = {.trace_flag = true, .first_pc = 20, .last_pc = 24};
  m.run({op(Nop), op(Push), kMinusOne, op(Nop)});
  EXPECT_THAT(log.lines(), Contains("opcode pc=0x00000010 word=0x0001001F opcode=31(push) "
                                    "stack_len=0 arg_len=0 call_depth=0"));
  EXPECT_THAT(log.lines(), Contains("  op push src=literal_slot(0xFFFFFFFF) value=-1"));
  EXPECT_FALSE(log.contains("nop"));
}

}  // namespace
}  // namespace tova::test

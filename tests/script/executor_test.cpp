// Instructions word by word, against a host that answers every system call alike.
#include "script/executor.h"

#include <gmock/gmock.h>

#include <numeric>
#include <random>

#include "base/byte_io.h"
#include "script/instruction.h"
#include "support/log_capture.h"

namespace tova::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using enum Opcode;
using enum OperandKind;

// The mark is 0x00010000, so op(Push), opcode 31, is the word 0x0001001F that the tracer test
// expects.
constexpr u32 op(Opcode opcode) { return kOpcodeMark | static_cast<u32>(opcode); }
// The raw word of an operand. For MemDat `lo16` names the variable that holds the index and `hi12`
// is added to it: with variable 1 at 2, at(MemDat, 1, 1) means index 3.
constexpr u32 at(OperandKind kind, u16 lo16, u16 hi12 = 0) {
  return Operand::of(kind, lo16, hi12).raw;
}
constexpr u32 kMinusOne = 0xFFFFFFFF;

// The call that gives up its destination, as the movie wait does.
constexpr u32 kNoResultCall = 0x000B0003;

// The host together with the state it runs on. Variables, stacks and memories carry over from one
// run() to the next, so a case that needs a clean start makes its own Machine.
struct Machine : ScriptHost {
  ExtcallOutcome dispatch_system_call(CallId id, ScriptContext& caller) override {
    if (id == CallId::from_word(kNoResultCall)) caller.ext_dst = kNoDestination;
    return answer;
  }
  std::string_view system_call_name(CallId /*id*/) const override { return "some_call"; }
  void reset_adv() override {}
  void end_history_skip(ScriptContext& /*context*/) override { ++arrivals; }

  // Runs these words from address 12 until they end, wait or make a system call.
  StepResult run(const Words& words, u64 max_steps = 100, bool one_by_one = false) {
    ByteWriter script;
    script.zeros(12);
    for (const u32 word : words) script.write<u32>(word);
    // The End added here stops a program that runs off its last word. An instruction cut short
    // takes it as an operand instead: a lone Mov at 12 reads End at 16 and faults at 20, the
    // script's length.
    assets.script = script.write<u32>(op(End)).take();
    context.pc = 12;
    return (one_by_one ? run_instructions_one_by_one : run_instructions)(vm, context, assets, *this,
                                                                         max_steps);
  }

  u32 read(u32 operand) {
    EXPECT_FALSE(run({op(Mov), at(Var, 99), operand}).fault);
    return context.vars[99];
  }

  Vm vm;
  ScriptContext context;
  CoreAssets assets;
  ExtcallOutcome answer;
  int arrivals = 0;
};

TEST(Operands, EachKindFindsItsWord) {
  Machine m;
  m.context.vars[1] = 2;
  m.context.vars[2] = kMinusOne;
  m.context.arg_base = 100;
  m.vm.temp_mem[2] = 51;
  // This index is `arg_base` 100 plus variable 1, which is 2, plus a `hi12` of 3. With a `hi12` of
  // 0, `arg_base` is left out and at(MemTemp, 1) reads temp_mem[2].
  m.vm.temp_mem[105] = 52;
  // Stack slots count from the bottom, starting at 0, while ArgStack slots count from the top,
  // starting at 1.
  m.context.value_stack = {31, 32};
  m.context.arg_stack = {81, 82, 83};
  // Indexes count from word 4, so at(MemDat, 1, 1) is word 4 + 2 + 1 = 7, and at(MemDat, 1, 4) is
  // word 10, just past the end, which reads 0. The indirect kind first looks up an offset in word
  // 4 + `hi12`: at(MemDatIndirect, 1, 0) finds the 3 in word 4 and reads word 4 + 3 + 2 = 9. With
  // a `hi12` of 6 that word does not exist and counts as 0, so word 6 is read.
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

  // The first write goes to word 4 + 2 + 6 = 12, so `memdat` grows from 10 words to 13 with zeros
  // between. The writes through index -1 and into a literal raise no fault, and the run still
  // reaches End.
  m.run({op(Mov), at(MemDat, 1, 6), 7, op(Mov), at(MemUser, 2), 7, op(Mov), 5, 7});
  EXPECT_EQ(m.context.status.kind, RuntimeStatus::Halted);
  EXPECT_THAT(std::span(m.vm.memdat).subspan(9), ElementsAre(65, 0, 0, 7));
}

TEST(Executor, PackedArgumentsCountDownFromTheFirstPushed) {
  Machine m;
  m.context.arg_stack = {9};
  // PackArgs moves 3, 2 and 1 in turn onto the argument stack, so the first pushed ends on top, as
  // ArgStack slot 1. It also leaves a word on the value stack, here 4.
  m.run({op(Push), 5, op(Push), 1, op(Push), 2, op(Push), 3, op(PackArgs), 3});
  EXPECT_THAT(m.context.arg_stack, ElementsAre(9, 3, 2, 1));
  EXPECT_THAT(m.context.value_stack, ElementsAre(5, 4));
  // DropArgs takes that word off again along with the arguments, so Pop finds the 5 and NegSlot
  // turns variable 1 into -5. LnotSlot uses only the low half of 0x70002, which is slot 2: its 0
  // becomes 1.
  m.run({op(DropArgs), 3, op(Pop), at(Var, 1), op(NegSlot), 1, op(LnotSlot), 0x70002});
  EXPECT_THAT(m.context.arg_stack, ElementsAre(9));
  EXPECT_THAT(std::span(m.context.vars).first(3), ElementsAre(0, -5, 1));
}

TEST(Executor, OnlyTheNewerDialectReadsAGosubsPointAsAnOperand) {
  for (const bool newer_dialect : {false, true}) {
    Machine m;
    m.assets.newer_dialect = newer_dialect;
    m.assets.points = {12};
    m.context.vars[3] = 1;
    // The point's offset 12 counts from address 12, so point 1 is the Ret at 24: the gosub, the
    // Ret and the End at 20 make three steps. The older dialect takes the raw word at(Var, 3) for
    // the point's number, which is far out of range, and the faulting instruction still counts as
    // a step.
    const StepResult step = m.run({op(GosubPoint), at(Var, 3), op(End), op(Ret)});
    EXPECT_EQ(step.fault.has_value(), !newer_dialect);
    EXPECT_EQ(step.steps, newer_dialect ? 3U : 1U);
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
    // Five words make Mem.dat 20 bytes long, the len=0x14 of the message. Sub leaves variable 0 at
    // -5, so the read lands at word 4 - 5 = -1, before the start.
    m.vm.memdat.resize(5);
    const StepResult step = m.run(words);
    EXPECT_EQ(step.fault ? vm_fault_to_string(*step.fault) : "no fault", message);
  }
}

TEST(Executor, ACallsOutcomeDecidesItsResultAndTheStatus) {
  // Differs from each value that the calls below store, so a variable left alone can't be taken
  // for a written one.
  constexpr u32 kUntouched = 77;
  const struct {
    ExtcallOutcome answer;
    u32 id;
    u32 result;
    StepResult::Kind step;
    const char* status;
  } kCases[] = {
      {Continue{}, 1, kUntouched, StepResult::Continue, "running pc=0x00000018"},
      {Value{4}, 1, 4, StepResult::Continue, "running pc=0x00000018"},
      {Value{4}, kNoResultCall, kUntouched, StepResult::Continue, "running pc=0x00000018"},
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
    m.context.vars[3] = kUntouched;
    // An Extcall takes three words, so the status after it stands at 12 + 12 = 0x18. Block is the
    // exception: its status names the call's own address, 0xC.
    EXPECT_EQ(m.run({op(Extcall), row.id, 3}).kind, row.step);
    EXPECT_EQ(m.context.vars[3], row.result);
    EXPECT_EQ(to_string(m.context.status), row.status);
    EXPECT_FALSE(m.run({op(Extcall), row.id, kBankWords}).fault) << "a wild destination";
  }
}

TEST(Executor, AHistorySkipEndsJustPastItsTarget) {
  Machine m;
  m.vm.history_skip_armed = true;
  // Address 16 is inside the first Mov, which fills 12 to 23. The skip ends once that instruction
  // is done, with the pc at 24, and the second Mov does not run.
  m.vm.history_skip_target = 16;
  const StepResult step = m.run({op(Mov), at(Var, 1), 1, op(Mov), at(Var, 2), 1});
  EXPECT_EQ(step.kind, StepResult::Stop);
  EXPECT_EQ(m.context.pc, 24U);
  EXPECT_EQ(m.arrivals, 1);
  EXPECT_FALSE(m.vm.history_skip_armed);
}

// What a run leaves that the quick path could get wrong.
std::string state_after(const Machine& m, const StepResult& step) {
  const Vm& vm = m.vm;
  const ScriptContext& script = m.context;
  return fmt::format(
      "kind={} steps={} fault={} status={} pc={} vars={} stack={} temp={} user={} events={}",
      static_cast<int>(step.kind), step.steps, step.fault ? vm_fault_to_string(*step.fault) : "-",
      to_string(script.status), script.pc, fmt::join(std::span(script.vars).first(8), ","),
      fmt::join(script.value_stack, ","), fmt::join(std::span(vm.temp_mem).first(4), ","),
      fmt::join(std::span(vm.user_mem).first(4), ","), vm.event_log.size());
}

// Runs the words both ways, from the same start and with each of the budgets.
void expect_as_one_by_one(
    const Words& words, const std::vector<u32>& points, const std::vector<u64>& budgets,
    const std::function<void(Machine&)>& prepare = [](Machine&) {}) {
  for (const u64 budget : budgets) {
    std::array<std::string, 2> states;
    for (const bool one_by_one : {false, true}) {
      Machine m;
      m.assets.points = points;
      prepare(m);
      const StepResult step = m.run(words, budget, one_by_one);
      states[one_by_one] = state_after(m, step);
    }
    // Stopping at the first budget that differs, the lowest in a rising list, points near the
    // instruction that went wrong.
    ASSERT_EQ(states[0], states[1]) << "budget " << budget;
  }
}

TEST(QuickPath, GivesWhatTheOneByOneRunGives) {
  // Points 1 to 4: address 12, address 48, an address inside an instruction, and one that
  // overflows; 5 is out of range.
  const std::vector<u32> points = {0xFFFFFFF4, 1, 36, 0};
  constexpr u32 kLiteral = 0xA0000003;
  const struct {
    const char* what;
    Words words;
  } kCases[] = {
      {"a counting loop",
       {op(Mov), at(Var, 1), 3, op(JfPoint), 3, at(Var, 1), op(Mov), at(Var, 2), at(Var, 1),
        op(BitAnd), at(Var, 2), 0xFFFFFF, op(Sub), at(Var, 1), 1, op(JmpPoint), 3}},
      {"every binary operation on each kind of plain operand",
       {op(Mov),    at(Var, 1), 0x0FFFFFFF, op(Mov),    at(Var, 2), kLiteral,   op(Mul),
        at(Var, 2), at(Var, 2), op(Add),    at(Var, 1), kLiteral,   op(Div),    at(Var, 2),
        kLiteral,   op(Mod),    at(Var, 1), 7,          op(Shl),    at(Var, 1), 33,
        op(Shr),    at(Var, 2), 1,          op(BitOr),  at(Var, 3), at(Var, 2), op(BitXor),
        at(Var, 3), 5,          op(Eq),     at(Var, 3), at(Var, 3), op(Ne),     at(Var, 4),
        at(Var, 3), op(Le),     at(Var, 1), at(Var, 2), op(Ge),     at(Var, 1), at(Var, 2),
        op(Lt),     at(Var, 5), kLiteral,   op(Gt),     at(Var, 6), kLiteral,   op(Lor),
        at(Var, 7), at(Var, 3), op(Land),   at(Var, 7), 0}},
      {"the lowest number divided by minus one",
       {op(Mov), at(Var, 1), 0x80000000, op(Div), at(Var, 1), kMinusOne, op(Mod), at(Var, 1),
        kMinusOne}},
      {"a division by a variable that is zero", {op(Nop), op(Div), at(Var, 1), at(Var, 2)}},
      {"a remainder of zero", {op(Mod), at(Var, 1), 0}},
      {"operands of memories and stacks among plain ones",
       {op(Mov),
        at(Var, 1),
        2,
        op(Mov),
        at(MemTemp, 1),
        9,
        op(Add),
        at(Var, 3),
        at(MemTemp, 1),
        op(Mov),
        at(MemUser, 1),
        at(Var, 3),
        op(Push),
        at(Var, 3),
        op(Mov),
        at(Var, 4),
        at(Stack, 0),
        op(Mov),
        at(Stack, 0),
        4,
        op(Mov),
        5,
        6,
        op(Add),
        kLiteral,
        1}},
      {"a jump to the point that overflows", {op(Mov), at(Var, 1), 1, op(JmpPoint), at(Var, 1)}},
      {"a jump to point 0, which jumps nowhere", {op(JmpPoint), 0, op(Mov), at(Var, 1), 2}},
      {"a jump through a point out of range", {op(JmpPoint), 5}},
      {"a jump through a memory", {op(JmpPoint), at(MemTemp, 0)}},
      {"a jump into an instruction", {op(Mov), at(Var, 1), 0x0001000C, op(JmpPoint), 3}},
      {"tests of each kind of condition",
       {op(JfPoint), 0, 0, op(JfPoint), 5, 1, op(JfPoint), 5, at(Stack, 0), op(JfPoint), 4,
        kLiteral, op(JfPoint), 5, at(Var, 1)}},
      {"a word that is no opcode", {op(Nop), op(Mov) + 0x10000, at(Var, 1), 1}},
      {"an unknown opcode", {op(Mov), at(Var, 1), 1, kOpcodeMark, op(Mov), at(Var, 1), 2}},
      {"an instruction cut short by the end", {op(Nop), op(Mov), at(Var, 1)}},
      {"a jump cut short by the end", {op(JmpPoint)}},
  };
  // Budgets 1 to 40 cut each program short at every step up to the fortieth, which also ends the
  // loops that never reach End.
  std::vector<u64> every_budget(40);
  std::iota(every_budget.begin(), every_budget.end(), 1);
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.what);
    expect_as_one_by_one(row.words, points, every_budget);
  }
  SCOPED_TRACE("a history skip armed ahead");
  expect_as_one_by_one(kCases[0].words, points, every_budget, [](Machine& m) {
    m.vm.history_skip_armed = true;
    // In the counting loop 44 is the last word of the Mov at 36, so the skip ends with the pc at
    // 48, given a budget of three steps or more.
    m.vm.history_skip_target = 44;
  });
}

// The quick path reads each instruction's operand kinds once; the script changed under it is read
// again when the machine is told.
TEST(QuickPath, ReadsAScriptChangedInPlaceAfreshWhenTold) {
  Machine m;
  m.context.vars[2] = 7;
  ASSERT_FALSE(m.run({op(Mov), at(Var, 1), 5, op(Add), at(Var, 1), 1}).fault);
  EXPECT_EQ(m.context.vars[1], 6);
  for (const auto& [word, value] : {std::pair{at(Var, 2), 7u}, {at(MemTemp, 0), 0u}}) {
    // Address 20 holds the source operand of the first Mov. The first change keeps it a variable;
    // the second makes it a memory operand, so the kind read earlier no longer fits.
    store_le(&m.assets.script[12 + 8], word);
    // Without this the kinds read in an earlier run could still be used for the new word.
    m.vm.instruction_forms.forget();
    m.context.pc = 12;
    // Called directly because run() would lay out a new script over the change. One step executes
    // the Mov and not the Add, so variable 1 shows the source alone.
    EXPECT_EQ(run_instructions(m.vm, m.context, m.assets, m, 1).steps, 1);
    EXPECT_EQ(m.context.vars[1], value);
  }
}

TEST(QuickPath, GivesWhatTheOneByOneRunGivesForRandomPrograms) {
  // Small programs of plain and other instructions, over a few variables that hold small and
  // extreme numbers, so that loops, faults and stops all come up.
  std::mt19937 random(24);
  const auto pick = [&](std::initializer_list<u32> choices) {
    return *(choices.begin() +
             std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random));
  };
  const auto operand = [&] {
    return pick({at(Var, 1), at(Var, 2), at(Var, 3), 0, 1, 2, 31, 0x0FFFFFFF, 0xA0000000, kMinusOne,
                 at(MemTemp, 1), at(Stack, 0), at(MemUser, 2), at(ArgStack, 1)});
  };
  for (int program = 0; program < 300; ++program) {
    Words words;
    for (int i = 0; i < 12; ++i) {
      const u32 opcode = pick(
          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 22, 26, 27, 28, 30, 31});
      words.push_back(kOpcodeMark | opcode);
      const auto count = opcode_info(static_cast<u16>(opcode))->operand_count;
      // Opcodes 9 and 10 take a point first. It is drawn from 0 to 6, so that jumps often land
      // somewhere, though 6 exceeds the five points. Opcode 10 then draws the rest of its
      // operands, and opcode 9 draws none.
      if (opcode == 9 || opcode == 10) words.push_back(pick({0, 1, 2, 3, 4, 5, 6}));
      for (u8 k = opcode == 10 ? 1 : opcode == 9 ? count : 0; k < count; ++k) {
        words.push_back(operand());
      }
    }
    std::vector<u32> points;
    for (int i = 0; i < 5; ++i) {
      // Counted from address 12, these offsets run from the first instruction to just past the
      // added End, and may fall on an operand.
      points.push_back(4 * std::uniform_int_distribution<u32>(0, 1 + words.size())(random));
    }
    SCOPED_TRACE(fmt::format("program {}: {}", program, fmt::join(words, " ")));
    // Drawn outside the lambda, because `prepare` runs for each machine and both paths must start
    // from the same numbers.
    const u32 first = pick({0, 1, 7, 0x80000000});
    const u32 second = pick({0, kMinusOne, 3});
    expect_as_one_by_one(words, points, {1, 2, 3, 5, 8, 13, 30}, [&](Machine& m) {
      m.context.vars[1] = first;
      m.context.vars[2] = second;
    });
  }
}

TEST(Tracer, ShowsOnlyTheLinesInsideItsWindow) {
  const LogCapture log;
  Machine m;
  // The Push starts at 16, before the window, yet is shown, so the pc that is compared has already
  // moved on from the opcode. The Nops at 12 and 24 fall outside on either side.
  m.vm.tracer = {.trace_flag = true, .first_pc = 20, .last_pc = 24};
  m.run({op(Nop), op(Push), kMinusOne, op(Nop)});
  EXPECT_THAT(log.lines(), Contains("opcode pc=0x00000010 word=0x0001001F opcode=31(push) "
                                    "stack_len=0 arg_len=0 call_depth=0"));
  EXPECT_THAT(log.lines(), Contains("  op push src=literal_slot(0xFFFFFFFF) value=-1"));
  EXPECT_FALSE(log.contains("nop"));
}

}  // namespace
}  // namespace tova::test

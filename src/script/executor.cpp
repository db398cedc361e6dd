/*
 * Runs a script's instructions on a context until the steps run out, a system call is made, the
 * script halts or a fault is thrown. step_instruction takes any instruction, fetching its words at
 * pc. At the quick pace, run_plain_instructions first takes streaks of simple ones from decoded
 * entries that the Vm keeps, and leaves whatever it cannot finish at its pc for step_instruction.
 * Both paths must therefore agree on results, pc and step count. Faults travel as a thrown
 * VmFault, which the free function run turns into a StepResult.
 */
#include "script/executor.h"

#include "assets/script_image.h"
#include "base/arithmetic.h"
#include "base/byte_io.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "script/operand_access.h"

// A line of the opcode tracer. The untraced executor does not even contain it.
#define VM_TRACE(...)                                                                        \
  (kTraced && vm_.tracer.covers(context_.pc) ? vm_.tracer.trace_vm(fmt::format(__VA_ARGS__)) \
                                             : void())

namespace tova {
namespace {

constexpr u32 kWordBytes = 4;
// The opcode word, the call's id and its destination.
constexpr u32 kExtcallBytes = 12;
// The event log keeps the first events up to this number and drops later ones.
constexpr size_t kMaxEvents = 64;

constexpr std::string_view or_unknown(std::string_view name) { return name.empty() ? "?" : name; }

std::string stack_text(std::span<const u32> words) {
  return debug_text(std::vector<i32>(words.begin(), words.end()));
}

// Whether `eval_binary` faults with this right-hand side.
constexpr bool binary_faults(Opcode opcode, i32 rhs) {
  // Only a zero divisor counts. A division whose result overflows goes to the wrapping helpers.
  return (opcode == Opcode::Div || opcode == Opcode::Mod) && rhs == 0;
}

[[gnu::always_inline]] inline i32 eval_binary(Opcode opcode, i32 lhs, i32 rhs, u32 address) {
  using enum Opcode;
  if (binary_faults(opcode, rhs)) raise_fault(VmFault::DivideByZero, address);
  switch (opcode) {
    case Add: return wrapping_add(lhs, rhs);
    case Sub: return wrapping_sub(lhs, rhs);
    case Mul: return wrapping_mul(lhs, rhs);
    case Div: return wrapping_div(lhs, rhs);
    case Mod: return wrapping_rem(lhs, rhs);
    case BitAnd: return lhs & rhs;
    case BitOr: return lhs | rhs;
    case BitXor: return lhs ^ rhs;
    case Eq: return lhs == rhs;
    case Ne: return lhs != rhs;
    case Le: return lhs <= rhs;
    case Ge: return lhs >= rhs;
    case Lt: return lhs < rhs;
    case Gt: return lhs > rhs;
    case Lor: return lhs != 0 || rhs != 0;
    case Land: return lhs != 0 && rhs != 0;
    // The count is cut to 0 to 31, as C++ leaves a shift by 32 or more undefined: 33 shifts by 1.
    case Shl: return static_cast<i32>(static_cast<u32>(lhs) << (rhs & 31));
    // Shifts in zeros and not the sign: -1 shifted by 28 gives 15.
    case Shr: return static_cast<i32>(static_cast<u32>(lhs) >> (rhs & 31));
    default: raise_fault(VmFault::InternalOpcode, static_cast<i64>(opcode), address);
  }
}

// The top four bits of the operands that `Operand::kind` reads as constants: 0, and 10 to 15.
constexpr u32 kConstantTops = 0b1111'1100'0000'0001;
// Holds the mask to what Operand::kind says, so that a change to the kinds stops the build instead
// of making the quick path misread operands.
static_assert([] {
  for (u32 top = 0; top < 16; ++top) {
    const OperandKind kind = Operand{top << 28}.kind();
    const bool constant = kind == OperandKind::Imm || kind == OperandKind::LiteralSlot;
    if (constant != ((kConstantTops >> top & 1) != 0)) return false;
  }
  return true;
}());

// The kinds of operand that no fault can stop.
enum class Source : u8 { Var, Constant };

// Nothing for the kinds that address a memory or a stack.
constexpr std::optional<Source> plain_source(Operand operand) {
  // The kind lies in the top four bits. The raw words 5, with top 0, and 0xFFFFFFFF, with top 15,
  // both count as constants.
  const u32 top = operand.raw >> 28;
  if (top == static_cast<u32>(OperandKind::Var)) return Source::Var;
  if ((kConstantTops >> top & 1) != 0) return Source::Constant;
  return std::nullopt;
}

// The opcodes that `run_plain_instructions` takes, when their operands are plain too.
constexpr u32 kPlainOpcodes = [] {
  using enum Opcode;
  u32 mask = 0;
  for (const Opcode opcode : {Mov, Add, Sub, Mul, Div, Mod, BitAnd, BitOr, BitXor,   Shl,    Shr,
                              Eq,  Ne,  Le,  Ge,  Lt,  Gt,  Lor,    Land,  JmpPoint, JfPoint}) {
    // One bit for each opcode, so only opcodes below 32 can be plain. Users of the mask test that
    // bound before they shift.
    mask |= 1U << static_cast<u32>(opcode);
  }
  return mask;
}();

// An instruction's form: twice its opcode, and 1 more where its source is a constant, for those
// that `run_plain_instructions` takes. The source is the second operand, or a jump's point. A jump
// on a constant point is decoded to where it leads; a test of a constant, to that or to nothing.
constexpr u8 kFormOther = 1;  // any other instruction, or one that would fault
// Gt is 17, so its forms are 34 and 35; Mod is 26, so its are 52 and 53.
constexpr u8 form_of(Opcode opcode, Source source) {
  return static_cast<u8>(2 * static_cast<u32>(opcode) + static_cast<u32>(source));
}
// Forms 0 and 1 are taken: 0 marks an entry not decoded yet, and 1 is kFormOther. No plain opcode
// may be numbered 0.
static_assert(form_of(Opcode::Mov, Source::Var) > kFormOther);
constexpr u8 kFormJumpThroughVar = form_of(Opcode::JmpPoint, Source::Var);
constexpr u8 kFormJump = form_of(Opcode::JmpPoint, Source::Constant);
constexpr u8 kFormJumpUnless = form_of(Opcode::JfPoint, Source::Var);
constexpr u8 kFormPass = form_of(Opcode::JfPoint, Source::Constant);  // a test that never jumps
// Shr has the highest number of the plain opcodes, 28, which makes this 58.
constexpr u8 kFormCount = form_of(Opcode::Shr, Source::Constant) + 1;
static_assert(kFormCount <= 64);

// Where a jump to `point` leads as a word's index, when the quick path can take it there: point 0,
// which jumps nowhere, is left to `jump_point` with the faults, and an address that is no whole
// word from the start, or lies past the end, to `step_instruction`.
std::optional<u32> plain_target(std::span<const u32> points, u32 point, size_t script_size) {
  const std::optional<u32> address = point_address(points, point);
  // An address equal to the size is let through. The entry there decodes to kFormOther, as no
  // instruction fits, and step_instruction then raises the fault.
  if (!address || *address % kWordBytes != 0 || *address > script_size) return std::nullopt;
  return *address / kWordBytes;
}

// The instruction whose words begin at `pc`, decoded as it has to be whatever the machine holds:
// operands that a fault could stop make it another instruction, as does a division by the constant
// 0 or a jump that the quick path cannot take.
DecodedInstruction decode(ByteSpan script, std::span<const u32> points, u32 pc) {
  constexpr DecodedInstruction kOther{.form = kFormOther, .first = 0, .second = 0};
  // Three words are asked for even though a jump has two, so a jump in the last two words is left
  // to step_instruction. The sum is in 64 bits and cannot wrap.
  if (u64{pc} + 3 * kWordBytes > script.size()) return kOther;
  const u8* const words = &script[pc];
  // Unsigned, so a word without the mark lands at 32 or above and is turned away by the next test.
  const u32 opcode = load_le<u32>(words) - kOpcodeMark;
  if (opcode >= 32 || (kPlainOpcodes >> opcode & 1) == 0) return kOther;
  const Operand first{load_le<u32>(words + kWordBytes)};
  const Operand second{load_le<u32>(words + 2 * kWordBytes)};
  const auto code = static_cast<Opcode>(opcode);
  if (code == Opcode::JmpPoint) {
    const std::optional<Source> kind = plain_source(first);
    if (kind == Source::Var)
      return {.form = kFormJumpThroughVar, .first = static_cast<u16>(first.lo16()), .second = 0};
    // The point table does not depend on the machine's state, so a constant point can be looked up
    // once and kept as the index of an entry.
    const auto target = kind ? plain_target(points, first.raw, script.size()) : std::nullopt;
    return target ? DecodedInstruction{.form = kFormJump, .first = 0, .second = *target} : kOther;
  }
  const std::optional<Source> kind = plain_source(second);
  if (!kind) return kOther;
  if (code == Opcode::JfPoint) {
    // A test jumps when its condition is 0. A constant other than 0 never jumps, so its point is
    // not looked up and may even be a bad one.
    if (kind == Source::Constant && second.raw != 0) {
      return {.form = kFormPass, .first = 0, .second = 0};
    }
    const auto target = plain_target(points, first.raw, script.size());
    if (!target) return kOther;
    // A condition that is the constant 0 always jumps, so it becomes a plain jump, which ignores
    // `first`.
    return {.form = kind == Source::Var ? kFormJumpUnless : kFormJump,
            .first = static_cast<u16>(second.lo16()),
            .second = *target};
  }
  // The destination is also the left operand, and the quick path can write to variables only.
  if (plain_source(first) != Source::Var) return kOther;
  if (kind == Source::Constant && binary_faults(code, static_cast<i32>(second.raw))) return kOther;
  // `second` is a slot for a variable and the value itself for a constant, whose raw word is its
  // value.
  return {.form = form_of(code, *kind),
          .first = static_cast<u16>(first.lo16()),
          .second = kind == Source::Var ? second.lo16() : second.raw};
}

// Traced and OneByOne take each instruction through `step_instruction`; Quick runs the plain
// ones, which are most, through `run_plain_instructions`.
enum class Pace : u8 { Traced, OneByOne, Quick };

// Serves a single run and holds the machine, the context and the result by reference. The steps
// are counted in the caller's result, so they are still there when a fault unwinds the run.
template <Pace kPace>
class Executor {
  static constexpr bool kTraced = kPace == Pace::Traced;

 public:
  Executor(Vm& vm, ScriptContext& context, const CoreAssets& assets, ScriptHost& host,
           StepResult& result)
      : vm_(vm),
        context_(context),
        assets_(assets),
        script_(assets.script),
        host_(host),
        result_(result) {}

  void run(u64 max_steps) {
    while (result_.steps < max_steps) {
      // A run begins after a system call, and as often as not with another: that costs one test.
      if (kPace == Pace::Quick && begins_plain()) {
        run_plain_instructions(max_steps);
        // The quick path may have used up the last step, and step_instruction would then run one
        // too many.
        if (result_.steps == max_steps) break;
      }
      // Counted before the instruction runs, so one that faults is counted too.
      ++result_.steps;
      // Whatever made the run leave has already set the status, which must not be overwritten with
      // Running.
      if (step_instruction() == Flow::Leave) return;
    }
    // Reached only when the steps have run out.
    set_status(RuntimeStatus::Running);
  }

 private:
  enum class Flow { Next, Leave };

  // Looks at the opcode alone. If the operands turn out not to be plain, run_plain_instructions
  // returns without a step and step_instruction takes the instruction, so the run still moves on.
  bool begins_plain() const {
    const u32 pc = context_.pc;
    if (u64{pc} + 3 * kWordBytes > script_.size()) return false;
    const u32 opcode = load_le<u32>(&script_[pc]) - kOpcodeMark;
    return opcode < 32 && (kPlainOpcodes >> opcode & 1) != 0;
  }

  // Most of a script's instructions move and count in variables and jump between points. These
  // run here with the machine's registers held in locals, each as its first run decoded it, until
  // an instruction comes that takes anything else or would fault; that one is left untouched to
  // `step_instruction`, which does the same as this for the instructions that this takes. Each
  // form's code goes on to the next instruction's by itself, so that the processor learns which
  // form follows which.
  void run_plain_instructions(u64 max_steps) {
    // An armed history skip has to be checked at every instruction, which only step_instruction
    // does. A pc between two words has no entry.
    if (vm_.history_skip_armed || context_.pc % kWordBytes != 0) return;
    const std::span<DecodedInstruction> entries = vm_.instruction_forms.of(script_, assets_.points);
    if (entries.empty()) return;
    DecodedInstruction* const decoded = entries.data();
    const std::span<const u32> points = assets_.points;
    u32* const vars = context_.vars.data();
    // Each instruction that fits ends at a word that has an entry, and each jump leads to one.
    DecodedInstruction* at = decoded + context_.pc / kWordBytes;
    // run calls this only with steps to spare. Starting from 0, the countdown below would wrap
    // instead of ending.
    u64 left = max_steps - result_.steps;  // at least 1

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // the addresses of labels
#endif
// The variable's label comes first, since Source::Var is 0 and Source::Constant is 1.
#define TOVA_PAIR(name) &&name##_var, &&name##_constant
#define TOVA_OTHER &&leave, &&leave
    // By form, as `form_of` numbers them: a pair for each opcode below 32. Opcode 0's pair holds
    // the form of an entry not yet decoded, and that of any other instruction.
    // clang-format off
    static const void* const kForms[] = {
        &&unknown, &&leave, TOVA_PAIR(mov), TOVA_PAIR(add), TOVA_PAIR(sub),                  // 0
        TOVA_PAIR(mul), TOVA_PAIR(div), TOVA_PAIR(bitand), TOVA_PAIR(bitor),                 // 4
        TOVA_PAIR(bitxor), &&jump_through_var, &&jump, &&jump_unless, &&next, TOVA_OTHER,    // 8
        TOVA_PAIR(eq), TOVA_PAIR(ne), TOVA_PAIR(le), TOVA_PAIR(ge),                          // 12
        TOVA_PAIR(lt), TOVA_PAIR(gt), TOVA_PAIR(lor), TOVA_PAIR(land),                       // 16
        TOVA_OTHER, TOVA_OTHER, TOVA_OTHER, TOVA_OTHER, TOVA_OTHER, TOVA_OTHER,              // 20
        TOVA_PAIR(mod), TOVA_PAIR(shl), TOVA_PAIR(shr), TOVA_OTHER, TOVA_OTHER, TOVA_OTHER,  // 26
    };
    // clang-format on
#undef TOVA_OTHER
#undef TOVA_PAIR
    static_assert(std::size(kForms) == 64);
    // The table is laid out by hand, so these check that its rows agree with the opcode numbers.
    // An opcode that moves must move here too.
    static_assert(form_of(Opcode::Gt, Source::Constant) == 35 &&
                  form_of(Opcode::Mod, Source::Var) == 52);
    static_assert(kFormJumpThroughVar == 18 && kFormPass == 21 && kFormCount <= 64);

// NOLINTNEXTLINE(bugprone-macro-parentheses): a statement
#define TOVA_GO_ON() goto* kForms[at->form]
// Moves on before it counts, so when the steps run out `at` already names the instruction to begin
// with next time.
#define TOVA_NEXT()              \
  do {                           \
    at += 3;                     \
    if (--left == 0) goto leave; \
    TOVA_GO_ON();                \
  } while (false)
// A zero divisor in a variable leaves with `at` and `left` unchanged, so step_instruction meets
// the same instruction and raises the fault at its address. The constant form needs no such test,
// as decode has turned away a constant 0.
#define TOVA_BINARY(name, opcode)                                                  \
  name##_var : if (!binary<opcode>(vars[at->first], vars[at->second])) goto leave; \
  TOVA_NEXT();                                                                     \
  name##_constant : binary<opcode>(vars[at->first], at->second);                   \
  TOVA_NEXT();

    TOVA_GO_ON();
  // Fills the entry and dispatches again on its new form. Nothing has run, so no step is counted,
  // and decode never gives form 0, so this cannot repeat.
  unknown:
    *at = decode(script_, points, static_cast<u32>(at - decoded) * kWordBytes);
    TOVA_GO_ON();
  mov_var:
    vars[at->first] = vars[at->second];
    TOVA_NEXT();
  mov_constant:
    vars[at->first] = at->second;
    TOVA_NEXT();
    TOVA_BINARY(add, Opcode::Add)
    TOVA_BINARY(sub, Opcode::Sub)
    TOVA_BINARY(mul, Opcode::Mul)
    TOVA_BINARY(div, Opcode::Div)
    TOVA_BINARY(mod, Opcode::Mod)
    TOVA_BINARY(bitand, Opcode::BitAnd)
    TOVA_BINARY(bitor, Opcode::BitOr)
    TOVA_BINARY(bitxor, Opcode::BitXor)
    TOVA_BINARY(shl, Opcode::Shl)
    TOVA_BINARY(shr, Opcode::Shr)
    TOVA_BINARY(eq, Opcode::Eq)
    TOVA_BINARY(ne, Opcode::Ne)
    TOVA_BINARY(le, Opcode::Le)
    TOVA_BINARY(ge, Opcode::Ge)
    TOVA_BINARY(lt, Opcode::Lt)
    TOVA_BINARY(gt, Opcode::Gt)
    TOVA_BINARY(lor, Opcode::Lor)
    TOVA_BINARY(land, Opcode::Land)
  jump_through_var : {
    // Looked up on every pass, since the variable may hold another point each time. A point that
    // cannot be taken here leaves before anything has changed.
    const std::optional<u32> target = plain_target(points, vars[at->first], script_.size());
    if (!target) goto leave;
    at = decoded + *target;
    if (--left == 0) goto leave;
    TOVA_GO_ON();
  }
  // Jumps count as steps as well, which is what ends a script that jumps to itself.
  jump:
    at = decoded + at->second;
    if (--left == 0) goto leave;
    TOVA_GO_ON();
  jump_unless:
    // The entry holds the target for a condition of 0; otherwise the next instruction is three
    // words on.
    at = vars[at->first] != 0 ? at + 3 : decoded + at->second;
    if (--left == 0) goto leave;
    TOVA_GO_ON();
  next:
    TOVA_NEXT();
#undef TOVA_BINARY
#undef TOVA_NEXT
#undef TOVA_GO_ON
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

  leave:
    // Hands the position back as bytes: entry 6 is pc 24. It has to be stored on every way out, as
    // pc is not updated inside the loop.
    context_.pc = static_cast<u32>(at - decoded) * kWordBytes;
    // With 100 allowed and 10 taken before, `left` starts at 90; after 7 instructions it is 83,
    // which gives 17.
    result_.steps = max_steps - left;
  }

  // False, changing nothing, where the instruction would fault.
  template <Opcode kOpcode>
  [[gnu::always_inline]] static bool binary(u32& lhs, u32 rhs) {
    if (binary_faults(kOpcode, static_cast<i32>(rhs))) return false;
    // The address 0 never shows up in a fault, as the one case that could raise it has just been
    // ruled out.
    lhs = static_cast<u32>(eval_binary(kOpcode, static_cast<i32>(lhs), static_cast<i32>(rhs), 0));
    return true;
  }

  [[gnu::always_inline]] Flow step_instruction() {
    // The unsigned difference tests both ends at once. For a target of 100 it holds from 100 to
    // 111, while 99 wraps to a huge number.
    if (vm_.history_skip_armed && context_.pc - vm_.history_skip_target < kExtcallBytes)
        [[unlikely]] {
      // Disarmed before the host is called and before any word is fetched, so the next run does
      // not stop here again for the same skip.
      vm_.history_skip_armed = false;
      host_.end_history_skip(context_);
      return stop();
    }

    // Kept because fetching moves pc. Faults and events name the start of the instruction.
    address_ = context_.pc;
    const u32 word = fetch_u32();
    const auto code = static_cast<u16>(word);
    // Taking off the low half leaves the high half, which has to be the mark.
    if (word - code != kOpcodeMark) raise_fault(VmFault::InvalidInstructionWord, address_, word);
    VM_TRACE("opcode pc=0x{:08X} word=0x{:08X} opcode={}({}) stack_len={} arg_len={} call_depth={}",
             address_, word, code,
             opcode_info(code) ? opcode_info(code)->name : fmt::format("op_{:04X}", code),
             context_.value_stack.size(), context_.arg_stack.size(), context_.return_stack.size());

    using enum Opcode;
    switch (const auto opcode = static_cast<Opcode>(code)) {
      case Mov: mov(); break;
      case Add:
      case Sub:
      case Mul:
      case Div:
      case Mod:
      case BitAnd:
      case BitOr:
      case BitXor:
      case Shl:
      case Shr:
      case Eq:
      case Ne:
      case Le:
      case Ge:
      case Lt:
      case Gt:
      case Lor:
      case Land: binary(opcode); break;
      case LnotSlot: change_slot("not", [](i32 old) { return i32{old == 0}; }); break;
      case NegSlot: change_slot("neg_slot", wrapping_neg); break;
      case JmpPoint: jmp_point(); break;
      case JfPoint: jf_point(); break;
      case GosubPoint: gosub_point(); break;
      case Ret: ret(); break;
      case Push: push(); break;
      case Pop: pop(); break;
      case PackArgs: pack_args(); break;
      case DropArgs: drop_args(); break;
      case Nop: VM_TRACE("  op nop"); break;
      case ResetAdv: reset_adv(); break;
      case End: return halt();
      case Extcall: return extcall();
      default: return direct_call(code);
    }
    return Flow::Next;
  }

  // Words and operands.

  u32 fetch_u32() {
    const u32 pc = context_.pc;
    // Compared in 64 bits, so a pc near the top of its range cannot wrap past the test.
    if (u64{pc} + kWordBytes > script_.size()) {
      raise_fault(VmFault::ReadOutOfBounds, pc, script_.size());
    }
    static_assert(kMaxFileBytes < UINT32_MAX, "a word inside the script cannot make pc overflow");
    const auto word = load_le<u32>(&script_[pc]);
    context_.pc = pc + kWordBytes;
    VM_TRACE("  fetch_u32 pc=0x{:08X} value=0x{:08X} ({})", pc, word, static_cast<i32>(word));
    return word;
  }

  Operand fetch_operand() {
    const Operand operand{fetch_u32()};
    VM_TRACE("  fetch_operand raw=0x{:08X} decoded={}", operand.raw, operand);
    return operand;
  }

  i32 read(Operand operand) {
    VM_TRACE("  eval_operand {}", operand);
    const auto value = static_cast<i32>(eval_operand(vm_, context_, operand));
    VM_TRACE("  eval_operand_result {} => {}", operand, value);
    return value;
  }

  void write(Operand operand, i32 value) {
    VM_TRACE("  write_operand {} = {}", operand, value);
    write_operand(vm_, context_, operand, static_cast<u32>(value));
  }

  // Arithmetic.

  void mov() {
    const Operand dst = fetch_operand();
    // Both operands are fetched before either is evaluated, so pc is past the whole instruction if
    // evaluating one faults.
    const Operand src = fetch_operand();
    const i32 value = read(src);
    VM_TRACE("  op mov dst={} src={} value={}", dst, src, value);
    write(dst, value);
  }

  [[gnu::always_inline]] void binary(Opcode opcode) {
    const Operand dst = fetch_operand();
    const Operand src = fetch_operand();
    // The destination is read as the left operand: sub on a slot of 7 with source 2 leaves 5
    // there.
    const i32 lhs = read(dst);
    const i32 rhs = read(src);
    const i32 result = eval_binary(opcode, lhs, rhs, address_);
    VM_TRACE("  op binary opcode={} dst={} src={} lhs={} rhs={} result={}",
             static_cast<int>(opcode), dst, src, lhs, rhs, result);
    write(dst, result);
  }

  void change_slot(std::string_view name, i32 (*change)(i32)) {
    // The operand is a bare slot number, not a tagged operand, and only its low 16 bits count.
    const auto slot = static_cast<u16>(fetch_u32());
    const auto old = static_cast<i32>(context_.vars[slot]);
    VM_TRACE("  op {} slot={} old={} new={}", name, slot, old, change(old));
    context_.vars[slot] = static_cast<u32>(change(old));
  }

  // Jumps.

  void jump_point(u32 point_id) {
    const auto target = resolve_point(assets_.points, point_id);
    if (!target) throw VmFault{VmFault::PointResolve, point_id, 0, target.error().message};
    // A point can resolve to no address. That is no fault: pc stays, and the script goes on with
    // the next instruction.
    context_.pc = target->value_or(context_.pc);
    VM_TRACE("  jump_point point={} target={}", point_id,
             *target ? fmt::format("0x{:08X}", context_.pc) : "<none>");
  }

  void jmp_point() {
    const Operand operand = fetch_operand();
    const i32 point = read(operand);
    VM_TRACE("  op jmp point_operand={} point={}", operand, point);
    jump_point(static_cast<u32>(point));
  }

  void jf_point() {
    // The point is a bare word here, where jmp_point reads an operand. It is resolved only if the
    // jump is taken, so a bad point does no harm while the condition is not 0.
    const u32 point = fetch_u32();
    const Operand condition = fetch_operand();
    const i32 value = read(condition);
    VM_TRACE("  op jf point={} cond={} value={} taken={}", point, condition, value, value == 0);
    if (value == 0) jump_point(point);
  }

  void gosub_point() {
    // The newer dialect stores an operand, which can name a variable, and the older one the bare
    // point.
    const u32 point = assets_.newer_dialect ? static_cast<u32>(read(fetch_operand())) : fetch_u32();
    VM_TRACE("  op gosub point={} return_pc=0x{:08X}", point, context_.pc);
    require_room(context_.return_stack, 1);
    // Pushed after the point has been fetched, so pc is already the instruction to return to.
    context_.return_stack.push_back(context_.pc);
    jump_point(point);
  }

  void ret() {
    const u32 target = take_top(context_.return_stack, VmFault::ReturnStackUnderflow);
    VM_TRACE("  op ret target=0x{:08X}", target);
    context_.pc = target;
  }

  // Stacks.

  void require_room(const Words& stack, size_t count) const {
    // Raises before the stack is touched, so an overflow leaves it as it was.
    if (stack.size() + count > kMaxStackDepth) {
      raise_fault(VmFault::StackOverflow, address_, kMaxStackDepth);
    }
  }

  u32 take_top(Words& stack, VmFault::Kind when_empty) const {
    if (stack.empty()) raise_fault(when_empty, address_);
    const u32 top = stack.back();
    stack.pop_back();
    return top;
  }

  void stack_push(i32 value) {
    require_room(context_.value_stack, 1);
    context_.value_stack.push_back(static_cast<u32>(value));
    VM_TRACE("  stack_push value={} stack_len={}", value, context_.value_stack.size());
  }

  void push() {
    const Operand src = fetch_operand();
    const i32 value = read(src);
    VM_TRACE("  op push src={} value={}", src, value);
    stack_push(value);
  }

  void pop() {
    const Operand dst = fetch_operand();
    const auto value = static_cast<i32>(take_top(context_.value_stack, VmFault::StackUnderflow));
    VM_TRACE("  op pop dst={} value={} stack_len={}", dst, value, context_.value_stack.size());
    write(dst, value);
  }

  // The operand of pack_args and drop_args: how many values to take off `stack`.
  size_t fetch_count(std::string_view name, const Words& stack, VmFault::Kind when_short) {
    const Operand operand = fetch_operand();
    const i32 count = read(operand);
    VM_TRACE("  op {} count_operand={} count={}", name, operand, count);
    // Has to come before the next test: cmp_less compares the true values, so -1 would pass it and
    // then become a huge size_t.
    if (count < 0) raise_fault(VmFault::NegativeCount, count, address_);
    if (std::cmp_less(stack.size(), count)) raise_fault(when_short, address_);
    return static_cast<size_t>(count);
  }

  void pack_args() {
    Words& values = context_.value_stack;
    Words& arguments = context_.arg_stack;
    const size_t count = fetch_count("pack_args", values, VmFault::StackUnderflow);
    require_room(arguments, count);
    // Goes from the top of the stack down, so the order is reversed: from 1, 2, 3 with a count of
    // 2 the arguments gain 3, then 2, and 1 stays behind.
    arguments.insert(arguments.end(), values.rbegin(), values.rbegin() + count);
    values.resize(values.size() - count);
    VM_TRACE("  pack_args count={} native_values={} stack_len={} arg_len_before={}", count,
             stack_text(std::span(arguments).last(count)), values.size(), arguments.size() - count);
    // The new length of the argument stack stays on the value stack until drop_args takes it off.
    stack_push(static_cast<i32>(arguments.size()));
    VM_TRACE("  pack_args_done arg_len={0} pushed_arg_top={0}", arguments.size());
  }

  void drop_args() {
    Words& arguments = context_.arg_stack;
    const size_t count = fetch_count("drop_args", arguments, VmFault::ArgumentStackUnderflow);
    // Made before the values are gone, and only when traced, as building the text costs time on
    // every call.
    const std::string dropped = kTraced ? stack_text(std::span(arguments).last(count)) : "";
    arguments.resize(arguments.size() - count);
    // The length that pack_args pushed. It must be taken off to keep the value stack level, but
    // only the trace uses its value.
    const u32 arg_top = take_top(context_.value_stack, VmFault::StackUnderflow);
    VM_TRACE("  drop_args count={} dropped={} arg_len={} popped_arg_top={}", count, dropped,
             arguments.size(), static_cast<i32>(arg_top));
  }

  // Leaving the VM.

  void set_status(RuntimeStatus::Kind kind) {
    context_.status.kind = kind;
    // This is the pc of the next instruction, whereas the unsupported statuses below carry the
    // address of the one that stopped.
    context_.status.pc = context_.pc;
  }

  Flow stop() {
    result_.kind = StepResult::Stop;
    return Flow::Leave;
  }

  void log_event(const RuntimeEvent& event) {
    if (vm_.event_log.size() < kMaxEvents) vm_.event_log.push_back(event);
  }

  void reset_adv() {
    host_.reset_adv();
    VM_TRACE("  op reset_adv");
  }

  Flow halt() {
    VM_TRACE("  op halt next_pc=0x{:08X}", context_.pc);
    set_status(RuntimeStatus::Halted);
    return stop();
  }

  Flow extcall() {
    // The id comes before the destination in the script, so these two fetches must keep their
    // order. Afterwards pc is past the instruction.
    const CallId id = CallId::from_word(fetch_u32());
    const u32 dst = fetch_u32();
    return system_call(id, dst, true);
  }

  Flow direct_call(u16 opcode) {
    // Some opcodes stand for a system call of their own. They carry no destination, so 0 is passed
    // and the result is not written.
    if (const DirectCall* call = syscall_id_for_opcode(opcode, assets_.newer_dialect)) {
      // Tested before the host is called, so a call with too few values faults without having had
      // any effect.
      if (context_.value_stack.size() < call->required_arguments) {
        raise_fault(VmFault::StackUnderflow, address_);
      }
      return system_call(call->id, 0, false);
    }
    const std::string_view name = opcode_info(opcode).value_or(OpcodeInfo{}).name;
    VM_TRACE("  op unsupported opcode={} name={}", opcode, or_unknown(name));
    log_event(
        {.kind = RuntimeEvent::UnsupportedCommand, .pc = address_, .opcode = opcode, .name = name});
    context_.status = {.kind = RuntimeStatus::UnsupportedCommand,
                       .pc = address_,
                       .opcode = opcode,
                       .text = std::string(name)};
    return stop();
  }

  Flow system_call(CallId id, u32 dst, bool writes_result) {
    VM_TRACE("  op extcall raw=0x{:08X} {}.{} dst_raw=0x{:08X} stack_before={}", id.word(), id,
             or_unknown(host_.system_call_name(id)), dst, stack_text(context_.value_stack));
    // The bytes fetched so far, 12 for an extcall and 4 for a direct call.
    context_.call_len = context_.pc - address_;
    context_.ext_dst = dst;
    const ExtcallOutcome outcome = host_.dispatch_system_call(id, context_);
    VM_TRACE("  extcall result {}.{} => {} stack_after={}", id,
             or_unknown(host_.system_call_name(id)), to_string(outcome),
             stack_text(context_.value_stack));

    // Set before the answer is applied, because Wait and Block put their own status in its place.
    set_status(RuntimeStatus::Running);
    const std::optional<i32> value =
        std::visit([&](auto answer) { return apply(answer, id, dst); }, outcome);
    // The call may have given up its destination.
    const u32 destination = context_.ext_dst;
    // A destination outside the variables drops the value without a fault.
    if (value && writes_result && destination < context_.vars.size()) {
      context_.vars[destination] = static_cast<u32>(*value);
    }
    // Every system call ends the run, even one answered with Continue, so the caller gets control
    // after each.
    return Flow::Leave;
  }

  // Each gives the value for the call's destination, if there is one.

  std::optional<i32> apply(Continue /*answer*/, CallId /*id*/, u32 /*dst*/) { return std::nullopt; }

  std::optional<i32> apply(Value answer, CallId /*id*/, u32 dst) {
    VM_TRACE("  extcall write dst_slot[{}] value={}", dst, answer.value);
    return answer.value;
  }

  std::optional<i32> apply(Yield answer, CallId /*id*/, u32 /*dst*/) {
    // Stops the run, yet the value is still written to the destination afterwards.
    stop();
    return answer.value;
  }

  std::optional<i32> apply(Wait answer, CallId id, u32 dst) {
    VM_TRACE("  extcall wait dst_slot[{}] value={} request={}", dst, answer.value, answer.request);
    // A call that is to be made again is set up before the status below, which records pc as these
    // leave it.
    if (const auto& again = answer.again) {
      if (again->kept) {
        context_.repeat_call(id, *again->kept);
      } else {
        context_.rewind_call();
      }
    }
    context_.status = RuntimeStatus::waiting(answer.request, context_.pc);
    log_event({.kind = RuntimeEvent::Waited, .pc = address_, .request = answer.request});
    result_.kind = StepResult::Wait;
    result_.request = answer.request;
    return answer.value;
  }

  // How many arguments an unimplemented call takes is not known, so they stay on the stack.
  std::optional<i32> apply(Skip /*answer*/, CallId id, u32 dst) {
    const std::string_view name = host_.system_call_name(id);
    TOVA_WARN(log::kRuntime, "unimplemented extcall {}.{} pc=0x{:08X} -> 0", id, or_unknown(name),
              address_);
    log_event({.kind = RuntimeEvent::SkippedCall, .pc = address_, .call = id, .name = name});
    VM_TRACE("  extcall skip write dst_slot[{}] value=0", dst);
    // The script is given 0 and carries on, with the gap noted in the log and among the events.
    return 0;
  }

  std::optional<i32> apply(Block /*answer*/, CallId id, u32 dst) {
    const std::string_view name = host_.system_call_name(id);
    log_event({.kind = RuntimeEvent::UnsupportedCall, .pc = address_, .call = id, .name = name});
    // Takes the place of the Running set before the answer was applied. No value is given, so the
    // destination keeps what it had.
    context_.status = {.kind = RuntimeStatus::UnsupportedExtcall,
                       .pc = address_,
                       .call = id,
                       .dst_slot = dst,
                       .text = std::string(name)};
    stop();
    return std::nullopt;
  }

  Vm& vm_;
  ScriptContext& context_;
  const CoreAssets& assets_;
  const ByteSpan script_;
  ScriptHost& host_;
  StepResult& result_;
  u32 address_ = 0;  // of the instruction that is executing
};

template <Pace kPace>
StepResult run(Vm& vm, ScriptContext& context, const CoreAssets& assets, ScriptHost& host,
               u64 max_steps) {
  // Declared outside the try, so the steps counted before a fault reach the caller with it.
  StepResult result;
  try {
    // The tracer overrides the pace asked for, since the quick path writes no trace lines.
    if (vm.tracer.is_on()) {
      Executor<Pace::Traced>(vm, context, assets, host, result).run(max_steps);
    } else {
      Executor<kPace>(vm, context, assets, host, result).run(max_steps);
    }
  } catch (VmFault& fault) {
    result.kind = StepResult::Fault;
    result.fault = std::move(fault);
  }
  return result;
}

}  // namespace

StepResult run_instructions(Vm& vm, ScriptContext& context, const CoreAssets& assets,
                            ScriptHost& host, u64 max_steps) {
  return run<Pace::Quick>(vm, context, assets, host, max_steps);
}

StepResult run_instructions_one_by_one(Vm& vm, ScriptContext& context, const CoreAssets& assets,
                                       ScriptHost& host, u64 max_steps) {
  // No decoded entries are used here: each instruction is fetched and checked anew.
  return run<Pace::OneByOne>(vm, context, assets, host, max_steps);
}

}  // namespace tova

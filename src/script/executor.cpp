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
constexpr u32 kExtcallBytes = 12;
constexpr size_t kMaxEvents = 64;

constexpr std::string_view or_unknown(std::string_view name) { return name.empty() ? "?" : name; }

std::string stack_text(std::span<const u32> words) {
  return debug_text(std::vector<i32>(words.begin(), words.end()));
}

// Whether `eval_binary` faults with this right-hand side.
constexpr bool binary_faults(Opcode opcode, i32 rhs) {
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
    case Shl: return static_cast<i32>(static_cast<u32>(lhs) << (rhs & 31));
    case Shr: return static_cast<i32>(static_cast<u32>(lhs) >> (rhs & 31));
    default: raise_fault(VmFault::InternalOpcode, static_cast<i64>(opcode), address);
  }
}

// The top four bits of the operands that `Operand::kind` reads as constants: 0, and 10 to 15.
constexpr u32 kConstantTops = 0b1111'1100'0000'0001;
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
    mask |= 1U << static_cast<u32>(opcode);
  }
  return mask;
}();

// Where `run_plain_instructions` gives up an instruction, in place of the address after it.
constexpr u64 kNotPlain = UINT64_MAX;

// An instruction's form: twice its opcode, and 1 more where its source is a constant, for those
// that `run_plain_instructions` takes. The source is the second operand, or a jump's point.
constexpr u8 kFormOther = 1;  // any other instruction, or one that would fault
constexpr u8 form_of(Opcode opcode, Source source) {
  return static_cast<u8>(2 * static_cast<u32>(opcode) + static_cast<u32>(source));
}
static_assert(form_of(Opcode::Mov, Source::Var) > kFormOther);

// The form of the instruction whose three words begin at `words`, which has to be the same whatever
// the machine holds: operands that a fault could stop make it another instruction, as does a
// division by the constant 0.
u8 form_of_words(const u8* words) {
  const u32 opcode = load_le<u32>(words) - kOpcodeMark;
  if (opcode >= 32 || (kPlainOpcodes >> opcode & 1) == 0) return kFormOther;
  const Operand first{load_le<u32>(words + kWordBytes)};
  const Operand second{load_le<u32>(words + 2 * kWordBytes)};
  const auto code = static_cast<Opcode>(opcode);
  const bool jump = code == Opcode::JmpPoint;
  const bool writes = !jump && code != Opcode::JfPoint;
  if (writes && plain_source(first) != Source::Var) return kFormOther;
  const Operand source = jump ? first : second;
  const std::optional<Source> kind = plain_source(source);
  if (!kind) return kFormOther;
  if (kind == Source::Constant && binary_faults(code, static_cast<i32>(source.raw))) {
    return kFormOther;
  }
  return form_of(code, *kind);
}

// Traced and OneByOne take each instruction through `step_instruction`; Quick runs the plain
// ones, which are most, through `run_plain_instructions`.
enum class Pace : u8 { Traced, OneByOne, Quick };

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
        if (result_.steps == max_steps) break;
      }
      ++result_.steps;
      if (step_instruction() == Flow::Leave) return;
    }
    set_status(RuntimeStatus::Running);
  }

 private:
  enum class Flow { Next, Leave };

  bool begins_plain() const {
    const u32 pc = context_.pc;
    if (u64{pc} + 3 * kWordBytes > script_.size()) return false;
    const u32 opcode = load_le<u32>(&script_[pc]) - kOpcodeMark;
    return opcode < 32 && (kPlainOpcodes >> opcode & 1) != 0;
  }

  // Most of a script's instructions move and count in variables and jump between points. These
  // run here with the machine's registers held in locals, from the words as they stand, each taken
  // by the form that its first run found, until an instruction comes that takes anything else or
  // would fault; that one is left untouched to `step_instruction`, which does the same as this for
  // the instructions that this takes.
  void run_plain_instructions(u64 max_steps) {
    const u64 length = script_.size();
    if (vm_.history_skip_armed || length < 3 * kWordBytes) return;
    const u64 last = length - 3 * kWordBytes;  // where the last instruction of three words begins
    const u8* const bytes = script_.data();
    u8* const forms = vm_.instruction_forms.of(script_).data();
    const std::span<const u32> points = assets_.points;
    u32* const vars = context_.vars.data();
    u32 pc = context_.pc;
    if (pc % kWordBytes != 0) return;  // forms are of whole words; jumps keep to them
    u64 left = max_steps - result_.steps;
    while (left != 0 && pc <= last) {
      const Operand first{load_le<u32>(&bytes[pc + kWordBytes])};
      const Operand second{load_le<u32>(&bytes[pc + 2 * kWordBytes])};
      u8& form = forms[pc / kWordBytes];
      u64 next = kNotPlain;
      {
        using enum Opcode;
        using enum Source;
        switch (form) {
          case kFormUnknown: form = form_of_words(&bytes[pc]); continue;
          case form_of(Mov, Var): next = mov<Var>(vars, first, second, pc); break;
          case form_of(Mov, Constant): next = mov<Constant>(vars, first, second, pc); break;
          case form_of(Add, Var): next = binary<Add, Var>(vars, first, second, pc); break;
          case form_of(Add, Constant): next = binary<Add, Constant>(vars, first, second, pc); break;
          case form_of(Sub, Var): next = binary<Sub, Var>(vars, first, second, pc); break;
          case form_of(Sub, Constant): next = binary<Sub, Constant>(vars, first, second, pc); break;
          case form_of(Mul, Var): next = binary<Mul, Var>(vars, first, second, pc); break;
          case form_of(Mul, Constant): next = binary<Mul, Constant>(vars, first, second, pc); break;
          case form_of(Div, Var): next = binary<Div, Var>(vars, first, second, pc); break;
          case form_of(Div, Constant): next = binary<Div, Constant>(vars, first, second, pc); break;
          case form_of(Mod, Var): next = binary<Mod, Var>(vars, first, second, pc); break;
          case form_of(Mod, Constant): next = binary<Mod, Constant>(vars, first, second, pc); break;
          case form_of(BitAnd, Var): next = binary<BitAnd, Var>(vars, first, second, pc); break;
          case form_of(BitAnd, Constant):
            next = binary<BitAnd, Constant>(vars, first, second, pc);
            break;
          case form_of(BitOr, Var): next = binary<BitOr, Var>(vars, first, second, pc); break;
          case form_of(BitOr, Constant):
            next = binary<BitOr, Constant>(vars, first, second, pc);
            break;
          case form_of(BitXor, Var): next = binary<BitXor, Var>(vars, first, second, pc); break;
          case form_of(BitXor, Constant):
            next = binary<BitXor, Constant>(vars, first, second, pc);
            break;
          case form_of(Shl, Var): next = binary<Shl, Var>(vars, first, second, pc); break;
          case form_of(Shl, Constant): next = binary<Shl, Constant>(vars, first, second, pc); break;
          case form_of(Shr, Var): next = binary<Shr, Var>(vars, first, second, pc); break;
          case form_of(Shr, Constant): next = binary<Shr, Constant>(vars, first, second, pc); break;
          case form_of(Eq, Var): next = binary<Eq, Var>(vars, first, second, pc); break;
          case form_of(Eq, Constant): next = binary<Eq, Constant>(vars, first, second, pc); break;
          case form_of(Ne, Var): next = binary<Ne, Var>(vars, first, second, pc); break;
          case form_of(Ne, Constant): next = binary<Ne, Constant>(vars, first, second, pc); break;
          case form_of(Le, Var): next = binary<Le, Var>(vars, first, second, pc); break;
          case form_of(Le, Constant): next = binary<Le, Constant>(vars, first, second, pc); break;
          case form_of(Ge, Var): next = binary<Ge, Var>(vars, first, second, pc); break;
          case form_of(Ge, Constant): next = binary<Ge, Constant>(vars, first, second, pc); break;
          case form_of(Lt, Var): next = binary<Lt, Var>(vars, first, second, pc); break;
          case form_of(Lt, Constant): next = binary<Lt, Constant>(vars, first, second, pc); break;
          case form_of(Gt, Var): next = binary<Gt, Var>(vars, first, second, pc); break;
          case form_of(Gt, Constant): next = binary<Gt, Constant>(vars, first, second, pc); break;
          case form_of(Lor, Var): next = binary<Lor, Var>(vars, first, second, pc); break;
          case form_of(Lor, Constant): next = binary<Lor, Constant>(vars, first, second, pc); break;
          case form_of(Land, Var): next = binary<Land, Var>(vars, first, second, pc); break;
          case form_of(Land, Constant):
            next = binary<Land, Constant>(vars, first, second, pc);
            break;
          case form_of(JmpPoint, Var): next = jump_plain(points, vars[first.lo16()]); break;
          case form_of(JmpPoint, Constant): next = jump_plain(points, first.raw); break;
          case form_of(JfPoint, Var):
            next = vars[second.lo16()] != 0 ? pc + 3 * kWordBytes : jump_plain(points, first.raw);
            break;
          case form_of(JfPoint, Constant):
            next = second.raw != 0 ? pc + 3 * kWordBytes : jump_plain(points, first.raw);
            break;
          default: break;
        }
      }
      if (next == kNotPlain) break;
      pc = static_cast<u32>(next);
      --left;
    }
    context_.pc = pc;
    result_.steps = max_steps - left;
  }

  // Point 0, which jumps nowhere, is left to `jump_point` with the faults, and an address that is
  // no whole word from the start to `step_instruction`.
  static u64 jump_plain(std::span<const u32> points, u32 point) {
    const std::optional<u32> address = point_address(points, point);
    return address && *address % kWordBytes == 0 ? *address : kNotPlain;
  }

  template <Source kSource>
  static u32 source_value(const u32* vars, Operand source) {
    return kSource == Source::Var ? vars[source.lo16()] : source.raw;
  }

  template <Source kSource>
  static u64 mov(u32* vars, Operand dst, Operand src, u32 pc) {
    vars[dst.lo16()] = source_value<kSource>(vars, src);
    return pc + 3 * kWordBytes;
  }

  template <Opcode kOpcode, Source kSource>
  static u64 binary(u32* vars, Operand dst, Operand src, u32 pc) {
    const u32 rhs = source_value<kSource>(vars, src);
    if (binary_faults(kOpcode, static_cast<i32>(rhs))) return kNotPlain;
    u32& lhs = vars[dst.lo16()];
    lhs = static_cast<u32>(eval_binary(kOpcode, static_cast<i32>(lhs), static_cast<i32>(rhs), pc));
    return pc + 3 * kWordBytes;
  }

  [[gnu::always_inline]] Flow step_instruction() {
    if (vm_.history_skip_armed && context_.pc - vm_.history_skip_target < kExtcallBytes)
        [[unlikely]] {
      vm_.history_skip_armed = false;
      host_.end_history_skip(context_);
      return stop();
    }

    address_ = context_.pc;
    const u32 word = fetch_u32();
    const auto code = static_cast<u16>(word);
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
    const Operand src = fetch_operand();
    const i32 value = read(src);
    VM_TRACE("  op mov dst={} src={} value={}", dst, src, value);
    write(dst, value);
  }

  [[gnu::always_inline]] void binary(Opcode opcode) {
    const Operand dst = fetch_operand();
    const Operand src = fetch_operand();
    const i32 lhs = read(dst);
    const i32 rhs = read(src);
    const i32 result = eval_binary(opcode, lhs, rhs, address_);
    VM_TRACE("  op binary opcode={} dst={} src={} lhs={} rhs={} result={}",
             static_cast<int>(opcode), dst, src, lhs, rhs, result);
    write(dst, result);
  }

  void change_slot(std::string_view name, i32 (*change)(i32)) {
    const auto slot = static_cast<u16>(fetch_u32());
    const auto old = static_cast<i32>(context_.vars[slot]);
    VM_TRACE("  op {} slot={} old={} new={}", name, slot, old, change(old));
    context_.vars[slot] = static_cast<u32>(change(old));
  }

  // Jumps.

  void jump_point(u32 point_id) {
    const auto target = resolve_point(assets_.points, point_id);
    if (!target) throw VmFault{VmFault::PointResolve, point_id, 0, target.error().message};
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
    const u32 point = fetch_u32();
    const Operand condition = fetch_operand();
    const i32 value = read(condition);
    VM_TRACE("  op jf point={} cond={} value={} taken={}", point, condition, value, value == 0);
    if (value == 0) jump_point(point);
  }

  void gosub_point() {
    const u32 point = assets_.newer_dialect ? static_cast<u32>(read(fetch_operand())) : fetch_u32();
    VM_TRACE("  op gosub point={} return_pc=0x{:08X}", point, context_.pc);
    require_room(context_.return_stack, 1);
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
    if (count < 0) raise_fault(VmFault::NegativeCount, count, address_);
    if (std::cmp_less(stack.size(), count)) raise_fault(when_short, address_);
    return static_cast<size_t>(count);
  }

  void pack_args() {
    Words& values = context_.value_stack;
    Words& arguments = context_.arg_stack;
    const size_t count = fetch_count("pack_args", values, VmFault::StackUnderflow);
    require_room(arguments, count);
    arguments.insert(arguments.end(), values.rbegin(), values.rbegin() + count);
    values.resize(values.size() - count);
    VM_TRACE("  pack_args count={} native_values={} stack_len={} arg_len_before={}", count,
             stack_text(std::span(arguments).last(count)), values.size(), arguments.size() - count);
    stack_push(static_cast<i32>(arguments.size()));
    VM_TRACE("  pack_args_done arg_len={0} pushed_arg_top={0}", arguments.size());
  }

  void drop_args() {
    Words& arguments = context_.arg_stack;
    const size_t count = fetch_count("drop_args", arguments, VmFault::ArgumentStackUnderflow);
    const std::string dropped = kTraced ? stack_text(std::span(arguments).last(count)) : "";
    arguments.resize(arguments.size() - count);
    const u32 arg_top = take_top(context_.value_stack, VmFault::StackUnderflow);
    VM_TRACE("  drop_args count={} dropped={} arg_len={} popped_arg_top={}", count, dropped,
             arguments.size(), static_cast<i32>(arg_top));
  }

  // Leaving the VM.

  void set_status(RuntimeStatus::Kind kind) {
    context_.status.kind = kind;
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
    const CallId id = CallId::from_word(fetch_u32());
    const u32 dst = fetch_u32();
    return system_call(id, dst, true);
  }

  Flow direct_call(u16 opcode) {
    if (const DirectCall* call = syscall_id_for_opcode(opcode, assets_.newer_dialect)) {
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
    context_.call_len = context_.pc - address_;
    context_.ext_dst = dst;
    const ExtcallOutcome outcome = host_.dispatch_system_call(id, context_);
    VM_TRACE("  extcall result {}.{} => {} stack_after={}", id,
             or_unknown(host_.system_call_name(id)), to_string(outcome),
             stack_text(context_.value_stack));

    set_status(RuntimeStatus::Running);
    const std::optional<i32> value =
        std::visit([&](auto answer) { return apply(answer, id, dst); }, outcome);
    // The call may have given up its destination.
    const u32 destination = context_.ext_dst;
    if (value && writes_result && destination < context_.vars.size()) {
      context_.vars[destination] = static_cast<u32>(*value);
    }
    return Flow::Leave;
  }

  // Each gives the value for the call's destination, if there is one.

  std::optional<i32> apply(Continue /*answer*/, CallId /*id*/, u32 /*dst*/) { return std::nullopt; }

  std::optional<i32> apply(Value answer, CallId /*id*/, u32 dst) {
    VM_TRACE("  extcall write dst_slot[{}] value={}", dst, answer.value);
    return answer.value;
  }

  std::optional<i32> apply(Yield answer, CallId /*id*/, u32 /*dst*/) {
    stop();
    return answer.value;
  }

  std::optional<i32> apply(Wait answer, CallId id, u32 dst) {
    VM_TRACE("  extcall wait dst_slot[{}] value={} request={}", dst, answer.value, answer.request);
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
    return 0;
  }

  std::optional<i32> apply(Block /*answer*/, CallId id, u32 dst) {
    const std::string_view name = host_.system_call_name(id);
    log_event({.kind = RuntimeEvent::UnsupportedCall, .pc = address_, .call = id, .name = name});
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
  StepResult result;
  try {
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
  return run<Pace::OneByOne>(vm, context, assets, host, max_steps);
}

}  // namespace tova

// Writes a game's script with its jump points and texts, so that a test or a sample reads like the
// script itself:
//
//   ScriptBuilder s;
//   s.call("sp_set", {0, 10, 0, "bk_white"});
//   s.call({7, 0}, {0, 100});
//   s.end();
//
// Arguments stand in the order in which they are pushed. A mistake throws std::logic_error, and so
// does a call given more values than its row takes; one given fewer than it must have is warned of.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/text_encoding.h"
#include "script/instruction.h"

namespace tova::gamekit {

// The wait of one frame, which has no name to be called by.
inline constexpr CallId kNextFrame{call_group::kWait, 5};

// A jump point. As an argument it is its id.
struct Point {
  u32 id = 0;
};

constexpr Operand var(u16 slot) { return Operand::of(OperandKind::Var, slot); }

// The word of a memory whose index is held in variable `slot`.
constexpr Operand user_mem(u16 slot) { return Operand::of(OperandKind::MemUser, slot); }
constexpr Operand system_mem(u16 slot) { return Operand::of(OperandKind::MemSystem, slot); }
constexpr Operand temp_mem(u16 slot) { return Operand::of(OperandKind::MemTemp, slot); }

// Any 32-bit number, a point, a text (which goes into Text.dat) or an operand.
struct Argument {
  Argument(std::integral auto number) : value(static_cast<u32>(number)) {}
  Argument(Point point) : value(point.id) {}
  Argument(Operand operand) : value(operand) {}
  Argument(const char* text) : value(std::string(text)) {}
  Argument(std::string text) : value(std::move(text)) {}

  std::variant<u32, Operand, std::string> value;
};

// A system call by its pair or by its name.
struct Callee {
  Callee(CallId call) : id(call) {}
  Callee(u16 group, u16 index) : id{group, index} {}
  Callee(const char* name);

  CallId id;
};

struct ScriptOptions {
  TextEncoding encoding = TextEncoding::ShiftJis;
  bool text_utf16 = false;
  bool newer_dialect = false;
};

class ScriptBuilder {
 public:
  using Body = std::function<void()>;

  // Where a call's result goes unless told otherwise. The builder itself uses the slot after it.
  static constexpr u16 kResult = 0xFFF0;

  explicit ScriptBuilder(ScriptOptions options = {});

  // Pushes the arguments, makes the call and gives the operand that holds its result.
  Operand call(Callee callee, const std::vector<Argument>& arguments = {}, u16 dst = kResult);

  void push(const Argument& value);
  void op(Opcode opcode, Operand dst, const Argument& src);  // mov, or a binary operation
  void mov(Operand dst, const Argument& src) { op(Opcode::Mov, dst, src); }
  void op(Opcode opcode) { word(kOpcodeMark | static_cast<u32>(opcode)); }
  void word(u32 raw) { words_.push_back(raw); }
  void end() { op(Opcode::End); }
  void ret() { op(Opcode::Ret); }

  // Points are numbered from 1 in the order in which they are made.
  Point point();
  void place(Point point);
  Point here();
  void jump(Point target);
  void jump_unless(const Argument& condition, Point target);
  void gosub(Point target);

  void when(const Argument& condition, const Body& body);
  void when_equal(const Argument& a, const Argument& b, const Body& body);
  void forever(const Body& body);

  // Waits a frame at a time, for ever; buttons and shortcuts still run their points.
  void idle();

  // Adds an entry with the given line id to Text.dat and gives its operand. Texts passed as
  // arguments get ids of their own, and equal texts share an entry.
  u32 text(std::string_view text, u32 line_id);
  u32 text(const std::string& text);

  u32 address() const;  // of the next word
  const ScriptOptions& options() const { return options_; }

  Bytes script_src() const;
  Bytes point_dat() const;
  const Bytes& text_dat() const { return text_dat_; }

 private:
  Operand operand_for(const Argument& argument);

  ScriptOptions options_;
  std::vector<u32> words_;
  std::vector<std::optional<u32>> points_;
  std::map<std::string, u32> texts_;
  Bytes text_dat_;
};

}  // namespace tova::gamekit

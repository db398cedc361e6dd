/*
 * Gathers a script as 32-bit words, its jump points as addresses and its texts as bytes, and gives
 * out the contents of three files. An instruction is an opcode word and then its operand words, so
 * each argument goes through operand_for first: a wide number writes instructions of its own,
 * which must not land between the two. Jumps hold a point's id rather than its address, so a point
 * may be placed after the jumps to it, but before point_dat is called.
 */
#include "gamekit/script_builder.h"

#include <stdexcept>

#include "assets/script_image.h"
#include "base/byte_io.h"
#include "base/log.h"
#include "calls/dispatcher.h"

namespace tova::gamekit {
namespace {

constexpr size_t kTableHeaderBytes = 16;
// Kept apart from kComparison because the second value of when_equal may itself be built here,
// while the first is waiting to be compared.
constexpr Operand kScratch = var(ScriptBuilder::kResult + 1);
constexpr Operand kComparison = var(ScriptBuilder::kResult + 2);

// Values beyond what a call takes would stay on the stack for a later call to take, which is always
// a mistake. Too few block a call that must have them all, which a script may mean.
void check_arguments(CallId id, const std::optional<Takes>& takes, size_t given) {
  if (!takes) return;
  if (given > takes->count) {
    throw std::logic_error(
        fmt::format("{} takes {} values at most, not {}", id, takes->count, given));
  }
  const bool all_needed =
      takes->taker == Taker::Dispatcher && takes->when_short != WhenShort::Defaults;
  if (all_needed && given < takes->count) {
    TOVA_WARN("gamekit", "{} takes {} values and is given {}, so it blocks the script", id,
              takes->count, given);
  }
}

}  // namespace

Callee::Callee(const char* name) {
  const std::optional<CallId> found = find_call_named(name);
  if (!found) throw std::logic_error(fmt::format("no system call is named {}", name));
  id = *found;
}

ScriptBuilder::ScriptBuilder(ScriptOptions options)
    : options_(options), text_dat_(kTableHeaderBytes) {
  // Stored as FF FE, the little-endian byte order mark; the rest of the header stays zero.
  if (options.text_utf16) store_le<u16>(text_dat_.data(), 0xFEFF);
}

Operand ScriptBuilder::operand_for(const Argument& argument) {
  if (const auto* operand = std::get_if<Operand>(&argument.value)) return *operand;
  if (const auto* string = std::get_if<std::string>(&argument.value)) return {text(*string)};

  const Operand number{std::get<u32>(argument.value)};
  if (number.kind() == OperandKind::Imm || number.kind() == OperandKind::LiteralSlot) return number;
  // The numbers between would read as operands of other kinds, so they are put together in halves.
  mov(kScratch, number.raw >> 16);
  // A number such as 0x12345678, when it needs this, goes from 0x1234 to 0x12340000 and then takes
  // in 0x5678.
  op(Opcode::Shl, kScratch, 16);
  op(Opcode::BitOr, kScratch, number.lo16());
  return kScratch;
}

Operand ScriptBuilder::call(Callee callee, const std::vector<Argument>& arguments, u16 dst) {
  // Counts only the values given here, not those from an earlier push(), and throws before a word
  // of the call is written.
  check_arguments(callee.id, call_takes(callee.id, options_.newer_dialect), arguments.size());
  for (const Argument& argument : arguments) push(argument);
  op(Opcode::Extcall);
  word(callee.id.word());
  word(dst);
  return var(dst);
}

void ScriptBuilder::push(const Argument& value) {
  const Operand source = operand_for(value);
  op(Opcode::Push);
  word(source.raw);
}

void ScriptBuilder::op(Opcode opcode, Operand dst, const Argument& src) {
  const Operand source = operand_for(src);
  op(opcode);
  word(dst.raw);
  word(source.raw);
}

Point ScriptBuilder::point() {
  points_.emplace_back();
  return {static_cast<u32>(points_.size())};
}

// Placing a point again moves it. Id 0, that of a default Point, wraps to a huge index, for which
// at() throws.
void ScriptBuilder::place(Point point) { points_.at(point.id - 1) = address(); }

Point ScriptBuilder::here() {
  const Point made = point();
  place(made);
  return made;
}

void ScriptBuilder::jump(Point target) {
  op(Opcode::JmpPoint);
  word(target.id);
}

void ScriptBuilder::jump_unless(const Argument& condition, Point target) {
  const Operand tested = operand_for(condition);
  op(Opcode::JfPoint);
  word(target.id);
  word(tested.raw);
}

void ScriptBuilder::gosub(Point target) {
  op(Opcode::GosubPoint);
  word(target.id);
}

// The body runs once, at build time, to write its words; the condition is tested when the script
// runs.
void ScriptBuilder::when(const Argument& condition, const Body& body) {
  const Point after = point();
  jump_unless(condition, after);
  body();
  place(after);
}

void ScriptBuilder::when_equal(const Argument& a, const Argument& b, const Body& body) {
  mov(kComparison, a);
  op(Opcode::Eq, kComparison, b);
  when(kComparison, body);
}

void ScriptBuilder::forever(const Body& body) {
  const Point start = here();
  body();
  jump(start);
}

void ScriptBuilder::idle() {
  forever([&] { call(kNextFrame); });
}

u32 ScriptBuilder::text(std::string_view text, u32 line_id) {
  // The offset is that of the line id, not of the first character. In Shift-JIS a first text "Hi"
  // is at 16 and takes 4 + 2 + 1 bytes, so the next is at 23.
  const auto offset = static_cast<u32>(text_dat_.size());
  const Result<Bytes> bytes =
      options_.text_utf16 ? encode_utf16(text) : encode_text(options_.encoding, text);
  if (!bytes) throw std::logic_error(fmt::format("{}: {}", bytes.error(), text));
  ByteWriter entry;
  entry.write<u32>(line_id).append(*bytes).zeros(options_.text_utf16 ? 2 : 1);
  text_dat_.insert(text_dat_.end(), entry.bytes().begin(), entry.bytes().end());
  return offset;
}

u32 ScriptBuilder::text(const std::string& text) {
  const auto [entry, is_new] = texts_.try_emplace(text);
  // The new entry is already counted in size(), so these ids start at 1.
  if (is_new) entry->second = this->text(text, static_cast<u32>(texts_.size()));
  return entry->second;
}

u32 ScriptBuilder::address() const {
  return kScriptHeaderBytes + static_cast<u32>(words_.size() * sizeof(u32));
}

Bytes ScriptBuilder::script_src() const {
  ByteWriter file;
  file.append(kScriptMagic).write<u32>(0).write<u32>(kScriptHeaderBytes);
  for (const u32 word : words_) file.write<u32>(word);
  return file.take();
}

Bytes ScriptBuilder::point_dat() const {
  ByteWriter file;
  // The last point made comes first: with point 1 on the first word and point 2 on the third, the
  // file holds 8, then 0.
  for (size_t id = points_.size(); id > 0; --id) {
    if (!points_[id - 1]) throw std::logic_error(fmt::format("point {} was never placed", id));
    file.write<u32>(*points_[id - 1] - kScriptHeaderBytes);
  }
  return file.take();
}

}  // namespace tova::gamekit

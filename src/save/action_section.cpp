// The section of the timed actions. They run straight from this state, so everything that they use
// as an index, a divisor or a reference is checked.
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "save/save_sections.h"

namespace tova {
namespace {

// Shared by the checks here, so the message does not tell which field was refused.
constexpr std::string_view kInvalid = "invalid action snapshot";
// Bounds the target records and both delta maps alike.
constexpr Limit kTargets{ActionSnapshot::kMaxTargets, kInvalid};
constexpr size_t kMaxNameCharacters = 1024;

// The fold runs from left to right, so the order of the arguments is the order in the file. The
// same holds for the other helpers that take several values.
void flags(SaveStream& io, auto&... values) { (io.strict_flag<u32>(values, kInvalid), ...); }

// The values are transferred first and tested after, as a loaded value is known only then. One NaN
// or infinity refuses the snapshot.
void finite(SaveStream& io, auto&... values) {
  io.fields(values...);
  io.require((std::isfinite(values) && ...), kInvalid);
}

// Accepts 0 to `end` - 1. With an `end` of 0 the range is 0 to -1, which no value meets, so a
// random table without entries is refused.
void below(SaveStream& io, auto& value, size_t end) {
  io.widened(value, 0, static_cast<i32>(end) - 1, kInvalid);
}

void transfer_random_table(SaveStream& io, RandomTable& table) {
  io.sequence(table.entries, vector_limit(4096));
  // Needs the entries before it, as their number is the cursor's bound.
  below(io, table.cursor, table.entries.size());
  io.fields(table.state);
}

void transfer_line(SaveStream& io, ActionLine& line, u32 limit) {
  io.fields(line.pc, line.schedule_ms);
  io.list(line.sections, {limit, kInvalid}, [&](ActionSection& section) {
    // The kind is checked before `action_argument_count` is asked about it below.
    below(io, section.kind, kActionKindCount);
    io.fields(section.duration_ms);
    io.require(section.duration_ms != 0, kInvalid);
    io.sequence(section.args, vector_limit(5));
    // The limit of 5 only bounds the list; the kind decides the exact number.
    io.require(section.args.size() == action_argument_count(section.kind), kInvalid);
  });
  // Equality is allowed: a line of 3 sections may have a `pc` from 0 to 3. Running state is then
  // accepted only for a line that is not done.
  io.require(line.pc <= line.sections.size(), kInvalid);
  if (!io.presence(line.running, kInvalid)) return;
  io.require(!line.is_done(), kInvalid);
  io.fields(line.running->start_ms, line.running->phase_start_ms);
  finite(io, line.running->move_distance);
  io.sequence(line.running->targets, {2, kInvalid});
}

void transfer_bank(SaveStream& io, ActionBank& bank, u32 limit) {
  // `LoopRun` is the upper bound, so a mode added after it is refused until this line changes.
  // `MessageName` does the same for the target kinds.
  io.widened(bank.mode, 0, static_cast<i32>(BankMode::LoopRun), kInvalid);
  io.fields(bank.duration_or_cycles, bank.start_ms);
  flags(io, bank.looped);
  const auto each_line = [&](u32& id, ActionLine& line) {
    below(io, id, limit);
    transfer_line(io, line, limit);
  };
  // `limit` bounds the number of lines, each line's id and, in `transfer_line`, the number of its
  // sections.
  io.map(bank.lines, {limit, kInvalid}, each_line, kInvalid);
}

void transfer_deltas(SaveStream& io, DeltaMap& deltas) {
  const auto each_delta = [&](SpriteHandle& target, ActionDelta& delta) {
    io.fields(target);
    finite(io, delta.dx, delta.dy, delta.dz, delta.shake_x, delta.shake_y, delta.rot_x, delta.rot_y,
           delta.rot_z, delta.scale);
    // Alpha must fit 16 signed bits, -32768 to 32767.
    io.widened(delta.alpha, INT16_MIN, INT16_MAX, kInvalid);
  };
  io.map(deltas, kTargets, each_delta, kInvalid);
}

void transfer_state(SaveStream& io, ActionState& state, std::optional<u32>& sync_wait_bank) {
  flags(io, state.hd_build);
  below(io, state.active_bank, state.bank_count());
  io.fields(state.last_run_argument);
  // No bank is stored as 0xFFFFFFFF. The check below sees an absent bank as 0, so only a bank that
  // is present can be out of range.
  io.value_or(sync_wait_bank, 0xFFFFFFFF);
  io.require(sync_wait_bank.value_or(0) < state.bank_count(), kInvalid);
  flags(io, state.clear_pending);
  for (ActionBank& bank : state.banks) transfer_bank(io, bank, state.line_limit());
  // The backup passes the same checks as a live bank, and its index must name one of the banks.
  if (io.presence(state.backup, kInvalid)) {
    below(io, state.backup->index, state.bank_count());
    transfer_bank(io, state.backup->bank, state.line_limit());
  }
  for (bool& mark : state.clear_marks) flags(io, mark);
  transfer_deltas(io, state.pending);
  transfer_deltas(io, state.last_frame);
}

void transfer_target(SaveStream& io, ActionTargetRecord& record, size_t index) {
  SpriteState& sprite = record.state;
  io.fields(record.id);
  // The id must be the one that belongs to the record's place in the list, so records cannot be
  // reordered or left out without renumbering.
  io.require(record.id == ActionSnapshot::target_id(index), kInvalid);
  io.widened(record.target.kind, 0, static_cast<i32>(SpriteTarget::Kind::MessageName), kInvalid);
  io.fields(record.target.key_lo, record.target.key_hi);
  finite(io, sprite.pos.x, sprite.pos.y, sprite.pos.z, sprite.rotation.x, sprite.rotation.y,
         sprite.rotation.z, sprite.scale);
  io.fields(sprite.offset, sprite.center, sprite.priority_base, sprite.color, sprite.cell_size);
  // Not stored in the file, but taken from the cell size just transferred.
  sprite.tex_size = sprite.cell_size;
  flags(io, sprite.visible, sprite.center_scale);
  io.fields(sprite.draw_mode, sprite.aux);
  flags(io, sprite.draw_flag);
  if (io.presence(sprite.native_projection, kInvalid)) {
    Vec2f& factors = *sprite.native_projection;
    finite(io, factors.x, factors.y);
    // Zero and negative factors are refused as well as those that are not finite.
    io.require(factors.x > 0 && factors.y > 0, kInvalid);
  }
  // Cut by characters, not bytes, so no UTF-8 sequence is split. 1024 characters take at most 4096
  // bytes, which is the limit given to `io.text`.
  sprite.source_name.resize(cut_to_characters(sprite.source_name, kMaxNameCharacters).size());
  io.text(sprite.source_name, blob_limit(4 * kMaxNameCharacters), kInvalid);
  // A file from before this version has no such field, and `second_scale` is left as it was.
  if (io.since(12)) io.tagged(sprite.second_scale, kInvalid);
}

// Each record's id is mapped to itself, so resolving changes nothing unless a reference is
// dropped. With records A and B, an action on C loses its target in the copy, the copy differs,
// and the snapshot is refused.
bool refers_only_to_its_records(const ActionSnapshot& snapshot) {
  std::map<SpriteHandle, SpriteHandle> known;
  for (const ActionTargetRecord& record : snapshot.target_records) known[record.id] = record.id;
  ActionState resolved = snapshot.state;
  collect_action_entries(resolved, known, /*drop_unknown=*/true);
  return resolved == snapshot.state;
}

}  // namespace

void transfer_action_snapshot(SaveStream& io, ActionSnapshot& snapshot) {
  if (io.presence(snapshot.random_table, kInvalid))
    transfer_random_table(io, *snapshot.random_table);
  io.fields(snapshot.clock_ms);
  transfer_state(io, snapshot.state, snapshot.sync_wait_bank);
  size_t index = 0;
  io.list(snapshot.target_records, kTargets,
          [&](ActionTargetRecord& record) { transfer_target(io, record, index++); });
  // Comes last, as it compares the whole state with the whole list of records.
  io.require(refers_only_to_its_records(snapshot), kInvalid);
}

}  // namespace tova

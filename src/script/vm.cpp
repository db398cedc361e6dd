/*
 * Puts the writes to both growable memories through one limit check, and turns file bytes into
 * words.
 */
#include "script/vm.h"

#include "base/byte_io.h"
#include "base/log.h"

namespace tova {
namespace {

bool grow_to_hold(Words& memory, u32 index, std::string_view name) {
  if (index < memory.size()) return true;
  // Tested before the resize, so that a stray index cannot ask for gigabytes; 4194303 is the last
  // one accepted.
  if (index >= kMaxMemoryWords) {
    TOVA_WARN(log::kRuntime, "{} index {} is beyond the limit of {} words; ignoring write", name,
              index, kMaxMemoryWords);
    return false;
  }
  memory.resize(size_t{index} + 1);
  return true;
}

}  // namespace

void Vm::write_temp(u32 index, u32 value) {
  if (grow_to_hold(temp_mem, index, "temp_mem")) temp_mem[index] = value;
}

void Vm::write_memdat(u32 index, u32 value, u32 pc) {
  if (!grow_to_hold(memdat, index, "memdat")) return;
  // The memory has grown by now, so the old value can be read; a new word reads 0. Header words
  // are traced with negative numbers: word 2 is memdat[-2].
  if (tracer.memdat_writes && memdat[index] != value) {
    TOVA_TRACE("[trace-memdat] write word[{}] (memdat[{}]) {:08X} -> {:08X} pc=0x{:08X}", index,
               i64{index} - kMemDatHeaderWords, memdat[index], value, pc);
  }
  memdat[index] = value;
}

Words words_from_bytes(ByteSpan bytes) {
  Words words(bytes.size() / sizeof(u32));
  for (size_t i = 0; i < words.size(); ++i) words[i] = load_le<u32>(&bytes[i * sizeof(u32)]);
  return words;
}

}  // namespace tova

// The calls on the game's files.
#include "base/debug_text.h"
#include "base/log.h"
#include "base/lookup.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

// Answers the script's questions about the game's files: whether a name exists, and which string a
// numbered entry of an open file holds. Handles are 1-based positions in open_files;
// find_open_file turns one into a pointer, or into null when it is out of range or its slot is
// closed, and both the closing and the string call go through it. The calls that would open, read
// or seek in such a file log a warning and give Skip.
OpenFile* find_open_file(SystemState& system, i32 handle) {
  // With three slots, handles 1 to 3 pass and handle 3 reads index 2. The test against 1 comes
  // first, so that the subtraction below cannot go negative.
  if (handle < 1 || std::cmp_greater(handle, system.open_files.size())) return nullptr;
  OpenFile& file = system.open_files[handle - 1];
  return file.open ? &file : nullptr;
}

// The resolver's index holds neither folders nor the files made since the start, such as saves.
bool exists_under_root(const AssetResolver& resolver, const std::string& name) {
  return resolver.has_asset(name) || resolver.exists_on_disk(name);
}

ExtcallOutcome file_exist(CallContext& call, Args<1> args) {
  const auto [path] = args;
  const std::string name = call.text_or_name(path);
  const bool exists = exists_under_root(call.world.resolver, name);
  TOVA_TRACE("[trace-assets] file_exist name={} -> {}", in_quotes(name), i32{exists});
  return Value{exists};
}

ExtcallOutcome close_file_not_handle(CallContext& call, Args<1> args) {
  const auto [handle] = args;
  // The slot is reset in place and not erased, since erasing would shift the files behind it and
  // change their handles. An unknown handle also answers 1.
  if (OpenFile* file = find_open_file(call.runtime.system, handle)) *file = {.open = false};
  TOVA_TRACE("[trace-assets] close_file_not_handle handle={}", handle);
  return Value{1};
}

ExtcallOutcome file_string(CallContext& call, Args<3> args) {
  const auto [handle, entry, dst] = args;
  const OpenFile* const file = find_open_file(call.runtime.system, handle);
  if (file == nullptr) return Value{0};
  // The mask clears the top bit, so entry 0x80000005 looks up key 5. A key that is not in the file
  // stores empty text, whereas a handle that is not open stores nothing and answers 0.
  const u32 key = entry & INT32_MAX;
  const std::string text = value_in(file->strings, key).value_or("");
  TOVA_TRACE("[trace-script] ext_0012_0022.file_string handle={} entry=0x{:08X} offset={} -> {}",
             handle, static_cast<u32>(entry), key, in_quotes(text));
  return Value{call.vm.string_bank.store_or_add(static_cast<u32>(dst), text)};
}

// Neither the arguments of these calls nor the format of the files that they read is known.
ExtcallOutcome unsupported_file_call(CallContext& /*call*/) {
  TOVA_WARN(log::kRuntime, "the script reads a data file of its own, which is not supported");
  return Skip{};
}

constexpr Call kRows[] = {
    {8, "file_exist", pops<1, file_exist>},
    {30, "openfile", unsupported_file_call},
    {31, "read_file", unsupported_file_call},
    {32, "close_file_not_handle", pops_or<close_file_not_handle, 0>},
    {33, "set_file_pointer", unsupported_file_call},
    {34, "file_string", pops_all<3, file_string>},
};

}  // namespace

const CallTable kFileCalls = table_of<call_group::kService, kRows>;

}  // namespace tova

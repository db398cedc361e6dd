// The calls that read and change the game's SYSTEM.INI. Whatever file a script names, that is the
// one they use, and changes last only for the run.
#include "base/ascii.h"
#include "base/debug_text.h"
#include "base/log.h"
#include "calls/call_tables.h"

namespace tova {
namespace {

constexpr std::string_view kSystemIni = "SYSTEM.INI";

std::string_view ini_file_name(std::string_view name) {
  return ends_with_ignoring_case(name, ".ini") ? name : kSystemIni;
}

// The operands that all these calls share.
struct ProfileEntry {
  ProfileEntry(const CallContext& call, i32 section_operand, i32 key_operand, i32 file_operand)
      : section(call.text(section_operand)),
        key(call.text(key_operand)),
        file(call.strings()
                 .resolve_string(static_cast<u32>(file_operand))
                 .value_or(std::string(kSystemIni))) {}

  std::string names() const {
    return fmt::format("section={} key={}", in_quotes(section), in_quotes(key));
  }
  std::string files() const {
    return fmt::format("requested_filename={} used_filename={}", in_quotes(file),
                       in_quotes(ini_file_name(file)));
  }

  std::string section;
  std::string key;
  std::string file;
};

ExtcallOutcome sz_buf(CallContext& call, Args<5> args) {
  const auto [section, key, fallback, file, dst] = args;
  const ProfileEntry entry(call, section, key, file);
  const IniValue* const value = call.runtime.system_ini.find(entry.section, entry.key);
  const std::string text = value != nullptr ? ini_value_as_text(*value) : call.text(fallback);
  TOVA_TRACE("[trace-script] ext_0012_0024.sz_buf {} {} -> {}", entry.names(), entry.files(),
             in_quotes(text));
  return Value{call.vm.string_bank.store_or_add(static_cast<u32>(dst), text)};
}

ExtcallOutcome getprivateprofileint(CallContext& call, Args<4> args) {
  const auto [section, key, fallback, file] = args;
  const ProfileEntry entry(call, section, key, file);
  const IniValue* const value = call.runtime.system_ini.find(entry.section, entry.key);
  const Value result{value != nullptr ? ini_value_as_i64(*value).value_or(fallback) : fallback};
  TOVA_TRACE("[trace-script] ext_0012_0025.getprivateprofileint {} default={} {} -> {}",
             entry.names(), fallback, entry.files(), result.value);
  return result;
}

// A script that invents keys without end must not fill the memory with them: the document is one
// map keyed by the script, whatever its sections.
void write_entry(CallContext& call, const ProfileEntry& entry, IniValue value) {
  constexpr size_t kMaxEntryBytes = 8192;
  IniDocument& ini = call.runtime.system_ini;
  // A script that writes one in a loop must not fill the log: the warning comes once, and again
  // only after an entry has fitted.
  bool& refused = call.runtime.system.profile_entry_refused;
  if (entry.section.size() + entry.key.size() + ini_value_as_text(value).size() > kMaxEntryBytes) {
    if (!std::exchange(refused, true))
      TOVA_WARN(log::kRuntime, "profile limit reached; ignoring write");
    return;
  }
  refused = false;
  if (ini.find(entry.section, entry.key) == nullptr) {
    size_t entries = 0;
    for (const auto& [name, section] : ini.sections) entries += section.size();
    if (!call.world.budget.admits_new_key(entries, "a profile write of a new key")) return;
  }
  set_profile_value(ini, entry.section, entry.key, std::move(value));
}

ExtcallOutcome writeprivateprofileint(CallContext& call, Args<4> args) {
  const auto [section, key, value, file] = args;
  const ProfileEntry entry(call, section, key, file);
  write_entry(call, entry, i64{value});
  TOVA_TRACE("[trace-script] ext_0012_0026.writeprivateprofileint {} value={} {}", entry.names(),
             value, entry.files());
  return Value{1};
}

ExtcallOutcome writeprivateprofilestring(CallContext& call, Args<4> args) {
  const auto [section, key, value, file] = args;
  const ProfileEntry entry(call, section, key, file);
  write_entry(call, entry, call.text(value));
  TOVA_TRACE("[trace-script] ext_0012_0027.writeprivateprofilestring {} value={} {}", entry.names(),
             in_quotes(call.text(value)), entry.files());
  return Value{1};
}

constexpr Call kRows[] = {
    {36, "sz_buf", pops_all<5, sz_buf>},
    {37, "getprivateprofileint", pops_all<4, getprivateprofileint>},
    {38, "writeprivateprofileint", pops_all<4, writeprivateprofileint>},
    {39, "writeprivateprofilestring", pops_all<4, writeprivateprofilestring>},
};

}  // namespace

const CallTable kProfileCalls = table_of<call_group::kService, kRows>;

}  // namespace tova

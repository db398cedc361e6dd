#include "calls/call_routes.h"

#include "base/ascii.h"
#include "calls/call_tables.h"
#include "script/instruction.h"

namespace tova {
namespace {

using namespace call_group;
using Route = CallRoutes::Route;

// The family's names form one flat list, in which a group's indexes run on into the next group's
// names. Scripts of other generations of the engine use those pairs.
struct RunOn {
  CallId from;
  CallId into;
  u16 count;
  bool forwards_all = false;  // else only the names below reach their handlers
};

constexpr RunOn kRunOns[] = {
    {{kSprite, 62}, {kHistory, 0}, 25},     {{kSelect, 12}, {kSystem, 0}, 6, true},
    {{kSystem, 63}, {kSystemButton, 0}, 3}, {{kMovie, 9}, {kThread, 0}, 4},
    {{kVoice, 28}, {kWait, 0}, 5, true},    {{kVoice, 34}, {kWait, 6}, 3, true},
    {{kVoice, 37}, {kWait, 9}, 2},          {{kFx, 5}, {kRandom, 0}, 1},
    {{kRun, 9}, {kRandom, 0}, 1},           {{kMessage, 5}, {kSave, 0}, 37},
};

// After the thread calls, the movie group runs on into the names of the opcodes.
constexpr CallId kOpcodeNames{kMovie, 14};

// Of the names that a run-on can give, those that reach their own handler under any pair.
constexpr std::string_view kRoutedByName =
    "history_init_0x_0x historybegin_lpbyte_ptagdata_sztext history_end history_get_height "
    "history_set_rect history_clear history_set history_get_text "
    "create_thread exit_thread get_thread random "
    "save load save_set_title save_data save_set_thumbnail_size save_set_font_size is_save "
    "savepoint savetimedraw save_set_text_rect get_new_savefile save_set_font_type "
    "set_load_after_process savesystemdata save_set_font_effect save_set_font_color_0x_0x "
    "save_lock_not_open_savefileno is_save_lock is_prev_data save_point_clear save_point_lock";

bool is_routed_by_name(std::string_view name) {
  const auto names = split(kRoutedByName, ' ');
  return std::ranges::find(names, name) != names.end();
}

void add_rows(CallRoutes& table, Dialect dialect) {
  for (const CallTable* rows : kCallTables) {
    for (const Call& call : rows->calls) {
      if (call.dialect != dialect) continue;
      table.routes.at(rows->group).at(call.index) = {call.handler, call.name};
    }
  }
}

void add_run_ons(CallRoutes& table) {
  for (const auto& [from, into, count, forwards_all] : kRunOns) {
    for (u16 i = 0; i < count; ++i) {
      const Route& home = table.routes[into.group][into.index + i];
      Route& alias = table.routes[from.group][from.index + i];
      if (alias.name.empty()) alias.name = home.name;
      if (forwards_all || is_routed_by_name(home.name)) alias.handler = home.handler;
    }
  }
  for (u16 opcode = 1; const auto info = opcode_info(opcode); ++opcode) {
    table.routes[kOpcodeNames.group][kOpcodeNames.index + opcode].name = info->name;
  }
}

CallRoutes build_routes(bool newer) {
  CallRoutes table;
  add_rows(table, Dialect::Both);
  add_run_ons(table);
  if (newer) add_rows(table, Dialect::Newer);
  return table;
}

}  // namespace

const CallRoutes& CallRoutes::of_dialect(bool newer) {
  static const CallRoutes kStandard = build_routes(false);
  static const CallRoutes kNewer = build_routes(true);
  return newer ? kNewer : kStandard;
}

}  // namespace tova

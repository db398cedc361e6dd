#include "calls/call_routes.h"

#include "calls/call_tables.h"
#include "script/instruction.h"

namespace tova {
namespace {

using namespace call_group;

// Where the family's flat list of names runs a group's indexes on into another group's names. Those
// pairs are named so, and reach the rows that are reached by name.
struct RunOn {
  CallId from;
  CallId into;
  u16 count;
};

constexpr RunOn kRunOns[] = {
    {{kSprite, 62}, {kHistory, 0}, 25},     {{kSelect, 12}, {kSystem, 0}, 6},
    {{kSystem, 63}, {kSystemButton, 0}, 3}, {{kMovie, 9}, {kThread, 0}, 4},
    {{kVoice, 28}, {kWait, 0}, 5},          {{kVoice, 34}, {kWait, 6}, 3},
    {{kVoice, 37}, {kWait, 9}, 2},          {{kFx, 5}, {kRandom, 0}, 1},
    {{kRun, 9}, {kRandom, 0}, 1},           {{kMessage, 5}, {kSave, 0}, 37},
};

// After the thread calls, the movie group runs on into the names of the opcodes.
constexpr CallId kOpcodeNames{kMovie, 14};

constexpr std::span<const CallTable* const> kTables{kCallTables.begin(), kCallTables.end()};
static_assert(kTables.size() < CallRoutes::RowPlace::kOpcode, "a route names a table by a byte");

}  // namespace

CallRoutes::CallRoutes(bool newer) {
  Reached by_name{};
  add_rows(Dialect::Both, by_name);
  add_same_as(Dialect::Both);
  add_run_ons(by_name);
  if (newer) {
    add_rows(Dialect::Newer, by_name);
    add_same_as(Dialect::Newer);
  }
}

namespace {

// Runs `visit(place, group, row)` for each row of the tables that serves the dialect.
template <typename Visit>
void for_each_row(Dialect dialect, Visit visit) {
  for (size_t table = 0; table < kTables.size(); ++table) {
    const CallTable& rows = *kTables[table];
    for (size_t i = 0; i < rows.calls.size(); ++i) {
      const CallRow& call = rows.calls[i];
      if (call.dialect != dialect) continue;
      visit(CallRoutes::RowPlace{static_cast<u8>(table), static_cast<u8>(i)}, rows.group, call);
    }
  }
}

}  // namespace

void CallRoutes::add_rows(Dialect dialect, Reached& by_name) {
  for_each_row(dialect, [&](RowPlace place, u16 group, const CallRow& call) {
    if (call.same_as) return;
    route_of({group, call.index}) = {place, call.name.empty() ? RowPlace{} : place};
    by_name.at(group).at(call.index) = call.reach == Reach::ByName;
  });
}

void CallRoutes::add_same_as(Dialect dialect) {
  for_each_row(dialect, [&](RowPlace place, u16 group, const CallRow& call) {
    if (!call.same_as) return;
    Route& route = route_of({group, call.index});
    route.body = route_of(*call.same_as).body;
    if (!call.name.empty()) route.name = place;
  });
}

void CallRoutes::add_run_ons(const Reached& by_name) {
  for (const auto& [from, into, count] : kRunOns) {
    for (u16 i = 0; i < count; ++i) {
      const Route& home = route_of({into.group, static_cast<u16>(into.index + i)});
      Route& alias = route_of({from.group, static_cast<u16>(from.index + i)});
      if (alias.name == RowPlace{}) alias.name = home.name;
      if (by_name[into.group][into.index + i]) alias.body = home.body;
    }
  }
  for (u16 opcode = 1; opcode_info(opcode); ++opcode) {
    route_of({kOpcodeNames.group, static_cast<u16>(kOpcodeNames.index + opcode)}).name = {
        RowPlace::kOpcode, static_cast<u8>(opcode)};
  }
}

const CallRow& CallRoutes::row(RowPlace place) {
  static constexpr CallRow kNone{};
  if (place.table >= kTables.size()) return kNone;
  return kTables[place.table]->calls[place.row];
}

Handler CallRoutes::handler(CallId id) const {
  const RowPlace place = route(id).body;
  if (place.table >= kTables.size()) return skip_call;
  return kTables[place.table]->handlers[place.row];
}

std::string_view CallRoutes::name(CallId id) const {
  const RowPlace place = route(id).name;
  if (place.table != RowPlace::kOpcode) return row(place).name;
  const auto info = opcode_info(place.row);
  return info ? info->name : std::string_view{};
}

// Each table is built when a game of its dialect first asks, as a start that built both spent a
// tenth of its own time on the one that the game never uses.
const CallRoutes& CallRoutes::of_dialect(bool newer) {
  if (newer) {
    static const CallRoutes kNewer(true);
    return kNewer;
  }
  static const CallRoutes kStandard(false);
  return kStandard;
}

}  // namespace tova

#include "calls/call_routes.h"

#include "calls/call_tables.h"
#include "script/instruction.h"

namespace tova {
namespace {

using namespace call_group;
using Route = CallRoutes::Route;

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

using Reached = std::array<std::array<bool, CallRoutes::kIndexesPerGroup>, call_group::kCount>;

void add_rows(CallRoutes& table, Dialect dialect, Reached& by_name) {
  for (const CallTable* rows : kCallTables) {
    for (const Call& call : rows->calls) {
      if (call.dialect != dialect || call.same_as) continue;
      table.route_of({rows->group, call.index}) = {&call.body, call.name};
      by_name.at(rows->group).at(call.index) = call.reach == Reach::ByName;
    }
  }
}

void add_same_as(CallRoutes& table, Dialect dialect) {
  for (const CallTable* rows : kCallTables) {
    for (const Call& call : rows->calls) {
      if (call.dialect != dialect || !call.same_as) continue;
      Route& route = table.route_of({rows->group, call.index});
      route.body = table[*call.same_as].body;
      if (!call.name.empty()) route.name = call.name;
    }
  }
}

void add_run_ons(CallRoutes& table, const Reached& by_name) {
  for (const auto& [from, into, count] : kRunOns) {
    for (u16 i = 0; i < count; ++i) {
      const Route& home = table[{into.group, static_cast<u16>(into.index + i)}];
      Route& alias = table.route_of({from.group, static_cast<u16>(from.index + i)});
      if (alias.name.empty()) alias.name = home.name;
      if (by_name[into.group][into.index + i]) alias.body = home.body;
    }
  }
  for (u16 opcode = 1; const auto info = opcode_info(opcode); ++opcode) {
    table.route_of({kOpcodeNames.group, static_cast<u16>(kOpcodeNames.index + opcode)}).name =
        info->name;
  }
}

CallRoutes build_routes(bool newer) {
  CallRoutes table;
  // Room for every pair, so that no route moves as others are made: the pages of those that no
  // pair takes are never touched.
  table.routes.reserve(size_t{call_group::kCount} * CallRoutes::kIndexesPerGroup + 1);
  Reached by_name{};
  add_rows(table, Dialect::Both, by_name);
  add_same_as(table, Dialect::Both);
  add_run_ons(table, by_name);
  if (newer) {
    add_rows(table, Dialect::Newer, by_name);
    add_same_as(table, Dialect::Newer);
  }
  return table;
}

}  // namespace

CallRoutes::Route& CallRoutes::route_of(CallId id) {
  u16& place = places.at(id.group).at(id.index);
  if (place == 0) {
    place = static_cast<u16>(routes.size());
    routes.emplace_back();
  }
  return routes[place];
}

// Each table is built when a game of its dialect first asks, as a start that built both spent a
// tenth of its own time on the one that the game never uses.
const CallRoutes& CallRoutes::of_dialect(bool newer) {
  if (newer) {
    static const CallRoutes kNewer = build_routes(true);
    return kNewer;
  }
  static const CallRoutes kStandard = build_routes(false);
  return kStandard;
}

}  // namespace tova

// The handler and the name of every (group, index) pair under one dialect.
#pragma once

#include <array>
#include <string_view>

#include "calls/call.h"

namespace tova {

class CallRoutes {
 public:
  // A row of `kCallTables`: its table's place in the list, and its own in the table.
  struct RowPlace {
    static constexpr u8 kNowhere = 0xFF;  // no row
    static constexpr u8 kOpcode = 0xFE;   // no row: `row` is the opcode that names the pair

    friend constexpr bool operator==(RowPlace, RowPlace) = default;

    u8 table = kNowhere;
    u8 row = 0;
  };

  // The row that implements a pair, and the row whose name it has: a pair that passes its call on
  // to another keeps its own name, and a pair that the family's flat list names may have no row.
  // A name's place is nowhere rather than a row whose name is empty.
  struct Route {
    RowPlace body;
    RowPlace name;
  };

  static constexpr u16 kIndexesPerGroup = 128;

  static const CallRoutes& of_dialect(bool newer);

  // What a pair runs; skips the call where nothing implements the pair.
  Handler handler(CallId id) const;
  // Unknown where nothing implements the pair.
  const std::optional<Takes>& takes(CallId id) const { return row(route(id).body).takes; }
  Effect effect(CallId id) const { return row(route(id).body).effect; }
  // Empty where the pair has none.
  std::string_view name(CallId id) const;

 private:
  explicit CallRoutes(bool newer);

  const Route& route(CallId id) const {
    static constexpr Route kNone{};
    const bool known = id.group < routes_.size() && id.index < kIndexesPerGroup;
    return known ? routes_[id.group][id.index] : kNone;
  }
  Route& route_of(CallId id) { return routes_.at(id.group).at(id.index); }
  static const CallRow& row(RowPlace place);

  using Reached = std::array<std::array<bool, kIndexesPerGroup>, call_group::kCount>;
  void add_rows(Dialect dialect, Reached& by_name);
  void add_same_as(Dialect dialect);
  void add_run_ons(const Reached& by_name);

  // Four bytes a pair, so that a table is 12 KiB: a route that pointed at its row's handler and
  // name was 24 bytes, and the table's pairs 6 KiB of places besides.
  std::array<std::array<Route, kIndexesPerGroup>, call_group::kCount> routes_{};
};

}  // namespace tova

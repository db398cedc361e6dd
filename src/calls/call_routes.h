// The handler and the name of every (group, index) pair under one dialect.
#pragma once

#include <array>
#include <vector>

#include "calls/call.h"

namespace tova {

struct CallRoutes {
  // The body is that of the row that implements the pair, in its table for as long as the program
  // runs.
  struct Route {
    Handler handler() const { return body->handler; }
    // Unknown where nothing implements the pair.
    const std::optional<Takes>& takes() const { return body->takes; }
    Effect effect() const { return body->effect; }

    const Body* body = &unimplemented;
    std::string_view name;
  };

  static constexpr u16 kIndexesPerGroup = 128;

  static const CallRoutes& of_dialect(bool newer);

  const Route& operator[](CallId id) const {
    const bool known = id.group < places.size() && id.index < kIndexesPerGroup;
    return routes[known ? places[id.group][id.index] : 0];
  }

  // The pair's own route, made when it is first asked for. The routes do not move while they
  // fit the room that was reserved for them, as the table is built with room for every pair.
  Route& route_of(CallId id);

  // Where each pair's route lies in `routes`: the first is that of a pair that has none, as most
  // have, so that a table is 6 KiB of places and the routes of the pairs that have one.
  std::array<std::array<u16, kIndexesPerGroup>, call_group::kCount> places{};
  std::vector<Route> routes = std::vector<Route>(1);
};

}  // namespace tova

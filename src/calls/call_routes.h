// The handler and the name of every (group, index) pair under one dialect.
#pragma once

#include <array>

#include "calls/call.h"

namespace tova {

struct CallRoutes {
  // The body is that of the row that implements the pair, in its table for as long as the program
  // runs, so that a table of routes is 72 KiB rather than a copy of a body in each of its places.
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
    static constexpr Route kNone;
    return id.group < routes.size() && id.index < kIndexesPerGroup ? routes[id.group][id.index]
                                                                   : kNone;
  }

  std::array<std::array<Route, kIndexesPerGroup>, call_group::kCount> routes;
};

}  // namespace tova

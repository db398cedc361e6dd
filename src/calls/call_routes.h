// The handler and the name of every (group, index) pair under one dialect.
#pragma once

#include <array>

#include "calls/call.h"

namespace tova {

struct CallRoutes {
  struct Route {
    Handler handler = skip_call;
    std::string_view name;
    std::optional<Takes> takes;  // unknown where nothing implements the pair
    Effect effect = Effect::None;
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

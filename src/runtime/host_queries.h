// What a script may ask about the computer. The platform layer answers; this base class stands for
// a host that knows nothing. A query that fails, or an unknown selector, gives nothing.
#pragma once

#include <chrono>
#include <optional>

#include "base/files.h"
#include "base/types.h"

namespace tova {

class HostQueries {
 public:
  virtual ~HostQueries() = default;

  // 0 major version, 1 and 5 minor version, 2 build, 3 platform id, 4 service pack, 6 suite mask,
  // 7 product type, 8 product edition.
  virtual std::optional<u32> query_system_info(u32 /*selector*/) const { return {}; }

  // 0 the load in percent. Then bytes, total and available: 1 and 2 physical, 3 and 4 page file,
  // 5 and 6 virtual; 7 available extended virtual.
  virtual std::optional<u64> memory_status_query(u32 /*selector*/) const { return {}; }

  // Bytes on the disk that holds `path`: 0 free for this user, 1 total, 2 free in all.
  virtual std::optional<u64> disk_free_query(u32 /*selector*/, const Path& /*path*/) const {
    return {};
  }

  // 1 on a local network, 2 on a wide one, else 0.
  virtual std::optional<u32> network_alive_query() const { return {}; }

  // How far the clocks of the machine's own time zone were ahead of UTC at `time`, summer time
  // included. A save screen shows the player's own time of day.
  virtual std::chrono::seconds utc_offset(std::chrono::sys_seconds /*time*/) const { return {}; }
};

}  // namespace tova

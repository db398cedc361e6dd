// Jump points that the interface wants run, such as a clicked button's. The next slice enters them
// as nested calls, in the order in which they were queued.
#pragma once

#include <span>
#include <vector>

#include "base/types.h"

namespace tova {

class CallbackRing {
 public:
  // A script that is not running drains nothing, so the oldest point gives way when it is full.
  void push(u32 point_id) {
    if (points_.size() == kCapacity) points_.erase(points_.begin());
    points_.push_back(point_id);
  }

  void clear() { points_.clear(); }
  bool empty() const { return points_.empty(); }
  std::span<const u32> points() const { return points_; }

 private:
  static constexpr size_t kCapacity = 1024;

  std::vector<u32> points_;
};

}  // namespace tova

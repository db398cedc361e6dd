// Map lookups without iterators.
#pragma once

#include <optional>

namespace tova {

// A pointer to the value under `key`, or null.
template <typename Map, typename Key>
auto* find_in(Map& map, const Key& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

// A copy of the value under `key`.
template <typename Map, typename Key>
std::optional<typename Map::mapped_type> value_in(const Map& map, const Key& key) {
  if (const auto* value = find_in(map, key)) return *value;
  return std::nullopt;
}

// Removes the value under `key` and gives it.
template <typename Map>
std::optional<typename Map::mapped_type> take_from(Map& map, const typename Map::key_type& key) {
  if (auto node = map.extract(key)) return std::move(node.mapped());
  return std::nullopt;
}

}  // namespace tova

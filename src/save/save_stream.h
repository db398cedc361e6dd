// The portable save's primitives. A stream either reads or writes, through the same calls, so each
// record lists its fields and checks once, and the writer cannot emit what the reader would refuse.
// The first failure sticks; from then on every field reads as zero and every list as empty.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/image.h"
#include "base/result.h"

namespace tova {

// The most that a count may be, and the error beyond it.
struct Limit {
  size_t most;
  std::string_view error;
};

constexpr Limit blob_limit(size_t bytes) { return {bytes, "save blob is too large"}; }
constexpr Limit vector_limit(size_t words) { return {words, "save vector is too large"}; }

// Numbers and records of numbers, which the file holds as they lie in memory.
template <typename T>
concept PlainField = std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>;

class SaveStream {
 public:
  static SaveStream reader(ByteSpan bytes) { return SaveStream(bytes); }
  static SaveStream writer(ByteWriter& out) { return SaveStream(out); }

  bool reading() const { return !out_; }
  bool since(u32 first_version) const { return version >= first_version; }

  void require(bool holds, std::string_view error);
  Result<> result() const;

  template <PlainField... T>
  void fields(T&... values) {
    (raw(&values, sizeof values), ...);
  }

  // A field whose value is known beforehand.
  template <PlainField T>
  void constant(T expected, std::string_view error) {
    T value = expected;
    fields(value);
    require(value == expected, error);
  }

  // A narrower value or an enumeration in a word, which must lie within `least` and `most`.
  template <typename T>
  void widened(T& value, i32 least, i32 most, std::string_view error) {
    i32 word = static_cast<i32>(value);
    fields(word);
    require(word >= least && word <= most, error);
    value = static_cast<T>(error_ ? 0 : word);
  }

  // Booleans as wide as `Wire`; anything but 0 reads as true.
  template <typename Wire, std::same_as<bool>... Flag>
  void flags(Flag&... values) {
    ((values = flag_number<Wire>(values) != 0), ...);
  }

  // The same, but only 0 and 1 are taken.
  template <typename Wire>
  void strict_flag(bool& value, std::string_view error) {
    const Wire number = flag_number<Wire>(value);
    require(number <= 1, error);
    value = number == 1;
  }

  // One field, in which `none` stands for no value.
  template <PlainField T>
  void value_or(std::optional<T>& value, std::type_identity_t<T> none) {
    T field = value.value_or(none);
    fields(field);
    value = field == none ? std::nullopt : std::optional(field);
  }

  // A flag, and then a field that is there either way.
  template <PlainField T>
  void tagged(std::optional<T>& value, std::string_view strict_error = {}) {
    T field = value.value_or(T{});
    const bool present = presence(value, strict_error);
    fields(field);
    if (present) value = field;
  }

  // The flag before a part that may be absent. When true, `part` holds a value to go on with. With
  // an error to give, the flag is strict.
  template <typename Wire = u32, typename T>
  bool presence(std::optional<T>& part, std::string_view strict_error = {}) {
    const Wire number = flag_number<Wire>(part.has_value());
    require(number <= 1 || strict_error.empty(), strict_error);
    if (number != 0 && !part) part = T{};
    return number != 0;
  }

  // Writes `size` or reads a count, and gives that; 0 after a failure.
  size_t count(size_t size, Limit limit);

  // A count, then `each(item)`.
  template <typename T, typename Each>
  void list(std::vector<T>& items, Limit limit, Each each) {
    items.resize(count(items.size(), limit));
    for (T& item : items) each(item);
  }

  // A count, then `each(key, value)` in key order. When a key is read twice its later value holds,
  // unless there is an error to give.
  template <typename Key, typename T, typename Each>
  void map(std::map<Key, T>& entries, Limit limit, Each each, std::string_view repeat_error = {}) {
    std::vector<std::pair<Key, T>> pairs(entries.begin(), entries.end());
    list(pairs, limit, [&](auto& pair) { each(pair.first, pair.second); });
    for (auto& [key, value] : pairs) entries.insert_or_assign(key, std::move(value));
    require(entries.size() == pairs.size() || repeat_error.empty(), repeat_error);
  }

  // A count, then the elements in one piece.
  template <typename Sequence>
  requires PlainField<typename Sequence::value_type>
  void sequence(Sequence& items, Limit limit) {
    constexpr size_t kWidth = sizeof(typename Sequence::value_type);
    const size_t size = count(items.size(), limit);
    if (reading()) require(size * kWidth <= in_.remaining(), kEndOfData);
    items.resize(error_ ? 0 : size);
    raw(items.data(), items.size() * kWidth);
  }

  void pixels(SharedPixels& bytes, size_t max_bytes);

  // Bytes that are not UTF-8 fail the first, and become U+FFFD in the second.
  void text(std::string& value, Limit limit, std::string_view error = "invalid UTF-8 in save text");
  void lossy_text(std::string& value, size_t max_bytes);

  u32 version = 0;  // of the file

  static constexpr std::string_view kEndOfData = "unexpected end of save data";

 private:
  explicit SaveStream(ByteSpan bytes) : in_(bytes) {}
  explicit SaveStream(ByteWriter& out) : in_({}), out_(&out) {}

  void raw(void* data, size_t size);
  ByteSpan take(size_t size);

  template <typename Wire>
  Wire flag_number(bool value) {
    Wire number = value;
    fields(number);
    return number;
  }

  ByteReader in_;
  ByteWriter* out_ = nullptr;
  std::optional<std::string_view> error_;
};

}  // namespace tova

// Failures are values. Most travel as an `Error`: a message with the chain of its causes. Modules
// whose callers tell cases apart give `Result` an error type of their own.
#pragma once

#include <fmt/format.h>
#include <tl/expected.hpp>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tova {

class Error {
 public:
  explicit Error(std::string message) : chain_{std::move(message)} {}

  // The outermost message. This is what formatting an error with "{}" prints.
  const std::string& message() const { return chain_.back(); }

  // The innermost message: the reason, where the outer ones say what could not be done.
  const std::string& root_cause() const { return chain_.front(); }

  // Every message, outermost first, joined with ": ".
  std::string with_causes() const;

  // A new error that has this one as its cause.
  Error wrapped(std::string message) const;

 private:
  std::vector<std::string> chain_;  // the root cause first
};

// A result cannot be dropped unseen: it is handled, logged, or dropped on purpose with
// `std::ignore =`, where the reader can see that it was meant.
template <typename T = void, typename E = Error>
class [[nodiscard]] Result : public tl::expected<T, E> {
 public:
  using tl::expected<T, E>::expected;
  Result() = default;
  // What the monadic members of the base (`map`, `and_then`) give back.
  Result(tl::expected<T, E> other) : tl::expected<T, E>(std::move(other)) {}  // NOLINT
};

// return fail("unknown version {}", version);
template <typename... Args>
tl::unexpected<Error> fail(fmt::format_string<Args...> format, Args&&... args) {
  return tl::unexpected(Error(fmt::format(format, std::forward<Args>(args)...)));
}

// if (!bytes) return fail_because(bytes.error(), "cannot load {}", name);
template <typename... Args>
tl::unexpected<Error> fail_because(const Error& cause, fmt::format_string<Args...> format,
                                   Args&&... args) {
  return tl::unexpected(cause.wrapped(fmt::format(format, std::forward<Args>(args)...)));
}

namespace detail {
template <typename T, typename E>
T take_value(Result<T, E>& result) {
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}
}  // namespace detail

}  // namespace tova

// So that `and_then` takes a function that gives a `Result`, as it takes one that gives the base.
template <typename T, typename E>
struct tl::detail::is_expected_impl<tova::Result<T, E>> : std::true_type {};

// Gives the value of a `Result`, or returns its error from the enclosing function:
//   const Bytes bytes = TOVA_TRY(read_whole_file(path));
#define TOVA_TRY(...) TOVA_TRY_NUMBERED(__COUNTER__, __VA_ARGS__)
#define TOVA_TRY_NUMBERED(number, ...) TOVA_TRY_PASTED(number, __VA_ARGS__)
#define TOVA_TRY_PASTED(number, ...)                            \
  __extension__({                                               \
    auto tried_##number = (__VA_ARGS__);                        \
    if (!tried_##number) [[unlikely]]                           \
      return tl::unexpected(std::move(tried_##number.error())); \
    ::tova::detail::take_value(tried_##number);                 \
  })

template <>
struct fmt::formatter<tova::Error> : fmt::formatter<std::string_view> {
  auto format(const tova::Error& error, format_context& context) const {
    return formatter<std::string_view>::format(error.message(), context);
  }
};

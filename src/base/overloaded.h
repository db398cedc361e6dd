// Joins lambdas into one visitor: std::visit(Overloaded{[](A) {...}, [](B) {...}}, value).
#pragma once

namespace tova {

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};

template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace tova

// platform/result.h — a value or an Error, with the small interface std::expected would give.
#pragma once
#include <utility>
#include <variant>

#include "platform/error.h"

namespace platform {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
  template <typename U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, Error> &&
             !std::is_same_v<std::decay_t<U>, Result>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const Error& error() const { return std::get<1>(state_); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  const Error& error() const { return error_; }

 private:
  Error error_{std::string()};
  bool failed_ = false;
};

// Success of a Result<void>.
inline Result<void> Ok() { return {}; }

}  // namespace platform

// Pass a failure up unchanged: VYROP_TRY(Step()) in a function returning any Result.
#define VYROP_TRY(expr)                                 \
  do {                                                  \
    if (auto vyrop_try_ = (expr); !vyrop_try_) return vyrop_try_.error(); \
  } while (0)

// The value of a Result into a new variable `name`, or its failure passed up unchanged.
#define VYROP_ASSIGN(name, expr)                      \
  auto name##_result = (expr);                        \
  if (!name##_result) return name##_result.error();   \
  auto name = std::move(*name##_result)

// The value of a Result into an existing `target`, or its failure passed up unchanged.
#define VYROP_ASSIGN_TO(target, expr)                          \
  do {                                                         \
    auto vyrop_assign_ = (expr);                               \
    if (!vyrop_assign_) return vyrop_assign_.error();          \
    target = std::move(*vyrop_assign_);                        \
  } while (0)

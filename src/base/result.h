#pragma once
// The outcome of a step that can fail: its value, or the error that says why
// (a text unless the step names another kind). The error travels with the
// outcome, so nothing has to be asked afterwards and nothing stays behind
// for the next call to mistake for its own.
//
//   Result<QString> Name() { ... return Failing(QStringLiteral("why")); ... return name; }
//   const auto name = Name();
//   if (!name) Show(name.error()); else Use(*name);

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The failure side of a Result, made by Failing(error).
template <typename E>
struct ErrorOf {
  E error;
};

template <typename E>
ErrorOf<std::decay_t<E>> Failing(E&& error) {
  return {std::forward<E>(error)};
}

template <typename T, typename E = QString>
class [[nodiscard]] Result {
public:
  Result(T value) : mState(std::in_place_index<0>, std::move(value)) {}
  template <typename F>
    requires std::is_convertible_v<F, E>
  Result(ErrorOf<F> failure) : mState(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return mState.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only of a result that is ok.
  const T& value() const& { return std::get<0>(mState); }
  T& value() & { return std::get<0>(mState); }
  T&& value() && { return std::get<0>(std::move(mState)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }

  // The value, or fallback when the step failed.
  T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

  // The error; only of a result that is not ok.
  const E& error() const { return std::get<1>(mState); }

private:
  std::variant<T, E> mState;
};

// A step that gives nothing back but may fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
  Result() = default;
  template <typename F>
    requires std::is_convertible_v<F, E>
  Result(ErrorOf<F> failure) : mError(E(std::move(failure.error))) {}

  bool ok() const { return !mError.has_value(); }
  explicit operator bool() const { return ok(); }

  // The error; only of a result that is not ok.
  const E& error() const { return *mError; }

private:
  std::optional<E> mError;
};

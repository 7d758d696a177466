#pragma once
// The outcome of one gallery-server request: its value, or the error that
// stopped it with the parts the client gave (code, message, detail).

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

struct ServerError {
  int32_t code = 0;
  QString message;
  QString detail;
  // The text shown to the photographer: the message, a blank line, then
  // "(code) detail".
  QString Text() const;
};

// A request that has no value of its own besides having succeeded.
struct ServerDone {};

template <typename T>
class ServerResult {
public:
  ServerResult(T value) : mOutcome(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  ServerResult(ServerError error) : mOutcome(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(mOutcome); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(mOutcome); }
  T& value() { return std::get<T>(mOutcome); }
  const ServerError& error() const { return std::get<ServerError>(mOutcome); }

private:
  std::variant<T, ServerError> mOutcome;
};

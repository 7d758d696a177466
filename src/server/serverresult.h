#pragma once
// The outcome of one gallery-server request: its value, or the error that
// stopped it with the parts the client gave (code, message, detail).

#include "base/result.h"

#include <QString>

#include <cstdint>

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

// Made from the value, or from Failing(ServerError{...}).
template <typename T>
using ServerResult = Result<T, ServerError>;

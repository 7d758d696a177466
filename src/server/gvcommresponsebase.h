#pragma once
// The callback object of one gallery-server request. The client calls
// EnableGUI(false) when it posts the request and, once the outcome is known,
// EnableGUI(true) followed by exactly one of ErrorHandler or ResponseHandler.

#include "shell/dict.h"

#include <QString>

#include <cstdint>
#include <memory>

class GvCommResponseBase {
public:
  virtual ~GvCommResponseBase() = default;
  virtual void EnableGUI(bool enabled) { Q_UNUSED(enabled); }
  virtual void ErrorHandler(int32_t code, const QString& msg, const QString& detail) {
    Q_UNUSED(code);
    Q_UNUSED(msg);
    Q_UNUSED(detail);
  }
  // code is always 0; reply is the deciphered JSON object of the server.
  virtual void ResponseHandler(int32_t code, const DictPtr& reply) {
    Q_UNUSED(code);
    Q_UNUSED(reply);
  }
};

using GvCommResponsePtr = std::shared_ptr<GvCommResponseBase>;

#pragma once
// The callback object of one gallery-server request. Once the outcome is
// known, the client calls exactly one of ErrorHandler or ResponseHandler.

#include "base/dict.h"

#include <QString>

#include <cstdint>
#include <memory>

class GvCommResponseBase {
public:
  GvCommResponseBase() = default;
  // A copy is an object of its own, with its own life token.
  GvCommResponseBase(const GvCommResponseBase&) {}
  GvCommResponseBase& operator=(const GvCommResponseBase&) { return *this; }
  virtual ~GvCommResponseBase() = default;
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

  // Expires when this object is destroyed, so that the client can hold an
  // object it does not own and drop the outcome once the object is gone.
  std::weak_ptr<const void> LifeToken() const { return mLife; }

private:
  std::shared_ptr<const void> mLife = std::make_shared<const char>(0);
};

using GvCommResponsePtr = std::shared_ptr<GvCommResponseBase>;

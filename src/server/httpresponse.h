#pragma once
// Owner of the one HTTP request object and receiver of its outcome. The
// gallery-server client derives from it and overrides the two handlers.

#include "base/dict.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class HTTPRequest;

class HTTPResponse {
public:
  HTTPResponse();
  virtual ~HTTPResponse();
  HTTPResponse(const HTTPResponse&) = delete;
  HTTPResponse& operator=(const HTTPResponse&) = delete;

  void SetFormData(const DictPtr& form);
  // Hands url and timeout (seconds) to the request, then posts.
  void Post(const QString& url, int32_t timeout);
  virtual void ErrorHandler(int32_t code, const QString& msg, const QString& detail);
  virtual void ResponseHandler(int32_t code, const QByteArray& body);

  HTTPRequest& request() { return *mHTTPRequest; }

protected:
  std::unique_ptr<HTTPRequest> mHTTPRequest;
};

/*
 * Passes form data, address and timeout to the owned request, which is built with a pointer back
 * to this object; both handlers ignore their arguments until overridden.
 */
#include "server/httpresponse.h"

#include "server/httprequest.h"

HTTPResponse::HTTPResponse() : mHTTPRequest(std::make_unique<HTTPRequest>(this)) {}

// Defined here because the unique_ptr can only delete a complete HTTPRequest.
HTTPResponse::~HTTPResponse() = default;

void HTTPResponse::SetFormData(const DictPtr& form) { mHTTPRequest->SetFormData(form); }

void HTTPResponse::Post(const QString& url, int32_t timeout) {
  mHTTPRequest->SetUrl(url);
  mHTTPRequest->SetTimeout(double(timeout));
  mHTTPRequest->Post();
}

void HTTPResponse::ErrorHandler(int32_t code, const QString& msg, const QString& detail) {
  Q_UNUSED(code);
  Q_UNUSED(msg);
  Q_UNUSED(detail);
}

void HTTPResponse::ResponseHandler(int32_t code, const QByteArray& body) {
  Q_UNUSED(code);
  Q_UNUSED(body);
}

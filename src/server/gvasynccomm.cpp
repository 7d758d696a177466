#include "server/gvasynccomm.h"

#include "server/hash_encryption.h"
#include "server/httprequest.h"

GvAsyncComm::GvAsyncComm() { InitNonceOffsets(); }

GvAsyncComm::~GvAsyncComm() = default;

void GvAsyncComm::InitNonceOffsets() { mProtocol = GvProtocolSettings::Defaults(); }

void GvAsyncComm::EnableGUI(bool enabled) {
  if (mGvCommResponse) mGvCommResponse->EnableGUI(enabled);
}
void GvAsyncComm::ErrorHandler(int32_t, const QString&, const QString&) {}
void GvAsyncComm::ResponseHandler(int32_t, const QByteArray&) {}
void GvAsyncComm::SetParams(const DictPtr&) {}
void GvAsyncComm::Connect() {}
void GvAsyncComm::SetGvResponseObject(GvCommResponsePtr obj) { mGvCommResponse = std::move(obj); }
void GvAsyncComm::SetGvResponseObject(GvCommResponseBase* obj) {
  mGvCommResponse = GvCommResponsePtr(obj, [](GvCommResponseBase*) {});
}
void GvAsyncComm::Comm(const QString&, const DictPtr&) {}
void GvAsyncComm::AbortRequest() { mHTTPRequest->Abort(); }
bool GvAsyncComm::IsRequestRunning() const { return mHTTPRequest->IsRunning(); }
QString GvAsyncComm::UrlFor(const QString& command) const { return mGalvoraUrl + command; }

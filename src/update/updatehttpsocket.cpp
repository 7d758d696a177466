/*
 * Runs one GET at a time over Qt's network classes and ends it with one signal: a page, an error,
 * a body too long, an idle stop or a failed write. Get opens the reply, OnReadyRead and OnFinished
 * pass its data through TakeData, and OnFinished hands out the page. mReply marks the transfer
 * under way and is cleared before an ending signal goes out, so a receiver can call Get again at
 * once. Proxy, body file and idle limit belong before Get. The feed's socket follows redirects in
 * just that way, from inside the page signal.
 */
#include "update/updatehttpsocket.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace {
int gIdleLimitOverride = 0;

// What the network layer may hold of a reply before it waits for us to take
// it: a fast server cannot fill memory faster than the body is written away.
constexpr qint64 kReadBuffer = 1024 * 1024;

bool HasScheme(const QUrl& url, const char* scheme) {
  return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}
}  // namespace

QByteArray HeaderValue(const UpdateHeaders& headers, const char* name) {
  for (const auto& [n, v] : headers)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  // An empty result can also mean a header that is present without a value.
  return {};
}

UpdateGetSocket::UpdateGetSocket(QObject* parent) : QObject(parent) {
  mNam = new QNetworkAccessManager(this);
  // A new socket has no proxy until the engine gives it the system's.
  mNam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  mIdleTimer = new QTimer(this);
  mIdleTimer->setSingleShot(true);
  // The transfer is closed before the signal, so a receiver sees an idle socket and may start a
  // new GET from its slot.
  connect(mIdleTimer, &QTimer::timeout, this, [this] {
    if (!mReply) return;
    Close();
    mBody.clear();
    emit IdleTimeout();
  });
}

int UpdateGetSocket::IdleLimitMs() { return gIdleLimitOverride > 0 ? gIdleLimitOverride : kIdleLimitMs; }

void UpdateGetSocket::SetIdleLimitForTesting(int ms) { gIdleLimitOverride = ms; }

UpdateGetSocket::~UpdateGetSocket() { Close(); }

void UpdateGetSocket::SetProxy(const QNetworkProxy& proxy) { mNam->setProxy(proxy); }

QNetworkProxy UpdateGetSocket::Proxy() const { return mNam->proxy(); }

bool UpdateGetSocket::IsLoopback(const QUrl& url) {
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress addr(host);
  return !addr.isNull() && addr.isLoopback();
}

bool UpdateGetSocket::IsAllowedAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && IsLoopback(url);
}

QUrl UpdateGetSocket::RedirectTarget(const QUrl& current, const QString& location, bool allowPlainHttp) {
  if (location.trimmed().isEmpty()) return {};
  // A relative location keeps the scheme and host of current: "b.xml" seen from "/feed/a.xml"
  // becomes "/feed/b.xml". The checks below therefore run on the full target, not on the text of
  // the header.
  const QUrl target = current.resolved(QUrl(location.trimmed()));
  if (!target.isValid() || target.host().isEmpty()) return {};
  if (HasScheme(target, "https")) return target;
  // Plain http only ever follows plain http: a page asked for securely is
  // never fetched where anyone on the way can change it.
  if (!HasScheme(target, "http") || !HasScheme(current, "http")) return {};
  if (allowPlainHttp || (IsLoopback(current) && IsLoopback(target))) return target;
  return {};
}

UpdateGetSocket::RedirectStep UpdateGetSocket::FollowRedirect(const QUrl& url, const UpdateHeaders& headers,
                                                               int32_t& count) {
  // Counted before anything else, so with count starting at 0 four redirects are followed and the
  // fifth reply gives TooMany.
  if (++count >= 5) return RedirectStep::TooMany;
  const QString location = QString::fromUtf8(HeaderValue(headers, "Location"));
  if (location.isEmpty()) return RedirectStep::NoLocation;
  // The target must be worked out before Get: url may refer to mUrl, which Get overwrites.
  const QUrl target = RedirectTarget(url, location, mAllowHttp);
  if (!target.isValid()) return RedirectStep::Refused;
  Get(target);
  return RedirectStep::Followed;
}

int UpdateGetSocket::ErrorCode(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::NoError: return 0;
    case QNetworkReply::HostNotFoundError: return 103;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ConnectionRefusedError: return 102;
    case QNetworkReply::UnknownNetworkError: return 100;
    default:
      // Qt's own number, above the range of the codes with a text of their own.
      return 1000 + int(error);
  }
}

bool UpdateGetSocket::Get(const QUrl& url) {
  // Stopping comes first, so a refused address also ends the transfer that was under way.
  Close();
  mUrl = url;
  const bool plainHttp = mAllowHttp && url.isValid() && !url.host().isEmpty() && HasScheme(url, "http");
  if (!IsAllowedAddress(url) && !plainHttp) return false;
  mBody.clear();
  mReceived = 0;
  // The file must already be open for writing. Emptying it here keeps the body of a redirect reply
  // out of the file of the page it leads to. A failure goes out as WriteFailed with a true result,
  // since false stands for a refused address.
  if (mFile && (!mFile->seek(0) || !mFile->resize(0))) {
    emit WriteFailed(mFile->errorString());
    return true;
  }
  QNetworkRequest req(url);
  // With Qt following redirects itself, RedirectTarget would never see them and its scheme rules
  // would not apply.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // The body as stored on the server, so that its size is the announced one.
  req.setRawHeader("Accept-Encoding", "identity");
  mReply = mNam->get(req);
  mReply->setReadBufferSize(kReadBuffer);
  connect(mReply, &QNetworkReply::readyRead, this, &UpdateGetSocket::OnReadyRead);
  connect(mReply, &QNetworkReply::finished, this, &UpdateGetSocket::OnFinished);
  // Arriving headers count as a sign of life too. Calling start() without a value reuses the
  // interval set at the end of Get.
  connect(mReply, &QNetworkReply::metaDataChanged, this, [this] {
    if (mReply && mIdleMs > 0) mIdleTimer->start();
  });
  connect(mReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    if (!mReply) return;
    if (mIdleMs > 0) mIdleTimer->start();
    emit ReceiveProgress(received, total);
  });
  if (mIdleMs > 0) mIdleTimer->start(mIdleMs);
  return true;
}

void UpdateGetSocket::Close() {
  mIdleTimer->stop();
  if (!mReply) return;
  QNetworkReply* r = mReply;
  // abort() can emit finished at once. With mReply cleared and the signals disconnected first,
  // OnFinished does not run for a stopped transfer. The reply is deleted later because Close may
  // be running inside one of its own signals.
  mReply = nullptr;
  r->disconnect(this);
  r->abort();
  r->deleteLater();
}

bool UpdateGetSocket::TakeData(QNetworkReply* reply) {
  const QByteArray chunk = reply->readAll();
  mReceived += chunk.size();
  // Checked on the running total before the chunk is stored, so nothing beyond the limit is kept.
  // With a limit of 1048576, a body of exactly that size passes and one more byte stops it.
  if (mLimit >= 0 && mReceived > mLimit) {
    Close();
    mBody.clear();
    emit BodyTooLong();
    return false;
  }
  if (chunk.isEmpty()) return true;
  if (!mFile) {
    mBody += chunk;
    return true;
  }
  // A short write counts as a failure, for instance on a full disk.
  if (mFile->write(chunk) != chunk.size()) {
    Close();
    emit WriteFailed(mFile->errorString());
    return false;
  }
  return true;
}

void UpdateGetSocket::OnReadyRead() {
  if (!mReply) return;
  if (mIdleMs > 0) mIdleTimer->start();
  TakeData(mReply);
}

void UpdateGetSocket::OnFinished() {
  QNetworkReply* r = mReply;
  if (!r) return;
  mIdleTimer->stop();
  mReply = nullptr;
  r->disconnect(this);
  r->deleteLater();
  // The last bytes may not have been announced by readyRead, so they are taken here. On false,
  // TakeData has already sent the ending signal and no second one may follow.
  if (!TakeData(r)) return;
  // QFile buffers its writes, so a full disk may show only now, and the page must not be reported
  // before that.
  if (mFile && !mFile->flush()) {
    emit WriteFailed(mFile->errorString());
    return;
  }
  const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The presence of a status decides, not r->error(): Qt also reports a 404 as an error, yet it is
  // a reply and goes out as a page.
  if (!status.isValid()) {
    emit Error(ErrorCode(r->error()), r->errorString());
    return;
  }
  UpdateHeaders headers;
  for (const auto& pair : r->rawHeaderPairs()) headers.append({pair.first, pair.second});
  const QByteArray body = std::exchange(mBody, QByteArray());
  emit PageReceived(mUrl, status.toInt(), headers, body);
}

// ------------------------------------------------------------------ UpdateHTTPSocket

UpdateHTTPSocket::UpdateHTTPSocket(QObject* parent) : UpdateGetSocket(parent) {
  SetBodyLimit(kFeedLimit);
  SetIdleLimit(IdleLimitMs());
  connect(this, &UpdateGetSocket::PageReceived, this, &UpdateHTTPSocket::Event_PageReceived);
}

void UpdateHTTPSocket::Event_PageReceived(const QUrl& url, int httpStatus, const UpdateHeaders& headers,
                                          const QByteArray& content) {
  // Any status outside 300 to 399 hands its body on as the feed, and the reader decides whether it
  // is one.
  if (httpStatus >= 300 && httpStatus <= 399) {
    switch (const RedirectStep step = FollowRedirect(url, headers, mRedirectCount)) {
      case RedirectStep::Followed: return;
      case RedirectStep::TooMany:
      case RedirectStep::Refused: emit FeedRedirectRefused(step); return;
      case RedirectStep::NoLocation: break;  // the body is read as the feed
    }
  }
  emit FeedReceived(content);
}

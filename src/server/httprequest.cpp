#include "server/httprequest.h"

#include "server/httpresponse.h"

#include "base/seams.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstring>

namespace {

// Only the fixed cookie "A=A" is ever sent: nothing a server sets is kept.
class NoCookieJar : public QNetworkCookieJar {
public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Windows-1252 code points of the bytes 0x80..0x9F; 0 where the code page has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& in) {
  QString out;
  out.reserve(in.size());
  for (char c : in) {
    const auto b = uint8_t(c);
    if (b >= 0x80 && b <= 0x9F) {
      const char16_t cp = kCp1252High[b - 0x80];
      out += QChar(cp ? cp : char16_t(0xFFFD));
    } else {
      out += QChar(char16_t(b));
    }
  }
  return out;
}

// A request body that can be read once and never rewound: the network layer
// can only send it a second time by rewinding it, so it reports the lost
// connection instead.
class OneShotBody : public QIODevice {
public:
  OneShotBody(const QByteArray& data, QObject* parent) : QIODevice(parent), mData(data) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  qint64 bytesAvailable() const override {
    return (mData.size() - mPos) + QIODevice::bytesAvailable();
  }

protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (mPos >= mData.size()) return -1;
    const qint64 n = qMin<qint64>(maxSize, mData.size() - mPos);
    memcpy(data, mData.constData() + mPos, size_t(n));
    mPos += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray mData;
  qint64 mPos = 0;
};

QString DecodeAscii(const QByteArray& in) {
  QString out;
  out.reserve(in.size());
  for (char c : in) out += uint8_t(c) < 0x80 ? QChar(char16_t(uint8_t(c))) : QChar(0xFFFD);
  return out;
}

}  // namespace

HTTPRequest::HTTPRequest(HTTPResponse* response) : mHTTPResponse(response) {
  mTimer.setInterval(300);
  mTimer.setSingleShot(false);
  connect(&mTimer, &QTimer::timeout, this, &HTTPRequest::TimerAction);
  mNam = new QNetworkAccessManager(this);
  mNam->setCookieJar(new NoCookieJar(mNam));
  // A redirect is answered as its own status, never followed.
  mNam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HTTPRequest::~HTTPRequest() { DropReply(); }

QString HTTPRequest::FormDataToText(const Dict& form) {
  QString text;
  for (const QString& key : form.keys()) {
    text += key;
    text += QLatin1Char('=');
    text += QString::fromLatin1(QUrl::toPercentEncoding(form.str(key)));
    text += QLatin1Char('&');
  }
  if (text.endsWith(QLatin1Char('&'))) text.chop(1);
  return text;
}

void HTTPRequest::SetFormData(const DictPtr& form) {
  mContent = form ? FormDataToText(*form).toUtf8() : QByteArray();
}

double HTTPRequest::NowSeconds() const {
  return double(Seams::clock().now().toMSecsSinceEpoch()) / 1000.0;
}

void HTTPRequest::Post() {
  // A request that is still out belongs to nobody now; its reply must not be
  // taken for this one's.
  DropReply();
  QNetworkRequest req{QUrl(mUrl)};
  req.setHeader(QNetworkRequest::ContentTypeHeader,
                QByteArrayLiteral("application/x-www-form-urlencoded"));
  req.setRawHeader(QByteArrayLiteral("Cookie"), QByteArrayLiteral("A=A"));
  req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  mBody.clear();
  mResponseData.clear();
  mResponseStatus = 0;
  mPollingState = QStringLiteral("waiting");
  QNetworkReply* reply = nullptr;
  mPostedOnce = false;
  // A server behind a password (user:password@host) answers the first sending
  // with a challenge and must get the request again, with the password.
  if (mSingleAttempt && QUrl(mUrl).userInfo().isEmpty()) {
    // Not over a kept-alive connection that the server may just be closing;
    // one used a moment ago is sound (a chain of requests, each sent from the
    // reply of the one before, keeps its connection).
    if (!mSinceLastOutcome.isValid() || mSinceLastOutcome.elapsed() > kFreshConnectionAfterMs)
      mNam->clearConnectionCache();
    req.setHeader(QNetworkRequest::ContentLengthHeader, mContent.size());
    req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // The plain HTTP/1.1 exchange, whose refusal to send again is known.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    auto* body = new OneShotBody(mContent, this);
    mPostedOnce = true;
    reply = mNam->post(req, body);
    connect(reply, &QObject::destroyed, body, &QObject::deleteLater);
  } else {
    reply = mNam->post(req, mContent);
  }
  mReply = reply;
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
    if (reply != mReply) return;
    bool ok = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && declared > kMaxBodyBytes) {
      DropReply();
      Event_Error(kInvalidContentStatus, InvalidContentText());
    }
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (reply == mReply) OnReplyData();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (reply == mReply) OnReplyFinished();
  });
  StartTimer();
}

void HTTPRequest::OnReplyData() {
  mBody += mReply->readAll();
  if (mBody.size() > kMaxBodyBytes) {
    DropReply();
    mBody.clear();
    Event_Error(kInvalidContentStatus, InvalidContentText());
  }
}

void HTTPRequest::OnReplyFinished() {
  QNetworkReply* reply = mReply;
  OnReplyData();
  if (reply != mReply) return;  // refused as too long
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const bool hasType = reply->hasRawHeader("content-type");
  const QByteArray contentType = reply->rawHeader("content-type");
  const QNetworkReply::NetworkError error = reply->error();
  const QString reason = reply->errorString();
  DropReply();
  if (status.isValid()) {
    // Any HTTP status, errors included, is a page: the client judges it.
    Event_PageReceived(int32_t(status.toInt()), mBody, contentType, hasType);
  } else if (error == QNetworkReply::ContentReSendError ||
             (mPostedOnce && error == QNetworkReply::RemoteHostClosedError)) {
    // A single-attempt request whose connection closed before any answer
    // (the network layer either gave up sending it again or did not try):
    // the server may have acted on it.
    Event_Error(int32_t(QNetworkReply::RemoteHostClosedError), ClosedUnansweredText());
  } else {
    Event_Error(int32_t(error), reason);
  }
  mBody.clear();
}

bool HTTPRequest::NoAnswer(int32_t status) {
  switch (status) {
    case kTimeoutStatus:
    case int32_t(QNetworkReply::ConnectionRefusedError):
    case int32_t(QNetworkReply::RemoteHostClosedError):
    case int32_t(QNetworkReply::HostNotFoundError):
    case int32_t(QNetworkReply::TimeoutError):
    case int32_t(QNetworkReply::TemporaryNetworkFailureError):
    case int32_t(QNetworkReply::NetworkSessionFailedError):
    case int32_t(QNetworkReply::UnknownNetworkError):
      return true;
    default:
      return false;
  }
}

void HTTPRequest::DropReply() {
  if (!mReply) return;
  QNetworkReply* reply = mReply;
  mReply = nullptr;
  reply->disconnect(this);
  if (reply->isRunning()) reply->abort();
  reply->deleteLater();
}

void HTTPRequest::Abort() {
  DropReply();
  mTimer.stop();
  mBody.clear();
}

QString HTTPRequest::AnalyseContentType(const QByteArray& contentType, bool headerPresent) {
  const QString header = QString::fromLatin1(contentType);
  if (!headerPresent || !header.contains(QStringLiteral("text/"), Qt::CaseInsensitive))
    return QStringLiteral("binary");
  const QStringList parts = header.split(QLatin1Char(';'));
  if (parts.size() >= 2) {
    const QStringList fields = parts[1].trimmed().split(QLatin1Char('='));
    if (fields.size() >= 2) return fields[1].trimmed().toLower();
  }
  return QStringLiteral("utf-8");
}

QByteArray HTTPRequest::DecodeBody(const QString& charset, const QByteArray& content) {
  if (charset == QLatin1String("utf-8")) {
    // Invalid sequences become U+FFFD.
    return QString::fromUtf8(content).toUtf8();
  }
  if (charset == QLatin1String("ascii")) return DecodeAscii(content).toUtf8();
  if (charset == QLatin1String("iso8859-1")) return DecodeCp1252(content).toUtf8();
  return content;
}

void HTTPRequest::Event_PageReceived(int32_t status, const QByteArray& content,
                                     const QByteArray& contentType, bool contentTypePresent) {
  mResponseStatus = status;
  mResponseData = DecodeBody(AnalyseContentType(contentType, contentTypePresent), content);
  mPollingState = QStringLiteral("success");
}

void HTTPRequest::Event_Error(int32_t error, const QString& reason) {
  mResponseStatus = error;
  mResponseData = reason.toUtf8();
  mPollingState = QStringLiteral("error");
}

void HTTPRequest::StartTimer() {
  mStartTime = NowSeconds();
  mTimer.start();
}

void HTTPRequest::TimerAction() {
  const double elapsed = NowSeconds() - mStartTime;
  if (elapsed > mTimeout) {
    mTimer.stop();
    // The late reply, if any, is dropped with its transfer.
    DropReply();
    mBody.clear();
    mResponseStatus = kTimeoutStatus;
    mResponseData = QByteArrayLiteral("Request timed out.");
    mPollingState = QStringLiteral("error");
    StopTimer(true);
    return;
  }
  if (mPollingState == QLatin1String("waiting")) return;
  StopTimer(mPollingState == QLatin1String("error"));
}

void HTTPRequest::StopTimer(bool error) {
  mTimer.stop();
  mSinceLastOutcome.start();
  if (error)
    mHTTPResponse->ErrorHandler(mResponseStatus, QString::fromUtf8(mResponseData), QString());
  else
    mHTTPResponse->ResponseHandler(mResponseStatus, mResponseData);
}

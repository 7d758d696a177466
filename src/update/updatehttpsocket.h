#pragma once
// The updater's HTTP GET client and the feed's socket.
//
// UpdateGetSocket serves the feed request, the installer download and the
// release notes: one GET at a time, the body kept in memory (or streamed into
// a file) and handed over with the status and headers once the reply is
// complete. It speaks https only, with the platform's certificate checks;
// plain http is accepted only for a loopback host (a test server on this
// machine), and a redirect may not leave https. Redirects are not followed
// here: each user counts them itself.

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <cstdint>

class QFile;
class QNetworkAccessManager;
class QTimer;

using UpdateHeaders = QList<QPair<QByteArray, QByteArray>>;

// The first value of header name (any letter case); empty when absent.
QByteArray HeaderValue(const UpdateHeaders& headers, const char* name);

class UpdateGetSocket : public QObject {
  Q_OBJECT
public:
  explicit UpdateGetSocket(QObject* parent = nullptr);
  ~UpdateGetSocket() override;

  // Starts a GET of url, stopping one under way. False (and nothing started)
  // when the address is not one the updater may read from.
  bool Get(const QUrl& url);
  // Stops a transfer under way; no event of it follows.
  void Close();
  bool IsBusy() const { return !mReply.isNull(); }

  // A body longer than this many bytes is cut off as soon as it is exceeded
  // (BodyTooLong instead of PageReceived); negative means no limit.
  void SetBodyLimit(qint64 bytes) { mLimit = bytes; }
  // Writes the body into file as it arrives instead of keeping it in memory;
  // each GET (a redirect's too) starts the file anew. PageReceived then
  // carries no content, and a failing write stops the transfer (WriteFailed).
  // Null keeps the body in memory again. The file must outlive the transfer.
  void SetBodyFile(QFile* file) { mFile = file; }
  // A request that receives nothing for ms milliseconds is stopped
  // (IdleTimeout instead of PageReceived); 0 means no limit.
  void SetIdleLimit(int ms) { mIdleMs = ms; }
  // Lets plain http through for any host (pages that are only shown, never
  // run); a redirect from https to http stays refused.
  void SetAllowPlainHttp(bool on) { mAllowHttp = on; }
  void SetProxy(const QNetworkProxy& proxy);
  QNetworkProxy Proxy() const;

  // https, or http on a loopback host (127.0.0.0/8, ::1, "localhost").
  static bool IsLoopback(const QUrl& url);
  static bool IsAllowedAddress(const QUrl& url);
  // The idle limit of the feed and release-notes requests.
  static constexpr int kIdleLimitMs = 30000;
  // kIdleLimitMs unless a test has set a shorter one (0 goes back to it).
  static int IdleLimitMs();
  static void SetIdleLimitForTesting(int ms);

  // The target of a redirect from current: a relative location is resolved
  // against current. Invalid when location is empty or the target is not
  // allowed. A redirect never leads from https to plain http; plain http to
  // plain http is followed between loopback addresses, or anywhere when
  // allowPlainHttp is given.
  static QUrl RedirectTarget(const QUrl& current, const QString& location, bool allowPlainHttp = false);

  // What FollowRedirect did with a redirect reply.
  enum class RedirectStep { Followed, TooMany, NoLocation, Refused };
  // Counts a redirect reply to url in count and starts the GET of its
  // Location, unless this is the fifth redirect, the reply names no Location
  // or RedirectTarget refuses it.
  RedirectStep FollowRedirect(const QUrl& url, const UpdateHeaders& headers, int32_t& count);

  // The code of a transport failure as the update window shows it.
  static int ErrorCode(QNetworkReply::NetworkError error);

signals:
  // The whole reply has arrived (any HTTP status).
  void PageReceived(const QUrl& url, int httpStatus, const UpdateHeaders& headers,
                    const QByteArray& content);
  // Data arrives; total is negative when the size is not announced.
  void ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);
  // The transfer failed without an HTTP reply (code as ErrorCode gives it).
  void Error(int code, const QString& description);
  // The body exceeded the limit; the transfer has been stopped.
  void BodyTooLong();
  // Nothing arrived within the idle limit; the transfer has been stopped.
  void IdleTimeout();
  // The body could not be written to its file; the transfer has been stopped.
  void WriteFailed(const QString& reason);

private:
  void OnReadyRead();
  void OnFinished();
  // Takes what has arrived into the body; false when the transfer was stopped.
  bool TakeData(QNetworkReply* reply);

  QNetworkAccessManager* mNam = nullptr;
  QPointer<QNetworkReply> mReply;
  QUrl mUrl;
  QByteArray mBody;
  QFile* mFile = nullptr;
  qint64 mReceived = 0;
  qint64 mLimit = -1;
  int mIdleMs = 0;
  QTimer* mIdleTimer = nullptr;
  bool mAllowHttp = false;
};

// The socket of one own feed request: follows redirects (at most four) and
// hands over the final body, or the redirect it refused. Transport failures,
// the idle limit and the size limit come as UpdateGetSocket's signals.
class UpdateHTTPSocket : public UpdateGetSocket {
  Q_OBJECT
public:
  // The feed body is never larger than this.
  static constexpr qint64 kFeedLimit = 1024 * 1024;

  explicit UpdateHTTPSocket(QObject* parent = nullptr);

  virtual void Event_PageReceived(const QUrl& url, int httpStatus, const UpdateHeaders& headers,
                                  const QByteArray& content);

  // Redirect replies received; it only grows.
  int32_t RedirectCount() const { return mRedirectCount; }

signals:
  // The body to read as the feed (a redirect without a Location's own included).
  void FeedReceived(const QByteArray& content);
  // A redirect was not followed: TooMany or Refused.
  void FeedRedirectRefused(UpdateGetSocket::RedirectStep step);

private:
  int32_t mRedirectCount = 0;
};

#pragma once
// One HTTP form POST at a time. Network events only record the outcome; a
// poll timer hands it (or a time-out) to the owner, never from inside a
// network event, with the timer already off so the owner may post again.

#include "base/dict.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

class HTTPResponse;
class QNetworkAccessManager;
class QNetworkReply;

class HTTPRequest : public QObject {
  Q_OBJECT
public:
  // A longer reply body is refused rather than buffered.
  static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
  static constexpr int32_t kTimeoutStatus = -1001;
  // A single-attempt request reuses a kept-alive connection only when the last
  // request ended at most this long ago.
  static constexpr qint64 kFreshConnectionAfterMs = 2000;
  static constexpr int32_t kInvalidContentStatus = 919;
  // The text of every reply that can't be read.
  static QString InvalidContentText() { return QStringLiteral("Invalid content in HTTP response."); }
  // The reason given when a single-attempt request lost its connection unanswered.
  static QString ClosedUnansweredText() {
    return QStringLiteral("Connection closed before the server answered; not sent again. Please check the server.");
  }

  // The failure status of a request that reached no server, or none that
  // answered in time: refused, closed unanswered, no such host, no network,
  // timed out.
  static bool NoAnswer(int32_t status);

  explicit HTTPRequest(HTTPResponse* response);
  ~HTTPRequest() override;

  void SetFormData(const DictPtr& form);
  void Post();
  void SetUrl(const QString& url) { mUrl = url; }
  void SetTimeout(double seconds) { mTimeout = seconds; }
  // For a request that creates data on the server: it goes out on a fresh
  // connection and is never sent a second time. (The network layer otherwise
  // sends a request again when its connection closes before any answer, and
  // the server may already have acted on the first one.) Holds for every
  // following post until switched off. Not for an address with a user and
  // password, whose server must get the request again after its challenge.
  void SetSingleAttempt(bool on) { mSingleAttempt = on; }

  // Drops the request under way: the transfer is aborted and nothing of it
  // reaches the owner. Does nothing when no request runs.
  void Abort();
  // A request was posted and its outcome has not been handed on yet.
  bool IsRunning() const { return mTimer.isActive(); }

  // The period of the poll timer (300 ms); tests may shorten it.
  void SetPollInterval(int ms) { mTimer.setInterval(ms); }
  int PollInterval() const { return mTimer.interval(); }

  // key=value pairs joined by "&"; keys as they are, values percent-encoded.
  static QString FormDataToText(const Dict& form);
  // The charset named by a content-type header: "utf-8", "ascii", "iso8859-1",
  // "binary" or whatever else the header's second part names.
  static QString AnalyseContentType(const QByteArray& contentType, bool headerPresent);
  // The body as handed on: decoded by charset into UTF-8, or unchanged.
  static QByteArray DecodeBody(const QString& charset, const QByteArray& content);

  const QString& PollingState() const { return mPollingState; }

private slots:
  void TimerAction();

private:
  void Event_PageReceived(int32_t status, const QByteArray& content, const QByteArray& contentType,
                          bool contentTypePresent);
  void Event_Error(int32_t error, const QString& reason);
  void StartTimer();
  void StopTimer(bool error);
  void OnReplyData();
  void OnReplyFinished();
  void DropReply();
  double NowSeconds() const;

  HTTPResponse* mHTTPResponse;
  QString mUrl;
  QTimer mTimer;
  QByteArray mResponseData;
  int32_t mResponseStatus = 0;
  QString mPollingState;
  double mStartTime = 0;
  double mTimeout = 0;
  bool mSingleAttempt = false;
  bool mPostedOnce = false;  // the request under way can never be sent again
  // Since the last outcome; a kept-alive connection idle longer than this may
  // be closing on the server's side.
  QElapsedTimer mSinceLastOutcome;

  QByteArray mContent;  // the form body
  QNetworkAccessManager* mNam = nullptr;
  QPointer<QNetworkReply> mReply;
  QByteArray mBody;  // reply bytes gathered so far
};

#pragma once
// An update server for tests: plain HTTP on 127.0.0.1 (port 0). Each path
// answers as set with serve(); every request is recorded. A reply can be sent
// in slices with a pause between them, so that progress can be watched, sent
// without end, or not sent at all.

#include "support/loopbackhttp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QTcpSocket;

struct FakeUpdateReply {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // The Content-Length sent: -1 the body's size, -2 none (the connection's end ends the body).
  qint64 contentLength = -1;
  // Sent in slices of this many bytes, sliceDelayMs apart (0: all at once).
  int sliceBytes = 0;
  int sliceDelayMs = 0;
  // With slices: the body is sent again and again until the client goes away.
  bool endless = false;
  // Nothing at all is sent: the connection is accepted and stays silent.
  bool silent = false;
};

class FakeUpdateServer : public QObject {
  Q_OBJECT
public:
  explicit FakeUpdateServer(QObject* parent = nullptr);
  ~FakeUpdateServer() override;

  bool start();
  quint16 port() const;
  // "http://127.0.0.1:<port>" followed by path.
  QString url(const QString& path) const;

  void serve(const QString& path, const FakeUpdateReply& reply);
  // A redirect (302) from path to location.
  void redirect(const QString& path, const QString& location);

  // The paths requested, in order.
  QStringList requests;
  int countOf(const QString& path) const { return int(requests.count(path)); }

private:
  void onRequest(QTcpSocket* socket, const LoopbackHttpRequest& request);
  void sendSlices(QTcpSocket* socket, const FakeUpdateReply& reply, qsizetype offset);

  LoopbackHttpListener* mListener = nullptr;
  QHash<QString, FakeUpdateReply> mReplies;
};

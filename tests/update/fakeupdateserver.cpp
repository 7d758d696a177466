/*
 * Answers HTTP requests from a table of prepared replies keyed by the exact path. serve() and
 * redirect() fill the table, and the listener opened by start() hands each request to onRequest(),
 * which records the path and writes the head. The body follows at once or, for a sliced reply,
 * through sendSlices(), which calls itself again by timer until the body is out or the client is
 * gone. start() has to come before url(), because the port is 0 until then.
 */
#include "fakeupdateserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

FakeUpdateServer::FakeUpdateServer(QObject* parent) : QObject(parent) {}

FakeUpdateServer::~FakeUpdateServer() = default;

bool FakeUpdateServer::start() {
  mListener = new LoopbackHttpListener(
      [this](QTcpSocket* socket, LoopbackHttpRequest request) { onRequest(socket, request); }, this);
  return mListener->start();
}

quint16 FakeUpdateServer::port() const { return mListener ? mListener->port() : 0; }

QString FakeUpdateServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void FakeUpdateServer::serve(const QString& path, const FakeUpdateReply& reply) { mReplies.insert(path, reply); }

void FakeUpdateServer::redirect(const QString& path, const QString& location) {
  FakeUpdateReply r;
  r.status = 302;
  r.headers = {{"Location", location.toUtf8()}};
  r.body = "moved";
  serve(path, r);
}

void FakeUpdateServer::onRequest(QTcpSocket* socket, const LoopbackHttpRequest& request) {
  const QString path = QString::fromUtf8(request.target);
  requests << path;
  FakeUpdateReply r = mReplies.value(path, FakeUpdateReply{404, {}, "not found", -1, 0, 0});
  if (r.silent) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Answer\r\n";
  for (const auto& [n, v] : r.headers) head += n + ": " + v + "\r\n";
  if (r.contentLength != -2)
    head += "Content-Length: " + QByteArray::number(r.contentLength == -1 ? r.body.size() : r.contentLength) +
            "\r\n";
  head += "Connection: close\r\n\r\n";
  if (r.sliceBytes <= 0) {
    socket->write(head + r.body);
    // Closing this way still sends the bytes already written.
    socket->disconnectFromHost();
    return;
  }
  socket->write(head);
  sendSlices(socket, r, 0);
}

void FakeUpdateServer::sendSlices(QTcpSocket* socket, const FakeUpdateReply& reply, qsizetype offset) {
  QPointer<QTcpSocket> guard(socket);
  // A client that reads slowly holds the server back instead of its memory growing.
  if (socket->bytesToWrite() < 4 * qint64(reply.sliceBytes)) {
    socket->write(reply.body.mid(offset, reply.sliceBytes));
    offset += reply.sliceBytes;
    if (offset >= reply.body.size()) {
      if (!reply.endless || reply.body.isEmpty()) {
        socket->disconnectFromHost();
        return;
      }
      offset = 0;
    }
  }
  // The reply is copied, so a later serve() does not change a transfer under way, and the guard
  // turns null if the socket is deleted during the pause.
  QTimer::singleShot(reply.sliceDelayMs, this, [this, guard, reply, offset] {
    if (guard && guard->state() == QAbstractSocket::ConnectedState) sendSlices(guard, reply, offset);
  });
}

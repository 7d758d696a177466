#include "fakeupdateserver.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

FakeUpdateServer::FakeUpdateServer(QObject* parent) : QObject(parent) {}

FakeUpdateServer::~FakeUpdateServer() {
  for (QTcpSocket* s : mBuffers.keys()) s->abort();
}

bool FakeUpdateServer::start() {
  mServer = new QTcpServer(this);
  connect(mServer, &QTcpServer::newConnection, this, &FakeUpdateServer::onNewConnection);
  return mServer->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeUpdateServer::port() const { return mServer ? mServer->serverPort() : 0; }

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

void FakeUpdateServer::onNewConnection() {
  while (QTcpSocket* s = mServer->nextPendingConnection()) {
    mBuffers.insert(s, {});
    connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] {
      mBuffers.remove(s);
      s->deleteLater();
    });
  }
}

void FakeUpdateServer::onReadyRead(QTcpSocket* socket) {
  if (!mBuffers.contains(socket)) return;
  QByteArray& buf = mBuffers[socket];
  buf += socket->readAll();
  const qsizetype headEnd = buf.indexOf("\r\n\r\n");
  if (headEnd < 0) return;
  const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
  buf.clear();
  const QString path = QString::fromUtf8(first.value(1));
  requests << path;
  FakeUpdateReply r = mReplies.value(path, FakeUpdateReply{404, {}, "not found", -1, 0, 0});
  QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Answer\r\n";
  for (const auto& [n, v] : r.headers) head += n + ": " + v + "\r\n";
  if (r.contentLength != -2)
    head += "Content-Length: " + QByteArray::number(r.contentLength == -1 ? r.body.size() : r.contentLength) +
            "\r\n";
  head += "Connection: close\r\n\r\n";
  if (r.sliceBytes <= 0) {
    socket->write(head + r.body);
    socket->disconnectFromHost();
    return;
  }
  socket->write(head);
  sendSlices(socket, r.body, r.sliceBytes, r.sliceDelayMs);
}

void FakeUpdateServer::sendSlices(QTcpSocket* socket, QByteArray rest, int sliceBytes, int delayMs) {
  QPointer<QTcpSocket> guard(socket);
  socket->write(rest.left(sliceBytes));
  rest.remove(0, sliceBytes);
  if (rest.isEmpty()) {
    socket->disconnectFromHost();
    return;
  }
  QTimer::singleShot(delayMs, this, [this, guard, rest, sliceBytes, delayMs] {
    if (guard && guard->state() == QAbstractSocket::ConnectedState) sendSlices(guard, rest, sliceBytes, delayMs);
  });
}

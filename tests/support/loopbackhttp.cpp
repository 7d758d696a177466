/*
 * Cuts the byte stream of each local connection into whole requests for the handler.
 * onNewConnection gives a socket an empty buffer in mBuffers, onReadyRead fills it and calls the
 * handler once head and body are there, and the disconnected slot removes it. port gives 0 until
 * start has run.
 */
#include "support/loopbackhttp.h"

#include <QHostAddress>
#include <QList>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

LoopbackHttpListener::LoopbackHttpListener(Handler handler, QObject* parent)
    : QObject(parent), mHandler(std::move(handler)) {}

LoopbackHttpListener::~LoopbackHttpListener() {
  // keys() is a copy, so the disconnected slot can remove entries from mBuffers while this loop
  // aborts their sockets.
  for (QTcpSocket* s : mBuffers.keys()) s->abort();
}

bool LoopbackHttpListener::start() {
  mServer = new QTcpServer(this);
  connect(mServer, &QTcpServer::newConnection, this, &LoopbackHttpListener::onNewConnection);
  return mServer->listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpListener::port() const { return mServer ? mServer->serverPort() : 0; }

void LoopbackHttpListener::onNewConnection() {
  while (QTcpSocket* s = mServer->nextPendingConnection()) {
    mBuffers.insert(s, {});
    connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] {
      mBuffers.remove(s);
      s->deleteLater();
    });
  }
}

void LoopbackHttpListener::onReadyRead(QTcpSocket* socket) {
  if (!mBuffers.contains(socket)) return;
  QByteArray& buf = mBuffers[socket];
  buf += socket->readAll();
  // Anything but HTTP (a TLS handshake, say) gets the connection closed.
  static const QRegularExpression httpStart(QStringLiteral("^[A-Z]{0,10}$|^[A-Z]+ "));
  // A method cut short still passes: "GE" matches the first branch, "GET / HTTP/" the second.
  if (!httpStart.match(QString::fromLatin1(buf.left(11))).hasMatch()) {
    socket->abort();
    // The disconnected slot may have removed the buffer by now, leaving buf dangling.
    return;
  }
  const qsizetype headEnd = buf.indexOf("\r\n\r\n");
  if (headEnd < 0) return;
  const QList<QByteArray> lines = buf.left(headEnd).split('\n');
  LoopbackHttpRequest req;
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  req.method = first.value(0);
  req.target = first.value(1);
  qint64 length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    req.headers.insert(name, value);
    if (name == "content-length") length = value.toLongLong();
  }
  // With the head ending at 40 and a length of 5, 49 bytes must be there.
  if (buf.size() - (headEnd + 4) < length) return;
  req.body = buf.mid(headEnd + 4, length);
  // Done before the handler runs, because a handler that closes the connection can invalidate buf.
  buf.remove(0, headEnd + 4 + length);
  mHandler(socket, std::move(req));
}

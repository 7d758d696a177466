#pragma once
// The connection side of the tests' fake servers: listens on 127.0.0.1 (a free
// port), gathers each connection's bytes until a whole HTTP request is there
// (head, and the body its Content-Length announces) and hands it to the
// server's handler with its connection, which the handler answers (at once or
// later). Connections still open when the listener goes are aborted.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>

#include <functional>

class QTcpServer;
class QTcpSocket;

struct LoopbackHttpRequest {
  QByteArray method;
  QByteArray target;                     // the request line's path, as sent
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

class LoopbackHttpListener : public QObject {
  Q_OBJECT
public:
  using Handler = std::function<void(QTcpSocket*, LoopbackHttpRequest)>;

  explicit LoopbackHttpListener(Handler handler, QObject* parent = nullptr);
  ~LoopbackHttpListener() override;

  bool start();
  quint16 port() const;

private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);

  Handler mHandler;
  QTcpServer* mServer = nullptr;
  QHash<QTcpSocket*, QByteArray> mBuffers;
};

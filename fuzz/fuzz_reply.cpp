// Fuzz target: the gallery server's reply as the client reads it, from the
// HTTP body through the XML, Base64 and the cipher to the JSON, including the
// log masking and the session handling that follow.
//
// Input: the first byte chooses the request the reply answers (even: a
// command, odd: the connect) and how the rest is used:
//   bit 1 clear: the rest is the reply body as it came over the wire;
//   bit 1 set:   the rest is "code1\n" plus the text the server enciphers into
//                code2 with the right key, so that the JSON reader is reached.

#include "server/gvasynccomm.h"
#include "server/gvprotocolsettings.h"
#include "server/hash_encryption.h"
#include "base/dict.h"
#include "base/globals.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const QString kLicense = QStringLiteral("7F3A-19C2-B8E4-5D60");
const QString kKelt = QStringLiteral("4b9d0e2f7a1c83d65e0f9b2a4c7d1e38");

class QuietLog : public Seams::SysLog {
public:
  void write(const QString&) override {}
};

class FixedRandom : public Seams::Random {
public:
  QByteArray bytes(int n) override { return QByteArray(n, '\x5a'); }
};

struct Client {
  GvAsyncComm comm;
  std::shared_ptr<GvCommResponseBase> cb = std::make_shared<GvCommResponseBase>();
  QString replyName;
};

Client* gCommand = nullptr;
Client* gConnect = nullptr;

DictPtr Prefs() {
  DictPtr p = Dict::create();
  // Nothing listens there; no event is ever processed, so nothing is sent.
  p->set(QStringLiteral("galvora_url"), QStringLiteral("127.0.0.1:9"));
  p->set(QStringLiteral("license"), kLicense);
  p->set(QStringLiteral("keltcode"), kKelt);
  p->set(QStringLiteral("timeout"), QStringLiteral("300"));
  return p;
}

QString Doubled(QString s, int atLeast) {
  while (!s.isEmpty() && s.toUtf8().size() < atLeast) s += s;
  return s;
}

// code2 as the server builds it for the client's current nonce.
QString Encipher(const Client& c, const QByteArray& plain) {
  const std::optional<int32_t> offset = GvProtocolSettings::Defaults().Offset(c.replyName);
  const auto sum = int32_t(uint32_t(offset.value_or(0)) + uint32_t(c.comm.LastNonce()));
  const QString seq = QString::number(sum);
  const QByteArray key = Dm5(seq + Doubled(kLicense, 16)).left(16).toLatin1();
  const QByteArray iv = Dm5(seq + Doubled(kKelt, 8)).left(8).toLatin1();
  Hash_encryption h(key, iv);
  return h.encrypt(plain);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QuietLog log;
  static FixedRandom random;
  Seams::setSysLog(&log);
  Seams::setRandom(&random);
  SetLoggingEnabled(true);
  static Client command, connect;
  for (Client* c : {&command, &connect}) {
    c->comm.SetParams(Prefs());
    c->comm.SetGvResponseObject(c->cb);
  }
  command.replyName = QStringLiteral("cust_gal_data_reply");
  command.comm.Comm(QStringLiteral("cust_gal_data"), Dict::create());
  connect.replyName = QStringLiteral("connect");
  connect.comm.Connect();
  gCommand = &command;
  gConnect = &connect;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Client& c = (data[0] & 1) ? *gConnect : *gCommand;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QByteArray body = rest;
  if (data[0] & 2) {
    // code1: the digits of the first line (a server error number, or 0).
    const qsizetype nl = rest.indexOf('\n');
    QByteArray code1;
    for (char ch : nl < 0 ? QByteArray() : rest.left(nl))
      if (((ch >= '0' && ch <= '9') || ch == '-') && code1.size() < 11) code1 += ch;
    if (code1.isEmpty()) code1 = "0";
    const QByteArray plain = nl < 0 ? rest : rest.mid(nl + 1);
    body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><code1>" + code1 + "</code1><code2>" +
           Encipher(c, plain).toLatin1() + "</code2></response>";
  }
  c.comm.ResponseHandler(200, body);
  return 0;
}

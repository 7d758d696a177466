/*
 * Parses each form post into a recorded request, works out a reply and sends it on a connection
 * that closes afterwards. onRequest splits the fields, handle takes at most one queued fault, and
 * answer finds the session's nonce, deciphers code2 and passes commands to commandReply. A session
 * ties an id to the nonce of its connect, from which keyFor derives the keys of commands and
 * replies. Some faults cut in before the session is looked up, some after deciphering, while delay
 * and hold affect just the sending. start must run before address and fillPrefs give a usable
 * address.
 */
#include "support/fakegalleryserver.h"

#include "server/gvprotocolsettings.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <nettle/blowfish.h>

// ---- faults ---------------------------------------------------------------

namespace {

FakeFault OfKind(FakeFault::Kind kind) {
  FakeFault f;
  f.kind = kind;
  return f;
}

}  // namespace

FakeFault FakeFault::delay(int ms) {
  FakeFault f = OfKind(Delay);
  f.delayMs = ms;
  return f;
}
// An empty contentType is stored as it is; answer turns it into text/html when it builds the page.
// redirect and authChallenge build on this and add one header each.
FakeFault FakeFault::httpStatus(int status, const QByteArray& body, const QByteArray& contentType) {
  FakeFault f = OfKind(HttpStatus);
  f.status = status;
  f.body = body;
  f.contentType = contentType;
  return f;
}
FakeFault FakeFault::redirect(int status, const QByteArray& url) {
  FakeFault f = httpStatus(status, QByteArrayLiteral("moved"));
  f.location = url;
  return f;
}
FakeFault FakeFault::authChallenge() {
  FakeFault f = httpStatus(401, QByteArrayLiteral("password required"));
  f.authenticate = QByteArrayLiteral("Basic realm=\"galvora\"");
  return f;
}
FakeFault FakeFault::emptyBody() { return OfKind(EmptyBody); }
FakeFault FakeFault::malformedXml() { return OfKind(MalformedXml); }
FakeFault FakeFault::missingCode1() { return OfKind(MissingCode1); }
FakeFault FakeFault::missingCode2() { return OfKind(MissingCode2); }
FakeFault FakeFault::undecipherableCode2() { return OfKind(UndecipherableCode2); }
FakeFault FakeFault::wrongLengthCode2() { return OfKind(WrongLengthCode2); }
FakeFault FakeFault::plainReply(const QByteArray& plain, const QString& code1) {
  FakeFault f = OfKind(PlainReply);
  f.plain = plain;
  f.code1 = code1;
  return f;
}
FakeFault FakeFault::serverError(int code, const std::optional<QString>& text) {
  QByteArray plain = QByteArrayLiteral("[]");
  // No text and an empty text differ: the first leaves "[]", the second still gives an object with
  // an empty "error". As this becomes a plain reply, a command in an unknown or expired session
  // uses the fault up and gets the session error instead.
  if (text) {
    QJsonObject o;
    o.insert(QStringLiteral("error"), *text);
    plain = QJsonDocument(o).toJson(QJsonDocument::Compact);
  }
  return plainReply(plain, QString::number(code));
}
FakeFault FakeFault::connectWithoutSid() { return OfKind(ConnectWithoutSid); }
FakeFault FakeFault::connectWithoutLifetime() { return OfKind(ConnectWithoutLifetime); }
FakeFault FakeFault::unknownSid() { return OfKind(UnknownSid); }
FakeFault FakeFault::rawBody(const QByteArray& contentType, const QByteArray& body) {
  FakeFault f = OfKind(RawBody);
  f.contentType = contentType;
  f.body = body;
  return f;
}
FakeFault FakeFault::oversizedBody(qint64 bytes, bool declareLength) {
  FakeFault f = OfKind(OversizedBody);
  f.bodyBytes = bytes;
  f.declareLength = declareLength;
  return f;
}
FakeFault FakeFault::xmlWithDtd() { return OfKind(XmlWithDtd); }
FakeFault FakeFault::closeConnection() { return OfKind(CloseConnection); }
FakeFault FakeFault::hold() { return OfKind(Hold); }

// ---- cipher of the server -------------------------------------------------

namespace {

QByteArray Md5Hex(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// Grows by doubling and does not cut to length: 5 bytes asked for 16 become 10, then 20. Material
// that is long enough comes back unchanged. Empty material would never grow, so it returns before
// the loop.
QByteArray Doubled(QByteArray material, int atLeast) {
  if (material.isEmpty()) return material;
  while (material.size() < atLeast) material = material + material;
  return material;
}

// Builds a complete JSON string including its quotes. Control characters without a short form get
// a four-digit hexadecimal escape, and letters such as "ü" go out as UTF-8.
QByteArray JsonText(const QString& s) {
  QByteArray out = "\"";
  for (QChar ch : s) {
    switch (ch.unicode()) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch.unicode() < 0x20)
          out += "\\u" + QByteArray::number(ch.unicode(), 16).rightJustified(4, '0');
        else
          out += QString(ch).toUtf8();
    }
  }
  return out + "\"";
}

// nettle's Blowfish takes keys of 8 to 56 bytes; keyFor and the connect branch of answer supply
// 16. An empty key is turned away by cbcDecrypt before it gets here.
blowfish_ctx KeyedBlowfish(const QByteArray& key) {
  blowfish_ctx ctx;
  blowfish_set_key(&ctx, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
  return ctx;
}

QByteArray XmlEscape(const QByteArray& s) {
  QByteArray out = s;
  // The ampersand has to be replaced first; otherwise the "&lt;" made from "<" would become
  // "&amp;lt;".
  out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
  return out;
}

}  // namespace

// Each block is XORed with the cipher block before it, the first one with iv. iv must hold at
// least 8 bytes, because eight are copied whatever its size. An empty plain gives an empty result.
QByteArray FakeGalleryServer::cbcEncrypt(const QByteArray& key, const QByteArray& iv,
                                         const QByteArray& plain) {
  const blowfish_ctx ctx = KeyedBlowfish(key);
  // Zero bytes go in front of a short last block.
  QByteArray padded;
  const qsizetype full = plain.size() / 8 * 8;
  padded = plain.left(full);
  // For 10 bytes the first 8 stay as they are and the last 2 follow 6 zero bytes, 16 in all. Text
  // of whole blocks gets no padding.
  if (plain.size() > full) padded += QByteArray(8 - (plain.size() - full), '\0') + plain.mid(full);
  QByteArray out(padded.size(), '\0');
  uint8_t prev[8];
  memcpy(prev, iv.constData(), 8);
  for (qsizetype off = 0; off < padded.size(); off += 8) {
    uint8_t block[8];
    for (int i = 0; i < 8; ++i) block[i] = uint8_t(padded[off + i]) ^ prev[i];
    // nettle takes the destination before the source, so prev receives the new cipher block, ready
    // to be copied out and to be mixed into the next round.
    blowfish_encrypt(&ctx, 8, prev, block);
    memcpy(out.data() + off, prev, 8);
  }
  return out.toBase64();
}

// nullopt speaks for the form of the input alone: bad Base64, a length that is no multiple of 8,
// or an empty key. A wrong key goes unnoticed here and yields unreadable bytes. Empty text gives
// an empty result, not nullopt.
std::optional<QByteArray> FakeGalleryServer::cbcDecrypt(const QByteArray& key, const QByteArray& iv,
                                                        const QByteArray& base64) {
  auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || (*decoded).size() % 8 != 0 || key.isEmpty()) return std::nullopt;
  const blowfish_ctx ctx = KeyedBlowfish(key);
  const QByteArray& data = *decoded;
  QByteArray out;
  QByteArray prev = iv;
  for (qsizetype off = 0; off < data.size(); off += 8) {
    uint8_t plainBlock[8];
    blowfish_decrypt(&ctx, 8, plainBlock, reinterpret_cast<const uint8_t*>(data.constData() + off));
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i) b[i] = char(plainBlock[i] ^ uint8_t(prev[i]));
    prev = data.mid(off, 8);
    // Undoes the front padding by dropping leading zero bytes, and does so in each block, not just
    // the last, so a payload must not rely on zero bytes at a block's start.
    int lead = 0;
    while (lead < 8 && b[lead] == '\0') ++lead;
    out += b.mid(lead);
  }
  return out;
}

// A name that has no entry in offsets counts as offset 0, so the caller has to check the name
// where that matters, as commandReply does.
FakeGalleryServer::Keying FakeGalleryServer::keyFor(const QString& name, int32_t nonce) const {
  const int32_t offset = offsets.value(name);
  // Signed 32-bit addition with wrap-around.
  const auto sum = int32_t(uint32_t(nonce) + uint32_t(offset));
  // The signed sum enters the hash as decimal text: nonce 2147483647 with offset 1 wraps to
  // "-2147483648". The addition is done unsigned because signed overflow is undefined in C++.
  const QByteArray seq = QByteArray::number(sum);
  Keying k;
  // The hexadecimal text of the digest itself is the key material, 16 of its 32 characters for the
  // key and 8 for the iv. The default license has 19 characters, so Doubled leaves it alone, and
  // its dashes are hashed too.
  k.key = Md5Hex(seq + Doubled(license.toUtf8(), 16)).left(16);
  k.iv = Md5Hex(seq + Doubled(keltcode.toUtf8(), 8)).left(8);
  return k;
}

// ---- server ---------------------------------------------------------------

FakeGalleryServer::FakeGalleryServer(QObject* parent) : QObject(parent) {
  // The members start as the program's own constants, and a test may change them for the server
  // alone. iv is used just to read connect requests; commands and replies take theirs from keyFor.
  const GvProtocolSettings shipped = GvProtocolSettings::Defaults();
  iv = shipped.iv;
  for (const auto& e : shipped.offsets) offsets.insert(e.first, e.second);
}

FakeGalleryServer::~FakeGalleryServer() = default;

bool FakeGalleryServer::start() {
  mListener = new LoopbackHttpListener(
      [this](QTcpSocket* socket, LoopbackHttpRequest request) { onRequest(socket, std::move(request)); }, this);
  return mListener->start();
}

quint16 FakeGalleryServer::port() const { return mListener ? mListener->port() : 0; }

QString FakeGalleryServer::address() const {
  return QStringLiteral("127.0.0.1:") + QString::number(port());
}

void FakeGalleryServer::addSampleData() {
  // Both lists are replaced, so entries a test added before are lost. The ids stay below 1000,
  // from where mNextId counts up for created entries.
  customers = {
      {101, 1, QStringLiteral("KX7M2P9QA"), QStringLiteral("Klasse 1a"), QStringLiteral("Sommerfest 2026")},
      {102, 2, QStringLiteral("HB4T8W3ZC"), QStringLiteral("Klasse 1b"), QStringLiteral("Sommerfest 2026")},
      {103, 3, QStringLiteral("RN6D5Y2LE"), QStringLiteral("Müller"), QStringLiteral("Familie Müller")},
  };
  galleries = {
      {201, 1, 101, QString(), QString()},
      {202, 2, 101, QStringLiteral("PA3S9V7KM"), QStringLiteral("Einzel")},
      {203, 3, 101, QStringLiteral("QE8J4C6TN"), QString()},
      {204, 1, 102, QString(), QString()},
      {205, 2, 102, QStringLiteral("WF2G7H5XB"), QStringLiteral("Einzel")},
      {206, 1, 103, QStringLiteral("ZU9L3M8DR"), QString()},
  };
}

// The pointer leads into customers and holds until that list is changed. Should a number occur
// twice, the first entry wins.
const FakeCustomer* FakeGalleryServer::customerByNo(qint64 no) const {
  for (const FakeCustomer& c : customers) {
    if (c.no == no) return &c;
  }
  return nullptr;
}

void FakeGalleryServer::fillPrefs(const DictPtr& prefs, int timeoutSeconds) const {
  // Takes the values of this moment: start comes first, since the port is 0 until then, and so do
  // changes to license or keltcode.
  prefs->set(QStringLiteral("galvora_url"), address());
  prefs->set(QStringLiteral("license"), license);
  prefs->set(QStringLiteral("keltcode"), keltcode);
  prefs->set(QStringLiteral("timeout"), QString::number(timeoutSeconds));
}

void FakeGalleryServer::injectFault(const FakeFault& f, const QString& command) {
  mFaults.push_back({command, f});
}

// Removes the first queued fault that names this command or none. With a fault for create_gal
// queued before a general one, a connect takes the second, and the first waits for create_gal.
std::optional<FakeFault> FakeGalleryServer::takeFault(const QString& command) {
  for (auto it = mFaults.begin(); it != mFaults.end(); ++it) {
    if (it->first.isEmpty() || it->first == command) {
      FakeFault f = it->second;
      mFaults.erase(it);
      return f;
    }
  }
  return std::nullopt;
}

int FakeGalleryServer::countOf(const QString& command) const {
  int n = 0;
  for (const FakeRequest& r : requests) n += r.command == command ? 1 : 0;
  return n;
}

FakeRequest FakeGalleryServer::lastRequest(const QString& command) const {
  for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
    if (it->command == command) return *it;
  }
  return {};
}

void FakeGalleryServer::onRequest(QTcpSocket* socket, LoopbackHttpRequest request) {
  FakeRequest req;
  req.method = request.method;
  req.path = QString::fromUtf8(request.target);
  req.headers = std::move(request.headers);
  req.body = std::move(request.body);
  req.command = req.path.section(QLatin1Char('/'), -1);
  for (const QByteArray& pair : req.body.split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype eq = pair.indexOf('=');
    const QByteArray k = eq < 0 ? pair : pair.left(eq);
    const QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    QByteArray plusDecoded = v;
    // Plus signs become blanks before percent decoding, so that an escaped "%2B" survives as "+".
    // A Base64 code2 sent with a bare "+" ends up with a blank in it, which cbcDecrypt refuses.
    plusDecoded.replace('+', ' ');
    req.form.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                     QString::fromUtf8(QByteArray::fromPercentEncoding(plusDecoded))});
  }
  // When a field is repeated, its last value counts; a missing one leaves the string empty.
  for (const auto& f : req.form) {
    if (f.first == QLatin1String("code1")) req.code1 = f.second;
    if (f.first == QLatin1String("code2")) req.code2 = f.second;
  }
  handle(socket, std::move(req));
}

void FakeGalleryServer::handle(QTcpSocket* socket, FakeRequest req) {
  std::optional<FakeFault> fault = takeFault(req.command);
  // The reply is settled on arrival, even when it is delayed or held: sessions forgotten meanwhile
  // do not change it. answer also fills in what it deciphered, so the request can be recorded only
  // afterwards.
  const Reply reply = answer(req, fault);
  requests.append(req);
  const int delay = (fault && fault->kind == FakeFault::Delay) ? fault->delayMs : 0;
  if (fault && fault->kind == FakeFault::Hold) {
    mHeld.push_back({QPointer<QTcpSocket>(socket), reply});
  } else if (delay > 0) {
    // The client may be gone when the timer fires; the guarded pointer is null once the socket is
    // deleted, and nothing is sent.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delay, this, [this, guard, reply] {
      if (guard) send(guard, reply);
    });
  } else {
    send(socket, reply);
  }
  // Fires once the request is recorded, which for a delayed or held reply is before anything has
  // been sent.
  emit requestHandled();
}

int FakeGalleryServer::releaseHeld() {
  std::vector<Held> held;
  // Emptying mHeld first makes heldCount 0 from here on, and an answer held while these are sent
  // waits for the next release. Entries whose connection has gone are dropped, not kept.
  held.swap(mHeld);
  int open = 0;
  for (const Held& h : held) {
    if (!h.socket || h.socket->state() != QAbstractSocket::ConnectedState) continue;
    ++open;
    send(h.socket, h.reply);
  }
  return open;
}

FakeGalleryServer::Reply FakeGalleryServer::xmlReply(const QString& replyName, int32_t nonce,
                                                     const QString& code1,
                                                     const QByteArray& plain) const {
  // The keys go by the reply's name, not the command's, so callers must pass "create_gal_reply"
  // for create_gal. Base64 holds no markup characters, which is why code2 goes out unescaped.
  const Keying k = keyFor(replyName, nonce);
  Reply r;
  r.body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><code1>") +
           XmlEscape(code1.toUtf8()) + QByteArrayLiteral("</code1><code2>") +
           cbcEncrypt(k.key, k.iv, plain) + QByteArrayLiteral("</code2></response>\n");
  return r;
}

FakeGalleryServer::Reply FakeGalleryServer::serverError(const QString& replyName, int32_t nonce,
                                                        int code, const QString& text) const {
  QByteArray plain = QByteArrayLiteral("{\"error\":") + JsonText(text) + "}";
  return xmlReply(replyName, nonce, QString::number(code), plain);
}

FakeGalleryServer::Reply FakeGalleryServer::answer(FakeRequest& req,
                                                   std::optional<FakeFault> fault) {
  const bool isConnect = req.command == QLatin1String("connect");
  // These faults return before the session or code2 is looked at. The recorded request then keeps
  // deciphered false and json empty, and a connect hit by one opens no session.
  if (fault) {
    Reply r;
    switch (fault->kind) {
      case FakeFault::HttpStatus:
        r.status = fault->status;
        r.contentType = fault->contentType.isEmpty() ? QByteArrayLiteral("text/html") : fault->contentType;
        r.body = fault->body;
        if (!fault->location.isEmpty())
          r.extraHeaders.append({QByteArrayLiteral("Location"), fault->location});
        if (!fault->authenticate.isEmpty())
          r.extraHeaders.append({QByteArrayLiteral("WWW-Authenticate"), fault->authenticate});
        return r;
      case FakeFault::EmptyBody:
        r.body = QByteArrayLiteral("  \r\n \t ");
        return r;
      case FakeFault::MalformedXml:
        r.body = QByteArrayLiteral("<response><code1>0</code1><code2>abc</code2>");
        return r;
      case FakeFault::RawBody:
        r.contentType = fault->contentType;
        r.body = fault->body;
        return r;
      case FakeFault::OversizedBody:
        r.body = QByteArray(fault->bodyBytes, 'x');
        r.declareLength = fault->declareLength;
        r.close = !fault->declareLength;
        return r;
      case FakeFault::XmlWithDtd:
        // code1 stands in an entity that the document type declares as "0", so a parser that
        // expanded it would read the code of a successful reply.
        r.body = QByteArrayLiteral(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE response [<!ENTITY e \"0\">]>\n"
            "<response><code1>&e;</code1><code2>AAAAAAAAAAA=</code2></response>");
        return r;
      case FakeFault::CloseConnection:
        // Status 0 tells send to drop the connection without writing a byte.
        r.status = 0;
        return r;
      default:
        break;
    }
  }

  // The session's nonce: connect brings its own, commands name their session.
  int32_t nonce = 0;
  if (isConnect) {
    // Text that is no number in the range of int gives nonce 0. The nonce is remembered before the
    // account is checked, so even a refused connect decides the keys of later unknown-session
    // errors.
    nonce = req.code1.toInt();
    mLastConnectNonce = nonce;
  } else if (mSessions.contains(req.code1) &&
             !(fault && fault->kind == FakeFault::UnknownSid)) {
    // Known sessions are asked for first: one that has expired and is then forgotten gets error
    // 11, no longer 13.
    nonce = mSessions.value(req.code1);
    if (mExpired.contains(req.code1))
      return serverError(req.command + QStringLiteral("_reply"), nonce, kErrSessionExpired,
                         QStringLiteral("session expired"));
  } else {
    // Answer with the last connect's keys, so a client can still read why.
    return serverError(req.command + QStringLiteral("_reply"), mLastConnectNonce, kErrUnknownSid,
                       QStringLiteral("Session unknown or expired."));
  }
  const QString replyName = isConnect ? req.command : req.command + QStringLiteral("_reply");

  // Decipher the request.
  if (isConnect) {
    // The key for connect is the license without its dashes; the default's 19 characters shrink to
    // exactly 16. A license of dashes alone leaves an empty key, which cbcDecrypt refuses, so the
    // connect fails as not authenticated.
    QByteArray key = license.toUtf8();
    key.replace('-', QByteArray());
    key = Doubled(key, 16).left(16);
    if (auto plain = cbcDecrypt(key, iv, req.code2.toLatin1())) {
      req.deciphered = true;
      req.plain = *plain;
      // The digest covers code1 as it was sent and the license with its dashes, unlike the key
      // above. At least 34 bytes must follow its 32 characters, so a plain text under 66 bytes is
      // refused.
      req.authenticated =
          req.plain.left(32) == Md5Hex(req.code1.toLatin1() + license.toUtf8()) &&
          req.plain.size() >= 32 + 34;
    }
  } else {
    const Keying k = keyFor(req.command, nonce);
    if (auto plain = cbcDecrypt(k.key, k.iv, req.code2.toLatin1())) {
      req.deciphered = true;
      req.plain = *plain;
      QJsonParseError err{};
      // Anything but a JSON object leaves json empty while deciphered stays true, and the command
      // then runs as if no field had been given.
      const QJsonDocument doc = QJsonDocument::fromJson(req.plain, &err);
      if (err.error == QJsonParseError::NoError && doc.isObject()) req.json = doc.object();
    }
  }

  if (fault) {
    Reply r;
    switch (fault->kind) {
      case FakeFault::MissingCode1:
      case FakeFault::MissingCode2:
      case FakeFault::UndecipherableCode2:
      case FakeFault::WrongLengthCode2: {
        const Keying k = keyFor(replyName, nonce);
        // A proper code2 comes first, then each fault spoils one thing. "12345" is valid Base64
        // once encoded, but its 5 bytes are no whole block.
        QByteArray code2 = cbcEncrypt(k.key, k.iv, QByteArrayLiteral("[]"));
        if (fault->kind == FakeFault::UndecipherableCode2) code2 = QByteArrayLiteral("@@not*base64@@");
        if (fault->kind == FakeFault::WrongLengthCode2) code2 = QByteArray("12345").toBase64();
        r.body = QByteArrayLiteral("<?xml version=\"1.0\"?>\n<response>");
        if (fault->kind != FakeFault::MissingCode1) r.body += "<code1>0</code1>";
        if (fault->kind != FakeFault::MissingCode2) r.body += "<code2>" + code2 + "</code2>";
        r.body += "</response>";
        return r;
      }
      case FakeFault::PlainReply:
        return xmlReply(replyName, nonce, fault->code1, fault->plain);
      default:
        break;
    }
  }

  if (isConnect) {
    if (!req.authenticated)
      return serverError(replyName, nonce, kErrAuth, QStringLiteral("Authentication failed."));
    // This connect is not in requests yet, so the size counts the earlier ones. It keeps a
    // repeated nonce from hashing the same text: nonce 5 in the first and the third request gives
    // "50" and "52".
    const QString sid =
        QString::fromLatin1(Md5Hex(QByteArray::number(nonce) + QByteArray::number(requests.size()))
                                .left(sessionIdLength));
    // The session is opened even when the fault leaves "SID" out of the reply; a test can still
    // read the id from sessionIds.
    mSessions.insert(sid, nonce);
    sessionIds.append(sid);
    QByteArray plain = "{";
    if (!(fault && fault->kind == FakeFault::ConnectWithoutSid))
      plain += "\"SID\":" + JsonText(sid);
    if (!(fault && fault->kind == FakeFault::ConnectWithoutLifetime)) {
      // A size of 1 means that just the brace is there, because "SID" was left out, and a comma
      // would then break the JSON.
      if (plain.size() > 1) plain += ",";
      plain += "\"gc_maxlifetime\":" + JsonText(lifetime);
    }
    plain += "}";
    return xmlReply(replyName, nonce, QStringLiteral("0"), plain);
  }
  return commandReply(req, nonce);
}

QByteArray FakeGalleryServer::galleriesJson(qint64 custId) const {
  QByteArray out;
  for (const FakeGallery& g : galleries) {
    if (g.custId != custId) continue;
    if (!out.isEmpty()) out += ",";
    out += "\"g" + QByteArray::number(g.id) + "\":{\"id\":" + QByteArray::number(g.id) +
           ",\"no\":" + QByteArray::number(g.no) + ",\"cust_id\":" + QByteArray::number(g.custId) +
           ",\"password\":" + JsonText(g.password);
    // An empty application is left out altogether, whereas an empty password is sent as an empty
    // string.
    if (!g.application.isEmpty()) out += ",\"application\":" + JsonText(g.application);
    out += "}";
  }
  // A customer without galleries carries an empty array, as the server does.
  return out.isEmpty() ? QByteArrayLiteral("[]") : "{" + out + "}";
}

QByteArray FakeGalleryServer::customerJson(const FakeCustomer& c) const {
  return "{\"id\":" + QByteArray::number(c.id) + ",\"no\":" + QByteArray::number(c.no) +
         ",\"password\":" + JsonText(c.password) + ",\"lastname\":" + JsonText(c.lastname) +
         ",\"eventname\":" + JsonText(c.eventname) + ",\"galleries\":" + galleriesJson(c.id) + "}";
}

QString FakeGalleryServer::newPassword() {
  // The counter makes passwords repeatable: the first one made by a server comes from "pw1" in
  // each run. They consist of nine characters from 0-9 and A-F.
  const QByteArray h = Md5Hex("pw" + QByteArray::number(++mPasswordCounter)).toUpper();
  return QString::fromLatin1(h.left(9));
}

FakeGalleryServer::Reply FakeGalleryServer::commandReply(FakeRequest& req, int32_t nonce) {
  const QString replyName = req.command + QStringLiteral("_reply");
  // A name without an offset ends here with error 12. Error 99 at the end is left for names that
  // have an offset but no branch of their own.
  if (!req.deciphered || !offsets.contains(req.command))
    return serverError(replyName, nonce, kErrBadRequest, QStringLiteral("Bad request."));
  const QJsonObject& in = req.json;
  auto listOf = [](const QByteArray& members) {
    return members.isEmpty() ? QByteArrayLiteral("[]") : "{" + members + "}";
  };

  if (req.command == QLatin1String("cust_gal_data")) {
    QList<qint64> wanted;  // customer ids, in data-set order
    if (in.contains(QStringLiteral("gal_csv"))) {
      const QStringList codes =
          in.value(QStringLiteral("gal_csv")).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
      for (const QString& code : codes) {
        for (const FakeCustomer& c : customers) {
          // A customer is listed once, however many codes lead to it. With the sample data
          // "pa3s9v7km|RN6D5Y2LE" finds customers 101, through a gallery, and 103, through its own
          // password.
          if (c.password.compare(code, Qt::CaseInsensitive) == 0 && !wanted.contains(c.id))
            wanted.append(c.id);
        }
        for (const FakeGallery& g : galleries) {
          if (!g.password.isEmpty() && g.password.compare(code, Qt::CaseInsensitive) == 0 &&
              !wanted.contains(g.custId))
            wanted.append(g.custId);
        }
      }
    } else {
      const QStringList parts = in.value(QStringLiteral("cust_csv")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
      for (const QString& part : parts) {
        const QStringList range = part.trimmed().split(QLatin1Char('-'));
        // "1-3,5" stands for the numbers 1, 2, 3 and 5. A reversed range such as "5-2" finds
        // nothing, and one part covers at most 100000 numbers, so a huge range still ends.
        const qint64 from = range.value(0).toLongLong();
        const qint64 to = range.size() > 1 ? range.value(1).toLongLong() : from;
        for (qint64 no = from; no <= to && no - from < 100000; ++no) {
          if (const FakeCustomer* c = customerByNo(no); c && !wanted.contains(c->id))
            wanted.append(c->id);
        }
      }
    }
    QByteArray members;
    // Going through customers instead of wanted puts the reply in data-set order, whatever the
    // order of the codes or numbers.
    for (const FakeCustomer& c : customers) {
      if (!wanted.contains(c.id)) continue;
      if (!members.isEmpty()) members += ",";
      members += "\"c" + QByteArray::number(c.id) + "\":" + customerJson(c);
    }
    return xmlReply(replyName, nonce, QStringLiteral("0"), listOf(members));
  }

  if (req.command == QLatin1String("create_gal")) {
    // Fields are read as JSON strings; a number in "cust_no" reads as empty text and thus as
    // customer number 0.
    const FakeCustomer* c = customerByNo(in.value(QStringLiteral("cust_no")).toString().toLongLong());
    if (!c) return serverError(replyName, nonce, kErrUnknownCustomer, QStringLiteral("Customer unknown."));
    FakeGallery g;
    g.id = ++mNextId;
    g.custId = c->id;
    // The new gallery follows the customer's highest number: sample customer 101 has 1 to 3 and
    // gets 4, a customer without galleries gets 1.
    for (const FakeGallery& o : galleries) {
      if (o.custId == c->id) g.no = qMax(g.no, o.no);
    }
    g.no += 1;
    g.password = in.value(QStringLiteral("gal_pass")).toString() == QLatin1String("yes") ? newPassword() : QString();
    g.application = in.value(QStringLiteral("gal_appid")).toString();
    // The gallery must be in the list before the reply is built, because customerJson collects the
    // galleries from there.
    galleries.append(g);
    return xmlReply(replyName, nonce, QStringLiteral("0"),
                    "{\"c" + QByteArray::number(c->id) + "\":" + customerJson(*c) + "}");
  }

  if (req.command == QLatin1String("create_custgals")) return createCustGalsReply(req, nonce);
  if (req.command == QLatin1String("update_name_event")) return updateNameEventReply(req, nonce);

  if (req.command == QLatin1String("gettest"))
    return xmlReply(replyName, nonce, QStringLiteral("0"), QByteArrayLiteral("{\"test\":\"ok\"}"));

  return serverError(replyName, nonce, kErrUnknownCommand, QStringLiteral("Unknown command."));
}

void FakeGalleryServer::send(QTcpSocket* socket, const Reply& reply) {
  if (reply.status == 0) {
    socket->abort();
    return;
  }
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                    (reply.status == 200 ? QByteArray("OK") : QByteArray("Status")) + "\r\n";
  if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
  for (const auto& h : reply.extraHeaders) head += h.first + ": " + h.second + "\r\n";
  if (reply.declareLength) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  // Each reply that is written carries this cookie, so a client that stores cookies would show it
  // in the headers of later requests.
  head += "Set-Cookie: PHPSESSID=fromserver; path=/\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  socket->write(reply.body);
  // Qt closes the socket after the pending bytes are written; abort in its place would discard
  // them.
  socket->disconnectFromHost();
}

// ---- customers and galleries created and renamed --------------------------

qint64 FakeGalleryServer::nextCustomerNo() {
  // Queued numbers are not compared with existing ones. With the sample data and 10 queued, three
  // new customers get 10, 11 and 12, since the highest number then includes the 10.
  if (!nextCustomerNos.empty()) {
    const qint64 no = nextCustomerNos.front();
    nextCustomerNos.pop_front();
    return no;
  }
  qint64 no = 0;
  for (const FakeCustomer& o : customers) no = qMax(no, o.no);
  return no + 1;
}

FakeGalleryServer::Reply FakeGalleryServer::createCustGalsReply(FakeRequest& req, int32_t nonce) {
  const QString replyName = req.command + QStringLiteral("_reply");
  const QJsonObject& in = req.json;
  const int count = qMax(0, in.value(QStringLiteral("cust_num")).toString().toInt());
  const int galCount = qMax(0, in.value(QStringLiteral("gal_num")).toString().toInt());
  const QString prefix = in.value(QStringLiteral("cust_prefix")).toString();
  const QString application = in.value(QStringLiteral("gal_appid")).toString();
  const bool ownPasswords = in.value(QStringLiteral("gal_pass")).toString() == QLatin1String("yes");
  const bool groupGallery = in.value(QStringLiteral("group_gal")).toString() == QLatin1String("yes");
  QByteArray members;
  for (int i = 0; i < count; ++i) {
    FakeCustomer c;
    c.id = ++mNextId;
    c.no = nextCustomerNo();
    c.password = newPassword();
    c.lastname = prefix + QString::number(c.no);
    c.eventname = c.lastname;
    // Appended within the loop, so that nextCustomerNo sees this customer when it numbers the next
    // one.
    customers.append(c);
    qint64 galNo = 0;
    // The group gallery comes first and takes number 1 without a password. With "gal_num" 2 the
    // customer's own galleries then get 2 and 3, and without a group gallery 1 and 2.
    if (groupGallery) galleries.append({++mNextId, ++galNo, c.id, QString(), application});
    for (int j = 0; j < galCount; ++j)
      galleries.append({++mNextId, ++galNo, c.id, ownPasswords ? newPassword() : QString(), application});
    if (!members.isEmpty()) members += ",";
    // The members are named by position, "c0" and "c1", not by customer id as in the other replies
    // that list customers.
    members += "\"c" + QByteArray::number(i) + "\":" + customerJson(c);
  }
  return xmlReply(replyName, nonce, QStringLiteral("0"),
                  members.isEmpty() ? QByteArrayLiteral("[]") : "{" + members + "}");
}

FakeGalleryServer::Reply FakeGalleryServer::updateNameEventReply(FakeRequest& req, int32_t nonce) {
  const QString replyName = req.command + QStringLiteral("_reply");
  const QJsonObject& in = req.json;
  for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
    const QJsonObject o = it.value().toObject();
    // The id arrives as text and is read as a floating-point number, so "101" and "101.0" mean the
    // same customer. The member's name, such as "c0", plays no part.
    const qint64 id = qint64(o.value(QStringLiteral("id")).toString().toDouble());
    for (FakeCustomer& c : customers) {
      if (c.id != id) continue;
      // Both names are overwritten, so a field missing from the request empties its value. An id
      // that matches no customer is passed over, and the reply still reports success.
      c.lastname = o.value(QStringLiteral("lastname")).toString();
      c.eventname = o.value(QStringLiteral("eventname")).toString();
    }
  }
  return xmlReply(replyName, nonce, QStringLiteral("0"), QByteArrayLiteral("[]"));
}

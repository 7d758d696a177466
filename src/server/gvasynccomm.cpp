#include "server/gvasynccomm.h"
#include "base/prefkeys.h"

#include "server/gvcommwords.h"
#include "server/hash_encryption.h"
#include "server/httprequest.h"

#include "base/commutil.h"
#include "base/globals.h"
#include "base/masking.h"
#include "base/numbers.h"
#include "base/seams.h"
#include "base/utilfuncs.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

// A reply that cannot be read as one: not XML, a refused construct, or no key
// to decipher it with. The cipher's own failures keep their own type.
class MalformedReply : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

const QString kEmptyResponse = QStringLiteral("Empty HTTP response.");
// The account is not set up: nothing can be sent.
const QString kNoAccount = QStringLiteral("License key or Kelt code missing.");
const QString kNoResponseObject = QStringLiteral("FATAL: GvAsyncComm has no response object");
const QString kMask = SecretMask();

// The whole number a text begins with, clamped to 32 bits.
int32_t LeadingInt(const QString& text) {
  return int32_t(qBound(qint64(INT32_MIN), ValInt64(text), qint64(INT32_MAX)));
}

// A placeholder: the connect hash and every command name key the cipher
// before anything is enciphered.
const QByteArray kUnusedKey = QByteArrayLiteral("connect");

// The text appended to itself until its UTF-8 form holds at least atLeast bytes.
QString Doubled(QString material, int atLeast) {
  while (!material.isEmpty() && material.toUtf8().size() < atLeast) material = material + material;
  return material;
}

// A document type declaration could make the reader expand entities at will.
bool HasDtd(const QString& xml) {
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() == QXmlStreamReader::DTD) return true;
  }
  return false;
}

// The server's error text for a session it has let expire.
bool IsSessionExpired(const QString& error) {
  QString t = error.trimmed();
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  return t.compare(QStringLiteral("session expired"), Qt::CaseInsensitive) == 0;
}

DictPtr ConnectAnswer() {
  DictPtr d = Dict::create();
  d->set(QStringLiteral("connect"), QStringLiteral("connect"));
  return d;
}

}  // namespace

GvAsyncComm::GvAsyncComm() : mProtocol(GvProtocolSettings::Defaults()) {
  mHCrypter = std::make_unique<Hash_encryption>(kUnusedKey, mProtocol.iv);
}

GvAsyncComm::~GvAsyncComm() = default;

// ---- set-up ----------------------------------------------------------------

void GvAsyncComm::SetParams(const DictPtr& prefs) {
  if (!prefs) return;
  const QString url = prefs->str(PrefKey::kGalvoraUrl);
  const QString license = prefs->str(PrefKey::kLicense);
  const QString keltCode = prefs->str(PrefKey::kKeltcode);
  bool ivRefused = false;
  const GvProtocolSettings protocol = GvProtocolSettings::FromPrefs(prefs, &ivRefused);
  // Said once, until the setting changes to a usable form; the value itself is a secret.
  if (!ivRefused) {
    mIvRefusalLogged = false;
  } else if (!mIvRefusalLogged && LoggingEnabled()) {
    LogMsg(QStringLiteral("galvora_iv setting ignored: not 8 lower-case letters or digits; the built-in value is used"));
    mIvRefusalLogged = true;
  }
  // A session belongs to the server and account it was opened with: answering
  // a connect for changed settings from it would report a connection that was
  // never tried.
  if (url != mGalvoraUrl || license != mLicense || keltCode != mKeltCode ||
      protocol.iv != mProtocol.iv || protocol.offsets != mProtocol.offsets) {
    mGvSID.clear();
    mGvGcMaxLifetime = 0;
  }
  // The cipher keeps its default vector for the connect hash: a new one needs a new cipher.
  if (protocol.iv != mProtocol.iv) mHCrypter = std::make_unique<Hash_encryption>(kUnusedKey, protocol.iv);
  mGalvoraUrl = url;
  mLicense = license;
  mKeltCode = keltCode;
  mProtocol = protocol;
  mTimeout = LeadingInt(prefs->str(PrefKey::kTimeout));
}

void GvAsyncComm::SetGvResponseObject(GvCommResponsePtr obj) { mGvCommResponse = {std::move(obj), {}, false}; }

void GvAsyncComm::SetGvResponseObject(GvCommResponseBase* obj) {
  if (!obj) {
    mGvCommResponse = {};
    return;
  }
  mGvCommResponse = {GvCommResponsePtr(obj, [](GvCommResponseBase*) {}), obj->LifeToken(), true};
}

void GvAsyncComm::AbortRequest() {
  mHTTPRequest->Abort();
  mCallResponse = {};
}

void GvAsyncComm::ReleaseResponseObject(const GvCommResponseBase* obj) {
  if (!obj) return;
  if (mGvCommResponse.obj.get() == obj) mGvCommResponse = {};
  if (mCallResponse.obj.get() == obj && !IsRequestRunning()) mCallResponse = {};
}

bool GvAsyncComm::IsRequestRunning() const { return mHTTPRequest->IsRunning(); }

bool GvAsyncComm::IsRequestRunningFor(const GvCommResponseBase* obj) const {
  return obj && IsRequestRunning() && mCallResponse.obj.get() == obj;
}

QString GvAsyncComm::UrlFor(const QString& command) const {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  const QString url = mGalvoraUrl + QStringLiteral("/start/fw.php/kelt_comm/") + command;
  if (scheme.match(url).hasMatch()) return url;
  return QStringLiteral("http://") + url;
}

bool GvAsyncComm::AccountConfigured() const {
  // The key doublings need something to double.
  QString bareKey = mLicense;
  bareKey.remove(QLatin1Char('-'));
  return !bareKey.isEmpty() && !mKeltCode.isEmpty();
}

// ---- logging ---------------------------------------------------------------

QString GvAsyncComm::MaskSecrets(const QString& line) const {
  QString out = line;
  // Password-like members of JSON text (replies, and the codes asked for).
  static const QRegularExpression member(
      QStringLiteral("(\"(?:[^\"\\\\]*password[^\"\\\\]*|sid|gal_csv|license|keltcode)\"\\s*:\\s*\")"
                     "((?:[^\"\\\\]|\\\\.)*)(\"?)"),
      QRegularExpression::CaseInsensitiveOption);
  out.replace(member, QStringLiteral("\\1") + kMask + QStringLiteral("\\3"));
  // An address with a password in it (user:password@host) keeps the user only.
  static const QRegularExpression urlPassword(QStringLiteral("(://[^/\\s:@]*:)[^/\\s@]+@"));
  out.replace(urlPassword, QStringLiteral("\\1") + kMask + QStringLiteral("@"));
  // Whatever else still names a secret.
  return MaskSecretValues(out, {mLicense, mKeltCode, mGvSID});
}

void GvAsyncComm::LogMsg(const QString& line) const {
  if (!LoggingEnabled()) return;
  Log(MaskSecrets(line));
}

// ---- keys ------------------------------------------------------------------

bool GvAsyncComm::InitEncryption(const QString& name) {
  const std::optional<int32_t> offset = mProtocol.Offset(name);
  if (!offset || !AccountConfigured()) return false;
  // Signed 32-bit addition that wraps like the server's.
  const auto sum = int32_t(uint32_t(*offset) + uint32_t(mLastNonce));
  const QString seq = QString::number(sum);
  const QByteArray key = Dm5(seq + Doubled(mLicense, 16)).left(16).toLatin1();
  const QByteArray iv = Dm5(seq + Doubled(mKeltCode, 8)).left(8).toLatin1();
  mHCrypter->Reinit(key, iv);
  return true;
}

// ---- session ---------------------------------------------------------------

void GvAsyncComm::SessionTouched() { mSessLastAccess = Seams::clock().now(); }

void GvAsyncComm::DropSession(const QString& why) {
  if (mGvSID.isEmpty() && mGvGcMaxLifetime == 0) return;
  mGvSID.clear();
  mGvGcMaxLifetime = 0;
  LogMsg(QStringLiteral("session dropped: ") + why);
}

bool GvAsyncComm::SessionStillValid() {
  if (mGvSID.isEmpty() || mGvGcMaxLifetime <= 0) return false;
  const qint64 now = Seams::clock().now().toSecsSinceEpoch();
  const qint64 last = mSessLastAccess.isValid() ? mSessLastAccess.toSecsSinceEpoch() : 0;
  if (mSessLastAccess.isValid() && now - last < qint64(mGvGcMaxLifetime)) return true;
  mGvSID.clear();
  mGvGcMaxLifetime = 0;
  return false;
}

// ---- requests --------------------------------------------------------------

bool GvAsyncComm::BeginCall(const QString& callType) {
  GvCommResponsePtr cb = RequireResponseObject();
  if (IsRequestRunning()) {
    // The running request keeps its call type and callback object.
    LogMsg(QStringLiteral("ERROR: ") + callType + QStringLiteral(" refused, a request is still running"));
    cb->ErrorHandler(kBusy, CallTypeText(callType), BusyDetail());
    return false;
  }
  mCallType = callType;
  mCallResponse = mGvCommResponse;
  return true;
}

void GvAsyncComm::Connect() {
  if (!BeginCall(QStringLiteral("connect"))) return;
  if (SessionStillValid()) {
    GvCommResponsePtr cb = CallResponse();
    cb->ResponseHandler(0, ConnectAnswer());
    return;
  }
  if (!AccountConfigured()) {
    LogMsg(QStringLiteral("ERROR: no license or keltcode set, nothing sent"));
    ErrorHandler(kNotConfigured, kNoAccount, QString());
    return;
  }
  const QString url = UrlFor(QStringLiteral("connect"));
  const Hash_encryption::ConnectHash h = mHCrypter->FirstHash(mLicense);
  mLastNonce = h.nonce;
  DictPtr form = Dict::create();
  form->set(QStringLiteral("code1"), QString::number(mLastNonce));
  form->set(QStringLiteral("code2"), h.hash);
  LogMsg(QStringLiteral("--> GvAsyncComm connect to ") + url);
  LogMsg(QStringLiteral("  using license=") + kMask + QStringLiteral(" and later keltcode=") + kMask);
  LogMsg(QStringLiteral("  using sequencer=") + QString::number(mLastNonce));
  // The protocol has no retries: every request goes out once (see Comm).
  mHTTPRequest->SetSingleAttempt(true);
  SetFormData(form);
  Post(url, mTimeout);
}

DictPtr GvAsyncComm::PrepFormData(const QString& command, const DictPtr& data) {
  if (!InitEncryption(command)) return nullptr;
  const QString json = CommUtil::Dict2JsonString(data ? data : Dict::create());
  LogMsg(QStringLiteral("JSON data to be sent:") + json);
  const QString code2 = mHCrypter->encrypt(json.toUtf8());
  DictPtr form = Dict::create();
  form->set(QStringLiteral("code1"), mGvSID);
  form->set(QStringLiteral("code2"), code2);
  LogMsg(QStringLiteral("code1 (=SID) sent: ") + (mGvSID.isEmpty() ? QString() : kMask));
  LogMsg(QStringLiteral("code2 sent: ") + code2);
  return form;
}

void GvAsyncComm::Comm(const QString& command, const DictPtr& data) {
  if (!BeginCall(command)) return;
  const QString url = UrlFor(command);
  LogMsg(QStringLiteral("--> GvAsyncComm ") + command + QStringLiteral(" to ") + url);
  if (!AccountConfigured()) {
    ErrorHandler(kNotConfigured, kNoAccount, QString());
    return;
  }
  if (!mProtocol.Offset(command) || !mProtocol.Offset(command + QStringLiteral("_reply")) ||
      command.compare(QStringLiteral("connect"), Qt::CaseInsensitive) == 0) {
    ErrorHandler(kUnknownCommand, QStringLiteral("Unknown server command: ") + command, QString());
    return;
  }
  const DictPtr form = PrepFormData(command, data);
  // Every command goes out exactly once: the server may have acted on a
  // request whose connection closed unanswered (a name changed, an order's
  // state set, customers created), so a lost connection is reported instead.
  mHTTPRequest->SetSingleAttempt(true);
  SetFormData(form);
  Post(url, mTimeout);
}

// ---- replies ---------------------------------------------------------------

GvCommResponsePtr GvAsyncComm::RequireResponseObject() {
  GvCommResponsePtr cb = mGvCommResponse.live();
  if (!cb) Seams::FatalQuit(kNoResponseObject);
  return cb;
}

GvCommResponsePtr GvAsyncComm::CallResponse() {
  // A call always begins with its callback object; this only guards misuse.
  if (!mCallResponse.obj) Seams::FatalQuit(kNoResponseObject);
  // A copy: the callback may start the next call, which replaces it.
  GvCommResponsePtr cb = mCallResponse.live();
  if (!cb) LogMsg(QStringLiteral("callback object gone, outcome dropped"));
  return cb;
}

QString GvAsyncComm::CallTypeText(const QString& callType) {
  if (callType.compare(QStringLiteral("connect"), Qt::CaseInsensitive) == 0)
    return GvCommWords::ERR_NO_GV_CONN();
  if (callType.compare(QStringLiteral("create_custgals"), Qt::CaseInsensitive) == 0)
    return GvCommWords::ERR_NO_CUSTGALS_CREATED();
  if (callType.compare(QStringLiteral("update_name_event"), Qt::CaseInsensitive) == 0)
    return GvCommWords::ERR_UPDATE_CUST_NAMES_EVENTS();
  return GvCommWords::ERR_OCCURED();
}

QString GvAsyncComm::BusyDetail() { return QStringLiteral("Another request to the gallery server is still running."); }

QString GvAsyncComm::Shortened(const QString& text) {
  if (text.toUtf8().size() <= 100) return text;
  QString s = text;
  s.remove(QLatin1Char('\r'));
  s.remove(QLatin1Char('\n'));
  qsizetype cut = qMin<qsizetype>(100, s.size());
  // Never split a character that takes two UTF-16 units.
  if (cut < s.size() && cut > 0 && s.at(cut - 1).isHighSurrogate()) --cut;
  return s.left(cut) + QStringLiteral(" ...");
}

void GvAsyncComm::ErrorHandler(int32_t code, const QString& msg, const QString& detail) {
  QString message = msg;
  QString det;
  if (!detail.isEmpty()) {
    det = Shortened(detail);
  } else {
    det = Shortened(message);
    // A connect that reached no server says so: the settings may well be right.
    const bool connect = mCallType.compare(QStringLiteral("connect"), Qt::CaseInsensitive) == 0;
    message = connect && HTTPRequest::NoAnswer(code) ? GvCommWords::ERR_GV_NO_ANSWER() : CallTypeText(mCallType);
  }
  GvCommResponsePtr cb = CallResponse();
  if (!cb) return;
  cb->ErrorHandler(code, message, det);
}

bool GvAsyncComm::AnalyseResponse(const QString& replyName, const QByteArray& body, int32_t& code,
                                  DictPtr& reply) {
  const QString text = QString::fromUtf8(body);
  LogMsg(QStringLiteral("raw response: ") + text.left(200) + QStringLiteral("..."));
  const ReplyOutcome outcome = ReadReply(replyName, text, code, reply);
  if (outcome == ReplyOutcome::Ok) return true;
  ReportBadReply(replyName, outcome);
  return false;
}

GvAsyncComm::ReplyOutcome GvAsyncComm::ReadReply(const QString& replyName, const QString& text, int32_t& code,
                                                 DictPtr& reply) {
  if (text.trimmed().isEmpty()) return ReplyOutcome::Empty;
  // Every failure while reading, deciphering or converting is invalid content;
  // the callback itself runs outside the guard.
  try {
    if (HasDtd(text)) throw MalformedReply("document type declaration refused");
    XmlError err;
    const DictPtr doc = CommUtil::XMLString2Dict(text, &err);
    if (!doc || err.isError()) throw MalformedReply("reply is not well-formed XML");
    if (!doc->hasKey(QStringLiteral("code1")) || !doc->hasKey(QStringLiteral("code2")))
      return ReplyOutcome::MissingCodes;
    const QString code1 = doc->str(QStringLiteral("code1"));
    LogMsg(QStringLiteral("response error=") + code1);
    code = LeadingInt(code1);
    if (!InitEncryption(replyName)) throw MalformedReply("no key for the reply");
    const QString plain = QString::fromUtf8(mHCrypter->decrypt(doc->str(QStringLiteral("code2"))));
    reply = CommUtil::JsonString2Dict(plain);
    LogDeciphered(replyName, plain, reply);
    if (reply->isEmpty() && plain != QLatin1String("[]")) return ReplyOutcome::NotJson;
    return ReplyOutcome::Ok;
  } catch (const std::exception&) {
    return ReplyOutcome::Malformed;
  }
}

void GvAsyncComm::LogDeciphered(const QString& replyName, const QString& plain, const DictPtr& reply) const {
  if (!LoggingEnabled()) return;
  if (replyName.compare(QStringLiteral("connect"), Qt::CaseInsensitive) == 0) {
    // The connect reply carries the session id: none of its text reaches the
    // log, only the names of its members. (With a wrong kelt code only its
    // first block deciphers to garbage, so no pattern would find the id in
    // the rest.)
    LogMsg(QStringLiteral("decrypted connect response code2: ") +
           (reply->isEmpty() ? QStringLiteral("not JSON, not shown")
                             : QStringLiteral("members ") + reply->keys().join(QStringLiteral(", "))));
    return;
  }
  // Masked before it is cut, so that no part of a secret is left over.
  LogMsg(QStringLiteral("decrypted response code2=") + MaskSecrets(plain).left(100) + QStringLiteral("..."));
}

void GvAsyncComm::ReportBadReply(const QString& replyName, ReplyOutcome outcome) {
  switch (outcome) {
    case ReplyOutcome::Ok:
      return;
    case ReplyOutcome::Empty:
      LogMsg(QStringLiteral("ERROR: empty response received"));
      ErrorHandler(kEmptyReply, kEmptyResponse, QString());
      return;
    case ReplyOutcome::MissingCodes:
      LogMsg(QStringLiteral("ERROR: code1 or code2 missing in response"));
      break;
    case ReplyOutcome::NotJson:
      LogMsg(QStringLiteral("ERROR: code2 isn't JSON in response"));
      break;
    case ReplyOutcome::Malformed:
      LogMsg(QStringLiteral("ERROR: mal formed XML in response"));
      break;
  }
  // A server that no longer knows the session (it was restarted) answers a
  // command with keys the client does not have: its code2 deciphers to
  // garbage. The next request connects afresh; this one is not sent again.
  if (outcome == ReplyOutcome::NotJson && replyName.compare(QStringLiteral("connect"), Qt::CaseInsensitive) != 0)
    DropSession(QStringLiteral("the reply to a request in the session could not be deciphered"));
  ErrorHandler(kInvalidReply, HTTPRequest::InvalidContentText(), QString());
}

bool GvAsyncComm::HandleErrorInReply(int32_t code, const DictPtr& reply) {
  if (code == 0) return true;
  QString detail = QStringLiteral("- no error details -");
  if (reply && reply->hasKey(QStringLiteral("error")))
    detail = reply->str(QStringLiteral("error"));
  // The next request connects afresh instead of failing until our own
  // lifetime of the session runs out. The failed one is not sent again.
  if (IsSessionExpired(detail)) DropSession(QStringLiteral("the server says the session expired"));
  ErrorHandler(code, GvCommWords::ERR_FROM_GV(), detail);
  return false;
}

void GvAsyncComm::ResponseHandler(int32_t code, const QByteArray& body) {
  if (code != 0 && code != 200) {
    ErrorHandler(code, QString::fromUtf8(body), QString());
    return;
  }
  const bool isConnect = mCallType.compare(QStringLiteral("connect"), Qt::CaseInsensitive) == 0;
  const QString replyName = isConnect ? QStringLiteral("connect") : mCallType + QStringLiteral("_reply");
  int32_t serverCode = 0;
  DictPtr reply;
  if (!AnalyseResponse(replyName, body, serverCode, reply)) return;
  if (!HandleErrorInReply(serverCode, reply)) return;
  if (isConnect) {
    // Without both members there is no session to speak of.
    const QString sid = reply->str(QStringLiteral("SID"));
    if (sid.isEmpty() || !reply->hasKey(QStringLiteral("gc_maxlifetime"))) {
      LogMsg(QStringLiteral("ERROR: SID or gc_maxlifetime missing in connect response"));
      ErrorHandler(kInvalidReply, HTTPRequest::InvalidContentText(), QString());
      return;
    }
    mGvSID = sid;
    mGvGcMaxLifetime = LeadingInt(reply->str(QStringLiteral("gc_maxlifetime")));
    if (mGvGcMaxLifetime == 0) mGvGcMaxLifetime = 1440;
  }
  SessionTouched();
  GvCommResponsePtr cb = CallResponse();
  if (!cb) return;
  cb->ResponseHandler(0, isConnect ? ConnectAnswer() : reply);
}

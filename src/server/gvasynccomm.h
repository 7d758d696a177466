#pragma once
// The program's one client of the photographer's gallery server. It keeps the
// session (id, lifetime, nonce, last access), derives a cipher key for every
// command and reply name, posts each request as an enciphered form, reads and
// checks the reply and hands the outcome to the requester's callback object.
//
// The program's requesters reach it only through GalleryClient, which sets
// it up (SetParams), sets its own callback object for each step and runs
// Connect, then Comm(command, data) from the connect's answer. One request
// runs at a time: a call while one runs is refused (kBusy) and the running
// one goes on.

#include "server/gvcommresponsebase.h"
#include "server/gvprotocolsettings.h"
#include "server/httpresponse.h"

#include "base/dict.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class Hash_encryption;

class GvAsyncComm : public HTTPResponse {
public:
  // The client's own error code when the account is not set up and nothing
  // could be sent.
  static constexpr int32_t kNotConfigured = -1;
  // The client's own error code for a command name it has no key for.
  static constexpr int32_t kUnknownCommand = -2;
  // The client's own error code for a call made while another request runs.
  static constexpr int32_t kBusy = -3;
  static constexpr int32_t kEmptyReply = 918;
  static constexpr int32_t kInvalidReply = 919;

  GvAsyncComm();
  ~GvAsyncComm() override;

  void ErrorHandler(int32_t code, const QString& msg, const QString& detail) override;
  void ResponseHandler(int32_t code, const QByteArray& body) override;

  // Takes "galvora_url", "license", "keltcode" and "timeout" from prefs, and
  // the protocol constants where prefs hold them. Keeps the session while the
  // server address, the account and the constants stay the same.
  void SetParams(const DictPtr& prefs);
  // Connect and Comm serve one request at a time: a call while a request
  // runs is refused at once (kBusy, to the callback object set for that call)
  // and the running request goes on, reaching the callback object that was
  // set when it started.
  void Connect();
  void SetGvResponseObject(GvCommResponsePtr obj);
  // For a callback object that the caller owns: when it is destroyed while
  // its request runs, the outcome is dropped.
  void SetGvResponseObject(GvCommResponseBase* obj);
  void SetGvResponseObject(std::nullptr_t) { mGvCommResponse = {}; }
  void Comm(const QString& command, const DictPtr& data);

  // Drops the request under way, if any: nothing of it reaches any callback
  // object afterwards. For windows that close while their request runs.
  void AbortRequest();
  // Forgets obj wherever it is held, unless a request still runs with it. A
  // requester that goes away calls it: a callback object that holds its
  // requester would otherwise keep both alive as long as this client lives.
  void ReleaseResponseObject(const GvCommResponseBase* obj);
  bool IsRequestRunning() const;
  // A request runs and its outcome is meant for obj.
  bool IsRequestRunningFor(const GvCommResponseBase* obj) const;
  // Forgets the session so that the next request connects afresh (a
  // connection test must reach the server, not trust a session).
  void DropSession(const QString& why);

  // Session state, for requesters and tests.
  bool HasSession() const { return !mGvSID.isEmpty() && mGvGcMaxLifetime > 0; }
  int32_t SessionLifetime() const { return mGvGcMaxLifetime; }
  int32_t LastNonce() const { return mLastNonce; }
  int32_t Timeout() const { return mTimeout; }

  // The message of a failure of a call ("connect" or a command name).
  static QString CallTypeText(const QString& callType);
  // The detail of a call refused because another request runs.
  static QString BusyDetail();

  // The address of a command: the server address with "http://" put in front
  // when it names no scheme.
  QString UrlFor(const QString& command) const;

private:
  void LogMsg(const QString& line) const;
  QString MaskSecrets(const QString& line) const;
  // Derives and installs the key and vector of a command or reply name; false
  // when the name has no offset or the account is not set up.
  bool InitEncryption(const QString& name);
  void SessionTouched();
  bool SessionStillValid();
  DictPtr PrepFormData(const QString& command, const DictPtr& data);
  bool AnalyseResponse(const QString& replyName, const QByteArray& body, int32_t& code,
                       DictPtr& reply);
  // The steps of AnalyseResponse: reading the reply (XML, code1, the
  // deciphered code2 as JSON), logging what may be logged of it, and telling
  // the requester what was wrong with it.
  enum class ReplyOutcome { Ok, Empty, MissingCodes, NotJson, Malformed };
  ReplyOutcome ReadReply(const QString& replyName, const QString& text, int32_t& code, DictPtr& reply);
  void LogDeciphered(const QString& replyName, const QString& plain, const DictPtr& reply) const;
  void ReportBadReply(const QString& replyName, ReplyOutcome outcome);
  bool HandleErrorInReply(int32_t code, const DictPtr& reply);
  bool AccountConfigured() const;
  // The callback object set for a new call; the program ends when there is none.
  GvCommResponsePtr RequireResponseObject();
  // The callback object of the call under way; nothing when a borrowed one is gone.
  GvCommResponsePtr CallResponse();
  // Starts a call: false, with the refusal delivered, while another request runs.
  bool BeginCall(const QString& callType);
  static QString Shortened(const QString& text);

  int32_t mGvGcMaxLifetime = 0;
  QString mGvSID;
  int32_t mTimeout = 300;
  std::unique_ptr<Hash_encryption> mHCrypter;
  QString mGalvoraUrl;
  QString mKeltCode;
  QString mLicense;
  int32_t mLastNonce = 0;
  GvProtocolSettings mProtocol;
  // A callback object, shared or borrowed from its owner.
  struct HeldResponse {
    GvCommResponsePtr obj;
    std::weak_ptr<const void> life;  // of a borrowed object
    bool borrowed = false;
    // The object, or nothing when none is set or a borrowed one is gone.
    GvCommResponsePtr live() const { return borrowed && life.expired() ? nullptr : obj; }
  };
  HeldResponse mGvCommResponse;
  // The callback object of the call under way: every outcome of that call
  // reaches it, whatever SetGvResponseObject does meanwhile.
  HeldResponse mCallResponse;
  QString mCallType;
  QDateTime mSessLastAccess;
  bool mIvRefusalLogged = false;  // the refused "galvora_iv" was reported
};

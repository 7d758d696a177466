#pragma once
// The validation handler: the short gallery-server requests about customers
// and galleries, the records of their replies, matching codes to them, the
// coloured group headlines and the validation report.
//
// Running a request, for every caller:
//   hdl.Init(clear);                      // clear drops the records held
//   hdl.SetKeepLastPassword(true);        // "create_gal" only
//   hdl.SetRequest(fields);               // not for "check_connectivity"
//   const bool ok = RunUnderWaitWin(hdl, type, parent);  // validation/ui/waitrpcwin.h
// type is "cust_gal_data" (fields "gal_csv" or "cust_csv"), "create_gal"
// ("cust_no", "gal_appid", "gal_pass") or "check_connectivity". The call
// returns once the request has ended; a failure has been shown to the user
// already. Afterwards CustRecs(), GalRecs() and LastCreatedPassword() hold the
// results. The handler must outlive the call; the client only borrows it.

#include "base/dict.h"
#include "server/custgalreply.h"
#include "server/custrec.h"
#include "server/serverresult.h"
#include "validation/codefacts.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class GalleryClient;
class GvAsyncComm;
class QWidget;

class QrCodeHdl {
public:
  QrCodeHdl();
  virtual ~QrCodeHdl();
  QrCodeHdl(const QrCodeHdl&) = delete;
  QrCodeHdl& operator=(const QrCodeHdl&) = delete;

  // Band colours of the group headlines.
  static QColor GreyBand() { return QColor(0xD0, 0xD0, 0xD0); }
  static QColor GreenBand() { return QColor(0xD0, 0xDF, 0xD0); }
  static QColor BlueBand() { return QColor(0xC0, 0xC0, 0xDF); }
  static QColor RedBand() { return QColor(0xDF, 0xC0, 0xC0); }

  // Prepares one request; clear drops the records of earlier requests. Binds
  // the application's server client with the current preferences.
  virtual void Init(bool clear);
  // The code's validation fields rewritten from the records held.
  virtual CodeFacts Qualify(CodeFacts facts) const;
  // Headline and band colour of t (none: an image that is no card) within
  // the current run of cards.
  virtual void BuildHeadline(const CodeFacts* t, bool continuing, QString& headline, QColor& colour);
  // The validation report of the images in their order: the server form when
  // a gallery server is configured, else the distinct codes in natural order.
  virtual ValidationReport BuildValidationReport(const std::vector<CodeFacts>& thumbs) const;
  ValidationReport BuildValidationReport(const std::vector<CodeFacts>& thumbs, bool withServer) const;
  // Records from the server are held.
  virtual bool Qualifyable() const;
  virtual void SetRequest(const DictPtr& fields);
  // What ends a wait: it is told the outcome and the note to show.
  using WaitEnd = std::function<void(bool ok, const QString& note)>;
  // The request of commType runs under a wait that end closes.
  virtual void BeginWait(WaitEnd end, const QString& commType);
  // Starts the request; the please-wait window calls it.
  virtual void Connect();
  // The photographer gave up waiting: the request under way is dropped, so
  // that no late reply, error or box of it comes, and the wait ends without
  // success and without a box.
  virtual void CancelRequest();
  // The last wait under the please-wait window was given up with Cancel.
  bool Cancelled() const { return mCancelled; }

  // Reads a "cust_gal_data" or "create_gal" reply into the record lists.
  void AppendFromResponse(const DictPtr& reply);
  // The same for a reply read already: a bad customer is passed over.
  void AppendFromReply(const CustGalReply& reply);

  // The next reply's last customer or gallery password is kept (a gallery
  // just created); Init turns it off again.
  void SetKeepLastPassword(bool keep) { mKeepLastPassword = keep; }
  bool KeepLastPassword() const { return mKeepLastPassword; }
  const QString& LastCreatedPassword() const { return mLastCreatedPassword; }
  // The session client requests go through: the application's, else the one set.
  std::shared_ptr<GvAsyncComm> SessionClient();
  // Where no application object hands one over (tests), the client to use.
  void SetClient(std::shared_ptr<GvAsyncComm> client) { mGvAsyncComm = std::move(client); }
  // Empty between requests; "connect" or "comm" while one runs.
  const QString& CommPhase() const { return mCommPhase; }

  // The customer and gallery records of the replies so far.
  const std::vector<CustRecPtr>& CustRecs() const { return mCustRecs; }
  const std::vector<GalRecPtr>& GalRecs() const { return mGalRecs; }
  // Puts records back as they were (a request given up keeps the last ones).
  void SetRecords(std::vector<CustRecPtr> custs, std::vector<GalRecPtr> gals) {
    mCustRecs = std::move(custs);
    mGalRecs = std::move(gals);
  }
  // A record as a reply would add it.
  void AddCustRec(CustRecPtr rec) { mCustRecs.push_back(std::move(rec)); }
  void AddGalRec(GalRecPtr rec) { mGalRecs.push_back(std::move(rec)); }

private:
  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;
  std::vector<CodeFacts> mHeadlineThumbs;
  DictPtr mRequestDict;
  QString mLastCreatedPassword;
  bool mKeepLastPassword = false;
  std::shared_ptr<GvAsyncComm> mGvAsyncComm;
  std::unique_ptr<GalleryClient> mClient;
  WaitEnd mWaitEnd;
  QString mCommType;
  QString mCommPhase;
  bool mCancelled = false;
  static bool KnownCommType(const QString& type);
  // Tells the please-wait window the outcome and closes it; the window shows
  // the note to the photographer.
  void EndWait(bool ok, const QString& note = QString());
  void Failed(const ServerError& error);
  QString RequestField(const QString& key) const;
  void ComposeHeadlineFromParts(QString& headline, QColor& colour) const;
};

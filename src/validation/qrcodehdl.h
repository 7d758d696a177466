#pragma once
// The validation handler: the customer and gallery records of the server's
// replies, matching codes to them, the coloured group headlines and the
// validation report. It makes no request itself: the window side fetches the
// records (validation/ui/coderequests.h) and hands the replies in here.

#include "server/custgalreply.h"
#include "server/custrec.h"
#include "validation/codefacts.h"

#include <QColor>
#include <QString>

#include <vector>

class QrCodeHdl {
public:
  QrCodeHdl();
  ~QrCodeHdl();
  QrCodeHdl(const QrCodeHdl&) = delete;
  QrCodeHdl& operator=(const QrCodeHdl&) = delete;

  // Band colours of the group headlines.
  static QColor GreyBand() { return QColor(0xD0, 0xD0, 0xD0); }
  static QColor GreenBand() { return QColor(0xD0, 0xDF, 0xD0); }
  static QColor BlueBand() { return QColor(0xC0, 0xC0, 0xDF); }
  static QColor RedBand() { return QColor(0xDF, 0xC0, 0xC0); }

  // Starts over before a reply is read in: clear drops the records of
  // earlier replies; the last password is no longer kept.
  void Init(bool clear);
  // The code's validation fields rewritten from the records held.
  CodeFacts Qualify(CodeFacts facts) const;
  // Headline and band colour of t (none: an image that is no card) within
  // the current run of cards.
  void BuildHeadline(const CodeFacts* t, bool continuing, QString& headline, QColor& colour);
  // The validation report of the images in their order: the server form when
  // a gallery server is configured, else the distinct codes in natural order.
  ValidationReport BuildValidationReport(const std::vector<CodeFacts>& thumbs) const;
  ValidationReport BuildValidationReport(const std::vector<CodeFacts>& thumbs, bool withServer) const;
  // Records from the server are held.
  bool Qualifyable() const;
  // Takes the records of a "cust_gal_data" or "create_gal" reply into the
  // record lists: a bad customer is passed over.
  void AppendFromReply(const CustGalReply& reply);

  // The next reply's last customer or gallery password is kept (a gallery
  // just created); Init turns it off again.
  void SetKeepLastPassword(bool keep) { mKeepLastPassword = keep; }
  bool KeepLastPassword() const { return mKeepLastPassword; }
  const QString& LastCreatedPassword() const { return mLastCreatedPassword; }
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
  QString mLastCreatedPassword;
  bool mKeepLastPassword = false;
  void ComposeHeadlineFromParts(QString& headline, QColor& colour) const;
};

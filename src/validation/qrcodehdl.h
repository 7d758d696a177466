#pragma once
// The validation handler: the customers and galleries of the last server
// reply, matching codes to them, and the coloured group headlines.

#include "grid/thumbnail.h"
#include "server/gvcommresponsebase.h"
#include "shell/dict.h"
#include "validation/custrec.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

class RichTAwPrint;
class WaitRPCWin;

class QrCodeHdl : public GvCommResponseBase {
public:
  QrCodeHdl() = default;
  ~QrCodeHdl() override = default;

  // Band colours of the group headlines.
  static QColor GreyBand() { return QColor(0xD0, 0xD0, 0xD0); }
  static QColor GreenBand() { return QColor(0xD0, 0xDF, 0xD0); }
  static QColor BlueBand() { return QColor(0xC0, 0xC0, 0xDF); }
  static QColor RedBand() { return QColor(0xDF, 0xC0, 0xC0); }

  // Prepares one request; clear drops the records of earlier requests.
  virtual void Init(bool clear);
  // Rewrites the thumbnail's validation fields from the records held.
  virtual void QualifyThumbnail(Thumbnail& t) const;
  // Headline and band colour of t within the current run of cards.
  virtual void BuildHeadline(const std::shared_ptr<Thumbnail>& t, bool continuing, QString& headline,
                             QColor& colour);
  virtual void BuildValidationReport(RichTAwPrint* report,
                                     const std::vector<std::shared_ptr<Thumbnail>>& thumbs);
  // Records from the server are held.
  virtual bool Qualifyable() const;
  virtual void SetRequest(const DictPtr& fields);
  virtual void SetWaitWin(WaitRPCWin* win, const QString& commType);
  // Runs the prepared request of the given type under the please-wait window;
  // returns whether a request was run at all.
  virtual bool RunRequest(const QString& commType);

  // Reads a "cust_gal_data" or "create_gal" reply into the record lists.
  void AppendFromResponse(const DictPtr& reply);

  std::vector<CustRecPtr> mCustRecs;
  std::vector<GalRecPtr> mGalRecs;
  std::vector<std::shared_ptr<Thumbnail>> mHeadlineThumbs;
  DictPtr mRequestDict;
  QString mLastCreatedPassword;
  bool mKeepLastPassword = false;
  WaitRPCWin* mWaitWin = nullptr;
  QString mCommType;
  QString mCommPhase;

private:
  void AppendGalleries(const DictPtr& galleries);
  void ComposeHeadlineFromParts(QString& headline, QColor& colour) const;
};

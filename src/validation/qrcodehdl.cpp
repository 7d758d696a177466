#include "validation/qrcodehdl.h"

#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "base/appservices.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/seams.h"
#include "base/sametext.h"
#include "base/utilfuncs.h"
#include "validation/editwords.h"
#include "validation/ui/richtawprint.h"

namespace {
// The text under key; false when the member is missing or not text (the entry is then abandoned).
bool ReadText(const DictPtr& d, const char* key, QString& out) {
  const QString k = QString::fromLatin1(key);
  if (!d->hasKey(k)) return false;
  const DictValue v = d->value(k);
  if (!v.isString()) return false;
  out = v.toString();
  return true;
}

// The leading number of the text under key, under the same rule.
bool ReadNumber(const DictPtr& d, const char* key, int64_t& out) {
  QString text;
  if (!ReadText(d, key, text)) return false;
  out = ReplyNumber(text);
  return true;
}

// The members of d that are dictionaries, in their order.
std::vector<DictPtr> ChildDicts(const DictPtr& d) {
  std::vector<DictPtr> children;
  for (const QString& key : d->keys())
    if (DictPtr c = d->value(key).toDict()) children.push_back(c);
  return children;
}

}  // namespace

// The client only borrows the handler: an outcome that arrives after it is gone is dropped.
QrCodeHdl::~QrCodeHdl() = default;

void QrCodeHdl::Init(bool clear) {
  if (clear) {
    mCustRecs.clear();
    mGalRecs.clear();
  }
  // Without an application object (tests) the client set on the handler stays.
  if (std::shared_ptr<GvAsyncComm> client = TheApp::ServerClient()) mGvAsyncComm = std::move(client);
  if (mGvAsyncComm && gPrefsDict) mGvAsyncComm->SetParams(gPrefsDict);
  mRequestDict.reset();
  mKeepLastPassword = false;
}

bool QrCodeHdl::KnownCommType(const QString& type) {
  return SameText(type, QStringLiteral("cust_gal_data")) || SameText(type, QStringLiteral("create_gal")) ||
         SameText(type, QStringLiteral("check_connectivity"));
}

void QrCodeHdl::Connect() {
  mCommPhase = QStringLiteral("connect");
  if (!KnownCommType(mCommType)) Seams::FatalQuit(QStringLiteral("FATAL: unknown comm type in QrCodeHdl."));
  if (!mGvAsyncComm) {
    ErrorHandler(GvAsyncComm::kNotConfigured, GvCommWords::ERR_NO_GV_CONN(),
                 QStringLiteral("No gallery-server client."));
    return;
  }
  // Borrowed: the client drops the outcome should this handler be gone by then.
  mGvAsyncComm->SetGvResponseObject(static_cast<GvCommResponseBase*>(this));
  mGvAsyncComm->Connect();
}

void QrCodeHdl::ResponseHandler(int32_t /*code*/, const DictPtr& reply) {
  if (SameText(mCommType, QStringLiteral("cust_gal_data")) || SameText(mCommType, QStringLiteral("create_gal"))) {
    if (mCommPhase == QLatin1String("connect")) {
      mCommPhase = QStringLiteral("comm");
      mGvAsyncComm->SetGvResponseObject(static_cast<GvCommResponseBase*>(this));
      mGvAsyncComm->Comm(mCommType.toLower(), mRequestDict);
      return;
    }
    mCommPhase.clear();
    AppendFromResponse(reply);
    EndWait(true);
    return;
  }
  if (SameText(mCommType, QStringLiteral("check_connectivity"))) {
    mCommPhase.clear();
    EndWait(true, GvCommWords::GV_CONN_SUCCESS());
    return;
  }
  Seams::FatalQuit(QStringLiteral("FATAL: unknown comm type in QrCodeHdl."));
}

void QrCodeHdl::ErrorHandler(int32_t code, const QString& msg, const QString& detail) {
  EndWait(false, msg + DEOL() + QLatin1Char('(') + QString::number(code) + QStringLiteral(") ") + detail);
}

void QrCodeHdl::CancelRequest() {
  // Only a request of this handler's is dropped: the client serves others too.
  if (mGvAsyncComm && mGvAsyncComm->IsRequestRunningFor(this)) mGvAsyncComm->AbortRequest();
  // The next request starts again at the connect exchange.
  mCommPhase.clear();
  mCancelled = true;
  EndWait(false);
}

void QrCodeHdl::EndWait(bool ok, const QString& note) {
  if (mWaitEnd) mWaitEnd(ok, note);
}

bool QrCodeHdl::Qualifyable() const { return !mCustRecs.empty() || !mGalRecs.empty(); }

void QrCodeHdl::SetRequest(const DictPtr& fields) { mRequestDict = fields; }

void QrCodeHdl::BeginWait(WaitEnd end, const QString& commType) {
  mCancelled = false;
  mWaitEnd = std::move(end);
  mCommType = commType;
}

void QrCodeHdl::BuildValidationReport(RichTAwPrint* report,
                                      const std::vector<std::shared_ptr<Thumbnail>>& thumbs) {
  BuildValidationReport(report, thumbs, TheApp::ServerConfigured());
}

void QrCodeHdl::BuildValidationReport(RichTAwPrint* report,
                                      const std::vector<std::shared_ptr<Thumbnail>>& thumbs,
                                      bool withServer) const {
  if (!report) return;
  const QString eol = QStringLiteral("\n");
  const QString normal = QStringLiteral("normal");
  report->Init(withServer);
  if (thumbs.empty()) {
    report->AddText(EditWords::NO_INSPECTION_REPORT() + eol, QStringLiteral("gray"));
    return;
  }
  QStringList found;
  auto isFound = [&found](const QString& code) { return found.contains(code, Qt::CaseInsensitive); };

  // Cards whose code could not be read, by file name, under the unknown
  // codes: the photographer types their codes before sorting.
  auto unreadLine = [&](const Thumbnail& t) {
    report->AddText(QStringLiteral("* ") + EditWords::UNREAD_CARD().arg(t.Caption) + eol, normal);
  };
  if (!withServer) {
    bool anyUnread = false;
    for (const auto& t : thumbs) {
      if (!t->IsUnreadCard()) continue;
      if (!anyUnread) report->AddText(EditWords::UNKNOWN_CODES() + eol, QStringLiteral("head"));
      anyUnread = true;
      unreadLine(*t);
    }
    if (anyUnread) report->AddText(QStringLiteral(" ") + eol, normal);
    for (const auto& t : thumbs)
      if (!t->mQrCode.isEmpty() && !isFound(t->mQrCode)) found << t->mQrCode;
    natsorter().sort(found);
    report->AddText(EditWords::FOUND_QRCODES() + eol, QStringLiteral("head"));
    for (const QString& code : found) report->AddText(code + eol, normal);
    return;
  }

  // Unknown codes, each once at its first place; every code counts as found.
  bool anyUnknown = false;
  for (const auto& t : thumbs) {
    if (t->IsUnreadCard()) {
      if (!anyUnknown) report->AddText(EditWords::UNKNOWN_CODES() + eol, QStringLiteral("head"));
      anyUnknown = true;
      unreadLine(*t);
      continue;
    }
    if (t->mQrCode.isEmpty()) continue;
    if (t->mQrKnown == CodeUnknown) {
      if (!anyUnknown) report->AddText(EditWords::UNKNOWN_CODES() + eol, QStringLiteral("head"));
      anyUnknown = true;
      if (!isFound(t->mQrCode)) report->AddText(QStringLiteral("* ") + t->mQrCode + eol, normal);
    }
    found << t->mQrCode;
  }
  if (anyUnknown) report->AddText(QStringLiteral(" ") + eol, normal);

  report->AddText(EditWords::KNOWN_CODES() + eol, QStringLiteral("head"));
  auto mark = [&isFound](const QString& code) { return isFound(code) ? QStringLiteral("* ") : QStringLiteral("  "); };
  for (const auto& c : mCustRecs) {
    if (!c) continue;
    report->AddText(c->lastname + QLatin1Char(' ') + GeneralWords::NR() + QLatin1Char(' ') + QString::number(c->no) +
                        QStringLiteral(" - ") + c->password + eol,
                    QStringLiteral("subhead"));
    for (const auto& g : mGalRecs) {
      if (g && g->password.isEmpty() && g->cust_id == c->id) {
        report->AddText(mark(c->password) + c->password + QStringLiteral(" - g") + QString::number(g->no) +
                            QLatin1Char(' ') + GeneralWords::GROUP_IMAGES() + eol,
                        normal);
        break;
      }
    }
    for (const auto& g : mGalRecs) {
      if (g && !g->password.isEmpty() && g->cust_id == c->id)
        report->AddText(mark(g->password) + g->password + QStringLiteral(" - g") + QString::number(g->no) + eol,
                        normal);
    }
  }
  report->AddText(eol + EditWords::RECOGNIZED_LEGEND() + eol, QStringLiteral("small"));
}

void QrCodeHdl::QualifyThumbnail(Thumbnail& t) const {
  if (t.mQrCode.isEmpty()) {
    t.ClearQrCodeData();
    return;
  }
  const QString code = t.mQrCode;

  // A customer's password stands for the customer's group gallery.
  CustRecPtr cust;
  for (const auto& c : mCustRecs)
    if (c && SameText(c->password, code)) {
      cust = c;
      break;
    }
  if (cust) {
    t.ClearQrCodeData();
    t.mQrCode = cust->password;
    GalRecPtr group;
    for (const auto& g : mGalRecs)
      if (g && g->password.isEmpty() && g->cust_id == cust->id) {
        group = g;
        break;
      }
    if (group) {
      t.mQrKnown = CodeKnown;
      t.mCustNo = QString::number(cust->no);
      t.mCustLastName = cust->lastname;
      t.mGalNo = QString::number(group->no);
      t.mGalPassword.clear();
    } else {
      t.mQrKnown = CodeUnknown;
    }
    return;
  }

  // Otherwise a gallery with its own password.
  GalRecPtr gal;
  for (const auto& g : mGalRecs)
    if (g && SameText(g->password, code)) {
      gal = g;
      break;
    }
  if (!gal) {
    t.ClearQrCodeData();
    t.mQrCode = code;
    t.mQrKnown = CodeUnknown;
    return;
  }
  t.ClearQrCodeData();
  t.mQrCode = gal->password;
  CustRecPtr owner;
  for (const auto& c : mCustRecs)
    if (c && c->id == gal->cust_id) {
      owner = c;
      break;
    }
  if (!owner) {
    t.mQrKnown = CodeUnknown;
    return;
  }
  t.mQrKnown = CodeKnown;
  t.mCustNo = QString::number(owner->no);
  t.mCustLastName = owner->lastname;
  t.mGalNo = QString::number(gal->no);
  t.mGalPassword = gal->password;
}

void QrCodeHdl::BuildHeadline(const std::shared_ptr<Thumbnail>& t, bool continuing,
                              QString& headline, QColor& colour) {
  headline.clear();
  colour = GreyBand();
  if (!t || t->mQrCode.isEmpty()) {
    mHeadlineThumbs.clear();
    if (t && t->IsUnreadCard()) {
      headline = GeneralWords::CARD_NOT_READ();
      colour = RedBand();
    }
    return;
  }
  if (!continuing) mHeadlineThumbs.clear();
  mHeadlineThumbs.push_back(t);
  ComposeHeadlineFromParts(headline, colour);
}

void QrCodeHdl::ComposeHeadlineFromParts(QString& headline, QColor& colour) const {
  headline.clear();
  colour = GreyBand();
  if (mHeadlineThumbs.empty()) return;

  if (mHeadlineThumbs.size() == 1) {
    const Thumbnail& t = *mHeadlineThumbs.front();
    headline = t.mQrCode;
    if (t.mQrKnown == CodeKnown) {
      QString prefix;
      if (t.mGalPassword.isEmpty()) {
        colour = BlueBand();
        prefix = GeneralWords::GROUP_IMAGES() + QStringLiteral(": ");
      } else {
        colour = GreenBand();
      }
      headline += QStringLiteral(" - g") + t.mGalNo + QStringLiteral("  ") + prefix +
                  t.mCustLastName + QLatin1Char(' ') + GeneralWords::NR() + QLatin1Char(' ') + t.mCustNo;
    } else if (t.mQrKnown == CodeUnknown) {
      colour = RedBand();
    }
    return;
  }

  // Several cards: red wins over blue, blue over green, green over grey.
  const QColor none(0xFF, 0xFF, 0xFF);
  QColor c = none;
  for (const auto& tp : mHeadlineThumbs) {
    const Thumbnail& t = *tp;
    headline += t.mQrCode;
    if (t.mQrKnown == CodeKnown) {
      headline += QStringLiteral("-g") + t.mGalNo;
      if (c != RedBand() && c != BlueBand()) c = GreenBand();
      if (t.mGalPassword.isEmpty()) {
        headline += QStringLiteral(" (") + GeneralWords::GROUP() + QLatin1Char(')');
        if (c != RedBand()) c = BlueBand();
      }
    } else if (t.mQrKnown == CodeUnknown) {
      c = RedBand();
    } else if (c == none) {
      c = GreyBand();
    }
    headline += QStringLiteral(", ");
  }
  headline.chop(2);
  colour = (c == none) ? GreyBand() : c;
}

void QrCodeHdl::AppendFromResponse(const DictPtr& reply) {
  mLastCreatedPassword.clear();
  if (!reply) return;
  for (const DictPtr& c : ChildDicts(reply)) {
    // A malformed customer is abandoned at its first missing member; what it
    // did before stays done.
    auto cust = std::make_shared<CustRec>();
    if (!ReadNumber(c, "id", cust->id) || !ReadNumber(c, "no", cust->no)) continue;
    if (!ReadText(c, "password", cust->password)) continue;
    if (mKeepLastPassword) mLastCreatedPassword = cust->password;
    if (!ReadText(c, "lastname", cust->lastname)) continue;
    if (!ReadText(c, "eventname", cust->eventname)) continue;
    CustRec::AppendIfNotExists(mCustRecs, cust);
    const DictValue gals = c->value(QStringLiteral("galleries"));
    if (gals.isDict()) AppendGalleries(gals.toDict());
  }
}

void QrCodeHdl::AppendGalleries(const DictPtr& galleries) {
  if (!galleries) return;
  for (const DictPtr& g : ChildDicts(galleries)) {
    auto gal = std::make_shared<GalRec>();
    if (!ReadNumber(g, "id", gal->id) || !ReadNumber(g, "no", gal->no) ||
        !ReadNumber(g, "cust_id", gal->cust_id))
      continue;
    if (!ReadText(g, "password", gal->password)) continue;
    if (g->hasKey(QStringLiteral("application")) && !ReadText(g, "application", gal->application))
      continue;
    if (!gal->password.isEmpty() && mKeepLastPassword) mLastCreatedPassword = gal->password;
    GalRec::AppendIfNotExists(mGalRecs, gal);
  }
}

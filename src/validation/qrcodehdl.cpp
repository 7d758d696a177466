/*
 * Matches card codes against the customer and gallery records held in two lists, and turns the
 * results into headlines and a report. Replies fill the lists through AppendFromReply, Qualify
 * then rewrites the facts of one image from them, and BuildHeadline and BuildValidationReport read
 * those rewritten facts. Headlines also depend on a stored run of cards, so images must be passed
 * to BuildHeadline in their display order.
 */
#include "validation/qrcodehdl.h"

#include "server/custgalreply.h"
#include "base/appservices.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/sametext.h"
#include "validation/editwords.h"


QrCodeHdl::QrCodeHdl() = default;
QrCodeHdl::~QrCodeHdl() = default;

// With clear false the records stay and the next reply adds to them; the keep flag is reset in
// both cases.
void QrCodeHdl::Init(bool clear) {
  if (clear) {
    mCustRecs.clear();
    mGalRecs.clear();
  }
  mKeepLastPassword = false;
}

bool QrCodeHdl::Qualifyable() const { return !mCustRecs.empty() || !mGalRecs.empty(); }

ValidationReport QrCodeHdl::BuildValidationReport(const std::vector<CodeFacts>& thumbs) const {
  return BuildValidationReport(thumbs, TheApp::ServerConfigured());
}

ValidationReport QrCodeHdl::BuildValidationReport(const std::vector<CodeFacts>& thumbs, bool withServer) const {
  const QString eol = QStringLiteral("\n");
  const QString normal = QStringLiteral("normal");
  ValidationReport out;
  ValidationReport* report = &out;
  report->withServer = withServer;
  if (thumbs.empty()) {
    report->Add(EditWords::NO_INSPECTION_REPORT() + eol, QStringLiteral("gray"));
    return out;
  }
  QStringList found;
  // Ignoring case makes "ab12" and "AB12" one code, both when repeats are dropped and when the
  // known codes are marked.
  auto isFound = [&found](const QString& code) { return found.contains(code, Qt::CaseInsensitive); };

  // Cards whose code could not be read, by file name, under the unknown
  // codes: the photographer types their codes before sorting.
  auto unreadLine = [&](const CodeFacts& t) {
    report->Add(QStringLiteral("* ") + EditWords::UNREAD_CARD().arg(t.caption) + eol, normal);
  };
  if (!withServer) {
    // The heading is written only once the first unread card turns up, so a report without such
    // cards has no empty section.
    bool anyUnread = false;
    for (const auto& t : thumbs) {
      if (!t.unreadCard) continue;
      if (!anyUnread) report->Add(EditWords::UNKNOWN_CODES() + eol, QStringLiteral("head"));
      anyUnread = true;
      unreadLine(t);
    }
    if (anyUnread) report->Add(QStringLiteral(" ") + eol, normal);
    for (const auto& t : thumbs)
      if (!t.code.isEmpty() && !isFound(t.code)) found << t.code;
    // Without a server no records order the codes, so they are sorted; the server form keeps image
    // order for unknown codes and record order for known ones.
    natsorter().sort(found);
    report->Add(EditWords::FOUND_QRCODES() + eol, QStringLiteral("head"));
    for (const QString& code : found) report->Add(code + eol, normal);
    return out;
  }

  // Unknown codes, each once at its first place; every code counts as found.
  bool anyUnknown = false;
  for (const auto& t : thumbs) {
    if (t.unreadCard) {
      if (!anyUnknown) report->Add(EditWords::UNKNOWN_CODES() + eol, QStringLiteral("head"));
      anyUnknown = true;
      unreadLine(t);
      continue;
    }
    if (t.code.isEmpty()) continue;
    if (t.known == CodeState::Unknown) {
      if (!anyUnknown) report->Add(EditWords::UNKNOWN_CODES() + eol, QStringLiteral("head"));
      anyUnknown = true;
      // This test must come before the code is added to found below, or no unknown code would ever
      // be listed.
      if (!isFound(t.code)) report->Add(QStringLiteral("* ") + t.code + eol, normal);
    }
    // Repeats are harmless here, because found only answers whether a code occurs.
    found << t.code;
  }
  if (anyUnknown) report->Add(QStringLiteral(" ") + eol, normal);

  report->Add(EditWords::KNOWN_CODES() + eol, QStringLiteral("head"));
  auto mark = [&isFound](const QString& code) { return isFound(code) ? QStringLiteral("* ") : QStringLiteral("  "); };
  for (const auto& c : mCustRecs) {
    if (!c) continue;
    report->Add(c->lastname + QLatin1Char(' ') + GeneralWords::NR() + QLatin1Char(' ') + QString::number(c->no) +
                        QStringLiteral(" - ") + c->password + eol,
                    QStringLiteral("subhead"));
    // A gallery without a password is the customer's group gallery and is listed under the
    // customer's password. Only the first one is shown, the same one that Qualify picks.
    for (const auto& g : mGalRecs) {
      if (g && g->password.isEmpty() && g->cust_id == c->id) {
        report->Add(mark(c->password) + c->password + QStringLiteral(" - g") + QString::number(g->no) +
                            QLatin1Char(' ') + GeneralWords::GROUP_IMAGES() + eol,
                        normal);
        break;
      }
    }
    // Galleries with their own password follow. A gallery whose customer is not held does not
    // appear, as the listing goes by customer.
    for (const auto& g : mGalRecs) {
      if (g && !g->password.isEmpty() && g->cust_id == c->id)
        report->Add(mark(g->password) + g->password + QStringLiteral(" - g") + QString::number(g->no) + eol,
                        normal);
    }
  }
  report->Add(eol + EditWords::RECOGNIZED_LEGEND() + eol, QStringLiteral("small"));
  return out;
}

// Works on a copy and returns it. Customer passwords are tried before gallery passwords, so a code
// that fits both counts as the customer's.
CodeFacts QrCodeHdl::Qualify(CodeFacts t) const {
  if (t.code.isEmpty()) {
    t.Clear();
    return t;
  }
  // Clear() empties t.code, so the code is saved for the searches and for the unknown case.
  const QString code = t.code;

  // A customer's password stands for the customer's group gallery.
  CustRecPtr cust;
  for (const auto& c : mCustRecs)
    if (c && SameText(c->password, code)) {
      cust = c;
      break;
    }
  if (cust) {
    t.Clear();
    // The record's spelling replaces the one from the card, so equal cards show the same text.
    t.code = cust->password;
    GalRecPtr group;
    for (const auto& g : mGalRecs)
      if (g && g->password.isEmpty() && g->cust_id == cust->id) {
        group = g;
        break;
      }
    if (group) {
      t.known = CodeState::Known;
      t.custNo = QString::number(cust->no);
      t.custLastName = cust->lastname;
      t.galNo = QString::number(group->no);
      t.galPassword.clear();
    } else {
      // The customer exists but has no group gallery to sort into, so the code stays unknown;
      // gallery passwords are not tried any more.
      t.known = CodeState::Unknown;
    }
    return t;
  }

  // Otherwise a gallery with its own password.
  GalRecPtr gal;
  for (const auto& g : mGalRecs)
    if (g && SameText(g->password, code)) {
      gal = g;
      break;
    }
  if (!gal) {
    t.Clear();
    t.code = code;
    t.known = CodeState::Unknown;
    return t;
  }
  t.Clear();
  t.code = gal->password;
  CustRecPtr owner;
  for (const auto& c : mCustRecs)
    if (c && c->id == gal->cust_id) {
      owner = c;
      break;
    }
  // A gallery without its customer record lacks the name and number the headline needs, so it
  // counts as unknown.
  if (!owner) {
    t.known = CodeState::Unknown;
    return t;
  }
  t.known = CodeState::Known;
  t.custNo = QString::number(owner->no);
  t.custLastName = owner->lastname;
  t.galNo = QString::number(gal->no);
  t.galPassword = gal->password;
  return t;
}

// Each call returns the headline for the whole run so far, not just for t. An image without a code
// ends the run, and so does an unread card, which gets a red headline of its own.
void QrCodeHdl::BuildHeadline(const CodeFacts* t, bool continuing, QString& headline, QColor& colour) {
  headline.clear();
  colour = GreyBand();
  if (!t || t->code.isEmpty()) {
    mHeadlineThumbs.clear();
    if (t && t->unreadCard) {
      headline = GeneralWords::CARD_NOT_READ();
      colour = RedBand();
    }
    return;
  }
  // A card that does not continue the run starts a new one, with itself as the first member.
  if (!continuing) mHeadlineThumbs.clear();
  mHeadlineThumbs.push_back(*t);
  ComposeHeadlineFromParts(headline, colour);
}

void QrCodeHdl::ComposeHeadlineFromParts(QString& headline, QColor& colour) const {
  headline.clear();
  colour = GreyBand();
  if (mHeadlineThumbs.empty()) return;

  if (mHeadlineThumbs.size() == 1) {
    const CodeFacts& t = mHeadlineThumbs.front();
    headline = t.code;
    if (t.known == CodeState::Known) {
      QString prefix;
      // An empty gallery password on a known code marks the group gallery: blue band and group
      // prefix. A gallery with its own password is green.
      if (t.galPassword.isEmpty()) {
        colour = BlueBand();
        prefix = GeneralWords::GROUP_IMAGES() + QStringLiteral(": ");
      } else {
        colour = GreenBand();
      }
      headline += QStringLiteral(" - g") + t.galNo + QStringLiteral("  ") + prefix +
                  t.custLastName + QLatin1Char(' ') + GeneralWords::NR() + QLatin1Char(' ') + t.custNo;
    } else if (t.known == CodeState::Unknown) {
      colour = RedBand();
    }
    return;
  }

  // Several cards: red wins over blue, blue over green, green over grey.
  const QColor none(0xFF, 0xFF, 0xFF);
  QColor c = none;
  // Example: a known group code A1 in gallery 3 turns green and then blue and adds "A1-g3" with
  // the group word in brackets; an unknown B2 after it turns the band red, and no later card
  // changes that.
  for (const CodeFacts& t : mHeadlineThumbs) {
    headline += t.code;
    if (t.known == CodeState::Known) {
      headline += QStringLiteral("-g") + t.galNo;
      if (c != RedBand() && c != BlueBand()) c = GreenBand();
      if (t.galPassword.isEmpty()) {
        headline += QStringLiteral(" (") + GeneralWords::GROUP() + QLatin1Char(')');
        if (c != RedBand()) c = BlueBand();
      }
    } else if (t.known == CodeState::Unknown) {
      c = RedBand();
    } else if (c == none) {
      c = GreyBand();
    }
    headline += QStringLiteral(", ");
  }
  // Drops the ", " left after the last code.
  headline.chop(2);
  colour = (c == none) ? GreyBand() : c;
}

// Adds to the records held, so a caller that wants to replace them calls Init(true) first.
void QrCodeHdl::AppendFromReply(const CustGalReply& reply) {
  // Cleared for every reply, so a password from an earlier one cannot pass for the result of this
  // one.
  mLastCreatedPassword.clear();
  AppendReadable(reply, mCustRecs, mGalRecs, mKeepLastPassword ? &mLastCreatedPassword : nullptr);
}

/*
 * Turns a list of customer numbers into customer and gallery records fetched from the server.
 * genBtn_Action stores the choices, checks the size of the list, prunes it and passes it to DoGen,
 * which waits for the reply and then has BadCustNos note the numbers without a record. The dialog
 * closes as accepted even when the request failed, so a caller must look at GenFailed as well as
 * the result code.
 */
#include "cards/ui/qrpdfwin.h"
#include "validation/ui/waitrpcwin.h"

#include "cards/pdfwords.h"
#include "base/custnolists.h"
#include "base/dict.h"
#include "base/globals.h"
#include "controls/mrucombo.h"
#include "server/galleryclient.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

QrPdfWin::QrPdfWin(QWidget* parent)
    : QrPdfChoices(parent, 230, PdfWords::QRPDF_INTRO(), 60, 125, 157) {
  mCustNosCombo = new MruCombo(this);
  mCustNosCombo->setObjectName(QStringLiteral("custNosCombo"));
  mCustNosCombo->setGeometry(20, 89, 360, 24);
  MakeButtons(189, 190);
  FitIntro();
  setTabOrder(cancelBtn(), genBtn());
  setTabOrder(genBtn(), dina4RB());
  setTabOrder(dina4RB(), bcardRB());
  setTabOrder(bcardRB(), framesCB());
  setTabOrder(framesCB(), onlyCodeCB());
  setTabOrder(onlyCodeCB(), mCustNosCombo);
  Event_Open();
}

QrPdfWin::~QrPdfWin() = default;

void QrPdfWin::Event_Open() {
  mCancelled = false;
  InitControls();
}

void QrPdfWin::cancelBtn_Action() {
  mCancelled = true;
  done(QDialog::Rejected);
}

void QrPdfWin::genBtn_Action() {
  // Stored first, so the choices are kept even when the list is refused below.
  UpdateFromControls();
  bool fromList = false;
  const QString text = mCustNosCombo->GetSelected(fromList);
  if (CsvNamesTooMany(text)) {
    // Expanded it would be empty and read as "no galleries found".
    ErrMsgBox(PdfWords::ERR_TOO_MANY_CUSTNOS());
    return;
  }
  DoGen(PruneCsv(text));
  done(QDialog::Accepted);
}

void QrPdfWin::DoGen(const QString& custCsv) {
  if (custCsv.isEmpty()) return;
  mCustRecs.clear();
  mGalRecs.clear();
  mBadNosCSV.clear();
  // Filled apart from the members, which thus stay empty unless the call ends in Done.
  std::vector<CustRecPtr> custs;
  std::vector<GalRecPtr> gals;
  const WaitOutcome outcome = CallUnderWaitWin<CustGalReply>(
      [&custCsv](GalleryClient& client, GalleryClient::Done<CustGalReply> done) {
        client.CustomersData(custCsv, std::move(done));
      },
      [&](const CustGalReply& reply) {
        // A customer the reply garbles is passed over: the others still get their cards.
        AppendReadable(reply, custs, gals);
        return QString();
      },
      this);
  if (outcome == WaitOutcome::Done) {
    mCustRecs = std::move(custs);
    mGalRecs = std::move(gals);
    // Needs mCustRecs in place, as it compares against them.
    BadCustNos(custCsv);
    mGenFailed = false;
  } else {
    mGenFailed = true;
  }
}

void QrPdfWin::BadCustNos(const QString& custCsv) {
  QSet<QString> found;
  for (const CustRecPtr& c : mCustRecs)
    if (c) found.insert(QString::number(c->no));
  QStringList missing;
  // Asked for "3,5,9" and given 3 and 9, this leaves "5". Numbers are compared as text, so "05"
  // would not match 5.
  for (const QString& piece : custCsv.split(QChar(u',')))
    if (!found.contains(piece.trimmed())) missing << piece.trimmed();
  mBadNosCSV = missing.join(QStringLiteral(", "));
}

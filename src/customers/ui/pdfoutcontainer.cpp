/*
 * Turns a typed or picked list of customer numbers into an overview PDF or a spreadsheet. Both
 * buttons run Generate, which stores the list in the manager's engine, locks the input and starts
 * the exchange. FinishGen takes up the result: it unlocks the panel, then writes the output or
 * lowers the controls to make room for the unknown numbers. mIsPdfGen and mFromList carry what was
 * chosen at the click over to that later call. Until SetManager has been called, the buttons do
 * nothing.
 */
#include "customers/ui/pdfoutcontainer.h"

#include "cards/pdfwords.h"
#include "cards/ui/cardchoices.h"
#include "customers/ui/cngwinmanager.h"
#include "customers/cggenstrings.h"
#include "customers/overviewpdf.h"
#include "controls/spinwheel.h"
#include "controls/apptexts.h"
#include "base/custnolists.h"
#include "base/globals.h"
#include "controls/labels.h"
#include "controls/mrucombo.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Tops of the heading and the combo in the normal layout; the error layout
// puts both kErrorShift lower, clear of the error list.
constexpr int kHeadingTop = 162;
constexpr int kComboTop = 182;
constexpr int kErrorShift = 30;
// The button row, and where it goes in the error layout so that the lowered
// combo does not cover it.
constexpr int kButtonTop = 229;
// The lowered combo spans 212 to 236 (182 + 30, 24 high): a row at 229 would overlap it, one at
// 240 starts 4 pixels below.
constexpr int kButtonTopLowered = 240;

QLabel* TopLabel(QWidget* parent, const QString& text, const QRect& r, int px, bool bold = false) {
  QLabel* l = MakeLabel(parent, text, r, px, bold);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& r) {
  auto* b = new QPushButton(text, parent);
  b->setGeometry(r);
  // In a QDialog, Enter presses an auto-default button; with this off, Enter typed in the combo
  // starts nothing.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

PdfOutContainer::PdfOutContainer(QWidget* parent) : QWidget(parent) {
  resize(544, 251);
  setAttribute(Qt::WA_TranslucentBackground);
  mPdfGenBtn = MakeButton(this, CGGenStrings::PDF_OUT_GENERATE(), {394, kButtonTop, 150, 20});
  mCustNosHeadingLbl = TopLabel(this, CGGenStrings::PDF_OUT_CUSTOMER_NOS(), {0, 160, 301, 20}, 13);
  mErrorListLbl = TopLabel(this, CGGenStrings::ERR_PDF_OUT_NO_SUCH_NOS(), {0, 100, 544, 60}, 13);
  mErrorListLbl->setWordWrap(true);
  QPalette red = mErrorListLbl->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  mErrorListLbl->setPalette(red);
  mErrorListLbl->hide();
  mLabel2 = TopLabel(this, CGGenStrings::PDF_OUT_INTRO(), {0, 40, 544, 60}, 13);
  mLabel2->setWordWrap(true);
  mLabel1 = TopLabel(this, CGGenStrings::PDF_OUT_HEADLINE(), {0, 8, 544, 24}, 20, true);
  mPdfSpinWheel = new SpinWheel(this);
  mPdfSpinWheel->setGeometry(364, kButtonTop + 2, 16, 16);
  mPdfSpinWheel->hide();
  mExcelGenBtn = MakeButton(this, CGGenStrings::EXCEL_OUT_GENERATE(), {198, kButtonTop, 150, 20});
  mCustNosCombo = new MruCombo(this);
  mCustNosCombo->setGeometry(0, kComboTop, 544, 24);
  mCancelBtn = MakeButton(this, AppTexts::CLOSE_WINDOW(), {0, kButtonTop, 150, 20});

  setTabOrder(mPdfGenBtn, mExcelGenBtn);
  setTabOrder(mExcelGenBtn, mCustNosCombo);
  setTabOrder(mCustNosCombo, mCancelBtn);

  connect(mPdfGenBtn, &QPushButton::clicked, this, &PdfOutContainer::pdfGenBtn_Action);
  connect(mExcelGenBtn, &QPushButton::clicked, this, &PdfOutContainer::excelGenBtn_Action);
  connect(mCancelBtn, &QPushButton::clicked, this, &PdfOutContainer::cancelBtn_Action);
  ReposControls(QStringLiteral("up"), false);
}

// Qt sends this at every show. mOpened limits Init to the first, so later shows keep the layout
// and the entries as they are.
void PdfOutContainer::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!mOpened) {
    mOpened = true;
    Event_Open();
  }
}

void PdfOutContainer::Event_Open() { Init(); }

void PdfOutContainer::Init() {
  ReposControls(QStringLiteral("up"), false);
  mCustNosCombo->ReadAndSetEntries();
}

void PdfOutContainer::ReposControls(const QString& direction, bool showErrors) {
  const bool up = direction == QLatin1String("up");
  if (up)
    mErrorListLbl->hide();
  else
    mErrorListLbl->setVisible(showErrors);
  const int shift = up ? 0 : kErrorShift;
  mCustNosHeadingLbl->move(0, kHeadingTop + shift);
  mCustNosCombo->move(0, kComboTop + shift);
  const int buttons = up ? kButtonTop : kButtonTopLowered;
  for (QWidget* b : {static_cast<QWidget*>(mPdfGenBtn), static_cast<QWidget*>(mExcelGenBtn),
                     static_cast<QWidget*>(mCancelBtn)})
    b->move(b->x(), buttons);
  // The wheel is 16 high and the buttons 20, so 2 pixels down centres it in their row.
  mPdfSpinWheel->move(mPdfSpinWheel->x(), buttons + 2);
}

// The close button is left out on purpose of the lock: it stays usable while an exchange runs.
void PdfOutContainer::EnableGUI(bool enabled) {
  mCustNosCombo->setEnabled(enabled);
  mExcelGenBtn->setEnabled(enabled);
  mPdfGenBtn->setEnabled(enabled);
}

void PdfOutContainer::pdfGenBtn_Action() { Generate(true); }
void PdfOutContainer::excelGenBtn_Action() { Generate(false); }

void PdfOutContainer::cancelBtn_Action() {
  if (mMng) mMng->CnGWinClose();
}

void PdfOutContainer::Generate(bool pdf) {
  // A click during a running exchange must change nothing, because FinishGen still needs the two
  // flags of the click that started it.
  if (!mMng || mMng->Engine().IsBusy()) return;
  mIsPdfGen = pdf;
  bool fromList = false;
  QString value = mCustNosCombo->GetSelected(fromList).trimmed();
  mFromList = fromList;
  // The pair comes first in the pattern so that a Windows line end gives one comma, not two:
  // "12\r\n34" becomes "12,34".
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
  value.replace(lineEnds, QStringLiteral(","));
  mMng->Engine().SetCustNosCSV(PruneCsv(value));
  ReposControls(QStringLiteral("up"), false);
  mPdfSpinWheel->show();
  // Wheel and lock come before the request, so FinishGen undoes them last even if it is reached
  // from within that call.
  EnableGUI(false);
  mMng->CGDataConnectRequest(this);
}

void PdfOutContainer::FinishGen(bool ok) {
  mPdfSpinWheel->hide();
  EnableGUI(true);
  if (!mMng) return;
  const CGGenManager& fetched = mMng->Engine();
  // Only a typed, non-empty list without unknown numbers joins the recent values. This stands
  // before the test of ok, so a failed exchange does not by itself prevent it.
  if (!mFromList && fetched.BadNosCSV().isEmpty() && !fetched.CustNosCSV().trimmed().isEmpty())
    mCustNosCombo->AddEntry(fetched.CustNosCSV());
  if (!ok) return;
  // One unknown number stops the whole output, also for the customers that were found; the combo
  // is refilled from the engine's list so the user can correct it and try again.
  if (!fetched.BadNosCSV().isEmpty()) {
    mErrorListLbl->setText(CGGenStrings::ERR_PDF_OUT_NO_SUCH_NOS() + QLatin1Char(' ') + fetched.BadNosCSV());
    ReposControls(QStringLiteral("down"), true);
    mCustNosCombo->SetText(fetched.CustNosCSV());
    return;
  }
  if (mIsPdfGen) {
    if (fetched.CustRecs().empty()) {
      ErrMsgBox(PdfWords::ERR_NO_GALS());
      return;
    }
    WriteOverviewPdf(fetched.CustRecs(), fetched.GalRecs(), PdfSaveChooser(nullptr),
                     [](const QString& text) { ErrMsgBox(text); });
    return;
  }
  mMng->CreateExcel();
}

#include "customers/ui/pdfoutcontainer.h"

#include "cards/pdfwords.h"
#include "customers/ui/cngwinmanager.h"
#include "customers/cggenstrings.h"
#include "customers/overviewpdf.h"
#include "shell/controls/spinwheel.h"
#include "shell/controls/apptexts.h"
#include "base/custnolists.h"
#include "base/globals.h"
#include "shell/controls/labels.h"
#include "shell/controls/mrucombo.h"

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
constexpr int kButtonTopLowered = 240;

QLabel* TopLabel(QWidget* parent, const QString& text, const QRect& r, int px, bool bold = false) {
  QLabel* l = MakeLabel(parent, text, r, px, bold);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& r) {
  auto* b = new QPushButton(text, parent);
  b->setGeometry(r);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

PdfOutContainer::PdfOutContainer(QWidget* parent) : QWidget(parent) {
  resize(544, 251);
  setAttribute(Qt::WA_TranslucentBackground);
  pdfGenBtn = MakeButton(this, CGGenStrings::PDF_OUT_GENERATE(), {394, kButtonTop, 150, 20});
  custNosHeadingLbl = TopLabel(this, CGGenStrings::PDF_OUT_CUSTOMER_NOS(), {0, 160, 301, 20}, 13);
  errorListLbl = TopLabel(this, CGGenStrings::ERR_PDF_OUT_NO_SUCH_NOS(), {0, 100, 544, 60}, 13);
  errorListLbl->setWordWrap(true);
  QPalette red = errorListLbl->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  errorListLbl->setPalette(red);
  errorListLbl->hide();
  Label2 = TopLabel(this, CGGenStrings::PDF_OUT_INTRO(), {0, 40, 544, 60}, 13);
  Label2->setWordWrap(true);
  Label1 = TopLabel(this, CGGenStrings::PDF_OUT_HEADLINE(), {0, 8, 544, 24}, 20, true);
  pdfSpinWheel = new SpinWheel(this);
  pdfSpinWheel->setGeometry(364, kButtonTop + 2, 16, 16);
  pdfSpinWheel->hide();
  excelGenBtn = MakeButton(this, CGGenStrings::EXCEL_OUT_GENERATE(), {198, kButtonTop, 150, 20});
  custNosCombo = new MruCombo(this);
  custNosCombo->setGeometry(0, kComboTop, 544, 24);
  cancelBtn = MakeButton(this, AppTexts::CLOSE_WINDOW(), {0, kButtonTop, 150, 20});

  setTabOrder(pdfGenBtn, excelGenBtn);
  setTabOrder(excelGenBtn, custNosCombo);
  setTabOrder(custNosCombo, cancelBtn);

  connect(pdfGenBtn, &QPushButton::clicked, this, &PdfOutContainer::pdfGenBtn_Action);
  connect(excelGenBtn, &QPushButton::clicked, this, &PdfOutContainer::excelGenBtn_Action);
  connect(cancelBtn, &QPushButton::clicked, this, &PdfOutContainer::cancelBtn_Action);
  ReposControls(QStringLiteral("up"), false);
}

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
  custNosCombo->ReadAndSetEntries();
}

void PdfOutContainer::ReposControls(const QString& direction, bool showErrors) {
  const bool up = direction == QLatin1String("up");
  if (up)
    errorListLbl->hide();
  else
    errorListLbl->setVisible(showErrors);
  const int shift = up ? 0 : kErrorShift;
  custNosHeadingLbl->move(0, kHeadingTop + shift);
  custNosCombo->move(0, kComboTop + shift);
  const int buttons = up ? kButtonTop : kButtonTopLowered;
  for (QWidget* b : {static_cast<QWidget*>(pdfGenBtn), static_cast<QWidget*>(excelGenBtn),
                     static_cast<QWidget*>(cancelBtn)})
    b->move(b->x(), buttons);
  pdfSpinWheel->move(pdfSpinWheel->x(), buttons + 2);
}

void PdfOutContainer::EnableGUI(bool enabled) {
  custNosCombo->setEnabled(enabled);
  excelGenBtn->setEnabled(enabled);
  pdfGenBtn->setEnabled(enabled);
}

void PdfOutContainer::pdfGenBtn_Action() { Generate(true); }
void PdfOutContainer::excelGenBtn_Action() { Generate(false); }

void PdfOutContainer::cancelBtn_Action() {
  if (mMng) mMng->CnGWinClose();
}

void PdfOutContainer::Generate(bool pdf) {
  if (!mMng || mMng->IsBusy()) return;
  mIsPdfGen = pdf;
  bool fromList = false;
  QString value = custNosCombo->GetSelected(fromList).trimmed();
  mFromList = fromList;
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
  value.replace(lineEnds, QStringLiteral(","));
  mMng->mCustNosCSV = PruneCsv(value);
  ReposControls(QStringLiteral("up"), false);
  pdfSpinWheel->show();
  EnableGUI(false);
  mMng->CGDataConnectRequest(this);
}

void PdfOutContainer::FinishGen(bool ok) {
  pdfSpinWheel->hide();
  EnableGUI(true);
  if (!mMng) return;
  if (!mFromList && mMng->mBadNosCSV.isEmpty() && !mMng->mCustNosCSV.trimmed().isEmpty())
    custNosCombo->AddEntry(mMng->mCustNosCSV);
  if (!ok) return;
  if (!mMng->mBadNosCSV.isEmpty()) {
    errorListLbl->setText(CGGenStrings::ERR_PDF_OUT_NO_SUCH_NOS() + QLatin1Char(' ') + mMng->mBadNosCSV);
    ReposControls(QStringLiteral("down"), true);
    custNosCombo->SetText(mMng->mCustNosCSV);
    return;
  }
  if (mIsPdfGen) {
    if (mMng->mCustRecs.empty()) {
      ErrMsgBox(PdfWords::ERR_NO_GALS());
      return;
    }
    WriteOverviewPdf(mMng->mCustRecs, mMng->mGalRecs);
    return;
  }
  mMng->CreateExcel();
}

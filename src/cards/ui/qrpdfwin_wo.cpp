/*
 * Asks how many codes to make and with which card choices. The field starts at 1 but mCount at 0,
 * and mCount takes the entry only when genBtn_Action accepts it; a refused or too large entry
 * leaves the dialog open, the preferences unwritten and the focus in the field.
 */
#include "cards/ui/qrpdfwin_wo.h"

#include "cards/pdfwords.h"
#include "base/custnolists.h"
#include "base/globals.h"
#include "base/numbers.h"
#include "base/seams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>

CountEntry ReadCountEntry(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const FormCount c = ReadFormCount(text);
  if (c.negative) return {};  // "-1", "-0.5"
  // Exactly kMaxCustNos still passes.
  if (c.value > kMaxCustNos) return {CountEntry::TooMany, 0};
  return {CountEntry::Count, qMax(c.value, 0)};  // "-0" is 0
}

QrPdfWin_WO::QrPdfWin_WO(QWidget* parent)
    : QrPdfChoices(parent, 219, PdfWords::QRPDF_INTRO_WO(), 40, 106, 138) {
  mLabel2 = new QLabel(PdfWords::LABEL_COUNT(), this);
  mLabel2->setObjectName(QStringLiteral("Label2"));
  mLabel2->setGeometry(20, 73, 60, 20);
  mCountTxt = new QLineEdit(this);
  mCountTxt->setObjectName(QStringLiteral("countTxt"));
  mCountTxt->setGeometry(92, 72, 70, 22);
  QFont big = mCountTxt->font();
  big.setPointSize(13);
  mCountTxt->setFont(big);
  MakeButtons(178, 179);
  // Has to follow MakeButtons, or the buttons would stay behind when the other controls move down.
  FitIntro();
  setTabOrder(mCountTxt, cancelBtn());
  setTabOrder(cancelBtn(), genBtn());
  setTabOrder(genBtn(), dina4RB());
  setTabOrder(dina4RB(), bcardRB());
  setTabOrder(bcardRB(), framesCB());
  setTabOrder(framesCB(), onlyCodeCB());
  Event_Open();
}

void QrPdfWin_WO::Event_Open() {
  mCountTxt->setText(QStringLiteral("1"));
  mCount = 0;
  InitControls();
  mCountTxt->setFocus();
}

void QrPdfWin_WO::cancelBtn_Action() {
  mCount = 0;
  done(QDialog::Rejected);
}

void QrPdfWin_WO::genBtn_Action() {
  const CountEntry entry = ReadCountEntry(mCountTxt->text());
  if (entry.kind == CountEntry::Refused) {
    mCountTxt->setFocus();
    Seams::ui().beep();
    return;
  }
  if (entry.kind == CountEntry::TooMany) {
    ErrMsgBox(PdfWords::ERR_TOO_MANY_CODES());
    mCountTxt->setFocus();
    return;
  }
  // Zero is accepted too: the dialog closes as accepted and the reader of Count finds nothing to
  // print.
  mCount = entry.count;
  UpdateFromControls();
  done(QDialog::Accepted);
}

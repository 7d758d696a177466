/*
 * Asks for a number of codes and the card choices, and closes as accepted only when the typed
 * count can be read and is within the limit. ReadCountEntry judges the text; genBtn_Action either
 * stores the count and choices or keeps the dialog open with the focus back in the field.
 */
#include "cards/qrpdfwin_wo.h"

#include "cards/pdfwords.h"
#include "shell/custnolists.h"
#include "shell/globals.h"
#include "shell/seams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QRegularExpression>

CountEntry ReadCountEntry(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  // Every part is optional, so the match succeeds on any text: "12abc" gives the digits 12, "abc"
  // gives empty parts.
  static const QRegularExpression kLeading(QStringLiteral("^([+-]?)(\\d*)(\\.\\d*)?"));
  const QRegularExpressionMatch m = kLeading.match(t);
  const QString digits = m.captured(2);
  const QString fraction = m.captured(3).mid(1);
  if (digits.isEmpty() && fraction.isEmpty()) return {CountEntry::Count, 0};  // no leading number
  const bool negative = m.captured(1) == QLatin1String("-");
  // A minus sign counts only with a digit from 1 to 9 behind it, so "-0" is accepted as 0.
  const bool nonZero = QString(digits + fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
  if (negative && nonZero) return {};  // "-1", "-0.5"
  // Compared as digits, so no length of entry can overflow.
  QString whole = digits;
  while (whole.size() > 1 && whole.startsWith(QChar(u'0'))) whole.remove(0, 1);
  // Length is tested before conversion: "1234567" is too many without being converted, while
  // "0000012" has by now become "12".
  if (whole.size() > 6 || whole.toLongLong() > kMaxCustNos) return {CountEntry::TooMany, 0};
  return {CountEntry::Count, negative ? 0 : int32_t(whole.toLongLong())};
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
  // Runs after all controls are placed, because it moves only those that exist.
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
  mCount = entry.count;
  UpdateFromControls();
  done(QDialog::Accepted);
}

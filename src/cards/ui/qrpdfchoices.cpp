/*
 * Builds and runs the part common to the card dialogs: the choice controls, the two buttons and
 * the stored preferences. A derived constructor adds its own controls, then calls MakeButtons and
 * FitIntro, and reaches InitControls last through its Event_Open. The buttons and reject lead to
 * the derived class's actions; a generate action calls UpdateFromControls, which writes the
 * choices to the members and the preferences, while cancelling leaves both as they were.
 */
#include "cards/ui/qrpdfchoices.h"
#include "base/prefkeys.h"
#include "controls/centering.h"

#include "cards/pdfwords.h"
#include "base/globals.h"
#include "base/utilfuncs.h"
#include "validation/editwords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The order is shared: InitControls reads by index and UpdateFromControls pairs its values array
// with it.
const char* const kChoiceKeys[] = {PrefKey::kPrintBusinessCards, PrefKey::kPrintBcWithFrames, PrefKey::kPrintOnlyCodes};

// A preference that is empty or anything other than "yes", in whatever case, counts as no.
bool IsYes(const char* key) {
  return SysPref(QString::fromLatin1(key)).compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
}
}  // namespace

QrPdfChoices::QrPdfChoices(QWidget* parent, int height, const QString& intro, int introHeight, int radioTop,
                           int boxTop)
    : QDialog(parent) {
  setWindowTitle(PdfWords::QRPDF_TITLE());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(400, height);

  mLabel1 = new QLabel(intro, this);
  mLabel1->setObjectName(QStringLiteral("Label1"));
  mLabel1->setTextFormat(Qt::PlainText);
  mLabel1->setGeometry(20, 20, 360, introHeight);
  mLabel1->setWordWrap(true);
  mLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont big = mLabel1->font();
  big.setPointSize(13);
  mLabel1->setFont(big);

  mDina4RB = new QRadioButton(PdfWords::AS_DINA4(), this);
  mDina4RB->setObjectName(QStringLiteral("dina4RB"));
  mDina4RB->setGeometry(20, radioTop, 170, 20);
  mBcardRB = new QRadioButton(PdfWords::AS_BCARDS(), this);
  mBcardRB->setObjectName(QStringLiteral("bcardRB"));
  mBcardRB->setGeometry(210, radioTop, 170, 20);
  mKindGroup = new QButtonGroup(this);
  mKindGroup->addButton(mDina4RB);
  mKindGroup->addButton(mBcardRB);
  mOnlyCodeCB = new QCheckBox(PdfWords::ONLY_CODES(), this);
  mOnlyCodeCB->setObjectName(QStringLiteral("onlyCodeCB"));
  mOnlyCodeCB->setGeometry(20, boxTop, 178, 20);
  mFramesCB = new QCheckBox(PdfWords::WITH_FRAMES(), this);
  mFramesCB->setObjectName(QStringLiteral("framesCB"));
  mFramesCB->setGeometry(210, boxTop, 100, 20);

  // A selection made by InitControls runs the action as a click does.
  connect(mDina4RB, &QRadioButton::toggled, this, [this] { dina4RB_Action(); });
  connect(mBcardRB, &QRadioButton::toggled, this, [this] { bcardRB_Action(); });
}

void QrPdfChoices::MakeButtons(int cancelTop, int genTop) {
  mCancelBtn = new QPushButton(EditWords::CANCEL(), this);
  mCancelBtn->setObjectName(QStringLiteral("cancelBtn"));
  mCancelBtn->setGeometry(20, cancelTop, 120, 20);
  // Otherwise Enter would press cancel while that button has the focus; this way it goes to
  // generate.
  mCancelBtn->setAutoDefault(false);
  mGenBtn = new QPushButton(EditWords::GENERATE(), this);
  mGenBtn->setObjectName(QStringLiteral("genBtn"));
  mGenBtn->setGeometry(260, genTop, 120, 20);
  mGenBtn->setDefault(true);
  connect(mCancelBtn, &QPushButton::clicked, this, [this] { cancelBtn_Action(); });
  connect(mGenBtn, &QPushButton::clicked, this, [this] { genBtn_Action(); });
}

void QrPdfChoices::FitIntro() {
  const int grow = mLabel1->heightForWidth(mLabel1->width()) - mLabel1->height();
  if (grow <= 0) return;
  // Taken before the resize: a label at 20 and 40 high ends at 59, so controls at 60 or lower
  // move. If the text needs 57, they and the dialog's height shift by 17, say from 219 to 236.
  const int below = mLabel1->geometry().bottom();
  mLabel1->resize(mLabel1->width(), mLabel1->height() + grow);
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != mLabel1 && w->y() > below) w->move(w->x(), w->y() + grow);
  setFixedSize(width(), height() + grow);
}

// The cancel action must end with done, not reject, or the two would call each other without end.
void QrPdfChoices::reject() { cancelBtn_Action(); }

void QrPdfChoices::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CenterAboveWindow1(this);
}

// The toggled signal comes from the button going off as well, so only the one now checked sets the
// frames box.
void QrPdfChoices::dina4RB_Action() {
  if (mDina4RB->isChecked()) mFramesCB->setEnabled(false);
}

void QrPdfChoices::bcardRB_Action() {
  if (mBcardRB->isChecked()) mFramesCB->setEnabled(true);
}

void QrPdfChoices::InitControls() {
  mGenBCards = IsYes(kChoiceKeys[0]);
  mWithFrames = IsYes(kChoiceKeys[1]);
  mPrintOnlyCodes = IsYes(kChoiceKeys[2]);
  (mGenBCards ? mBcardRB : mDina4RB)->setChecked(true);
  // The actions run on changes only; make the frames box follow the choice in any case.
  mFramesCB->setEnabled(mGenBCards);
  // A disabled box still takes the check, so the remembered frames choice survives a run of A4
  // pages.
  mFramesCB->setChecked(mWithFrames);
  mOnlyCodeCB->setChecked(mPrintOnlyCodes);
}

void QrPdfChoices::UpdateFromControls() {
  mGenBCards = mBcardRB->isChecked();
  mWithFrames = mFramesCB->isChecked();  // also while disabled
  mPrintOnlyCodes = mOnlyCodeCB->isChecked();
  const bool values[] = {mGenBCards, mWithFrames, mPrintOnlyCodes};
  for (int i = 0; i < 3; ++i)
    SetSysPref(QString::fromLatin1(kChoiceKeys[i]), values[i] ? QStringLiteral("yes") : QStringLiteral("no"));
}

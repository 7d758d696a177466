/*
 * Lays out a small dialog by absolute coordinates and lets its check box switch logging. The
 * constructor creates the widgets first, then runs Event_Open, which fills in the version and the
 * current logging state and so needs them to exist. A click on the check box reaches both the
 * preference dictionary and the running program; OK only closes the dialog.
 */
#include "shell/aboutwin.h"
#include "base/prefkeys.h"
#include "controls/centering.h"

#include "base/generalwords.h"
#include "base/globals.h"
#include "controls/pictures.h"
#include "base/utilfuncs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

AboutWin::AboutWin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GeneralWords::ABOUT());
  // The child positions rely on this size: the OK button ends at 154 + 80 = 234 and 143 + 20 =
  // 163, leaving 20 pixels to the right and below.
  setFixedSize(254, 183);
  // CustomizeWindowHint drops the default title bar hints, so with only the title asked for there
  // is no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  mLabel1 = new QLabel(QStringLiteral("\u00A9 Tessmark. Made for school and event photographers."), this);
  mLabel1->setGeometry(20, 94, 214, 37);
  mLabel1->setWordWrap(true);

  mLabel2 = new QLabel(QStringLiteral("Fennick"), this);
  mLabel2->setGeometry(64, 22, 100, 30);
  QFont big = mLabel2->font();
  big.setBold(true);
  big.setPixelSize(20);
  mLabel2->setFont(big);

  mVersionLbl = new QLabel(this);
  mVersionLbl->setGeometry(20, 62, 100, 20);

  mLoggingCB = new QCheckBox(QStringLiteral("logging"), this);
  mLoggingCB->setGeometry(20, 143, 87, 20);

  mPushButton1 = new QPushButton(QStringLiteral("OK"), this);
  mPushButton1->setGeometry(154, 143, 80, 20);
  mPushButton1->setDefault(true);
  mPushButton1->setAutoDefault(true);

  auto* canvas = new QLabel(this);
  canvas->setGeometry(20, 20, 32, 32);
  canvas->setScaledContents(true);
  const QPixmap pic = Pictures::intofolders();
  if (!pic.isNull()) canvas->setPixmap(pic);
  mCanvas1 = canvas;

  setTabOrder(mLabel1, mLabel2);
  setTabOrder(mPushButton1, mLoggingCB);

  Event_Open();
  connect(mPushButton1, &QPushButton::clicked, this, &AboutWin::PushButton1_Action);
  // Only a change by the user switches logging; setting the initial state does not.
  connect(mLoggingCB, &QCheckBox::clicked, this, &AboutWin::loggingCB_Action);
}

void AboutWin::Event_Open() {
  mVersionLbl->setText(QStringLiteral("Version ") + QStringLiteral(FENNICK_VERSION));
  CenterAboveWindow1(this);
  mLoggingCB->setChecked(LoggingEnabled());
}

void AboutWin::PushButton1_Action() { accept(); }

void AboutWin::loggingCB_Action() {
  const bool on = mLoggingCB->isChecked();
  // Written into the dictionary only: the file follows when the application closes.
  if (gPrefsDict) SetSysPref(PrefKey::kLogging, on ? QStringLiteral("yes") : QStringLiteral("no"));
  // Takes effect at once, even without a preference dictionary.
  SetLoggingEnabled(on);
}

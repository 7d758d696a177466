/*
 * Builds a small fixed-size dialog over the update engine's version, setting and immediate check.
 * The constructor creates and connects the controls, then calls Event_Open() to fill in the
 * running version and the current setting. A change of the check box goes to the engine at once
 * through a static call, so it works without an engine object; only the immediate check needs
 * mUpdater.
 */
#include "update/ui/updctlwin.h"
#include "controls/centering.h"

#include "base/generalwords.h"
#include "update/updaterengine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

UpdCtlWin::UpdCtlWin(UpdaterEngine* updater, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mUpdater(updater) {
  setWindowTitle(GeneralWords::CHECK_FOR_UPDATES());
  setFixedSize(413, 176);
  setSizeGripEnabled(false);
  // Created in this order, which is also the order of the Tab key.
  mPushButton1 = new QPushButton(GeneralWords::CHECK_UPD_NOW(), this);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
  // one.
  mPushButton1->setAutoDefault(false);
  mPushButton1->setDefault(false);
  mLabel1 = new QLabel(GeneralWords::CHECK_MANUAL(), this);
  mAutoCB = new QCheckBox(GeneralWords::CHECK_AUTO(), this);
  mCancelBtn = new QPushButton(GeneralWords::CANCEL(), this);
  mCancelBtn->setAutoDefault(false);
  mCurrVsLbl = new QLabel(GeneralWords::CURR_VERS(), this);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(20, 16, 20, 16);
  grid->addWidget(mCurrVsLbl, 0, 0, 1, 2);
  grid->addWidget(mLabel1, 1, 0);
  grid->addWidget(mPushButton1, 1, 1, Qt::AlignRight);
  grid->addWidget(mAutoCB, 2, 0, 1, 2);
  grid->addWidget(mCancelBtn, 3, 1, Qt::AlignRight);
  grid->setColumnStretch(0, 1);

  connect(mPushButton1, &QPushButton::clicked, this, &UpdCtlWin::PushButton1_Action);
  connect(mAutoCB, &QCheckBox::toggled, this, &UpdCtlWin::autoCB_Action);
  connect(mCancelBtn, &QPushButton::clicked, this, &UpdCtlWin::cancelBtn_Action);
  Event_Open();
}

void UpdCtlWin::Event_Open() {
  mCurrVsLbl->setText(GeneralWords::CURR_VERS() + QStringLiteral(" ") + UpdaterEngine::ShortVersion());
  // setChecked() emits toggled when the state changes, and that signal is already connected:
  // without the flag, autoCB_Action() would write the value just read back to the engine.
  mIgnoreCheckBox = true;
  mAutoCB->setChecked(UpdaterEngine::automaticallyCheckForUpdates());
  CenterAboveWindow1(this);
  mIgnoreCheckBox = false;
}

void UpdCtlWin::PushButton1_Action() {
  if (mUpdater) mUpdater->CheckForUpdates();
  accept();
}

void UpdCtlWin::autoCB_Action() {
  if (mIgnoreCheckBox) return;
  UpdaterEngine::SetAutomaticallyCheckForUpdates(mAutoCB->isChecked());
}

// The switch stays as set: cancel only closes.
void UpdCtlWin::cancelBtn_Action() { reject(); }

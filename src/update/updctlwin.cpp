/*
 * Builds the update dialog and passes its actions on to the updater engine. The engine is looked
 * up anew through Updater() for each use, and without one the window still opens and its controls
 * simply reach nothing. "Check now" and cancel close the dialog, while the checkbox acts at once
 * and leaves it open.
 */
#include "update/updctlwin.h"

#include "shell/app.h"
#include "shell/generalwords.h"
#include "shell/utilfuncs.h"
#include "update/updaterengine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UpdCtlWin::UpdCtlWin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GeneralWords::CHECK_FOR_UPDATES());
  setFixedSize(413, 176);
  auto* lay = new QVBoxLayout(this);
  versionLbl = new QLabel(GeneralWords::CURR_VERS() + QStringLiteral(" ") +
                              QStringLiteral(FENNICK_VERSION),
                          this);
  lay->addWidget(versionLbl);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(GeneralWords::CHECK_MANUAL(), this));
  auto* checkNowBtn = new QPushButton(GeneralWords::CHECK_UPD_NOW(), this);
  row->addWidget(checkNowBtn);
  lay->addLayout(row);
  autoCB = new QCheckBox(GeneralWords::CHECK_AUTO(), this);
  lay->addWidget(autoCB);
  auto* cancelBtn = new QPushButton(GeneralWords::CANCEL(), this);
  lay->addWidget(cancelBtn, 0, Qt::AlignRight);

  // Set before toggled is connected, so showing the stored choice does not write it back to the
  // engine.
  if (UpdaterEngine* upd = Updater()) autoCB->setChecked(upd->AutomaticChecks());
  connect(checkNowBtn, &QPushButton::clicked, this, &UpdCtlWin::checkNowBtn_Action);
  connect(autoCB, &QCheckBox::toggled, this, &UpdCtlWin::autoCB_Action);
  connect(cancelBtn, &QPushButton::clicked, this, &UpdCtlWin::cancelBtn_Action);
  CenterAboveWindow1(this);
}

UpdaterEngine* UpdCtlWin::Updater() const {
  App* app = App::instance();
  return app ? app->mUpdater.get() : nullptr;
}

void UpdCtlWin::checkNowBtn_Action() {
  if (UpdaterEngine* upd = Updater()) upd->CheckNow();
  accept();
}

void UpdCtlWin::autoCB_Action(bool on) {
  if (UpdaterEngine* upd = Updater()) upd->SetAutomaticChecks(on);
}

// Cancel does not undo the checkbox: autoCB_Action has already handed each toggle to the engine.
void UpdCtlWin::cancelBtn_Action() { reject(); }

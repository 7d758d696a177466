#include "prefswindow/prefswin.h"

#include "shell/app.h"
#include "shell/generalwords.h"
#include "shell/sysprefshdl.h"
#include "shell/window1.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

PrefsWin::PrefsWin(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(GeneralWords::PREFERENCES());
  resize(600, 400);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("The preferences cannot be edited here yet."), this));
}

void PrefsWin::closeEvent(QCloseEvent* e) {
  App* app = App::instance();
  // While the program quits, its closing write stores the preferences once.
  if (app && app->mSysPrefsHdl && !app->IsQuitting()) app->mSysPrefsHdl->WritePrefs();
  if (app && app->mWindow1 && app->mWindow1->mPrefsWin == this) app->mWindow1->mPrefsWin = nullptr;
  e->accept();
}

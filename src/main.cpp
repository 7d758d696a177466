/*
 * Installs the Qt dialogs before App is built and opened, then runs the event loop.
 */
#include "shell/app.h"
#include "shell/qtseams.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fennick"));
  QApplication::setApplicationVersion(QStringLiteral(FENNICK_VERSION));
  Seams::InstallQtUi();
  App app;
  app.Event_Open();
  return QApplication::exec();
}

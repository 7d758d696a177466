#include "shell/app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fennick"));
  QApplication::setApplicationVersion(QStringLiteral(FENNICK_VERSION));
  App app;
  // However the event loop ends, the windows store their bounds first and the
  // preferences are written once.
  QObject::connect(&qapp, &QCoreApplication::aboutToQuit, &app, [&app] {
    app.PrepareQuit();
    app.Event_Close();
  });
  app.Event_Open();
  return QApplication::exec();
}

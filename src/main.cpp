#include "shell/app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fennick"));
  QApplication::setApplicationVersion(QStringLiteral(FENNICK_VERSION));
  App app;
  app.Event_Open();
  return QApplication::exec();
}

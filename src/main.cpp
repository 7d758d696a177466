#include "shell/app.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fennick"));
  App app;
  QLabel placeholder(QStringLiteral("Fennick"));
  placeholder.setWindowTitle(QStringLiteral("Fennick"));
  placeholder.resize(600, 400);
  placeholder.show();
  return QApplication::exec();
}

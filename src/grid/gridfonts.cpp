#include "grid/gridfonts.h"

#include "shell/globals.h"
#include "shell/utilfuncs.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cmath>

QFont GridSystemFont(int pixelSize) {
  // The font the shared font-height measurement uses, so cell heights fit the names drawn.
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPixelSize(pixelSize > 0 ? pixelSize : 1);
  return f;
}

QFont GridSmallSystemFont(int pixelSize) { return GridSystemFont(pixelSize); }

int32_t GridSmallFontHeight() {
  // One measurement serves the whole program: the shared one, made here on the
  // UI thread when no paint has made it yet. Records are created on the UI
  // thread, so every cell gets its height from that same number.
  if (gSmallSFontHeight < 0 && QCoreApplication::instance() &&
      QThread::currentThread() == QCoreApplication::instance()->thread()) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter g(&scratch);
    SetSystemFontHeights(g);
  }
  return gSmallSFontHeight;
}

double GridPrefNumber(const char* key) { return Val(SysPref(QString::fromLatin1(key))); }

int32_t GridPrefInt(const char* key) { return static_cast<int32_t>(std::trunc(GridPrefNumber(key))); }

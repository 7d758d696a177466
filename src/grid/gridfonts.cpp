#include "grid/gridfonts.h"

#include "shell/globals.h"
#include "shell/utilfuncs.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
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
  if (gSmallSFontHeight < 0 && QCoreApplication::instance() &&
      QThread::currentThread() == QCoreApplication::instance()->thread()) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter g(&scratch);
    SetSystemFontHeights(g);
  }
  if (gSmallSFontHeight >= 0) return gSmallSFontHeight;
  // Not measured yet and not on the UI thread: the same font's line height.
  return QFontMetrics(GridSmallSystemFont(GridPrefInt("small_sfont_size"))).height();
}

double GridPrefNumber(const char* key) { return Val(SysPref(QString::fromLatin1(key))); }

int32_t GridPrefInt(const char* key) { return static_cast<int32_t>(std::trunc(GridPrefNumber(key))); }

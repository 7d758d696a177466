#include "grid/gridfonts.h"

#include "base/utilfuncs.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QThread>

QFont GridSystemFont(int pixelSize) {
  // The font the shared font-height measurement uses, so cell heights fit the names drawn.
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPixelSize(pixelSize > 0 ? pixelSize : 1);
  return f;
}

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

void DrawCentredNote(QPainter& g, int32_t w, int32_t h, const QString& text) {
  g.save();
  QFont f = g.font();
  f.setPixelSize(16);
  g.setFont(f);
  g.setPen(QColor(0x80, 0x80, 0x80));
  const int tw = g.fontMetrics().horizontalAdvance(text);
  g.drawText(QPoint((w - tw) / 2, h / 2), text);
  g.restore();
}

/*
 * Draws twelve spokes whose shading moves one spoke further at each timer tick; the timer runs
 * only between show and hide events.
 */
#include "controls/spinwheel.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kSpokes = 12;
}

SpinWheel::SpinWheel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Twelve steps of 80 ms make a turn of 960 ms.
  mTimer.setInterval(80);
  connect(&mTimer, &QTimer::timeout, this, [this] {
    mStep = (mStep + 1) % kSpokes;
    update();
  });
}

void SpinWheel::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  mTimer.start();
}

void SpinWheel::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  mTimer.stop();
}

void SpinWheel::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setRenderHint(QPainter::Antialiasing);
  const double r = std::min(width(), height()) / 2.0;
  g.translate(width() / 2.0, height() / 2.0);
  // The alpha climbs from 40 at spoke mStep to 40 + 11 * 215 / 11 = 255 at the spoke just before
  // it.
  for (int i = 0; i < kSpokes; ++i) {
    QColor c(0x50, 0x50, 0x50);
    // The spoke at the current step is darkest; the ones behind it fade.
    c.setAlpha(40 + ((i - mStep + kSpokes) % kSpokes) * 215 / (kSpokes - 1));
    g.save();
    g.rotate(i * 360.0 / kSpokes);
    g.setPen(QPen(c, std::max(1.5, r / 4.5), Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
    g.restore();
  }
}

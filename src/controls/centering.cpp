/*
 * Works out where a window goes over the registered anchor window and moves it there.
 */
#include "controls/centering.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
// Turns null by itself when the anchor is destroyed; CenterAboveWindow1 then falls back to the
// screen area.
QPointer<QWidget> gAnchor;
}  // namespace

void SetCenteringAnchor(QWidget* mainWindow) { gAnchor = mainWindow; }
QWidget* CenteringAnchor() { return gAnchor.data(); }

QPoint CenterAboveRect(const QRect& main, const QSize& w, const QSize& avail) {
  // A 400x300 window over an 800x600 one at (100,100) gets left 100 + 200 = 300 and top 100 + 150
  // = 250, which the last test cuts to 200.
  int left = int(std::trunc(main.x() + (main.width() - w.width()) / 2.0));
  int top = int(std::trunc(main.y() + (main.height() - w.height()) / 2.0));
  if (left < 0) left = 0;
  if (top < 20) top = 20;
  if (avail.width() < left + w.width()) left = 0;
  if (avail.height() < top + w.height()) top = 20;
  if (top > 200) top = 200;
  return {left, top};
}

void CenterAboveWindow1(QWidget* w) {
  if (!w) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize avail = screen ? screen->availableGeometry().size() : QSize(1024, 768);
  const QRect main = gAnchor ? gAnchor->geometry() : QRect(QPoint(0, 0), avail);
  w->move(CenterAboveRect(main, w->size(), avail));
}


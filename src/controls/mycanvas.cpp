/*
 * Repaints the whole canvas on request; an erase asked for stays pending through later calls until
 * paintEvent has filled the background.
 */
#include "controls/mycanvas.h"

#include <QPainter>

MyCanvas::MyCanvas(QWidget* parent) : QWidget(parent) { Event_Open(); }

void MyCanvas::MyInvalidate(bool erase) {
  mErase = mErase || erase;
  update();
}

void MyCanvas::paintEvent(QPaintEvent* e) {
  Q_UNUSED(e);
  QPainter g(this);
  if (mErase) {
    g.fillRect(rect(), palette().brush(backgroundRole()));
    mErase = false;
  }
  Paint(g);
}

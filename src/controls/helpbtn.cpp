#include "controls/helpbtn.h"

#include <QGuiApplication>
#include <QMouseEvent>

helpBtn::helpBtn(QWidget* parent) : QLabel(parent) {}

helpBtn::~helpBtn() {
  // A button that goes while the pointer is over it gives the arrow back.
  if (mCursorSet) Event_MouseExit();
}

void helpBtn::Event_MouseEnter() {
  // The cursor is the application's, not only this control's.
  if (mCursorSet) {
    QGuiApplication::changeOverrideCursor(Qt::OpenHandCursor);
    return;
  }
  QGuiApplication::setOverrideCursor(Qt::OpenHandCursor);
  mCursorSet = true;
}

void helpBtn::Event_MouseExit() {
  if (!mCursorSet) return;
  QGuiApplication::restoreOverrideCursor();
  mCursorSet = false;
  // Whatever another part had set before, the pointer leaves as the arrow.
  if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
}

void helpBtn::enterEvent(QEnterEvent* e) {
  QLabel::enterEvent(e);
  Event_MouseEnter();
}

void helpBtn::leaveEvent(QEvent* e) {
  QLabel::leaveEvent(e);
  Event_MouseExit();
}

void helpBtn::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

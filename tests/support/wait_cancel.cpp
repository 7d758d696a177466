/*
 * Finds the visible wait window among the application's widgets and clicks its Cancel button from
 * a polling timer.
 */
#include "support/wait_cancel.h"

#include "validation/ui/waitrpcwin.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

WaitRPCWin* OpenWaitWin() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* wait = qobject_cast<WaitRPCWin*>(w); wait && wait->isVisible()) return wait;
  return nullptr;
}

CancelWaitWhen::CancelWaitWhen(std::function<bool()> ready) : mReady(std::move(ready)) {
  // Looked at on every turn of the event loop that the wait runs.
  mPoll.setInterval(5);
  connect(&mPoll, &QTimer::timeout, this, [this] {
    WaitRPCWin* win = OpenWaitWin();
    if (!win || !mReady()) return;
    // Stopped before the click, whose handlers may run the event loop again, so that no further
    // timeout clicks a second time.
    mPoll.stop();
    clicked = true;
    QTest::mouseClick(win->cancelBtn(), Qt::LeftButton);
  });
  mPoll.start();
}

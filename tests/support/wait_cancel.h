#pragma once
// Gives up the please-wait window of a validation-handler request as a
// photographer would: its Cancel button is clicked from inside the wait.

#include <QObject>
#include <QTimer>

#include <functional>

class WaitRPCWin;

// The please-wait window on the screen, if any.
WaitRPCWin* OpenWaitWin();

// From the moment it is made until it has clicked once: clicks the Cancel
// button of the please-wait window as soon as one is open and ready() holds.
class CancelWaitWhen : public QObject {
public:
  explicit CancelWaitWhen(std::function<bool()> ready);
  bool clicked = false;

private:
  std::function<bool()> mReady;
  QTimer mPoll;
};

#pragma once
// The modal please-wait window of a gallery-server request. It starts the
// request 300 ms after it opens; the request's end closes it, telling it the
// outcome first (Finish). Its Cancel button ends the wait at once as a failed
// request: the request is dropped (or never sent), so that nothing of a late
// reply reaches anybody. Callers use CallUnderWaitWin for a request of the
// gallery client, RunUnderWaitWin for anything else.

#include "server/galleryclient.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class SpinWheel;

class WaitRPCWin : public QDialog {
  Q_OBJECT
public:
  static constexpr int kWidth = 336;
  static constexpr int kHeight = 112;

  // start sends the request; cancel drops it, also before it was sent.
  WaitRPCWin(std::function<void()> start, std::function<void()> cancel, QWidget* parent = nullptr);

  QLabel* introLbl() const { return mIntroLbl; }
  SpinWheel* theWheel() const { return mWheel; }
  QPushButton* cancelBtn() const { return mCancelBtn; }

  void DelayedFunc();
  void SetSuccess(bool value) { succsess = value; }
  bool Succeeded() const { return succsess; }
  // Runs from the first show until the request starts.
  QTimer* delayTimer() const { return mTimer; }
  // Sets the outcome and closes the window: the modal show returns. A note
  // is shown once the window is gone, over the window it belonged to: in the
  // error box when the request failed, else in a plain box.
  void Finish(bool ok, const QString& note = QString());
  // The photographer gives up waiting: no box, the wait ends without success.
  void cancelBtn_Action();

public slots:
  // Neither Escape nor the window manager ends the wait: only the Cancel
  // button, which also drops the request, or the end of the request.
  void reject() override {}

protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  std::function<void()> mStart;
  std::function<void()> mCancel;
  bool succsess = false;
  QTimer* mTimer = nullptr;
  QLabel* mIntroLbl = nullptr;
  SpinWheel* mWheel = nullptr;
  QPushButton* mCancelBtn = nullptr;
  bool mOpened = false;
};

// What ends a wait: the outcome and the note to show (an error box when the
// request failed, else a plain box; none when empty).
using WaitEnd = std::function<void(bool ok, const QString& note)>;
// Shows the please-wait window of a request (parent: the window it belongs
// to; none: the main window) and returns its outcome once the request has
// ended or the photographer gave it up. start sends the request and has end
// called once its outcome is known; cancel, called when the photographer gives
// up, drops it, and end is then never called.
bool RunUnderWaitWin(const std::function<void(WaitEnd end)>& start, const std::function<void()>& cancel,
                     QWidget* parent = nullptr);

// What became of a request under the please-wait window.
enum class WaitOutcome { Done, Failed, GivenUp };

// One request of a gallery client of its own under the please-wait window
// (parent as for RunUnderWaitWin). send starts it on the client with the
// callback given; a failure is shown in the error box. took gets the value of
// a request that succeeded and returns the note to show then (none when
// empty). Given up by the photographer, the request is dropped and took is
// never called.
template <typename T>
WaitOutcome CallUnderWaitWin(const std::function<void(GalleryClient&, GalleryClient::Done<T>)>& send,
                             const std::function<QString(const T&)>& took, QWidget* parent = nullptr) {
  GalleryClient client;
  bool gaveUp = false;
  const bool done = RunUnderWaitWin(
      [&](const WaitEnd& end) {
        send(client, [&took, end](const ServerResult<T>& r) {
          if (!r) {
            end(false, r.error().Text());
            return;
          }
          end(true, took(r.value()));
        });
      },
      [&] {
        gaveUp = true;
        client.Cancel();
      },
      parent);
  if (gaveUp) return WaitOutcome::GivenUp;
  return done ? WaitOutcome::Done : WaitOutcome::Failed;
}

#pragma once
// The modal please-wait window of a validation-handler request. It starts the
// handler's request 300 ms after it opens; only the handler ends it, telling
// it the outcome first (Finish). Callers use QrCodeHdl::RunUnderWaitWin.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;
class QrCodeHdl;

class WaitRPCWin : public QDialog {
  Q_OBJECT
public:
  WaitRPCWin(QrCodeHdl* handler, const QString& commType, QWidget* parent = nullptr);

  QLabel* introLbl() const { return mIntroLbl; }
  QProgressBar* theWheel() const { return mWheel; }

  void DelayedFunc();
  void SetSuccess(bool value) { succsess = value; }
  // Sets the outcome and closes the window: the modal show returns.
  void Finish(bool ok);

  QrCodeHdl* mQrCodeHdl = nullptr;
  bool succsess = false;
  QString mType;
  QTimer* mTimer = nullptr;

public slots:
  // Neither Escape nor the window manager may end the wait: the request would
  // go on with nobody waiting for it.
  void reject() override {}

protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  QLabel* mIntroLbl = nullptr;
  QProgressBar* mWheel = nullptr;
  bool mOpened = false;
};

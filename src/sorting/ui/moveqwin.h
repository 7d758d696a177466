#pragma once
// The question before a sort: do the QR-card images go into the hot folder
// too? The answer comes from one of the two buttons only: neither is the
// default or the cancel button, Return and Escape do nothing and the window
// has no close button.

#include <QDialog>

class QLabel;
class QPushButton;

class MoveQWin : public QDialog {
  Q_OBJECT
public:
  explicit MoveQWin(QWidget* parent = nullptr);
  // Asks the question (modally, through the seams); true for "yes".
  static bool Ask();

  void noBtn_Action();
  void yesBtn_Action();

  // True when the user answered "yes".
  bool QrToo() const { return mQrToo; }

  QLabel* Label1() const { return mLabel1; }
  QPushButton* noBtn() const { return mNoBtn; }
  QPushButton* yesBtn() const { return mYesBtn; }

  static constexpr int kWidth = 363;
  static constexpr int kHeight = 112;

public slots:
  // Escape lands here: no answer, so nothing happens.
  void reject() override {}

protected:
  virtual void Event_Open();
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void Answer(bool qrToo);
  bool mQrToo = false;
  bool mAnswered = false;
  QLabel* mLabel1 = nullptr;
  QPushButton* mNoBtn = nullptr;
  QPushButton* mYesBtn = nullptr;
};

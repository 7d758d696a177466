#pragma once
// The help window: one at a time, showing a help text that its caller sets.
// Take it from instance(), set the text of helpWinTxt and show it modally; OK
// closes it, and the next instance() makes a new one.

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class helpWin : public QDialog {
  Q_OBJECT
public:
  // The open help window, or a new one when none is open.
  static helpWin* instance();

  QPushButton* PushButton1() const { return mPushButton1; }
  QTextEdit* helpWinTxt() const { return mHelpWinTxt; }
  QLabel* Label1() const { return mLabel1; }

  void PushButton1_Action();

private:
  explicit helpWin(QWidget* parent);
  QPushButton* mPushButton1 = nullptr;
  QTextEdit* mHelpWinTxt = nullptr;
  QLabel* mLabel1 = nullptr;
};

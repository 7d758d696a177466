#pragma once
// The About box: the program's picture, name, version and credit line, and
// the switch that turns logging on or off at once.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class AboutWin : public QDialog {
  Q_OBJECT
public:
  explicit AboutWin(QWidget* parent = nullptr);

  QLabel* Label1() const { return mLabel1; }
  QLabel* Label2() const { return mLabel2; }
  QLabel* versionLbl() const { return mVersionLbl; }
  QPushButton* PushButton1() const { return mPushButton1; }
  QCheckBox* loggingCB() const { return mLoggingCB; }
  QWidget* Canvas1() const { return mCanvas1; }

  void PushButton1_Action();
  void loggingCB_Action();
  void Event_Open();

private:
  QLabel* mLabel1 = nullptr;
  QLabel* mLabel2 = nullptr;
  QLabel* mVersionLbl = nullptr;
  QPushButton* mPushButton1 = nullptr;
  QCheckBox* mLoggingCB = nullptr;
  QWidget* mCanvas1 = nullptr;
};

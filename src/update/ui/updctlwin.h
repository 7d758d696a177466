#pragma once
// The check-for-updates dialog behind "UpdateMItem": the running version, a
// button that checks at once, and the switch for the automatic check at start.
// The check and the switch belong to the update engine, which the caller
// hands over (none: check now only closes).

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class UpdaterEngine;

class UpdCtlWin : public QDialog {
  Q_OBJECT
public:
  explicit UpdCtlWin(UpdaterEngine* updater = nullptr, QWidget* parent = nullptr);

  void Event_Open();
  void PushButton1_Action();
  void autoCB_Action();
  void cancelBtn_Action();

  // The controls.
  QPushButton* PushButton1() const { return mPushButton1; }
  QLabel* Label1() const { return mLabel1; }
  QCheckBox* autoCB() const { return mAutoCB; }
  QPushButton* cancelBtn() const { return mCancelBtn; }
  QLabel* currVsLbl() const { return mCurrVsLbl; }

private:
  UpdaterEngine* mUpdater = nullptr;
  QPushButton* mPushButton1 = nullptr;
  QLabel* mLabel1 = nullptr;
  QCheckBox* mAutoCB = nullptr;
  QPushButton* mCancelBtn = nullptr;
  QLabel* mCurrVsLbl = nullptr;
  // True while the dialog sets its check box itself.
  bool mIgnoreCheckBox = false;
};

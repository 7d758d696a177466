#pragma once
// The check-for-updates dialog behind "UpdateMItem": the running version, a
// button that checks at once, and the switch for the automatic check at start.
// The check and the switch belong to the update engine.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class UpdaterEngine;

class UpdCtlWin : public QDialog {
  Q_OBJECT
public:
  explicit UpdCtlWin(QWidget* parent = nullptr);

  void Event_Open();
  void PushButton1_Action();
  void autoCB_Action();
  void cancelBtn_Action();

  QPushButton* PushButton1 = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* autoCB = nullptr;
  QPushButton* cancelBtn = nullptr;
  QLabel* currVsLbl = nullptr;
  // True while the dialog sets its check box itself.
  bool mIgnoreCheckBox = false;

private:
  UpdaterEngine* Updater() const;
};

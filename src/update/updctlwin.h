#pragma once
// The check-for-updates dialog: the current version, the automatic-check
// switch and a button that checks at once.

#include <QDialog>

class QCheckBox;
class QLabel;
class UpdaterEngine;

class UpdCtlWin : public QDialog {
  Q_OBJECT
public:
  explicit UpdCtlWin(QWidget* parent = nullptr);

  void checkNowBtn_Action();
  void autoCB_Action(bool on);
  void cancelBtn_Action();

  QLabel* versionLbl = nullptr;
  QCheckBox* autoCB = nullptr;

private:
  UpdaterEngine* Updater() const;
};

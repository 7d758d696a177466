#pragma once
// The creation tab: how many groups (customers) to create on the gallery
// server, their name prefix, galleries per group, the application text and
// the two password choices. The values live in the manager.

#include <QWidget>

class CnGWinManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpinWheel;
class helpBtn;

class CGCreateContainer : public QWidget {
  Q_OBJECT
public:
  explicit CGCreateContainer(QWidget* parent = nullptr);

  void helpHeadlineBtn_MouseDown();
  void helpGroupGalBtn_MouseDown();
  void helpAppIDBtn_MouseDown();
  void cgCreateBtn_Action();
  void cgGenPasswords_Action();
  void cancelBtn_Action();
  void Init();
  void SetManager(CnGWinManager* mng) { mMng = mng; }
  void MyInvalidate(bool erase);
  void FinishCreate(bool ok);

  helpBtn* helpHeadlineBtn = nullptr;
  helpBtn* helpGroupGalBtn = nullptr;
  helpBtn* helpAppIDBtn = nullptr;
  QLabel* Label4 = nullptr;
  QCheckBox* cgCreateGroupGal = nullptr;
  QLabel* groupGalLbl = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* cgNumCustsTxt = nullptr;
  QLineEdit* cgNamePrefixTxt = nullptr;
  QLineEdit* cgNumGalsTxt = nullptr;
  QLabel* Label9 = nullptr;
  QPushButton* cgCreateBtn = nullptr;
  SpinWheel* cgCreateSpinWheel = nullptr;
  QCheckBox* cgGenPasswords = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* cgApplicationTxt = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* cancelBtn = nullptr;

private:
  CnGWinManager* mMng = nullptr;

  void ShowHelp(const QString& text);
};

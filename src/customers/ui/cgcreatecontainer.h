/*
 * Gives the manager access to the controls of the creation page; the page itself keeps only
 * pointers to them and to its manager. CnGWinManager::Constructor calls SetManager before Init,
 * and from then on the manager copies its form into and out of the fields through the accessors.
 * The result of a creation comes back by way of CnGWin into FinishCreate.
 */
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

  QCheckBox* cgCreateGroupGal() const { return mCgCreateGroupGal; }
  QLabel* groupGalLbl() const { return mGroupGalLbl; }
  QLineEdit* cgNumCustsTxt() const { return mCgNumCustsTxt; }
  QLineEdit* cgNamePrefixTxt() const { return mCgNamePrefixTxt; }
  QLineEdit* cgNumGalsTxt() const { return mCgNumGalsTxt; }
  QPushButton* cgCreateBtn() const { return mCgCreateBtn; }
  SpinWheel* cgCreateSpinWheel() const { return mCgCreateSpinWheel; }
  QCheckBox* cgGenPasswords() const { return mCgGenPasswords; }
  QLineEdit* cgApplicationTxt() const { return mCgApplicationTxt; }
  // CnGWin::CancelUsable reads the enabled state of this button, so disabling it also stops Escape
  // from closing the window.
  QPushButton* cancelBtn() const { return mCancelBtn; }

  void helpHeadlineBtn_MouseDown();
  void helpGroupGalBtn_MouseDown();
  void helpAppIDBtn_MouseDown();
  void cgCreateBtn_Action();
  void cgGenPasswords_Action();
  void cancelBtn_Action();
  // Runs once when the manager is set up and again whenever this tab becomes current, so it must
  // bear repeated calls.
  void Init();
  void SetManager(CnGWinManager* mng) { mMng = mng; }
  void MyInvalidate(bool erase);
  void FinishCreate(bool ok);

private:
  helpBtn* mHelpHeadlineBtn = nullptr;
  helpBtn* mHelpGroupGalBtn = nullptr;
  helpBtn* mHelpAppIDBtn = nullptr;
  QLabel* mLabel4 = nullptr;
  QCheckBox* mCgCreateGroupGal = nullptr;
  QLabel* mGroupGalLbl = nullptr;
  QLabel* mLabel7 = nullptr;
  QLineEdit* mCgNumCustsTxt = nullptr;
  QLineEdit* mCgNamePrefixTxt = nullptr;
  QLineEdit* mCgNumGalsTxt = nullptr;
  QLabel* mLabel9 = nullptr;
  QPushButton* mCgCreateBtn = nullptr;
  SpinWheel* mCgCreateSpinWheel = nullptr;
  QCheckBox* mCgGenPasswords = nullptr;
  QLabel* mLabel5 = nullptr;
  QLabel* mLabel3 = nullptr;
  QLineEdit* mCgApplicationTxt = nullptr;
  QLabel* mLabel1 = nullptr;
  QPushButton* mCancelBtn = nullptr;
  // Not owned: CnGWin holds the manager in a shared_ptr.
  CnGWinManager* mMng = nullptr;

  void ShowHelp(const QString& text);
};

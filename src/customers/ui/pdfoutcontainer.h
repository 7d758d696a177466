#pragma once
// The password-list tab: the user names customers by number (typed or taken
// from the recent values), the manager fetches them with their galleries, and
// the panel writes the overview PDF or the spreadsheet, or lists the numbers
// the server does not know.

#include <QWidget>

class CnGWinManager;
class MruCombo;
class QLabel;
class QPushButton;
class SpinWheel;

class PdfOutContainer : public QWidget {
  Q_OBJECT
public:
  explicit PdfOutContainer(QWidget* parent = nullptr);

  QPushButton* pdfGenBtn() const { return mPdfGenBtn; }
  QLabel* custNosHeadingLbl() const { return mCustNosHeadingLbl; }
  QLabel* errorListLbl() const { return mErrorListLbl; }
  SpinWheel* pdfSpinWheel() const { return mPdfSpinWheel; }
  QPushButton* excelGenBtn() const { return mExcelGenBtn; }
  MruCombo* custNosCombo() const { return mCustNosCombo; }
  QPushButton* cancelBtn() const { return mCancelBtn; }

  void pdfGenBtn_Action();
  void excelGenBtn_Action();
  void cancelBtn_Action();
  void Event_Open();
  // "up": the normal layout; any other direction: the error layout, with the
  // error list shown when showErrors.
  void ReposControls(const QString& direction, bool showErrors);
  void SetManager(CnGWinManager* mng) { mMng = mng; }
  void Init();
  void EnableGUI(bool enabled);
  void FinishGen(bool ok);

protected:
  void showEvent(QShowEvent* e) override;

private:
  QPushButton* mPdfGenBtn = nullptr;
  QLabel* mCustNosHeadingLbl = nullptr;
  QLabel* mErrorListLbl = nullptr;
  QLabel* mLabel2 = nullptr;
  QLabel* mLabel1 = nullptr;
  SpinWheel* mPdfSpinWheel = nullptr;
  QPushButton* mExcelGenBtn = nullptr;
  MruCombo* mCustNosCombo = nullptr;
  QPushButton* mCancelBtn = nullptr;
  CnGWinManager* mMng = nullptr;
  void Generate(bool pdf);
  bool mFromList = false;
  bool mIsPdfGen = false;
  bool mOpened = false;
};

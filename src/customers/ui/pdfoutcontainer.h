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

  QPushButton* pdfGenBtn = nullptr;
  QLabel* custNosHeadingLbl = nullptr;
  QLabel* errorListLbl = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  SpinWheel* pdfSpinWheel = nullptr;
  QPushButton* excelGenBtn = nullptr;
  MruCombo* custNosCombo = nullptr;
  QPushButton* cancelBtn = nullptr;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Generate(bool pdf);
  CnGWinManager* mMng = nullptr;
  bool mFromList = false;
  bool mIsPdfGen = false;
  bool mOpened = false;
};

#pragma once
// The names dialog: after a bulk creation it lists the created customers with
// number, password and group name; the group names can be edited and are sent
// to the server by the save button. Closing only hides it; the manager shows
// the same dialog again after the next creation.

#include <QDialog>
#include <QTableWidget>

#include <cstdint>

class AutoHideLabel;
class CGGenManager;
class CnGWinManager;
class QLabel;
class QPushButton;
class SpinWheel;

class CustNameLister : public QTableWidget {
  Q_OBJECT
public:
  explicit CustNameLister(QWidget* parent = nullptr);

  // Empties the list and sets up its columns: headings over the first three,
  // widths as shares of the list's width ("15%,35%,50%"), the group-name
  // column editable. The remembered cell is forgotten.
  void SetUpColumns(const QStringList& headings, const QString& widths);
  void AddCustomerRow(const QString& number, const QString& password, const QString& groupName);

  // A click on a cell: opens the group-name editor (columns 2 and 3) with the
  // part after the last blank selected, or forgets the remembered cell.
  void Event_CellClick(int32_t row, int32_t column);
  void Event_CellAction(int32_t row, int32_t column);
  void Event_Open();
  // Hands the text of the cell (its open editor's text when one is open) on.
  void HandleCellAction(int32_t row, int32_t column);
  // Who takes the edited names.
  void SetManager(CGGenManager* mng) { mMng = mng; }
  // The remembered cell; -1 when none.
  int32_t LastEditRow() const { return mLastEditRow; }
  int32_t LastEditCol() const { return mLastEditCol; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  // Tab and Shift+Tab go from name to name, as in a spreadsheet, also with
  // no editor open; the focus stays in the list.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  // Opens the name editor step rows after row (round the list; from the
  // first or last row when row is -1).
  void EditNameAfter(int row, int step);
  void ApplyWidths();
  int32_t mLastEditCol = -1;
  int32_t mLastEditRow = -1;
  CGGenManager* mMng = nullptr;
  QString mWidths;
  bool mFilling = false;
};

class cgNumNameWin : public QDialog {
  Q_OBJECT
public:
  explicit cgNumNameWin(QWidget* parent = nullptr);

  CustNameLister* cgNameListBox() const { return mCgNameListBox; }
  QPushButton* cgCreateStoreBtn() const { return mCgCreateStoreBtn; }
  SpinWheel* cgUpdateSpinWheel() const { return mCgUpdateSpinWheel; }
  AutoHideLabel* cgAHLabel() const { return mCgAHLabel; }

  void cgCreateStoreBtn_Action();
  // A request to close the window: true (the window stays, hidden) unless the
  // application is quitting.
  bool Event_CancelClose(bool appQuitting);
  void SetManager(CnGWinManager* mng);
  void EnableGUI(bool enabled);
  void FinishNClose(bool ok);

public slots:
  void done(int r) override;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  QLabel* mLabel1 = nullptr;
  CustNameLister* mCgNameListBox = nullptr;
  QPushButton* mCgCreateStoreBtn = nullptr;
  SpinWheel* mCgUpdateSpinWheel = nullptr;
  AutoHideLabel* mCgAHLabel = nullptr;
  QLabel* mLabel2 = nullptr;
  CnGWinManager* mMng = nullptr;
  bool mSaving = false;
};

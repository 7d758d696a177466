#pragma once
// The preferences window: the gallery-server account (address, account key,
// kelt code) with a connection test on one tab, the card-printing panel on the
// other. Not modal; the main window keeps it while it is open and a further
// preferences command only brings it to the front.
//
// It edits gPrefsDict in place. Leaving the address field stores the address
// and switches the server flag and the create and validate commands; leaving
// the kelt-code field stores the code's digest; the connection test stores the
// three account values first. Closing stores every field and writes the
// preferences file; the window is then gone.

#include <QWidget>

class PrefsMenuBar;
class PrintPrefControl;
class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

class PrefsWin : public QWidget {
  Q_OBJECT
public:
  // The window's room below its menu bar.
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;

  explicit PrefsWin(QWidget* parent = nullptr);
  ~PrefsWin() override;

  // The selected tab changed (by a click or by the program).
  virtual void PrefPanel_Change();
  virtual void linkTxt_LostFocus();
  virtual void keltcodeTxt_LostFocus();
  // A press in the kelt-code field places no cursor (true); the release
  // selects the whole stored code, or only focuses an empty field.
  virtual bool keltcodeTxt_MouseDown(int x, int y);
  virtual void keltcodeTxt_MouseUp(int x, int y);
  virtual void testConnBtn_Action();
  virtual void AddMenuHandlers();
  virtual void Event_Open();
  virtual void Event_Close();
  virtual bool _CloseWin_Action();

  QTabWidget* PrefPanel() const { return mPrefPanel; }
  QLineEdit* linkTxt() const { return mLinkTxt; }
  QLineEdit* licenseTxt() const { return mLicenseTxt; }
  QLineEdit* keltcodeTxt() const { return mKeltcodeTxt; }
  QPushButton* testConnBtn() const { return mTestConnBtn; }
  PrintPrefControl* thePPControl() const { return mPPControl; }

  // The menu bar and its menus and items, looked up by name.
  PrefsMenuBar* MenuBar() const;
  QMenu* FileMenu() const;
  QAction* CloseWin() const;
  QAction* FileQuit() const;
  QMenu* EditMenu() const;
  QAction* EditUndo() const;
  QAction* EditSeparator1() const;
  QAction* EditCut() const;
  QAction* EditCopy() const;
  QAction* EditPaste() const;
  QAction* EditClear() const;
  QAction* EditSeparator2() const;
  QAction* EditSelectAll() const;

signals:
  // The window has stored its fields; it goes away next, and a further
  // preferences command opens a new one.
  void Closed();

protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void Build();
  // Runs the connection test through the thumbnail model's validation handler.
  void CheckConnectivity();
  // Takes a changed kelt code from the field into "keltcode" as its digest and
  // puts the stored value back into the field.
  void ReadKeltcodeTxt();
  QAction* MenuItem(const char* name) const;

  QWidget* mBody = nullptr;
  QTabWidget* mPrefPanel = nullptr;
  QLabel* mLabel1 = nullptr;
  QLabel* mLinkLbl = nullptr;
  QLineEdit* mLinkTxt = nullptr;
  QLabel* mLicenseLbl = nullptr;
  QLineEdit* mLicenseTxt = nullptr;
  QLabel* mKeltcodeLbl = nullptr;
  QLineEdit* mKeltcodeTxt = nullptr;
  QPushButton* mTestConnBtn = nullptr;
  QLabel* mTestConnLbl = nullptr;
  PrintPrefControl* mPPControl = nullptr;
  bool mClosed = false;
};

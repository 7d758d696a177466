#pragma once
// The window's side of the customers-and-galleries exchanges, the listener of
// their manager: fills the creation form from the request data and back,
// asks before large creations, shows the failures, lists the created
// customers in the names dialog and hands the end of each exchange to the
// window, dialog or panel that started it; and the spreadsheet's save dialog.

#include "customers/cggenmanager.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class CnGWin;
class GvAsyncComm;
class PdfOutContainer;
class QWidget;
class cgNumNameWin;

class CnGWinManager : public CGGenListener, public std::enable_shared_from_this<CnGWinManager> {
public:
  CnGWinManager();
  ~CnGWinManager() override;
  // Sets the manager up for its window (see the window's opening). client
  // null: the application's one client.
  virtual void Constructor(CnGWin* win, std::shared_ptr<GvAsyncComm> client = nullptr);
  // The exchanges and their records.
  CGGenManager& Engine() const { return *mEngine; }
  const std::shared_ptr<CGGenManager>& EnginePtr() const { return mEngine; }
  virtual void SetInputFields();
  virtual void EnableControls(bool enabled);
  virtual void GetInputFields();
  virtual void SetCustNosStr(const QString& csv);
  virtual void CreateExcel();
  virtual void CnGWinClose();
  virtual void CnGWinPanel(int32_t index);
  // The count of the creation form; false (after telling why, or when the
  // user declines a large creation) when nothing is to be created.
  virtual bool SetCustNumToBeCreated();
  // The exchanges that end in a dialog or panel of the window.
  virtual void UNConnectRequest(cgNumNameWin* dlg);
  virtual void CGDataConnectRequest(PdfOutContainer* panel);
  void WindowClosed();

  void FillCGNameList();
  // The save dialog of the spreadsheet: the chosen path, empty when cancelled.
  QString GetExcelSaveFI();
  // The names dialog of the created customers.
  cgNumNameWin* NamesDialog() const;

  // What the window shows of the exchanges.
  void ExchangeRunning(bool running) override;
  void ExchangeFinished(CGGenExchange exchange, bool ok) override;
  void ShowError(const QString& msg) override;
  void ExchangeRefused() override;
  void ShowForm() override { SetInputFields(); }
  void ShowCreated() override;

private:
  QWidget* Dialogs() const;

  std::shared_ptr<CGGenManager> mEngine;
  QPointer<cgNumNameWin> mNNDlg;
  QPointer<CnGWin> mCnGWin;
  QPointer<cgNumNameWin> mUNWin;
  QPointer<PdfOutContainer> mPdfPanel;
};

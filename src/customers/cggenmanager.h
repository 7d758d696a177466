#pragma once
// The controller behind the customers-and-galleries window: the data of the
// creation form, the three exchanges with the gallery server (bulk creation,
// renaming, fetching by customer number), the customer and gallery records of
// the last parsed reply and the customer-number lists the panels read.
//
// Every request gets its own GvCommResponse, which routes the client's answer
// back here by request type. One exchange runs at a time: a second one is
// refused while the first is under way, and the window keeps its tab bar and
// the output panel's inputs disabled meanwhile. When the window closes during
// an exchange the request is dropped and nothing reaches the closed window.

#include "server/gvcommresponsebase.h"
#include "base/dict.h"
#include "validation/custrec.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CGGenManager;
class CnGWin;
class GvAsyncComm;
class QWidget;
class PdfOutContainer;
class cgNumNameWin;

class GvCommResponse : public GvCommResponseBase {
public:
  GvCommResponse(std::shared_ptr<CGGenManager> mgr, const QString& responseType);
  void ErrorHandler(int32_t code, const QString& msg, const QString& detail) override;
  void ResponseHandler(int32_t code, const DictPtr& reply) override;

  // Keeps the manager alive until the answer has been delivered.
  std::shared_ptr<CGGenManager> mCGGenMgr;
  QString mResponseType;
};

class CGGenManager : public std::enable_shared_from_this<CGGenManager> {
public:
  // Creations of more customers than this ask for confirmation first.
  static constexpr int32_t kConfirmAbove = 100;

  CGGenManager() = default;
  virtual ~CGGenManager();

  // The creation form's data as every opening of the window starts with them.
  static DictPtr DefaultRequestData();

  // Renaming and fetching by number.
  virtual void UpdateCustRects(int32_t row, const QString& text);
  // Sets the manager up for its window (see the window's opening). client
  // null: the application's one client.
  virtual void Constructor(CnGWin* win, std::shared_ptr<GvAsyncComm> client = nullptr);
  virtual void SetInputFields();
  virtual void EnableControls(bool enabled);
  virtual void GetInputFields();
  virtual void SetCustNosStr(const QString& csv);
  virtual void CreateExcel();
  virtual void CnGWinClose();
  virtual void CnGWinPanel(int32_t index);
  virtual void CreateConnectRequest();
  virtual void CreateConnectResponse(bool ok);
  virtual void CreateCommRequest();
  virtual void CreateCommResponse(bool ok, const DictPtr& reply);
  virtual bool SetCustNumToBeCreated();
  virtual void CreateEnd();
  virtual bool UNNothingToDo();
  virtual void UNConnectRequest(cgNumNameWin* dlg);
  virtual void UNConnectResponse(bool ok);
  virtual void UNCommRequest();
  virtual void UNCommResponse(bool ok);
  virtual void CGDataConnectRequest(PdfOutContainer* panel);
  virtual void CGDataConnectResponse(bool ok);
  virtual void CGDataCommRequest();
  virtual void CGDataCommResponse(bool ok, const DictPtr& reply);

  // True while an exchange runs; no second one may start meanwhile.
  bool IsBusy() const { return mBusy; }
  // The window is closing: a running request is dropped, and no later answer
  // reaches the window, its panels or the names dialog.
  void WindowClosed();
  bool IsWindowClosed() const { return mClosed; }
  // The adapter's failure text, in its parts as well.
  void SetError(int32_t code, const QString& msg, const QString& detail);
  void ClearError();

  // Reads a reply dictionary into mCustRecs (and mGalRecs with galleries);
  // false at the first customer that cannot be read.
  bool CnGFromResponse(const DictPtr& reply, bool withGalleries);
  void FillCGNameList();
  void FillCustNosCSV();
  // The save dialog of the spreadsheet: the chosen path, empty when cancelled.
  QString GetExcelSaveFI();
  // The spreadsheet of the current records as the writer's rows, heading first.
  std::vector<QStringList> ExcelRows() const;

  std::vector<CustRecPtr> mCustRecs;
  DictPtr mRequestData;
  QString mCustNosCSV;
  QString mBadNosCSV;
  std::vector<GalRecPtr> mGalRecs;
  bool mNamesChanged = false;
  QPointer<cgNumNameWin> mNNDlg;
  QPointer<CnGWin> mCnGWin;
  std::shared_ptr<GvAsyncComm> mGvAsyncComm;
  QString mErrMsg;
  int32_t mCGCreateCounter = 0;
  int32_t mCGCreateCustNum = 0;
  DictPtr mCreateCommResponses;
  QPointer<cgNumNameWin> mUNWin;
  QPointer<PdfOutContainer> mPdfPanel;

  // The parts of the last failure, as the client gave them.
  int32_t mErrCode = 0;
  QString mErrText;
  QString mErrDetail;
  // The number of customers a creation that stopped early did create; 0
  // after a creation that failed before creating any, or that succeeded.
  int32_t mPartlyCreated = 0;

private:
  // Makes the request's callback object and hands it to the client.
  void Respond(const QString& responseType);
  // Starts an exchange; false (after a beep) while another one runs.
  bool BeginExchange();
  void EndExchange();
  // A creation that stopped at its step mCGCreateCounter: tells the user what
  // was created and ends it.
  void CreateFailed();
  // Lists the customers the creation replies hold (partlyCreated of them when
  // it stopped early) and ends the creation.
  void ListCreated(int32_t partlyCreated);
  // The end of a creation for the window, unless the window has gone.
  void FinishCreate(bool ok);
  void FinishGen(bool ok);
  void FinishNClose(bool ok);
  void AppendGalleries(const DictPtr& galleries);
  QWidget* Dialogs() const;

  bool mBusy = false;
  bool mClosed = false;
  // The callback object of the last request: it holds this manager, so the
  // client must let go of it once the window has closed.
  std::weak_ptr<GvCommResponseBase> mLastResponse;
};

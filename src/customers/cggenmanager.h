#pragma once
// The exchanges behind the customers-and-galleries window: the data of the
// creation form, the three exchanges with the gallery server (bulk creation,
// renaming, fetching by customer number), the customer and gallery records of
// the last parsed reply and the customer-number lists the panels read.
//
// Every request is a typed call of the gallery-server client whose answer
// goes to the step of the exchange that asked for it. One exchange runs at a
// time: a second one is refused while the first is under way. What becomes of
// an exchange is told to the listener the window's side hands over, which
// decides what to show. When the window closes during an exchange the request
// is dropped and the listener hears nothing more.

#include "server/custgalreply.h"
#include "server/galleryclient.h"
#include "server/custrec.h"
#include "server/serverresult.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GvAsyncComm;

// The creation form: how many customers, and what each of them gets.
struct CreationForm {
  QString count = QStringLiteral("1");  // as the form holds it
  NewCustomer customer{QStringLiteral("Klasse"), QStringLiteral("1"), QString(), true, false};
};

// The three exchanges; each connects first, then sends its requests.
enum class CGGenExchange { Create, Names, Data };

// What the window's side is told of the exchanges.
class CGGenListener {
public:
  virtual ~CGGenListener() = default;
  // An exchange starts (true) or has ended (false).
  virtual void ExchangeRunning(bool running) = 0;
  // An exchange has ended, successfully or not.
  virtual void ExchangeFinished(CGGenExchange exchange, bool ok) = 0;
  // A failure to be told to the user.
  virtual void ShowError(const QString& msg) = 0;
  // An exchange was refused because another one runs or the window is gone.
  virtual void ExchangeRefused() = 0;
  // The creation form changed.
  virtual void ShowForm() = 0;
  // The customers a creation made are in CustRecs() and CustNosCSV().
  virtual void ShowCreated() = 0;
};

class CGGenManager : public std::enable_shared_from_this<CGGenManager> {
public:
  // Creations of more customers than this ask for confirmation first.
  static constexpr int32_t kConfirmAbove = 100;

  CGGenManager();
  ~CGGenManager();
  CGGenManager(const CGGenManager&) = delete;
  CGGenManager& operator=(const CGGenManager&) = delete;


  // Starts over with the default form data, telling listener (which must
  // stay until Close) what becomes of the exchanges. client null: the
  // application's one client.
  void Start(std::shared_ptr<GvAsyncComm> client, CGGenListener* listener);

  // The exchanges: the creation of CGCreateCustNum() customers from the form
  // data, the names of the records held, the customers of CustNosCSV().
  void Create();
  void SendNames();
  void FetchData();

  // A name edited in row of the records held.
  void UpdateCustRects(int32_t row, const QString& text);
  // No name to send: no records, or none changed.
  bool UNNothingToDo() const;

  // True while an exchange runs; no second one may start meanwhile.
  bool IsBusy() const { return mBusy; }
  // The window is closing: a running request is dropped, and the listener
  // hears nothing more.
  void Close();
  bool IsWindowClosed() const { return mClosed; }
  const QString& ErrMsg() const { return mErrMsg; }

  // Takes a reply's records into mCustRecs (and mGalRecs with galleries);
  // false at the first customer that cannot be read.
  [[nodiscard]] bool CnGFromReply(const CustGalReply& reply, bool withGalleries);
  // The numbers of the customers held, condensed into mCustNosCSV.
  void FillCustNosCSV();
  // The spreadsheet of the current records as the writer's rows, heading first.
  std::vector<QStringList> ExcelRows() const;

  // A name was edited since the names were last listed or sent.
  bool NamesChanged() const { return mNamesChanged; }
  void ClearNamesChanged() { mNamesChanged = false; }
  // The number of customers a creation that stopped early did create; 0
  // after a creation that failed before creating any, or that succeeded.
  int32_t PartlyCreated() const { return mPartlyCreated; }

  // The records of the last parsed reply.
  const std::vector<CustRecPtr>& CustRecs() const { return mCustRecs; }
  const std::vector<GalRecPtr>& GalRecs() const { return mGalRecs; }
  void SetRecords(std::vector<CustRecPtr> custRecs, std::vector<GalRecPtr> galRecs);
  // The creation form's data; every opening of the window starts with the defaults.
  CreationForm& Form() { return mForm; }
  const CreationForm& Form() const { return mForm; }
  // The customer numbers a fetch asks for, or a creation made.
  const QString& CustNosCSV() const { return mCustNosCSV; }
  void SetCustNosCSV(const QString& csv) { mCustNosCSV = csv; }
  // The asked-for numbers the last fetch did not find.
  const QString& BadNosCSV() const { return mBadNosCSV; }
  // The number of customers a creation makes.
  int32_t CGCreateCustNum() const { return mCGCreateCustNum; }
  void SetCGCreateCustNum(int32_t count) { mCGCreateCustNum = count; }

private:
  // The listener, while the window is there.
  CGGenListener* Listener() const { return mClosed ? nullptr : mListener; }
  // The callback of a typed request: step gets the outcome (a default value
  // on failure, with the error held) unless the window has gone meanwhile.
  template <typename T>
  std::function<void(const ServerResult<T>&)> Answer(std::function<void(CGGenManager&, bool, const T&)> step);
  // Starts an exchange with its connect; the connect's answer goes on with
  // next. Refused (after telling the listener, and the exchange finished as
  // failed) while another one runs.
  void BeginExchange(CGGenExchange exchange, void (CGGenManager::*next)());
  // Ends the exchange with the failure msg told.
  void Fail(CGGenExchange exchange, const QString& msg);
  // Ends the exchange successfully.
  void Succeed(CGGenExchange exchange);
  void EndExchange();
  void SetError(const ServerError& error);
  void ClearError();

  // The steps of the creation: one customer a request, each reply checked as it comes.
  void CreateFirst();
  void CreateNext();
  void CreateAnswered(bool ok, const CustGalReply& reply);
  void CreateEnd();
  // A creation that stopped at its step mCGCreateCounter: tells the user what
  // was created and ends it.
  void CreateFailed();
  // Lists the customers the creation replies hold (partlyCreated of them when
  // it stopped early) and ends the creation.
  void ListCreated(int32_t partlyCreated);
  void SendNamesNow();
  void FetchDataNow();
  void DataAnswered(bool ok, const CustGalReply& reply);

  CGGenListener* mListener = nullptr;
  std::vector<CustRecPtr> mCustRecs;
  CreationForm mForm;
  QString mCustNosCSV;
  QString mBadNosCSV;
  std::vector<GalRecPtr> mGalRecs;
  // The step a creation is at: the customer its request is for, from 1.
  int32_t mCGCreateCounter = 0;
  int32_t mCGCreateCustNum = 0;
  std::unique_ptr<GalleryClient> mClient;
  // The customers the creation replies named, in order.
  std::vector<CustEntry> mCreated;
  bool mNamesChanged = false;
  int32_t mPartlyCreated = 0;
  QString mErrMsg;
  // The parts of the last failure, as the client gave them.
  int32_t mErrCode = 0;
  QString mErrText;
  QString mErrDetail;
  bool mBusy = false;
  bool mClosed = false;
};

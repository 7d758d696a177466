#pragma once
// The customers-and-galleries window: a frame for the creation tab and the
// password-list output tab, owning the manager that does the work. The caller
// shows it modally; it closes through the cancel buttons of its tabs.

#include <QDialog>

#include <memory>

class CGCreateContainer;
class CnGWinManager;
class GvAsyncComm;
class PdfOutContainer;
class QTabWidget;

class CnGWin : public QDialog {
  Q_OBJECT
public:
  // client null: the application's one gallery-server client.
  explicit CnGWin(QWidget* parent = nullptr, std::shared_ptr<GvAsyncComm> client = nullptr);
  ~CnGWin() override;

  QTabWidget* cgPanel() const { return mCgPanel; }
  CGCreateContainer* cgCreate() const { return mCgCreate; }
  PdfOutContainer* cgPdfOut() const { return mCgPdfOut; }

  void cgPanel_Change(int index);
  void FinishCreate(bool ok);
  // While an exchange with the server runs, the tabs cannot be switched and
  // the output panel takes no new request.
  void SetExchangeRunning(bool running);

  // The manager that does the window's work.
  const std::shared_ptr<CnGWinManager>& Manager() const { return mCGGenManager; }

public slots:
  void done(int r) override;
  // Escape: closes the window only while the cancel button of the tab shown is usable.
  void reject() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool CancelUsable() const;

  std::shared_ptr<CnGWinManager> mCGGenManager;
  QTabWidget* mCgPanel = nullptr;
  CGCreateContainer* mCgCreate = nullptr;
  PdfOutContainer* mCgPdfOut = nullptr;
  bool mCentred = false;
};

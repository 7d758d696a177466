#pragma once
// The small modal window in front of the main window while a folder loads or
// images are sorted: a line of text, the job's progress bar and Cancel.
// Cancel (or Escape) and any closing of the window cancel the owner's job;
// the owner closes the window from each of its end handlers.

#include "imaging/jobview.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWin : public QDialog, public JobView {
  Q_OBJECT
public:
  // Builds the controls and opens the window at once (modal, not blocking).
  explicit ProgressWin(QWidget* parent = nullptr);
  ~ProgressWin() override;

  // Jobs open this window as their view from now on, and tell their
  // failures in the application's message boxes (TellInBoxes).
  static void InstallAsJobView();
  // The box of a job's text; the fatal stop for a broken contract.
  static void TellInBoxes(const QString& text, JobViews::Box box);
  // The window behind a job's view; nullptr when it is no window of this kind.
  static ProgressWin* Of(JobView* view) { return dynamic_cast<ProgressWin*>(view); }

  QLabel* introLbl() const { return mIntroLbl; }
  QProgressBar* loadPBar() const { return mLoadPBar; }
  QPushButton* cancelBtn() const { return mCancelBtn; }

  // Cancels the owner's job; set by the owner.
  void SetOnCancel(std::function<void()> onCancel) { mOnCancel = std::move(onCancel); }

  static constexpr int kWidth = 420;
  static constexpr int kHeight = 124;

  // The job has ended: text tells its outcome, the bar is full and the
  // button closes the window (its owner's job is over).
  void ShowResult(const QString& text) override;
  bool ShowsResult() const override { return mShowsResult; }
  std::function<void(int)> ProgressSink() override;
  void Close() override { close(); }
  void Detach() override { mOnCancel = nullptr; }

public slots:
  void cancelBtn_Action();
  // Escape presses Cancel; the window stays until the owner closes it.
  void reject() override;

protected:
  virtual void Event_Open();
  virtual void Event_Close();
  void closeEvent(QCloseEvent* e) override;

private:
  // Cancels the owner's job; false when there is no owner.
  bool CancelOwner();

  QLabel* mIntroLbl = nullptr;
  QProgressBar* mLoadPBar = nullptr;
  QPushButton* mCancelBtn = nullptr;
  bool mShowsResult = false;
  std::function<void()> mOnCancel;
};

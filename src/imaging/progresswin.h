#pragma once
// The small modal window in front of the main window while a folder loads or
// images are sorted: a line of text, the job's progress bar and Cancel.
// Cancel (or Escape) and any closing of the window cancel the owner's job;
// the owner closes the window from each of its end handlers.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class ThumbnailCreator;
class ThumbnailMover;

class ProgressWin : public QDialog {
  Q_OBJECT
public:
  // Builds the controls and opens the window at once (modal, not blocking).
  explicit ProgressWin(QWidget* parent = nullptr);
  ~ProgressWin() override;

  QLabel* introLbl() const { return mIntroLbl; }
  QProgressBar* loadPBar() const { return mLoadPBar; }
  QPushButton* cancelBtn() const { return mCancelBtn; }

  // Exactly one is set by the owner, to itself; neither is owned.
  ThumbnailCreator* mCreator = nullptr;
  ThumbnailMover* mMover = nullptr;

  static constexpr int kWidth = 420;
  static constexpr int kHeight = 124;

  // The job has ended: text tells its outcome, the bar is full and the
  // button closes the window (its owner's job is over).
  void ShowResult(const QString& text);
  bool ShowsResult() const { return mShowsResult; }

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
};

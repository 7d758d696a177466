#include "sorting/thumbnailmover.h"

#include "imaging/progresswin.h"

void ThumbnailMoveIterator::Start(ThumbnailMover* mover, int count) {
  mMover = mover;
  DrivenBy(mover);
  StartProcessing(count, true, mover && mover->mDlg ? mover->mDlg->loadPBar() : nullptr);
}

bool ThumbnailMoveIterator::Process(int index) {
  if (!mMover) return false;
  return mMover->mMoveBack ? mMover->MoveBack(index) : mMover->MoveCopy(index);
}

void ThumbnailMoveIterator::EndProcessing(bool error, bool cancelled) {
  if (!mMover) return;
  if (error)
    mMover->MoveError();
  else if (cancelled)
    mMover->MoveCancel();
  else
    mMover->MoveSuccsess();
}

ThumbnailMover::ThumbnailMover() = default;

ThumbnailMover::~ThumbnailMover() {
  StopJobs();  // already done by Joined<>; the job's worker has returned
  if (mDlg) mDlg->mMover = nullptr;
}

void ThumbnailMover::StopJobs() {
  if (mIterator) mIterator->StopJobs();
}

void ThumbnailMover::Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs,
                          const QString& inputFolder) {
  mThumbs = thumbs;
  mInputFolder = inputFolder;
}

void ThumbnailMover::DoSort() {}

void ThumbnailMover::StartMove(bool moveBack) { mMoveBack = moveBack; }

void ThumbnailMover::CancelCreation() {
  if (mIterator) mIterator->Cancel();
}

bool ThumbnailMover::MoveCopy(int /*index*/) { return true; }
bool ThumbnailMover::MoveBack(int /*index*/) { return true; }

void ThumbnailMover::MoveError() {
  if (mDlg) mDlg->close();
}

void ThumbnailMover::MoveCancel() {
  if (mDlg) mDlg->close();
}

void ThumbnailMover::MoveSuccsess() {
  if (mDlg) mDlg->close();
}

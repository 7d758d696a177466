#include "sorting/thumbnailmover.h"

#include "imaging/progresswin.h"

void ThumbnailMoveIterator::Start(ThumbnailMover* mover, int count) {
  mMover = mover;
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
  // The job's worker may still use this mover.
  if (mIterator) mIterator->CancelAndWait();
  if (mDlg) mDlg->mMover = nullptr;
}

void ThumbnailMover::Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs,
                          const QByteArray& inputFolder) {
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

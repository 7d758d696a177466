#pragma once
// The sorter: moves the loaded images into customer and gallery folders of a
// hot folder and back. This build keeps the list and folder it is handed and
// runs its job machinery; the folder work itself comes with sorting.

#include "grid/thumbnail.h"
#include "imaging/timerthreaditerator.h"

#include <QString>

#include <memory>
#include <vector>

class ProgressWin;
class ThumbnailMover;

// The mover's background job: one item per file to move.
class ThumbnailMoveIterator : public TimerThreadIterator {
public:
  ~ThumbnailMoveIterator() override { CancelAndWait(); }
  // Starts count items with the progress window's bar of the mover.
  void Start(ThumbnailMover* mover, int count);
  bool Process(int index) override;
  void EndProcessing(bool error, bool cancelled) override;

  ThumbnailMover* mMover = nullptr;
};

class ThumbnailMover {
public:
  ThumbnailMover();
  virtual ~ThumbnailMover();
  ThumbnailMover(const ThumbnailMover&) = delete;
  ThumbnailMover& operator=(const ThumbnailMover&) = delete;

  // Keeps the model's list itself (not a copy) and the input folder (the
  // file system's bytes, as the records' mFname).
  virtual void Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs, const QByteArray& inputFolder);
  virtual void DoSort();
  virtual void StartMove(bool moveBack);
  // Cancels the running job, if any; harmless after the job has ended.
  virtual void CancelCreation();

  // The job's item and end handlers.
  virtual bool MoveCopy(int index);
  virtual bool MoveBack(int index);
  virtual void MoveError();
  virtual void MoveCancel();
  virtual void MoveSuccsess();

  std::vector<std::shared_ptr<Thumbnail>>* mThumbs = nullptr;
  QByteArray mInputFolder;
  bool mMoveBack = false;
  std::unique_ptr<ThumbnailMoveIterator> mIterator;
  std::unique_ptr<ProgressWin> mDlg;
};

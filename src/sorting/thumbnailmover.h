#pragma once
// The sorter: moves the loaded images into customer and gallery folders of a
// hot folder and back. For now it keeps the list and folder it is handed; the
// move itself comes with the sorting work.

#include "grid/thumbnail.h"

#include <QString>

#include <memory>
#include <vector>

class ThumbnailMover;

// The mover's background job.
class ThumbnailMoveIterator {
public:
  explicit ThumbnailMoveIterator(ThumbnailMover* mover) : mMover(mover) {}
  virtual ~ThumbnailMoveIterator() = default;
  virtual void Cancel() { mCancelled = true; }
  bool IsCancelled() const { return mCancelled; }

  ThumbnailMover* mMover = nullptr;

private:
  bool mCancelled = false;
};

class ThumbnailMover {
public:
  virtual ~ThumbnailMover() = default;

  // Keeps the model's list itself (not a copy) and the input folder.
  virtual void Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs, const QString& inputFolder);
  virtual void DoSort();
  virtual void StartMove(bool moveBack);
  // Cancels the running job, if any; harmless after the job has ended.
  virtual void CancelCreation();

  std::vector<std::shared_ptr<Thumbnail>>* mThumbs = nullptr;
  QString mInputFolder;
  std::unique_ptr<ThumbnailMoveIterator> mIterator;
};

#include "sorting/thumbnailmover.h"

void ThumbnailMover::Init(std::vector<std::shared_ptr<Thumbnail>>* thumbs,
                          const QString& inputFolder) {
  mThumbs = thumbs;
  mInputFolder = inputFolder;
}

void ThumbnailMover::DoSort() {}

void ThumbnailMover::StartMove(bool /*moveBack*/) {}

void ThumbnailMover::CancelCreation() {
  if (mIterator) mIterator->Cancel();
}

/*
 * Forwards each step of a running job, and its end, to the creator that Start stores, which keeps
 * the pictures, failures and counts; the job itself holds only that pointer.
 */
#include "imaging/thumbcreatoriterator.h"

#include "imaging/thumbnailcreator.h"

void ThumbCreatorIterator::Start(ThumbnailCreator* creator) {
  // Set before StartProcessing, since the steps it starts call through this pointer.
  mCreator = creator;
  DrivenBy(creator);
  StartProcessing(int(creator->ImageFiles().size()), true,
                  creator->View() ? creator->View()->ProgressSink() : nullptr);
}

bool ThumbCreatorIterator::Process(int index) { return mCreator->CreateOne(index); }

void ThumbCreatorIterator::ItemDone(int index) { mCreator->AppendLoadedThumb(index); }

void ThumbCreatorIterator::ItemFailed(int index, const QString& cause) { mCreator->TakeFailure(index, cause); }

void ThumbCreatorIterator::EndProcessing(bool error, bool cancelled) {
  // Error is asked first: with both flags set, the failure is told, not silently closed as a
  // cancel.
  if (error)
    mCreator->HandleCreateError();
  else if (cancelled)
    mCreator->UserCancelled();
  else
    mCreator->CreationDone();
}

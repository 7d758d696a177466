#pragma once
// The loading job: one item per image of the folder. Made as Joined<>.

#include "imaging/timerthreaditerator.h"

class ThumbnailCreator;

class ThumbCreatorIterator : public TimerThreadIterator {
public:
  bool Process(int index) override;
  void EndProcessing(bool error, bool cancelled) override;
  // Keeps the pipeline and starts a job over its file list with its progress bar.
  virtual void Start(ThumbnailCreator* creator);

protected:
  void ItemDone(int index) override;
  void ItemFailed(int index, const QString& cause) override;

private:
  ThumbnailCreator* mCreator = nullptr;  // not owned
};

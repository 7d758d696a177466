// The two places where the photographer may give up a way back: files changed
// in the hot folder, which no move back takes, and a new sort that would
// replace the journal of one that still has images in the hot folder.
#include "sorting/thumbnailmover.h"

#include "base/filenames.h"

#include <QMap>

bool ThumbnailMover::OfferToLeaveChanged(const BackSummary& summary, const std::vector<size_t>& changed) {
  if (!Side().LeaveChanged(summary, summary.changed)) return false;
  // Settled without coming back: the file stays in the hot folder, and the
  // journal no longer holds the sort up.
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<JournalEntry>& entries = mJournal.Entries();
  for (size_t i : changed)
    if (i < entries.size()) entries[i].restored = true;
  return true;
}

bool ThumbnailMover::MayGiveUpSorted(int away) {
  std::vector<JournalEntry> entries;
  QByteArray input, hot;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mJournal.ImagesOut() == 0) return true;
    entries = mJournal.Entries();
    input = mJournal.Input();
    hot = mJournal.Hot();
  }
  // Only a file still where the sort put it can be moved back: what the hot
  // folder's program has taken on is no way back to lose. A hot folder that
  // cannot be opened (a share not mounted) is taken to hold them all.
  QSet<QByteArray> journalFiles;
  for (const JournalEntry& e : entries) journalFiles.insert(e.destination);
  Dir hotDir, noInput;
  const bool open = mOps->OpenRoot(hot, hotDir) == 0;
  EntryRestorer restorer(*mOps, noInput, hotDir, journalFiles);
  QMap<QByteArray, QSet<QByteArray>> perFolder;  // folder below the hot folder -> its images
  QSet<QByteArray> images;
  for (const JournalEntry& e : entries) {
    if (e.restored || e.hotPath.isEmpty()) continue;
    if (open && !restorer.PlannedFileThere(PlaceOf(e))) continue;
    QByteArray folder = hot;
    for (qsizetype k = 0; k + 1 < e.hotPath.size(); ++k) folder = FileNames::Join(folder, e.hotPath.at(k));
    perFolder[folder].insert(e.inputName);
    images.insert(e.inputName);
  }
  if (images.isEmpty()) return true;
  SortedStillThereFacts facts;
  for (auto it = perFolder.cbegin(); it != perFolder.cend(); ++it) facts.perFolder.insert(it.key(), int(it->size()));
  facts.images = int(images.size());
  facts.hot = hot;
  facts.input = input;
  facts.started = JournalStartedText();
  facts.away = away;
  return Side().GiveUpSortedAndSort(facts);
}

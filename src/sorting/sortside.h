#pragma once
// The sorter's window side, as the sorter knows it: the questions it needs
// answered and what it tells of what happened, as facts. The side words them,
// asks and shows (sorting/ui/sortdialogs); the sorter decides and opens no
// box and no chooser itself.
//
// The application installs its side at start, as it installs the job views;
// a mover may be handed another (tests hand in one that records). Without
// any, every question is answered with its cancel (nothing is given up,
// nothing sorted) and what would be told goes to the log.

#include "sorting/journalrestore.h"
#include "sorting/movejournal.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

// A sort of the journal's has images out, and a new sort would replace its
// journal: their way back is given up only by the photographer's answer.
struct PendingSortFacts {
  int imagesOut = 0;
  QByteArray hot, input;
  QString started;  // when the sort started, as the photographer reads it
  int away = 0;     // images of the new sort that stay because their card may be among those out
};

// The earlier sort ended normally, and images of it still lie where it put
// them: a new sort gives up their way back.
struct SortedStillThereFacts {
  QMap<QByteArray, int> perFolder;  // folder of the hot folder -> its images still there
  int images = 0;
  QByteArray hot, input;
  QString started;
  int away = 0;
};

// A journal of an earlier form (or of no installation that signed it) with
// images out: taken over (written anew) or set aside untouched.
struct UnsignedJournalFacts {
  bool foreign = false;  // no signature at all, where one was expected
  QByteArray input, hot;
  std::vector<JournalEntry> entries;  // what it still has out
};

// What a sort came to, however it ended.
struct SortOutcome {
  enum End {
    NotStarted,  // stopped before its job (a question left, a folder refused, nothing to sort)
    Started,     // its job runs; the outcome follows at its end
    Failed,      // its job stopped on an error; what went stays journaled
    Cancelled,   // the photographer cancelled its job
    Done,        // every file of the plan went
  };
  End end = NotStarted;
  QString error;  // why it failed or did not start, as a message; empty when there is nothing to say
  QByteArray input, hot;
  int moved = 0;   // files moved into the hot folder
  int copied = 0;  // files copied there (later targets of an image, and links)
  // Images the plan left in the input folder, and why.
  int stayUnread = 0;      // after a card not read
  int stayAway = 0;        // after a card whose images are in the hot folder
  int stayUnreadable = 0;  // not readable as images
  int unreadCards = 0;     // the cards not read they stay behind
  int Stayed() const { return stayUnread + stayAway + stayUnreadable; }
};

// What a move back came to, however it ended.
struct MoveBackReport {
  BackSummary summary;
  bool stopped = false;  // cancelled before its end: the summary is not told
  bool asked = false;    // the summary was told already, as the question of files changed in the hot folder
  QString notRemoved;    // why its journal could not be removed; empty when it could (or need not)
};

class SortSide {
public:
  virtual ~SortSide() = default;
  // The hot folder, chosen from startDir (a folder name suggested in it when
  // suggestedName is set); empty when the choice was cancelled.
  virtual QString ChooseHotfolder(const QString& startDir, const QString& suggestedName) = 0;
  // True when the photographer leaves the images of the pending sort in the
  // hot folder, giving up their way back, and sorts.
  virtual bool LeavePendingAndSort(const PendingSortFacts& f) = 0;
  // True when the photographer gives up the way back of the sorted images still there, and sorts.
  virtual bool GiveUpSortedAndSort(const SortedStillThereFacts& f) = 0;
  // True to take the journal over, false to set it aside.
  virtual bool TakeOverJournal(const UnsignedJournalFacts& f) = 0;
  // A folder of the journal was numbered anew with nothing of the sort's in
  // it to know it by: true when the photographer says it is the sort's.
  virtual bool MoveBackHere(const QByteArray& folder) = 0;
  // A move back left files changed in the hot folder (of changedImages
  // images): true when the photographer leaves them there for good.
  virtual bool LeaveChanged(const BackSummary& s, int changedImages) = 0;
  // A command came while a job runs.
  virtual void Busy() = 0;
  // A message of the sorter (why a job could not start, what a journal read
  // at start gave); note: a note, not an error.
  virtual void Tell(const QString& text, bool note = false) = 0;
  // A sort ended (or did not start: NotStarted; Started is never told).
  virtual void Sorted(const SortOutcome& o) = 0;
  // A move back ended (or was cancelled).
  virtual void MovedBack(const MoveBackReport& r) = 0;
};

namespace SortSides {
// The side movers use when none was handed in; nullptr installs the one that
// answers every question with its cancel and logs.
void Install(SortSide* side);
SortSide& Installed();
}  // namespace SortSides

#pragma once
// The sorter's window side: words the sorter's questions and what its jobs
// came to, and asks and shows them through the seams (the hot-folder
// chooser, the questions before a sort and a move back, the note at the end
// of a sort, the summary of a move back).

#include "sorting/sortside.h"

#include <QString>

class SortDialogs : public SortSide {
public:
  QString ChooseHotfolder(const QString& startDir, const QString& suggestedName) override;
  bool LeavePendingAndSort(const PendingSortFacts& f) override;
  bool GiveUpSortedAndSort(const SortedStillThereFacts& f) override;
  bool TakeOverJournal(const UnsignedJournalFacts& f) override;
  bool MoveBackHere(const QByteArray& folder) override;
  bool LeaveChanged(const BackSummary& s, int changedImages) override;
  void Busy() override;
  void Tell(const QString& text, bool note = false) override;
  void Sorted(const SortOutcome& o) override;
  void MovedBack(const MoveBackReport& r) override;

  // Makes the application's one the side every mover uses (at start).
  static void InstallAsSortSide();
};

// The note at the end of a sort that left images in the input folder: how
// many, why, and what to do about it; empty when none stayed.
QString StayedNote(const SortOutcome& o);
// The message that ends a move back: how many images are back, a headline
// per reason for the rest, and how to try again.
QString MoveBackMessage(const BackSummary& s);
// Its details: one line per file, for the scrolling list under it.
QString MoveBackDetails(const BackSummary& s);

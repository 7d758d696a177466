#include "sorting/sortside.h"

#include "base/globals.h"

#include <atomic>

namespace {

// No window at all (a program of the engines alone): nothing is given up and
// nothing sorted on a question no one saw, and what would be told is logged.
class QuietSide : public SortSide {
public:
  QString ChooseHotfolder(const QString&, const QString&) override { return {}; }
  bool LeavePendingAndSort(const PendingSortFacts&) override { return false; }
  bool GiveUpSortedAndSort(const SortedStillThereFacts&) override { return false; }
  bool TakeOverJournal(const UnsignedJournalFacts&) override { return false; }
  bool MoveBackHere(const QByteArray&) override { return false; }
  bool LeaveChanged(const BackSummary&, int) override { return false; }
  void Busy() override {}
  void Tell(const QString& text, bool) override { Log(text); }
  void Sorted(const SortOutcome& o) override {
    if (!o.error.isEmpty()) Log(o.error);
  }
  void MovedBack(const MoveBackReport& r) override {
    if (!r.notRemoved.isEmpty()) Log(r.notRemoved);
  }
};

QuietSide gQuiet;
std::atomic<SortSide*> gInstalled{nullptr};

}  // namespace

void SortSides::Install(SortSide* side) { gInstalled = side; }

SortSide& SortSides::Installed() {
  SortSide* s = gInstalled;
  return s ? *s : gQuiet;
}

// What a move back tells the grid of each image, from its journal entries and
// what became of each: an image is home when any of its files brought it home.
#include "sorting/journalrestore.h"

#include <gtest/gtest.h>

namespace {

JournalEntry Entry(const char* image, bool restored) {
  JournalEntry e;
  e.inputName = image;
  e.restored = restored;
  return e;
}

BackOutcome Outcome(BackOutcome::Kind kind, bool imageBack) {
  BackOutcome o;
  o.kind = kind;
  o.imageBack = imageBack;
  return o;
}

struct ResultCase {
  const char* name;
  std::vector<JournalEntry> entries;
  std::vector<BackOutcome> outcomes;
  QSet<QByteArray> back, out;
};

TEST(MoveBackResult, SaysPerImageWhetherItIsHome) {
  using K = BackOutcome::Kind;
  const std::vector<ResultCase> cases = {
      {"moved back", {Entry("a.jpg", true)}, {Outcome(K::Back, true)}, {"a.jpg"}, {}},
      {"could not be moved", {Entry("a.jpg", false)}, {Outcome(K::Stays, false)}, {}, {"a.jpg"}},
      // Taken by the hot folder's program: settled, but the image is not in the input folder.
      {"taken from the hot folder", {Entry("a.jpg", true)}, {Outcome(K::Taken, false)}, {}, {"a.jpg"}},
      {"one copy stays, the other came home",
       {Entry("a.jpg", true), Entry("a.jpg", true)},
       {Outcome(K::Back, true), Outcome(K::Stays, true)},
       {"a.jpg"},
       {}},
      // A cancel before the move back came to it: still out.
      {"not tried", {Entry("a.jpg", true), Entry("b.jpg", false)}, {Outcome(K::Back, true)}, {"a.jpg"}, {"b.jpg"}},
      // Settled when the journal was read (a kill before its file moved).
      {"settled before", {Entry("a.jpg", true)}, {}, {"a.jpg"}, {}},
  };
  for (const ResultCase& c : cases) {
    const MoveBackResult r = MoveBackResultOf(c.entries, c.outcomes);
    EXPECT_EQ(r.back, c.back) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
}

}  // namespace

// The sorter's window side words what the sorter hands it and shows it
// through the seams: the note at the end of a sort, its error, the summary of
// a move back and the question of changed files.

#include "sorting/ui/sortdialogs.h"

#include "base/filenames.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/seams.h"
#include "sorting/thumbnailmoverwords.h"
#include "support/recording_seams.h"

#include <gtest/gtest.h>

namespace {

namespace W = ThumbnailMoverWords;

// Builds a finished sort from four counts. The order is unread, away, unreadable, while the note
// lists unreadable before away, so the arguments are easy to swap: Done(2, 3, 1, 1) is two unread,
// three away, one unreadable and one unread card.
SortOutcome Done(int unread, int away, int unreadable, int unreadCards) {
  SortOutcome o;
  o.end = SortOutcome::Done;
  o.input = "/shoot/in";
  o.hot = "/shoot/hot";
  o.stayUnread = unread;
  o.stayAway = away;
  o.stayUnreadable = unreadable;
  o.unreadCards = unreadCards;
  return o;
}

// The note has a headline with the sum of the three stay counts, one line for each count above
// zero, and a closing hint. The hint is the unread one for unread or unreadable images, the away
// one when only away images stayed, and the general one when both kinds did. For Done(2, 3, 1, 1)
// the headline says 2 + 3 + 1 = 6, three reason lines follow, and the general hint ends it. The
// number of unread cards is not printed; it only picks the one-card wording when several images
// stayed unread.
TEST(SortDialogs, TheEndOfASortNotesWhatStayedInTheInputFolderAndWhy) {
  struct Case {
    const char* what;
    SortOutcome outcome;
    QString note;  // empty: nothing is shown
  };
  const QString in = QStringLiteral("/shoot/in");
  const Case cases[] = {
      {"everything went", Done(0, 0, 0, 0), QString()},
      {"one after an unread card", Done(1, 0, 0, 1),
       W::STAYED_ONE().arg(1).arg(in) + '\n' + W::STAYED_UNREAD_ONE().arg(1) + DEOL() + W::STAYED_HOW_UNREAD()},
      {"many after one unread card", Done(3, 0, 0, 1),
       W::STAYED_MANY().arg(3).arg(in) + '\n' + W::STAYED_UNREAD_MANY_ONE_CARD().arg(3) + DEOL() +
           W::STAYED_HOW_UNREAD()},
      {"many after unread cards", Done(4, 0, 0, 2),
       W::STAYED_MANY().arg(4).arg(in) + '\n' + W::STAYED_UNREAD_MANY().arg(4) + DEOL() + W::STAYED_HOW_UNREAD()},
      {"unreadable ones", Done(0, 0, 2, 0),
       W::STAYED_MANY().arg(2).arg(in) + '\n' + W::STAYED_UNREADABLE_MANY().arg(2) + DEOL() + W::STAYED_HOW_UNREAD()},
      {"after a card away", Done(0, 1, 0, 0),
       W::STAYED_ONE().arg(1).arg(in) + '\n' + W::STAYED_AWAY_ONE().arg(1) + DEOL() + W::STAYED_HOW_AWAY()},
      {"every reason", Done(2, 3, 1, 1),
       W::STAYED_MANY().arg(6).arg(in) + '\n' + W::STAYED_UNREAD_MANY_ONE_CARD().arg(2) + '\n' +
           W::STAYED_UNREADABLE_ONE().arg(1) + '\n' + W::STAYED_AWAY_MANY().arg(3) + DEOL() + W::STAYED_HOW()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testUi().clear();
    SortDialogs().Sorted(c.outcome);
    // The text is compared apart from the box too, so a row that shows nothing also proves that
    // the note itself is empty.
    EXPECT_EQ(StayedNote(c.outcome), c.note);
    if (c.note.isEmpty()) {
      EXPECT_TRUE(testUi().boxes.empty());
      continue;
    }
    ASSERT_EQ(testUi().boxes.size(), 1u);
    EXPECT_EQ(testUi().boxes[0].text, c.note);
    EXPECT_FALSE(testUi().boxes[0].error);
    EXPECT_EQ(testUi().boxes[0].type, Seams::kOkOnly | Seams::kNoteIcon);
  }
}

TEST(SortDialogs, AnErrorIsShownAsOneErrorBoxAndACancelledSortShowsNothing) {
  // Two images stayed in this outcome and in the cancelled one below, which would give a note
  // after a finished sort; the value of end has to decide, not the counts.
  SortOutcome failed = Done(2, 0, 0, 1);
  failed.end = SortOutcome::Failed;
  failed.error = W::ERR_CANT_MOVE_IMAGE() + DEOL() + QStringLiteral(" (moving failed, 5, /shoot/hot/A/x.jpg)");
  SortDialogs().Sorted(failed);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text, failed.error);
  EXPECT_TRUE(testUi().boxes[0].error);

  testUi().clear();
  SortOutcome cancelled = Done(2, 0, 0, 1);
  cancelled.end = SortOutcome::Cancelled;
  SortDialogs().Sorted(cancelled);
  // Left as default-constructed, so this also pins that a fresh SortOutcome does not count as
  // finished or failed.
  SortOutcome notStarted;  // a question left: nothing to say
  SortDialogs().Sorted(notStarted);
  EXPECT_TRUE(testUi().boxes.empty());
}

// The summary box and the box about the kept journal are independent. A cancelled move back, or
// one whose summary was already shown as a question, drops the first but still shows the second.
// When both appear the summary comes first, and it is an error box only if images are still out.
TEST(SortDialogs, AMoveBackEndsWithItsSummaryThenWhatKeptItsJournal) {
  BackSummary all;
  all.back = 3;
  all.input = "/shoot/in";
  all.hot = "/shoot/hot";
  BackSummary some = all;
  some.back = 2;
  some.out = 1;
  some.headlines = {W::STAY_ONE().arg(W::WHY_FAILED().arg("EIO"))};
  some.lines = {QStringLiteral("/shoot/hot/A/x.jpg: ") + W::STAYS_FAILED().arg("EIO")};
  const QString notRemoved = QStringLiteral("journal kept");
  struct Case {
    const char* what;
    MoveBackReport report;
    // The rows also fill the second and third fields of ShownBox, but the loop below does not
    // compare them.
    std::vector<ShownBox> boxes;  // text, error, details
  };
  const QString allText = W::TXT_IMAGES_BACK().arg(3) + DEOL() + QStringLiteral(" (/shoot/in)");
  const QString someText = W::TXT_IMAGES_BACK().arg(2) + '\n' + W::ERR_NOT_ALL_MOVED_BACK() + DEOL() +
                           some.headlines.join('\n') + DEOL() + W::TXT_RETRY_LATER().arg(1).arg("/shoot/hot");
  const Case cases[] = {
      {"all back", {all, false, false, QString()}, {{allText, 0, {}, false, {}}}},
      {"some stay", {some, false, false, QString()}, {{someText, 0, {}, true, some.lines.join('\n')}}},
      {"all back, journal kept", {all, false, false, notRemoved},
       {{allText, 0, {}, false, {}}, {notRemoved, 0, {}, true, {}}}},
      {"asked already", {some, false, true, notRemoved}, {{notRemoved, 0, {}, true, {}}}},
      {"cancelled", {some, true, false, QString()}, {}},
      {"cancelled, journal kept", {some, true, false, notRemoved}, {{notRemoved, 0, {}, true, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testUi().clear();
    SortDialogs().MovedBack(c.report);
    // Has to stop the test on a mismatch, because the loop indexes both lists by the expected
    // size.
    ASSERT_EQ(testUi().boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(testUi().boxes[i].text, c.boxes[i].text);
      EXPECT_EQ(testUi().boxes[i].error, c.boxes[i].error);
      EXPECT_EQ(testUi().boxes[i].details, c.boxes[i].details);
    }
  }
}

// LeaveChanged shows the move back's summary with the question at its end and returns true only
// for the first button here. The same summary is passed twice with different counts: the count
// argument picks "them" or "it" on the button, while the message takes its number from the
// summary's own changed field, 2.
TEST(SortDialogs, ChangedFilesAreAskedAboutInTheSummaryItselfWithTheirButtons) {
  BackSummary s;
  s.back = 1;
  s.out = 2;
  s.changed = 2;
  s.hot = "/shoot/hot";
  s.headlines = {W::STAY_MANY().arg(2).arg(W::WHY_CHANGED())};
  s.lines = {QStringLiteral("/shoot/hot/A/x.jpg: ") + W::STAYS_CHANGED(),
             QStringLiteral("/shoot/hot/A/y.jpg: ") + W::STAYS_CHANGED()};
  // One answer for two questions: the first call uses it up and the second finds none.
  testUi().answers.push_back(Seams::kBtnOk);
  EXPECT_TRUE(SortDialogs().LeaveChanged(s, 2));
  EXPECT_FALSE(SortDialogs().LeaveChanged(s, 1));  // no answer: the way back is kept
  ASSERT_EQ(testUi().boxes.size(), 2u);
  EXPECT_EQ(testUi().boxes[0].text, MoveBackMessage(s));
  EXPECT_EQ(testUi().boxes[0].details, s.lines.join('\n'));
  EXPECT_TRUE(MoveBackMessage(s).endsWith(W::LEAVE_CHANGED_MANY().arg(2))) << MoveBackMessage(s).toStdString();
  ASSERT_EQ(testUi().choiceButtons.size(), 2u);
  // The wording that keeps the way back fills the second and third places, so only the first label
  // gives the files up.
  EXPECT_EQ(testUi().choiceButtons[0], (QStringList{W::LEAVE_THEM_IN_HOT(), W::KEEP_WAY_BACK(), W::KEEP_WAY_BACK()}));
  EXPECT_EQ(testUi().choiceButtons[1], (QStringList{W::LEAVE_IT_IN_HOT(), W::KEEP_WAY_BACK(), W::KEEP_WAY_BACK()}));
}

}  // namespace

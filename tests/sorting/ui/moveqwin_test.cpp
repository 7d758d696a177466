/*
 * These tests pin the question whether the card images are to move too, from its layout up to the
 * sort that depends on it. They drive a MoveQWin directly with keys and clicks, then through
 * MoveQWin::Ask, and last through a whole sort. What runs through them is that leaving the
 * question differs from answering "no": QrToo() is false in both cases, so Answered(), or the
 * empty optional from Ask, has to tell them apart. In the tests that go through the seams,
 * testUi().dialogHandler shows the dialog, acts on it and returns its result.
 */
#include "sorting/ui/moveqwin.h"
#include "sorting/sort_fixture.h"

#include "sorting/thumbnailmoverwords.h"
#include "support/label_fit.h"
#include "support/recording_seams.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

TEST(MoveQWin, AsksItsQuestionWholeWithNoButtonChosenAndNoCloseButton) {
  namespace W = ThumbnailMoverWords;
  MoveQWin q;
  EXPECT_EQ(q.Label1()->text(), W::TXT_MOVE_QR_IMAGES_TOO());
  EXPECT_EQ(q.noBtn()->text(), W::NO());
  EXPECT_EQ(q.yesBtn()->text(), W::YES());
  EXPECT_TRUE(CutOffLabels(&q).isEmpty()) << CutOffLabels(&q).join(QStringLiteral("; ")).toStdString();
  // "no" on the left, "yes" on the right, both below the question and inside the window.
  EXPECT_LT(q.noBtn()->geometry().right(), q.yesBtn()->geometry().left());
  // Neither button may be default or autoDefault, because a QDialog would otherwise let Return
  // press it and answer by accident.
  for (const QPushButton* b : {q.noBtn(), q.yesBtn()}) {
    EXPECT_TRUE(q.rect().contains(b->geometry())) << b->objectName().toStdString();
    EXPECT_GT(b->geometry().top(), q.Label1()->geometry().bottom()) << b->objectName().toStdString();
    EXPECT_FALSE(b->isDefault());
    EXPECT_FALSE(b->autoDefault());
  }
  // Equal minimum and maximum sizes fix the window's size, so the fit checked above cannot be lost
  // by resizing.
  EXPECT_EQ(q.minimumSize(), q.maximumSize());
  EXPECT_TRUE(q.windowTitle().isEmpty());
  EXPECT_FALSE(q.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(q.QrToo());
}

TEST(MoveQWin, TheButtonsAnswerReturnDoesNothingEscapeAndClosingLeaveItUnanswered) {
  for (bool yes : {false, true}) {
    MoveQWin q;
    q.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&q));
    // Neither answer is the default.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) {
      // Sent to the window and to a button as well, since a button handles keys itself before the
      // dialog sees them.
      QTest::keyClick(&q, k);
      QTest::keyClick(q.yesBtn(), k);
    }
    EXPECT_TRUE(q.isVisible());
    EXPECT_FALSE(q.Answered());
    QTest::mouseClick(yes ? q.yesBtn() : q.noBtn(), Qt::LeftButton);
    EXPECT_FALSE(q.isVisible());
    EXPECT_TRUE(q.Answered());
    EXPECT_EQ(q.QrToo(), yes);
  }
  // Escape, the window manager's close and Alt+F4 (a close as well) end the question without an answer.
  enum class Leave { Escape, EscapeOnAButton, Close };
  for (Leave how : {Leave::Escape, Leave::EscapeOnAButton, Leave::Close}) {
    SCOPED_TRACE(int(how));
    MoveQWin q;
    q.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&q));
    if (how == Leave::Close)
      q.close();
    else
      QTest::keyClick(how == Leave::Escape ? static_cast<QWidget*>(&q) : q.noBtn(), Qt::Key_Escape);
    EXPECT_FALSE(q.isVisible());
    EXPECT_FALSE(q.Answered());
    EXPECT_FALSE(q.QrToo());
    EXPECT_EQ(q.result(), int(QDialog::Rejected));
  }
}

// Asked through the seams: a button's answer, or none when the question was left.
TEST(MoveQWin, AskGivesTheAnswerOrNoneWhenTheQuestionWasLeft) {
  struct Row {
    const char* what;
    std::function<void(MoveQWin*)> act;
    // Three outcomes: false is "no", true is "yes", and nullopt means the question was left, which
    // callers must not read as "no".
    std::optional<bool> want;
  };
  const Row rows[] = {
      {"no", [](MoveQWin* q) { q->noBtn()->click(); }, false},
      {"yes", [](MoveQWin* q) { q->yesBtn()->click(); }, true},
      {"escape", [](MoveQWin* q) { QTest::keyClick(q, Qt::Key_Escape); }, std::nullopt},
      {"closed", [](MoveQWin* q) { q->close(); }, std::nullopt},
      {"not answered at all", [](MoveQWin*) {}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The handler keeps a reference to this row, so it is replaced on each pass and taken out
    // after the loop, before the rows are gone.
    testUi().dialogHandler = [&r](QDialog* d) {
      auto* q = qobject_cast<MoveQWin*>(d);
      if (!q) return int(QDialog::Rejected);
      q->show();
      r.act(q);
      return q->result();
    };
    EXPECT_EQ(MoveQWin::Ask(), r.want);
  }
  testUi().dialogHandler = nullptr;
}

}  // namespace

namespace SortTests {
namespace {

// Leaving the card question cancels the sort, as Cancel does in the other
// questions: no hot folder is asked for, nothing moves, no journal is begun.
TEST_F(SortTest, LeavingTheCardQuestionSortsNothing) {
  Add(QStringLiteral("IMG_1.jpg"), QStringLiteral("anna7kq2m"));
  Add(QStringLiteral("IMG_2.jpg"));
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "closed");
    testUi().clear();
    // A hot folder is ready although none should be asked for, so a sort that wrongly went on
    // would find one and show up in the checks below.
    testUi().folderAnswers.push_back(hot);
    int asked = 0;
    testUi().dialogHandler = [&](QDialog* d) {
      auto* q = qobject_cast<MoveQWin*>(d);
      // A dialog of another kind is turned away without being counted, so asked == 1 means the
      // card question came exactly once.
      if (!q) return int(QDialog::Rejected);
      ++asked;
      q->show();
      if (escape)
        QTest::keyClick(q, Qt::Key_Escape);
      else
        q->close();
      return q->result();
    };
    mover.DoSort();
    WaitIdle();
    testUi().dialogHandler = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(testUi().folderPrompts.isEmpty());
    EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    EXPECT_FALSE(mover.IsRunning());
    EXPECT_TRUE(Tree(hot).isEmpty());
    EXPECT_EQ(Tree(in), (QStringList{"IMG_1.jpg", "IMG_2.jpg"}));
    EXPECT_FALSE(QFile::exists(mover.JournalFile()));
    EXPECT_EQ(mover.ImagesOut(), 0);
  }
  // Answered, the same shoot sorts.
  Sort(false);
  // IMG_1.jpg carries the code and stays in the input folder; only IMG_2.jpg, which follows it,
  // lands in the folder named after that code.
  EXPECT_EQ(Tree(hot), (QStringList{"anna7kq2m/IMG_2.jpg"}));
}

}  // namespace
}  // namespace SortTests

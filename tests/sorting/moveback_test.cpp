#include "sort_fixture.h"


#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

// Three images after a run of three cards: each goes into three galleries.
class Sorted : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
    Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
    Add(QStringLiteral("C.jpg"), QStringLiteral("C"));
    for (const char* n : {"x.jpg", "y.jpg", "z.jpg"}) Add(QString::fromLatin1(n));
    Sort(false);
    ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    ASSERT_EQ(Tree(hot).size(), 9);
    mover.notes.clear();
  }
  QString Hot(const QString& rel) const { return QDir(hot).filePath(rel); }
  bool Rename(const QString& from, const QString& to) { return QFile::rename(Hot(from), Hot(to)); }
};

TEST_F(Sorted, CopiesGoOnlyOnceTheOriginalIsBackByteForByte) {
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 9u);
  EXPECT_EQ(journal[0].kind, JournalEntry::Moved);
  EXPECT_EQ(journal[3].kind, JournalEntry::Copied);
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(3));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_EQ(mover.notes, MoveBackNotes(false));
}

TEST_F(Sorted, MarkedFilesComeBackUnderTheirOwnNameAndAnImageBackFromACopyIsNotMissing) {
  // The hot folder's program marked two files and took one away.
  ASSERT_TRUE(Rename("A/x.jpg", "A/ok_x.jpg"));
  ASSERT_TRUE(Rename("A/y.jpg", "A/mp_y.jpg"));
  // Both marks on the same file: "ok_" wins.
  ASSERT_TRUE(QFile::copy(Hot("A/mp_y.jpg"), Hot("A/ok_y.jpg")));
  struct stat mp {};
  ASSERT_EQ(::stat(QFile::encodeName(Hot("A/mp_y.jpg")).constData(), &mp), 0);
  const struct timespec times[2] = {mp.st_atim, mp.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Hot("A/ok_y.jpg")).constData(), times, 0), 0);
  ASSERT_TRUE(QFile::remove(Hot("A/z.jpg")));
  ASSERT_TRUE(QFile::remove(Hot("B/z.jpg")));
  MoveBack();
  // z came back from its last copy, so its two files that had gone are no loss.
  ExpectInputRestored();
  EXPECT_EQ(Tree(hot), QStringList{"A/mp_y.jpg"});
  EXPECT_EQ(testUi().texts(), AllBack(3));
  EXPECT_EQ(mover.PendingEntries(), 0);
  EXPECT_EQ(mover.notes, MoveBackNotes(false));
}

TEST_F(Sorted, AnImageGoneFromEveryGalleryIsNamedWithEachOfItsFiles) {
  for (const char* g : {"A", "B", "C"}) ASSERT_TRUE(QFile::remove(Hot(QString::fromLatin1(g) + "/z.jpg")));
  MoveBack();
  EXPECT_EQ(testUi().texts(), Stayed(2, {W::GONE_ONE()}, {Said(Hot("A/z.jpg"), W::GONE_TAKEN()), Said(Hot("B/z.jpg"), W::GONE_TAKEN()),
                                         Said(Hot("C/z.jpg"), W::GONE_TAKEN())}));
  EXPECT_EQ(Tree(in), (QStringList{"A.jpg", "B.jpg", "C.jpg", "x.jpg", "y.jpg"}));
  // Said once in words: its files are no longer in the hot folder, so the
  // journal is done with, and sorting works again.
  EXPECT_EQ(mover.JournalSize(), 0);
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  EXPECT_EQ(mover.notes, MoveBackNotes(false));
}

TEST_F(Sorted, ADifferentFileInTheInputFolderStopsThatEntryAndBothStayUntilItIsGone) {
  const QByteArray theirs = "a new picture that took the name";
  ASSERT_FALSE(ImagingFixtures::WriteFile(in, QStringLiteral("x.jpg"), theirs).isEmpty());
  MoveBack();
  EXPECT_EQ(ReadAll(QDir(in).filePath("x.jpg")), theirs);
  // The moved x and both its copies stay in the hot folder, untouched.
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "B/x.jpg", "C/x.jpg"}));
  for (const QString& p : Tree(hot)) EXPECT_EQ(ReadAll(Hot(p)), original["x.jpg"]);
  const QString taken = W::STAYS_NAME_TAKEN().arg(QDir(in).filePath("x.jpg"));
  EXPECT_EQ(testUi().texts(),
            Stayed(2, {W::STAY_ONE().arg(W::WHY_NAME_TAKEN().arg(in))}, {Said(Hot("A/x.jpg"), taken), Said(Hot("B/x.jpg"), taken), Said(Hot("C/x.jpg"), taken)}, 1));
  EXPECT_EQ(ReadAll(QDir(in).filePath("y.jpg")), original["y.jpg"]);
  EXPECT_EQ(ReadAll(QDir(in).filePath("z.jpg")), original["z.jpg"]);
  // The way back stays: once the other picture is away, x comes back too.
  EXPECT_EQ(mover.ImagesOut(), 1);
  EXPECT_TRUE(QFile::exists(mover.JournalFile()));
  EXPECT_EQ(mover.notes, MoveBackNotes(true));
  ASSERT_TRUE(QFile::rename(QDir(in).filePath("x.jpg"), tmp.filePath("theirs.jpg")));
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

struct BackFailCase {
  const char* what;
  FaultyFileOps::Op op;
  const char* pathPart;
  int err;
  bool throws;
};

const BackFailCase kBackFails[] = {
    {"move fails", FaultyFileOps::kRename, "A/y.jpg", EIO, false},
    {"file unreadable", FaultyFileOps::kLstat, "A/y.jpg", EACCES, false},
    {"exception", FaultyFileOps::kRename, "A/y.jpg", 0, true},
};

class MoveBackFailure : public Sorted, public ::testing::WithParamInterface<BackFailCase> {};

TEST_P(MoveBackFailure, TheEntryStaysAndTheOthersStillGoBack) {
  const BackFailCase c = GetParam();
  if (c.throws)
    ops.AddThrow(c.op, c.pathPart);
  else
    ops.Add(c.op, c.pathPart, c.err);
  MoveBack();
  ops.Clear();
  // y's copies stood in for it; its own file stays in the hot folder, named
  // as the copy it now is.
  EXPECT_EQ(testUi().texts(),
            Stayed(3, {W::BACK_ONE().arg(W::WHY_COPY_STAYED())},
                   {Said(QDir(in).filePath("y.jpg"), W::BACK_COPY_STAYED().arg(Hot("A/y.jpg")))}));
  EXPECT_EQ(Tree(hot), QStringList{"A/y.jpg"});
  ExpectInputRestored();
  // Reported once, it is the photographer's now: a second move back has nothing to do.
  testUi().clear();
  MoveBack();
  EXPECT_EQ(Tree(hot), QStringList{"A/y.jpg"});
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_NOTHING_TO_MOVE_BACK()});
}

INSTANTIATE_TEST_SUITE_P(Steps, MoveBackFailure, ::testing::ValuesIn(kBackFails),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Sorted, CancelLeavesTheRestForTheNextMoveBack) {
  std::atomic<int> renames{0};
  ops.before = [&](FaultyFileOps::Op op, const QByteArray&) {
    if (op == FaultyFileOps::kRename && ++renames == 2) mover.CancelCreation();
  };
  MoveBack();
  ops.before = nullptr;
  EXPECT_TRUE(testUi().texts().isEmpty());
  EXPECT_EQ(Tree(in).size(), 3 + 2);
  EXPECT_TRUE(mover.notes.contains("way back kept"));
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(3));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

}  // namespace
}  // namespace SortTests

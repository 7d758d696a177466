// A move back takes only what its sort placed: a file someone else put at a
// place the sort meant to fill stays where it is, and so does whatever held a
// place before the sort, also under the names the hot folder's program gives
// its files ("ok_", "mp_").

#include "sort_fixture.h"

#include <atomic>


namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

class PlacedOnly : public TwoGalleries {};

// ---------------------------------------------------------------- a file put at a planned place

// Another station copies y.jpg (times and all) to the place the sort means to
// put it, while the sort is under way: the sort stops there, and no move back,
// in this run or after a start, takes that file for the sort's.
class ForeignFile : public PlacedOnly, public ::testing::WithParamInterface<bool> {};

TEST_P(ForeignFile, AtAPlannedPlaceIsLeftAloneAndSaid) {
  const bool restart = GetParam();
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
  Add(QStringLiteral("x.jpg"));
  Add(QStringLiteral("y.jpg"));
  std::atomic<bool> copied = false;
  const QString foreignPath = Hot(QStringLiteral("A/y.jpg"));
  ops.before = [&](FaultyFileOps::Op op, const QByteArray& paths) {
    if (op != FaultyFileOps::kRename || copied || !paths.contains("/in/x.jpg\n")) return;
    copied = true;
    CopyWithTimes(QDir(in).filePath("y.jpg"), foreignPath);
  };
  Sort(false);
  ops.before = nullptr;
  ASSERT_TRUE(copied);
  ASSERT_EQ(testUi().texts().size(), 1) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[0].contains(QStringLiteral("dst=exists"))) << Box().toStdString();
  testUi().clear();
  const QByteArray foreign = ReadAll(foreignPath);
  ASSERT_EQ(foreign, original["y.jpg"]);

  std::unique_ptr<Joined<RecordingMover>> next;
  ThumbnailMover* m = &mover;
  if (restart) {
    next = Restarted();
    ASSERT_TRUE(next->LoadJournal());
    m = next.get();
  }
  EXPECT_EQ(m->ImagesOut(), 1);
  m->StartMove(true);
  WaitFor(*m);
  EXPECT_EQ(ReadAll(foreignPath), foreign);
  EXPECT_EQ(Tree(hot), QStringList{"A/y.jpg"});
  ExpectInputRestored();
  ASSERT_EQ(testUi().boxes.size(), 1u) << Box().toStdString();
  const ShownBox& box = testUi().boxes[0];
  EXPECT_FALSE(box.error);
  EXPECT_EQ(box.text, W::TXT_IMAGES_BACK().arg(1) + DEOL() + " (" + in + ")" + DEOL() + W::FOREIGN_ONE());
  EXPECT_EQ(box.details, foreignPath + ": " + W::LEFT_FOREIGN());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

INSTANTIATE_TEST_SUITE_P(Runs, ForeignFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "afterAStart" : "inTheSameRun"; });

// ---------------------------------------------------------------- places held under the program's names

// The first sort's files, renamed by the hot folder's program ("ok_", or
// "mp_"), hold their places: a second sort of the same shoot (copied with its
// times) cut short never has them taken by its move back.
struct Cut {
  const char* what;
  const char* prefix;
  std::function<void(FaultyFileOps&)> fault;
  int back;  // images the move back counts as back
  friend void PrintTo(const Cut& c, std::ostream* os) { *os << c.what; }
};

const Cut kCuts[] = {
    {"a move that fails, ok_", "ok_", [](FaultyFileOps& o) { o.Add(FaultyFileOps::kRename, "again/y.jpg\n", EIO); },
     1},
    {"a move that fails, mp_", "mp_", [](FaultyFileOps& o) { o.Add(FaultyFileOps::kRename, "again/y.jpg\n", EIO); },
     1},
    {"a kill between a record and its move, ok_", "ok_",
     [](FaultyFileOps& o) {
       o.Add(FaultyFileOps::kRename, "again/y.jpg\n", EIO);
       o.Add(FaultyFileOps::kAppend, "drop", EIO);
     },
     2},
};

class HeldPlace : public PlacedOnly, public ::testing::WithParamInterface<Cut> {};

TEST_P(HeldPlace, UnderTheProgramsNameIsNeverTakenByASecondSort) {
  const Cut& c = GetParam();
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
  Add(QStringLiteral("x.jpg"));
  Add(QStringLiteral("y.jpg"));
  const QString again = tmp.filePath(QStringLiteral("again"));
  ASSERT_TRUE(QDir().mkpath(again));
  for (const char* n : {"A.jpg", "B.jpg", "x.jpg", "y.jpg"})
    CopyWithTimes(QDir(in).filePath(n), QDir(again).filePath(n));
  Sort(false);
  ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  // The hot folder's program marks every file it has taken up.
  for (const QString& p : Tree(hot)) {
    const QFileInfo f(Hot(p));
    ASSERT_TRUE(QFile::rename(f.filePath(), f.path() + '/' + c.prefix + f.fileName()));
  }
  const std::map<QString, QByteArray> first = Contents(hot);
  ASSERT_EQ(first.size(), 4u);

  // The same shoot sorted again, and cut short after its first image.
  mover.Init(SortRecordsFrom(&thumbs), QFile::encodeName(again));
  c.fault(ops);
  // The first sort's files are still there under their new names: giving up
  // its way back is asked first, and answered so.
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false);
  ops.Clear();
  ASSERT_EQ(testUi().texts().size(), 2) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[0].startsWith(W::ASK_GIVE_UP_SORTED().section('%', 0, 0))) << Box().toStdString();
  testUi().clear();

  auto next = Restarted();
  ASSERT_TRUE(next->LoadJournal());
  EXPECT_EQ(next->ImagesOut(), 1);
  next->StartMove(true);
  WaitFor(*next);
  EXPECT_EQ(testUi().texts(), QStringList{W::TXT_IMAGES_BACK().arg(c.back) + DEOL() + " (" + again + ")"});
  EXPECT_EQ(Contents(hot), first);
  for (const char* n : {"A.jpg", "B.jpg", "x.jpg", "y.jpg"})
    EXPECT_EQ(ReadAll(QDir(again).filePath(n)), original[n]) << n;
}

INSTANTIATE_TEST_SUITE_P(Cuts, HeldPlace, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace SortTests

// A folder of the sort that the system numbers anew (a share mounted again,
// a card or disk on another port) is still the sort's: its images come home,
// after a question where nothing tells either way. Another folder of the same
// name is refused in words that say so, and nothing moves.

#include "sort_fixture.h"

#include "sorting/journalrestore.h"


namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QByteArray Bytes(const QString& s) { return QFile::encodeName(s); }

// The file operations as seen after a folder's file system was mounted
// anew: everything in it on another device number, and (where the file
// system makes its numbers up at each mount) the folder itself under another
// inode. Tests cannot mount a share twice; the numbers are what changes.
class RenumberedOps : public FaultyFileOps {
public:
  QByteArray folder;
  uint64_t devShift = 0;
  uint64_t inoShift = 0;

  int Stat(const Dir& d, const QByteArray& n, Info& i, bool follow = false) override {
    const int e = FaultyFileOps::Stat(d, n, i, follow);
    if (e != 0 || folder.isEmpty()) return e;
    const QByteArray path = n.isEmpty() ? d.Path() : d.Child(n);
    if (path == folder || path.startsWith(folder + '/')) {
      i.dev += devShift;
      if (path == folder) i.ino += inoShift;
    }
    return e;
  }
};

class Remount : public TwoGalleries {
protected:
  void ExpectImagesBack() {
    for (const char* n : {"x.jpg", "y.jpg"})
      EXPECT_EQ(ReadAll(QDir(in).filePath(n)), original[QString::fromLatin1(n)]) << n;
  }
  void ExpectAllStillOut(ThumbnailMover& m, const QByteArray& journal) {
    EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
    EXPECT_FALSE(QFile::exists(QDir(in).filePath("x.jpg")));
    EXPECT_EQ(ReadAll(mover.JournalFile()), journal);
    EXPECT_EQ(m.ImagesOut(), 2);
  }
  QString Asked(const QString& folder) const { return W::ASK_FOLDER_MOUNTED_ANEW().arg(folder); }
  QString Replaced(const QString& folder) const { return W::ERR_FOLDER_REPLACED() + DEOL() + " (" + folder + ")"; }
  // Copies a folder's files (below it too) with their times.
  static void CopyTree(const QString& from, const QString& to) {
    for (const QString& p : Tree(from)) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir(to).filePath(p)).path()));
      CopyWithTimes(QDir(from).filePath(p), QDir(to).filePath(p));
    }
  }
  RenumberedOps renumbered;
};

// ---------------------------------------------------------------- numbered anew

struct Renumbering {
  const char* what;
  bool input;         // the input folder was mounted anew, else the hot folder
  uint64_t inoShift;  // the folder's own number changed too
  // The question where nothing tells either way, and its answer; none: no question.
  bool asked;
  bool moveBack;
  friend void PrintTo(const Renumbering& r, std::ostream* os) { *os << r.what; }
};

const Renumbering kRenumberings[] = {
    {"the hot folder's share mounted again", false, 0, false, true},
    {"the input folder's disk on another port", true, 0, false, true},
    {"the hot folder with new numbers, the sort's files found in it", false, 7, false, true},
    {"the input folder with new numbers, the move back confirmed", true, 7, true, true},
    {"the input folder with new numbers, the question left at its default", true, 7, true, false},
};

class Renumbered : public Remount, public ::testing::WithParamInterface<Renumbering> {};

TEST_P(Renumbered, IsTheSortsFolderAndItsImagesComeHome) {
  const Renumbering& r = GetParam();
  Shoot();
  const QByteArray journal = ReadAll(mover.JournalFile());
  renumbered.folder = Bytes(r.input ? in : hot);
  renumbered.devShift = 1000;
  renumbered.inoShift = r.inoShift;
  auto next = Restarted(&renumbered);
  ASSERT_TRUE(next->LoadJournal());
  EXPECT_EQ(next->ImagesOut(), 2);
  ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  if (r.asked && r.moveBack) testUi().answers.push_back(Seams::kBtnOk);
  next->StartMove(true);
  WaitFor(*next);
  QStringList expected;
  if (r.asked) expected << Asked(in);
  if (r.moveBack) expected << AllBack(2);
  EXPECT_EQ(testUi().texts(), expected);
  if (r.asked) {
    ASSERT_EQ(testUi().choiceButtons.size(), 1u);
    EXPECT_EQ(testUi().choiceButtons[0], (QStringList{W::MOVE_BACK_HERE(), W::CANCEL(), W::CANCEL()}));
  }
  if (!r.moveBack) {
    ExpectAllStillOut(*next, journal);
    return;
  }
  ExpectImagesBack();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Renumbered, ::testing::ValuesIn(kRenumberings),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A move back cut short after the folder was taken as the sort's: the next
// start knows it by its new numbers and asks nothing again. The folder is
// mounted anew while the program that sorted still runs, or before a start.
class ConfirmedOnce : public Remount, public ::testing::WithParamInterface<bool> {};

TEST_P(ConfirmedOnce, IsNotAskedForAgain) {
  const bool afterAStart = GetParam();
  Shoot();
  renumbered.folder = Bytes(in);
  renumbered.devShift = 1000;
  renumbered.inoShift = 7;
  std::unique_ptr<Joined<RecordingMover>> started;
  ThumbnailMover* next = &mover;
  if (afterAStart) {
    started = Restarted(&renumbered);
    ASSERT_TRUE(started->LoadJournal());
    next = started.get();
  } else {
    mover.SetFileOps(&renumbered);
  }
  testUi().answers.push_back(Seams::kBtnOk);
  // The second image cannot come back yet.
  renumbered.Add(FaultyFileOps::kRename, "/y.jpg\n", EIO);
  next->StartMove(true);
  WaitFor(*next);
  ASSERT_EQ(testUi().texts().size(), 2) << Box().toStdString();
  EXPECT_EQ(testUi().texts()[0], Asked(in));
  EXPECT_EQ(next->ImagesOut(), 1);
  testUi().clear();
  renumbered.Clear();
  next->ReleaseJournal();
  auto third = Restarted(&renumbered);
  ASSERT_TRUE(third->LoadJournal());
  third->StartMove(true);
  WaitFor(*third);
  EXPECT_EQ(testUi().texts(), AllBack(1));
  ExpectImagesBack();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Runs, ConfirmedOnce, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "afterAStart" : "inTheSameRun"; });

// ---------------------------------------------------------------- another folder of the same name

class ReplacedByACopy : public Remount, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplacedByACopy, IsRefusedAsAnotherFolderAndNothingMoves) {
  const bool input = GetParam();
  Shoot();
  const QByteArray journal = ReadAll(mover.JournalFile());
  const QString folder = input ? in : hot;
  const QString copy = folder + QStringLiteral(".copy");
  CopyTree(folder, copy);
  ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".old")));
  ASSERT_TRUE(QDir().rename(copy, folder));
  const QStringList inBefore = Tree(in);
  MoveBack();
  EXPECT_EQ(testUi().texts(), QStringList{Replaced(folder)});
  EXPECT_EQ(mover.notes, MoveBackNotes(true));
  EXPECT_EQ(Tree(in), inBefore);
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
  EXPECT_EQ(ReadAll(mover.JournalFile()), journal);
  EXPECT_EQ(mover.ImagesOut(), 2);
  // The next start says the same, and the sort's folder put back brings everything home.
  testUi().clear();
  auto next = Restarted();
  ASSERT_TRUE(next->LoadJournal());
  next->StartMove(true);
  WaitFor(*next);
  EXPECT_EQ(testUi().texts(), QStringList{Replaced(folder)});
  ASSERT_TRUE(QDir(folder).removeRecursively());
  ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".old"), folder));
  testUi().clear();
  next->StartMove(true);
  WaitFor(*next);
  EXPECT_EQ(testUi().texts(), AllBack(2));
  ExpectImagesBack();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folders, ReplacedByACopy, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "input" : "hot"; });

}  // namespace
}  // namespace SortTests

/*
 * Runs whole sorting jobs on real files in a temporary input and hot folder, then compares both
 * folder trees, the journal and the recorded messages with what is expected. A test lays out
 * photos and cards with Add and Known, starts a job through Sort or DoSort and in many cases
 * undoes it with MoveBack. The ops object stands between the mover and the file system, so a test
 * can fail, throw at, slow down or watch a single file operation. Messages pile up in testUi(), so
 * a test clears them where it wants to see just those of the next job.
 */
#include "sort_fixture.h"
#include "base/filenames.h"

#include "imaging/ui/progresswin.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/utilfuncs.h"
#include "sorting/thumbnailmoverwords.h"

#include <QLabel>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <sys/stat.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

// A day: images before the first card, a known customer's group gallery, an
// unknown code, and a run of two cards whose images go into both galleries.
class Shoot : public SortTest {
protected:
  // Nine images, four of them cards. IMG_02 and IMG_06 belong to the same customer 17 but differ
  // in gallery number and password, so they share a customer folder and get a gallery folder each.
  // IMG_06 and IMG_07 stand side by side and form the run whose images, IMG_08 and IMG_09, are
  // wanted in both galleries.
  void MakeShoot() {
    Add(QStringLiteral("IMG_01.jpg"));
    // The sharp s and the umlaut make the folder name differ from the stored name: it has to
    // become "Grosser Baer-17". An empty password gives the "group" form of the gallery folder,
    // g5-group-C, while "pw" below gives g8-P8.
    Known(Add(QStringLiteral("IMG_02.jpg"), QStringLiteral("C")), QStringLiteral("17"),
          QStringLiteral("Gro\u00DFer B\u00E4r"), QStringLiteral("5"), QString());
    Add(QStringLiteral("IMG_03.jpg"));
    Add(QStringLiteral("IMG_04.jpg"), QStringLiteral("XYZ"))->mQrKnown = CodeUnknown;
    Add(QStringLiteral("IMG_05.jpg"));
    Known(Add(QStringLiteral("IMG_06.jpg"), QStringLiteral("P8")), QStringLiteral("17"),
          QStringLiteral("Gro\u00DFer B\u00E4r"), QStringLiteral("8"), QStringLiteral("pw"));
    Add(QStringLiteral("IMG_07.jpg"), QStringLiteral("QQ"));
    Add(QStringLiteral("IMG_08.jpg"));
    Add(QStringLiteral("IMG_09.jpg"));
  }
  // The tree after a sort that leaves the cards behind: seven files from five images, since IMG_08
  // and IMG_09 stand twice. The order matters, because Tree() is compared with it as a list:
  // capitals sort before small letters, which puts "unknown" last.
  const QStringList kTreeNo = {
      "Grosser Baer-17/g5-group-C/IMG_03.jpg", "Grosser Baer-17/g8-P8/IMG_08.jpg",
      "Grosser Baer-17/g8-P8/IMG_09.jpg",      "QQ/IMG_08.jpg",
      "QQ/IMG_09.jpg",                         "XYZ/IMG_05.jpg",
      "unknown/IMG_01.jpg"};
  // Each file of the tree holds the bytes of its original.
  void ExpectTreeBytes() {
    for (const QString& p : Tree(hot))
      EXPECT_EQ(ReadAll(QDir(hot).filePath(p)), original[p.section('/', -1)]) << p.toStdString();
  }
};

TEST_F(Shoot, RoundTripSortsIntoTheTreeAndMoveBackRestoresTheInputFolder) {
  MakeShoot();
  Sort(false);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_EQ(Tree(hot), kTreeNo);
  ExpectTreeBytes();
  // The cards stayed; every other image left the input folder.
  EXPECT_EQ(Tree(in), (QStringList{"IMG_02.jpg", "IMG_04.jpg", "IMG_06.jpg", "IMG_07.jpg"}));
  // One journal entry per file put into the hot folder; the image after the
  // run of two cards was moved once and copied once.
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), size_t(kTreeNo.size()));
  int copies = 0;
  // True adds one, so this counts the Copied entries. Five images make seven files, so two must be
  // copies, one each for IMG_08 and IMG_09.
  for (const JournalEntry& e : journal) copies += e.kind == JournalEntry::Copied;
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(mover.notes, QStringList{"sort begun"});
  EXPECT_EQ(SysPref(QStringLiteral("mruHotPath")), hot);
  EXPECT_TRUE(QFile::exists(mover.JournalFile()));

  MoveBack();
  // The message counts images, not files: five came back, although seven files left the hot
  // folder.
  EXPECT_EQ(testUi().texts(), AllBack(5));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  // The folders the sort made went with the images.
  EXPECT_TRUE(QDir(hot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_EQ(mover.PendingEntries(), 0);
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  // Once reported, the journal is gone: a second move back has nothing to do.
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_NOTHING_TO_MOVE_BACK()});
  ExpectInputRestored();
}

TEST_F(Shoot, WithQrImagesTheCardsGoIntoTheirOwnFolderOnly) {
  MakeShoot();
  Sort(true);
  QStringList want = kTreeNo;
  // Cards do not follow the rule for photos: IMG_06 and IMG_07 form one run, yet each goes to its
  // own gallery alone. That adds four files to the seven.
  want << "Grosser Baer-17/g5-group-C/IMG_02.jpg" << "XYZ/IMG_04.jpg" << "Grosser Baer-17/g8-P8/IMG_06.jpg"
       << "QQ/IMG_07.jpg";
  want.sort();
  EXPECT_EQ(Tree(hot), want);
  EXPECT_TRUE(Tree(in).isEmpty());
  ExpectTreeBytes();
  MoveBack();
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

TEST_F(Shoot, ProgressWindowShowsTheSortAndMoveBackLines) {
  MakeShoot();
  Sort(false);
  ASSERT_TRUE(mover.Progress());
  EXPECT_EQ(ProgressWin::Of(mover.Progress())->windowTitle(), QStringLiteral("Moving Images ..."));
  EXPECT_EQ(ProgressWin::Of(mover.Progress())->introLbl()->text(), QString::fromUtf8("Moving sorted images to their target folders \u2026"));
  EXPECT_FALSE(ProgressWin::Of(mover.Progress())->isVisible());
  MoveBack();
  EXPECT_EQ(ProgressWin::Of(mover.Progress())->introLbl()->text(), QString::fromUtf8("Moving images back to source folder \u2026"));
  EXPECT_FALSE(ProgressWin::Of(mover.Progress())->isVisible());
}

TEST_F(Shoot, AFileAlreadyInTheHotFolderIsNeverReplaced) {
  MakeShoot();
  // A foreign file sits at the second target of IMG_08. Galleries are worked through one after the
  // other, so IMG_08 and IMG_09 have already gone to g8-P8 when the copy into QQ meets it.
  const QString taken = QDir(hot).filePath(QStringLiteral("QQ/IMG_08.jpg"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(taken).path()));
  const QByteArray theirs = "an earlier sort's picture";
  ASSERT_FALSE(ImagingFixtures::WriteFile(QFileInfo(taken).path(), QStringLiteral("IMG_08.jpg"), theirs).isEmpty());

  Sort(false);
  ASSERT_EQ(testUi().texts().size(), 1);
  EXPECT_EQ(testUi().texts().first(), W::ERR_CANT_MOVE_IMAGE() + DEOL() + " (dst=exists, " + taken + ")");
  EXPECT_EQ(ReadAll(taken), theirs);
  // Nothing is lost: every image is in the input folder or journaled in the hot folder.
  for (const JournalEntry& e : mover.Journal())
    EXPECT_EQ(ReadAll(QFile::decodeName(e.destination)), original[FileNames::Display(e.inputName)])
        << e.inputName.toStdString();
  testUi().clear();
  MoveBack();
  // IMG_03, IMG_05, IMG_08 and IMG_09 had gone before the stop. IMG_01 had not left yet, so four
  // come back, not five.
  EXPECT_EQ(testUi().texts(), AllBack(4));
  ExpectInputRestored();
  EXPECT_EQ(Tree(hot), QStringList{"QQ/IMG_08.jpg"});
  EXPECT_EQ(ReadAll(taken), theirs);
}

TEST_F(SortTest, SortingAFolderOfTheHotFolderIntoItLeavesItsImagesInPlace) {
  // The user loaded a gallery folder of the hot folder and sorts into the same hot folder.
  in = QDir(hot).filePath(QStringLiteral("XYZ"));
  ASSERT_TRUE(QDir().mkpath(in));
  // SortRecordsFrom gets the address of the list, which is read when the sort starts, so the
  // records added below still count.
  mover.Init(SortRecordsFrom(&thumbs), QFile::encodeName(in));
  mover.SetQrTooQuestion(&MoveQWin::Ask);
  Add(QStringLiteral("card.jpg"), QStringLiteral("XYZ"))->mQrKnown = CodeUnknown;
  Add(QStringLiteral("b.jpg"));
  Add(QStringLiteral("other.jpg"), QStringLiteral("QQ"));
  Add(QStringLiteral("c.jpg"));
  Sort(true);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  // card.jpg and b.jpg have XYZ as their gallery, so for them source and target are the same file;
  // other.jpg and c.jpg go to QQ.
  EXPECT_EQ(Tree(hot), (QStringList{"QQ/c.jpg", "QQ/other.jpg", "XYZ/b.jpg", "XYZ/card.jpg"}));
  // Only the two that really moved are journaled; nothing could delete the others.
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 2u);
  for (const JournalEntry& e : journal) EXPECT_EQ(e.kind, JournalEntry::Moved);
  MoveBack();
  ExpectInputRestored();
  EXPECT_EQ(Tree(hot), (QStringList{"XYZ/b.jpg", "XYZ/c.jpg", "XYZ/card.jpg", "XYZ/other.jpg"}));
}

TEST_F(Shoot, CancelTakesEffectBetweenFilesSoDiskAndJournalAgree) {
  MakeShoot();
  // The user cancels while the third file is being moved.
  std::atomic<int> renames{0};
  // The hook is called from the job's thread, hence the atomic counter. It asks for the cancel in
  // the middle of the third move, which shows that a file already begun is still finished and
  // journaled.
  ops.before = [&](FaultyFileOps::Op op, const QByteArray&) {
    if (op == FaultyFileOps::kRename && ++renames == 3) mover.CancelCreation();
  };
  Sort(false);
  ops.before = nullptr;
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 3u);  // the file under way finished, with its entry
  QStringList journaled;
  for (const JournalEntry& e : journal) journaled << QDir(hot).relativeFilePath(QFile::decodeName(e.destination));
  journaled.sort();
  EXPECT_EQ(Tree(hot), journaled);
  // The first three files are moves without a copy, so the nine images must add up to nine files:
  // six still in the input folder and three gone.
  EXPECT_EQ(Tree(in).size() + Tree(hot).size(), int(original.size()));
  MoveBack();
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

TEST_F(Shoot, QuittingDuringASortWaitsForTheFileUnderWayAndStartsNoOther) {
  MakeShoot();
  // A mover of its own, because this one must be destroyed while its job runs. It shares the
  // fixture's file operations and records.
  auto m = std::make_unique<Joined<ThumbnailMover>>();
  m->SetFileOps(&ops);
  m->Init(SortRecordsFrom(&thumbs), QFile::encodeName(in));
  m->SetQrTooQuestion(&MoveQWin::Ask);
  std::atomic<int> renames{0};
  ops.before = [&](FaultyFileOps::Op op, const QByteArray&) {
    if (op == FaultyFileOps::kRename && ++renames == 2) QThread::msleep(300);  // a slow disk
  };
  testUi().folderAnswers.push_back(hot);
  m->DoSort();
  // Waits until the second rename has begun; the pause in the hook then leaves 300 ms in which
  // reset() meets a file under way. Without the wait the mover could go before a file was moved at
  // all.
  ASSERT_TRUE(QTest::qWaitFor([&] { return renames.load() == 2; }, 60000));
  m.reset();  // as when the program ends
  ops.before = nullptr;
  // By the time reset() returns the job has to be over: the counter is still 2, and the second
  // file is wholly in place.
  EXPECT_EQ(renames.load(), 2);
  EXPECT_EQ(Tree(hot), (QStringList{"Grosser Baer-17/g5-group-C/IMG_03.jpg", "XYZ/IMG_05.jpg"}));
  ExpectTreeBytes();
  EXPECT_EQ(Tree(in).size() + Tree(hot).size(), int(original.size()));
}

TEST_F(Shoot, NoSecondSortOrMoveBackWhileAJobRuns) {
  MakeShoot();
  std::atomic<bool> release{false};
  // Holds the job in its first rename until the test lets go, so that a job is surely running when
  // the second start is tried.
  ops.before = [&](FaultyFileOps::Op op, const QByteArray&) {
    while (op == FaultyFileOps::kRename && !release.load()) QThread::msleep(1);
  };
  testUi().folderAnswers.push_back(hot);
  mover.DoSort();
  ASSERT_TRUE(mover.IsRunning());
  // This answer must stay unused: had the second DoSort opened the folder dialog, it would have
  // been taken from the queue.
  testUi().folderAnswers.push_back(hot);
  mover.DoSort();
  mover.StartMove(true);
  EXPECT_EQ(testUi().beeps, 2);
  EXPECT_EQ(testUi().folderAnswers.size(), 1u);  // nothing asked
  // The waiting rename needs this before WaitIdle, or the job would never end.
  release = true;
  WaitIdle();
  ops.before = nullptr;
  EXPECT_EQ(Tree(hot), kTreeNo);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
}

// Each failure of a sort step, put in where it happens, and the text it leaves.
struct FailCase {
  const char* what;
  FaultyFileOps::Op op;
  const char* pathPart;
  // The errno that the operation reports. The rows that throw have 0 here, and it is not used for
  // them.
  int err;
  bool throws;
  // Matching calls let through before the fault strikes. "first target gone" uses 1:
  // g8-P8/IMG_08.jpg is looked at once as a target and passes, then again as the source of the
  // copy for QQ, and there it is missing.
  int skip;
  const char* message;  // "folder" or "image"
  // Ending of the message, where %1 is the hot folder and %2 the journal file.
  const char* detail;
};

// Folder rows come first, image rows after them. The numbers in the details are errno values and
// have to agree with the err column: 5 is EIO, 13 EACCES and 28 ENOSPC.
const FailCase kFails[] = {
    {"customer folder", FaultyFileOps::kMakeDir, "/Grosser Baer-17", EIO, false, 0, "folder",
     " (%1/Grosser Baer-17)"},
    {"gallery folder", FaultyFileOps::kMakeDir, "/g8-P8", ENOSPC, false, 0, "folder",
     " (%1/Grosser Baer-17/g8-P8)"},
    {"exception while making folders", FaultyFileOps::kOpenDir, "/XYZ", 0, true, 1, "folder", " (exception, %1/XYZ)"},
    {"a link in place of a gallery folder", FaultyFileOps::kOpenDir, "/QQ", ELOOP, false, 1, "folder", " (%1/QQ)"},
    {"journal refuses a folder", FaultyFileOps::kAppend, "folder XYZ", ENOSPC, false, 0, "folder", " (%1/XYZ)"},
    {"source gone", FaultyFileOps::kLstat, "/in/IMG_05.jpg", ENOENT, false, 0, "image",
     " (src=missing, %1/XYZ/IMG_05.jpg)"},
    {"first target gone", FaultyFileOps::kLstat, "g8-P8/IMG_08.jpg", ENOENT, false, 1, "image",
     " (src=missing2, %1/QQ/IMG_08.jpg)"},
    {"destination unreadable", FaultyFileOps::kLstat, "XYZ/IMG_05.jpg", EACCES, false, 0, "image",
     " (dst=NIL, 13, %1/XYZ/IMG_05.jpg)"},
    {"destination taken meanwhile", FaultyFileOps::kRename, "XYZ/IMG_05.jpg", EEXIST, false, 0, "image",
     " (dst=exists, %1/XYZ/IMG_05.jpg)"},
    {"copy fails", FaultyFileOps::kCopy, "QQ/IMG_08.jpg", ENOSPC, false, 0, "image",
     " (copying failed, 28, %1/QQ/IMG_08.jpg)"},
    {"move fails", FaultyFileOps::kRename, "IMG_03.jpg", EIO, false, 0, "image",
     " (moving failed, 5, %1/Grosser Baer-17/g5-group-C/IMG_03.jpg)"},
    {"exception while moving", FaultyFileOps::kRename, "IMG_09.jpg", 0, true, 0, "image",
     " (exception, %1/Grosser Baer-17/g8-P8/IMG_09.jpg)"},
    {"journal refuses an image", FaultyFileOps::kAppend, " IMG_05.jpg XYZ/", ENOSPC, false, 0, "image",
     " (journal, 28, %2, %1/XYZ/IMG_05.jpg)"},
};

class SortFailure : public Shoot, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SortFailure, StopsWithItsDetailAndLosesNothing) {
  const FailCase c = GetParam();
  MakeShoot();
  if (c.throws)
    ops.AddThrow(c.op, c.pathPart, c.skip);
  else
    ops.Add(c.op, c.pathPart, c.err, c.skip);
  Sort(false);
  ops.Clear();
  const QString head = QString::fromLatin1(c.message) == "folder" ? W::ERR_CANT_CREATE_FOLDER() : W::ERR_CANT_MOVE_IMAGE();
  // Both values go in with a single arg() call, so a "%2" in the hot folder's path would not be
  // taken for the second placeholder.
  EXPECT_EQ(testUi().texts(),
            QStringList{head + DEOL() + QString::fromLatin1(c.detail).arg(hot, mover.JournalFile())});
  // Whatever stopped the sort, each image is in the input folder or journaled,
  // and a move back brings the input folder back whole.
  testUi().clear();
  // Some faults strike before an image has moved, and a move back would then just say that there
  // is nothing to do.
  if (mover.JournalSize() > 0) {
    MoveBack();
    ASSERT_EQ(testUi().texts().size(), 1);
    // How many images had moved depends on the row, so the text is compared without its number and
    // then searched for the failure sentence.
    EXPECT_TRUE(testUi().texts().first().startsWith(W::TXT_IMAGES_BACK().arg(QString()))) << Box().toStdString();
    EXPECT_FALSE(testUi().texts().first().contains(W::ERR_NOT_ALL_MOVED_BACK())) << Box().toStdString();
  }
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

// Test names may hold only letters, digits and underscores, which rules out the what texts with
// their spaces; the index gives case0, case1 and so on.
INSTANTIATE_TEST_SUITE_P(Steps, SortFailure, ::testing::ValuesIn(kFails),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SortTest, NamesThatAreNotUtf8GoAndComeBackByteForByte) {
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  // The single byte E9 is an accented e in Latin-1 but not valid UTF-8 here. A trip through
  // QString could change it, so the name stays in bytes throughout, and fopen and lstat are used
  // in place of Qt's file classes.
  const QByteArray latin1 = "caf\xe9.jpg";  // from an old camera's card
  const QByteArray path = FileNames::Join(QFile::encodeName(in), latin1);
  {
    FILE* f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("picture", f);
    std::fclose(f);
  }
  auto t = GridMakeThumb(QString(), QStringLiteral("x"));
  t->mFname = latin1;
  thumbs.push_back(t);
  Sort(false);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  struct stat info {};
  EXPECT_EQ(::lstat(FileNames::Join(QFile::encodeName(hot), "K/" + latin1).constData(), &info), 0);
  MoveBack();
  EXPECT_EQ(::lstat(path.constData(), &info), 0);
  EXPECT_EQ(info.st_size, 7);
  EXPECT_TRUE(Tree(hot).isEmpty());
}

TEST_F(SortTest, AnImageWhoseNameIsNoFileNameStopsTheSort) {
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  // Put into the list directly, without a file. As a target the name would lead from K up into the
  // hot folder, as a source out of the input folder.
  thumbs.push_back(GridMakeThumb(QString(), QStringLiteral("../outside.jpg")));
  Sort(false);
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_CANT_MOVE_IMAGE() + DEOL() + " (src=NIL, " + hot + "/K/../outside.jpg)"});
}

TEST_F(SortTest, ASymlinkInPlaceOfACustomerFolderIsRefused) {
  auto card = Add(QStringLiteral("card.jpg"), QStringLiteral("C"));
  Known(card, QStringLiteral("17"), QStringLiteral("Bear"), QStringLiteral("5"), QString());
  Add(QStringLiteral("a.jpg"));
  const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  // The name of the customer folder, Bear-17, is already taken by a link that leads out of the hot
  // folder. Following it would put the gallery and its images elsewhere, so the sort has to stop
  // before a.jpg moves.
  ASSERT_TRUE(QFile::link(elsewhere, QDir(hot).filePath(QStringLiteral("Bear-17"))));
  Sort(false);
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_CANT_CREATE_FOLDER() + DEOL() + " (" + hot + "/Bear-17)"});
  EXPECT_TRUE(Tree(elsewhere).isEmpty());
  ExpectInputRestored();
}

TEST_F(SortTest, AcrossFileSystemsAMoveIsAWholeCopyThenTheSourceGoes) {
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("a.jpg"));
  Add(QStringLiteral("b.jpg"));
  ops.Add(FaultyFileOps::kRename, "/in/", EXDEV);                  // every rename out of the input folder
  ops.Add(FaultyFileOps::kRemove, "/in/b.jpg", EBUSY);             // and b cannot be removed afterwards
  Sort(false);
  EXPECT_EQ(testUi().texts(),
            QStringList{W::ERR_CANT_MOVE_IMAGE() + DEOL() + " (copied only, 16, " + hot + "/K/b.jpg)"});
  EXPECT_EQ(Tree(hot), (QStringList{"K/a.jpg", "K/b.jpg"}));
  EXPECT_EQ(Tree(in), (QStringList{"b.jpg", "card.jpg"}));
  EXPECT_EQ(ReadAll(QDir(hot).filePath("K/a.jpg")), original["a.jpg"]);
  // b exists twice: its hot-folder file is journaled as a copy.
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 2u);
  // As a copy it can simply be deleted by the move back, because b.jpg never left the input
  // folder. A Moved entry would mean bringing it back onto a name that is taken.
  EXPECT_EQ(journal[1].kind, JournalEntry::Copied);
  ops.Clear();
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(2));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

TEST_F(SortTest, HotFolderChoice) {
  Add(QStringLiteral("a.jpg"));
  // Cancelled: no message, nothing moved.
  mover.DoSort();
  EXPECT_TRUE(testUi().texts().isEmpty());
  EXPECT_FALSE(mover.IsRunning());
  EXPECT_TRUE(mover.Hotfolder().isEmpty());
  EXPECT_TRUE(ReadAll(QDir(in).filePath("a.jpg")).size() > 0);

  struct {
    int failingMode;
    QString message;
  } refusals[] = {{R_OK | X_OK, GeneralWords::ERR_DIR_NOT_READABLE()},
                  {W_OK | X_OK, GeneralWords::ERR_DIR_BE_WRITABLE()}};
  for (const auto& r : refusals) {
    testUi().clear();
    testUi().dialogHandler = &AnswerNo;
    // Access is asked readable first, then writable; fail the asked one.
    ops.Clear();
    // The last argument is the number of checks let through: 0 fails the check for reading, 1 lets
    // that one pass and fails the check for writing.
    ops.Add(FaultyFileOps::kAccess, QFile::encodeName(hot), EACCES, r.failingMode == (R_OK | X_OK) ? 0 : 1);
    testUi().folderAnswers.push_back(hot);
    mover.DoSort();
    EXPECT_EQ(testUi().texts(), QStringList{r.message + DEOL() + " (" + hot + ")"});
    EXPECT_TRUE(mover.Hotfolder().isEmpty());
    EXPECT_FALSE(mover.IsRunning());
  }
  EXPECT_TRUE(SysPref(QStringLiteral("mruHotPath")).isEmpty());
}

TEST_F(SortTest, HotFolderDialogAsksWithItsPromptAndOffersANewFolderUnlessTheLastIsThere) {
  Add(QStringLiteral("a.jpg"));
  // A hot folder removed since the last sort: the dialog opens in its parent.
  GridSetPref(QStringLiteral("mruHotPath"), QDir(hot).filePath(QStringLiteral("gone")));
  Sort(false);
  ASSERT_EQ(testUi().folderRequests.size(), 1u);
  const RecordingUi::FolderRequest& r = testUi().folderRequests[0];
  EXPECT_EQ(r.title, GeneralWords::TITLE_SELECT_DIR());
  EXPECT_EQ(r.prompt, QString::fromUtf8("Select a folder (\u201EHotfolder\u201C) to move the sorted images to."));
  EXPECT_EQ(r.startDir, hot);
  EXPECT_EQ(r.suggestedName, "Hotfolder");
  EXPECT_EQ(r.acceptLabel, GeneralWords::SELECT_BTN());
  EXPECT_EQ(Tree(hot), QStringList{"unknown/a.jpg"});

  // The next dialog opens in the chosen folder, ready to take it again: no
  // name is offered that would make a folder inside it.
  MoveBack();
  // Drops the first dialog request along with the messages, so the second one stands at index 0.
  testUi().clear();
  const QString other = tmp.filePath(QStringLiteral("other"));
  ASSERT_TRUE(QDir().mkpath(other));
  Sort(false, other);
  ASSERT_EQ(testUi().folderRequests.size(), 1u);
  EXPECT_EQ(testUi().folderRequests[0].startDir, hot);
  EXPECT_TRUE(testUi().folderRequests[0].suggestedName.isEmpty());
  EXPECT_EQ(testUi().folderRequests[0].prompt, W::TXT_SELECT_OUT_DIR());
  EXPECT_EQ(SysPref(QStringLiteral("mruHotPath")), other);
}

TEST_F(SortTest, HotFolderDialogStartsAtTheStoredFolderOrTheNearestThatExists) {
  const QString home = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).isDir()
                           ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                           : QDir::homePath();
  const QString pdf = ImagingFixtures::WriteFile(hot, QStringLiteral("QR-Codes.pdf"), "%PDF");
  // Just one step up is tried. For "gone/gone" the parent is missing too, and although the folder
  // above it exists, the start is the Desktop or home folder. An empty setting leads there as
  // well.
  const struct {
    QString stored, start;
  } cases[] = {{hot, hot},
               {QDir(hot).filePath("gone"), hot},  // a hot folder removed since: its parent
               {pdf, hot},                          // after a card run: the PDF's folder
               {tmp.filePath("gone/gone"), home},
               {QString(), home}};
  for (const auto& c : cases) {
    GridSetPref(QStringLiteral("mruOutPath"), c.stored);
    EXPECT_EQ(MruStartFolder(QStringLiteral("mruOutPath")), c.start) << c.stored.toStdString();
  }
}

TEST_F(SortTest, MissingInputFolderAndEmptyJournalAreRefusedBeforeAnythingStarts) {
  Add(QStringLiteral("a.jpg"));
  mover.StartMove(true);
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_NOTHING_TO_MOVE_BACK()});
  EXPECT_FALSE(mover.IsRunning());
  // No progress window is made for a start that is refused.
  EXPECT_FALSE(mover.Progress());
  testUi().clear();
  mover.Init(SortRecordsFrom(&thumbs), QByteArray());
  mover.SetQrTooQuestion(&MoveQWin::Ask);
  mover.DoSort();
  mover.StartMove(true);
  // A move back goes by its journal's own folders: with none, there is nothing to move back.
  EXPECT_EQ(testUi().texts(), (QStringList{"FATAL ERROR: input folder item is NIL!", W::ERR_NOTHING_TO_MOVE_BACK()}));
  EXPECT_FALSE(mover.Progress());
}

}  // namespace
}  // namespace SortTests

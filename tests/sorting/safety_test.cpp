// The ways a sort or a move back could lose, misfile or strand an image, each
// tried on real folders through the real mover.

#include "sort_fixture.h"

#include "cards/pdfa4hdl.h"
#include "cards/ui/cardchoices.h"
#include "base/filenames.h"
#include "base/sysprefshdl.h"
#include "base/utilfuncs.h"

#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QByteArray Bytes(const QString& s) { return QFile::encodeName(s); }

// The head of a journal file of a sort from in into hot.
QByteArray JournalHead(const QString& in, const QString& hot) {
  return "Fennick move journal 1\ninput " + Bytes(in).toPercentEncoding("/") + "\nhot " +
         Bytes(hot).toPercentEncoding("/") + '\n';
}

// ---------------------------------------------------------------- a folder of the hot folder sorted again

// The photographer loads the folder an unknown code made (HOT/XYZ), puts a
// card of another gallery in front of its card, and sorts into the same hot
// folder: the image after the two cards belongs to both galleries.
class ReSort : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    in = QDir(hot).filePath(QStringLiteral("XYZ"));
    ASSERT_TRUE(QDir().mkpath(in));
    mover.Init(SortRecordsFrom(&thumbs), Bytes(in));
    mover.SetQrTooQuestion(&MoveQWin::Ask);
    Add(QStringLiteral("abc.jpg"), QStringLiteral("ABC"))->mQrKnown = CodeUnknown;
    Add(QStringLiteral("xyz.jpg"), QStringLiteral("XYZ"))->mQrKnown = CodeUnknown;
    Add(QStringLiteral("img.jpg"));
  }
};

TEST_F(ReSort, TheImageStaysInItsFolderAndNoMoveBackDeletesIt) {
  Sort(false);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_EQ(Tree(hot), (QStringList{"ABC/img.jpg", "XYZ/abc.jpg", "XYZ/img.jpg", "XYZ/xyz.jpg"}));
  // The image never left its place, so no entry can take that place for a copy.
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].kind, JournalEntry::Copied);
  EXPECT_EQ(journal[0].destination, Bytes(QDir(hot).filePath("ABC/img.jpg")));
  // The hot folder's program takes the other gallery's copy.
  ASSERT_TRUE(QFile::remove(QDir(hot).filePath("ABC/img.jpg")));
  MoveBack();
  ExpectInputRestored();
  EXPECT_EQ(testUi().texts(), AllBack(1));
}

TEST_F(ReSort, AJournalThatTakesTheImagesOwnPlaceForACopyNeverRemovesIt) {
  // A journal written by a sorter that got it wrong: the copy's destination
  // is the very file it was copied for.
  WriteJournal({Record("copied", "img.jpg", "XYZ/img.jpg", QDir(in).filePath("img.jpg"))}, in, hot);
  ASSERT_TRUE(mover.LoadJournal());
  MoveBack();
  ExpectInputRestored();
  EXPECT_EQ(testUi().texts(), AllBack(1));
}

// ---------------------------------------------------------------- files marked by the hot folder's program

class Marked : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
    Add(QStringLiteral("x.jpg"));
    Add(QStringLiteral("ok_x.jpg"));
    Sort(false);
    ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    ASSERT_EQ(Tree(hot), (QStringList{"K/ok_x.jpg", "K/x.jpg"}));
  }
  QString Hot(const QString& rel) const { return QDir(hot).filePath(rel); }
};

TEST_F(Marked, AnotherImagesFileIsNeverTakenForAMarkedOne) {
  ASSERT_TRUE(QFile::remove(Hot("K/x.jpg")));  // taken by the hot folder's program
  MoveBack();
  EXPECT_FALSE(QFile::exists(QDir(in).filePath("x.jpg")));
  EXPECT_EQ(ReadAll(QDir(in).filePath("ok_x.jpg")), original["ok_x.jpg"]);
  EXPECT_EQ(testUi().texts(), Stayed(1, {W::GONE_ONE()}, {Said(Hot("K/x.jpg"), W::GONE_TAKEN())}));
}

TEST_F(SortTest, AMarkedFileThatIsNotTheImageStays) {
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("x.jpg"));
  Sort(false);
  const QString k = QDir(hot).filePath(QStringLiteral("K"));
  ASSERT_TRUE(QFile::remove(QDir(k).filePath("x.jpg")));
  // The program leaves files of its own under the marked names: one as long
  // as the image but not it, one of another length.
  QByteArray lookalike = original["x.jpg"];
  lookalike[lookalike.size() / 2] = char(lookalike[lookalike.size() / 2] ^ 0x55);
  ASSERT_FALSE(ImagingFixtures::WriteFile(k, QStringLiteral("ok_x.jpg"), lookalike).isEmpty());
  {
    QFile ok(QDir(k).filePath("ok_x.jpg"));
    ASSERT_TRUE(ok.open(QIODevice::ReadWrite));
    ASSERT_TRUE(ok.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
  }
  ASSERT_FALSE(ImagingFixtures::WriteFile(k, QStringLiteral("mp_x.jpg"), "a thumbnail of its own").isEmpty());
  MoveBack();
  EXPECT_FALSE(QFile::exists(QDir(in).filePath("x.jpg")));
  EXPECT_EQ(Tree(hot), (QStringList{"K/mp_x.jpg", "K/ok_x.jpg"}));
  EXPECT_EQ(ReadAll(QDir(k).filePath("ok_x.jpg")), lookalike);
  // Still there under a marked name, changed: never said to be taken, and
  // its way back stays.
  EXPECT_EQ(testUi().texts(),
            Stayed(0, {W::CHANGED_ONE().arg(hot) + DEOL() + W::LEAVE_CHANGED_ONE()},
                   {Said(QDir(k).filePath("ok_x.jpg"), W::STAYS_CHANGED())}));
  EXPECT_EQ(mover.ImagesOut(), 1);
}

TEST_F(Marked, AFileTheProgramMarkedComesBackUnderItsOwnName) {
  ASSERT_TRUE(QFile::rename(Hot("K/x.jpg"), Hot("K/mp_x.jpg")));
  ASSERT_TRUE(QFile::rename(Hot("K/ok_x.jpg"), Hot("K/ok_ok_x.jpg")));
  MoveBack();
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_EQ(testUi().texts(), AllBack(2));
}

// ---------------------------------------------------------------- links

TEST_F(SortTest, AFolderSwappedForALinkAfterItWasCheckedIsNeverFollowed) {
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("a.jpg"));
  Add(QStringLiteral("b.jpg"));
  const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  // Between the folder's check and the first move, someone puts a link in its place.
  bool swapped = false;
  ops.before = [&](FaultyFileOps::Op op, const QByteArray&) {
    if (op != FaultyFileOps::kRename || swapped) return;
    swapped = true;
    ASSERT_EQ(::rename(Bytes(QDir(hot).filePath("K")).constData(), Bytes(QDir(hot).filePath("K.real")).constData()), 0);
    ASSERT_EQ(::symlink(Bytes(elsewhere).constData(), Bytes(QDir(hot).filePath("K")).constData()), 0);
  };
  Sort(false);
  ops.before = nullptr;
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_TRUE(Tree(elsewhere).isEmpty());
  EXPECT_EQ(Tree(hot), (QStringList{"K.real/a.jpg", "K.real/b.jpg"}));

  // The link is still there at the move back, now with a file of its own: refused.
  ASSERT_FALSE(ImagingFixtures::WriteFile(elsewhere, QStringLiteral("a.jpg"), "not the image").isEmpty());
  MoveBack();
  const QString refused = W::STAYS_FOLDER().arg(qt_error_string(ELOOP));
  EXPECT_EQ(testUi().texts(), Stayed(0, {W::STAY_MANY().arg("2", W::WHY_FOLDER().arg(qt_error_string(ELOOP)))},
                                     {Said(hot + "/K/a.jpg", refused), Said(hot + "/K/b.jpg", refused)}, 2));
  EXPECT_EQ(Tree(in), QStringList{"card.jpg"});
  EXPECT_EQ(ReadAll(QDir(elsewhere).filePath("a.jpg")), "not the image");
}

TEST_F(SortTest, ALinkInTheInputFolderSendsItsImageAndStays) {
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  // The image lies beside the input folder; a relative link shows it there.
  const QString store = tmp.filePath(QStringLiteral("store"));
  ASSERT_TRUE(QDir().mkpath(store));
  const QByteArray picture = ImagingFixtures::Jpeg(ImagingFixtures::Photo(48, 32, QString(), 99), 0, 80);
  ASSERT_FALSE(ImagingFixtures::WriteFile(store, QStringLiteral("pic.jpg"), picture).isEmpty());
  const QByteArray link = Bytes(QDir(in).filePath("link.jpg"));
  ASSERT_EQ(::symlink("../store/pic.jpg", link.constData()), 0);
  thumbs.push_back(GridMakeThumb(QString(), QStringLiteral("link.jpg")));

  Sort(false);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(Bytes(QDir(hot).filePath("K/link.jpg")).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadAll(QDir(hot).filePath("K/link.jpg")), picture);
  ASSERT_EQ(::lstat(link.constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const auto journal = mover.Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].kind, JournalEntry::Copied);

  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  EXPECT_TRUE(Tree(hot).isEmpty());
  ASSERT_EQ(::lstat(link.constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll(QDir(store).filePath("pic.jpg")), picture);
}

// ---------------------------------------------------------------- the journal on the disk

class Journaled : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
    Add(QStringLiteral("a b.jpg"));
    Add(QStringLiteral("c.jpg"), QStringLiteral("L"));
    Add(QStringLiteral("d.jpg"));
  }
  // A new mover, as in the next run of the program: it knows only the file.
  void MoveBackAsANewRun() {
    mover.ReleaseJournal();  // as this run ends
    Joined<RecordingMover> next;
    std::vector<ThumbnailPtr> none;
    next.Init(SortRecordsFrom(&none), QByteArray());
    ASSERT_TRUE(next.LoadJournal());
    EXPECT_EQ(next.JournalInput(), Bytes(in));
    next.StartMove(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next.IsRunning(); }, 60000));
  }
};

TEST_F(Journaled, EachFileIsOnTheDiskInTheJournalBeforeItMoves) {
  QStringList seen;  // what the journal file said as each file was about to move
  ops.before = [&](FaultyFileOps::Op op, const QByteArray& paths) {
    if (op != FaultyFileOps::kRename) return;
    QFile f(mover.JournalFile());
    if (f.open(QIODevice::ReadOnly)) seen << QString::fromUtf8(f.readAll());
    const QByteArray name = BaseName(paths.split('\n').first());
    if (!seen.isEmpty() && !seen.last().contains(QString::fromUtf8(name.toPercentEncoding()))) seen << "MISSING " + name;
  };
  Sort(false);
  ops.before = nullptr;
  ASSERT_EQ(seen.size(), 2);
  EXPECT_FALSE(seen.join('|').contains("MISSING")) << seen.join('|').toStdString();
  // It lies beside the preferences, never in the hot folder.
  EXPECT_EQ(QFileInfo(mover.JournalFile()).absolutePath(), QFileInfo(SysPrefsHdl::PreferencesFolder()).absoluteFilePath());
  EXPECT_EQ(Tree(hot), (QStringList{"K/a b.jpg", "L/d.jpg"}));
  EXPECT_EQ(QFileInfo(mover.JournalFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(Journaled, ANewRunMovesBackFromTheFileAlone) {
  Sort(false);
  MoveBackAsANewRun();
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_EQ(testUi().texts(), AllBack(2));
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

TEST_F(Journaled, ARecordCutOffByAKillIsOneWhoseFileNeverMoved) {
  Sort(false);
  QFile f(mover.JournalFile());
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("moved 10 10 never.jpg K/nev");  // no line end: its write was cut off
  f.close();
  MoveBackAsANewRun();
  ExpectInputRestored();
  EXPECT_EQ(testUi().texts(), AllBack(2));
}

TEST_F(Journaled, AJournalThatCannotBeWrittenStopsTheSortBeforeAnythingMoves) {
  // The last sort's journal stays as long as the new one cannot be written.
  Sort(false);
  ASSERT_EQ(Tree(hot).size(), 2);
  ops.Add(FaultyFileOps::kAppend, "Fennick move journal", ENOSPC);
  testUi().clear();
  // Its images are still in the hot folder: giving up their way back is
  // asked first, and answered so.
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false);
  ops.Clear();
  ASSERT_EQ(testUi().texts().size(), 2);
  EXPECT_TRUE(testUi().texts()[0].startsWith(W::ASK_GIVE_UP_SORTED().section('%', 0, 0))) << Box().toStdString();
  EXPECT_EQ(testUi().texts().mid(1), QStringList{W::ERR_CANT_MOVE_IMAGE() + DEOL() + " (28, " + mover.JournalFile() + ")"});
  EXPECT_EQ(Tree(hot).size(), 2);
  testUi().clear();
  MoveBack();
  ExpectInputRestored();
  EXPECT_EQ(testUi().texts(), AllBack(2));
}

// ---------------------------------------------------------------- runs of records

// The journal as a new run of the program reads it: its entries' places below the hot folder.
QStringList OnDisk(const QString& journalFile) {
  MoveJournal journal;
  QStringList out;
  if (journal.Load(journalFile).outcome == MoveJournal::LoadResult::None) return {QStringLiteral("no journal")};
  for (const JournalEntry& e : journal.Entries()) out << e.hotPath.join('/');
  out.sort();
  return out;
}

TEST_F(SortTest, ARunOfRecordsIsOnTheDiskBeforeTheFirstOfItsFilesMoves) {
  // A gallery longer than one run.
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  for (int i = 0; i < 70; ++i) Add(QStringLiteral("i%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
  QStringList missing;
  int recordsAtFirstMove = -1;
  ops.before = [&](FaultyFileOps::Op op, const QByteArray& paths) {
    if (op != FaultyFileOps::kRename) return;
    const QStringList onDisk = OnDisk(mover.JournalFile());
    if (recordsAtFirstMove < 0) recordsAtFirstMove = int(onDisk.size());
    const QString moving = "K/" + QFile::decodeName(BaseName(paths.split('\n').first()));
    if (!onDisk.contains(moving)) missing << moving;
  };
  Sort(false);
  ops.before = nullptr;
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
  // Written together: the first file moves with the records of those after it already there.
  EXPECT_GT(recordsAtFirstMove, 1);
  EXPECT_EQ(Tree(hot).size(), 70);
  EXPECT_EQ(OnDisk(mover.JournalFile()), Tree(hot));
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(70));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

// A run stopped part way: the entries of the files that did not go are
// dropped on the disk as well, and the journal file alone brings everything back.
struct StopCase {
  const char* what;
  FaultyFileOps::Op op;  // with kRename and no error: the user cancels during that rename
  const char* pathPart;
  int err;
  bool throws;
  const char* detail;         // the message's detail (%1 = the hot folder); empty: none
  QStringList hotTree;        // what the hot folder holds afterwards
  QStringList onDisk;         // what the journal file names afterwards
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }
};

const StopCase kStops[] = {
    {"cancel during the second move", FaultyFileOps::kRename, "/in/i2.jpg", 0, false, "", {"K/i1.jpg", "K/i2.jpg"},
     {"K/i1.jpg", "K/i2.jpg"}},
    {"the third move fails", FaultyFileOps::kRename, "/in/i3.jpg", EIO, false, " (moving failed, 5, %1/K/i3.jpg)",
     {"K/i1.jpg", "K/i2.jpg"}, {"K/i1.jpg", "K/i2.jpg"}},
    {"a check fails for the fourth file", FaultyFileOps::kLstat, "/in/i4.jpg", ENOENT, false,
     " (src=missing, %1/K/i4.jpg)", {"K/i1.jpg", "K/i2.jpg", "K/i3.jpg"}, {"K/i1.jpg", "K/i2.jpg", "K/i3.jpg"}},
    {"the second copy fails", FaultyFileOps::kCopy, "M/j2.jpg", ENOSPC, false, " (copying failed, 28, %1/M/j2.jpg)",
     {"K/i1.jpg", "K/i2.jpg", "K/i3.jpg", "K/i4.jpg", "K/i5.jpg", "L/j1.jpg", "L/j2.jpg", "L/j3.jpg", "M/j1.jpg"},
     {"K/i1.jpg", "K/i2.jpg", "K/i3.jpg", "K/i4.jpg", "K/i5.jpg", "L/j1.jpg", "L/j2.jpg", "L/j3.jpg", "M/j1.jpg"}},
    // Whether the file went is not known: its entry stays for the move back to look.
    {"an exception in the third move", FaultyFileOps::kRename, "/in/i3.jpg", 0, true, " (exception, %1/K/i3.jpg)",
     {"K/i1.jpg", "K/i2.jpg"}, {"K/i1.jpg", "K/i2.jpg", "K/i3.jpg"}},
    // The dropping record cannot be written: the journal keeps the entries of
    // files that never went, as after a kill between the run's flush and its moves.
    {"the drop is not written", FaultyFileOps::kAppend, "drop", EIO, false, " (moving failed, 5, %1/K/i3.jpg)",
     {"K/i1.jpg", "K/i2.jpg"}, {"K/i1.jpg", "K/i2.jpg", "K/i3.jpg", "K/i4.jpg", "K/i5.jpg"}},
};

class StoppedRun : public SortTest, public ::testing::WithParamInterface<StopCase> {
protected:
  void SetUp() override {
    SortTest::SetUp();
    // Five images for K; three after a run of two cards: moved into L, copied into M.
    Add(QStringLiteral("K.jpg"), QStringLiteral("K"));
    for (int i = 1; i <= 5; ++i) Add(QStringLiteral("i%1.jpg").arg(i));
    Add(QStringLiteral("L.jpg"), QStringLiteral("L"));
    Add(QStringLiteral("M.jpg"), QStringLiteral("M"));
    for (int i = 1; i <= 3; ++i) Add(QStringLiteral("j%1.jpg").arg(i));
  }
};

TEST_P(StoppedRun, TheJournalFileNamesWhatWentAndTheNextRunBringsEverythingBack) {
  const StopCase c = GetParam();
  const bool cancel = c.op == FaultyFileOps::kRename && c.err == 0 && !c.throws;
  if (cancel) {
    ops.before = [&](FaultyFileOps::Op op, const QByteArray& paths) {
      if (op == FaultyFileOps::kRename && paths.contains(c.pathPart)) mover.CancelCreation();
    };
  } else if (c.throws) {
    ops.AddThrow(c.op, c.pathPart);
  } else {
    ops.Add(c.op, c.pathPart, c.err);
  }
  if (c.op == FaultyFileOps::kAppend) ops.Add(FaultyFileOps::kRename, "/in/i3.jpg", EIO);
  Sort(false);
  ops.before = nullptr;
  ops.Clear();
  const QString detail = QString::fromLatin1(c.detail);
  EXPECT_EQ(testUi().texts(),
            detail.isEmpty() ? QStringList() : QStringList{W::ERR_CANT_MOVE_IMAGE() + DEOL() + detail.arg(hot)});
  EXPECT_EQ(Tree(hot), c.hotTree);
  EXPECT_EQ(OnDisk(mover.JournalFile()), c.onDisk);

  testUi().clear();
  mover.ReleaseJournal();  // as this run ends
  Joined<RecordingMover> next;
  std::vector<ThumbnailPtr> none;
  next.Init(SortRecordsFrom(&none), QByteArray());
  ASSERT_TRUE(next.LoadJournal());
  next.StartMove(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !next.IsRunning(); }, 60000));
  QSet<QString> images;
  for (const QString& p : c.onDisk) images.insert(p.section('/', -1));
  EXPECT_EQ(testUi().texts(), AllBack(int(images.size())));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_TRUE(QDir(hot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedRun, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// What a kill between a run's flush and its moves leaves: records of files
// that are still in the input folder, some in a folder the sort made, some in
// one it never got to make. They are back, and nothing is named as missing.
TEST_F(SortTest, RecordsOfFilesThatNeverWentAreBackAndNoneIsMissing) {
  Add(QStringLiteral("a.jpg"));
  Add(QStringLiteral("b.jpg"));
  Add(QStringLiteral("c.jpg"));
  ASSERT_TRUE(QDir().mkpath(QDir(hot).filePath(QStringLiteral("K"))));
  ASSERT_TRUE(QFile::rename(QDir(in).filePath("a.jpg"), QDir(hot).filePath("K/a.jpg")));  // the one that went
  const auto record = [&](const char* kind, const QString& name, const QString& rel, const QString& now) {
    return Record(kind, name, rel, now);
  };
  const QString a = QDir(hot).filePath("K/a.jpg"), b = QDir(in).filePath("b.jpg"), c = QDir(in).filePath("c.jpg");
  WriteJournal({"folder K", record("moved", "a.jpg", "K/a.jpg", a), record("moved", "b.jpg", "K/b.jpg", b),
                record("moved", "c.jpg", "K/c.jpg", c), "folder L", record("copied", "b.jpg", "L/b.jpg", b),
                record("copied", "c.jpg", "L/c.jpg", c)});
  ASSERT_TRUE(mover.LoadJournal());
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(3));
  ExpectInputRestored();
  EXPECT_TRUE(QDir(hot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Journals as earlier and later sorts left them: a plain "drop" is the last
// entry, "drop N" the last N; a count that cannot be read, or one larger
// than the entries before it, drops nothing.
TEST_F(SortTest, DropRecordsOfEveryFormAreRead) {
  const struct {
    const char* drop;
    QStringList left;
  } cases[] = {
      {"drop", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "L/e.jpg"}},
      {"drop 1", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "L/e.jpg"}},
      {"drop 3", {"K/a.jpg", "L/e.jpg"}},
      {"drop 4", {"L/e.jpg"}},
      {"drop 5", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "K/d.jpg", "L/e.jpg"}},
      {"drop x", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "K/d.jpg", "L/e.jpg"}},
      {"drop 0", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "K/d.jpg", "L/e.jpg"}},
      {"drop -2", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "K/d.jpg", "L/e.jpg"}},
      {"drop 1 2", {"K/a.jpg", "K/b.jpg", "K/c.jpg", "K/d.jpg", "L/e.jpg"}},
  };
  const QString file = tmp.filePath(QStringLiteral("journal"));
  for (const auto& c : cases) {
    const QByteArray journal = JournalHead(in, hot) +
                               "moved 1 1 a.jpg K/a.jpg\nmoved 1 1 b.jpg K/b.jpg\nmoved 1 1 c.jpg K/c.jpg\n"
                               "moved 1 1 d.jpg K/d.jpg\n" +
                               c.drop + "\nmoved 1 1 e.jpg L/e.jpg\n";
    WriteOwnerOnly(file, journal);
    EXPECT_EQ(OnDisk(file), c.left) << c.drop;
  }
}

// ---------------------------------------------------------------- the hot folder's own remembered folder

class Remembered : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    Add(QStringLiteral("a.jpg"));
    pdfFolder = tmp.filePath(QStringLiteral("pdfs"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
  }
  QString pdfFolder;
};

TEST_F(Remembered, AfterACardRunTheSortStillOpensAtTheHotFolder) {
  GridSetPref(QStringLiteral("mruHotPath"), hot);
  // The card run stores its PDF.
  GridSetPref(QStringLiteral("mruOutPath"), ImagingFixtures::WriteFile(pdfFolder, QStringLiteral("QR-Codes.pdf"), "%PDF"));
  Sort(false);
  ASSERT_EQ(testUi().folderRequests.size(), 1u);
  EXPECT_EQ(testUi().folderRequests[0].startDir, hot);
  EXPECT_TRUE(testUi().folderRequests[0].suggestedName.isEmpty());
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), QDir(pdfFolder).filePath("QR-Codes.pdf"));
}

TEST_F(Remembered, ASetUpFromBeforeKeepsItsHotFolder) {
  GridSetPref(QStringLiteral("mruOutPath"), hot);  // the hot folder, stored before it had a key of its own
  Sort(false);
  ASSERT_EQ(testUi().folderRequests.size(), 1u);
  EXPECT_EQ(testUi().folderRequests[0].startDir, hot);
  EXPECT_EQ(SysPref(QStringLiteral("mruHotPath")), hot);
}

TEST_F(Remembered, NoPdfSaveDialogStartsInsideTheHotFolder) {
  const QString inside = QDir(hot).filePath(QStringLiteral("K"));
  ASSERT_TRUE(QDir().mkpath(inside));
  GridSetPref(QStringLiteral("mruHotPath"), hot);
  for (const QString& stored : {hot, inside, ImagingFixtures::WriteFile(inside, QStringLiteral("QR-Codes.pdf"), "%PDF")}) {
    GridSetPref(QStringLiteral("mruOutPath"), stored);
    PdfA4Hdl cards;
    cards.SetFileChooser(PdfSaveChooser(nullptr));
    testUi().lastSaveDialog.clear();
    (void)cards.GetSaveFI(SysPref(QStringLiteral("mruOutPath")), QStringLiteral("QR-Codes.pdf"));
    ASSERT_GE(testUi().lastSaveDialog.size(), 2) << stored.toStdString();
    EXPECT_FALSE((testUi().lastSaveDialog[1] + "/").startsWith(hot + "/")) << testUi().lastSaveDialog[1].toStdString();
  }
  // A PDF folder of its own stays where it is.
  GridSetPref(QStringLiteral("mruOutPath"), ImagingFixtures::WriteFile(pdfFolder, QStringLiteral("QR-Codes.pdf"), "%PDF"));
  PdfA4Hdl cards;
  cards.SetFileChooser(PdfSaveChooser(nullptr));
  (void)cards.GetSaveFI(SysPref(QStringLiteral("mruOutPath")), QStringLiteral("QR-Codes.pdf"));
  EXPECT_EQ(testUi().lastSaveDialog.value(1), pdfFolder);
  // The overview's and the spreadsheet's dialogs, which start on the desktop,
  // go elsewhere when the hot folder is the desktop or holds it.
  GridSetPref(QStringLiteral("mruHotPath"), QDir::homePath());
  const QString start = OutsideHotfolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  EXPECT_FALSE((start + "/").startsWith(QDir::homePath() + "/")) << start.toStdString();
}

}  // namespace
}  // namespace SortTests

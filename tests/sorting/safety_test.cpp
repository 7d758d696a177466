// The ways a sort or a move back could lose, misfile or strand an image, each
// tried on real folders through the real mover.

#include "sort_fixture.h"

#include "cards/pdfa4hdl.h"
#include "imaging/filenames.h"
#include "shell/sysprefshdl.h"
#include "shell/utilfuncs.h"

#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QByteArray Bytes(const QString& s) { return QFile::encodeName(s); }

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
    mover.Init(&thumbs, Bytes(in));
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
  const QByteArray journal = "Fennick move journal 1\ninput " + Bytes(in).toPercentEncoding("/") + "\nhot " +
                             Bytes(hot).toPercentEncoding("/") + "\ncopied 1 1 img.jpg XYZ/img.jpg\n";
  ASSERT_FALSE(ImagingFixtures::WriteFile(QFileInfo(mover.JournalFile()).path(),
                                          QFileInfo(mover.JournalFile()).fileName(), journal)
                   .isEmpty());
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
  EXPECT_EQ(testUi().texts(), Stayed(1, {" (missing, " + Hot("K/x.jpg") + ")"}));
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
  EXPECT_EQ(testUi().texts(), Stayed(0, {" (missing, " + QDir(k).filePath("x.jpg") + ")"}));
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
  EXPECT_EQ(testUi().texts(), Stayed(0, {QStringLiteral(" (moving failed, %1, %2)").arg(ELOOP).arg(hot + "/K/a.jpg"),
                                         QStringLiteral(" (moving failed, %1, %2)").arg(ELOOP).arg(hot + "/K/b.jpg")}));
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
    Joined<RecordingMover> next;
    std::vector<ThumbnailPtr> none;
    next.Init(&none, QByteArray());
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
  Sort(false);
  ops.Clear();
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_CANT_MOVE_IMAGE() + DEOL() + " (28, " + mover.JournalFile() + ")"});
  EXPECT_EQ(Tree(hot).size(), 2);
  testUi().clear();
  MoveBack();
  ExpectInputRestored();
  EXPECT_EQ(testUi().texts(), AllBack(2));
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
    testUi().lastSaveDialog.clear();
    (void)cards.GetSaveFI(SysPref(QStringLiteral("mruOutPath")), QStringLiteral("QR-Codes.pdf"));
    ASSERT_GE(testUi().lastSaveDialog.size(), 2) << stored.toStdString();
    EXPECT_FALSE((testUi().lastSaveDialog[1] + "/").startsWith(hot + "/")) << testUi().lastSaveDialog[1].toStdString();
  }
  // A PDF folder of its own stays where it is.
  GridSetPref(QStringLiteral("mruOutPath"), ImagingFixtures::WriteFile(pdfFolder, QStringLiteral("QR-Codes.pdf"), "%PDF"));
  PdfA4Hdl cards;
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

#pragma once
// A shoot on disk for the sorter: an input folder of small generated JPEGs,
// their records (cards qualified by hand, as validation leaves them), a hot
// folder, and a mover working through fault-injecting file operations.

#include "faulty_fileops.h"
#include "base/globals.h"
#include "sorting/thumbnailmoverwords.h"
#include "sorting/ui/moveqwin.h"
#include "sorting/thumbnailmover.h"
#include "support/grid_fixtures.h"
#include "support/imaging_fixtures.h"
#include "support/recording_seams.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace SortTests {

// A mover with an application stand-in of its own that records what it tells
// its owner of the way back.
class RecordingMover : public ThumbnailMover {
public:
  RecordingMover() {
    SetOnWayBack([this](WayBack w) {
      notes << (w == WayBack::SortBegun ? QStringLiteral("sort begun")
                : w == WayBack::Kept    ? QStringLiteral("way back kept")
                                        : QStringLiteral("way back gone"));
    });
  }
  AppStandIn stand;
  QStringList notes;  // "sort begun" / "way back kept" / "way back gone"
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SortTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    GridSetDefaultPrefs();
    in = tmp.filePath(QStringLiteral("in"));
    hot = tmp.filePath(QStringLiteral("hot"));
    ASSERT_TRUE(QDir().mkpath(in));
    ASSERT_TRUE(QDir().mkpath(hot));
    mover.SetFileOps(&ops);
    mover.Init(SortRecordsFrom(&thumbs), QFile::encodeName(in));
    mover.SetQrTooQuestion(&MoveQWin::Ask);
    // The card question is answered "no" unless a test answers it otherwise:
    // left without an answer, it cancels the sort.
    testUi().dialogHandler = &AnswerNo;
    // A journal another test of this program left behind is none of this one's.
    QFile::remove(mover.JournalFile());
  }
  static int AnswerNo(QDialog* d) {
    auto* q = qobject_cast<MoveQWin*>(d);
    if (!q) return int(QDialog::Rejected);
    q->noBtn()->click();
    return q->result();
  }

  // Writes an image (a card when code is set) into the input folder and appends its record.
  ThumbnailPtr Add(const QString& name, const QString& code = QString()) {
    const QByteArray bytes = ImagingFixtures::Jpeg(ImagingFixtures::Photo(48, 32, QString(), ++seed), 0, 80) +
                             name.toUtf8();  // distinct bytes per file
    EXPECT_FALSE(ImagingFixtures::WriteFile(in, name, bytes).isEmpty()) << name.toStdString();
    original[name] = bytes;
    auto t = GridMakeThumb(code, name);
    thumbs.push_back(t);
    return t;
  }
  // The record as validation leaves a known code.
  static void Known(const ThumbnailPtr& t, const QString& custNo, const QString& lastName, const QString& galNo,
                    const QString& galPassword) {
    t->mQrKnown = CodeKnown;
    t->mCustNo = custNo;
    t->mCustLastName = lastName;
    t->mGalNo = galNo;
    t->mGalPassword = galPassword;
  }

  // The sort command as the user gives it: the question answered, the hot folder chosen.
  void Sort(bool qrToo, const QString& folder = QString()) {
    testUi().folderAnswers.push_back(folder.isEmpty() ? hot : folder);
    testUi().dialogHandler = [qrToo](QDialog* d) {
      auto* q = qobject_cast<MoveQWin*>(d);
      if (!q) return int(QDialog::Rejected);
      (qrToo ? q->yesBtn() : q->noBtn())->click();
      return q->result();
    };
    mover.DoSort();
    WaitIdle();
  }
  void MoveBack() {
    mover.StartMove(true);
    WaitIdle();
  }
  // Waits for the job's end on the event loop itself (its timer and its
  // worker wake it), without the pauses of a polling wait.
  void WaitIdle() {
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    while (mover.IsRunning() && waited.elapsed() < 60000) loop.processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(mover.IsRunning());
  }

  // Every file below folder, as paths relative to it, sorted.
  static QStringList Tree(const QString& folder) { return ImagingFixtures::FilesBelow(folder); }
  // The input folder holds exactly the original names with their bytes.
  void ExpectInputRestored() {
    QStringList names;
    for (const auto& [n, b] : original) {
      names << n;
      EXPECT_EQ(ReadAll(QDir(in).filePath(n)), b) << n.toStdString();
    }
    names.sort();
    EXPECT_EQ(Tree(in), names);
  }
  QString Box() const { return testUi().texts().join(QStringLiteral("|")); }
  // The one box a move back ends with when all n images are back.
  QStringList AllBack(int n) const {
    return {ThumbnailMoverWords::TXT_IMAGES_BACK().arg(n) + DEOL() + " (" + in + ")"};
  }
  // The box of a move back that left files behind: a headline per reason,
  // the images still out in the hot folder, if any, and under it the list of
  // the files (detail lines in order).
  QStringList Stayed(int back, const QStringList& headlines, const QStringList& lines, int out = 0) const {
    QString box = ThumbnailMoverWords::TXT_IMAGES_BACK().arg(back) + '\n' +
                  ThumbnailMoverWords::ERR_NOT_ALL_MOVED_BACK() + DEOL() + headlines.join('\n');
    if (out > 0) box += DEOL() + ThumbnailMoverWords::TXT_RETRY_LATER().arg(out).arg(hot);
    return {box + '\n' + lines.join('\n')};
  }
  // One line of that box: the file, then what became of it.
  static QString Said(const QString& path, const QString& words) { return path + ": " + words; }
  // The command notifications of the move-back entries (button and menu item).
  // What a move back tells of the way back: kept while images are out.
  static QStringList MoveBackNotes(bool on) { return {on ? "way back kept" : "way back gone"}; }
  // A journal file as a sort writes it: its head (with an empty plan), then
  // the records given (their fields; each line gets its checksum).
  void WriteJournal(const QList<QByteArray>& records, const QString& input = QString(),
                    const QString& hotFolder = QString()) const {
    const QByteArray head = "1765000000 " + QFile::encodeName(input.isEmpty() ? in : input).toPercentEncoding("/") +
                            ' ' + QFile::encodeName(hotFolder.isEmpty() ? hot : hotFolder).toPercentEncoding("/") +
                            " - -";
    QByteArray bytes = MoveJournal::Line("Fennick move journal 3 " + head);
    bytes += MoveJournal::Line("planned 0 " + head);
    for (const QByteArray& r : records) bytes += MoveJournal::Line(r);
    WriteOwnerOnly(mover.JournalFile(), bytes);
  }
  // A file as the journal is written: only its owner may read and write it.
  static void WriteOwnerOnly(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }
  // The record of a file as the sort writes it, with the size and time of
  // the file that lies at path now.
  static QByteArray Record(const char* kind, const QString& name, const QString& rel, const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return QByteArray(kind) + ' ' + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(mtime) + ' ' +
           QFile::encodeName(name).toPercentEncoding() + ' ' + QFile::encodeName(rel).toPercentEncoding("/");
  }

  QTemporaryDir tmp;
  QString in, hot;
  std::vector<ThumbnailPtr> thumbs;
  std::map<QString, QByteArray> original;
  FaultyFileOps ops;
  Joined<RecordingMover> mover;
  unsigned seed = 0;
};

// Two images after a run of two cards: each is moved into A and copied into B.
class TwoGalleries : public SortTest {
public:
  const QString& InFolder() const { return in; }

protected:
  void Shoot() {
    Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
    Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
    Add(QStringLiteral("x.jpg"));
    Add(QStringLiteral("y.jpg"));
    Sort(false);
    ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    ASSERT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
    mover.notes.clear();
    testUi().clear();
  }
  QString Hot(const QString& rel) const { return QDir(hot).filePath(rel); }
  // The next start of the program, on the same configuration folder, with
  // the file operations given (the fixture's when none).
  std::unique_ptr<Joined<RecordingMover>> Restarted(FileOps* with = nullptr) {
    mover.ReleaseJournal();
    auto next = std::make_unique<Joined<RecordingMover>>();
    next->SetFileOps(with ? with : &ops);
    next->Init(SortRecordsFrom(&noRecords), QByteArray());
    return next;
  }
  static void WaitFor(ThumbnailMover& m) { ASSERT_TRUE(QTest::qWaitFor([&] { return !m.IsRunning(); }, 60000)); }
  // A copy of a file with its times, as another station or a backup makes it.
  static void CopyWithTimes(const QString& from, const QString& to) {
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(from).constData(), &st), 0);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0), 0);
  }
  // Every file below folder with its bytes.
  static std::map<QString, QByteArray> Contents(const QString& folder) {
    std::map<QString, QByteArray> m;
    for (const QString& p : Tree(folder)) m[p] = ReadAll(QDir(folder).filePath(p));
    return m;
  }
  std::vector<ThumbnailPtr> noRecords;
};

}  // namespace SortTests

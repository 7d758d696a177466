// The move-back journal read as if anyone could have written it: what is no
// journal of ours is left untouched and said; a damaged one is kept aside
// and what checks out of it still comes back; no damage moves a file the
// sort did not put there, and no summary says all is back while a file of
// the sort stays in the hot folder.

#include "sort_fixture.h"

#include "sorting/journalkey.h"
#include "sorting/journalrestore.h"

#include <QDirIterator>


#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QByteArray Bytes(const QString& s) { return QFile::encodeName(s); }

// A line as the earlier version wrote it: the fields, then their CRC-32.
QByteArray CrcLine(const QByteArray& fields) {
  quint32 c = 0xFFFFFFFFu;
  for (const char ch : fields) {
    c ^= quint8(ch);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return fields + ' ' + QByteArray::number(c ^ 0xFFFFFFFFu, 16).rightJustified(8, '0') + '\n';
}

struct Entry {
  ino_t ino = 0;
  mode_t mode = 0;
  off_t size = 0;
  bool operator==(const Entry& o) const { return ino == o.ino && mode == o.mode && size == o.size; }
};

Entry Look(const QString& path) {
  struct stat st {};
  if (::lstat(Bytes(path).constData(), &st) != 0) return {};
  return {st.st_ino, st.st_mode, st.st_size};
}

// ---------------------------------------------------------------- no journal of ours

struct Hostile {
  const char* what;
  // Puts it at the journal's name; empty or a reason to skip.
  std::function<QString(const QString& journal, const QString& elsewhere)> make;
};

const Hostile kHostile[] = {
    {"a pipe",
     [](const QString& j, const QString&) {
       return ::mkfifo(Bytes(j).constData(), 0600) == 0 ? QString() : QStringLiteral("mkfifo");
     }},
    {"a link to a device",
     [](const QString& j, const QString&) {
       return ::symlink("/dev/zero", Bytes(j).constData()) == 0 ? QString() : QStringLiteral("symlink");
     }},
    {"a link to a journal elsewhere",
     [](const QString& j, const QString& elsewhere) {
       const QString target = QDir(elsewhere).filePath(QStringLiteral("journal"));
       if (ImagingFixtures::WriteFile(elsewhere, QStringLiteral("journal"),
                                      MoveJournal::Line("Fennick move journal 2 1 /in /hot") +
                                          MoveJournal::Line("planned 0"))
               .isEmpty())
         return QStringLiteral("write");
       return ::symlink(Bytes(target).constData(), Bytes(j).constData()) == 0 ? QString() : QStringLiteral("symlink");
     }},
    {"a folder", [](const QString& j, const QString&) { return QDir().mkpath(j) ? QString() : QStringLiteral("mkdir"); }},
    {"a file far larger than any journal",
     [](const QString& j, const QString&) {
       QFile f(j);
       if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("open");
       f.write(MoveJournal::Line("Fennick move journal 2 1 /in /hot"));
       return f.resize(qint64(100) << 20) ? QString() : QStringLiteral("resize");
     }},
    {"another user's file",
     [](const QString& j, const QString&) {
       if (ImagingFixtures::WriteFile(QFileInfo(j).path(), QFileInfo(j).fileName(),
                                      MoveJournal::Line("Fennick move journal 2 1 /in /hot") +
                                          MoveJournal::Line("planned 0"))
               .isEmpty())
         return QStringLiteral("write");
       if (::chown(Bytes(j).constData(), 65534, 65534) != 0) return QStringLiteral("only root can give a file away");
       return QString();
     }},
};

class HostileJournal : public SortTest, public ::testing::WithParamInterface<Hostile> {
protected:
  void TearDown() override {
    QFile::remove(mover.JournalFile());
    QDir(mover.JournalFile()).removeRecursively();
  }
};

TEST_P(HostileJournal, IsLeftUntouchedAndSaidAndNoSortReplacesIt) {
  const QString journal = mover.JournalFile();
  const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  if (const QString why = GetParam().make(journal, elsewhere); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const Entry before = Look(journal);
  // At start: nothing offered, and the file named.
  EXPECT_FALSE(mover.LoadJournal());
  const QString refused = W::ERR_JOURNAL_REFUSED().arg(32) + DEOL() + " (" + journal + ")";
  EXPECT_EQ(testUi().texts(), QStringList{refused});
  EXPECT_EQ(Look(journal), before);
  // A sort would have to replace it: it starts nothing and says so.
  Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("a.jpg"));
  testUi().clear();
  Sort(false);
  EXPECT_EQ(testUi().texts(), QStringList{refused});
  EXPECT_TRUE(Tree(hot).isEmpty());
  ExpectInputRestored();
  EXPECT_EQ(Look(journal), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileJournal, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------- damaged journals

// A shoot sorted, its state on the disk kept (bytes and times), and its
// journal, so that each damage starts from the very same sort.
class DamagedJournal : public SortTest {
protected:
  struct Kept {
    QString path;
    QByteArray bytes;
    struct timespec times[2];
  };

  void SetUp() override {
    SortTest::SetUp();
    // The journal in memory where there is such a folder: every damage is a
    // new start, and a start's flushes on a disk would make them slow.
    if (QDir(QStringLiteral("/dev/shm")).exists()) {
      shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/fennick-journal-XXXXXX"));
      if (shm->isValid()) mover.SetJournalFile(QDir(shm->path()).filePath(QStringLiteral("Tessmark fennick.moveback")));
    }
    // Two images after a run of two cards: each is moved into K and copied into L.
    Add(QStringLiteral("K.jpg"), QStringLiteral("K"));
    Add(QStringLiteral("L.jpg"), QStringLiteral("L"));
    Add(QStringLiteral("a.jpg"));
    Add(QStringLiteral("b.jpg"));
    Sort(false);
    ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
    ASSERT_EQ(Tree(hot), (QStringList{"K/a.jpg", "K/b.jpg", "L/a.jpg", "L/b.jpg"}));
    mover.ReleaseJournal();
    journal = ReadAll(mover.JournalFile());
    ASSERT_FALSE(journal.isEmpty());
    for (const QString& root : {in, hot}) {
      QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString p = it.next();
        Kept k;
        k.path = p;
        k.bytes = ReadAll(p);
        struct stat st {};
        ASSERT_EQ(::stat(Bytes(p).constData(), &st), 0);
        k.times[0] = st.st_atim;
        k.times[1] = st.st_mtim;
        sorted.push_back(k);
      }
    }
    // Another shoot's folder that no sort touched, with files of the same names.
    other = tmp.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(QDir(other).filePath("K")));
    for (const char* n : {"a.jpg", "b.jpg", "K/a.jpg", "K/b.jpg"})
      ASSERT_FALSE(ImagingFixtures::WriteFile(other, QString::fromLatin1(n), QByteArray("another shoot's ") + n).isEmpty());
    otherTree = Snapshot(other);
    // Where the plan ends: damage from here on hits records only.
    const qsizetype planned = journal.indexOf("\nplanned ");
    ASSERT_GT(planned, 0);
    planEnd = journal.indexOf('\n', planned + 1) + 1;
  }

  static std::map<QString, QByteArray> Snapshot(const QString& root) {
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      out[p] = ReadAll(p);
    }
    return out;
  }

  // The disk as the sort left it, with bytes as the journal file.
  void Restore(const QByteArray& bytes) {
    mover.ReleaseJournal();
    testUi().clear();
    // The folders themselves stay: they are the ones the sort used.
    for (const QString& root : {in, hot}) {
      for (const QFileInfo& i : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (i.isDir() && !i.isSymLink())
          QDir(i.filePath()).removeRecursively();
        else
          QFile::remove(i.filePath());
      }
    }
    for (const Kept& k : sorted) {
      QDir().mkpath(QFileInfo(k.path).path());
      QFile f(k.path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(k.bytes);
      f.close();
      ASSERT_EQ(::utimensat(AT_FDCWD, Bytes(k.path).constData(), k.times, 0), 0);
    }
    const QString config = QFileInfo(mover.JournalFile()).path();
    for (const QString& n : QDir(config).entryList({QStringLiteral("*.damaged*")}, QDir::Files))
      QFile::remove(QDir(config).filePath(n));
    WriteOwnerOnly(mover.JournalFile(), bytes);
  }

  // The next start with that journal, and its move back when one is offered.
  void NextStart() {
    if (!mover.LoadJournal()) return;
    mover.StartMove(true);
    WaitIdle();
  }

  // What holds for every damage.
  void ExpectNothingLostOrMisled(const QByteArray& written, const std::string& label) {
    SCOPED_TRACE(label);
    // Every image is in the input folder or still in the hot folder.
    const auto inHot = Snapshot(hot);
    for (const auto& [name, bytes] : original) {
      if (ReadAll(QDir(in).filePath(name)) == bytes) continue;
      bool found = false;
      for (const auto& [p, b] : inHot) found = found || b == bytes;
      EXPECT_TRUE(found) << name.toStdString() << " is lost";
    }
    // A folder no sort touched is never touched.
    EXPECT_EQ(Snapshot(other), otherTree);
    // No summary says all is back while a file of the sort stays.
    for (const QString& box : testUi().texts()) {
      if (box.startsWith(W::TXT_IMAGES_BACK().arg(QString())) && !box.contains(W::ERR_NOT_ALL_MOVED_BACK()))
        EXPECT_TRUE(Tree(hot).isEmpty()) << box.toStdString() << " | " << Tree(hot).join(' ').toStdString();
    }
    // A journal that did not check out is kept aside, byte for byte, and said.
    const QString damaged = W::ERR_JOURNAL_DAMAGED().section(QLatin1Char('%'), 0, 0);
    for (const QString& box : testUi().texts()) {
      if (!box.startsWith(damaged)) continue;
      const QString kept = mover.JournalFile() + QStringLiteral(".damaged");
      EXPECT_TRUE(box.contains(kept)) << box.toStdString();
      EXPECT_EQ(ReadAll(kept), written);
    }
  }
  bool EverythingBack() const {
    for (const auto& [name, bytes] : original)
      if (ReadAll(QDir(in).filePath(name)) != bytes) return false;
    return Tree(hot).isEmpty();
  }

  std::unique_ptr<QTemporaryDir> shm;
  QByteArray journal;
  qsizetype planEnd = 0;
  std::vector<Kept> sorted;
  QString other;
  std::map<QString, QByteArray> otherTree;
};

TEST_F(DamagedJournal, CutAtAnyByteItLosesNothingAndPastItsPlanBringsEverythingBack) {
  for (qsizetype cut = 0; cut < journal.size(); ++cut) {
    const QByteArray written = journal.left(cut);
    Restore(written);
    NextStart();
    ExpectNothingLostOrMisled(written, "cut at " + std::to_string(cut));
    // A cut in a record is what a kill or a power cut leaves, never damage:
    // no box says so. (Head and plan go to the disk in one piece.)
    if (cut >= planEnd) {
      EXPECT_FALSE(testUi().texts().join('|').contains(W::ERR_JOURNAL_DAMAGED().section(QLatin1Char('%'), 0, 0)))
          << "cut at " << cut << ": " << Box().toStdString();
      EXPECT_FALSE(testUi().texts().join('|').contains(W::LEFT_DAMAGED())) << "cut at " << cut;
    }
    // The plan came to the disk with the head: every file the sort put there
    // is known, recorded or not.
    if (cut >= planEnd) EXPECT_TRUE(EverythingBack()) << "cut at " << cut;
    if (HasFailure()) return;
  }
}

TEST_F(DamagedJournal, AFlippedBitAnywhereIsSeenAndKeptAsideAndLosesNothing) {
  for (qsizetype at = 0; at < journal.size(); ++at) {
    QByteArray written = journal;
    written[at] = char(written[at] ^ (1 << (at % 8)));
    Restore(written);
    NextStart();
    ExpectNothingLostOrMisled(written, "bit flipped at " + std::to_string(at));
    // Seen: a line that does not check out is said (the line end itself
    // flipped joins two lines, which do not check out either).
    EXPECT_TRUE(testUi().texts().join('|').contains(W::ERR_JOURNAL_DAMAGED().section(QLatin1Char('%'), 0, 0)) ||
                testUi().texts().join('|').contains(W::ERR_JOURNAL_DAMAGED_IN_PLACE().section(QLatin1Char('%'), 0, 0)))
        << "bit flipped at " << at << ": " << testUi().texts().join('|').toStdString();
    // Wherever it hit (the head and the plan too), every image comes back.
    EXPECT_TRUE(EverythingBack()) << "bit flipped at " << at;
    if (HasFailure()) return;
  }
}

TEST_F(DamagedJournal, AFlippedBitAndLaterStillOffersTheWayBackAtTheNextStart) {
  for (qsizetype at = 0; at < journal.size(); ++at) {
    QByteArray written = journal;
    written[at] = char(written[at] ^ (1 << (at % 8)));
    Restore(written);
    // "Later": the start offers the move back and nothing more happens.
    ASSERT_TRUE(mover.LoadJournal()) << "bit flipped at " << at;
    mover.ReleaseJournal();
    testUi().clear();
    // The next start offers it again, and its move back brings everything home.
    NextStart();
    ExpectNothingLostOrMisled(written, "bit flipped at " + std::to_string(at) + ", later");
    EXPECT_TRUE(EverythingBack()) << "bit flipped at " << at;
    if (HasFailure()) return;
  }
}

TEST_F(DamagedJournal, AnEditedHeadMovesNothingOfAnotherFolder) {
  // The head and its copy at the end of the plan pointed at another shoot's
  // folders, once with the signature left and once signed anew by another
  // installation (anyone without this one's secret).
  const qsizetype headEnd = journal.indexOf('\n') + 1;
  const qsizetype plannedAt = journal.indexOf("\nplanned ") + 1;
  const qsizetype plannedEnd = journal.indexOf('\n', plannedAt) + 1;
  const QList<QByteArray> f = journal.left(headEnd - 1).split(' ');
  const QList<QByteArray> p = journal.mid(plannedAt, plannedEnd - plannedAt - 1).split(' ');
  ASSERT_EQ(f.size(), 10);
  ASSERT_EQ(p.size(), 8);
  const QByteArray otherEnc = Bytes(other).toPercentEncoding("/");
  const auto forged = [](QList<QByteArray> fields, qsizetype at, const QByteArray& value, bool signAnew) {
    const QByteArray sig = fields.takeLast();
    fields[at] = value;
    if (!signAnew) return fields.join(' ') + ' ' + sig + '\n';
    JournalKey::SetSecretForTesting("fedcba9876543210fedcba9876543210");
    const QByteArray line = MoveJournal::Line(fields.join(' '));
    JournalKey::SetSecretForTesting(QByteArray());
    return line;
  };
  for (int field : {0, 1}) {
    for (bool signAnew : {false, true}) {
      const QByteArray written = forged(f, 5 + field, otherEnc, signAnew) + journal.mid(headEnd, plannedAt - headEnd) +
                                 forged(p, 3 + field, otherEnc, signAnew) + journal.mid(plannedEnd);
      Restore(written);
      NextStart();
      ExpectNothingLostOrMisled(written, (field == 0 ? "input" : "hot") + std::string(signAnew ? ", signed anew" : ""));
      EXPECT_EQ(Snapshot(other), otherTree);
    }
  }
}

TEST_F(DamagedJournal, AJournalOfTheEarlierFormIsTakenOverOnlyWhenThePhotographerSaysSo) {
  // What the earlier version wrote: a CRC-32 per line, no signature. A forger
  // can make one point anywhere; so could that version's own sort.
  MoveJournal read;
  ASSERT_TRUE(read.ReadBytes(journal));
  QByteArray earlier = CrcLine("Fennick move journal 2 1765000000 " + Bytes(in).toPercentEncoding("/") + ' ' +
                               Bytes(hot).toPercentEncoding("/"));
  earlier += CrcLine("planned 0");
  for (const QList<QByteArray>& folder : read.Folders()) earlier += CrcLine("folder " + folder.join('/'));
  const QByteArray records = read.Bytes().mid(read.Bytes().indexOf("\nmoved ") + 1);
  for (const QByteArray& line : records.split('\n')) {
    if (line.startsWith("moved ") || line.startsWith("copied "))
      earlier += CrcLine(line.left(line.lastIndexOf(' ')));
  }
  earlier += CrcLine("end");
  const QString question = W::ASK_EARLIER_JOURNAL().section(QLatin1Char('%'), 0, 0);
  // Not answered (the default): set aside as it is, nothing moved.
  Restore(earlier);
  NextStart();
  ExpectNothingLostOrMisled(earlier, "set aside");
  ASSERT_EQ(testUi().texts().size(), 1) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[0].startsWith(question)) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[0].contains(W::IMAGES_WITH_COPIES().arg(W::IMAGES_MANY().arg(2), "4")));
  EXPECT_EQ(Tree(hot), (QStringList{"K/a.jpg", "K/b.jpg", "L/a.jpg", "L/b.jpg"}));
  EXPECT_EQ(ReadAll(mover.JournalFile() + ".earlier"), earlier);
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  QFile::remove(mover.JournalFile() + ".earlier");
  // Taken over (an update in the middle of a shoot): signed anew, and everything comes back.
  Restore(earlier);
  testUi().answers.push_back(Seams::kBtnOk);
  ASSERT_TRUE(mover.LoadJournal());
  EXPECT_FALSE(ReadAll(mover.JournalFile()).startsWith("Fennick move journal 2"));
  mover.StartMove(true);
  WaitIdle();
  EXPECT_TRUE(EverythingBack());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

TEST_F(DamagedJournal, ASecondHeadIsDamageAndTheRecordsStillComeBack) {
  const QByteArray head = journal.left(journal.indexOf('\n') + 1);
  const QByteArray written = journal + head;
  Restore(written);
  NextStart();
  ExpectNothingLostOrMisled(written, "second head");
  const QStringList boxes = testUi().texts();
  ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
  EXPECT_EQ(boxes[0], W::ERR_JOURNAL_DAMAGED().arg(mover.JournalFile() + ".damaged", QStringLiteral("4")));
  // Every image is back, but a damaged journal never says that all is.
  EXPECT_EQ(boxes[1], Stayed(2, {Said(hot, W::LEFT_DAMAGED())}, {Said(hot, W::LEFT_DAMAGED())}).first());
  EXPECT_TRUE(EverythingBack());
  // The one kept aside stays; the journal of what came back is gone.
  EXPECT_TRUE(QFile::exists(mover.JournalFile() + ".damaged"));
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

TEST_F(DamagedJournal, AStopAtAnyStepOfKeepingItAsideLeavesTheWayBack) {
  // A record's signature spoilt: damaged, its other lines still good.
  QByteArray written = journal;
  const qsizetype record = journal.indexOf("\nmoved ", planEnd - 1);
  ASSERT_GT(record, 0);
  const qsizetype sig = journal.indexOf('\n', record + 1) - 1;
  written[sig] = written[sig] == '0' ? '1' : '0';
  const QString file = mover.JournalFile();
  const QString config = QFileInfo(file).path();
  const auto journalFiles = [&] {
    std::map<QString, QByteArray> files;
    for (const QString& n : QDir(config).entryList({QFileInfo(file).fileName() + '*'}, QDir::Files | QDir::Hidden))
      if (!n.endsWith(QStringLiteral(".lock"))) files[n] = ReadAll(QDir(config).filePath(n));
    return files;
  };
  // The disk at each step of keeping it aside, as a kill there leaves it.
  std::vector<std::map<QString, QByteArray>> steps;
  Restore(written);
  MoveJournal::SetStepWatchForTesting([&] { steps.push_back(journalFiles()); });
  ASSERT_TRUE(mover.LoadJournal());
  MoveJournal::SetStepWatchForTesting({});
  ASSERT_GE(steps.size(), 2u);
  const QString name = QFileInfo(file).fileName();
  const QByteArray replacement = journalFiles()[name];
  ASSERT_FALSE(replacement.isEmpty());
  ASSERT_NE(replacement, written);
  // And as an earlier version's start left it, killed between its rename of
  // the damaged journal and that of its replacement.
  steps.push_back({{name + ".damaged", written}, {name + ".new", replacement}});
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string label = "stopped at step " + std::to_string(i) + ":";
    for (const auto& [n, b] : steps[i]) label += " " + n.toStdString();
    Restore(written);
    QFile::remove(file);
    QFile::remove(file + ".new");
    for (const auto& [n, b] : steps[i]) WriteOwnerOnly(QDir(config).filePath(n), b);
    // The next start still offers the way back, and it brings everything home.
    NextStart();
    ExpectNothingLostOrMisled(written, label);
    EXPECT_TRUE(EverythingBack()) << label << " " << Box().toStdString();
    EXPECT_EQ(ReadAll(file + ".damaged"), written) << label;
    if (HasFailure()) return;
  }
}

// A journal of the earlier form that names card PDFs beside its images.
using EarlierForm = SortTest;
TEST_F(EarlierForm, TheQuestionCountsImagesAndOtherFilesApart) {
  const QByteArray inEnc = QFile::encodeName(in).toPercentEncoding("/");
  const QByteArray hotEnc = QFile::encodeName(hot).toPercentEncoding("/");
  struct Case {
    QList<QByteArray> records;
    QString said;
  };
  const Case cases[] = {
      {{"moved 10 1 a.jpg A/a.jpg", "copied 10 1 a.jpg B/a.jpg", "moved 10 1 b.JPEG A/b.JPEG",
        "moved 10 1 A-cards.pdf A/A-cards.pdf", "moved 10 1 codes.pdf A/codes.pdf"},
       W::IMAGES_AND_OTHERS().arg(ImagesText(2, 3), W::OTHERS_MANY().arg(2))},
      {{"moved 10 1 a.jpg A/a.jpg", "moved 10 1 cards.pdf A/cards.pdf"},
       W::IMAGES_AND_OTHERS().arg(ImagesText(1, 1), W::OTHERS_ONE())},
      {{"moved 10 1 cards.pdf A/cards.pdf", "copied 10 1 cards.pdf B/cards.pdf"}, W::OTHERS_ONE()},
      {{"moved 10 1 a.jpe A/a.jpe", "moved 10 1 b.jpg A/b.jpg"}, ImagesText(2, 2)},
  };
  for (const Case& c : cases) {
    QByteArray bytes = CrcLine("Fennick move journal 2 1765000000 " + inEnc + ' ' + hotEnc) + CrcLine("planned 0");
    for (const QByteArray& r : c.records) bytes += CrcLine(r);
    bytes += CrcLine("end");
    mover.ReleaseJournal();
    QFile::remove(mover.JournalFile() + ".earlier");
    WriteOwnerOnly(mover.JournalFile(), bytes);
    testUi().clear();
    EXPECT_FALSE(mover.LoadJournal());
    EXPECT_EQ(testUi().texts(), QStringList{W::ASK_EARLIER_JOURNAL().arg(in, hot, c.said)});
  }
  QFile::remove(mover.JournalFile() + ".earlier");
}

TEST(JournalForm, WhatIsWrittenReadsBackTheSame) {
  MoveJournal j;
  const QByteArray bytes =
      MoveJournal::Line("Fennick move journal 3 1765000000 /shoot%20one /hot 1:2 3:4") +
      MoveJournal::Line("plan 10 20 free K/a%20b.jpg") + MoveJournal::Line("planned 1 1765000000 /shoot%20one /hot 1:2 3:4") +
      MoveJournal::Line("folder K") +
      MoveJournal::Line("moved 10 20 a%20b.jpg K/a%20b.jpg") + MoveJournal::Line("moved 3 4 c.jpg K/c.jpg") +
      MoveJournal::Line("drop 1") + MoveJournal::Line("end");
  ASSERT_TRUE(j.ReadBytes(bytes));
  EXPECT_EQ(j.Input(), "/shoot one");
  ASSERT_EQ(j.Entries().size(), 1u);
  EXPECT_EQ(j.Entries()[0].destination, "/hot/K/a b.jpg");
  EXPECT_EQ(j.GetState(), MoveJournal::State::Complete);
  EXPECT_EQ(j.InputId(), (FolderId{1, 2, true}));
  EXPECT_EQ(j.HotId(), (FolderId{3, 4, true}));
  EXPECT_FALSE(j.IsUnsigned());
  MoveJournal again;
  ASSERT_TRUE(again.ReadBytes(j.Bytes()));
  EXPECT_EQ(again.Bytes(), j.Bytes());
  // Names that would leave their folders are no entries.
  for (const char* bad : {"moved 1 1 .. K/x.jpg", "moved 1 1 x.jpg ../x.jpg", "moved 1 1 x.jpg K/%2F/x.jpg",
                          "folder ..", "plan 1 1 /x.jpg"}) {
    MoveJournal k;
    EXPECT_FALSE(k.ReadBytes(MoveJournal::Line("Fennick move journal 3 1 /in /hot - -") +
                             MoveJournal::Line("planned 0 1 /in /hot - -") + MoveJournal::Line(bad)))
        << bad;
    EXPECT_TRUE(k.Entries().empty()) << bad;
  }
  // Folders of the head that are not plain absolute paths place nothing.
  for (const char* head : {"Fennick move journal 3 1 in /hot - -", "Fennick move journal 3 1 /in/../etc /hot - -"}) {
    MoveJournal k;
    EXPECT_FALSE(k.ReadBytes(MoveJournal::Line(head) + MoveJournal::Line("planned 0"))) << head;
    EXPECT_TRUE(k.Input().isEmpty()) << head;
  }
}

}  // namespace
}  // namespace SortTests

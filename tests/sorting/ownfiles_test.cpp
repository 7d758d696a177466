// The journal takes only what its sort placed: a share that is not mounted
// is no empty hot or input folder, a sort that placed nothing never undoes an
// earlier one, a lock that cannot be taken is refused, a journal that others
// could have written is not read, and nothing of a move back is left behind.

#include "folder_conditions.h"
#include "sort_fixture.h"

#include "sorting/journalkey.h"
#include "sorting/journalrestore.h"

#include <QElapsedTimer>

#include <cerrno>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

QByteArray Bytes(const QString& s) { return QFile::encodeName(s); }

// A network share as a photographer meets it: a file system of its own that
// is mounted on a folder, and at times is not (an empty folder stands there
// then). Its files live on while it is not mounted.
class Share {
public:
  ~Share() {
    Detach();
    mDisk.Unmount();
  }
  // Empty on success, else why not.
  QString Make(const QString& store, const QString& at) {
    if (const QString why = mDisk.Mount(store, 16 << 20); !why.isEmpty()) return why;
    mStore = store;
    mAt = at;
    return Attach();
  }
  QString Attach() {
    if (::mount(Bytes(mStore).constData(), Bytes(mAt).constData(), nullptr, MS_BIND, nullptr) != 0)
      return QStringLiteral("bind mount: ") + QString::fromLocal8Bit(std::strerror(errno));
    mAttached = true;
    return {};
  }
  void Detach() {
    if (mAttached) ::umount2(Bytes(mAt).constData(), MNT_DETACH);
    mAttached = false;
  }

private:
  SmallDisk mDisk;
  QString mStore, mAt;
  bool mAttached = false;
};

class OwnFiles : public TwoGalleries {
protected:
  void ExpectImagesBack() {
    for (const char* n : {"x.jpg", "y.jpg"})
      EXPECT_EQ(ReadAll(QDir(in).filePath(n)), original[QString::fromLatin1(n)]) << n;
  }
  // The next start of the program, on the same configuration folder.
  std::unique_ptr<Joined<RecordingMover>> NextStart() {
    mover.ReleaseJournal();
    auto next = std::make_unique<Joined<RecordingMover>>();
    next->SetFileOps(&ops);
    next->Init(SortRecordsFrom(&none), QByteArray());
    return next;
  }
  void Wait(ThumbnailMover& m) { ASSERT_TRUE(QTest::qWaitFor([&] { return !m.IsRunning(); }, 60000)); }
  QString NotMounted(const QString& folder) const {
    return W::ERR_FOLDER_NOT_MOUNTED() + DEOL() + " (" + folder + ")";
  }
  std::vector<ThumbnailPtr> none;
};

// ---------------------------------------------------------------- a share that is not mounted

TEST_F(OwnFiles, AHotFolderOnAShareThatIsNotMountedKeepsTheWholeWayBackForTheRetry) {
  Share share;
  if (const QString why = share.Make(tmp.filePath(QStringLiteral("store")), hot); !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  Shoot();
  const QByteArray journal = ReadAll(mover.JournalFile());
  share.Detach();
  // An empty folder stands there: nothing is said to be taken, nothing moves.
  MoveBack();
  EXPECT_EQ(testUi().texts(), QStringList{NotMounted(hot)});
  EXPECT_EQ(ReadAll(mover.JournalFile()), journal);
  EXPECT_EQ(mover.ImagesOut(), 2);
  EXPECT_EQ(mover.notes, MoveBackNotes(true));
  // A start meanwhile still offers it.
  auto next = NextStart();
  EXPECT_TRUE(next->LoadJournal());
  // Mounted again, the same button brings everything home.
  ASSERT_TRUE(share.Attach().isEmpty());
  testUi().clear();
  next->StartMove(true);
  Wait(*next);
  EXPECT_EQ(testUi().texts(), AllBack(2));
  ExpectImagesBack();
  EXPECT_TRUE(Tree(hot).isEmpty());
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
}

TEST_F(OwnFiles, AnInputFolderOnAShareThatIsNotMountedGetsNothingWrittenUnderItsMountPoint) {
  Share share;
  if (const QString why = share.Make(tmp.filePath(QStringLiteral("store")), in); !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  Shoot();
  share.Detach();
  MoveBack();
  EXPECT_EQ(testUi().texts(), QStringList{NotMounted(in)});
  // Nothing on the local disk under the mount point; everything still out.
  EXPECT_TRUE(QDir(in).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
  EXPECT_EQ(mover.ImagesOut(), 2);
  ASSERT_TRUE(share.Attach().isEmpty());
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(2));
  ExpectImagesBack();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

// ---------------------------------------------------------------- two sorts of one shoot

// The same shoot copied again (with its times) and sorted a second time into
// the same hot folder, with (placed) or without new images in front: the
// second sort stops at the first file that is there already, and its move
// back never takes what the first sort put there.
class SortedTwice : public OwnFiles, public ::testing::WithParamInterface<int> {};

TEST_P(SortedTwice, TheSecondSortsMoveBackTakesOnlyWhatItPlaced) {
  const int placed = GetParam();
  // The second shoot's new images go first, into a gallery of their own.
  if (placed > 0) Add(QStringLiteral("N.jpg"), QStringLiteral("N"));
  for (int i = 0; i < placed; ++i) Add(QStringLiteral("new%1.jpg").arg(i));
  std::vector<ThumbnailPtr> newOnes = thumbs;
  thumbs.clear();
  for (const QString& n : {QStringLiteral("A"), QStringLiteral("B")}) Add(n + ".jpg", n);
  for (const QString& n : {QStringLiteral("x.jpg"), QStringLiteral("y.jpg")}) Add(n);
  // The copy of the shoot, times and all, taken before the first sort.
  const QString again = tmp.filePath(QStringLiteral("again"));
  ASSERT_TRUE(QDir().mkpath(again));
  for (const QString& n : {QStringLiteral("A.jpg"), QStringLiteral("B.jpg"), QStringLiteral("x.jpg"),
                           QStringLiteral("y.jpg")}) {
    ASSERT_TRUE(QFile::copy(QDir(in).filePath(n), QDir(again).filePath(n)));
    struct stat st {};
    ASSERT_EQ(::stat(Bytes(QDir(in).filePath(n)).constData(), &st), 0);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Bytes(QDir(again).filePath(n)).constData(), times, 0), 0);
  }
  for (int i = 0; i < placed; ++i) {
    const QString n = QStringLiteral("new%1.jpg").arg(i);
    ASSERT_TRUE(QFile::rename(QDir(in).filePath(n), QDir(again).filePath(n)));
  }
  if (placed > 0) ASSERT_TRUE(QFile::rename(QDir(in).filePath("N.jpg"), QDir(again).filePath("N.jpg")));
  Sort(false);
  ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  testUi().clear();
  const QStringList first = Tree(hot);
  std::map<QString, QByteArray> firstBytes;
  for (const QString& p : first) firstBytes[p] = ReadAll(QDir(hot).filePath(p));

  // The second sort, from the copy.
  std::vector<ThumbnailPtr> second = newOnes;
  second.insert(second.end(), thumbs.begin(), thumbs.end());
  thumbs = second;
  mover.Init(SortRecordsFrom(&thumbs), Bytes(again));
  // The first sort's images are still in the hot folder: giving up their way
  // back is asked first, and answered so.
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false);
  ASSERT_EQ(testUi().texts().size(), 2u);
  EXPECT_TRUE(testUi().texts()[0].startsWith(W::ASK_GIVE_UP_SORTED().section('%', 0, 0))) << Box().toStdString();
  EXPECT_TRUE(testUi().texts()[1].contains(QStringLiteral("dst=exists"))) << Box().toStdString();
  testUi().clear();

  // The next start offers only what the second sort placed, and its move
  // back leaves the first sort's delivery whole.
  auto next = NextStart();
  EXPECT_EQ(next->LoadJournal(), placed > 0);
  if (placed > 0) {
    EXPECT_EQ(next->ImagesOut(), placed);
    next->StartMove(true);
    Wait(*next);
    EXPECT_EQ(testUi().texts(), QStringList{W::TXT_IMAGES_BACK().arg(placed) + DEOL() + " (" + again + ")"});
  }
  EXPECT_EQ(Tree(hot), first);
  for (const auto& [p, b] : firstBytes) EXPECT_EQ(ReadAll(QDir(hot).filePath(p)), b) << p.toStdString();
  for (int i = 0; i < placed; ++i) EXPECT_TRUE(QFile::exists(QDir(again).filePath(QStringLiteral("new%1.jpg").arg(i))));
}

INSTANTIATE_TEST_SUITE_P(Placed, SortedTwice, ::testing::Values(0, 3));

// ---------------------------------------------------------------- a lock that cannot be taken

struct LockKind {
  const char* what;
  std::function<QString(const QString& lock)> make;
  friend void PrintTo(const LockKind& k, std::ostream* os) { *os << k.what; }
};

const LockKind kLockKinds[] = {
    {"a pipe",
     [](const QString& l) { return ::mkfifo(Bytes(l).constData(), 0600) == 0 ? QString() : QStringLiteral("mkfifo"); }},
    {"a link to a file elsewhere",
     [](const QString& l) {
       const QString target = l + QStringLiteral(".target");
       QFile(target).open(QIODevice::WriteOnly);
       return ::symlink(Bytes(target).constData(), Bytes(l).constData()) == 0 ? QString() : QStringLiteral("symlink");
     }},
    {"a folder", [](const QString& l) { return QDir().mkpath(l) ? QString() : QStringLiteral("mkdir"); }},
    {"a socket",
     [](const QString& l) {
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       const QByteArray p = Bytes(l);
       if (fd < 0 || size_t(p.size()) >= sizeof(addr.sun_path)) return QStringLiteral("socket path too long");
       std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
       const int r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
       ::close(fd);
       return r == 0 ? QString() : QStringLiteral("bind");
     }},
    {"another user's file",
     [](const QString& l) {
       QFile(l).open(QIODevice::WriteOnly);
       return ::chown(Bytes(l).constData(), 65534, 65534) == 0 ? QString() : QStringLiteral("only root can chown");
     }},
};

class UntakableLock : public OwnFiles, public ::testing::WithParamInterface<LockKind> {
protected:
  void TearDown() override {
    const QString lock = JournalLock::LockFile(mover.JournalFile());
    QFile::remove(lock);
    QDir(lock).removeRecursively();
    QFile::remove(lock + QStringLiteral(".target"));
  }
};

TEST_P(UntakableLock, IsRefusedNamingTheFileAndNothingChanges) {
  Shoot();
  mover.ReleaseJournal();
  const QString lock = JournalLock::LockFile(mover.JournalFile());
  ASSERT_TRUE(QFile::remove(lock));
  if (const QString why = GetParam().make(lock); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QByteArray journal = ReadAll(mover.JournalFile());
  auto next = NextStart();
  next->SetQrTooQuestion(&MoveQWin::Ask);
  // At start, on the menu item and on Sort: the lock file named, nothing changed.
  EXPECT_FALSE(next->LoadJournal());
  next->StartMove(true);
  EXPECT_FALSE(next->IsRunning());
  none.push_back(GridMakeThumb(QString(), QStringLiteral("x.jpg")));
  next->Init(SortRecordsFrom(&none), Bytes(in));
  testUi().folderAnswers.push_back(hot);
  next->DoSort();
  const QStringList boxes = testUi().texts();
  ASSERT_EQ(boxes.size(), 3) << Box().toStdString();
  for (const QString& b : boxes) {
    EXPECT_TRUE(b.startsWith(W::ERR_JOURNAL_LOCK())) << b.toStdString();
    EXPECT_TRUE(b.contains(lock)) << b.toStdString();
  }
  EXPECT_EQ(testUi().folderRequests.size(), 0u);
  EXPECT_EQ(ReadAll(mover.JournalFile()), journal);
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UntakableLock, ::testing::ValuesIn(kLockKinds),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------- journals that are not ours

TEST_F(OwnFiles, AJournalOthersMayChangeIsNotRead) {
  Shoot();
  mover.ReleaseJournal();
  ASSERT_TRUE(QFile::setPermissions(mover.JournalFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup));
  const QByteArray journal = ReadAll(mover.JournalFile());
  auto next = NextStart();
  EXPECT_FALSE(next->LoadJournal());
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_JOURNAL_REFUSED().arg(32) + DEOL() + " (" + mover.JournalFile() + ")"});
  EXPECT_EQ(ReadAll(mover.JournalFile()), journal);
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "A/y.jpg", "B/x.jpg", "B/y.jpg"}));
}

// A journal of the earlier form, its head pointed at a backup of the hot
// folder (the same files, times and all) and its CRC made to fit.
TEST_F(OwnFiles, AForgedJournalOfTheEarlierFormMovesNothingOfABackup) {
  Shoot();
  mover.ReleaseJournal();
  const QString backup = tmp.filePath(QStringLiteral("backup"));
  for (const QString& p : Tree(hot)) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir(backup).filePath(p)).path()));
    ASSERT_TRUE(QFile::copy(QDir(hot).filePath(p), QDir(backup).filePath(p)));
    struct stat st {};
    ASSERT_EQ(::stat(Bytes(QDir(hot).filePath(p)).constData(), &st), 0);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Bytes(QDir(backup).filePath(p)).constData(), times, 0), 0);
  }
  // The sort's own files are back already (moved by hand).
  for (const char* n : {"x.jpg", "y.jpg"}) ASSERT_TRUE(QFile::rename(QDir(hot).filePath(QString("A/") + n), QDir(in).filePath(n)));
  const auto crc = [](const QByteArray& fields) {
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : fields) {
      c ^= quint8(ch);
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return fields + ' ' + QByteArray::number(c ^ 0xFFFFFFFFu, 16).rightJustified(8, '0') + '\n';
  };
  const QByteArray inputOfBackup = Bytes(tmp.filePath(QStringLiteral("restored")));
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(inputOfBackup)));
  QByteArray forged = crc("Fennick move journal 2 1765000000 " + inputOfBackup.toPercentEncoding("/") + ' ' +
                          Bytes(backup).toPercentEncoding("/")) +
                      crc("planned 0") + crc("folder A") + crc("folder B");
  for (const QString& p : Tree(backup))
    forged += crc(SortTest::Record(p.startsWith('A') ? "moved" : "copied", QFileInfo(p).fileName(), p,
                                   QDir(backup).filePath(p)));
  WriteOwnerOnly(mover.JournalFile(), forged);
  const std::map<QString, QByteArray> before = [&] {
    std::map<QString, QByteArray> m;
    for (const QString& p : Tree(backup)) m[p] = ReadAll(QDir(backup).filePath(p));
    return m;
  }();
  auto next = NextStart();
  EXPECT_FALSE(next->LoadJournal());  // asked, and not taken over (the default)
  ASSERT_EQ(testUi().texts().size(), 1);
  EXPECT_TRUE(testUi().texts()[0].startsWith(W::ASK_EARLIER_JOURNAL().section('%', 0, 0)));
  next->StartMove(true);
  Wait(*next);
  for (const auto& [p, b] : before) EXPECT_EQ(ReadAll(QDir(backup).filePath(p)), b) << p.toStdString();
  EXPECT_TRUE(QDir(QFile::decodeName(inputOfBackup)).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(ReadAll(mover.JournalFile() + ".earlier"), forged);
}

// ---------------------------------------------------------------- a path longer than any

TEST(JournalLength, APathLongerThanTheFileSystemAllowsIsDamageAndReadingStaysLinear) {
  const QByteArray head = "1 /in /hot - -";
  const QByteArray start = MoveJournal::Line("Fennick move journal 3 " + head) + MoveJournal::Line("planned 0 " + head);
  const struct {
    const char* what;
    QByteArray record;
  } cases[] = {
      {"a name longer than NAME_MAX", "moved 1 1 " + QByteArray(NAME_MAX + 1, 'n') + " K/x.jpg"},
      {"a path longer than PATH_MAX", "moved 1 1 x.jpg " + QByteArray("K/").repeated(PATH_MAX / 2) + "x.jpg"},
      {"30 MB of /a", "moved 1 1 x.jpg K" + QByteArray("/a").repeated(15 << 20)},
      {"30 MB of blanks", "moved 1 1 x.jpg K/x.jpg" + QByteArray(30 << 20, ' ')},
  };
  for (const auto& c : cases) {
    MoveJournal j;
    EXPECT_FALSE(j.ReadBytes(start + MoveJournal::Line(c.record) + MoveJournal::Line("moved 1 1 y.jpg K/y.jpg")))
        << c.what;
    // The record is damage; what follows it is still read.
    ASSERT_EQ(j.Entries().size(), 1u) << c.what;
    EXPECT_EQ(j.Entries()[0].inputName, "y.jpg") << c.what;
  }
}

// ---------------------------------------------------------------- left behind

TEST_F(OwnFiles, AMoveBackAcrossTwoDisksCutShortLeavesNoTemporaryFileOfOursInTheInputFolder) {
  Shoot();
  const QString ours = ".fennick-" + QString::fromLatin1(JournalKey::CopyTag()) + "-a1b2c3d4e5f60718.part";
  ASSERT_FALSE(ImagingFixtures::WriteFile(in, ours, "half a picture").isEmpty());
  ASSERT_FALSE(ImagingFixtures::WriteFile(in, QStringLiteral(".fennick-a1b2c3d4e5f60718.part"), "theirs").isEmpty());
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(2));
  EXPECT_FALSE(QFile::exists(QDir(in).filePath(ours)));
  EXPECT_TRUE(QFile::exists(QDir(in).filePath(".fennick-a1b2c3d4e5f60718.part")));
}

TEST_F(OwnFiles, AJournalWriteCutShortLeavesNoNewFileBehind) {
  // A cut during the first write of a journal: only its new file is there.
  WriteOwnerOnly(mover.JournalFile() + ".new", MoveJournal::Line("Fennick move journal 3 1 /in /hot - -").left(20));
  EXPECT_FALSE(mover.LoadJournal());
  EXPECT_FALSE(QFile::exists(mover.JournalFile() + ".new"));
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
}

TEST_F(OwnFiles, ADamagedJournalThatCannotBeMovedAsideIsNotAnnouncedOnceEverythingIsBack) {
  Shoot();
  MoveBack();
  ASSERT_EQ(testUi().texts(), AllBack(2));
  testUi().clear();
  // A journal of that sort left over, damaged, in a folder that cannot be changed.
  WriteJournal({"folder A", SortTest::Record("moved", "x.jpg", "A/x.jpg", QDir(in).filePath("x.jpg")),
                "a line that does not check out"});
  const QString config = QFileInfo(mover.JournalFile()).path();
  mover.ReleaseJournal();
  if (const QString why = SetImmutable(config, true); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  for (int start = 0; start < 2; ++start) {
    auto next = NextStart();
    EXPECT_FALSE(next->LoadJournal());
    next->ReleaseJournal();
  }
  ASSERT_TRUE(SetImmutable(config, false).isEmpty());
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_TRUE(QFile::exists(mover.JournalFile()));
}

// ---------------------------------------------------------------- the summary of a failed move back

TEST_F(OwnFiles, AFailedMoveBackSaysEachReasonOnceWithItsImagesAndListsTheFilesApart) {
  // Sixty images after two cards, from an input folder that cannot be written.
  Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
  Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
  for (int i = 0; i < 60; ++i) Add(QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
  Sort(false);
  ASSERT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  testUi().clear();
  if (const QString why = SetImmutable(in, true); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  MoveBack();
  ASSERT_TRUE(SetImmutable(in, false).isEmpty());
  ASSERT_EQ(testUi().boxes.size(), 1u);
  const ShownBox& box = testUi().boxes[0];
  EXPECT_TRUE(box.error);
  const QString headline = W::STAY_MANY().arg("60", W::WHY_INPUT_NOT_WRITABLE().arg(in, qt_error_string(EPERM)));
  EXPECT_EQ(box.text, W::TXT_IMAGES_BACK().arg(0) + '\n' + W::ERR_NOT_ALL_MOVED_BACK() + DEOL() + headline + DEOL() +
                          W::TXT_RETRY_LATER().arg(60).arg(hot));
  // The files, copies too, one a line, apart from the text.
  EXPECT_EQ(box.details.split('\n').size(), 120);
  EXPECT_TRUE(box.details.startsWith(QDir(hot).filePath("A/img00.jpg") + ": ")) << box.details.left(200).toStdString();
  // The question at the next start counts the same way.
  EXPECT_EQ(ImagesText(mover.ImagesOut(), 120), W::IMAGES_WITH_COPIES().arg(W::IMAGES_MANY().arg(60), "120"));
  EXPECT_EQ(ImagesText(1, 1), W::IMAGES_ONE());
}

}  // namespace
}  // namespace SortTests

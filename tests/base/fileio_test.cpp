/*
 * Exercises the file helpers on real files, folders, links and pipes, and checks the result by
 * reading it back instead of relying on the return value alone. The creating, writing, renaming
 * and syncing helpers return an errno value, with 0 for success, while ReadRegularFile returns an
 * outcome together with the bytes. Reading leaves the descriptor open, so the test closes it.
 * CreateNewFile hands its descriptor to a callback, which can take it over on request.
 */
#include "base/fileio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened yields a marker text, so it is not mistaken for an empty one in a
// comparison.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes are flushed when f is destroyed at the end, so callers can read the file at once. A
// failed ASSERT leaves only this helper; the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(FileIo, OnlyPassingErrorsAreTriedAgainAndOnlySoOften) {
  const struct {
    // 0 stands for a failure that left no errno, and it is tried again like the passing ones.
    int err;
    bool passing;
  } cases[] = {{0, true},         {EINTR, true},  {EAGAIN, true},  {EBUSY, true},   {ETXTBSY, true},
               {EMFILE, true},    {ENFILE, true}, {ENOMEM, true},  {EACCES, false}, {ENOENT, false},
               {EEXIST, false},   {EROFS, false}, {ENOSPC, false}, {EISDIR, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(IsPassingError(c.err), c.passing);
    int attempts = 0, pauses = 0, err = -1;
    EXPECT_FALSE(RetryWhilePassing(
        [&](int& e) {
          ++attempts;
          e = c.err;
          return false;
        },
        [&] { ++pauses; }, err));
    // A passing error costs the first attempt plus kOpenRetries more, a lasting one a single
    // attempt. Pauses lie between attempts only, hence one fewer and none after the last.
    EXPECT_EQ(attempts, c.passing ? kOpenRetries + 1 : 1);
    EXPECT_EQ(pauses, attempts - 1);
    EXPECT_EQ(err, c.err);
  }
  int attempts = 0, err = -1;
  // Fails twice with EBUSY and succeeds on the third call without touching e. That err is 0
  // afterwards shows that an earlier attempt's error does not outlive the success.
  EXPECT_TRUE(RetryWhilePassing([&](int& e) { return ++attempts == 3 || (e = EBUSY, false); }, [] {}, err));
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(err, 0);
}

TEST(FileIo, ReadsOnlyRegularFilesUpToTheLimit) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  writeBytes(path, QByteArray("0123456789"));
  // Closes the descriptor before the caller looks at the result, so WholeFile has to hold the
  // bytes itself.
  const auto read = [&](const QString& p, qint64 max) {
    const int fd = OpenForReading(QFile::encodeName(p));
    EXPECT_GE(fd, 0);
    WholeFile f = ReadRegularFile(fd, max);
    ::close(fd);
    return f;
  };
  WholeFile f = read(path, 10);
  ASSERT_EQ(f.outcome, WholeFile::Read);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.bytes.get()), qsizetype(f.size)), QByteArray("0123456789"));
  // Ten bytes passed with a limit of 10 and fail with 9, so the limit itself is still allowed.
  EXPECT_EQ(read(path, 9).outcome, WholeFile::TooLarge);
  EXPECT_EQ(read(dir.path(), 100).outcome, WholeFile::NotRegular);

  // A FIFO neither blocks the opening nor the reading.
  const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
  // Nobody opens the writing end, so an ordinary blocking open for reading would wait forever
  // here.
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  EXPECT_EQ(read(QString::fromUtf8(fifo), 100).outcome, WholeFile::NotRegular);

  writeBytes(dir.filePath("empty"), {});
  f = read(dir.filePath("empty"), 100);
  EXPECT_EQ(f.outcome, WholeFile::Read);
  EXPECT_EQ(f.size, 0u);
}

TEST(FileIo, AFileThatGrowsWhileReadIsReadOnOrRefusedPastTheLimit) {
  QTemporaryDir dir;
  const QString path = dir.filePath("growing");
  writeBytes(path, QByteArray("abc"));
  const int fd = OpenForReading(QFile::encodeName(path));
  ASSERT_GE(fd, 0);
  // Grown between the size check and the end of the reading: appended now,
  // before the reading starts, the descriptor sees the new end.
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(100, 'x'));
  }
  WholeFile f = ReadRegularFile(fd, 1000);
  EXPECT_EQ(f.outcome, WholeFile::Read);
  // 3 bytes from the start and 100 appended, so the size is what was really read.
  EXPECT_EQ(f.size, 103u);
  // The first reading left the offset at the end of the file. Without going back, the second would
  // find nothing to read on and could not reach the limit of 50.
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  EXPECT_EQ(ReadRegularFile(fd, 50).outcome, WholeFile::TooLarge);
  ::close(fd);
}

TEST(FileIo, ANewFileNeverReplacesAnythingAndNeverStaysHalfWritten) {
  QTemporaryDir dir;
  const QByteArray taken = QFile::encodeName(dir.filePath("taken.jpg"));
  writeBytes(dir.filePath("taken.jpg"), "original");
  bool filled = false;
  // The callback would report success, so EEXIST comes from the creation itself, and filled
  // staying false shows that the name is claimed before the fill runs.
  EXPECT_EQ(CreateNewFile(AT_FDCWD, taken, 0644, [&](int) { return filled = true, 0; }), EEXIST);
  EXPECT_FALSE(filled);
  EXPECT_EQ(readBytes(dir.filePath("taken.jpg")), QByteArray("original"));

  // Nor through a link, not even a dangling one.
  const QString link = dir.filePath("link.jpg");
  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.jpg"), link));
  // An open that followed the link would create the missing target and succeed, which is why the
  // target is looked for next.
  EXPECT_NE(CreateNewFile(AT_FDCWD, QFile::encodeName(link), 0644, [](int) { return 0; }), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere.jpg")));

  // A failing fill removes what it began.
  const QByteArray fresh = QFile::encodeName(dir.filePath("fresh.jpg"));
  // The fill really writes four bytes before it reports ENOSPC, so there is a begun file to
  // remove. Its own error must come back unchanged; EIO would mean that the write failed.
  EXPECT_EQ(CreateNewFile(AT_FDCWD, fresh, 0644,
                          [](int fd) { return WriteAll(fd, "half", 4) == 0 ? ENOSPC : EIO; }),
            ENOSPC);
  EXPECT_FALSE(QFile::exists(dir.filePath("fresh.jpg")));

  // Relative to an open folder, with the mode asked for.
  const int dirFd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirFd, 0);
  ASSERT_EQ(CreateNewFile(dirFd, "new.part", 0600, [](int fd) { return WriteAll(fd, "whole", 5); }), 0);
  ::close(dirFd);
  EXPECT_EQ(readBytes(dir.filePath("new.part")), QByteArray("whole"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("new.part")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A fill that keeps the descriptor owns it from then on.
  int kept = -1;
  ASSERT_EQ(CreateNewFile(AT_FDCWD, QFile::encodeName(dir.filePath("kept")), 0600,
                          [&](int fd) { return kept = fd, 0; }, NewFileFd::FillKeepsFd),
            0);
  // This would fail with EBADF if CreateNewFile had closed the descriptor after the fill.
  EXPECT_EQ(WriteAll(kept, "still open", 10), 0);
  EXPECT_EQ(::close(kept), 0);
  EXPECT_EQ(readBytes(dir.filePath("kept")), QByteArray("still open"));
}

TEST(FileIo, AFullReadGoesOnWhereItStoppedUntilTheBufferIsFullOrTheFileEnds) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The bytes come in two pieces, the second a moment later: the read that
  // waits for it comes back with the first piece alone.
  std::thread writer([w = pipeFds[1]] {
    WriteAll(w, "abc", 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteAll(w, "defgh", 5);
    ::close(w);
  });
  char buf[16] = {};
  size_t got = 0;
  // Only three of the six bytes are there at first, so one read is not enough. The call stops at
  // abcdef and leaves gh in the pipe.
  EXPECT_EQ(ReadFull(pipeFds[0], buf, 6, got), 0);
  EXPECT_EQ(QByteArray(buf, qsizetype(got)), QByteArray("abcdef"));
  // got is not reset: it is both the place to go on from and the total so far. gh lands behind the
  // six bytes, giving 8, and the closed writing end stops the call before the 16 bytes are full.
  EXPECT_EQ(ReadFull(pipeFds[0], buf, sizeof buf, got), 0);
  EXPECT_EQ(QByteArray(buf, qsizetype(got)), QByteArray("abcdefgh"));
  // A std::thread destroyed before it is joined ends the program, so the checks between its start
  // and this line are EXPECTs, which do not leave the test early.
  writer.join();
  ::close(pipeFds[0]);

  got = 0;
  EXPECT_EQ(ReadFull(-1, buf, sizeof buf, got), EBADF);
  EXPECT_EQ(got, 0u);
}

TEST(FileIo, ARenameNeverReplacesAnythingAndAFolderSyncNeedsAFolder) {
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); };
  writeBytes(dir.filePath("a"), "mine");
  writeBytes(dir.filePath("taken"), "theirs");
  EXPECT_EQ(RenameNoReplace(path("a"), path("taken")), EEXIST);
  EXPECT_EQ(readBytes(dir.filePath("a")), QByteArray("mine"));
  EXPECT_EQ(readBytes(dir.filePath("taken")), QByteArray("theirs"));

  EXPECT_EQ(RenameNoReplace(path("a"), path("b")), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("a")));
  EXPECT_EQ(readBytes(dir.filePath("b")), QByteArray("mine"));
  EXPECT_EQ(RenameNoReplace(path("a"), path("c")), ENOENT);

  EXPECT_EQ(SyncFolder(QFile::encodeName(dir.path())), 0);
  // b is the plain file left by the rename above: it exists but is no folder, so the error differs
  // from that of a missing path.
  EXPECT_EQ(SyncFolder(path("b")), ENOTDIR);
  EXPECT_EQ(SyncFolder(path("gone")), ENOENT);
}

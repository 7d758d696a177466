/*
 * Runs ioHelper against real files, links, FIFOs and folders inside a QTemporaryDir that goes away
 * with its test. Small subclasses override protected hooks (opening, pausing, the user id), so
 * that failures which are hard to bring about on a real disk come on demand. After a call the
 * tests look at the IoResult, at the detail text the object keeps for AdditionalErrorInfo, and at
 * what is left on disk. The detail outlives a later success, so a test that expects it empty needs
 * an object that has not failed yet.
 */
#include "base/iohelper.h"

#include "support/recording_seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Gives empty bytes for a file that cannot be opened as well, so a comparison with expected
// content also fails when the file is missing; an empty result alone does not tell the two apart.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// ASSERT_TRUE needs a void function and leaves just this helper, so the test itself goes on after
// a failed open. The data is on disk when the helper returns, because QFile closes in its
// destructor.
void writeBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// Opening keeps reporting a passing condition; counts pauses instead of sleeping.
class BusyIo : public ioHelper {
public:
  using ioHelper::ioHelper;
  // A run of n attempts pauses n - 1 times, so the two counters together show that there is no
  // pause after the last failure.
  int attempts = 0, pauses = 0;
  // EBUSY counts as passing and is retried; a test sets another errno here to see the attempts end
  // early.
  int errnoToReport = EBUSY;

protected:
  // The reason travels in errno beside the -1, and its number comes back in the detail text. The
  // path is ignored: no file is touched, so its content has to survive.
  int openOnce(QByteArray&, bool) override {
    ++attempts;
    errno = errnoToReport;
    return -1;
  }
  void pauseBeforeRetry() override { ++pauses; }
};

// Makes the temporary file as usual but, while broken, hands back a descriptor that cannot write.
class ReadOnlyTemp : public ioHelper {
public:
  using ioHelper::ioHelper;
  // Cleared in the middle of a test, so that the same object which failed can then write with
  // success.
  bool broken = true;

protected:
  // The path goes in by reference and is used again after the base call, since the file just made
  // can be reopened only under the name the base left there.
  int openOnce(QByteArray& path, bool createTemp) override {
    const int fd = ioHelper::openOnce(path, createTemp);
    // Opening for reading, a failed open and the repaired state pass through unchanged; only the
    // descriptor of a new temporary file is swapped.
    if (fd < 0 || !createTemp || !broken) return fd;
    ::close(fd);
    // The file exists and the open succeeds, so the failure comes later, at the write: writing to
    // a read-only descriptor gives EBADF.
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  }
};

// Takes itself for another user than the one running the test.
class OtherUser : public ioHelper {
public:
  using ioHelper::ioHelper;

protected:
  // Differs from the owner of the files the test makes, so the ownership check can be tried
  // without root rights or a second account.
  uid_t currentUser() const override { return ::geteuid() + 1; }
};

}  // namespace

// A file that is not there counts as success with empty text, unlike a file of zero bytes, which
// is a failure. ASSERT_TRUE on the result asks for success, not for content.
TEST(IoHelper, MissingFileReadsAsEmptyTextWithoutMessage) {
  QTemporaryDir dir;
  ioHelper io;
  const IoResult<QString> text = io.ReadTextFile(dir.path(), QStringLiteral("nope.txt"));
  ASSERT_TRUE(text);
  // Qt compares a null and an empty string as equal, so either would pass here.
  EXPECT_EQ(*text, QString());
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_EQ(io.AdditionalErrorInfo(), QString());
}

TEST(IoHelper, WriteThenReadKeepsTextExactly) {
  QTemporaryDir dir;
  ioHelper io;
  // Mixes CRLF with LF and has characters of two and three bytes in UTF-8, so a translated line
  // end or a wrong encoding shows in the byte comparison.
  const QString text = QStringLiteral("line 1\r\nline 2\nÄrger „x“ …\n");
  ASSERT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("f.txt"), text));
  EXPECT_EQ(readBytes(dir.filePath("f.txt")), text.toUtf8());  // no BOM, line ends untouched
  const IoResult<QString> back = io.ReadTextFile(dir.path(), QStringLiteral("f.txt"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, text);
}

TEST(IoHelper, WrittenFileIsOwnerOnlyAndNoTemporaryStays) {
  QTemporaryDir dir;
  writeBytes(dir.filePath("f.txt"), "old");
  // Sets the wider mode explicitly, because the mode a new file gets depends on the umask. The old
  // file's 0644 must not be carried over to its replacement.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("f.txt")).constData(), 0644), 0);
  ioHelper io;
  ASSERT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("f.txt"), QStringLiteral("new")));
  ASSERT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("g.txt"), QStringLiteral("g")));
  // f.txt is replaced and g.txt is made new; both ways must end at 0600.
  for (const char* name : {"f.txt", "g.txt"}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
    // st_mode also holds the file type, which the mask 0777 removes before the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(readBytes(dir.filePath("f.txt")), QByteArray("new"));
  QDir d(dir.path());
  // Hidden is asked for so that a leftover with a leading dot would be listed too. entryList sorts
  // by name, which makes the order dependable.
  EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden), (QStringList{"f.txt", "g.txt"}));
}

TEST(IoHelper, ZeroByteFileIsAReadFailureWithItsDetail) {
  QTemporaryDir dir;
  writeBytes(dir.filePath("empty.txt"), "");
  ioHelper io;
  const IoResult<QString> text = io.ReadTextFile(dir.path(), QStringLiteral("empty.txt"));
  ASSERT_FALSE(text);
  // No system call failed, so the number is 0 and its text stays empty.
  EXPECT_EQ(io.AdditionalErrorInfo(), QStringLiteral("(0, )"));
  EXPECT_EQ(text.error().detail, QStringLiteral("(0, )"));
  // The caller shows the message; the reader itself shows nothing.
  EXPECT_TRUE(testUi().boxes.empty());
  // The message carries the absolute path, then a blank line and the same detail that the error
  // holds separately.
  EXPECT_EQ(text.error().message,
            QStringLiteral("Error:\nThe file ") + QDir(dir.path()).absoluteFilePath("empty.txt") +
                QStringLiteral(" could not be read!\n\n(0, )"));
}

// The writer takes an empty text, but the reader refuses the resulting file of zero bytes. A
// caller whose file must be readable again has to avoid writing an empty text.
TEST(IoHelper, WritingEmptyTextCreatesAFileThatReadsAsFailure) {
  QTemporaryDir dir;
  ioHelper io;
  EXPECT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("e.txt"), QString()));
  EXPECT_TRUE(QFile::exists(dir.filePath("e.txt")));
  EXPECT_FALSE(io.ReadTextFile(dir.path(), QStringLiteral("e.txt")));
  EXPECT_TRUE(testUi().boxes.empty());  // the reader never shows a box
  EXPECT_EQ(io.AdditionalErrorInfo(), QStringLiteral("(0, )"));
}

// An empty folder means there is no path at all, so the message can name only the bare file name
// instead of an absolute path.
TEST(IoHelper, NoFolderGivesNilDetailAndNamesTheFile) {
  ioHelper io;
  const IoResult<QString> read = io.ReadTextFile(QString(), QStringLiteral("x.txt"));
  ASSERT_FALSE(read);
  EXPECT_EQ(io.AdditionalErrorInfo(), QStringLiteral("folderitem is nil for reading"));
  EXPECT_EQ(read.error().detail, QStringLiteral("folderitem is nil for reading"));
  const IoResult<void> written = io.WriteTextFile(QString(), QStringLiteral("x.txt"), QStringLiteral("t"));
  ASSERT_FALSE(written);
  EXPECT_EQ(io.AdditionalErrorInfo(), QStringLiteral("folderitem is nil for writing"));
  EXPECT_EQ(written.error().detail, QStringLiteral("folderitem is nil for writing"));
  EXPECT_TRUE(testUi().boxes.empty());
  // Checked after the write has failed too: the read error still has its own text, while
  // AdditionalErrorInfo has moved on to the detail for writing.
  EXPECT_EQ(read.error().message, QStringLiteral("Error:\nThe file x.txt could not be read!\n\n"
                                                 "folderitem is nil for reading"));
  EXPECT_EQ(written.error().message,
            QStringLiteral("Error:\nThe file x.txt could not be written to disk!\n\n"
                           "folderitem is nil for writing"));
}

// With an empty name the first argument is the file itself, not a folder to look in.
TEST(IoHelper, EmptyNameUsesTheGivenPathItself) {
  QTemporaryDir dir;
  const QString file = dir.filePath("self.txt");
  ioHelper io;
  ASSERT_TRUE(io.WriteTextFile(file, QString(), QStringLiteral("me")));
  const IoResult<QString> text = io.ReadTextFile(file, QString());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, QStringLiteral("me"));
}

// New content goes into a temporary file first and reaches the target by a rename, so a failure
// before the rename costs nothing but the temporary file.
TEST(IoHelper, FailedWriteLeavesOldFileAndKeepsDetailAfterSuccess) {
  QTemporaryDir dir;
  writeBytes(dir.filePath("target"), "old");
  // The temporary file is made, but writing into it fails.
  ReadOnlyTemp io;
  const IoResult<void> failed = io.WriteTextFile(dir.path(), QStringLiteral("target"), QStringLiteral("x"));
  ASSERT_FALSE(failed);
  // strerror is asked here as well, so the expected text follows the language of the machine
  // running the test.
  EXPECT_EQ(io.AdditionalErrorInfo(),
            QStringLiteral("(%1, %2)").arg(EBADF).arg(QString::fromLocal8Bit(strerror(EBADF))));
  EXPECT_EQ(failed.error().detail, io.AdditionalErrorInfo());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"target"});  // the temporary file is gone
  EXPECT_EQ(readBytes(dir.filePath("target")), QByteArray("old"));
  // Copied before the good write, to show that success does not clear the detail. Callers must go
  // by the result first and read the detail only after a failure.
  const QString failure = io.AdditionalErrorInfo();
  io.broken = false;
  EXPECT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("ok.txt"), QStringLiteral("x")));
  EXPECT_EQ(io.AdditionalErrorInfo(), failure);
}

// The writer does not make a missing folder; whoever calls it has to do that first.
TEST(IoHelper, WriteIntoMissingFolderFails) {
  QTemporaryDir dir;
  ioHelper io;
  EXPECT_FALSE(
      io.WriteTextFile(dir.filePath("missing"), QStringLiteral("f.txt"), QStringLiteral("x")));
  EXPECT_EQ(io.AdditionalErrorInfo(),
            QStringLiteral("(%1, %2)").arg(ENOENT).arg(QString::fromLocal8Bit(strerror(ENOENT))));
}

// One first attempt and five retries make 6 openings, with 5 pauses between them. The file itself
// is fine; only openOnce claims otherwise.
TEST(IoHelper, PassingOpenFailureIsRetriedFiveTimes) {
  QTemporaryDir dir;
  writeBytes(dir.filePath("busy.txt"), "content");
  BusyIo io;
  EXPECT_FALSE(io.ReadTextFile(dir.path(), QStringLiteral("busy.txt")));
  EXPECT_EQ(io.attempts, 6);
  EXPECT_EQ(io.pauses, 5);
  EXPECT_TRUE(io.AdditionalErrorInfo().startsWith(QStringLiteral("(%1, ").arg(EBUSY)));

  // A second object, because the counters of the first have already run up.
  BusyIo denied;
  denied.errnoToReport = EACCES;  // a lasting error ends the attempts at once
  EXPECT_FALSE(denied.WriteTextFile(dir.path(), QStringLiteral("busy.txt"), QStringLiteral("x")));
  EXPECT_EQ(denied.attempts, 1);
  EXPECT_EQ(denied.pauses, 0);
  EXPECT_EQ(readBytes(dir.filePath("busy.txt")), QByteArray("content"));
}

// The link has to be followed before the rename. Renaming onto the link itself would turn it into
// a regular file and leave the file in synced with its old content.
TEST(IoHelper, WritingThroughALinkKeepsTheLinkAndReplacesItsFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("synced"));
  const QString real = dir.filePath("synced/prefs.xml");
  writeBytes(real, "old");
  const QString link = dir.filePath("prefs.xml");
  ASSERT_TRUE(QFile::link(real, link));
  ioHelper io;
  ASSERT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("prefs.xml"), QStringLiteral("new")));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readBytes(real), QByteArray("new"));
  const IoResult<QString> text = io.ReadTextFile(dir.path(), QStringLiteral("prefs.xml"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, QStringLiteral("new"));
}

TEST(IoHelper, OnlyRegularFilesAreReadAndNeverAboveTheLimit) {
  // A FIFO would hang the program, a link to /dev/zero would fill its memory.
  QTemporaryDir dir;
  // Kinds of entry that are not regular files: a FIFO, a device reached through a link, and a
  // folder. The link shows that the check looks at what the name leads to.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.xml")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.xml")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
  {
    QFile big(dir.filePath("big.xml"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that is refused, while a file of exactly
    // kMaxFileBytes is still read.
    ASSERT_TRUE(big.resize(ioHelper::kMaxFileBytes + 1));  // sparse: no disk taken
  }
  {
    QFile atLimit(dir.filePath("limit.xml"));
    ASSERT_TRUE(atLimit.open(QIODevice::WriteOnly));
    // The grown file consists of zero bytes and must still read as a success, so its content plays
    // no part in the size check.
    ASSERT_TRUE(atLimit.resize(ioHelper::kMaxFileBytes));
  }
  const struct {
    const char* name;
    bool ok;
    QString detail;
  } cases[] = {
      {"fifo.xml", false, QStringLiteral("(not a regular file)")},
      {"zero.xml", false, QStringLiteral("(not a regular file)")},
      {"folder.xml", false, QStringLiteral("(not a regular file)")},
      {"big.xml", false, QStringLiteral("(larger than 16 MiB)")},
      {"limit.xml", true, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case: a kept object would still carry the detail of big.xml when
    // limit.xml succeeds.
    ioHelper io;
    const IoResult<QString> text = io.ReadTextFile(dir.path(), QString::fromLatin1(c.name));
    EXPECT_EQ(text.ok(), c.ok);
    EXPECT_EQ(io.AdditionalErrorInfo(), c.detail);
    // Only a failed result has an error to ask for.
    if (!c.ok) {
      EXPECT_EQ(text.error().detail, c.detail);
      EXPECT_TRUE(text.error().message.contains(c.detail)) << text.error().message.toStdString();
    }
  }
}

// Reading through a link without a target counts as a missing file, and writing makes the target.
// That works as long as the target's folder exists.
TEST(IoHelper, ADanglingLinkIsWrittenThroughAndStaysALink) {
  // A synced folder not mounted yet, or its file not there yet.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("synced"));
  const QString link = dir.filePath("prefs.xml");
  const QString real = dir.filePath("synced/prefs.xml");
  ASSERT_TRUE(QFile::link(real, link));
  ioHelper io;
  const IoResult<QString> text = io.ReadTextFile(dir.path(), QStringLiteral("prefs.xml"));  // as a missing file
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->isEmpty());
  ASSERT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("prefs.xml"), QStringLiteral("new")));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readBytes(real), QByteArray("new"));
  // The new file is private to its owner here too: neither the group nor others may read it.
  EXPECT_EQ(QFileInfo(real).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

  // The link's folder is not there at all: refused with the target's name, the link kept.
  const QString farLink = dir.filePath("far.xml");
  const QString farTarget = dir.filePath("unmounted/far.xml");
  ASSERT_TRUE(QFile::link(farTarget, farLink));
  EXPECT_FALSE(io.WriteTextFile(dir.path(), QStringLiteral("far.xml"), QStringLiteral("x")));
  // 2 is ENOENT. Only the beginning is compared, as the words after the number depend on the
  // system's language.
  EXPECT_EQ(io.AdditionalErrorInfo().left(3), QStringLiteral("(2,"));
  EXPECT_TRUE(QFileInfo(farLink).isSymLink());
  EXPECT_EQ(QFileInfo(farLink).symLinkTarget(), farTarget);
}

TEST(IoHelper, OnlyARegularFileOfThisUserIsReplaced) {
  // What a link (or the name itself) leads to is left exactly as it is when
  // it is not a regular file of the user: the rename would put a regular
  // file in its place. All of it lives in the test's own folder.
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  ASSERT_TRUE(QFile::link(fifo, dir.filePath("to-fifo.txt")));
  ASSERT_TRUE(QFile::link(dir.filePath("folder"), dir.filePath("to-folder.txt")));
  // A chain of two links: to-link.txt leads to to-fifo.txt and from there to fifo. The detail
  // names the end of the chain, not the link in between.
  ASSERT_TRUE(QFile::link(dir.filePath("to-fifo.txt"), dir.filePath("to-link.txt")));
  // The messages use absolute paths, so the expected ones are built in the same form.
  const auto full = [&](const char* n) { return QDir(dir.path()).absoluteFilePath(QString::fromLatin1(n)); };
  const struct {
    const char* name;
    QString detail;
  } cases[] = {
      {"fifo", QStringLiteral("(%1 is not a regular file)").arg(full("fifo"))},
      {"folder", QStringLiteral("(%1 is not a regular file)").arg(full("folder"))},
      {"to-fifo.txt", QStringLiteral("(%1, a link to %2 is not a regular file)").arg(full("to-fifo.txt"), fifo)},
      {"to-folder.txt",
       QStringLiteral("(%1, a link to %2 is not a regular file)").arg(full("to-folder.txt"), dir.filePath("folder"))},
      {"to-link.txt", QStringLiteral("(%1, a link to %2 is not a regular file)").arg(full("to-link.txt"), fifo)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ioHelper io;
    const IoResult<void> written = io.WriteTextFile(dir.path(), QString::fromLatin1(c.name), QStringLiteral("new"));
    ASSERT_FALSE(written);
    EXPECT_EQ(io.AdditionalErrorInfo(), c.detail);
    EXPECT_EQ(written.error().detail, c.detail);
    EXPECT_EQ(written.error().message, QStringLiteral("Error:\nThe file ") + full(c.name) +
                                           QStringLiteral(" could not be written to disk!\n\n") + c.detail);
  }
  // Everything is as it was: the FIFO a FIFO, the folder empty, the links links.
  struct stat st {};
  // lstat looks at the entry itself and would not follow a link put in the FIFO's place.
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QDir(dir.filePath("folder")).isEmpty());
  for (const char* link : {"to-fifo.txt", "to-folder.txt", "to-link.txt"})
    EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink()) << link;
  // System is needed for the FIFO to be listed at all on Unix. The exact list also shows that no
  // temporary file stayed behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            (QStringList{"fifo", "folder", "to-fifo.txt", "to-folder.txt", "to-link.txt"}));
}

// The real file belongs to the user running the test, but OtherUser claims the next user id, so
// the writer must take it for somebody else's.
TEST(IoHelper, AFileOfAnotherUserIsNotReplacedThroughALink) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("theirs"));
  const QString real = dir.filePath("theirs/prefs.xml");
  writeBytes(real, "theirs");
  ASSERT_TRUE(QFile::link(real, dir.filePath("prefs.xml")));
  OtherUser io;
  EXPECT_FALSE(io.WriteTextFile(dir.path(), QStringLiteral("prefs.xml"), QStringLiteral("mine")));
  EXPECT_EQ(io.AdditionalErrorInfo(), QStringLiteral("(%1, a link to %2 is a file of another user)")
                                         .arg(QDir(dir.path()).absoluteFilePath("prefs.xml"), real));
  EXPECT_EQ(readBytes(real), QByteArray("theirs"));
  EXPECT_TRUE(QFileInfo(dir.filePath("prefs.xml")).isSymLink());
  EXPECT_EQ(QDir(dir.filePath("theirs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"prefs.xml"});
  // A missing file is made, whoever the user is.
  EXPECT_TRUE(io.WriteTextFile(dir.path(), QStringLiteral("new.xml"), QStringLiteral("mine")));
  // There is no owner to compare with when nothing stands under the name yet.
  EXPECT_EQ(readBytes(dir.filePath("new.xml")), QByteArray("mine"));
}

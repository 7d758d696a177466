/*
 * Runs PosixFileOps on real files in a fresh temporary folder and checks the errno each call
 * returns along with what is on the disk afterwards. The fixture writes two files of different
 * content and opens their folder as d; operations then name files relative to such an open folder
 * instead of by full path. Results are read back through Qt or plain system calls, so the class
 * under test does not vouch for itself. The last test needs no disk: it checks the helpers that
 * split, join and vet path names.
 */
#include "sorting/fileops.h"
#include "base/filenames.h"

#include "support/imaging_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves that
// the file exists.
QByteArray ReadAll(const QByteArray& path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PosixOps : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    dir = QFile::encodeName(tmp.path());
    a = FileNames::Join(dir, "a.jpg");
    b = FileNames::Join(dir, "b.jpg");
    Write(a, "first picture");
    Write(b, "second picture, longer");
    ASSERT_EQ(ops.OpenRoot(dir, d), 0);
  }
  static void Write(const QByteArray& path, const QByteArray& bytes) {
    // Opening for writing truncates, so a test can call this again to replace a fixture file; the
    // bytes are flushed when f goes out of scope.
    QFile f(QFile::decodeName(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Hidden files are listed too, so a leftover whose name starts with a dot would show up in the
  // comparison.
  QStringList Names() const { return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir tmp;
  QByteArray dir, a, b;
  PosixFileOps ops;
  Dir d;
};

TEST_F(PosixOps, NeitherRenameNorCopyEverReplacesAFile) {
  EXPECT_EQ(ops.Rename(d, "a.jpg", d, "b.jpg"), EEXIST);
  EXPECT_EQ(ops.Copy(d, "a.jpg", d, "b.jpg", false), EEXIST);
  EXPECT_EQ(MoveNoReplace(ops, d, "a.jpg", d, "b.jpg").err, EEXIST);
  EXPECT_EQ(ReadAll(a), "first picture");
  EXPECT_EQ(ReadAll(b), "second picture, longer");
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg"}));  // no temporary file left behind
}

TEST_F(PosixOps, ACopyIsWholeWithModeAndTimesAndLeavesNoTemporaryFile) {
  const QByteArray big = ImagingFixtures::Jpeg(ImagingFixtures::Photo(900, 600), 0, 95);
  Write(a, big);
  // A mode that a new file would not get by itself: under the common umask 022, 0666 becomes 0644,
  // so 0640 on the copy must come from the source.
  ASSERT_EQ(::chmod(a.constData(), 0640), 0);
  const QByteArray c = FileNames::Join(dir, "c.jpg");
  ASSERT_EQ(ops.Copy(d, "a.jpg", d, "c.jpg", false), 0);
  EXPECT_EQ(ReadAll(c), big);
  struct stat sa {}, sc {};
  ASSERT_EQ(::stat(a.constData(), &sa), 0);
  ASSERT_EQ(::stat(c.constData(), &sc), 0);
  EXPECT_EQ(sc.st_mode & 0777, 0640u);
  EXPECT_EQ(sc.st_mtim.tv_sec, sa.st_mtim.tv_sec);
  EXPECT_EQ(Names(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
  bool same = false;
  ASSERT_EQ(ops.SameContent(d, "a.jpg", d, "c.jpg", same), 0);
  EXPECT_TRUE(same);
  // same is still true from the call before, so this call has to write false itself.
  ASSERT_EQ(ops.SameContent(d, "a.jpg", d, "b.jpg", same), 0);
  EXPECT_FALSE(same);
}

TEST_F(PosixOps, RenameMovesAndStatSeesLinksAsLinks) {
  const QByteArray c = FileNames::Join(dir, "c.jpg");
  ASSERT_EQ(ops.Rename(d, "a.jpg", d, "c.jpg"), 0);
  EXPECT_EQ(ReadAll(c), "first picture");
  FileOps::Info info;
  EXPECT_EQ(ops.Stat(d, "a.jpg", info), ENOENT);
  ASSERT_EQ(::symlink("c.jpg", a.constData()), 0);
  ASSERT_EQ(ops.Stat(d, "a.jpg", info), 0);
  EXPECT_TRUE(info.isLink);
  EXPECT_FALSE(info.isFile);
  EXPECT_FALSE(info.isDir);
  ASSERT_EQ(ops.Stat(d, "a.jpg", info, true), 0);
  EXPECT_TRUE(info.isFile);
  // A link is copied as its file only when asked to.
  EXPECT_EQ(ops.Copy(d, "a.jpg", d, "e.jpg", false), ELOOP);
  ASSERT_EQ(ops.Copy(d, "a.jpg", d, "e.jpg", true), 0);
  EXPECT_EQ(ReadAll(FileNames::Join(dir, "e.jpg")), "first picture");
}

TEST_F(PosixOps, AFolderIsOpenedOnlyWhenItIsNoLink) {
  ASSERT_TRUE(QDir(tmp.path()).mkdir("real"));
  ASSERT_EQ(::symlink("real", FileNames::Join(dir, "link").constData()), 0);
  Dir sub;
  EXPECT_EQ(ops.OpenChild(d, "real", sub), 0);
  EXPECT_EQ(sub.Path(), FileNames::Join(dir, "real"));
  Dir viaLink;
  EXPECT_EQ(ops.OpenChild(d, "link", viaLink), ELOOP);
  EXPECT_EQ(ops.OpenChild(d, "a.jpg", viaLink), ENOTDIR);
  EXPECT_FALSE(viaLink.IsOpen());
  // A folder opened stays the folder it was, whatever its name becomes.
  ASSERT_EQ(::rename(FileNames::Join(dir, "real").constData(), FileNames::Join(dir, "moved").constData()), 0);
  // The old name now leads to the root folder: a copy that looked the path up again would aim at
  // /a.jpg, while one through the open folder lands in moved.
  ASSERT_EQ(::symlink("/", FileNames::Join(dir, "real").constData()), 0);
  ASSERT_EQ(ops.Copy(d, "a.jpg", sub, "a.jpg", false), 0);
  EXPECT_EQ(ReadAll(FileNames::Join(dir, "moved/a.jpg")), "first picture");
}

TEST(PathParts, OnlySingleComponentsPass) {
  for (const char* good : {"a.jpg", "..a", "a..", " ", "ok_IMG_1.JPG"}) EXPECT_TRUE(IsSinglePathComponent(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "/etc", "../x"}) EXPECT_FALSE(IsSinglePathComponent(bad)) << bad;
  EXPECT_FALSE(IsSinglePathComponent(QByteArray(256, 'a')));
  // The explicit length keeps the NUL byte and what follows; built from the bare literal, the name
  // would end at "a" and pass.
  EXPECT_FALSE(IsSinglePathComponent(QByteArray("a\0b", 3)));
  EXPECT_EQ(FileNames::Join("/x/", "y"), "/x/y");
  EXPECT_EQ(DirName("/x/y/z.jpg"), "/x/y");
  EXPECT_EQ(BaseName("/x/y/z.jpg"), "z.jpg");
  EXPECT_EQ(DirName("/z.jpg"), "/");
}

}  // namespace

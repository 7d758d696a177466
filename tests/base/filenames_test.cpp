#include "base/filenames.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// By its bytes: a name that is not UTF-8 would not survive a QString.
void Touch(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0) << path.toStdString();
  ::close(fd);
}

}  // namespace

// The one lister of a folder's files: the loader takes its JPEGs from it, the
// grid asks it for images it does not know.
TEST(FileNamesRegularFiles, ListsRegularFilesByTheirBytesAndAsksKeepFirst) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QByteArray dir = QFile::encodeName(tmp.path());
  const QByteArray latin1 = "\xE9t\xE9.jpg";  // not UTF-8: a name of an old camera's card
  Touch(FileNames::Join(dir, "a.jpg"));
  Touch(FileNames::Join(dir, latin1));
  Touch(FileNames::Join(dir, ".hidden.jpg"));
  Touch(FileNames::Join(dir, "notes.txt"));
  ASSERT_EQ(::mkdir(FileNames::Join(dir, "folder.jpg").constData(), 0700), 0);
  ASSERT_EQ(::mkfifo(FileNames::Join(dir, "pipe.jpg").constData(), 0600), 0);
  ASSERT_EQ(::symlink("a.jpg", FileNames::Join(dir, "link.jpg").constData()), 0);
  ASSERT_EQ(::symlink("gone.jpg", FileNames::Join(dir, "dangling.jpg").constData()), 0);

  QSet<QByteArray> asked;
  const auto listed = FileNames::RegularFiles(dir, [&asked](const QByteArray& name) {
    asked.insert(name);
    return name.endsWith(".jpg");
  });
  ASSERT_TRUE(listed.ok());
  const QList<QByteArray>& names = *listed;
  EXPECT_EQ(QSet<QByteArray>(names.begin(), names.end()), (QSet<QByteArray>{"a.jpg", latin1, "link.jpg"}));
  EXPECT_EQ(names.size(), 3);
  // A name beginning with a dot is never offered; every other one is, also
  // those whose file is then passed over.
  EXPECT_EQ(asked, (QSet<QByteArray>{"a.jpg", latin1, "notes.txt", "folder.jpg", "pipe.jpg", "link.jpg",
                                     "dangling.jpg"}));
}

TEST(FileNamesRegularFiles, AFolderThatCannotBeOpenedFailsWithItsErrno) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QByteArray dir = QFile::encodeName(tmp.path());
  const struct {
    const char* name;
    QByteArray folder;
    int err;
  } cases[] = {{"missing", FileNames::Join(dir, "missing"), ENOENT},
               {"a file", FileNames::Join(dir, "file.jpg"), ENOTDIR}};
  Touch(FileNames::Join(dir, "file.jpg"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto listed = FileNames::RegularFiles(c.folder, [](const QByteArray&) { return true; });
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error(), c.err);
  }
}

// The record of what sorts took out of their input folders: it outlasts the
// journal, forgets what came back, and never names an image that is there.

#include "sorting/sortedrecord.h"
#include "support/imaging_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SortedRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    folder = QFile::encodeName(tmp.filePath(QStringLiteral("shoot")));
    other = QFile::encodeName(tmp.filePath(QStringLiteral("other")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(other)));
  }
  // The name's own bytes: one that is no UTF-8 would not survive a QString.
  static void Put(const QByteArray& dir, const QByteArray& name) {
    ASSERT_TRUE(ImagingFixtures::WriteFileAt(dir + '/' + name, "x"));
  }
  SortedRecord Record() const { return SortedRecord(SortedRecord::FileBeside(tmp.filePath("Tessmark fennick.moveback"))); }

  QTemporaryDir tmp;
  QByteArray folder, other;
};

TEST_F(SortedRecordTest, KeepsWhatIsOutPerFolderUntilItIsBack) {
  const QByteArray notUtf8("IMG_\xE4\xF6.jpg");
  Record().Add(folder, {"IMG_2.jpg", "IMG_5.jpg", notUtf8}, 100);
  Record().Add(other, {"a.jpg"}, 200);
  EXPECT_EQ(Record().OutOf(folder), (QSet<QByteArray>{"IMG_2.jpg", "IMG_5.jpg", notUtf8}));
  EXPECT_EQ(Record().OutOf(other), QSet<QByteArray>{"a.jpg"});
  // Under another path the same folder is known.
  EXPECT_EQ(Record().OutOf(folder + "/."), Record().OutOf(folder));

  // A move back brought one home; a file of that name lies there again.
  Record().Forget(folder, {"IMG_5.jpg"});
  Put(folder, notUtf8);
  EXPECT_EQ(Record().OutOf(folder), QSet<QByteArray>{"IMG_2.jpg"});
  // A later sort of the folder adds to it.
  Record().Add(folder, {"IMG_7.jpg"}, 300);
  EXPECT_EQ(Record().OutOf(folder), (QSet<QByteArray>{"IMG_2.jpg", "IMG_7.jpg"}));
  // Everything back: nothing of the folder stays.
  Record().Forget(folder, {"IMG_2.jpg", "IMG_7.jpg"});
  EXPECT_TRUE(Record().OutOf(folder).isEmpty());
  EXPECT_EQ(Record().OutOf(other), QSet<QByteArray>{"a.jpg"});
  EXPECT_EQ(QFile(Record().File()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
}

TEST_F(SortedRecordTest, ADamagedRecordReadsAsEmptyAndTheFoldersSortedLastAreKept) {
  ASSERT_FALSE(ImagingFixtures::WriteFile(tmp.path(), QStringLiteral("Tessmark fennick.sorted"), "garbage\nF zz\n")
                   .isEmpty());
  EXPECT_TRUE(Record().OutOf(folder).isEmpty());
  Record().Add(folder, {"IMG_1.jpg"}, 1);
  EXPECT_EQ(Record().OutOf(folder), QSet<QByteArray>{"IMG_1.jpg"});
  for (int i = 0; i < SortedRecord::kMaxFolders; ++i)
    Record().Add(QFile::encodeName(tmp.filePath(QStringLiteral("f%1").arg(i))), {"x.jpg"}, 10 + i);
  EXPECT_TRUE(Record().OutOf(folder).isEmpty());
  EXPECT_EQ(Record().OutOf(QFile::encodeName(tmp.filePath(QStringLiteral("f0")))), QSet<QByteArray>{"x.jpg"});
}

}  // namespace

// Files whose names are not UTF-8 sort and come back like any other: the
// sorter works on the records' names as the file system's bytes.

#include "sort_fixture.h"

#include "base/filenames.h"
#include "base/generalwords.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace SortTests {
namespace {

QByteArray ReadByName(const QByteArray& path) {
  QByteArray out;
  std::FILE* f = std::fopen(path.constData(), "rb");
  if (!f) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, qsizetype(n));
  std::fclose(f);
  return out;
}

// The path of the file called name somewhere below folder; empty when none.
QByteArray FindByName(const QByteArray& folder, const QByteArray& name) {
  DIR* d = ::opendir(folder.constData());
  if (!d) return {};
  QByteArray found;
  while (dirent* e = ::readdir(d)) {
    const QByteArray entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    const QByteArray path = FileNames::Join(folder, entry);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) found = FindByName(path, name);
    else if (entry == name) found = path;
    if (!found.isEmpty()) break;
  }
  ::closedir(d);
  return found;
}

TEST_F(SortTest, NamesThatAreNotUtf8SortAndMoveBackByTheirBytes) {
  Known(Add(QStringLiteral("card.jpg"), QStringLiteral("K1")), QStringLiteral("1"), QStringLiteral("Klasse 1a"),
        QStringLiteral("1"), QString());
  const QByteArray raw("M\xfcller \xff.jpg");
  const QByteArray bytes = ImagingFixtures::Jpeg(ImagingFixtures::Photo(48, 32, QString(), 77), 0, 80);
  const QByteArray inPath = FileNames::Join(QFile::encodeName(in), raw);
  ASSERT_TRUE(ImagingFixtures::WriteFileAt(inPath, bytes));
  auto t = GridMakeThumb(QString(), FileNames::Display(raw));
  t->mFname = raw;
  thumbs.push_back(t);

  Sort(false);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  struct stat st {};
  EXPECT_NE(::lstat(inPath.constData(), &st), 0);  // moved out under its own name
  // Qt's own listing cannot even see such a name: look by bytes.
  const QByteArray sorted = FindByName(QFile::encodeName(hot), raw);
  ASSERT_FALSE(sorted.isEmpty());
  EXPECT_TRUE(sorted.startsWith(QFile::encodeName(hot) + '/'));
  EXPECT_EQ(ReadByName(sorted), bytes);

  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  EXPECT_EQ(ReadByName(inPath), bytes);
  EXPECT_NE(::lstat(sorted.constData(), &st), 0);
}

// A hot folder whose own name is not UTF-8 (made by an old tool): the chooser
// shows it with U+FFFD, and the sort goes into that very folder.
class ByteNamedHotfolder : public SortTest {
protected:
  void SetUp() override {
    SortTest::SetUp();
    Add(QStringLiteral("card.jpg"), QStringLiteral("K"));
    Add(QStringLiteral("a.jpg"));
    realHot = FileNames::Join(QFile::encodeName(tmp.path()), "Hei\xdf");
    ASSERT_EQ(::mkdir(realHot.constData(), 0777), 0);
    shown = tmp.filePath(QString::fromUtf8("Hei\uFFFD"));
  }
  QByteArray realHot;
  QString shown;  // the path as Qt's chooser gives it
};

TEST_F(ByteNamedHotfolder, TheSortGoesIntoTheChosenFolderByItsBytes) {
  Sort(false, shown);
  EXPECT_TRUE(testUi().texts().isEmpty()) << Box().toStdString();
  EXPECT_EQ(ReadByName(FileNames::Join(realHot, "K/a.jpg")), original["a.jpg"]);
  EXPECT_EQ(mover.Hotfolder(), realHot);
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  ExpectInputRestored();
}

TEST_F(ByteNamedHotfolder, BesideAFolderThatShowsTheSameNameNothingIsSortedAnywhere) {
  // A folder whose name holds U+FFFD itself shows exactly the same.
  const QByteArray twin = QFile::encodeName(shown);
  ASSERT_EQ(::mkdir(twin.constData(), 0777), 0);
  Sort(false, shown);
  EXPECT_EQ(testUi().texts(),
            QStringList{GeneralWords::ERR_DIR_NAME_AMBIGUOUS() + DEOL() + " (" + shown + ")"});
  EXPECT_FALSE(mover.IsRunning());
  EXPECT_TRUE(FindByName(realHot, "a.jpg").isEmpty());
  EXPECT_TRUE(FindByName(twin, "a.jpg").isEmpty());
  ExpectInputRestored();
}

}  // namespace
}  // namespace SortTests

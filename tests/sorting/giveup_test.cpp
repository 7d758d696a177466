// A way back is given up only by the photographer's answer: a file changed in
// the hot folder, which no move back takes, is offered to be left there; a new
// sort asks before it replaces the journal of one whose images are still in
// the hot folder, also one that ended normally.

#include "sort_fixture.h"

#include <cerrno>

namespace SortTests {
namespace {

namespace W = ThumbnailMoverWords;

// Appends one byte to a file, as an editor or a program writing to it does.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::Append)) << path.toStdString();
  ASSERT_EQ(f.write("!", 1), 1);
}

// ---------------------------------------------------------------- a file changed in the hot folder

struct ChangedCase {
  const char* what;
  QStringList changed;  // files below the hot folder that get a byte more
  const char* failing;  // a file whose move back fails for another cause, or null
  bool leave;           // the answer: leave them in the hot folder
};
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.what; }

const ChangedCase kChanged[] = {
    {"one changed, left", {"K/z.jpg"}, nullptr, true},
    {"one changed, kept", {"K/z.jpg"}, nullptr, false},
    {"two changed, left", {"K/w.jpg", "K/z.jpg"}, nullptr, true},
    {"one changed and one that fails, left", {"K/z.jpg"}, "K/w.jpg", true},
};

class ChangedInHot : public SortTest, public ::testing::WithParamInterface<ChangedCase> {
protected:
  QString Hot(const QString& rel) const { return QDir(hot).filePath(rel); }
};

TEST_P(ChangedInHot, TheSummarySaysWhereAndWhyAndOffersToLeaveThem) {
  const ChangedCase& c = GetParam();
  Add(QStringLiteral("K.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("w.jpg"));
  Add(QStringLiteral("z.jpg"));
  Sort(false);
  ASSERT_EQ(Tree(hot), (QStringList{"K/w.jpg", "K/z.jpg"}));
  testUi().clear();
  mover.notes.clear();
  std::map<QString, QByteArray> changedBytes;
  for (const QString& f : c.changed) {
    Touch(Hot(f));
    changedBytes[f] = ReadAll(Hot(f));
  }
  if (c.failing) ops.Add(FaultyFileOps::kRename, c.failing, EIO);
  testUi().answers.push_back(c.leave ? Seams::kBtnOk : Seams::kBtnCancel);
  MoveBack();
  ops.Clear();

  // One box: the summary, as the question.
  const int nChanged = int(c.changed.size());
  const int failing = c.failing ? 1 : 0;
  QStringList headlines;
  QStringList lines;
  if (c.failing) {
    headlines << W::STAY_ONE().arg(W::WHY_FAILED().arg(qt_error_string(EIO)));
    lines << Said(Hot(c.failing), W::STAYS_FAILED().arg(qt_error_string(EIO)));
  }
  headlines << (nChanged == 1 ? W::CHANGED_ONE().arg(hot) : W::CHANGED_MANY().arg(QString::number(nChanged), hot));
  for (const QString& f : c.changed) lines.insert(f == "K/w.jpg" ? 0 : lines.size(), Said(Hot(f), W::STAYS_CHANGED()));
  QString text = W::TXT_IMAGES_BACK().arg(2 - nChanged - failing) + '\n' + W::ERR_NOT_ALL_MOVED_BACK() + DEOL() +
                 headlines.join('\n');
  if (c.failing) text += DEOL() + W::TXT_RETRY_LATER().arg(1).arg(hot);
  text += DEOL() + (nChanged == 1 ? W::LEAVE_CHANGED_ONE() : W::LEAVE_CHANGED_MANY().arg(nChanged));
  ASSERT_EQ(testUi().boxes.size(), 1u) << Box().toStdString();
  EXPECT_EQ(testUi().boxes[0].text, text);
  EXPECT_EQ(testUi().boxes[0].details, lines.join('\n'));
  const QString leave = nChanged == 1 ? W::LEAVE_IT_IN_HOT() : W::LEAVE_THEM_IN_HOT();
  ASSERT_EQ(testUi().choiceButtons.size(), 1u);
  EXPECT_EQ(testUi().choiceButtons.back(), (QStringList{leave, W::KEEP_WAY_BACK(), W::KEEP_WAY_BACK()}));
  // Singular and plural agree with the count: one image, one file.
  if (nChanged == 1) {
    EXPECT_TRUE(text.contains("1 image stays")) << text.toStdString();
    EXPECT_TRUE(text.contains("the file the sort put there")) << text.toStdString();
  }

  // Whatever the answer, a changed file is never moved nor removed.
  for (const auto& [f, bytes] : changedBytes) EXPECT_EQ(ReadAll(Hot(f)), bytes) << f.toStdString();
  for (const QString& f : c.changed) EXPECT_FALSE(QFile::exists(QDir(in).filePath(f.section('/', -1))));

  const int stillOut = failing + (c.leave ? 0 : nChanged);
  EXPECT_EQ(mover.ImagesOut(), stillOut);
  EXPECT_EQ(mover.Pending(), stillOut > 0);
  EXPECT_EQ(QFile::exists(mover.JournalFile()), stillOut > 0);
  EXPECT_EQ(mover.notes, MoveBackNotes(stillOut > 0));

  // Left there, nothing holds a new sort: it goes on without a question.
  testUi().clear();
  if (stillOut == 0) {
    EXPECT_TRUE(mover.MaySort());
    EXPECT_TRUE(testUi().boxes.empty()) << Box().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedInHot, ::testing::ValuesIn(kChanged),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Kept, the same offer comes with every move back until it is taken; then
// the move back has nothing left to do.
TEST_F(SortTest, AChangedFileKeptIsOfferedAgainUntilItIsLeft) {
  Add(QStringLiteral("K.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("z.jpg"));
  Sort(false);
  Touch(QDir(hot).filePath("K/z.jpg"));
  testUi().clear();
  testUi().answers = {Seams::kBtnCancel, Seams::kBtnCancel, Seams::kBtnOk};
  for (int press = 0; press < 3; ++press) MoveBack();
  ASSERT_EQ(testUi().boxes.size(), 3u) << Box().toStdString();
  EXPECT_EQ(testUi().boxes[0].text, testUi().boxes[2].text);
  EXPECT_EQ(mover.ImagesOut(), 0);
  EXPECT_FALSE(QFile::exists(mover.JournalFile()));
  EXPECT_EQ(Tree(hot), QStringList{"K/z.jpg"});
  testUi().clear();
  mover.StartMove(true);
  EXPECT_EQ(testUi().texts(), QStringList{W::ERR_NOTHING_TO_MOVE_BACK()});
}

// ---------------------------------------------------------------- a second sort

// A sort that ended normally, then more of the same shoot sorted.
class SecondSort : public SortTest {
protected:
  void FirstSort() {
    Add(QStringLiteral("A.jpg"), QStringLiteral("A"));
    Add(QStringLiteral("x.jpg"));
    Add(QStringLiteral("B.jpg"), QStringLiteral("B"));
    Add(QStringLiteral("y.jpg"));
    Add(QStringLiteral("z.jpg"));
    Sort(false);
    ASSERT_EQ(Tree(hot), (QStringList{"A/x.jpg", "B/y.jpg", "B/z.jpg"}));
    ASSERT_EQ(mover.JournalState(), MoveJournal::State::Complete);
    // The folder loaded again: its cards, and a late photo of B.
    thumbs.clear();
    thumbs.push_back(GridMakeThumb(QStringLiteral("A"), QStringLiteral("A.jpg")));
    thumbs.push_back(GridMakeThumb(QStringLiteral("B"), QStringLiteral("B.jpg")));
    Add(QStringLiteral("v.jpg"));
    testUi().clear();
  }
  QString Hot(const QString& rel) const { return QDir(hot).filePath(rel); }
};

TEST_F(SecondSort, AsksNamingTheEarlierSortsFoldersAndCancelKeepsItsWayBack) {
  FirstSort();
  testUi().answers.push_back(Seams::kBtnCancel);
  Sort(false);
  ASSERT_EQ(testUi().boxes.size(), 1u) << Box().toStdString();
  EXPECT_EQ(testUi().boxes[0].text,
            W::ASK_GIVE_UP_SORTED().arg(W::IMAGES_MANY().arg(3)).arg(hot, mover.JournalStartedText(), in));
  EXPECT_EQ(testUi().boxes[0].details,
            Hot("A") + ": " + W::IMAGES_ONE() + '\n' + Hot("B") + ": " + W::IMAGES_MANY().arg(2));
  ASSERT_EQ(testUi().choiceButtons.size(), 1u);
  EXPECT_EQ(testUi().choiceButtons.back(), (QStringList{W::LEAVE_AND_SORT(), W::CANCEL(), W::CANCEL()}));
  // Nothing moved, no folder chooser, and the first sort still goes back whole.
  EXPECT_TRUE(testUi().folderRequests.empty());
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "B/y.jpg", "B/z.jpg"}));
  EXPECT_EQ(mover.ImagesOut(), 3);
  testUi().clear();
  testUi().folderAnswers.clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(3));
  ExpectInputRestored();
  EXPECT_TRUE(Tree(hot).isEmpty());
}

TEST_F(SecondSort, LeavingTheEarlierSortThereSortsAndTheNewSortIsTheOneToMoveBack) {
  FirstSort();
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false);
  ASSERT_EQ(testUi().boxes.size(), 1u) << Box().toStdString();
  // The late photo follows the run of both cards.
  EXPECT_EQ(Tree(hot), (QStringList{"A/v.jpg", "A/x.jpg", "B/v.jpg", "B/y.jpg", "B/z.jpg"}));
  EXPECT_EQ(mover.ImagesOut(), 1);
  testUi().clear();
  MoveBack();
  EXPECT_EQ(testUi().texts(), AllBack(1));
  EXPECT_EQ(Tree(hot), (QStringList{"A/x.jpg", "B/y.jpg", "B/z.jpg"}));
  EXPECT_TRUE(QFile::exists(QDir(in).filePath("v.jpg")));
}

// What the hot folder's program has taken on is no way back to lose: only
// files still where the sort put them (marked or not) are counted, and with
// none there the sort goes on without a question.
TEST_F(SecondSort, CountsOnlyWhatIsStillInTheHotFolder) {
  FirstSort();
  ASSERT_TRUE(QFile::remove(Hot("B/y.jpg")));
  ASSERT_TRUE(QFile::rename(Hot("B/z.jpg"), Hot("B/ok_z.jpg")));
  testUi().answers.push_back(Seams::kBtnCancel);
  Sort(false);
  ASSERT_EQ(testUi().boxes.size(), 1u) << Box().toStdString();
  EXPECT_EQ(testUi().boxes[0].text,
            W::ASK_GIVE_UP_SORTED().arg(W::IMAGES_MANY().arg(2)).arg(hot, mover.JournalStartedText(), in));
  EXPECT_EQ(testUi().boxes[0].details,
            Hot("A") + ": " + W::IMAGES_ONE() + '\n' + Hot("B") + ": " + W::IMAGES_ONE());

  ASSERT_TRUE(QFile::remove(Hot("A/x.jpg")));
  ASSERT_TRUE(QFile::remove(Hot("B/ok_z.jpg")));
  testUi().clear();
  Sort(false);
  EXPECT_TRUE(testUi().boxes.empty()) << Box().toStdString();
  EXPECT_EQ(Tree(hot), (QStringList{"A/v.jpg", "B/v.jpg"}));
}

}  // namespace
}  // namespace SortTests

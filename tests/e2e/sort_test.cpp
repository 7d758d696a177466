// Sorting as a photographer does it: a shoot is loaded and validated against
// the gallery server (a fake one on 127.0.0.1), sorted into a hot folder,
// checked there, and moved back.

#include "grid/enabledvpb.h"
#include "e2e_fixture.h"

#include "sorting/ui/moveqwin.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "validation/ui/validateresultwindow.h"
#include "validation/qrcodehdl.h"
#include "grid/thumbfacts.h"
#include "imaging/ui/progresswin.h"

#include <QLabel>

#include "sorting/faulty_fileops.h"
#include "imaging/jobview.h"


#include <map>

namespace E2e {
namespace {

// A picture before the first card; a customer's card (its group gallery); a
// gallery's card; an unknown code; two cards in a row, so the picture after
// them belongs to both galleries.
std::vector<Shot> SummerParty() {
  return {{QStringLiteral("IMG_01.jpg")},
          {QStringLiteral("IMG_02.jpg"), QStringLiteral("HB4T8W3ZC")},
          {QStringLiteral("IMG_03.jpg")},
          {QStringLiteral("IMG_04.jpg"), QStringLiteral("PA3S9V7KM")},
          {QStringLiteral("IMG_05.jpg")},
          {QStringLiteral("IMG_06.jpg"), QStringLiteral("ZZZZ9999Z")},
          {QStringLiteral("IMG_07.jpg")},
          {QStringLiteral("IMG_08.jpg"), QStringLiteral("WF2G7H5XB")},
          {QStringLiteral("IMG_09.jpg"), QStringLiteral("QE8J4C6TN")},
          {QStringLiteral("IMG_10.jpg")}};
}

struct SortCase {
  bool qrToo;
  int images;               // how many went into the hot folder
  QStringList hotTree;      // every file below the hot folder after the sort
  QStringList inputLeft;    // what the sort left in the input folder
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << (c.qrToo ? "cards go along" : "cards stay"); }

const SortCase kCases[] = {
    {false, 5,
     {"Klasse 1a-1/g2-PA3S9V7KM/IMG_05.jpg", "Klasse 1a-1/g3-QE8J4C6TN/IMG_10.jpg",
      "Klasse 1b-2/g1-group-HB4T8W3ZC/IMG_03.jpg", "Klasse 1b-2/g2-WF2G7H5XB/IMG_10.jpg", "ZZZZ9999Z/IMG_07.jpg",
      "unknown/IMG_01.jpg"},
     {"IMG_02.jpg", "IMG_04.jpg", "IMG_06.jpg", "IMG_08.jpg", "IMG_09.jpg"}},
    {true, 10,
     {"Klasse 1a-1/g2-PA3S9V7KM/IMG_04.jpg", "Klasse 1a-1/g2-PA3S9V7KM/IMG_05.jpg",
      "Klasse 1a-1/g3-QE8J4C6TN/IMG_09.jpg", "Klasse 1a-1/g3-QE8J4C6TN/IMG_10.jpg",
      "Klasse 1b-2/g1-group-HB4T8W3ZC/IMG_02.jpg", "Klasse 1b-2/g1-group-HB4T8W3ZC/IMG_03.jpg",
      "Klasse 1b-2/g2-WF2G7H5XB/IMG_08.jpg", "Klasse 1b-2/g2-WF2G7H5XB/IMG_10.jpg", "ZZZZ9999Z/IMG_06.jpg",
      "ZZZZ9999Z/IMG_07.jpg", "unknown/IMG_01.jpg"},
     {}},
};

class SortingApp : public AppTest {
protected:
  // Validate, the report window closed by OK.
  void Validate() {
    testUi().dialogHandler = [](QDialog* d) {
      auto* w = qobject_cast<ValidateResultWindow*>(d);
      if (!w) {
        ADD_FAILURE() << "unexpected dialog";
        return int(QDialog::Rejected);
      }
      w->okBtn_Action();
      return int(QDialog::Accepted);
    };
    window()->ActionHdl(Command::Validate);
    testUi().dialogHandler = nullptr;
  }
  // The Sort button, the question answered by its button, the hot folder
  // chosen; returns once the job has ended.
  void Sort(bool qrToo, const QString& hotFolder) {
    testUi().folderAnswers.push_back(hotFolder);
    questions = 0;
    testUi().dialogHandler = [qrToo, this](QDialog* d) {
      auto* q = qobject_cast<MoveQWin*>(d);
      if (!q) {
        ADD_FAILURE() << "unexpected dialog";
        return int(QDialog::Rejected);
      }
      ++questions;
      QTest::mouseClick(qrToo ? q->yesBtn() : q->noBtn(), Qt::LeftButton);
      return q->result();
    };
    ASSERT_TRUE(Shown(QStringLiteral("SortItem")));
    toolItem(QStringLiteral("SortItem"))->trigger();
    testUi().dialogHandler = nullptr;
    WaitForJobEnd();
  }
  void WaitForJobEnd() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->Mover()->IsRunning(); }, kPatienceMs));
    QCoreApplication::processEvents();
  }

  // Starts with the sample server, loads the summer party and validates it.
  void OpenSummerParty() {
    ASSERT_TRUE(server.start());
    server.addSampleData();
    StartWith(server);
    folder = MakeShoot(QStringLiteral("Sommerfest"), SummerParty(), {320, 240});
    for (const QString& n : QDir(folder).entryList(QDir::Files)) original[n] = ReadFile(QDir(folder).filePath(n));
    hot = QDir(tmp.path()).filePath(QStringLiteral("Hotfolder"));
    ASSERT_TRUE(QDir().mkpath(hot));
    Open(folder);
    Validate();
    ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  }
  QString Hot(const QString& rel) const { return QDir(hot).filePath(rel); }
  // A sort that stops part way, on a move that fails.
  void SortCutShortByAFailingMove() {
    FaultyFileOps ops;
    model()->Mover()->SetFileOps(&ops);
    ops.Add(FaultyFileOps::kRename, "/IMG_07.jpg", EIO);
    Sort(false, hot);
    ops.Clear();
    model()->Mover()->SetFileOps(nullptr);
  }
  // A sort with the cards, moved back but for the card of PA3S9V7KM, whose move fails.
  void SortAndMoveBackButOneCard() {
    Sort(true, hot);
    FaultyFileOps ops;
    model()->Mover()->SetFileOps(&ops);
    ops.Add(FaultyFileOps::kRename, "g2-PA3S9V7KM/IMG_04.jpg", EIO);
    MoveBack();
    model()->Mover()->SetFileOps(nullptr);
  }
  void MoveBack() {
    ASSERT_TRUE(pane()->MoveBackButton()->isVisible());
    QTest::mouseClick(pane()->MoveBackButton(), Qt::LeftButton);
    WaitForJobEnd();
  }

  FakeGalleryServer server;
  int questions = 0;
  QString folder, hot;
  std::map<QString, QByteArray> original;
};

class SortAShoot : public SortingApp, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortAShoot, AValidatedShootGoesIntoItsGalleriesAndComesBackWhole) {
  const SortCase& c = GetParam();
  ASSERT_TRUE(server.start());
  server.addSampleData();
  StartWith(server);
  const QString folder = MakeShoot(QStringLiteral("Sommerfest"), SummerParty(), {640, 480});
  std::map<QString, QByteArray> original;
  for (const QString& n : QDir(folder).entryList(QDir::Files)) original[n] = ReadFile(QDir(folder).filePath(n));
  ASSERT_EQ(original.size(), 10u);
  const QString hot = QDir(tmp.path()).filePath(QStringLiteral("Hotfolder"));
  ASSERT_TRUE(QDir().mkpath(hot));

  Open(folder);
  ASSERT_EQ(Codes(), (QStringList{"", "HB4T8W3ZC", "", "PA3S9V7KM", "", "ZZZZ9999Z", "", "WF2G7H5XB", "QE8J4C6TN", ""}));
  Validate();
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  const auto& t = model()->Records().Thumbs();
  for (int i : {1, 3, 7, 8}) EXPECT_EQ(t[size_t(i)]->mQrKnown, CodeKnown) << i;
  EXPECT_EQ(t[5]->mQrKnown, CodeUnknown);

  Sort(c.qrToo, hot);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_EQ(questions, 1);
  ASSERT_EQ(testUi().folderRequests.size(), 1u);
  EXPECT_EQ(testUi().folderRequests[0].prompt, ThumbnailMoverWords::TXT_SELECT_OUT_DIR());
  EXPECT_EQ(testUi().folderRequests[0].suggestedName, "Hotfolder");

  const QStringList sorted = F::FilesBelow(hot);
  EXPECT_EQ(sorted, c.hotTree);
  for (const QString& p : sorted)
    EXPECT_EQ(ReadFile(QDir(hot).filePath(p)), original[p.section('/', -1)]) << p.toStdString();
  EXPECT_EQ(Listing(folder), c.inputLeft);
  // The grid gives way to the move-back button; sorting and validating are off.
  EnabledVPB* back = pane()->MoveBackButton();
  EXPECT_TRUE(back->isVisible());
  EXPECT_TRUE(back->isEnabled());
  EXPECT_FALSE(Shown(QStringLiteral("SortItem")));
  EXPECT_FALSE(Shown(QStringLiteral("ValidateItem")));
  EXPECT_EQ(SysPref(QStringLiteral("mruHotPath")), hot);

  QTest::mouseClick(back, Qt::LeftButton);
  WaitForJobEnd();
  // One summary ends the move back.
  EXPECT_EQ(Boxes(), QStringList{ThumbnailMoverWords::TXT_IMAGES_BACK().arg(c.images) + DEOL() + " (" + folder + ")"});
  QStringList names;
  for (const auto& [n, b] : original) {
    names << n;
    EXPECT_EQ(ReadFile(QDir(folder).filePath(n)), b) << n.toStdString();
  }
  EXPECT_EQ(Listing(folder), names);
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty()) << F::FilesBelow(hot).join('|').toStdString();
  EXPECT_FALSE(back->isVisible());
  EXPECT_TRUE(Shown(QStringLiteral("SortItem")));
  EXPECT_TRUE(Shown(QStringLiteral("ValidateItem")));
}

INSTANTIATE_TEST_SUITE_P(Answers, SortAShoot, ::testing::ValuesIn(kCases));

TEST_F(SortingApp, APartialMoveBackEndsWithOneSummaryAndTheGridReturnsWithWhatIsBack) {
  OpenSummerParty();
  Sort(false, hot);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  // The hot folder's program took one image and marked another.
  ASSERT_TRUE(QFile::remove(Hot("unknown/IMG_01.jpg")));
  ASSERT_TRUE(QFile::rename(Hot("ZZZZ9999Z/IMG_07.jpg"), Hot("ZZZZ9999Z/ok_IMG_07.jpg")));
  MoveBack();
  // A headline per reason, then (apart, in the box's list) the files.
  EXPECT_EQ(Boxes(), QStringList{ThumbnailMoverWords::TXT_IMAGES_BACK().arg(4) + '\n' +
                                 ThumbnailMoverWords::ERR_NOT_ALL_MOVED_BACK() + DEOL() +
                                 ThumbnailMoverWords::GONE_ONE() + '\n' + Hot("unknown/IMG_01.jpg") + ": " +
                                 ThumbnailMoverWords::GONE_TAKEN()});
  for (const QString& n : {"IMG_03.jpg", "IMG_05.jpg", "IMG_07.jpg", "IMG_10.jpg"})
    EXPECT_EQ(ReadFile(QDir(folder).filePath(n)), original[n]) << n.toStdString();
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty()) << F::FilesBelow(hot).join('|').toStdString();
  // The grid is back, without the image that stayed away; sorting works again.
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_EQ(Names(), (QStringList{"IMG_02.jpg", "IMG_03.jpg", "IMG_04.jpg", "IMG_05.jpg", "IMG_06.jpg", "IMG_07.jpg",
                                  "IMG_08.jpg", "IMG_09.jpg", "IMG_10.jpg"}));
  EXPECT_TRUE(Shown(QStringLiteral("SortItem")));
  EXPECT_TRUE(Shown(QStringLiteral("ValidateItem")));
  testUi().clear();
  Sort(false, hot);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(Hot("ZZZZ9999Z/IMG_07.jpg")));
}

// A card image that stays in the hot folder would let the photos behind it
// join the card before: the half-moved-back grid is not sorted unless the
// photographer leaves the rest in the hot folder.
TEST_F(SortingApp, AHalfMovedBackShootIsSortedOnlyWhenThePhotographerLeavesTheRest) {
  OpenSummerParty();
  Sort(true, hot);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  const QString card = Hot("Klasse 1a-1/g2-PA3S9V7KM/IMG_04.jpg");
  FaultyFileOps ops;
  model()->Mover()->SetFileOps(&ops);
  ops.Add(FaultyFileOps::kRename, "g2-PA3S9V7KM/IMG_04.jpg", EIO);
  MoveBack();
  ops.Clear();
  EXPECT_EQ(Boxes(), QStringList{ThumbnailMoverWords::TXT_IMAGES_BACK().arg(9) + '\n' +
                                 ThumbnailMoverWords::ERR_NOT_ALL_MOVED_BACK() + DEOL() +
                                 ThumbnailMoverWords::STAY_ONE().arg(
                                     ThumbnailMoverWords::WHY_FAILED().arg(qt_error_string(EIO))) +
                                 DEOL() + ThumbnailMoverWords::TXT_RETRY_LATER().arg(1).arg(hot) + '\n' + card +
                                 ": " + ThumbnailMoverWords::STAYS_FAILED().arg(qt_error_string(EIO))});
  EXPECT_FALSE(Names().contains("IMG_04.jpg"));
  // Sort stays off; the button and the menu item say what is out.
  EXPECT_FALSE(Shown(QStringLiteral("SortItem")));
  EXPECT_FALSE(Shown(QStringLiteral("SortMItem")));
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_EQ(pane()->MoveBackButton()->text(), "move back images (1)");
  EXPECT_TRUE(Shown(QStringLiteral("MoveBackMItem")));

  // Asked all the same (a shortcut, a script): a question that names what
  // stays where, answered Cancel, sorts nothing.
  const QStringList hotBefore = F::FilesBelow(hot);
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);
  window()->ActionHdl(Command::Sort);
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_EQ(Boxes()[0], ThumbnailMoverWords::ASK_LEAVE_IN_HOT().arg(1).arg(hot, model()->Mover()->JournalStartedText(),
                                                                          folder));
  EXPECT_EQ(testUi().choiceButtons.back(),
            (QStringList{ThumbnailMoverWords::LEAVE_AND_SORT(), ThumbnailMoverWords::CANCEL(),
                         ThumbnailMoverWords::CANCEL()}));
  EXPECT_EQ(F::FilesBelow(hot), hotBefore);
  EXPECT_EQ(model()->Mover()->ImagesOut(), 1);

  // Leaving it there is the photographer's choice: then the sort goes on.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);
  testUi().folderAnswers.push_back(hot);
  testUi().dialogHandler = [](QDialog* d) {
    auto* q = qobject_cast<MoveQWin*>(d);
    if (q) q->noBtn()->click();
    return q ? q->result() : int(QDialog::Rejected);
  };
  window()->ActionHdl(Command::Sort);
  testUi().dialogHandler = nullptr;
  WaitForJobEnd();
  EXPECT_EQ(Boxes().size(), 1) << Boxes().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(card));
  EXPECT_GT(F::FilesBelow(hot).size(), hotBefore.size());
  model()->Mover()->SetFileOps(nullptr);
}

TEST_F(SortingApp, ARetryBringsHomeWhatAFailedMoveBackLeft) {
  OpenSummerParty();
  SortAndMoveBackButOneCard();
  testUi().clear();
  // The same button again, once the cause is gone.
  MoveBack();
  EXPECT_EQ(Boxes(), QStringList{ThumbnailMoverWords::TXT_IMAGES_BACK().arg(1) + DEOL() + " (" + folder + ")"});
  for (const auto& [n, b] : original) EXPECT_EQ(ReadFile(QDir(folder).filePath(n)), b) << n.toStdString();
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty());
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_TRUE(Shown(QStringLiteral("SortItem")));
  EXPECT_TRUE(Names().contains("IMG_04.jpg"));
  model()->Mover()->SetFileOps(nullptr);
}

// A sort that ended normally, then the late pictures of the same shoot (a
// card and its photo) copied into its folder, loaded and sorted: the new sort
// asks before the first one's way back is given up, naming its folders and
// how many images lie in each.
TEST_F(SortingApp, ASecondSortOfTheSameFolderAsksBeforeTheFirstSortsWayBackIsGivenUp) {
  OpenSummerParty();
  Sort(true, hot);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  const QStringList firstTree = F::FilesBelow(hot);
  ASSERT_EQ(firstTree.size(), 11);
  ASSERT_FALSE(F::WriteFile(folder, QStringLiteral("IMG_11.jpg"),
                            F::Jpeg(F::Photo(320, 240, QStringLiteral("PA3S9V7KM"), 98), 0))
                   .isEmpty());
  ASSERT_FALSE(F::WriteFile(folder, QStringLiteral("IMG_12.jpg"), F::Jpeg(F::Photo(320, 240, QString(), 99), 0))
                   .isEmpty());
  Open(folder);
  ASSERT_EQ(Names(), (QStringList{"IMG_11.jpg", "IMG_12.jpg"}));
  Validate();
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  ASSERT_TRUE(Shown(QStringLiteral("SortItem")));

  // Cancel, the default: nothing moves, and the first sort stays to move back.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);
  toolItem(QStringLiteral("SortItem"))->trigger();
  WaitForJobEnd();
  ThumbnailMover* mover = model()->Mover();
  const QString two = ThumbnailMoverWords::IMAGES_MANY().arg(2);
  ASSERT_EQ(testUi().boxes.size(), 1u) << Boxes().join('|').toStdString();
  EXPECT_EQ(testUi().boxes[0].text, ThumbnailMoverWords::ASK_GIVE_UP_SORTED()
                                        .arg(ThumbnailMoverWords::IMAGES_MANY().arg(10))
                                        .arg(hot, mover->JournalStartedText(), folder));
  EXPECT_EQ(testUi().boxes[0].details,
            QStringList({Hot("Klasse 1a-1/g2-PA3S9V7KM: ") + two, Hot("Klasse 1a-1/g3-QE8J4C6TN: ") + two,
                         Hot("Klasse 1b-2/g1-group-HB4T8W3ZC: ") + two, Hot("Klasse 1b-2/g2-WF2G7H5XB: ") + two,
                         Hot("ZZZZ9999Z: ") + two, Hot("unknown: ") + ThumbnailMoverWords::IMAGES_ONE()})
                .join('\n'));
  ASSERT_EQ(testUi().choiceButtons.size(), 1u);
  EXPECT_EQ(testUi().choiceButtons.back(),
            (QStringList{ThumbnailMoverWords::LEAVE_AND_SORT(), ThumbnailMoverWords::CANCEL(),
                         ThumbnailMoverWords::CANCEL()}));
  EXPECT_TRUE(testUi().folderRequests.empty());
  EXPECT_EQ(F::FilesBelow(hot), firstTree);
  EXPECT_EQ(mover->ImagesOut(), 10);
  EXPECT_TRUE(Shown(QStringLiteral("MoveBackMItem")));

  // Left there knowingly: the late photo goes to its child, and the way back
  // is this sort's.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false, hot);
  EXPECT_EQ(Boxes().size(), 1) << Boxes().join('|').toStdString();
  QStringList both = firstTree;
  both << "Klasse 1a-1/g2-PA3S9V7KM/IMG_12.jpg";
  both.sort();
  EXPECT_EQ(F::FilesBelow(hot), both);
  EXPECT_EQ(mover->ImagesOut(), 1);
}

// A byte appended to a sorted image in the hot folder: the move back cannot
// take it, says so, and offers to leave it there; kept, the offer comes
// again; left, sorting and loading work as usual.
TEST_F(SortingApp, AFileChangedInTheHotFolderIsOfferedToBeLeftThereAndThenTheShootSortsAgain) {
  OpenSummerParty();
  Sort(false, hot);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  const QStringList firstTree = F::FilesBelow(hot);
  // The picture before the first card: leaving it out joins no two cards.
  const QString changed = Hot("unknown/IMG_01.jpg");
  {
    QFile f(changed);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_EQ(f.write("!", 1), 1);
  }
  const QByteArray changedBytes = ReadFile(changed);
  const QString summary = ThumbnailMoverWords::TXT_IMAGES_BACK().arg(4) + '\n' +
                          ThumbnailMoverWords::ERR_NOT_ALL_MOVED_BACK() + DEOL() +
                          ThumbnailMoverWords::CHANGED_ONE().arg(hot) + DEOL() +
                          ThumbnailMoverWords::LEAVE_CHANGED_ONE();
  const QStringList buttons{ThumbnailMoverWords::LEAVE_IT_IN_HOT(), ThumbnailMoverWords::KEEP_WAY_BACK(),
                            ThumbnailMoverWords::KEEP_WAY_BACK()};

  // "Keep the way back": it stays to move back, and Sort stays off.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);
  MoveBack();
  ASSERT_EQ(testUi().boxes.size(), 1u) << Boxes().join('|').toStdString();
  EXPECT_EQ(testUi().boxes[0].text, summary);
  EXPECT_EQ(testUi().boxes[0].details, changed + ": " + ThumbnailMoverWords::STAYS_CHANGED());
  ASSERT_EQ(testUi().choiceButtons.size(), 1u);
  EXPECT_EQ(testUi().choiceButtons.back(), buttons);
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_EQ(pane()->MoveBackButton()->text(), "move back images (1)");
  EXPECT_FALSE(Shown(QStringLiteral("SortItem")));

  // Pressed again, the same offer; "Leave it in the hot folder".
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);
  MoveBack();
  ASSERT_EQ(testUi().boxes.size(), 1u) << Boxes().join('|').toStdString();
  EXPECT_EQ(testUi().boxes[0].text, ThumbnailMoverWords::TXT_IMAGES_BACK().arg(0) + summary.mid(summary.indexOf('\n')));
  ASSERT_EQ(testUi().choiceButtons.size(), 1u);
  EXPECT_EQ(testUi().choiceButtons.back(), buttons);
  EXPECT_EQ(ReadFile(changed), changedBytes);
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath("IMG_01.jpg")));
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_FALSE(Shown(QStringLiteral("MoveBackMItem")));
  EXPECT_TRUE(Shown(QStringLiteral("SortItem")));
  EXPECT_FALSE(Names().contains("IMG_01.jpg"));

  // Loading the folder asks nothing, and a sort goes on without a question.
  testUi().clear();
  Open(folder);
  Validate();
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  Sort(false, hot);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_EQ(F::FilesBelow(hot), firstTree);
  EXPECT_EQ(ReadFile(changed), changedBytes);
}

// A sort that stopped part way (here on a failing move) stays reachable: at
// the next start, through loads of other folders and of its own, and before
// a new sort.
TEST_F(SortingApp, ASortCutShortStaysReachableUntilItIsMovedBack) {
  OpenSummerParty();
  SortCutShortByAFailingMove();
  ASSERT_EQ(Boxes().size(), 1);
  const int out = model()->Mover()->ImagesOut();
  ASSERT_GT(out, 0);
  EndRun();

  // The start says what was cut short; "Later".
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);
  Start();
  ThumbnailMover* mover = model()->Mover();
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_EQ(Boxes()[0], ThumbnailMoverWords::ASK_CUT_SHORT()
                            .arg(mover->JournalStartedText())
                            .arg(mover->ImagesOutText())
                            .arg(folder, hot));
  EXPECT_EQ(testUi().choiceButtons.back(),
            (QStringList{ThumbnailMoverWords::MOVE_BACK_NOW(), ThumbnailMoverWords::LATER(),
                         ThumbnailMoverWords::MOVE_BACK_NOW()}));
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_EQ(pane()->MoveBackButton()->text(), QStringLiteral("move back images (%1)").arg(out));

  // Another folder loaded: the way back stays, button and menu item.
  testUi().clear();
  Open(MakeShoot(QStringLiteral("Another day"), {{QStringLiteral("a.jpg")}, {QStringLiteral("b.jpg")}}, {320, 240}));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_TRUE(pane()->MoveBackButton()->isVisible());
  EXPECT_TRUE(Shown(QStringLiteral("MoveBackMItem")));

  // Its own folder loaded: said to be incomplete, the move back offered first; "Load anyway".
  testUi().answers.push_back(Seams::kBtnCancel);
  Open(folder);
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_EQ(Boxes()[0], ThumbnailMoverWords::ASK_FOLDER_INCOMPLETE().arg(out).arg(hot, mover->JournalStartedText()));
  EXPECT_EQ(testUi().choiceButtons.back().value(2), ThumbnailMoverWords::MOVE_BACK_FIRST());

  // A new sort asks before the way back would be given up; Cancel.
  testUi().clear();
  const QStringList hotBefore = F::FilesBelow(hot);
  testUi().answers.push_back(Seams::kBtnCancel);
  toolItem(QStringLiteral("SortItem"))->trigger();
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(Boxes()[0].startsWith(ThumbnailMoverWords::ASK_LEAVE_IN_HOT().section('%', 0, 0)));
  EXPECT_EQ(testUi().choiceButtons.back().value(2), ThumbnailMoverWords::CANCEL());
  EXPECT_EQ(F::FilesBelow(hot), hotBefore);

  // The menu item moves it back.
  testUi().clear();
  QAction* item = MainMenuBar::instance()->Item(QStringLiteral("MoveBackMItem"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  WaitForJobEnd();
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(Boxes()[0].startsWith(ThumbnailMoverWords::TXT_IMAGES_BACK().arg(out))) << Boxes()[0].toStdString();
  for (const auto& [n, b] : original) EXPECT_EQ(ReadFile(QDir(folder).filePath(n)), b) << n.toStdString();
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty());
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  EXPECT_FALSE(Shown(QStringLiteral("MoveBackMItem")));
}

// Its own folder loaded while a sort is out: "Move back first" brings it home
// instead of loading half a shoot.
TEST_F(SortingApp, LoadingTheFolderOfASortCutShortOffersItsMoveBackFirst) {
  OpenSummerParty();
  SortCutShortByAFailingMove();
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);  // "Move back first"
  testUi().folderAnswers.push_back(folder);
  window()->ActionHdl(Command::Open);
  WaitForJobEnd();
  WaitForLoadEnd();
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  EXPECT_TRUE(Boxes()[1].startsWith(ThumbnailMoverWords::TXT_IMAGES_BACK().arg(QString())));
  for (const auto& [n, b] : original) EXPECT_EQ(ReadFile(QDir(folder).filePath(n)), b) << n.toStdString();
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty());
}

TEST_F(SortingApp, ReSortingAFolderOfTheHotFolderKeepsEveryImage) {
  OpenSummerParty();
  Sort(true, hot);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  // The photographer opens the folder the unknown code made, puts a card of a
  // known gallery in front of its card and sorts it into the same hot folder.
  const QString unknownCode = Hot("ZZZZ9999Z");
  Open(unknownCode);
  ASSERT_EQ(Names(), (QStringList{"IMG_06.jpg", "IMG_07.jpg"}));
  ClickOn(0);
  AnswerDialogWith(QStringLiteral("PA3S9V7KM"));
  window()->ActionHdl(Command::Insert);
  testUi().dialogHandler = nullptr;
  ASSERT_EQ(Codes(), (QStringList{"PA3S9V7KM", "ZZZZ9999Z", ""}));
  Validate();
  testUi().clear();
  // The first sort's images are still in the hot folder: giving up their way
  // back is asked first, and answered so.
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false, hot);
  ASSERT_EQ(Boxes().size(), 1) << Boxes().join('|').toStdString();
  EXPECT_TRUE(Boxes()[0].startsWith(ThumbnailMoverWords::ASK_GIVE_UP_SORTED().section('%', 0, 0)));
  testUi().clear();
  // IMG_07 belongs to both galleries: it stays where it is and the other gets a copy.
  EXPECT_EQ(ReadFile(QDir(unknownCode).filePath("IMG_07.jpg")), original["IMG_07.jpg"]);
  EXPECT_EQ(ReadFile(Hot("Klasse 1a-1/g2-PA3S9V7KM/IMG_07.jpg")), original["IMG_07.jpg"]);
  // The hot folder's program takes that copy; the move back keeps the image.
  ASSERT_TRUE(QFile::remove(Hot("Klasse 1a-1/g2-PA3S9V7KM/IMG_07.jpg")));
  MoveBack();
  EXPECT_EQ(Boxes(), QStringList{ThumbnailMoverWords::TXT_IMAGES_BACK().arg(1) + DEOL() + " (" + unknownCode + ")"});
  EXPECT_EQ(ReadFile(QDir(unknownCode).filePath("IMG_07.jpg")), original["IMG_07.jpg"]);
  EXPECT_EQ(Names(), (QStringList{"IMG_06-PA3S9V7KM.jpg", "IMG_06.jpg", "IMG_07.jpg"}));
}

TEST_F(SortingApp, TheNextStartOffersTheMoveBackOfASortLeftInTheHotFolder) {
  OpenSummerParty();
  Sort(false, hot);
  ASSERT_EQ(F::FilesBelow(hot).size(), 6);
  // The program ends (or is ended) with the images in the hot folder.
  EndRun();
  Start();
  EXPECT_TRUE(model()->Records().Thumbs().empty());
  MoveBack();
  EXPECT_EQ(Boxes(), QStringList{ThumbnailMoverWords::TXT_IMAGES_BACK().arg(5) + DEOL() + " (" + folder + ")"});
  for (const auto& [n, b] : original) EXPECT_EQ(ReadFile(QDir(folder).filePath(n)), b) << n.toStdString();
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty());
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
  // Once done, nothing is offered at the next start.
  EndRun();
  Start();
  EXPECT_FALSE(pane()->MoveBackButton()->isVisible());
}


// ---------------------------------------------------------------- whose images they are

// A shoot with a card no read decodes (scribbled over) between two read
// cards: a photo after the first card, two after the unread one, one after
// the last.
class UnreadCardShoot : public SortingApp {
protected:
  void OpenShoot() {
    Start();
    folder = QDir(tmp.path()).filePath(QStringLiteral("Schulfest"));
    ASSERT_TRUE(QDir().mkpath(folder));
    unsigned seed = 1;
    const auto photo = [&](const QString& name, const QString& code = QString()) {
      ASSERT_FALSE(F::WriteFile(folder, name, F::Jpeg(F::Photo(320, 240, code, seed++))).isEmpty());
    };
    photo(QStringLiteral("IMG_1.jpg"), QStringLiteral("anna7kq2m"));
    photo(QStringLiteral("IMG_2.jpg"));
    F::ShotSpec spec;
    spec.seed = 4;
    spec.code = QStringLiteral("ben9xw4pd");
    spec.codeShare = 0.15;
    spec.tiltDeg = 8;
    spec.damage = 0.45;
    ASSERT_FALSE(F::WriteFile(folder, QStringLiteral("IMG_3.jpg"), F::Jpeg(F::Shot(3000, 2000, spec))).isEmpty());
    photo(QStringLiteral("IMG_4.jpg"));
    photo(QStringLiteral("IMG_5.jpg"));
    photo(QStringLiteral("IMG_6.jpg"), QStringLiteral("carl3xy7q"));
    photo(QStringLiteral("IMG_7.jpg"));
    hot = QDir(tmp.path()).filePath(QStringLiteral("Hotfolder"));
    ASSERT_TRUE(QDir().mkpath(hot));
    Open(folder);
    // The load ends on its counts; OK.
    if (JobView* v = model()->Creator()->View(); v && v->ShowsResult()) v->Close();
    ASSERT_EQ(Names().size(), 7);
    ASSERT_TRUE(model()->Records().Thumbs()[2]->IsUnreadCard());
    testUi().clear();
  }
  // Sort, "Sort the rest" to the question about the unread card.
  void SortTheRest(bool qrToo) {
    testUi().answers.push_back(Seams::kBtnOk);
    Sort(qrToo, hot);
  }
};

struct UnreadCase {
  bool qrToo;
  QStringList hotTree;
  QStringList inputLeft;
};
void PrintTo(const UnreadCase& c, std::ostream* os) { *os << (c.qrToo ? "cards go along" : "cards stay"); }

class UnreadCardAnswers : public UnreadCardShoot, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadCardAnswers, TheUnreadCardAndItsImagesStayInTheInputFolder) {
  const UnreadCase& c = GetParam();
  OpenShoot();
  SortTheRest(c.qrToo);
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  // The question says how many cards, how many images stay, and what sorts them.
  EXPECT_EQ(Boxes()[0], "1 card could not be read: no one can tell whose the images after it are. 3 images stay in "
                        "the input folder: the unread card and the images after it up to the next read card. Type "
                        "a card\u2019s code in Edit, and its images are sorted with it.");
  EXPECT_EQ(testUi().choiceButtons.front(), (QStringList{"Sort the rest", "Cancel", "Cancel"}));
  // The end of the sort says how many stayed, where and why.
  EXPECT_EQ(Boxes()[1], "3 images stayed in the input folder " + folder +
                            ".\n3 images: a card that could not be read and the images after it up to the next read "
                            "card: whose they are cannot be told.\n\nTo sort them, load the folder again and type "
                            "the codes of the unread cards in Edit.");
  EXPECT_EQ(F::FilesBelow(hot), c.hotTree);
  EXPECT_EQ(Listing(folder), c.inputLeft);
  // The move back brings the rest home.
  testUi().clear();
  MoveBack();
  EXPECT_EQ(Listing(folder).size(), 7);
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty());
}

const UnreadCase kUnreadCases[] = {
    {false,
     {"anna7kq2m/IMG_2.jpg", "carl3xy7q/IMG_7.jpg"},
     {"IMG_1.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg", "IMG_6.jpg"}},
    {true,
     {"anna7kq2m/IMG_1.jpg", "anna7kq2m/IMG_2.jpg", "carl3xy7q/IMG_6.jpg", "carl3xy7q/IMG_7.jpg"},
     {"IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"}},
};
INSTANTIATE_TEST_SUITE_P(Answers, UnreadCardAnswers, ::testing::ValuesIn(kUnreadCases));

TEST_F(UnreadCardShoot, CancelSortsNothingAndATypedCodeSortsLikeAnyOther) {
  OpenShoot();
  // Cancel is the default: nothing is asked further, nothing moves.
  toolItem(QStringLiteral("SortItem"))->trigger();
  EXPECT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(testUi().folderRequests.empty());
  EXPECT_TRUE(F::FilesBelow(hot).isEmpty());
  // Its code typed in Edit: no question, and its images go into its gallery.
  testUi().clear();
  ClickOn(2);
  AnswerDialogWith(QStringLiteral("ben9xw4pd"));
  window()->ActionHdl(Command::Edit);
  testUi().dialogHandler = nullptr;
  Sort(false, hot);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_EQ(F::FilesBelow(hot), (QStringList{"anna7kq2m/IMG_2.jpg", "ben9xw4pd/IMG_4.jpg", "ben9xw4pd/IMG_5.jpg",
                                             "carl3xy7q/IMG_7.jpg"}));
}

// ---------------------------------------------------------------- the folder loaded again

class LoadedAgain : public UnreadCardShoot {
protected:
  // The folder loaded again, the load's counts closed, and the code of the
  // unread card (IMG_3) typed in Edit, as the end of the sort says.
  void LoadAgainAndTypeTheCode() {
    Open(folder);
    if (JobView* v = model()->Creator()->View(); v && v->ShowsResult()) v->Close();
    const int card = IndexOf(QStringLiteral("IMG_3.jpg"));
    ASSERT_GE(card, 0);
    ClickOn(card);
    AnswerDialogWith(QStringLiteral("ben9xw4pd"));
    window()->ActionHdl(Command::Edit);
    testUi().dialogHandler = nullptr;
    ASSERT_EQ(model()->Records().Thumb(card)->mQrCode, QStringLiteral("ben9xw4pd"));
  }
  // The cards of the folder in the grid and whether each heads a band of its
  // own (true) or joins the card before it.
  std::map<QString, bool> CardBands() const {
    std::map<QString, bool> out;
    const auto& t = model()->Records().Thumbs();
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i]->mQrCode.isEmpty()) continue;
      out[QFile::decodeName(t[i]->mFname)] = i == 0 || Cell(t[i]).y() > Cell(t[i - 1]).y();
    }
    return out;
  }
  const QStringList kEveryPhotoAtHome = {"anna7kq2m/IMG_2.jpg", "ben9xw4pd/IMG_4.jpg", "ben9xw4pd/IMG_5.jpg",
                                         "carl3xy7q/IMG_7.jpg"};
};

// The trees and folders here are those after the second sort.
class LoadedAgainAnswers : public LoadedAgain, public ::testing::WithParamInterface<UnreadCase> {};

// The end of the sort says to load the folder again and type the code. Done
// so, the cards whose photos went out stay in the folder (with "no") and now
// stand one after the other: they must not gather the unread card's photos.
TEST_P(LoadedAgainAnswers, TheCodeTypedAfterTheEndNoteFilesItsImagesUnderThatCardAlone) {
  const UnreadCase& c = GetParam();
  OpenShoot();
  SortTheRest(c.qrToo);
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  ASSERT_TRUE(Boxes()[1].contains("load the folder again and type the codes of the unread cards in Edit"));
  testUi().clear();

  LoadAgainAndTypeTheCode();
  // Every card heads its own band: anna's photo went out between anna's and ben's.
  for (const auto& [card, own] : CardBands()) EXPECT_TRUE(own) << card.toStdString();
  // A second sort of the folder may ask before the first one's way back
  // goes: the photographer goes on.
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(c.qrToo, hot);
  EXPECT_EQ(F::FilesBelow(hot), c.hotTree);
  EXPECT_EQ(Listing(folder), c.inputLeft);
}

const UnreadCase kAgainCases[] = {
    {false,
     {"anna7kq2m/IMG_2.jpg", "ben9xw4pd/IMG_4.jpg", "ben9xw4pd/IMG_5.jpg", "carl3xy7q/IMG_7.jpg"},
     {"IMG_1.jpg", "IMG_3.jpg", "IMG_6.jpg"}},
    {true,
     {"anna7kq2m/IMG_1.jpg", "anna7kq2m/IMG_2.jpg", "ben9xw4pd/IMG_3.jpg", "ben9xw4pd/IMG_4.jpg",
      "ben9xw4pd/IMG_5.jpg", "carl3xy7q/IMG_6.jpg", "carl3xy7q/IMG_7.jpg"},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Answers, LoadedAgainAnswers, ::testing::ValuesIn(kAgainCases));

// The second sort cut short and moved back: its journal goes, but what the
// first sort took out of the folder is still known at the next load.
TEST_F(LoadedAgain, AfterASecondSortCutShortAndMovedBackTheCardsLeftBehindStayApart) {
  OpenShoot();
  SortTheRest(false);
  testUi().clear();
  LoadAgainAndTypeTheCode();
  {
    FaultyFileOps ops;
    model()->Mover()->SetFileOps(&ops);
    ops.Add(FaultyFileOps::kRename, "/IMG_5.jpg", EIO);
    testUi().answers.push_back(Seams::kBtnOk);
    Sort(false, hot);
    model()->Mover()->SetFileOps(nullptr);
  }
  ASSERT_FALSE(Boxes().isEmpty());
  EXPECT_FALSE(QFile::exists(Hot("anna7kq2m/IMG_4.jpg")));
  testUi().clear();
  MoveBack();
  ASSERT_TRUE(QFile::exists(QDir(folder).filePath("IMG_4.jpg")));
  EXPECT_EQ(F::FilesBelow(hot), (QStringList{"anna7kq2m/IMG_2.jpg", "carl3xy7q/IMG_7.jpg"}));
  testUi().clear();

  LoadAgainAndTypeTheCode();
  for (const auto& [card, own] : CardBands()) EXPECT_TRUE(own) << card.toStdString();
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false, hot);
  EXPECT_EQ(F::FilesBelow(hot), kEveryPhotoAtHome);
  EXPECT_EQ(Listing(folder), (QStringList{"IMG_1.jpg", "IMG_3.jpg", "IMG_6.jpg"}));
}

// The first sort cut short, its folder loaded anyway and sorted on with the
// rest left in the hot folder: the card whose photo is out stays apart.
TEST_F(LoadedAgain, AfterAFirstSortCutShortTheCardBeforeTheImagesOutStaysApart) {
  OpenShoot();
  {
    FaultyFileOps ops;
    model()->Mover()->SetFileOps(&ops);
    ops.Add(FaultyFileOps::kRename, "/IMG_7.jpg", EIO);
    SortTheRest(false);
    model()->Mover()->SetFileOps(nullptr);
  }
  ASSERT_EQ(F::FilesBelow(hot), QStringList{"anna7kq2m/IMG_2.jpg"});
  ASSERT_TRUE(model()->Mover()->Pending());
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);  // "Load anyway"
  LoadAgainAndTypeTheCode();
  for (const auto& [card, own] : CardBands()) EXPECT_TRUE(own) << card.toStdString();
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);  // "Leave them there and sort"
  Sort(false, hot);
  EXPECT_EQ(F::FilesBelow(hot), kEveryPhotoAtHome);
}

// Real brothers and sisters: two cards photographed one right after the
// other still share the photos after them when the folder is loaded again.
TEST_F(SortingApp, CardsPhotographedOneAfterTheOtherStayOneRunWhenLoadedAgain) {
  Start();
  folder = MakeShoot(QStringLiteral("Geschwister"),
                     {{QStringLiteral("IMG_1.jpg"), QStringLiteral("anna7kq2m")},
                      {QStringLiteral("IMG_2.jpg")},
                      {QStringLiteral("IMG_3.jpg"), QStringLiteral("ben9xw4pd")},
                      {QStringLiteral("IMG_4.jpg"), QStringLiteral("carl3xy7q")},
                      {QStringLiteral("IMG_5.jpg")}},
                     {320, 240});
  hot = QDir(tmp.path()).filePath(QStringLiteral("Hotfolder"));
  ASSERT_TRUE(QDir().mkpath(hot));
  Open(folder);
  // Only anna's group goes: ben and carl are left out of the grid.
  for (const char* n : {"IMG_5.jpg", "IMG_4.jpg", "IMG_3.jpg"}) {
    ClickOn(IndexOf(QString::fromLatin1(n)));
    window()->ActionHdl(Command::Remove);
  }
  Sort(false, hot);
  ASSERT_EQ(F::FilesBelow(hot), QStringList{"anna7kq2m/IMG_2.jpg"});
  testUi().clear();
  Open(folder);
  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"}));
  testUi().answers.push_back(Seams::kBtnOk);
  Sort(false, hot);
  EXPECT_EQ(F::FilesBelow(hot), (QStringList{"anna7kq2m/IMG_2.jpg", "ben9xw4pd/IMG_5.jpg", "carl3xy7q/IMG_5.jpg"}));
}

// ---------------------------------------------------------------- an image that can't be read

// A card, a photo, an image cut short (a card, or a photo), a photo, a card and its photo.
class DamagedShoot : public SortingApp, public ::testing::WithParamInterface<bool> {
protected:
  void OpenShoot(bool damagedIsCard) {
    Start();
    folder = MakeShoot(QStringLiteral("Schulfest"),
                       {{QStringLiteral("IMG_1.jpg"), QStringLiteral("anna7kq2m")},
                        {QStringLiteral("IMG_2.jpg")},
                        {QStringLiteral("IMG_4.jpg")},
                        {QStringLiteral("IMG_5.jpg"), QStringLiteral("carl3xy7q")},
                        {QStringLiteral("IMG_6.jpg")}},
                       {320, 240});
    QByteArray cut = F::Jpeg(F::Photo(320, 240, damagedIsCard ? QStringLiteral("ben9xw4pd") : QString(), 9));
    cut.truncate(300);
    ASSERT_FALSE(F::WriteFile(folder, QStringLiteral("IMG_3.jpg"), cut).isEmpty());
    hot = QDir(tmp.path()).filePath(QStringLiteral("Hotfolder"));
    ASSERT_TRUE(QDir().mkpath(hot));
    Open(folder);
  }
};

TEST_P(DamagedShoot, TheLoadGoesOnAndTheImagesFromTheDamagedOneToTheNextCardStay) {
  OpenShoot(GetParam());
  // The load went on past it: every image is in the grid, in its place.
  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg", "IMG_6.jpg"}));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  JobView* view = model()->Creator()->View();
  ASSERT_TRUE(view && view->ShowsResult());
  EXPECT_EQ(ProgressWin::Of(view)->introLbl()->text(),
            "Cards read: 2.\nImages that can\u2019t be read (damaged or cut short): 1. It is marked red in the grid: "
            "if it is a card, open Edit to type its code.");
  view->Close();
  const auto damaged = model()->Records().Thumb(IndexOf("IMG_3.jpg"));
  ASSERT_TRUE(damaged);
  EXPECT_TRUE(damaged->IsUnreadCard());
  EXPECT_TRUE(damaged->IsUnreadableCard());
  EXPECT_FALSE(damaged->mPic.isNull());
  // It heads a band of its own, red, that says what it is.
  EXPECT_GT(Cell(damaged).y(), Cell(model()->Records().Thumb(IndexOf("IMG_2.jpg"))).y());
  QString headline;
  QColor colour;
  BuildHeadline(*model()->QrHandler(), damaged, true, headline, colour);
  EXPECT_EQ(headline, "this image can\u2019t be read \u2013 if it is a card, open Edit to type its code");
  EXPECT_EQ(colour, QrCodeHdl::RedBand());

  // Sort asks, counting it and the image after it; the end says why they stayed.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);  // "Sort the rest"
  Sort(false, hot);
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  EXPECT_EQ(Boxes()[0], "1 image can\u2019t be read (damaged or cut short): it may be a card, so no one can tell "
                        "whose the images after it are. 2 images stay in the input folder: each card not read or "
                        "image that can\u2019t be read, and the images after it up to the next read card. Type a "
                        "card\u2019s code in Edit, and its images are sorted with it.");
  EXPECT_TRUE(Boxes()[1].startsWith("2 images stayed in the input folder " + folder +
                                    ".\n2 images: images that can\u2019t be read (damaged or cut short) and may be "
                                    "cards, and the images after them up to the next read card: whose they are "
                                    "cannot be told.\n\n"))
      << Boxes()[1].toStdString();
  EXPECT_EQ(F::FilesBelow(hot), (QStringList{"anna7kq2m/IMG_2.jpg", "carl3xy7q/IMG_6.jpg"}));
  EXPECT_EQ(Listing(folder), (QStringList{"IMG_1.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(DamagedImage, DamagedShoot, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Card" : "Photo"); });

// After a sort cut short: "Later" at start, its folder loaded anyway, the
// move back from the menu. The grid is made anew with every image in its
// place, and a sort files from that grid.
TEST_F(SortingApp, AMoveBackFromTheMenuIntoAFolderLoadedAnywayMakesTheGridAnew) {
  OpenSummerParty();
  SortCutShortByAFailingMove();
  const int out = model()->Mover()->ImagesOut();
  ASSERT_GT(out, 0);
  EndRun();
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);  // "Later"
  Start();
  testUi().answers.push_back(Seams::kBtnCancel);  // "Load anyway"
  Open(folder);
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  ASSERT_LT(Names().size(), 10);
  testUi().clear();
  QAction* item = MainMenuBar::instance()->Item(QStringLiteral("MoveBackMItem"));
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  WaitForJobEnd();
  WaitForLoadEnd();
  ASSERT_EQ(Boxes().size(), 1) << Boxes().join('|').toStdString();
  EXPECT_TRUE(Boxes()[0].startsWith(ThumbnailMoverWords::TXT_IMAGES_BACK().arg(out)));
  QStringList all;
  for (int i = 1; i <= 10; ++i) all << QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
  EXPECT_EQ(Names(), all);
  EXPECT_EQ(Codes(), (QStringList{"", "HB4T8W3ZC", "", "PA3S9V7KM", "", "ZZZZ9999Z", "", "WF2G7H5XB", "QE8J4C6TN", ""}));
  // Sorted now, every photo goes behind its own card.
  testUi().clear();
  Sort(false, hot);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_EQ(F::FilesBelow(hot),
            (QStringList{"HB4T8W3ZC/IMG_03.jpg", "PA3S9V7KM/IMG_05.jpg", "QE8J4C6TN/IMG_10.jpg", "WF2G7H5XB/IMG_10.jpg",
                         "ZZZZ9999Z/IMG_07.jpg", "unknown/IMG_01.jpg"}));
}

// A move back that left a card in the hot folder; the folder loaded anyway:
// the photo after that card is not grouped under the card before it.
TEST_F(SortingApp, ThePhotosOfACardStillInTheHotFolderHaveTheirOwnHeadlineAndStay) {
  OpenSummerParty();
  SortAndMoveBackButOneCard();
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);  // "Load anyway"
  Open(folder);
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  EXPECT_TRUE(Boxes()[0].contains("the images that follow one still out, up to the next card, get a headline of "
                                  "their own"));
  EXPECT_EQ(Boxes()[1], "1 image follows an image still in the hot folder " + hot +
                            " that may be its card. It has a headline of its own and stays in this folder when "
                            "sorted, until that image is moved back.");
  ASSERT_FALSE(Names().contains("IMG_04.jpg"));
  // IMG_05 begins a group of its own, under its own headline.
  const auto photo = model()->Records().Thumb(IndexOf("IMG_05.jpg"));
  const auto before = model()->Records().Thumb(IndexOf("IMG_03.jpg"));
  ASSERT_TRUE(photo && before);
  EXPECT_TRUE(photo->mCardAway);
  EXPECT_GT(Cell(photo).y(), Cell(before).y());
  EXPECT_LT(Cell(photo).x(), Cell(before).x());
  // Sorted with the card left there: the question names it, and it stays.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);  // "Leave them there and sort"
  Sort(false, hot);
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  EXPECT_TRUE(Boxes()[0].endsWith(" 1 image here follows one still in the hot folder that may be its card: it stays "
                                  "in the input folder."));
  EXPECT_TRUE(Boxes()[1].startsWith("1 image stayed in the input folder " + folder + ".\n1 image: it follows"));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("IMG_05.jpg")));
  for (const QString& f : F::FilesBelow(hot)) EXPECT_FALSE(f.endsWith("IMG_05.jpg")) << f.toStdString();
}

}  // namespace
}  // namespace E2e

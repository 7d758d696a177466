// Sorting as a photographer does it: a shoot is loaded and validated against
// the gallery server (a fake one on 127.0.0.1), sorted into a hot folder,
// checked there, and moved back.

#include "grid/enabledvpb.h"
#include "e2e_fixture.h"

#include "shell/enableobserver.h"
#include "sorting/ui/moveqwin.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "validation/ui/validateresultwindow.h"

#include "sorting/faulty_fileops.h"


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
    window()->ActionHdl(QStringLiteral("ValidateItem"));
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
  const auto& t = model()->Thumbs();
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
  window()->ActionHdl(QStringLiteral("SortItem"));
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
  window()->ActionHdl(QStringLiteral("SortItem"));
  testUi().dialogHandler = nullptr;
  WaitForJobEnd();
  EXPECT_EQ(Boxes().size(), 1) << Boxes().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(card));
  EXPECT_GT(F::FilesBelow(hot).size(), hotBefore.size());
  model()->Mover()->SetFileOps(nullptr);
}

TEST_F(SortingApp, ARetryBringsHomeWhatAFailedMoveBackLeft) {
  OpenSummerParty();
  Sort(true, hot);
  FaultyFileOps ops;
  model()->Mover()->SetFileOps(&ops);
  ops.Add(FaultyFileOps::kRename, "g2-PA3S9V7KM/IMG_04.jpg", EIO);
  MoveBack();
  ops.Clear();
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
  window()->ActionHdl(QStringLiteral("OpenItem"));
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
  window()->ActionHdl(QStringLiteral("InsertMItem"));
  testUi().dialogHandler = nullptr;
  ASSERT_EQ(Codes(), (QStringList{"PA3S9V7KM", "ZZZZ9999Z", ""}));
  Validate();
  testUi().clear();
  Sort(false, hot);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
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
  EXPECT_TRUE(model()->Thumbs().empty());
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

}  // namespace
}  // namespace E2e

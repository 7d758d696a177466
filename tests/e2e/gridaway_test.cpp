// What the photographer can do around a sort: while its files move, and while
// its grid is away with the move-back button in its place. Real shoots, real
// sorts into a real hot folder, the commands as the toolbar and menus show them.

#include "e2e_fixture.h"

#include "base/generalwords.h"
#include "grid/enabledvpb.h"
#include "grid/thumbpainter.h"
#include "sorting/faulty_fileops.h"
#include "sorting/thumbnailmover.h"
#include "sorting/thumbnailmoverwords.h"
#include "sorting/ui/moveqwin.h"
#include "support/quiet_wait.h"

namespace E2e {
namespace {

// The commands that work on the grid, by every entry that offers them.
const QStringList kGridEntries = {"RemoveItem",     "RemoveMItem",  "EditMItem", "InsertMItem",
                                  "UndoRemoveItem", "UndoRemoveMItem", "ValidateItem", "ValidateMItem",
                                  "SortItem",       "SortMItem"};

class AroundASort : public AppTest {
protected:
  // Two children: a card and a photo each.
  void OpenShoot() {
    Start();
    folder = MakeShoot(QStringLiteral("Shoot"), {{QStringLiteral("IMG_1.jpg"), QStringLiteral("anna7kq2m")},
                                                 {QStringLiteral("IMG_2.jpg")},
                                                 {QStringLiteral("IMG_3.jpg"), QStringLiteral("ben9xw4pd")},
                                                 {QStringLiteral("IMG_4.jpg")}},
                       {320, 240});
    hot = QDir(tmp.path()).filePath(QStringLiteral("Hotfolder"));
    ASSERT_TRUE(QDir().mkpath(hot));
    Open(folder);
    if (JobView* v = model()->Creator()->View(); v && v->ShowsResult()) v->Close();
    ASSERT_EQ(Names().size(), 4);
    testUi().clear();
  }
  // The Sort button, "no" or "yes" to the card question, the hot folder
  // chosen; returns while the job runs.
  void StartSort(bool qrToo) {
    testUi().folderAnswers.push_back(hot);
    testUi().dialogHandler = [qrToo](QDialog* d) {
      auto* q = qobject_cast<MoveQWin*>(d);
      if (!q) return int(QDialog::Rejected);
      QTest::mouseClick(qrToo ? q->yesBtn() : q->noBtn(), Qt::LeftButton);
      return q->result();
    };
    ASSERT_TRUE(Shown(QStringLiteral("SortItem")));
    toolItem(QStringLiteral("SortItem"))->trigger();
    testUi().dialogHandler = nullptr;
  }
  void WaitForJobEnd() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model()->Mover()->IsRunning(); }, kPatienceMs));
    QCoreApplication::processEvents();
  }
  void PressMoveBack() {
    ASSERT_TRUE(pane()->MoveBackButton()->isVisible());
    QTest::mouseClick(pane()->MoveBackButton(), Qt::LeftButton);
    WaitForJobEnd();
  }
  // The grid entries that are shown enabled.
  QStringList GridEntriesOn() const {
    QStringList on;
    for (const QString& name : kGridEntries)
      if (Shown(name)) on << name;
    return on;
  }

  QString folder, hot;
};

TEST_F(AroundASort, NothingWorksOnTheGridWhileItsFilesMoveOrWhileItIsAway) {
  OpenShoot();
  ClickOn(1);
  ASSERT_TRUE(Shown(QStringLiteral("RemoveItem")));
  ASSERT_TRUE(Shown(QStringLiteral("InsertMItem")));

  // While the files move, the whole toolbar is off: the progress window holds the program.
  StartSort(false);
  ASSERT_TRUE(model()->Mover()->IsRunning());
  for (const char* name : {"OpenItem", "OpenMItem", "PrintItem", "PrintMItem", "CreateItem"})
    EXPECT_FALSE(Shown(QString::fromLatin1(name))) << name;
  EXPECT_EQ(GridEntriesOn(), QStringList());
  WaitForJobEnd();
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  const QStringList inputAfterSort = Listing(folder);
  ASSERT_EQ(inputAfterSort, (QStringList{"IMG_1.jpg", "IMG_3.jpg"}));

  // The grid is away: the button stands in its place, and no command of the grid is offered.
  ASSERT_TRUE(pane()->MoveBackButton()->isVisible());
  ASSERT_TRUE(model()->GridAway());
  EXPECT_EQ(GridEntriesOn(), QStringList());
  EXPECT_TRUE(Shown(QStringLiteral("MoveBackMItem")));
  for (const char* name : {"OpenItem", "PrintItem"}) EXPECT_TRUE(Shown(QString::fromLatin1(name))) << name;
  // The arrow keys select nothing on it and show no image of the hot folder.
  QTest::keyClick(pane()->Canvas(), Qt::Key_Right);
  QTest::keyClick(pane()->Canvas(), Qt::Key_Left);
  EXPECT_EQ(model()->Records().SelectedIndex(), -1);
  EXPECT_EQ(GridEntriesOn(), QStringList());
  // Asked all the same, the grid's commands do nothing: no card is written, nothing removed.
  AnswerDialogWith(QStringLiteral("carl3xy7q"));
  for (Command c : {Command::Insert, Command::Remove, Command::Edit}) window()->ActionHdl(c);
  testUi().dialogHandler = nullptr;
  EXPECT_EQ(Listing(folder), inputAfterSort);
  EXPECT_EQ(Names().size(), 4);
  EXPECT_TRUE(model()->Records().RemovedThumbs().empty());
  ExpectNothingMoreWithin(300);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();

  // Moved back, the grid is the folder again and its commands come back with it.
  PressMoveBack();
  testUi().clear();
  EXPECT_FALSE(model()->GridAway());
  EXPECT_EQ(Listing(folder), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg"}));
  EXPECT_EQ(GridEntriesOn(), (QStringList{"InsertMItem", "SortItem", "SortMItem"}));
  ClickOn(2);
  EXPECT_EQ(GridEntriesOn(), (QStringList{"RemoveItem", "RemoveMItem", "EditMItem", "InsertMItem", "SortItem",
                                          "SortMItem"}));
  for (const char* name : {"OpenItem", "PrintItem"}) EXPECT_TRUE(Shown(QString::fromLatin1(name))) << name;
}

// A card a move back left in the hot folder; the folder loaded anyway; a
// second sort that gives up the first one's way back, then moved back: the
// photo after that card keeps its own group, and its headline no longer
// offers a move back that would not bring the card.
TEST_F(AroundASort, AGivenUpCardIsNotOfferedForMovingBack) {
  OpenShoot();
  StartSort(true);
  WaitForJobEnd();
  FaultyFileOps ops;
  model()->Mover()->SetFileOps(&ops);
  ops.Add(FaultyFileOps::kRename, "/IMG_3.jpg", EIO);
  PressMoveBack();
  model()->Mover()->SetFileOps(nullptr);
  ASSERT_TRUE(model()->Mover()->Pending());
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnCancel);  // "Load anyway"
  Open(folder);
  ASSERT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_4.jpg"}));
  const int photo = IndexOf(QStringLiteral("IMG_4.jpg"));
  ASSERT_TRUE(model()->Records().Thumb(photo)->mCardAway);
  EXPECT_EQ(ThumbPainter::Headlines(*model()).at(photo), GeneralWords::CARD_IN_HOT_FOLDER());

  // "Leave them there and sort": the first sort's way back is given up.
  testUi().clear();
  testUi().answers.push_back(Seams::kBtnOk);
  StartSort(false);
  WaitForJobEnd();
  ASSERT_EQ(Boxes().size(), 2) << Boxes().join('|').toStdString();
  // Only what held an image back is advised: no unread card stands in this shoot.
  EXPECT_TRUE(Boxes()[1].endsWith(ThumbnailMoverWords::STAYED_HOW_AWAY())) << Boxes()[1].toStdString();
  testUi().clear();
  PressMoveBack();
  EXPECT_FALSE(model()->Mover()->Pending());
  ASSERT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_4.jpg"}));
  // The photo still follows a card that may be in the hot folder: it keeps its group and stays on a sort.
  EXPECT_TRUE(model()->Records().Thumb(photo)->mCardAway);
  EXPECT_EQ(ThumbPainter::Headlines(*model()).at(photo), GeneralWords::CARD_IN_HOT_FOLDER_LEFT());
  EXPECT_TRUE(QFile::exists(QDir(hot).filePath(QStringLiteral("ben9xw4pd/IMG_3.jpg"))));
}

}  // namespace
}  // namespace E2e

/*
 * Runs the whole program on a folder of five pictures and edits its grid by mouse, keys, toolbar,
 * menus and the window's command dispatcher. The fixture builds the folder, starts the program and
 * loads the folder before a test body begins. A test typically selects a cell, sets the dialog's
 * answer if the command asks for a code, sends the command, and then compares records, cell
 * positions, offered commands and files on disk. The enlarged view follows the selection with a
 * delay, so tests wait for it before they look at it.
 */
#include "e2e_fixture.h"
#include "grid/thumbfacts.h"

#include "imaging/imageprocessing.h"
#include "imaging/thumbnailcreatorwords.h"
#include "base/generalwords.h"

#include <QScrollBar>

namespace E2e {
namespace {

const QString kCodeA = QStringLiteral("ALPHA0142");
const QString kCodeB = QStringLiteral("BRAVO0277");

// Holds the common start for these tests. The indexes and names they use rest on the folder built
// in SetUp, so a change to that list shifts the expectations below.
class Editing : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // Two pictures carry a code and so open a group: IMG_1 leads IMG_2 and IMG_3, and IMG_4 leads
    // IMG_5. IMG_3 is the picture the first test expects to see turned.
    folder = MakeShoot(QStringLiteral("shoot"), {{QStringLiteral("IMG_1.jpg"), kCodeA},
                                                 {QStringLiteral("IMG_2.jpg")},
                                                 {QStringLiteral("IMG_3.jpg"), QString(), 6},
                                                 {QStringLiteral("IMG_4.jpg"), kCodeB},
                                                 {QStringLiteral("IMG_5.jpg")}});
    Start();
    Open(folder);
    // A fatal failure here makes the test framework skip the test body, so no test runs on a grid
    // that loaded with a message or without its five records.
    ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Names().size(), 5);
  }

  // Asks for a fixed list of entries and returns those that are on, in the order of that list.
  // Expected values must keep the same order, whatever order the toolbar or menu has.
  QStringList CommandStates() const {
    QStringList on;
    for (const char* name : {"RemoveItem", "RemoveMItem", "EditMItem", "UndoRemoveItem", "UndoRemoveMItem",
                             "SortItem", "InsertMItem"})
      if (Shown(QString::fromLatin1(name))) on << QString::fromLatin1(name);
    return on;
  }

  // Path of the folder on disk, kept so that tests can compare the files with what the grid shows.
  QString folder;
};

TEST_F(Editing, ClickAndArrowKeysSelectAndTheEnlargedViewFollows) {
  ClickOn(1);
  EXPECT_EQ(model()->Records().SelectedIndex(), 1);
  // The selection is held twice, as an index and as a flag on the record, so both are checked here
  // and the old record's flag again after the move.
  EXPECT_TRUE(model()->Records().Thumbs()[1]->Selected);
  WaitForZoom(QStringLiteral("IMG_2.jpg"));
  EXPECT_TRUE(app->EnlargedView()->isVisible());
  EXPECT_TRUE(Shown(QStringLiteral("RemoveItem")));
  EXPECT_TRUE(Shown(QStringLiteral("EditMItem")));

  // The pane's scroll bar holds the focus after start-up; the arrows still move the selection.
  QTest::keyClick(pane()->VScrollBar(), Qt::Key_Right);
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_3.jpg"));
  EXPECT_FALSE(model()->Records().Thumbs()[1]->Selected);
  WaitForZoom(QStringLiteral("IMG_3.jpg"));
  // The turned picture is shown upright in the enlarged view too.
  ZoomWindow* zw = app->EnlargedView();
  // Fatal, because the pixel reads below need a picture.
  ASSERT_FALSE(zw->DisplayPic().isNull());
  EXPECT_GT(zw->DisplayPic().height(), zw->DisplayPic().width());
  const QImage& shown = zw->DisplayPic();
  // Corners are sampled five pixels inside the edge and compared with a tolerance, as JPEG does
  // not keep exact colours. The stored bottom-left corner must appear at the top left and the
  // stored top-left at the top right, which is a quarter turn clockwise.
  EXPECT_TRUE(F::Near(QColor(shown.pixel(5, 5)), F::kCornerBL)) << QColor(shown.pixel(5, 5)).name().toStdString();
  EXPECT_TRUE(F::Near(QColor(shown.pixel(shown.width() - 6, 5)), F::kCornerTL));
  EXPECT_TRUE(F::Near(QColor(shown.pixel(shown.width() - 6, shown.height() - 6)), F::kCornerTR));

  // From index 2 the three presses go to 1, to 0, and then nowhere: the selection must not wrap
  // round or become empty.
  QTest::keyClick(window(), Qt::Key_Left);
  QTest::keyClick(window(), Qt::Key_Left);
  QTest::keyClick(window(), Qt::Key_Left);  // stays on the first
  EXPECT_EQ(model()->Records().SelectedIndex(), 0);
  WaitForZoom(QStringLiteral("IMG_1.jpg"));

  // A click beside every cell clears the selection and the enlarged view.
  QTest::mouseClick(pane()->Canvas(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(pane()->Canvas()->width() - 3, pane()->Canvas()->height() - 3));
  EXPECT_EQ(model()->Records().SelectedIndex(), -1);
  EXPECT_FALSE(Shown(QStringLiteral("RemoveItem")));
  EXPECT_FALSE(app->EnlargedView()->HasImage());
}

TEST_F(Editing, RemoveAndUndoThroughTheDispatcherRestoreEachRecordAtItsPlace) {
  // Taken before any change, so that the expectations can name records by their first position.
  const QStringList all = Names();
  ClickOn(2);
  window()->ActionHdl(Command::Remove);
  EXPECT_EQ(Names(), (QStringList{all[0], all[1], all[3], all[4]}));
  EXPECT_EQ(SelectedName(), all[3]);  // the next record takes the place
  WaitForZoom(all[3]);
  EXPECT_EQ(CommandStates(), (QStringList{"RemoveItem", "RemoveMItem", "EditMItem", "UndoRemoveItem",
                                          "UndoRemoveMItem", "SortItem", "InsertMItem"}));

  // This second removal leaves two records to bring back, all[2] and then all[0], which lets the
  // undo order be seen.
  ClickOn(0);
  window()->ActionHdl(Command::Remove);
  EXPECT_EQ(Names(), (QStringList{all[1], all[3], all[4]}));
  // The files stay where they are: removing takes a record off the grid only.
  QStringList files = all;
  files.sort();
  EXPECT_EQ(Listing(folder), files);

  // Undo works from the latest removal backwards: all[0] returns to index 0 first, and the next
  // undo puts all[2] back at index 2.
  window()->ActionHdl(Command::UndoRemove);
  EXPECT_EQ(Names(), (QStringList{all[0], all[1], all[3], all[4]}));
  EXPECT_EQ(SelectedName(), all[0]);
  // One removal is still open, so the entry has to stay on after the first undo.
  EXPECT_TRUE(Shown(QStringLiteral("UndoRemoveItem")));
  window()->ActionHdl(Command::UndoRemove);
  EXPECT_EQ(Names(), all);
  EXPECT_EQ(SelectedName(), all[2]);
  EXPECT_EQ(Codes(), (QStringList{kCodeA, QString(), QString(), kCodeB, QString()}));
  WaitForZoom(all[2]);
  // Nothing is left to undo, so both undo entries are gone from the list while the others stay.
  EXPECT_EQ(CommandStates(), (QStringList{"RemoveItem", "RemoveMItem", "EditMItem", "SortItem", "InsertMItem"}));
  // The grouped layout is laid out again around the restored record.
  EXPECT_GT(Cell(3).y(), Cell(2).y());

  // Removing every record leaves nothing to sort, but each can come back.
  for (int i = 0; i < 5; ++i) {
    // Index 0 is right in each round, since the remaining records move up after a removal.
    ClickOn(0);
    window()->ActionHdl(Command::Remove);
  }
  EXPECT_TRUE(model()->Records().Thumbs().empty());
  EXPECT_EQ(CommandStates(), (QStringList{"UndoRemoveItem", "UndoRemoveMItem", "InsertMItem"}));
  // Each record left from index 0, so bringing them back in reverse order, IMG_5 first and IMG_1
  // last, rebuilds the first order.
  for (int i = 0; i < 5; ++i) window()->ActionHdl(Command::UndoRemove);
  EXPECT_EQ(Names(), all);
}

TEST_F(Editing, InsertingACardWritesItsImageAndPlacesItInFrontOfTheSelection) {
  ClickOn(2);
  // The answer has to be set before the command, because the dialog opens and is answered while
  // ActionHdl runs.
  AnswerDialogWith(QStringLiteral("CHARLIE0391"));
  window()->ActionHdl(Command::Insert);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();

  // Named after the image it stands before, so that it stays there in the folder.
  const QString path = QDir(folder).filePath(QStringLiteral("IMG_3-CHARLIE0391.jpg"));
  // In a plain character comparison '-' comes before '.', so IMG_3-CHARLIE0391.jpg sorts ahead of
  // IMG_3.jpg.
  ASSERT_TRUE(QFile::exists(path));
  const QImage card(path);
  EXPECT_EQ(card.size(), QSize(600, 600));
  // Reads the code back from the pixels of the saved file, which shows that the picture itself
  // carries it and not just the record.
  EXPECT_EQ(ImageProcessing().Recognize(card), QStringLiteral("CHARLIE0391"));

  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3-CHARLIE0391.jpg", "IMG_3.jpg", "IMG_4.jpg",
                                  "IMG_5.jpg"}));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_3-CHARLIE0391.jpg"));
  EXPECT_EQ(model()->Records().Thumbs()[2]->mQrCode, QStringLiteral("CHARLIE0391"));
  // The new record took index 2 and pushed IMG_3 to index 3; the flag IMG_3 had from the click
  // must be cleared.
  EXPECT_FALSE(model()->Records().Thumbs()[3]->Selected);
  // The card opens a group of its own for the image behind it.
  EXPECT_GT(Cell(2).y(), Cell(1).y());
  EXPECT_EQ(Cell(3).y(), Cell(2).y());
  WaitForZoom(QStringLiteral("IMG_3-CHARLIE0391.jpg"));

  // The same code again gets a name of its own; the first card stays.
  ClickOn(0);
  // The selection is now IMG_1, so the name is built from that picture and does not collide with
  // the first card, although the code is the same.
  AnswerDialogWith(QStringLiteral("CHARLIE0391"));
  window()->ActionHdl(Command::Insert);
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("IMG_1-CHARLIE0391.jpg"))));
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_1-CHARLIE0391.jpg"));
  EXPECT_EQ(IndexOf(QStringLiteral("IMG_1-CHARLIE0391.jpg")), 0);
}

TEST_F(Editing, AnUnsafeOrCancelledInsertWritesNothing) {
  // A case ends without a card in one of two ways: the code is refused with a message, or the
  // dialog is cancelled without one.
  struct Case {
    const char* code;
    bool cancel;
    bool refused;
  };
  // The refused codes hold a path separator or start with a dot. DELTA0001 has neither, so in its
  // case the cancel alone must stop the insert.
  const Case cases[] = {{"../x", false, true},   {".hidden", false, true}, {"a/b", false, true},
                        {"..", false, true},     {"DELTA0001", true, false}};
  // The parent folder is compared as well, because a code such as "../x" used as part of a path
  // could put a file beside the folder.
  const QString parent = QFileInfo(folder).absolutePath();
  const QStringList before = Listing(folder);
  const QStringList parentBefore = Listing(parent);
  const QStringList names = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Boxes add up over the rounds, and the check below expects exactly one message or none.
    testUi().clear();
    ClickOn(1);
    AnswerDialogWith(QString::fromUtf8(c.code), c.cancel);
    window()->ActionHdl(Command::Insert);
    if (c.refused)
      EXPECT_EQ(Boxes(), QStringList{ThumbnailCreatorWords::ERR_CODE_NOT_FILE_NAME()});
    else
      EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(Listing(folder), before);
    EXPECT_EQ(Listing(parent), parentBefore);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(model()->Records().SelectedIndex(), 1);
  }
}

TEST_F(Editing, EditingACodeChangesItAndDropsTheOldValidation) {
  struct Case {
    const char* newCode;
    bool keepsValidation;
  };
  // "alpha0142" differs from the present code only in case: the record takes the new spelling but
  // keeps its validation. A different code or an empty one loses it.
  const Case cases[] = {{"alpha0142", true}, {"ECHO0555", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newCode);
    ClickOn(0);
    // Kept to show below that the edit changes this record in place and does not put a new one at
    // index 0.
    auto t = model()->Records().Thumbs()[0];
    // As a validation against the server would have left it.
    CodeFacts f = FactsOf(*t);
    // The code is set again in each round, since the round before has changed it. The changed copy
    // of the facts then goes back to the record in one call.
    f.code = kCodeA;
    f.known = CodeKnown;
    f.custNo = QStringLiteral("1042");
    f.custLastName = QStringLiteral("Berger");
    f.galNo = QStringLiteral("77");
    f.galPassword = QStringLiteral("pw77");
    model()->Records().SetFacts(0, f);

    AnswerDialogWith(QString::fromUtf8(c.newCode));
    window()->ActionHdl(Command::Edit);
    EXPECT_EQ(shownCode, kCodeA);  // the dialog offers the current code
    ASSERT_EQ(model()->Records().Thumbs()[0], t);
    EXPECT_EQ(t->mQrCode, QString::fromUtf8(c.newCode));
    if (c.keepsValidation) {
      EXPECT_EQ(t->mQrKnown, CodeKnown);
      EXPECT_EQ(t->mCustNo, QStringLiteral("1042"));
    } else {
      // The customer and gallery data belonged to the old code, so all four fields must be emptied
      // along with the status; otherwise the new code would appear with another customer's data.
      EXPECT_EQ(t->mQrKnown, CodeUnchecked);
      EXPECT_TRUE(t->mCustNo.isEmpty());
      EXPECT_TRUE(t->mCustLastName.isEmpty());
      EXPECT_TRUE(t->mGalNo.isEmpty());
      EXPECT_TRUE(t->mGalPassword.isEmpty());
    }
    EXPECT_EQ(SelectedName(), QStringLiteral("IMG_1.jpg"));
  }
  // A cancelled edit changes nothing.
  ClickOn(3);
  AnswerDialogWith(QStringLiteral("FOXTROT"), true);
  window()->ActionHdl(Command::Edit);
  EXPECT_EQ(model()->Records().Thumbs()[3]->mQrCode, kCodeB);
}

TEST_F(Editing, DraggingAnImageMovesItInFrontOfTheCellItIsDroppedOn) {
  ThumbsCanvas* canvas = pane()->Canvas();
  // Looks the cell up at the time of the call, so the second drag gets positions from the grid as
  // the first one left it.
  auto centreOf = [&](int index) {
    auto t = model()->Records().Thumb(index);
    return CellMiddle(t);
  };
  const QPoint from = centreOf(4);
  // Ten pixels left of the centre is the left half of the cell, which means in front of it. The
  // second drag uses the right half, which means behind.
  const QPoint to = centreOf(1) - QPoint(10, 0);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
  // Moves in quarters of the way, as a hand would, and the fourth step lands exactly on the
  // target.
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(canvas, from + (to - from) * step / 4);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);

  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_5.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg"}));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_5.jpg"));
  // Counts the flags over all records, because the selected name alone would not show a second
  // record still marked.
  int selected = 0;
  for (const auto& t : model()->Records().Thumbs()) selected += t->Selected ? 1 : 0;
  EXPECT_EQ(selected, 1);
  // The moved image now belongs to the first card's group.
  EXPECT_EQ(Cell(1).y(), Cell(0).y());
  WaitForZoom(QStringLiteral("IMG_5.jpg"));
  // The move is a rearrangement only: the files are untouched.
  EXPECT_EQ(Listing(folder), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"}));

  // Dropped on the right half of the last cell, an image goes to the end.
  const QPoint from2 = centreOf(2);
  // After the first drag index 2 is IMG_2 and index 4 is IMG_4, the last cell.
  const QPoint to2 = centreOf(4) + QPoint(20, 0);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from2);
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(canvas, from2 + (to2 - from2) * step / 4);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to2);
  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_5.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_2.jpg"}));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_2.jpg"));
  // IMG_2 now stands behind IMG_4, the second card, and so shares its row.
  EXPECT_EQ(Cell(4).y(), Cell(3).y());
}

TEST_F(Editing, TheGridsContextMenuReachesTheCommandsOfTheMainWindow) {
  ThumbsCanvas* canvas = pane()->Canvas();
  auto t = model()->Records().Thumb(3);
  // The right button's press alone must select the cell; the commands chosen below then act on
  // that selection.
  QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier,
                    CellMiddle(t));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_4.jpg"));
  WaitForZoom(QStringLiteral("IMG_4.jpg"));

  AnswerDialogWith(QStringLiteral("GOLF0777"));
  // The context menu's entries, found by the texts the photographer reads.
  auto choose = [](const QString& text) {
    // Leaves at the first entry with the text, so the failure after the loop is reached only if no
    // entry matches.
    for (QAction* a : ThumbsCanvas::ContextMenuActions())
      if (a->text() == text) return a->trigger();
    ADD_FAILURE() << text.toStdString();
  };
  choose(GeneralWords::EDIT_QR());
  EXPECT_EQ(shownCode, kCodeB);
  EXPECT_EQ(model()->Records().Thumbs()[3]->mQrCode, QStringLiteral("GOLF0777"));

  choose(GeneralWords::REMOVE());
  EXPECT_EQ(Names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_5.jpg"}));
  EXPECT_TRUE(Shown(QStringLiteral("UndoRemoveItem")));

  // Removing IMG_4 moved the selection to IMG_5 at index 3, which is why the new card is named
  // after IMG_5 and takes that index.
  AnswerDialogWith(QStringLiteral("HOTEL0888"));
  choose(GeneralWords::INSERT_QR());
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("IMG_5-HOTEL0888.jpg"))));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_5-HOTEL0888.jpg"));
  EXPECT_EQ(IndexOf(QStringLiteral("IMG_5-HOTEL0888.jpg")), 3);
}

TEST_F(Editing, EditedCodesRegroupTheGrid) {
  // A picture given a code opens a group of its own.
  ClickOn(2);
  AnswerDialogWith(QStringLiteral("INDIA0999"));
  window()->ActionHdl(Command::Edit);
  ASSERT_EQ(Codes(), (QStringList{kCodeA, QString(), "INDIA0999", kCodeB, QString()}));
  // A reference to the model's own list, so the checks after the second edit see the records as
  // they are then.
  auto& t = model()->Records().Thumbs();
  EXPECT_GT(Cell(t[2]).y(), Cell(t[1]).y());
  // The same x as the first picture means that the new group starts a row at the left edge.
  EXPECT_EQ(Cell(t[2]).x(), Cell(t[0]).x());
  // The codes are joined in grid order, and pictures without one leave no empty place between the
  // bars.
  EXPECT_EQ(model()->Records().ValidationCodesCsv(), QStringLiteral("ALPHA0142|INDIA0999|BRAVO0277"));

  // A card whose code is emptied joins the group in front of it.
  ClickOn(3);
  AnswerDialogWith(QString());
  window()->ActionHdl(Command::Edit);
  ASSERT_EQ(Codes(), (QStringList{kCodeA, QString(), "INDIA0999", QString(), QString()}));
  // IMG_4 loses its own group and IMG_5 comes along, so IMG_3, IMG_4 and IMG_5 end up in one row.
  EXPECT_EQ(Cell(t[3]).y(), Cell(t[2]).y());
  EXPECT_GT(Cell(t[3]).x(), Cell(t[2]).x());
  EXPECT_EQ(Cell(t[4]).y(), Cell(t[2]).y());
  EXPECT_EQ(model()->Records().ValidationCodesCsv(), QStringLiteral("ALPHA0142|INDIA0999"));
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_4.jpg"));
}

TEST_F(Editing, TheToolbarAndMenuItemsActOnlyWhileTheyAreOffered) {
  const QStringList all = Names();
  QAction* removeTool = window()->MyToolBar()->Item(QStringLiteral("RemoveItem"));
  QAction* undoTool = window()->MyToolBar()->Item(QStringLiteral("UndoRemoveItem"));
  // Fatal, as the pointers are used directly below.
  ASSERT_NE(removeTool, nullptr);
  ASSERT_NE(undoTool, nullptr);

  // Nothing selected: the items are off and do nothing.
  removeTool->trigger();
  menuItem(QStringLiteral("RemoveMItem"))->trigger();
  undoTool->trigger();
  EXPECT_EQ(Names(), all);

  // One click serves two removals: after all[3] is gone the selection passes to all[4], which the
  // menu entry then removes.
  ClickOn(3);
  removeTool->trigger();
  EXPECT_EQ(Names(), (QStringList{all[0], all[1], all[2], all[4]}));
  menuItem(QStringLiteral("RemoveMItem"))->trigger();
  EXPECT_EQ(Names(), (QStringList{all[0], all[1], all[2]}));
  // Toolbar and menu share one undo order: the toolbar brings back all[4] and the menu then
  // all[3].
  undoTool->trigger();
  menuItem(QStringLiteral("UndoRemoveMItem"))->trigger();
  EXPECT_EQ(Names(), all);
  EXPECT_FALSE(undoTool->isEnabled());
  undoTool->trigger();
  EXPECT_EQ(Names(), all);
}

TEST_F(Editing, FilesTakenAwayBehindTheProgramsBackAreReportedAndLoseNothingElse) {
  // Another program moved a picture away: the enlarged view says so.
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("IMG_2.jpg"))));
  ClickOn(1);
  ZoomWindow* zw = app->EnlargedView();
  // The message comes when the read fails, which may be after the click has returned, so it is
  // waited for up to a limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes().isEmpty(); }, kPatienceMs));
  EXPECT_TRUE(Boxes().front().startsWith(QStringLiteral("An Image can\u2019t be loaded."))) << Boxes().front().toStdString();
  EXPECT_TRUE(Boxes().front().contains(QStringLiteral("IMG_2.jpg"))) << Boxes().front().toStdString();
  EXPECT_FALSE(zw->HasImage());
  // A picture that can't be read costs only its enlarged view; its record stays in the grid.
  EXPECT_EQ(Names().size(), 5);
  testUi().clear();
  ClickOn(3);
  WaitForZoom(QStringLiteral("IMG_4.jpg"));
  EXPECT_TRUE(Boxes().isEmpty());

  // The whole folder went away: inserting a card says so and keeps the grid.
  QDir(folder).removeRecursively();
  AnswerDialogWith(QStringLiteral("KILO0456"));
  window()->ActionHdl(Command::Insert);
  // Fatal, because the next line reads the first message.
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(Boxes().front().startsWith(QStringLiteral("A thumbnail can\u2019t be created."))) << Boxes().front().toStdString();
  EXPECT_EQ(Names().size(), 5);
  EXPECT_EQ(SelectedName(), QStringLiteral("IMG_4.jpg"));
  // The failed insert must not bring the folder back into being either.
  EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
}  // namespace E2e

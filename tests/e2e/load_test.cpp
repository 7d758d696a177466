/*
 * Runs the application through whole folder loads and checks what they leave in the grid, the
 * preferences, the command states and the enlarged view. Each test writes its JPEGs with
 * MakeShoot, launches with Start, loads with Open, then reads model()->Records() and the window.
 * Preferences have to be handed to Start, before the load that uses them. Where a second load
 * follows, the checks look for anything of the first that survived it: records, selection, undo
 * stack or enlarged picture.
 */
#include "grid/thumbfacts.h"
#include "e2e_fixture.h"
#include "imaging/thumbnailcreatorwords.h"

#include "imaging/imageprocessing.h"
#include "base/numbers.h"
#include "base/utilfuncs.h"
#include "validation/qrcodehdl.h"

namespace E2e {
namespace {

const QString kCodeA = QStringLiteral("ALPHA0142");
const QString kCodeB = QStringLiteral("BRAVO0277");

// Two customers' cards with their pictures; the third picture was shot upright
// with the camera turned and is stored with EXIF orientation 6.
std::vector<Shot> DayShoot() {
  // The order here is neither natural nor alphabetical, so the names come out as kDayOrder only if
  // the load sorts them.
  return {{QStringLiteral("IMG_10.jpg"), kCodeB},
          {QStringLiteral("IMG_2.jpg")},
          {QStringLiteral("IMG_1.jpg"), kCodeA},
          {QStringLiteral("IMG_3.jpg"), QString(), 6},
          {QStringLiteral("IMG_11.jpg")}};
}
// Natural order compares the digits as numbers. A plain text sort would put IMG_10.jpg and
// IMG_11.jpg before IMG_2.jpg.
const QStringList kDayOrder = {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"), QStringLiteral("IMG_3.jpg"),
                               QStringLiteral("IMG_10.jpg"), QStringLiteral("IMG_11.jpg")};

// One server setting and what it should do to the grid's commands: galvoraUrl goes into the
// galvora_url preference, validate is the expected state of the Validate button and menu item.
struct ServerCase {
  const char* galvoraUrl;
  bool validate;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ServerCase. It makes a failing case show its URL instead of raw bytes.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << '"' << c.galvoraUrl << '"'; }

class LoadAFolder : public AppTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(LoadAFolder, ShowsTheShootGroupedBehindItsCardsUprightAndRemembersTheFolder) {
  const ServerCase c = GetParam();
  const QString folder = MakeShoot(QStringLiteral("Day 1"), DayShoot());
  Start(PrefsXml({{QStringLiteral("galvora_url"), QString::fromLatin1(c.galvoraUrl)}}));
  Open(folder);

  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  // Must be an ASSERT: the code below indexes the records 0 to 4 and would run past the end of a
  // shorter list.
  ASSERT_EQ(Names(), kDayOrder);
  EXPECT_EQ(Codes(), (QStringList{kCodeA, QString(), QString(), kCodeB, QString()}));
  EXPECT_EQ(model()->Creator()->InputFolder(), QFile::encodeName(folder));

  // Each card opens a group: a new row below a headline band.
  ASSERT_TRUE(model()->Records().StructuredView());
  const auto& t = model()->Records().Thumbs();
  // The column spacing is also the left margin, so a cell that starts a row has x equal to cs.
  const int cs = int(Val(SysPref(QStringLiteral("col_space"))));
  EXPECT_EQ(Cell(t[0]).x(), cs);
  EXPECT_GT(Cell(t[1]).x(), Cell(t[0]).x());
  EXPECT_EQ(Cell(t[1]).y(), Cell(t[0]).y());
  EXPECT_EQ(Cell(t[3]).x(), cs);
  // Record 2 is the last of the first group, so the second card has to start below that cell's
  // bottom edge, not merely further down than its top.
  EXPECT_GT(Cell(t[3]).y(), Cell(t[2]).y() + t[2]->Height);
  QString headline;
  QColor colour;
  BuildHeadline(*model()->QrHandler(), t[3], false, headline, colour);
  EXPECT_EQ(headline, kCodeB);
  // On screen: a grey band across the grid above each card's row; beside the cells the rows stay white.
  const QImage shot = pane()->Canvas()->grab().toImage();
  // The band lies directly above its row, so half the headline height above the cell's top is its
  // middle: with a height of 20 and a cell top at 120, that is 110.
  const int hh = int(Val(SysPref(QStringLiteral("headline_height"))));
  // A column near the right edge, past the cells of these short rows, so the pixels read there are
  // background and not part of a picture.
  const int right = shot.width() - 30;
  for (int i : {0, 3}) {
    const int y = Cell(t[size_t(i)]).y() - hh / 2 + pane()->Canvas()->ScrollY();
    if (y < 0) continue;  // above the visible part
    EXPECT_EQ(QColor(shot.pixel(right, y)), QrCodeHdl::GreyBand()) << i;
  }
  EXPECT_EQ(QColor(shot.pixel(right, Cell(t[1]).y() + t[1]->Height / 2)), QColor(Qt::white));

  // The turned picture's thumbnail stands upright: portrait, its stored
  // bottom-left quadrant now at the top left.
  const QImage pic = t[2]->mPic;
  ASSERT_FALSE(pic.isNull());
  EXPECT_GT(pic.height(), pic.width());
  // Sampled 3 pixels in from the corner and compared by nearness, because JPEG compression and
  // scaling shift the colours a little.
  EXPECT_TRUE(F::Near(QColor(pic.pixel(3, 3)), F::kCornerBL)) << QColor(pic.pixel(3, 3)).name().toStdString();
  // The quarter turn clockwise takes the stored top left to the top right. The last column is
  // width() - 1, so width() - 4 is again 3 pixels in: column 96 of 100.
  EXPECT_TRUE(F::Near(QColor(pic.pixel(pic.width() - 4, 3)), F::kCornerTL));
  // The turn must touch only the picture tagged for it; the other four stay landscape.
  for (int i : {0, 1, 3, 4}) EXPECT_GT(t[size_t(i)]->mPic.width(), t[size_t(i)]->mPic.height()) << i;

  // Right after a load nothing is selected and nothing has been removed, so the Remove, Edit and
  // Undo entries are off. Only the Validate entries depend on the server case.
  const QList<QPair<const char*, bool>> states = {
      {"OpenItem", true},     {"SortItem", true},      {"SortMItem", true},       {"InsertMItem", true},
      {"ValidateItem", c.validate}, {"ValidateMItem", c.validate}, {"RemoveItem", false},
      {"RemoveMItem", false}, {"EditMItem", false},    {"UndoRemoveItem", false}, {"UndoRemoveMItem", false}};
  for (const auto& [name, on] : states) EXPECT_EQ(Shown(QString::fromLatin1(name)), on) << name;

  EXPECT_EQ(MyGetFolderItem(SysPref(QStringLiteral("mruInPath")), QStringLiteral("PathTypeNative")), folder);
  EXPECT_TRUE(window()->isVisible());
}

// No server is started for the second case: a configured URL alone switches Validate on, and the
// load must still end without a box.
INSTANTIATE_TEST_SUITE_P(Server, LoadAFolder,
                         ::testing::Values(ServerCase{"", false}, ServerCase{"127.0.0.1:9", true}));

TEST_F(AppTest, ADamagedImageTakesItsPlaceMarkedAndTheRestOfTheFolderLoads) {
  const QString bad = MakeShoot(QStringLiteral("bad"), {{QStringLiteral("IMG_1.jpg"), kCodeA},
                                                         {QStringLiteral("IMG_3.jpg")}});
  QByteArray damaged = F::Jpeg(F::Photo(1200, 900, QString(), 7));
  // The first 200 bytes remain, so the file begins like a JPEG but ends before its picture is
  // complete.
  damaged.truncate(200);
  ASSERT_FALSE(F::WriteFile(bad, QStringLiteral("IMG_2.jpg"), damaged).isEmpty());
  const QString good = MakeShoot(QStringLiteral("good"), {{QStringLiteral("IMG_7.jpg"), kCodeB},
                                                           {QStringLiteral("IMG_8.jpg")}});
  Start();
  Open(bad);

  // No box: the load's window ends with the count, the image stands in its place.
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  // IMG_2.jpg was written after its neighbours and cannot be decoded, yet it is sorted by name
  // like the others.
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"), QStringLiteral("IMG_3.jpg")}));
  const auto t = model()->Records().Thumb(1);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->IsUnreadableCard());
  EXPECT_EQ(model()->Creator()->InputFolder(), QFile::encodeName(bad));
  for (const char* name : {"OpenItem", "OpenMItem", "SortItem", "InsertMItem"})
    EXPECT_TRUE(Shown(QString::fromLatin1(name))) << name;
  // Selected, it opens no box: the enlarged view stays empty.
  ClickOn(1);
  // Lets events queued by the click run first, so a box raised late would already be in Boxes() at
  // the next check.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  // The damaged file is only marked in the grid; on disk the folder keeps its three files.
  EXPECT_EQ(Listing(bad), (QStringList{QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"),
                                       QStringLiteral("IMG_3.jpg")}));

  // Forgets what was recorded during the first load, so the checks below speak of the second
  // alone.
  testUi().clear();
  Open(good);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("IMG_7.jpg"), QStringLiteral("IMG_8.jpg")}));
  EXPECT_EQ(Codes(), (QStringList{kCodeB, QString()}));
  EXPECT_TRUE(Shown(QStringLiteral("SortItem")));
}

TEST_F(AppTest, AFailedLoadAfterASelectionLeavesNoStaleSelectionBehind) {
  const QString first = MakeShoot(QStringLiteral("first"), {{QStringLiteral("IMG_1.jpg"), kCodeA},
                                                             {QStringLiteral("IMG_2.jpg")},
                                                             {QStringLiteral("IMG_3.jpg")}});
  // A folder without a JPEG: the load fails.
  const QString bad = QDir(tmp.path()).filePath(QStringLiteral("bad"));
  ASSERT_TRUE(QDir().mkpath(bad));
  ASSERT_FALSE(F::WriteFile(bad, QStringLiteral("notes.txt"), QByteArray("not a picture")).isEmpty());
  Start();
  Open(first);
  // Selects the last record, whose index 2 would be out of range in an emptied list if the failed
  // load left it behind.
  ClickOn(2);
  ASSERT_EQ(model()->Records().LastSelected(), 2);
  // Copied by value, not bound to the record list, because the next load replaces that list.
  const auto was = model()->Records().Thumb(2);
  // The centre of the cell in canvas coordinates, worked out while the first folder's layout still
  // stands. After the failed load there is no record left to ask for its place.
  const QPoint where(Cell(was).x() + was->Width / 2, Cell(was).y() + was->Height / 2);
  Open(bad);
  ASSERT_FALSE(Boxes().isEmpty());
  // An index of -1 means no selection.
  EXPECT_EQ(model()->Records().LastSelected(), -1);

  // A click where a cell was must not pick a record of another load.
  QTest::mouseClick(pane()->Canvas(), Qt::LeftButton, Qt::NoModifier, where);
  EXPECT_EQ(model()->Records().SelectedIndex(), -1);
  EXPECT_FALSE(Shown(QStringLiteral("RemoveItem")));
}

TEST_F(AppTest, ASecondFolderReplacesTheFirstWithItsUndoStackAndEnlargedImage) {
  const QString first = MakeShoot(QStringLiteral("first"), {{QStringLiteral("IMG_1.jpg"), kCodeA},
                                                             {QStringLiteral("IMG_2.jpg")},
                                                             {QStringLiteral("IMG_3.jpg")}});
  const QString second = MakeShoot(QStringLiteral("second"), {{QStringLiteral("DSC_5.jpg"), kCodeB},
                                                               {QStringLiteral("DSC_6.jpg")}});
  Start();
  Open(first);
  ClickOn(1);
  // The picture must have arrived before the second load; otherwise the empty view checked at the
  // end would prove nothing about clearing it.
  WaitForZoom(QStringLiteral("IMG_2.jpg"));
  window()->ActionHdl(Command::Remove);
  // Confirms there is something to undo, so that the empty stack after the second load is a real
  // change.
  ASSERT_EQ(model()->Records().RemovedThumbs().size(), 1u);
  ASSERT_TRUE(Shown(QStringLiteral("UndoRemoveItem")));

  Open(second);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("DSC_5.jpg"), QStringLiteral("DSC_6.jpg")}));
  EXPECT_EQ(model()->Creator()->InputFolder(), QFile::encodeName(second));
  EXPECT_TRUE(model()->Records().RemovedThumbs().empty());
  EXPECT_EQ(model()->Records().SelectedIndex(), -1);
  EXPECT_FALSE(Shown(QStringLiteral("UndoRemoveItem")));
  EXPECT_FALSE(Shown(QStringLiteral("UndoRemoveMItem")));
  EXPECT_FALSE(Shown(QStringLiteral("RemoveItem")));
  // The view has to drop both its image and the picture scaled for display, or the removed
  // IMG_2.jpg would stay on screen beside the new folder.
  EXPECT_FALSE(app->EnlargedView()->HasImage());
  EXPECT_TRUE(app->EnlargedView()->DisplayPic().isNull());

  // Undo after the new load has nothing of the old folder to bring back.
  window()->ActionHdl(Command::UndoRemove);
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("DSC_5.jpg"), QStringLiteral("DSC_6.jpg")}));
}

// Covers the race between a background read and a new load: a result that arrives late belongs to
// a folder no longer shown and has to be dropped.
TEST_F(AppTest, AnImageStillBeingReadForTheEnlargedViewNeverAppearsAfterTheNextLoad) {
  const QString first = MakeShoot(QStringLiteral("first"), {{QStringLiteral("IMG_1.jpg"), kCodeA},
                                                             {QStringLiteral("IMG_2.jpg")}});
  const QString second = MakeShoot(QStringLiteral("second"), {{QStringLiteral("DSC_5.jpg")}});
  Start();
  Open(first);
  ClickOn(1);  // the enlarged view starts reading IMG_2.jpg
  // There is no wait for the enlarged image before this, so the load can overtake the read that is
  // still under way.
  Open(second);
  ZoomWindow* zw = app->EnlargedView();
  // Waits until no read is running and none is queued. Checked earlier, the view could be empty
  // merely because the result had not come in yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !zw->Loading() && !zw->HasPendingRequest(); }, kPatienceMs));
  QCoreApplication::processEvents();
  EXPECT_FALSE(zw->HasImage());
  EXPECT_TRUE(zw->DisplayPic().isNull());
  EXPECT_EQ(Names(), QStringList{QStringLiteral("DSC_5.jpg")});
}

TEST_F(AppTest, TheStoredCellSizeShapesTheCellsAndTheirPictures) {
  const QString folder = MakeShoot(QStringLiteral("shoot"), {{QStringLiteral("IMG_1.jpg"), kCodeA},
                                                             {QStringLiteral("IMG_2.jpg")},
                                                             {QStringLiteral("IMG_3.jpg"), QString(), 6}});
  Start(PrefsXml({{QStringLiteral("thumb_size"), QStringLiteral("200")},
                  {QStringLiteral("thumb_image_padding"), QStringLiteral("10")}}));
  Open(folder);
  ASSERT_EQ(Names().size(), 3);
  for (const auto& t : model()->Records().Thumbs()) {
    SCOPED_TRACE(t->mFname.toStdString());
    EXPECT_EQ(t->Width, 200);
    // The padding is taken off both sides: 200 - 2 * 10 = 180. The longer side is measured because
    // the third picture is portrait and reaches the bound with its height.
    EXPECT_EQ(std::max(t->mPic.width(), t->mPic.height()), 180);
  }
  const auto& t = model()->Records().Thumbs();
  // From one cell's left edge to the next is a cell width plus one column gap.
  EXPECT_EQ(Cell(t[1]).x() - Cell(t[0]).x(),
            200 + int(Val(SysPref(QStringLiteral("col_space")))));

  // A card inserted later gets a picture of the same bound.
  ClickOn(1);
  // The answer has to be in place before the command runs, since the dialog opens during
  // ActionHdl.
  AnswerDialogWith(QStringLiteral("JULIET0123"));
  window()->ActionHdl(Command::Insert);
  // The new file is named after the selected image, a hyphen and the code, and the selection moves
  // to it. The lookup below relies on that.
  ASSERT_EQ(SelectedName(), QStringLiteral("IMG_2-JULIET0123.jpg"));
  const auto card = model()->Records().Thumb(model()->Records().SelectedIndex());
  EXPECT_EQ(card->Width, 200);
  // A card's picture is square, so it fills the 180 bound in both directions.
  EXPECT_EQ(card->mPic.size(), QSize(180, 180));
}

TEST_F(AppTest, FolderFileAndCodeNamesBeyondAsciiWorkThroughout) {
  const QString folder = MakeShoot(QStringLiteral("Schüler – Tag 2"),
                                   {{QStringLiteral("Klasse 1ä.jpg"), QStringLiteral("MÜLLER-ß")},
                                    {QStringLiteral("Zoë 2.jpg")},
                                    {QStringLiteral("Zoë 10.jpg")}});
  Start();
  Open(folder);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  // Plain literals become QString by decoding UTF-8, so this source file has to stay UTF-8. The
  // order also shows that 2 sorts before 10 behind a non-ASCII prefix.
  EXPECT_EQ(Names(), (QStringList{"Klasse 1ä.jpg", "Zoë 2.jpg", "Zoë 10.jpg"}));
  EXPECT_EQ(Codes(), (QStringList{"MÜLLER-ß", QString(), QString()}));
  ClickOn(2);
  WaitForZoom(QStringLiteral("Zoë 10.jpg"));

  AnswerDialogWith(QStringLiteral("Jürgen Groß"));
  window()->ActionHdl(Command::Insert);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  const QString path = QDir(folder).filePath(QStringLiteral("Zoë 10-Jürgen Groß.jpg"));
  ASSERT_TRUE(QFile::exists(path));
  // Reads the code back out of the written file, so the umlaut and the sharp s have to survive
  // both the drawing and the decoding of the card.
  EXPECT_EQ(ImageProcessing().Recognize(QImage(path)), QStringLiteral("Jürgen Groß"));
  EXPECT_EQ(SelectedName(), QStringLiteral("Zoë 10-Jürgen Groß.jpg"));
  WaitForZoom(QStringLiteral("Zoë 10-Jürgen Groß.jpg"));
  EXPECT_EQ(MyGetFolderItem(SysPref(QStringLiteral("mruInPath")), QStringLiteral("PathTypeNative")), folder);
}

TEST_F(AppTest, ALargerFolderComesBackCompleteAndInNaturalOrder) {
  std::vector<Shot> shots;
  QStringList expected;
  // Counts down so that the files are listed in reverse, while prepend builds the expected list in
  // ascending order.
  for (int i = 150; i >= 1; --i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i);
    // A card at every i that leaves remainder 1 on division by 25: 1, 26, 51, 76, 101 and 126. The
    // next would be 151, beyond the folder, so there are six.
    shots.push_back({name, i % 25 == 1 ? QStringLiteral("CARD%1").arg(i) : QString()});
    expected.prepend(name);
  }
  const QString folder = MakeShoot(QStringLiteral("big"), shots, {200, 150});
  Start();
  Open(folder);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Names(), expected);
  for (const auto& t : model()->Records().Thumbs()) {
    SCOPED_TRACE(t->mFname.toStdString());
    EXPECT_FALSE(t->mPic.isNull());
  }
  // Every card makes a group: six headlines, each card at the start of a row.
  int groups = 0;
  const int cs = int(Val(SysPref(QStringLiteral("col_space"))));
  for (const auto& t : model()->Records().Thumbs())
    if (!t->mQrCode.isEmpty()) {
      ++groups;
      EXPECT_EQ(Cell(t).x(), cs) << t->mFname.toStdString();
    }
  EXPECT_EQ(groups, 6);
  // The codes follow the grid and not the alphabet, which would put CARD101 before CARD26.
  EXPECT_EQ(model()->Records().ValidationCodesCsv(), QStringLiteral("CARD1|CARD26|CARD51|CARD76|CARD101|CARD126"));
}

}  // namespace
}  // namespace E2e

#include "support/grid_fixtures.h"

#include "grid/thumbpainter.h"
#include "grid/thumbscanvas.h"
#include "grid/zoomwindow.h"
#include "support/recording_seams.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

QStringList Names(const ThumbnailHdl& h) {
  QStringList out;
  for (const auto& t : h.mThumbs) out << t->mFname;
  return out;
}

QStringList Selected(const ThumbnailHdl& h) {
  QStringList out;
  for (const auto& t : h.mThumbs)
    if (t->Selected) out << t->mFname;
  return out;
}

const QStringList kDeselect = {"RemoveItem off", "RemoveMItem off", "EditMItem off"};
const QStringList kSelect = {"RemoveItem on", "RemoveMItem on", "EditMItem on"};

TEST(GridModel, RemoveAndUndoRestoreOldIndexesMostRecentFirst) {
  GridRig rig;
  rig.Add({"", "", "", "", "", "", ""});
  auto& h = *rig.hdl;
  h.withGalvora = true;

  h.SetSelected(2);
  h.notes.clear();
  h.RemoveSelected();
  EXPECT_EQ(h.NotesText(), (kDeselect + kSelect + QStringList{"UndoRemoveItem on", "UndoRemoveMItem on"}));
  EXPECT_EQ(h.mSelectedThumb, 2);
  EXPECT_EQ(Selected(h), QStringList{"IMG_3.jpg"});

  h.DeselectAll();
  h.SetSelected(5);  // IMG_6 now at index 5
  h.RemoveSelected();
  EXPECT_EQ(Names(h), (QStringList{"IMG_0.jpg", "IMG_1.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"}));
  EXPECT_EQ(h.mSelectedThumb, 4) << "removing the last record selects the new last one";

  h.notes.clear();
  h.UndoRemove();
  EXPECT_EQ(Names(h).at(5), "IMG_6.jpg");
  EXPECT_EQ(Selected(h), QStringList{"IMG_6.jpg"});
  EXPECT_EQ(h.NotesText(), (kDeselect + kSelect +
                               QStringList{"UndoRemoveItem on", "UndoRemoveMItem on", "ValidateItem on",
                                           "ValidateMItem on", "SortItem on", "SortMItem on"}));

  h.withGalvora = false;
  h.notes.clear();
  h.UndoRemove();
  EXPECT_EQ(Names(h), (QStringList{"IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg",
                                   "IMG_5.jpg", "IMG_6.jpg"}));
  EXPECT_EQ(Selected(h), QStringList{"IMG_2.jpg"});
  EXPECT_EQ(h.NotesText(), (kDeselect + kSelect +
                               QStringList{"UndoRemoveItem off", "UndoRemoveMItem off", "SortItem on",
                                           "SortMItem on"}));

  h.notes.clear();
  h.UndoRemove();  // empty stack
  EXPECT_TRUE(h.notes.empty());
  EXPECT_EQ(h.mThumbs.size(), 7u);
}

TEST(GridModel, RemovingTheOnlyRecordLeavesBlankGridWithUndo) {
  GridRig rig;
  rig.Add({""});
  auto& h = *rig.hdl;
  h.SetSelected(0);
  h.notes.clear();
  h.RemoveSelected();
  EXPECT_TRUE(h.mThumbs.empty());
  EXPECT_EQ(h.mSelectedThumb, -1);
  EXPECT_TRUE(h.ThumbsAvailable()) << "undo still possible: blank grid, not the placeholder";
  EXPECT_EQ(h.NotesText(), (kDeselect + QStringList{"ValidateItem off", "ValidateMItem off", "SortItem off",
                                                   "SortMItem off", "EditMItem off", "UndoRemoveItem on",
                                                   "UndoRemoveMItem on"}));
  h.notes.clear();
  h.RemoveSelected();  // nothing selected
  EXPECT_TRUE(h.notes.empty());
}

TEST(GridModel, LoadAndLoadedNotificationsAndReset) {
  GridRig rig;
  rig.Add({"", "A"});
  auto& h = *rig.hdl;
  h.SetSelected(1);
  h.RemoveSelected();
  h.notes.clear();
  h.LoadThumbs();
  EXPECT_EQ(h.NotesText(),
            (QStringList{"ValidateItem off", "ValidateMItem off", "SortItem off", "SortMItem off",
                         "InsertMItem off", "EditMItem off", "UndoRemoveItem off", "UndoRemoveMItem off",
                         "RemoveItem off", "RemoveMItem off", "movebackEVPBtn off"}));
  EXPECT_TRUE(h.mThumbs.empty());
  EXPECT_TRUE(h.mRemovedThumbs.empty());
  EXPECT_TRUE(h.mRemovedIndices.empty());
  EXPECT_EQ(h.mSelectedThumb, -1);
  EXPECT_FALSE(h.ThumbsAvailable());

  for (bool server : {false, true}) {
    h.withGalvora = server;
    h.notes.clear();
    h.ThumbsLoaded();
    QStringList want;
    if (server) want << "ValidateItem on" << "ValidateMItem on";
    want << "SortItem on" << "SortMItem on" << "InsertMItem on";
    EXPECT_EQ(h.NotesText(), (want));
    EXPECT_TRUE(h.mStructuredView);
  }
}

TEST(GridModel, ArrowKeysClampAndStartAtFirstImage) {
  GridRig rig;
  rig.Add({"", "", ""});
  auto& h = *rig.hdl;
  struct Step {
    bool previous;
    int want;
  };
  // From nothing selected both directions give 0; the ends hold.
  for (bool prev : {true, false}) {
    h.DeselectAll();
    h.SelectNextPrevious(prev);
    EXPECT_EQ(h.mSelectedThumb, 0);
  }
  const Step steps[] = {{false, 1}, {false, 2}, {false, 2}, {true, 1}, {true, 0}, {true, 0}};
  for (const auto& s : steps) {
    h.notes.clear();
    h.SelectNextPrevious(s.previous);
    EXPECT_EQ(h.mSelectedThumb, s.want);
    EXPECT_EQ(Selected(h).size(), 1);
    EXPECT_EQ(h.NotesText(), (kDeselect + kSelect));
  }
  GridRig empty;
  empty.hdl->SelectNextPrevious(false);
  EXPECT_EQ(empty.hdl->mSelectedThumb, -1);
  EXPECT_TRUE(empty.hdl->notes.empty());
}

TEST(GridModel, InsertBeforeAndBehindMoveTheSelectedRecord) {
  struct Case {
    int selected;
    bool behind;
    int target;
    QString order;  // record numbers after the move
    int newSelection;
  };
  const Case cases[] = {
      {1, false, 4, "02314", 3},  // forward: lands before the old index 4
      {4, false, 1, "04123", 1},  // backward
      {2, false, 3, "01234", 2},  // before the next one: unchanged
      {2, false, 2, "01234", 2},  // on itself: nothing
      {1, true, 3, "02314", 3},   // behind, forward
      {4, true, 1, "01423", 2},   // behind, backward
      {3, true, 2, "01234", 3},   // behind the previous one: unchanged
      {0, true, 4, "12340", 4},   // behind the last: appended
      {1, false, 9, "01234", 1},  // no record at the target
  };
  for (const auto& c : cases) {
    GridRig rig;
    rig.Add({"", "", "", "", ""});
    auto& h = *rig.hdl;
    h.SetSelected(c.selected);
    auto before = h.mThumbs[size_t(c.selected)];
    before->mQrCode = "keep";
    before->mQrKnown = CodeKnown;
    if (c.behind)
      h.InsertBehind(c.target);
    else
      h.InsertBefore(c.target);
    QString order;
    for (const auto& t : h.mThumbs) order += t->mFname.mid(4, 1);
    EXPECT_EQ(order, c.order) << c.selected << " " << c.behind << " " << c.target;
    EXPECT_EQ(h.mSelectedThumb, c.newSelection);
    EXPECT_EQ(Selected(h).size(), 1);
    const auto& moved = h.mThumbs[size_t(h.mSelectedThumb)];
    EXPECT_EQ(moved->mFname, before->mFname);
    EXPECT_EQ(moved->mQrCode, "keep");
    EXPECT_EQ(moved->mQrKnown, CodeKnown);
  }
}

TEST(GridModel, ValidationCodesInOrderOfFirstAppearance) {
  struct Case {
    QStringList codes;
    QString csv;
  };
  const Case cases[] = {
      {{"A", "b", "", "a", "C"}, "A|b|C"},
      {{"X", "Y", "X", "Z"}, "X|Y|Z"},
      {{"", ""}, ""},
      {{"ok", "bad|other", "x"}, "ok|x"},  // a "|" would add look-ups of its own
  };
  for (const auto& c : cases) {
    GridRig rig;
    rig.Add(c.codes);
    EXPECT_EQ(rig.hdl->ValidationCodesCsv(), c.csv) << c.codes.join(',').toStdString();
  }
}

TEST(GridModel, EditingTheCodeClearsStaleValidation) {
  GridRig rig;
  rig.Add({"abc", ""});
  auto& h = *rig.hdl;
  auto t = h.mThumbs[0];
  t->mQrKnown = CodeKnown;
  t->mCustNo = "42";
  t->mCustLastName = "Lake";
  t->mGalNo = "7";
  h.SetSelected(0);

  h.SetSelectedQR("ABC");  // same code, other case: validation stays
  EXPECT_EQ(t->mQrCode, "ABC");
  EXPECT_EQ(t->mQrKnown, CodeKnown);
  EXPECT_EQ(t->mCustNo, "42");

  h.SetSelectedQR("xyz");  // another code: the old customer must not stick to it
  EXPECT_EQ(t->mQrCode, "xyz");
  EXPECT_EQ(t->mQrKnown, CodeUnchecked);
  EXPECT_TRUE(t->mCustNo.isEmpty());
  EXPECT_TRUE(t->mCustLastName.isEmpty());
  EXPECT_TRUE(t->mGalNo.isEmpty());

  h.DeselectAll();
  h.SetSelectedQR("zzz");
  EXPECT_EQ(t->mQrCode, "xyz");
}

TEST(GridModel, EnlargedViewLoadsOnlyWithAFolderAndStopsOnDeselect) {
  GridRig rig;
  rig.Add({"", ""});
  auto& h = *rig.hdl;
  h.SetSelected(1);
  h.ShowZoom();  // no input folder: the view comes up empty
  ZoomWindow* zw = h.GetZoomWindow();
  ASSERT_NE(zw, nullptr);
  EXPECT_FALSE(zw->mLoading);
  EXPECT_TRUE(zw->mFname.isEmpty());

  h.inputFolder = QStringLiteral("/nonexistent-folder");
  h.ShowZoom();
  EXPECT_TRUE(zw->mLoading);
  EXPECT_EQ(zw->mFname, "IMG_1.jpg");
  h.DeselectAll();  // the load under way is dropped: no image, no error box
  QDeadlineTimer limit(20000);
  while (zw->mLoading && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(zw->mLoading);
  EXPECT_FALSE(zw->HasImage());
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST(GridModel, CloneIsIndependentAndUnselected) {
  auto t = GridMakeThumb("code", "a.jpg");
  t->Selected = true;
  t->Left = 10;
  t->Top = 20;
  t->mQrKnown = CodeKnown;
  t->mCustNo = "1";
  t->mGalNo = "2";
  t->mCustLastName = "N";
  t->mGalPassword = "pw";
  auto c = t->Clone();
  EXPECT_FALSE(c->Selected);
  EXPECT_EQ(c->Left, 10);
  EXPECT_EQ(c->Top, 20);
  EXPECT_EQ(c->Width, t->Width);
  EXPECT_EQ(c->Height, t->Height);
  EXPECT_EQ(c->mQrCode, "code");
  EXPECT_EQ(c->mQrKnown, CodeKnown);
  EXPECT_EQ(c->mCustNo, "1");
  EXPECT_EQ(c->mGalNo, "2");
  EXPECT_EQ(c->mCustLastName, "N");
  EXPECT_EQ(c->mGalPassword, "pw");
  EXPECT_EQ(c->mPic, t->mPic);
  c->mPic.setPixelColor(0, 0, Qt::red);
  EXPECT_NE(c->mPic.pixelColor(0, 0), t->mPic.pixelColor(0, 0));

  Thumbnail bare(10, 12);
  EXPECT_TRUE(bare.Clone()->mPic.isNull());
  EXPECT_EQ(bare.mQrKnown, CodeUnchecked);

  t->ClearQrCodeData();
  EXPECT_TRUE(t->mQrCode.isEmpty());
  EXPECT_EQ(t->mQrKnown, CodeUnchecked);
  EXPECT_TRUE(t->mCustNo.isEmpty() && t->mGalNo.isEmpty() && t->mCustLastName.isEmpty() &&
              t->mGalPassword.isEmpty());
  EXPECT_TRUE(t->Selected);
  EXPECT_EQ(t->Caption, "a.jpg");
  EXPECT_FALSE(t->mPic.isNull());
}

}  // namespace

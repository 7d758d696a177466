/*
 * Checks the grid's record list and the menu and button states that follow from it: selection,
 * removal and undo, moves, code edits, validation codes, loading and the enlarged view. Apart from
 * the clone test, which works on bare thumbnails, a test fills a GridRig with one record per code
 * string, acts through its handler or directly on Records(), then compares names, selection and
 * commands. The handler collects its on/off messages in notes, and these pile up, so a test clears
 * them right before the operation it wants to judge. ExpectEntries then compares the resulting
 * state of the commands with a list of wanted messages.
 */
#include "support/grid_fixtures.h"

#include "grid/thumbpainter.h"
#include "grid/thumbscanvas.h"
#include "grid/zoomwindow.h"
#include "imaging/thumbnailcreator.h"
#include "support/recording_seams.h"

#include <QFile>
#include <QMap>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Gives the file names in list order, so one comparison covers order, losses and duplicates
// together.
QStringList Names(const ThumbnailHdl& h) {
  QStringList out;
  for (const auto& t : h.Records().Thumbs()) out << QString::fromUtf8(t->mFname);
  return out;
}

// Reads the flag on each record instead of SelectedIndex(), so a flag left behind on a second
// record shows up as an extra name even when the index is right.
QStringList Selected(const ThumbnailHdl& h) {
  QStringList out;
  for (const auto& t : h.Records().Thumbs())
    if (t->Selected) out << QString::fromUtf8(t->mFname);
  return out;
}

// The order inside these two lists matters where a test compares NotesText() as a whole, as the
// arrow key test does; ExpectEntries looks only at the last mention of a name.
const QStringList kDeselect = {"RemoveItem off", "RemoveMItem off", "EditMItem off"};
const QStringList kSelect = {"RemoveItem on", "RemoveMItem on", "EditMItem on"};

// After an operation, each entry named in want ("Name on" / "Name off") is in
// the state its last mention says; with nothing wanted, no entry changed.
void ExpectEntries(RecordingThumbnailHdl& h, const QStringList& want) {
  // An empty list is the strict case: a single note fails it. With a filled list, entries that are
  // not named go unchecked.
  if (want.isEmpty()) {
    EXPECT_TRUE(h.notes.isEmpty()) << h.NotesText().join(", ").toStdString();
    return;
  }
  // Later mentions overwrite earlier ones, so kDeselect + kSelect comes down to the three entries
  // being on: "RemoveItem off" stores false and "RemoveItem on" then replaces it with true.
  QMap<QString, bool> last;
  for (const QString& w : want) last[w.section(' ', 0, 0)] = w.endsWith(QLatin1String(" on"));
  // The state is asked of the application, not of the notes, so an entry that already stood as
  // wanted passes without a new note.
  for (auto it = last.cbegin(); it != last.cend(); ++it)
    EXPECT_EQ(h.stand.app().IsItemEnabled(it.key()), it.value()) << it.key().toStdString();
}

// Removes IMG_2 from index 2 and then IMG_6, which has slid from 6 to 5. Undo works backwards
// through this: IMG_6 returns to 5 first, and only then does IMG_2 return to 2, which pushes IMG_6
// back to 6.
TEST(GridModel, RemoveAndUndoRestoreOldIndexesMostRecentFirst) {
  GridRig rig;
  rig.Add({"", "", "", "", "", "", ""});
  auto& h = *rig.hdl;
  h.SetServerConfigured(true);

  h.Records().SetSelected(2);
  h.notes.clear();
  h.RemoveSelected();
  ExpectEntries(h, (kDeselect + kSelect + QStringList{"UndoRemoveItem on", "UndoRemoveMItem on"}));
  // The index stays at 2 while the list closes up, so the selection passes to IMG_3, the record
  // that followed the removed one.
  EXPECT_EQ(h.Records().SelectedIndex(), 2);
  EXPECT_EQ(Selected(h), QStringList{"IMG_3.jpg"});

  h.Records().DeselectAll();
  h.Records().SetSelected(5);  // IMG_6 now at index 5
  h.RemoveSelected();
  EXPECT_EQ(Names(h), (QStringList{"IMG_0.jpg", "IMG_1.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"}));
  EXPECT_EQ(h.Records().SelectedIndex(), 4) << "removing the last record selects the new last one";

  h.notes.clear();
  h.UndoRemove();
  EXPECT_EQ(Names(h).at(5), "IMG_6.jpg");
  EXPECT_EQ(Selected(h), QStringList{"IMG_6.jpg"});
  // IMG_2 is still waiting to be restored, so undo stays on. Validate is expected because a server
  // is configured.
  ExpectEntries(h, (kDeselect + kSelect +
                               QStringList{"UndoRemoveItem on", "UndoRemoveMItem on", "ValidateItem on",
                                           "ValidateMItem on", "SortItem on", "SortMItem on"}));

  // With the server gone before the second undo, the wanted list below no longer names the
  // Validate entries.
  h.SetServerConfigured(false);
  h.notes.clear();
  h.UndoRemove();
  EXPECT_EQ(Names(h), (QStringList{"IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg",
                                   "IMG_5.jpg", "IMG_6.jpg"}));
  EXPECT_EQ(Selected(h), QStringList{"IMG_2.jpg"});
  // This undo took the last removed record, so the undo entries go off.
  ExpectEntries(h, (kDeselect + kSelect +
                               QStringList{"UndoRemoveItem off", "UndoRemoveMItem off", "SortItem on",
                                           "SortMItem on"}));

  h.notes.clear();
  h.UndoRemove();  // empty stack
  EXPECT_TRUE(h.notes.empty());
  EXPECT_EQ(h.Records().Thumbs().size(), 7u);
}

// With no neighbour left to take over the selection, the index falls to -1 and the commands that
// need records go off, while undo alone keeps the grid available.
TEST(GridModel, RemovingTheOnlyRecordLeavesBlankGridWithUndo) {
  GridRig rig;
  rig.Add({""});
  auto& h = *rig.hdl;
  h.Records().SetSelected(0);
  h.notes.clear();
  h.RemoveSelected();
  EXPECT_TRUE(h.Records().Thumbs().empty());
  EXPECT_EQ(h.Records().SelectedIndex(), -1);
  EXPECT_TRUE(h.Records().ThumbsAvailable()) << "undo still possible: blank grid, not the placeholder";
  ExpectEntries(h, (kDeselect + QStringList{"ValidateItem off", "ValidateMItem off", "SortItem off",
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
  // One removal first, so that the load has a removed record and its index to discard as well as
  // the list itself.
  h.Records().SetSelected(1);
  h.RemoveSelected();
  h.notes.clear();
  h.LoadThumbs();
  // Everything off; the loader takes Open away while it asks for the folder
  // and, no folder being chosen here, gives it back.
  EXPECT_EQ(h.notes.filter(QStringLiteral("Open")),
            (QStringList{"OpenItem off", "OpenMItem off", "OpenItem on", "OpenMItem on"}));
  // Open is named off and then on, so only its final on is compared here; the passing off state is
  // caught by the filtered notes above.
  ExpectEntries(h,
            (QStringList{"ValidateItem off", "ValidateMItem off", "SortItem off", "SortMItem off",
                         "InsertMItem off", "EditMItem off", "UndoRemoveItem off", "UndoRemoveMItem off",
                         "RemoveItem off", "RemoveMItem off", "movebackEVPBtn off", "MoveBackMItem off", "OpenItem off",
                         "OpenMItem off", "OpenItem on", "OpenMItem on"}));
  EXPECT_TRUE(h.Records().Thumbs().empty());
  EXPECT_TRUE(h.Records().RemovedThumbs().empty());
  EXPECT_TRUE(h.Records().RemovedIndices().empty());
  EXPECT_EQ(h.Records().SelectedIndex(), -1);
  EXPECT_FALSE(h.Records().ThumbsAvailable());

  // The load fills the grid and ends: what needs records comes on.
  rig.Add({"", "A"});
  // The pass with a server comes last, and that setting still holds for the empty load after the
  // loop.
  for (bool server : {false, true}) {
    h.SetServerConfigured(server);
    h.notes.clear();
    h.ThumbsLoaded();
    QStringList want;
    // Without a server the Validate entries are left out of the list, so that pass makes no
    // statement about them.
    if (server) want << "ValidateItem on" << "ValidateMItem on";
    want << "SortItem on" << "SortMItem on" << "InsertMItem on";
    ExpectEntries(h, (want));
    EXPECT_TRUE(h.Records().StructuredView());
  }
  // A load that ended without an image offers nothing that needs records.
  h.Clear();
  h.notes.clear();
  h.ThumbsLoaded();
  // A server is still configured here, so Validate is off purely for lack of records. Inserting
  // stays on, as it does not depend on there being any.
  ExpectEntries(h, (QStringList{"ValidateItem off", "ValidateMItem off", "SortItem off", "SortMItem off",
                                        "InsertMItem on"}));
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
    h.Records().DeselectAll();
    h.SelectNextPrevious(prev);
    EXPECT_EQ(h.Records().SelectedIndex(), 0);
  }
  // Starts from index 0, where the loop above left the selection. The repeated 2 and the repeated
  // 0 are the steps that run against an end and must stay there.
  const Step steps[] = {{false, 1}, {false, 2}, {false, 2}, {true, 1}, {true, 0}, {true, 0}};
  for (const auto& s : steps) {
    h.notes.clear();
    h.SelectNextPrevious(s.previous);
    EXPECT_EQ(h.Records().SelectedIndex(), s.want);
    EXPECT_EQ(Selected(h).size(), 1);
    // Compared whole and in order: a step that is held at an end still deselects and selects
    // again, so it sends the same six notes as a real move.
    EXPECT_EQ(h.NotesText(), (kDeselect + kSelect));
  }
  // With no records there is no first image to fall back on: the index stays -1 and nothing is
  // notified.
  GridRig empty;
  empty.hdl->SelectNextPrevious(false);
  EXPECT_EQ(empty.hdl->Records().SelectedIndex(), -1);
  EXPECT_TRUE(empty.hdl->notes.empty());
}

// The target is an index in the list as it stood before the move. Taking out a record that lies
// ahead of the target shifts the target down by one, which is why forward and backward moves end
// up at different offsets.
TEST(GridModel, InsertBeforeAndBehindMoveTheSelectedRecord) {
  struct Case {
    int selected;
    bool behind;
    int target;
    QString order;  // record numbers after the move
    int newSelection;
  };
  // First row traced: taking 1 out of 01234 leaves 0234, where record 4 now stands at index 3, so
  // inserting before it gives 02314 with the selection at 3. Sixth row: taking 4 out leaves 0123,
  // and behind record 1 means index 2, giving 01423.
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
    h.Records().SetSelected(c.selected);
    auto before = h.Records().Thumbs()[size_t(c.selected)];
    // Facts are set before the move so that the checks at the end can tell whether the code and
    // its validation state travelled with the record.
    GridSetFacts(h.Records(), c.selected, [](CodeFacts& f) {
      f.code = "keep";
      f.known = CodeKnown;
    });
    if (c.behind)
      h.Records().InsertBehind(c.target);
    else
      h.Records().InsertBefore(c.target);
    QString order;
    // Character 4 of "IMG_3.jpg" is its number, which spells the order with one digit per record;
    // this holds for up to ten records.
    for (const auto& t : h.Records().Thumbs()) order += t->mFname.mid(4, 1);
    EXPECT_EQ(order, c.order) << c.selected << " " << c.behind << " " << c.target;
    EXPECT_EQ(h.Records().SelectedIndex(), c.newSelection);
    EXPECT_EQ(Selected(h).size(), 1);
    const auto& moved = h.Records().Thumbs()[size_t(h.Records().SelectedIndex())];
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
  // In the first row the empty code is skipped and "a" counts as a repeat of "A", so the first
  // spelling is kept and A|b|C remains.
  const Case cases[] = {
      {{"A", "b", "", "a", "C"}, "A|b|C"},
      {{"X", "Y", "X", "Z"}, "X|Y|Z"},
      {{"", ""}, ""},
      {{"ok", "bad|other", "x"}, "ok|x"},  // a "|" would add look-ups of its own
  };
  for (const auto& c : cases) {
    GridRig rig;
    rig.Add(c.codes);
    EXPECT_EQ(rig.hdl->Records().ValidationCodesCsv(), c.csv) << c.codes.join(',').toStdString();
  }
}

TEST(GridModel, EditingTheCodeClearsStaleValidation) {
  GridRig rig;
  rig.Add({"abc", ""});
  auto& h = *rig.hdl;
  // Keeps hold of the record itself, so the checks below see the edits made through the handler
  // and can still read it once nothing is selected.
  auto t = h.Records().Thumbs()[0];
  GridSetFacts(h.Records(), 0, [](CodeFacts& f) {
    f.known = CodeKnown;
    f.custNo = "42";
    f.custLastName = "Lake";
    f.galNo = "7";
  });
  h.Records().SetSelected(0);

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

  // With no selection there is no record to write to, so the code stays "xyz".
  h.Records().DeselectAll();
  h.SetSelectedQR("zzz");
  EXPECT_EQ(t->mQrCode, "xyz");
}

TEST(GridModel, EnlargedViewLoadsOnlyWithAFolderAndStopsOnDeselect) {
  GridRig rig;
  rig.Add({"", ""});
  auto& h = *rig.hdl;
  h.Records().SetSelected(1);
  h.ShowZoom();  // no input folder: the view comes up empty
  // Fetched once and used for the rest of the test: the second ShowZoom has to reuse this same
  // window.
  ZoomWindow* zw = h.GetZoomWindow();
  ASSERT_NE(zw, nullptr);
  EXPECT_FALSE(zw->Loading());
  EXPECT_TRUE(zw->ShownFile().isEmpty());

  // The folder does not exist, so the load cannot produce an image. That makes the missing error
  // box at the end meaningful: the failure of a dropped load must not be reported.
  h.inputFolder = "/nonexistent-folder";
  h.ShowZoom();
  // No events have been processed since ShowZoom, so the load is still pending here and can be
  // interrupted by the deselect below.
  EXPECT_TRUE(zw->Loading());
  EXPECT_EQ(zw->ShownFile(), "IMG_1.jpg");
  h.Records().DeselectAll();  // the load under way is dropped: no image, no error box
  // Loading ends only while events are processed. The 20 second limit turns a load that never ends
  // into a failed check instead of an endless loop.
  QDeadlineTimer limit(20000);
  while (zw->Loading() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(zw->Loading());
  EXPECT_FALSE(zw->HasImage());
  EXPECT_TRUE(testUi().boxes.empty());
}

// A clone takes over size, code, validation facts and picture, but not the selection, so copying a
// selected record does not produce a second selected one.
TEST(GridModel, CloneIsIndependentAndUnselected) {
  auto t = GridMakeThumb("code", "a.jpg");
  t->Selected = true;
  t->mQrKnown = CodeKnown;
  t->mCustNo = "1";
  t->mGalNo = "2";
  t->mCustLastName = "N";
  t->mGalPassword = "pw";
  auto c = t->Clone();
  EXPECT_FALSE(c->Selected);
  EXPECT_EQ(c->Width, t->Width);
  EXPECT_EQ(c->Height, t->Height);
  EXPECT_EQ(c->mQrCode, "code");
  EXPECT_EQ(c->mQrKnown, CodeKnown);
  EXPECT_EQ(c->mCustNo, "1");
  EXPECT_EQ(c->mGalNo, "2");
  EXPECT_EQ(c->mCustLastName, "N");
  EXPECT_EQ(c->mGalPassword, "pw");
  EXPECT_EQ(c->mPic, t->mPic);
  // The pictures compare equal by content; painting one pixel of the copy must leave the original
  // as it was.
  c->mPic.setPixelColor(0, 0, Qt::red);
  EXPECT_NE(c->mPic.pixelColor(0, 0), t->mPic.pixelColor(0, 0));

  // A thumbnail that never got a picture must clone without one and begins as unchecked.
  Thumbnail bare(10, 12);
  EXPECT_TRUE(bare.Clone()->mPic.isNull());
  EXPECT_EQ(bare.mQrKnown, CodeUnchecked);

  // Clears only what belongs to the code. Selection, caption and picture describe the image and
  // have to survive.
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

namespace {

// Runs each operation on a fresh five-record grid with index 1 selected, so no case depends on
// what another left behind. An empty want means that the operation may not send any note at all.
TEST(GridModel, EveryOperationLeavesItsCommandsAsItsFactsSay) {
  const QStringList undoOn = {"UndoRemoveItem on", "UndoRemoveMItem on"};
  struct Case {
    const char* name;
    bool server;
    std::function<void(RecordingThumbnailHdl&)> op;
    QStringList want;
  };
  // Undo is still on after this move back because the case removes a record first; the plain move
  // back, with nothing removed, expects it off.
  const QStringList moveBackTail = {"movebackEVPBtn off", "MoveBackMItem off", "UndoRemoveItem on", "UndoRemoveMItem on"};
  const Case cases[] = {
      {"select", false, [](auto& h) { h.Records().SetSelected(3); }, kSelect},
      {"deselect", false, [](auto& h) { h.Records().DeselectAll(); }, kDeselect},
      {"next", false, [](auto& h) { h.SelectNextPrevious(false); }, kDeselect + kSelect},
      {"remove", false, [](auto& h) { h.RemoveSelected(); }, kDeselect + kSelect + undoOn},
      {"undo", false, [](auto& h) { h.UndoRemove(); },
       kDeselect + kSelect + QStringList{"UndoRemoveItem off", "UndoRemoveMItem off", "SortItem on", "SortMItem on"}},
      {"undo with server", true, [](auto& h) { h.UndoRemove(); },
       kDeselect + kSelect +
           QStringList{"UndoRemoveItem off", "UndoRemoveMItem off", "ValidateItem on", "ValidateMItem on",
                       "SortItem on", "SortMItem on"}},
      {"insert before", false, [](auto& h) { h.Records().InsertBefore(3); }, kSelect},
      {"insert behind", false, [](auto& h) { h.Records().InsertBehind(0); }, kSelect},
      {"edit", false, [](auto& h) { h.SetSelectedQR("new"); }, {}},
      {"show", false, [](auto& h) { h.ShowZoom(); }, {}},
      {"validate", true, [](auto& h) { h.QualifyThumbnails(); }, {}},
      {"sort", false, [](auto& h) { h.DoSort(); }, kDeselect},
      {"move back", false, [](auto& h) { h.MoveBack(); },
       QStringList{"SortItem on", "SortMItem on", "movebackEVPBtn off", "MoveBackMItem off", "UndoRemoveItem off",
                   "UndoRemoveMItem off"}},
      {"move back with server and undo", true,
       [](auto& h) {
         h.RemoveSelected();
         h.notes.clear();
         h.MoveBack();
       },
       QStringList{"SortItem on", "SortMItem on", "ValidateItem on", "ValidateMItem on"} + moveBackTail},
      {"loaded", true, [](auto& h) { h.ThumbsLoaded(); },
       {"ValidateItem on", "ValidateMItem on", "SortItem on", "SortMItem on", "InsertMItem on"}},
  };
  for (const auto& c : cases) {
    GridRig rig;
    rig.Add({"A", "", "", "B", ""});
    auto& h = *rig.hdl;
    h.SetServerConfigured(c.server);
    h.Records().SetSelected(1);
    // The name steers the setup: a case starting with "undo" gets a removal beforehand so that
    // there is something to restore. Cases that need a removal under another name do it inside
    // their own op.
    if (QString(c.name).startsWith("undo")) h.RemoveSelected();
    h.notes.clear();
    c.op(h);
    // Failures are raised inside the shared helper, so the trace is what tells which case they
    // belong to.
    SCOPED_TRACE(c.name);
    ExpectEntries(h, c.want);
  }

  // On an empty list the list operations change nothing and notify nothing.
  GridRig empty;
  auto& e = *empty.hdl;
  e.DoSort();
  e.MoveBack();
  e.RemoveSelected();
  e.UndoRemove();
  e.SelectNextPrevious(true);
  e.InsertQRThumbnail("card");
  e.SetSelectedQR("x");
  EXPECT_TRUE(e.notes.empty()) << e.NotesText().join(", ").toStdString();
  EXPECT_TRUE(e.Records().Thumbs().empty());

  // A QR card: deselect, select the new last record, then the move selects it in place.
  struct InsertRig : GridRig {
    // Gives the card insertion a real input folder, which is deleted with its contents when the
    // rig goes out of scope.
    QTemporaryDir dir;
  } rig;
  rig.hdl->Creator()->SetInputFolder(QFile::encodeName(rig.dir.path()));
  rig.hdl->Creator()->SetTarget(rig.hdl.get());
  rig.Add({"", ""});
  rig.hdl->Records().SetSelected(1);
  rig.hdl->notes.clear();
  rig.hdl->InsertQRThumbnail("card");
  ExpectEntries(*rig.hdl, kDeselect + kSelect + kSelect);
}

// Undo restores by the index stored at removal, even when the list has been reordered since. The
// two drags in between change which records surround that index, so old position and old
// neighbours no longer agree.
TEST(GridModel, UndoAfterReordersAndFurtherRemovesLosesNothing) {
  GridRig rig;
  rig.Add({"", "", "", "", "", ""});
  auto& h = *rig.hdl;
  h.Records().SetSelected(2);
  h.RemoveSelected();  // IMG_2 from index 2: 013 45
  h.Records().DeselectAll();
  h.Records().SetSelected(0);
  h.Records().InsertBehind(3);  // drag IMG_0 behind IMG_4: 1340 5
  EXPECT_EQ(Names(h), (QStringList{"IMG_1.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_0.jpg", "IMG_5.jpg"}));
  h.Records().DeselectAll();
  h.Records().SetSelected(4);
  h.RemoveSelected();  // IMG_5 from index 4
  h.Records().DeselectAll();
  h.Records().SetSelected(0);
  h.Records().InsertBefore(3);  // drag IMG_1 before IMG_0: 3410
  EXPECT_EQ(Names(h), (QStringList{"IMG_3.jpg", "IMG_4.jpg", "IMG_1.jpg", "IMG_0.jpg"}));

  // IMG_5 was removed last, from index 4. The list now has four records, so index 4 is its end.
  h.UndoRemove();
  EXPECT_EQ(Names(h), (QStringList{"IMG_3.jpg", "IMG_4.jpg", "IMG_1.jpg", "IMG_0.jpg", "IMG_5.jpg"}));
  EXPECT_EQ(Selected(h), QStringList{"IMG_5.jpg"});
  // IMG_2 goes back to index 2, which now lies between IMG_4 and IMG_1, although it stood between
  // IMG_1 and IMG_3 when it was removed.
  h.UndoRemove();
  EXPECT_EQ(Names(h),
            (QStringList{"IMG_3.jpg", "IMG_4.jpg", "IMG_2.jpg", "IMG_1.jpg", "IMG_0.jpg", "IMG_5.jpg"}))
      << "old index, not old neighbours";
  EXPECT_EQ(Selected(h), QStringList{"IMG_2.jpg"});
  EXPECT_EQ(h.Records().SelectedIndex(), 2);
  // Removed records and their indexes are kept in two parallel lists, so both have to run empty
  // together.
  EXPECT_TRUE(h.Records().RemovedThumbs().empty());
  EXPECT_TRUE(h.Records().RemovedIndices().empty());
}

TEST(GridModel, MovingTheSelectionNeverDuplicatesOrDropsARecord) {
  // Every list of one to five records, every selection, every target (also
  // outside the list) and both sides.
  for (int n = 1; n <= 5; ++n)
    for (int s = 0; s < n; ++s)
      for (int a = -1; a <= n; ++a)
        for (bool behind : {false, true}) {
          GridRig rig;
          QStringList codes;
          // Even positions get a code and odd ones none, so three records are C0, empty, C2. Moves
          // in the structured view thus pass both kinds of record.
          for (int i = 0; i < n; ++i) codes << (i % 2 ? QString() : QStringLiteral("C%1").arg(i));
          rig.Add(codes);
          auto& h = *rig.hdl;
          h.Records().SetStructuredView(true);
          const QStringList before = Names(h);
          h.Records().SetSelected(s);
          if (behind)
            h.Records().InsertBehind(a);
          else
            h.Records().InsertBefore(a);

          QStringList want = before;
          // A target outside the list, or the selected record itself, leaves the expected order
          // untouched; a runs from -1 to n to include one such index on either side.
          if (a >= 0 && a < n && a != s) {
            const QString moved = want.takeAt(s);
            // The target is looked up by name after the record is taken out, as its index may have
            // shifted. With n=5, s=1, a=4, IMG_4 is found at 3, so the record goes to 3 before it
            // or to 4 behind it.
            const int at = int(want.indexOf(before[a])) + (behind ? 1 : 0);
            want.insert(at, moved);
          }
          const QString where = QStringLiteral("n=%1 s=%2 a=%3 behind=%4").arg(n).arg(s).arg(a).arg(behind);
          EXPECT_EQ(Names(h), want) << where.toStdString();
          // Stops the test on failure, because the next check uses the selected index to reach
          // into the list.
          ASSERT_EQ(Selected(h), QStringList{before[s]}) << where.toStdString();
          EXPECT_EQ(h.Records().Thumbs()[size_t(h.Records().SelectedIndex())]->mFname, before[s].toUtf8()) << where.toStdString();
          EXPECT_EQ(h.Records().LastSelected(), h.Records().SelectedIndex());
        }
}

}  // namespace

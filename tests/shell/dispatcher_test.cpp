/*
 * Sends commands to the main window's ActionHdl and checks what comes of them: the calls that
 * reach the model, the dialogs shown and the message boxes. UseCommandLog() supplies a handler
 * that records the calls, and testUi() answers modal dialogs in place of a user, so both are set
 * up after Start() and before the command is sent. The parameterised suites cover names, the edit
 * and insert dialog and the messages around card printing. The preferences window stays open after
 * its command returns and is tested for being the only one.
 */
#include "cards/pdfwords.h"
#include "cards/ui/qrpdfwin.h"
#include "cards/ui/qrpdfwin_wo.h"
#include "customers/ui/cngwin.h"
#include "prefswindow/prefswin.h"
#include "shell/aboutwin.h"
#include "shell/commandactions.h"
#include "support/shell_app_fixture.h"
#include "update/ui/updctlwin.h"
#include "validation/ui/editinsertwindow.h"

#include <QApplication>
#include <QLineEdit>

namespace {

struct Row {
  QString name;
  QStringList calls;   // what the model is asked for
  QString dialog;      // class of the modal dialog shown, if any
};
void PrintTo(const Row& r, std::ostream* os) { *os << '"' << r.name.toStdString() << '"'; }

class DispatcherRows : public ShellAppTest, public ::testing::WithParamInterface<Row> {};

TEST_P(DispatcherRows, EachNameReachesItsCommand) {
  const Row r = GetParam();
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  QStringList dialogs;
  // Notes the class of each modal dialog and closes it at once, so no row waits for a user.
  testUi().dialogHandler = [&dialogs](QDialog* d) {
    dialogs << QString::fromLatin1(d->metaObject()->className());
    // Rejected alone does not cancel an edit: the row for EditMItem still expects SetSelectedQR,
    // since no button of the dialog was pressed. EditFlows presses cancel, and then no call
    // follows.
    return int(QDialog::Rejected);
  };
  // A name reaches the dispatcher as the command it stands for.
  if (const std::optional<Command> c = CommandNamed(r.name)) window()->ActionHdl(*c);
  EXPECT_EQ(hdl->calls, r.calls) << r.name.toStdString();
  // A row without a dialog expects an empty list, not a list holding one empty name.
  EXPECT_EQ(dialogs, r.dialog.isEmpty() ? QStringList() : QStringList{r.dialog}) << r.name.toStdString();
}

// Follows the model's own call in the rows for removing, undoing and editing.
const QStringList kRefresh{"Scroll2Selected"};

// The spellings vary in letter case to show that it does not matter. The names in the last rows
// reach no model call and open no dialog.
INSTANTIATE_TEST_SUITE_P(
    Names, DispatcherRows,
    ::testing::Values(
        Row{"RemoveItem", QStringList{"RemoveSelected"} + kRefresh, ""},
        Row{"removemitem", QStringList{"RemoveSelected"} + kRefresh, ""},
        Row{"UndoRemoveItem", QStringList{"UndoRemove"} + kRefresh, ""},
        Row{"UNDOREMOVEMITEM", QStringList{"UndoRemove"} + kRefresh, ""},
        Row{"OpenItem", {"LoadThumbs"}, ""}, Row{"openMItem", {"LoadThumbs"}, ""},
        Row{"ValidateItem", {"QualifyThumbnails"}, "ValidateResultWindow"},
        Row{"ValidateMItem", {"QualifyThumbnails"}, "ValidateResultWindow"},
        Row{"SortItem", {"DoSort"}, ""}, Row{"sortmitem", {"DoSort"}, ""},
        Row{"movebackEVPBtn", {"MoveBack"}, ""}, Row{"MoveBackEvpBtn", {"MoveBack"}, ""},
        Row{"PrintItem", {}, "QrPdfWin_WO"}, Row{"PrintMItem", {}, "QrPdfWin_WO"},
        Row{"CreateItem", {}, "CnGWin"}, Row{"createMItem", {}, "CnGWin"},
        Row{"AboutMItem", {}, "AboutWin"}, Row{"UpdateMItem", {}, "UpdCtlWin"},
        Row{"EditMItem", QStringList{"SetSelectedQR:"} + kRefresh, "EditInsertWindow"}, Row{"InsertMItem", {}, "EditInsertWindow"},
        Row{"ToolItem6", {}, ""}, Row{"", {}, ""}, Row{"fennickWinMItem", {}, ""},
        Row{"NoSuchCommand", {}, ""}));

// Searches all top-level widgets of the process instead of asking PrefsWindow(), so a second
// window that the main window had lost sight of would be counted too. A closed window counts until
// its deletion has been carried out.
int OpenPrefsWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<PrefsWin*>(w)) ++n;
  return n;
}

TEST_F(ShellAppTest, PreferencesInAnyCaseOpenOneWindowUntilItCloses) {
  Start();
  // Three spellings make three calls, yet the count below must be 1.
  for (const char* name : {"PrefsMItem", "prefsMItem", "PREFSMITEM"})
    if (const std::optional<Command> c = CommandNamed(QString::fromLatin1(name))) window()->ActionHdl(*c);
  ASSERT_FALSE(window()->PrefsWindow().isNull());
  EXPECT_EQ(OpenPrefsWindows(), 1);
  QPointer<PrefsWin> first = window()->PrefsWindow();
  EXPECT_TRUE(first->isVisible());

  first->close();
  // Deletion is deferred to the event loop, which does not run here, so the pending DeferredDelete
  // events are sent by hand. The null receiver means those of all objects.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window()->PrefsWindow().isNull());
  // With the first window gone, the same command has to make a new one instead of reaching for the
  // old.
  window()->ActionHdl(Command::Prefs);
  ASSERT_FALSE(window()->PrefsWindow().isNull());
  EXPECT_EQ(OpenPrefsWindows(), 1);
  window()->PrefsWindow()->close();
  // Leaves no window behind, since OpenPrefsWindows() would count it in a later test of the same
  // process.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ShellAppTest, ThePreferencesMenuItemReachesTheDispatcher) {
  Start();
  // Goes in by the menu action and not by ActionHdl, so the connection between the two is tested.
  // trigger() does nothing on a disabled action, so the item must also be on after the start.
  menuItem(QStringLiteral("PrefsMItem"))->trigger();
  ASSERT_FALSE(window()->PrefsWindow().isNull());
  window()->PrefsWindow()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ShellAppTest, ARefreshRepaintsWhenThePaneDidNotScroll) {
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  hdl->scrolls = true;
  window()->ActionHdl(Command::Remove);
  EXPECT_EQ(hdl->calls, (QStringList{"RemoveSelected", "Scroll2Selected"}));
}

struct EditCase {
  bool insert;
  bool cancel;
  QString code;  // what the dialog hands back
  QStringList calls;
};
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << (c.insert ? "insert " : "edit ") << (c.cancel ? "cancelled" : c.code.toStdString());
}

class EditFlows : public ShellAppTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFlows, TheModelGetsTheCodeUnlessCancelled) {
  const EditCase c = GetParam();
  Start();
  CommandLogHdl* hdl = UseCommandLog();
  testUi().dialogHandler = [&c](QDialog* d) {
    auto* dlg = qobject_cast<EditInsertWindow*>(d);
    // ASSERT cannot be used in a lambda that returns a value, so a failed cast is reported here
    // and the branch below guards the use of the pointer.
    EXPECT_NE(dlg, nullptr);
    if (dlg) {
      // The text is entered even when the dialog is then cancelled, so the empty list of calls
      // shows that a typed code is dropped.
      dlg->codeTxt()->setText(c.code);
      c.cancel ? dlg->cancelBtn_Action() : dlg->saveBtn_Action();
    }
    return int(c.cancel ? QDialog::Rejected : QDialog::Accepted);
  };
  window()->ActionHdl(c.insert ? Command::Insert : Command::Edit);
  EXPECT_EQ(hdl->calls, c.calls);
}

// Saved with XYZ123, an edit calls SetSelectedQR:XYZ123 and then Scroll2Selected. Saved with
// NEW42, an insert calls InsertQRThumbnail:NEW42 and then the same refresh. Cancelled, both leave
// the model alone although ABC was entered.
INSTANTIATE_TEST_SUITE_P(
    EditAndInsert, EditFlows,
    ::testing::Values(EditCase{false, true, "ABC", {}},
                      EditCase{false, false, "", {"SetSelectedQR:", "Scroll2Selected"}},
                      EditCase{false, false, "XYZ123", {"SetSelectedQR:XYZ123", "Scroll2Selected"}},
                      EditCase{true, true, "ABC", {}},
                      EditCase{true, false, "", {}},
                      EditCase{true, false, "NEW42", {"InsertQRThumbnail:NEW42", "Scroll2Selected"}}));

struct CardCase {
  const char* label;
  bool cancelled;
  bool failed;
  QString badNos;
  int galleries;
  // The texts of the expected message boxes, in the order shown.
  QStringList boxes;
  // Whether the flow gets as far as the save dialog.
  bool asksForFile;
};
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.label; }

class CardFlowWithServer : public ShellAppTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardFlowWithServer, MessagesComeInTheirOrderBeforeTheFileIsAskedFor) {
  const CardCase c = GetParam();
  Start();
  app->SetServerConfigured(true);
  testUi().dialogHandler = [&c](QDialog* d) {
    auto* dlg = qobject_cast<QrPdfWin*>(d);
    EXPECT_NE(dlg, nullptr);
    if (!dlg) return int(QDialog::Rejected);
    // With a server the dialog has no parent; the one used without a server belongs to the main
    // window.
    EXPECT_EQ(dlg->parentWidget(), nullptr);
    std::vector<GalRecPtr> gals;
    // Blank records will do, as only their number makes a difference to the expected messages.
    for (int i = 0; i < c.galleries; ++i) gals.push_back(std::make_shared<GalRec>());
    // Puts the result straight into the dialog in place of a request. One customer is given in
    // every case, so the cases differ by the flags, the numbers and the galleries.
    dlg->SetOutcome(c.cancelled, c.failed, c.badNos, {std::make_shared<CustRec>()}, std::move(gals));
    return int(QDialog::Accepted);
  };
  testUi().saveAnswers.push_back(QString());  // the save dialog, if asked, is cancelled
  window()->ActionHdl(Command::Print);
  EXPECT_EQ(testUi().texts(), c.boxes) << c.label;
  for (const ShownBox& b : testUi().boxes) EXPECT_TRUE(b.error) << c.label;
  // The save dialog takes the prepared answer, so an empty list afterwards means that the file was
  // asked for.
  EXPECT_EQ(testUi().saveAnswers.empty(), c.asksForFile) << c.label;
}

const QString kBad = PdfWords::ERR_BAD_CUSTNOS() + QStringLiteral("\n\n7, 9");

// Cancelling or failing comes before everything else: 7 and 9 are unknown there too, yet no box
// appears. With two galleries left, the unknown numbers are reported and the file is still asked
// for. With none left, that one message ends the flow and ERR_NO_GALS does not follow it.
INSTANTIATE_TEST_SUITE_P(
    Results, CardFlowWithServer,
    ::testing::Values(CardCase{"cancelled", true, false, "7, 9", 0, {}, false},
                      CardCase{"request failed", false, true, "7, 9", 0, {}, false},
                      CardCase{"some numbers unknown", false, false, "7, 9", 2, {kBad}, true},
                      CardCase{"all numbers unknown", false, false, "7, 9", 0, {kBad}, false},
                      CardCase{"no galleries", false, false, "", 0, {PdfWords::ERR_NO_GALS()}, false},
                      CardCase{"all found", false, false, "", 1, {}, true}));

TEST_F(ShellAppTest, CardFlowWithoutServerAsksForTheFileOnlyForCards) {
  Start();
  ASSERT_FALSE(app->ServerConfigured());
  for (int count : {0, 3}) {
    // A count of 0 leaves its prepared answer unused. Without clearing, the round with 3 would
    // start with two answers and have one left, as if no file had been asked for.
    testUi().saveAnswers.clear();
    testUi().saveAnswers.push_back(QString());
    testUi().dialogHandler = [count, this](QDialog* d) {
      auto* dlg = qobject_cast<QrPdfWin_WO*>(d);
      EXPECT_NE(dlg, nullptr);
      if (dlg) {
        EXPECT_EQ(dlg->parentWidget(), window());
        dlg->SetCount(count);
      }
      return int(QDialog::Accepted);
    };
    window()->ActionHdl(Command::Print);
    EXPECT_EQ(testUi().saveAnswers.empty(), count > 0) << count;
    // Without a server a count of 0 ends the flow silently, with neither a message nor a save
    // dialog.
    EXPECT_TRUE(testUi().boxes.empty());
  }
}

TEST_F(ShellAppTest, TheCardDialogsReportCancelledOnTheirOwn) {
  Start();
  QrPdfWin withServer;
  // The dialogs are not run; the button's action alone sets the outcome. One reports it through
  // Cancelled(), the other through a count of 0, which the flow takes as nothing to save.
  withServer.cancelBtn_Action();
  EXPECT_TRUE(withServer.Cancelled());
  QrPdfWin_WO withoutServer(window());
  withoutServer.cancelBtn_Action();
  EXPECT_EQ(withoutServer.Count(), 0);
}

}  // namespace

/*
 * Drives EditInsertWindow against a grid with one selected record and reads the outcome back
 * through Code(), Canceled() and result(). A dialog starts in edit mode, holding the selected
 * record's code; UseAsInsertDlg() is called before show() to switch it to insert mode, which
 * starts empty. The tests cover saving, cancelling, closing, keyboard focus and the scroll
 * position of the report.
 */
#include "validation/ui/editinsertwindow.h"
#include "grid/thumbfacts.h"

#include "support/grid_fixtures.h"
#include "support/label_fit.h"
#include "support/recording_seams.h"
#include "validation/ui/richtawprint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(CodeDialog, EditModeStartsWithTheSelectedCodeAndSavesTrimmed) {
  GridRig rig;
  rig.Add({"", "abc"});
  // Record 1 holds "abc" and record 0 an empty code, so a dialog that read the wrong record would
  // show "" and fail.
  rig.hdl->Records().SetSelected(1);
  EditInsertWindow dlg(EditSubjectOf(rig.hdl.get()));
  EXPECT_EQ(dlg.Code(), "abc");
  EXPECT_EQ(dlg.codeTxt()->text(), "abc");
  EXPECT_FALSE(dlg.Canceled());
  // Only the outer blanks go: the two leading spaces and the trailing space and tab are dropped,
  // the space inside "new code" stays.
  dlg.codeTxt()->setText("  new code \t");
  dlg.saveBtn_Action();
  EXPECT_EQ(dlg.Code(), "new code");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  EditInsertWindow blank(EditSubjectOf(rig.hdl.get()));
  blank.codeTxt()->setText("   ");
  blank.saveBtn_Action();  // an empty code is a valid edit
  EXPECT_EQ(blank.Code(), "");
  EXPECT_EQ(blank.result(), QDialog::Accepted);
}

TEST(CodeDialog, TypingGoesIntoTheCodeFieldAsSoonAsTheDialogOpens) {
  GridRig rig;
  rig.Add({"abc"});
  rig.hdl->Records().SetSelected(0);
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "edit");
    EditInsertWindow dlg(EditSubjectOf(rig.hdl.get()));
    if (insert) dlg.UseAsInsertDlg();
    dlg.show();
    // Keyboard focus needs an active window. Without it focusWidget() may be null, so both checks
    // are ASSERTs that stop before any key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_EQ(QApplication::focusWidget(), dlg.codeTxt());
    dlg.codeTxt()->selectAll();  // as a user would replace the code
    // Keys go to whichever widget has the focus, not to codeTxt() by name, so the text arrives
    // only if the focus is right.
    QTest::keyClicks(QApplication::focusWidget(), "K7");
    EXPECT_EQ(dlg.codeTxt()->text(), "K7");
  }
}

TEST(CodeDialog, InsertModeRefusesAnEmptyCodeAndCancelIsRecorded) {
  GridRig rig;
  rig.Add({"abc"});
  rig.hdl->Records().SetSelected(0);
  EditInsertWindow dlg(EditSubjectOf(rig.hdl.get()));
  dlg.UseAsInsertDlg();
  EXPECT_EQ(dlg.windowTitle(), "Insert QR-Code Image");
  EXPECT_TRUE(dlg.Code().isEmpty());
  EXPECT_TRUE(dlg.codeTxt()->text().isEmpty()) << "starts empty even with a selection";
  dlg.codeTxt()->setText("  ");
  dlg.saveBtn_Action();
  EXPECT_EQ(testUi().beeps, 1);
  // 0 is QDialog::Rejected and also the value before any accept, so the refused save left the
  // result untouched.
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_TRUE(dlg.Code().isEmpty());
  dlg.codeTxt()->setText("card9");
  dlg.saveBtn_Action();
  EXPECT_EQ(dlg.Code(), "card9");

  // This dialog stays in edit mode: the typed "zzz" is dropped and Code() still gives the selected
  // "abc".
  EditInsertWindow cancelled(EditSubjectOf(rig.hdl.get()));
  cancelled.codeTxt()->setText("zzz");
  cancelled.cancelBtn_Action();
  EXPECT_TRUE(cancelled.Canceled());
  EXPECT_EQ(cancelled.Code(), "abc");

  // Escape cancels; the window's close button closes without cancelling.
  struct Case {
    bool escape;
    bool wantCanceled;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    EditInsertWindow d(EditSubjectOf(rig.hdl.get()));
    d.show();
    if (c.escape) {
      // Sent straight to the dialog, so the case needs no active window, and handled before
      // sendEvent returns, so visibility can be checked at once.
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&d, &esc);
    } else {
      d.close();
    }
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Canceled(), c.wantCanceled) << c.escape;
    EXPECT_EQ(d.Code(), "abc");
  }
}

TEST(CodeDialog, TheReportOpensAtItsTopInBothModes) {
  GridRig rig;
  QStringList codes;
  for (int i = 1; i <= 40; ++i) codes << QStringLiteral("card%1").arg(i);
  rig.Add(codes);
  rig.hdl->Records().SetSelected(0);
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "edit");
    EditInsertWindow dlg(EditSubjectOf(rig.hdl.get()));
    if (insert) dlg.UseAsInsertDlg();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QTextEdit* area = dlg.richTA()->theTArea();
    // A report that fits has a scroll range of 0 and would sit at 0 wherever it was told to
    // scroll; the 40 codes make the next check meaningful.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the report must be longer than the area";
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // The point is in viewport coordinates, just inside the top left corner, so block 0 there
    // means the first paragraph is really in view.
    EXPECT_EQ(area->cursorForPosition(QPoint(4, 4)).blockNumber(), 0);
    EXPECT_TRUE(CutOffLabels(&dlg).isEmpty()) << CutOffLabels(&dlg).join(QStringLiteral("; ")).toStdString();
  }
}

}  // namespace

// The validation report, its styled text and its printing.

#include "grid/thumbfacts.h"
#include "validation/qrcodehdl.h"
#include "validation/ui/richtawprint.h"
#include "validation/ui/richtext.h"
#include "validation/ui/validateresultwindow.h"

#include "support/grid_fixtures.h"
#include "support/label_fit.h"
#include "support/pdf_readers.h"
#include "support/recording_seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A text that ends with a line feed gives one more, empty, element after the split, which is why
// the expected lists in these tests end with "".
QStringList Lines(const RichTAwPrint& r) { return r.theTArea()->toPlainText().split(QLatin1Char('\n')); }

// The character format at position pos of the area (the character after it).
QTextCharFormat FormatAt(const RichTAwPrint& r, int pos) {
  // QTextCursor::charFormat describes the character before the cursor, so the cursor has to stand
  // one place behind the character that is asked for.
  QTextCursor c(r.theTArea()->document());
  c.setPosition(pos + 1);
  return c.charFormat();
}

// The format of the first character of line n.
QTextCharFormat LineFormat(const RichTAwPrint& r, int n) {
  // Blocks count from 0, like the elements of Lines, so the same index serves for text and format.
  // The line must not be empty, or the cursor would land in the next one.
  return FormatAt(r, r.theTArea()->document()->findBlockByNumber(n).position());
}

// A grid whose codes were qualified against the records: customer Lake, no.
// 42, password "abc", group gallery 7, own gallery "own1" (g8, not in the images).
struct ReportRig {
  // The numbers in unreadCards are positions in codes, counted from 0. Without records the handler
  // stays empty, and qualifying then marks every code as unknown, as after a failed request.
  explicit ReportRig(const QStringList& codes, bool withRecords = true, const QList<int>& unreadCards = {}) {
    rig.Add(codes, unreadCards);
    QrCodeHdl& h = *rig.hdl->QrHandler();
    if (withRecords) {
      h.AddCustRec(GridCust(1, 42, "abc", "Lake"));
      h.AddGalRec(GridGal(10, 7, 1, ""));
      h.AddGalRec(GridGal(11, 8, 1, "own1"));
      h.AddGalRec(GridGal(12, 9, 1, ""));    // a second group gallery: not listed
      h.AddGalRec(GridGal(13, 5, 99, "x"));  // no such customer: listed nowhere
    }
    // Qualifying happens once, after the records are in. Records that a test adds later appear in
    // the report but no longer change the state of a card.
    rig.hdl->Records().SetAllFacts(QualifiedFacts(h, rig.hdl->Records().Thumbs()));
  }
  // Builds from the facts of the current thumbnails and replaces what the control showed before,
  // so one rig can be asked for both forms in turn.
  QStringList Build(bool withServer) {
    report.Show(rig.hdl->QrHandler()->BuildValidationReport(FactsOf(rig.hdl->Records().Thumbs()), withServer));
    return Lines(report);
  }
  GridRig rig;
  RichTAwPrint report;
};

TEST(ValidationReport, UnreadCardsStandUnderTheUnknownCodesByFileName) {
  // Only position 2 is an unread card; the other empty codes are photographs and are left out.
  // IMG_2.jpg precedes zzz because its card comes first in the grid. The local form below asks no
  // server, so zzz moves to the found codes and the unread card alone stands under the unknown
  // heading.
  ReportRig r({"abc", "", "", "zzz", ""}, true, {2});
  EXPECT_EQ(r.Build(true), (QStringList{"Unknown QR-codes:", "* IMG_2.jpg (card not read)", "* zzz", " ",
                                        "QR-codes known:", "Lake no. 42 - abc", "* abc - g7 GROUP IMAGES",
                                        "  own1 - g8", "", "(*) these QR codes are found in the images", ""}));
  EXPECT_EQ(r.Build(false), (QStringList{"Unknown QR-codes:", "* IMG_2.jpg (card not read)", " ",
                                         "Found QR codes:", "abc", "zzz", ""}));
}

TEST(ValidationReport, ServerFormListsUnknownCodesThenKnownCustomersWithMarks) {
  // The second zzz is not repeated, and ABC counts as the abc already found. Unknown codes keep
  // the order of the grid: zzz stands before qq, which sorting would turn round.
  ReportRig r({"abc", "", "zzz", "", "zzz", "ABC", "qq"});
  EXPECT_EQ(r.Build(true), (QStringList{"Unknown QR-codes:", "* zzz", "* qq", " ", "QR-codes known:",
                                        "Lake no. 42 - abc", "* abc - g7 GROUP IMAGES", "  own1 - g8", "",
                                        "(*) these QR codes are found in the images", ""}));
  EXPECT_EQ(r.report.headLabel()->text(), "Result of last Inspection");
  struct Case {
    int line;
    qreal size;
    bool bold;
    QColor colour;
  };
  for (const Case c : {Case{0, 14, true, Qt::black}, Case{1, 11, false, Qt::black},
                       Case{5, 14, true, Qt::black}, Case{6, 11, false, Qt::black},
                       Case{9, 9, false, Qt::black}}) {
    const QTextCharFormat f = LineFormat(r.report, c.line);
    EXPECT_EQ(f.fontPointSize(), c.size) << c.line;
    EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold) << c.line;
    EXPECT_EQ(f.foreground().color(), c.colour) << c.line;
  }

  // Everything known: no unknown heading, no spacer; the found own gallery is marked.
  ReportRig known({"abc", "OWN1"});
  EXPECT_EQ(known.Build(true), (QStringList{"QR-codes known:", "Lake no. 42 - abc", "* abc - g7 GROUP IMAGES",
                                            "* own1 - g8", "", "(*) these QR codes are found in the images", ""}));
}

TEST(ValidationReport, AfterAFailedRequestEveryCodeIsUnknownAndNothingKnown) {
  ReportRig r({"abc", "", "zzz"}, false);
  // With no records held the known section shrinks to its heading and the legend, but it does not
  // vanish.
  EXPECT_EQ(r.Build(true), (QStringList{"Unknown QR-codes:", "* abc", "* zzz", " ", "QR-codes known:", "",
                                        "(*) these QR codes are found in the images", ""}));
  // Before any validation (every code unchecked) only the known heading and the legend.
  GridRig fresh;
  // These cards were not qualified, and unchecked is not the same as unknown, so abc must not
  // appear under an unknown heading.
  fresh.Add({"abc"});
  RichTAwPrint report;
  report.Show(fresh.hdl->QrHandler()->BuildValidationReport(FactsOf(fresh.hdl->Records().Thumbs()), true));
  EXPECT_EQ(Lines(report), (QStringList{"QR-codes known:", "", "(*) these QR codes are found in the images", ""}));
}

TEST(ValidationReport, LocalFormListsDistinctCodesInNaturalOrder) {
  // Natural order compares the digits as numbers, so card2 precedes card10, where a plain text
  // comparison would put card10 first. CARD2 merges with card2, and the spelling met first is
  // shown.
  ReportRig r({"card10", "", "card2", "CARD2"}, false);
  EXPECT_EQ(r.Build(false), (QStringList{"Found QR codes:", "card2", "card10", ""}));
  EXPECT_EQ(r.report.headLabel()->text(), "Found QR codes");
  ReportRig none({"", ""}, false);
  EXPECT_EQ(none.Build(false), (QStringList{"Found QR codes:", ""}));
}

TEST(ValidationReport, WithoutThumbnailsOnlyAGreyNote) {
  for (const bool withServer : {true, false}) {
    // The records are loaded here, so the note depends on the missing thumbnails alone; known
    // customers must not be listed for an empty grid. The heading still follows the chosen form.
    ReportRig r({}, true);
    EXPECT_EQ(r.Build(withServer), (QStringList{"There is no inspection report available.", ""}));
    const QTextCharFormat f = LineFormat(r.report, 0);
    EXPECT_EQ(f.fontPointSize(), 11);
    EXPECT_EQ(f.foreground().color(), QColor(0x88, 0x88, 0x88));
    EXPECT_EQ(r.report.headLabel()->text(), withServer ? "Result of last Inspection" : "Found QR codes");
  }
}

TEST(ValidationReport, ServerTextsAreShownAsTheyAre) {
  ReportRig r({"<img src=x>"}, false);
  // Added after qualifying, so the card stays unknown and both server texts appear, one in each
  // section. This customer has no gallery at all and still gets its line.
  r.rig.hdl->QrHandler()->AddCustRec(GridCust(1, 42, "abc", "<b>x</b>"));
  const QStringList lines = r.Build(true);
  EXPECT_EQ(lines.value(1), "* <img src=x>");
  EXPECT_EQ(lines.value(4), "<b>x</b> no. 42 - abc");
  EXPECT_EQ(LineFormat(r.report, 4).fontPointSize(), 14);
  // Had the text been inserted as HTML, the code would have become an image element here; shown
  // literally, its angle bracket is escaped in the output.
  EXPECT_FALSE(r.report.theTArea()->toHtml().contains("<img")) << "no markup was read";
}

TEST(ReportWindow, ShowsTheModelsReportWithAnOkButton) {
  ReportRig r({"abc", "zzz"});
  ValidateResultWindow w(r.rig.hdl->BuildValidationReport());
  EXPECT_EQ(w.size(), QSize(360, 306));
  EXPECT_EQ(w.windowTitle(), "Result of last Inspection");
  EXPECT_EQ(w.richTA()->geometry(), QRect(20, 12, 320, 242));
  EXPECT_EQ(w.okBtn()->text(), "OK");
  EXPECT_TRUE(w.okBtn()->isDefault());
  // Without an application object no server counts as configured: the local form.
  EXPECT_EQ(Lines(*w.richTA()), (QStringList{"Found QR codes:", "abc", "zzz", ""}));
  EXPECT_TRUE(CutOffLabels(&w).isEmpty()) << CutOffLabels(&w).join(QStringLiteral("; ")).toStdString();
  w.show();
  // The handler is called directly, without a click, and has to close the dialog with Accepted.
  w.okBtn_Action();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A report longer than the area: forty unknown codes.
QStringList ManyCodes() {
  QStringList codes;
  for (int i = 1; i <= 40; ++i) codes << QStringLiteral("card%1").arg(i);
  return codes;
}

TEST(ReportWindow, OpensAtItsTopWithReturnOnOkAndTheTextStillEditable) {
  // Forty codes and the heading need far more than the 242 pixels of the area, so a report that
  // opened at its end would show a scroll value above 0.
  ReportRig r(ManyCodes(), false);
  for (const bool returnKey : {true, false}) {
    SCOPED_TRACE(returnKey ? "Return" : "click into the text");
    // Each pass needs a new window, since the Return pass closes the one it uses.
    ValidateResultWindow w(r.rig.hdl->BuildValidationReport());
    w.show();
    // QApplication::focusWidget gives a result only for the active window, so the focus checks
    // below would fail if they ran before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTextEdit* area = w.richTA()->theTArea();
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the report must be longer than the area";
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // The scroll value alone could be 0 for a wrong text, so the block under the top left corner
    // is checked too.
    EXPECT_EQ(area->cursorForPosition(QPoint(4, 4)).blockNumber(), 0) << "the heading is the top line";
    EXPECT_EQ(QApplication::focusWidget(), w.okBtn());
    if (returnKey) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      EXPECT_FALSE(w.isVisible());
      EXPECT_EQ(w.result(), QDialog::Accepted);
    } else {
      // A text edit takes mouse events through its viewport but key events itself, hence the two
      // different targets.
      QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
      EXPECT_EQ(QApplication::focusWidget(), area);
      const QString before = area->toPlainText();
      QTest::keyClicks(area, QStringLiteral("xy"));
      EXPECT_NE(area->toPlainText(), before);
      EXPECT_TRUE(w.isVisible());
    }
  }
}

TEST(ReportControl, AReportBuiltAgainStartsAtItsTop) {
  ReportRig r(ManyCodes(), false);
  RichTAwPrint& report = r.report;
  report.resize(320, 242);
  report.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
  // The first round ends scrolled to the bottom, so the second one fails if a rebuild leaves the
  // bar or the cursor where it was.
  for (int round = 0; round < 2; ++round) {
    r.Build(false);
    // Scrolling that the control leaves to the event loop has to run before the bar is read, or a
    // late jump to the end would go unnoticed.
    QCoreApplication::processEvents();
    QScrollBar* bar = report.theTArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0) << round;
    EXPECT_EQ(report.theTArea()->textCursor().position(), 0) << round;
    bar->setValue(bar->maximum());  // the user scrolled down before the rebuild
  }
}

TEST(ReportControl, HeadingButtonAndAreaFollowTheControlsWidth) {
  RichTAwPrint r;
  EXPECT_EQ(r.headLabel()->text(), "Result of last Inspection");
  EXPECT_EQ(r.printBtn()->text(), "print");
  EXPECT_TRUE(r.theTArea()->toPlainText().isEmpty());
  r.show();
  // The area begins 26 pixels down and takes the rest of the height: 250 - 26 = 224 here, and 242
  // - 26 = 216 after the resize.
  EXPECT_EQ(r.theTArea()->geometry(), QRect(0, 26, 340, 224));
  r.resize(320, 242);
  EXPECT_EQ(r.theTArea()->geometry(), QRect(0, 26, 320, 216));
  // The button keeps its width of 110 and stays at the right edge: 320 - 110 = 210.
  EXPECT_EQ(r.printBtn()->geometry(), QRect(210, 0, 110, 20));
  EXPECT_EQ(r.headLabel()->geometry(), QRect(0, 0, 214, 20));
  r.Init(false);
  EXPECT_EQ(r.headLabel()->text(), "Found QR codes");
  r.AddText("one\n", "head");
  // Init has to drop the runs along with the text. A run left over would carry its old start and
  // style the wrong characters of the next report.
  r.Init(true);
  EXPECT_EQ(r.headLabel()->text(), "Result of last Inspection");
  EXPECT_TRUE(r.theTArea()->toPlainText().isEmpty()) << "a new report starts at the top";
  EXPECT_TRUE(r.richText().Runs().empty());
}

TEST(StyledText, RunsKeepTheirPlaceBeyondAsciiAndOutsideTheBmp) {
  QTextEdit area;
  RichText rt;
  rt.Init(&area);
  rt.AddText(QString::fromUtf8("Müller\n"), "head");
  rt.AddText(QString::fromUtf8("\U0001F600x\n"), "normal");
  rt.AddText(QString(), "gray");  // empty: styles nothing, the next run starts here
  rt.AddText("end\n", "small");
  ASSERT_EQ(rt.Runs().size(), 4u);
  // Starts count UTF-16 units, as QTextCursor does. "Müller" and its line feed make 7, although
  // the umlaut takes two bytes in UTF-8. The emoji is a surrogate pair, so the second text adds 2
  // + 1 + 1 = 4 and the next run starts at 11.
  EXPECT_EQ(rt.Runs()[1].st, 7);
  EXPECT_EQ(rt.Runs()[2].st, 11);
  EXPECT_EQ(rt.Runs()[2].sz, 0);
  EXPECT_EQ(rt.Runs()[3].st, 11);
  rt.ApplyMyRuns();
  auto at = [&area](int pos) {
    QTextCursor c(area.document());
    c.setPosition(pos + 1);
    return c.charFormat();
  };
  EXPECT_EQ(at(5).fontPointSize(), 14);  // "r" of Müller
  EXPECT_TRUE(at(5).fontWeight() == QFont::Bold);
  // Positions 7 and 8 are the two halves of the emoji, so x sits at 9. Counting the emoji as one
  // would shift this run and the following one by a place.
  EXPECT_EQ(at(9).fontPointSize(), 11);  // "x" after the emoji
  EXPECT_FALSE(at(9).fontWeight() == QFont::Bold);
  EXPECT_EQ(at(11).fontPointSize(), 9);  // "e" of end

  rt.Init(&area);
  EXPECT_TRUE(area.toPlainText().isEmpty());
  EXPECT_TRUE(rt.Runs().empty());
  // The start must be 0 again; a position carried over from the first text would begin at 15.
  rt.AddText("again", "head");
  EXPECT_EQ(rt.Runs()[0].st, 0);
}

TEST(StyledText, StyleNamesCompareWithoutCaseAndAnyOtherNameIsNormal) {
  struct Case {
    const char* style;
    qreal size;
    bool bold;
    QColor colour;
  };
  // Names are compared whole and untrimmed, so "head " with its trailing blank falls back to
  // normal. Subhead looks the same as head.
  const Case cases[] = {
      {"head", 14, true, Qt::black},   {"HEAD", 14, true, Qt::black},  {"Subhead", 14, true, Qt::black},
      {"gray", 11, false, QColor(0x88, 0x88, 0x88)}, {"small", 9, false, Qt::black},
      {"normal", 11, false, Qt::black}, {"", 11, false, Qt::black},  {"head ", 11, false, Qt::black},
  };
  for (const Case& c : cases) {
    QTextEdit area;
    RichText rt;
    rt.Init(&area);
    rt.AddText("text", c.style);
    rt.ApplyMyRuns();
    QTextCursor cur(area.document());
    cur.setPosition(1);
    const QTextCharFormat f = cur.charFormat();
    EXPECT_EQ(f.fontPointSize(), c.size) << c.style;
    EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold) << c.style;
    EXPECT_EQ(f.foreground().color(), c.colour) << c.style;
  }
}

TEST(StyledText, FontNamesAreFoundWithoutRegardToCase) {
  RichText rt;
  // The upper-case lookup needs a real name, so the first installed family is used and no
  // particular font is required on the machine.
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_TRUE(rt.FontAvailable(families.first().toUpper()));
  EXPECT_FALSE(rt.FontAvailable("No Such Font 7x"));
  // Courier when a family of that very name is installed, in any case; the
  // system font otherwise, also beside a family that only begins so.
  struct Case {
    QStringList families;
    const char* font;
  };
  // The whole family name has to match: "Courier New" does not count. The answer is spelled
  // "Courier" even where the list holds "courier".
  const Case cases[] = {
      {{"DejaVu Sans", "Courier"}, "Courier"},
      {{"courier", "Liberation Mono"}, "Courier"},
      {{"DejaVu Sans", "Courier New", "Courier 10 Pitch"}, "System"},
      {{}, "System"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RichText::ChooseFont(c.families), c.font) << c.families.join(',').toStdString();
}

// Pages and text of a PDF, read with the poppler tools.
struct PdfFacts {
  int pages = -1;
  QString text;
};
PdfFacts ReadPdf(const QString& path) {
  PdfFacts out;
  out.pages = PdfPageCount(path);
  // With -layout pdftotext keeps the lines as they stand on the page, and the last "-" sends the
  // text to standard output instead of a file.
  out.text = QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
  return out;
}

TEST(ReportPrinting, OneBlockIsOnePageAndThreeBlocksAreThreePages) {
  QTemporaryDir dir;
  struct Case {
    int lines;
    int pages;
  };
  // Three pages for 140 lines mean that a page takes about 47 to 69 of them, so a change of
  // margins or font size can shift this count.
  for (const Case c : {Case{5, 1}, Case{140, 3}}) {
    RichTAwPrint r;
    r.Init(true);
    for (int i = 1; i <= c.lines; ++i) r.AddText(QStringLiteral("line %1\n").arg(i), i == 1 ? "head" : "normal");
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("report%1.pdf").arg(c.lines));
    // The answer has to be queued before the button's action runs, since the action asks for its
    // print target at once.
    testUi().printAnswers.push_back(pdf);
    EXPECT_TRUE(r.printBtn_Action());
    EXPECT_TRUE(testUi().boxes.empty());
    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(facts.pages, c.pages) << c.lines;
    // Every line once, in order: nothing lost or repeated across the pages.
    int from = 0;
    for (int i = 1; i <= c.lines; ++i) {
      const QString want = QStringLiteral("line %1").arg(i);
      const int at = int(facts.text.indexOf(QRegularExpression(QRegularExpression::escape(want) + "(?!\\d)"), from));
      ASSERT_GE(at, 0) << want.toStdString();
      from = at + int(want.size());
      // Looks for the same line once more behind its hit, which catches a line printed again at
      // the top of the next page.
      EXPECT_LT(facts.text.indexOf(QRegularExpression(QRegularExpression::escape(want) + "(?!\\d)"), from), 0)
          << want.toStdString() << " twice";
    }
  }
}

TEST(ReportPrinting, ACancelledDialogPrintsNothingAndAFailureIsReported) {
  RichTAwPrint r;
  r.Init(true);
  r.AddText("line\n", "normal");
  // Giving up the dialog counts as success, so callers can take false as a real failure that has
  // already been reported.
  EXPECT_TRUE(r.printBtn_Action());  // no answer: cancelled
  EXPECT_EQ(testUi().printDialogs, 1);
  EXPECT_TRUE(testUi().boxes.empty());

  // The folder does not exist, so the PDF cannot be written. The box has to name the path, which
  // tells the user what went wrong where.
  testUi().printAnswers.push_back("/nonexistent-folder-7f3a/report.pdf");
  EXPECT_FALSE(r.printBtn_Action());
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_TRUE(testUi().boxes[0].text.contains("/nonexistent-folder-7f3a/report.pdf"));
}

}  // namespace

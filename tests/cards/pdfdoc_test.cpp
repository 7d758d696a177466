// The Qt-based PDF document: where text lands relative to the point it is
// given, fonts, true-to-size pages, and the file only replaced on success.

#include "cards_fixture.h"

#include "cards/pdfprimitives.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

namespace {

// Vertical values grow downwards, so yMin is the upper edge of the word and yMax the lower one.
struct Box {
  QString word;
  double xMin, yMin, xMax, yMax;  // points from the top-left corner
};

// Runs pdftotext with "-" as its output, so the XHTML arrives on stdout and no second file is left
// beside the PDF. Output that matches nothing gives an empty vector, which the tests notice when
// Find returns null.
std::vector<Box> WordBoxes(const QString& pdf) {
  const QString html =
      QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
  // The order of the groups is fixed by the tool's attributes: 1 to 4 are the edges, 5 the word.
  // Being static, the pattern is compiled once for all calls.
  static const QRegularExpression re(QStringLiteral(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  std::vector<Box> out;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                   m.captured(4).toDouble()});
  }
  return out;
}

// The result points into the vector passed in, so that vector must outlive it and stay unchanged.
// Where a word occurs twice the first one wins, so the tests draw words that differ.
const Box* Find(const std::vector<Box>& boxes, const QString& word) {
  for (const Box& b : boxes)
    if (b.word == word) return &b;
  return nullptr;
}

// The writers' page set-up on a real document.
class Page : public PdfPrimitives {
public:
  bool open(const QString& file) { return OpenDocument(file); }
  // Ownership stays with mPdf; the pointer serves only while the page holds that document.
  PdfDoc* doc() const { return mPdf.get(); }
};

class PdfDocTest : public CardsTest {};

// Draws in centimetres, then measures the finished file in points, so the whole way from the page
// calls to the rendered text is checked. The boxes are read only after EndPDF, since the file is
// not in place before that.
TEST_F(PdfDocTest, TextPointsAreTheBaselineAndTheBoxTop) {
  const QString pdf = path(QStringLiteral("points.pdf"));
  Page page;
  ASSERT_TRUE(page.open(pdf));
  ASSERT_TRUE(page.StartNewPage());
  EXPECT_NEAR(page.PageW(), 21.0, 1e-9);
  EXPECT_NEAR(page.PageH(), 29.7, 1e-9);
  // 1 cm font, text at x 3 cm with its baseline 10 cm below the top.
  ASSERT_TRUE(page.DrawString(QStringLiteral("HXH"), 3.0, 10.0, 1.0, false));
  // A box whose top lies 15 cm below the top, wrapped to 2.5 cm, lines 2 cm apart.
  ASSERT_TRUE(page.DrawAlignedString(QStringLiteral("Wrapped MMMM NNNN"), 3.0, 15.0, 2.5, 0.5, 2.0, false, 0));
  ASSERT_TRUE(page.EndCurrPage());
  ASSERT_TRUE(page.EndPDF());

  // One centimetre is 72 / 2.54 = 28.35 points, so x at 3 cm is expected near 85.0 and the
  // baseline at 10 cm near 283.5.
  const double pt = 72.0 / 2.54;
  const auto boxes = WordBoxes(pdf);
  const Box* h = Find(boxes, QStringLiteral("HXH"));
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->xMin, 3.0 * pt, 0.5);
  // The baseline lies between the word's top and bottom, the descent below it.
  EXPECT_LT(h->yMin, 10.0 * pt);
  EXPECT_GT(h->yMax, 10.0 * pt);
  // With a 1 cm font the part below the baseline must stay under 0.35 cm and the part above it
  // must exceed 0.6 cm. Text hung by its top or stood on its bottom edge would break one of these
  // limits.
  EXPECT_LT(h->yMax - 10.0 * pt, 0.35 * pt);
  EXPECT_GT(10.0 * pt - h->yMin, 0.6 * pt);

  const Box* first = Find(boxes, QStringLiteral("Wrapped"));
  const Box* second = Find(boxes, QStringLiteral("MMMM"));
  const Box* third = Find(boxes, QStringLiteral("NNNN"));
  // Checked together before the first dereference; a missing word ends the test here instead of
  // crashing it.
  ASSERT_TRUE(first && second && third);
  // The box's top is the top of its first line.
  EXPECT_NEAR(first->yMin, 15.0 * pt, 0.12 * pt);
  EXPECT_NEAR(first->xMin, 3.0 * pt, 0.5);
  // Wrapped within 2.5 cm, one line per word, 2 cm apart.
  EXPECT_NEAR(second->yMin - first->yMin, 2.0 * pt, 0.5);
  // The line tops are thus expected near 425.2, 481.9 and 538.6 points: 15, 17 and 19 cm.
  EXPECT_NEAR(third->yMin - second->yMin, 2.0 * pt, 0.5);
  // The right limit is the left edge plus the box width, 3.0 + 2.5 = 5.5 cm.
  EXPECT_LT(first->xMax, 5.5 * pt);
}

TEST_F(PdfDocTest, PagesAreA4WithEmbeddedHelveticaAndReadableText) {
  const QString pdf = path(QStringLiteral("fonts.pdf"));
  Page page;
  ASSERT_TRUE(page.open(pdf));
  ASSERT_TRUE(page.StartNewPage());
  // Umlauts and the euro sign exist in Windows-1252 but the Omega does not, so one string shows
  // both what survives and what is replaced.
  ASSERT_TRUE(page.DrawString(QStringLiteral("Grüße €5 Ωmega"), 2, 3, 0.5, true));
  ASSERT_TRUE(page.DrawAlignedString(QStringLiteral("Customer\u2019s Ωmega"), 1, 5, 19, 0.5, 0.6, false, 1));
  ASSERT_TRUE(page.EndCurrPage());
  ASSERT_TRUE(page.EndPDF());

  EXPECT_TRUE(QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf})).contains(QStringLiteral("(A4)")));
  const QString fonts = PdfFonts(pdf);
  // NimbusSans is the free font with the metrics of Helvetica, and the name under which the
  // embedded one is listed.
  EXPECT_TRUE(fonts.contains(QStringLiteral("NimbusSans"))) << fonts.toStdString();
  // Every font listed is embedded ("emb" column yes).
  for (const QString& line : fonts.split(QChar(u'\n')).mid(2)) {
    // The first two lines of the listing are the column heads and the dashes, skipped by mid(2);
    // the final line break leaves an empty piece, skipped here.
    if (line.trimmed().isEmpty()) continue;
    EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
  }
  const QString text = PdfText(pdf, 1);
  // One-line text goes through Windows-1252: what it cannot hold becomes "?".
  EXPECT_TRUE(text.contains(QStringLiteral("Grüße €5 ?mega"))) << text.toStdString();
  // Box text is Unicode.
  EXPECT_TRUE(text.contains(QStringLiteral("Customer\u2019s Ωmega"))) << text.toStdString();
}

TEST_F(PdfDocTest, AnUnfinishedDocumentLeavesTheEarlierFileAlone) {
  const QString pdf = path(QStringLiteral("keep.pdf"));
  {
    // The inner scope closes this file, and so flushes it, before the page opens the same path.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
  }
  {
    // Neither EndCurrPage nor EndPDF is called, so the destructor at the end of the scope has to
    // discard the half-written document.
    Page page;
    ASSERT_TRUE(page.open(pdf));
    ASSERT_TRUE(page.StartNewPage());
    ASSERT_TRUE(page.DrawString(QStringLiteral("half"), 2, 3, 0.5, false));
  }  // dropped without closing, as a failed run does
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("earlier"));
  // The directory must hold the one old file and nothing else, which also rules out a leftover
  // temporary file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.pdf")});
  EXPECT_TRUE(testLauncher().opened.isEmpty());
}

TEST_F(PdfDocTest, ClosingReplacesTheFileAndOpensIt) {
  // A shell would split this name at the blanks and the semicolon and expand $(x). The launcher
  // must still receive the path exactly as given.
  const QString pdf = path(QStringLiteral("name with blank; $(x).pdf"));
  Page page;
  ASSERT_TRUE(page.open(pdf));
  ASSERT_TRUE(page.StartNewPage());
  ASSERT_TRUE(page.EndCurrPage());
  ASSERT_TRUE(page.EndPDF());
  EXPECT_EQ(PdfPageCount(pdf), 1);
  ASSERT_EQ(testLauncher().opened.size(), 1);
  EXPECT_EQ(testLauncher().opened[0], pdf);
}

TEST_F(PdfDocTest, ErrorReportsShowTheBoxWarningsGoBy) {
  RecordingPdf doc(std::make_shared<PdfLog>());
  // The warning flag is tested as a bit, so it counts even with other bits set beside it. The
  // result 0 lets the work go on, -1 stops it.
  EXPECT_EQ(doc.Event_Error(11, QStringLiteral("Out of range"), kPdfErrWarning | 4), 0);
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_EQ(doc.Event_Error(11, QStringLiteral("Out of range"), 4), -1);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_EQ(testUi().boxes[0].text,
            QStringLiteral("An error occurred while processing the PDF.") + DEOL() + QStringLiteral("11: Out of range"));
}

TEST_F(PdfDocTest, EveryTableFailureIsReportedThroughTheDocument) {
  // A failing table step stops the card; without a report the run would end
  // with no word to the user.
  std::unique_ptr<PdfDoc> doc = NewPdfDoc();
  ASSERT_TRUE(doc->CreateNewPDF(path(QStringLiteral("table.pdf"))));
  ASSERT_TRUE(doc->Append());
  std::unique_ptr<PdfTable> table = doc->CreateTable(1, 1, 5.0, 1.0);
  ASSERT_TRUE(table);
  const QString box = QStringLiteral("An error occurred while processing the PDF.") + DEOL() + QStringLiteral("7: ");
  // The steps share one table and depend on their order: the first two need it without a row, the
  // third adds the only row it has room for, and the last closes the page before drawing. The
  // lambdas capture by reference and run only in the loop below.
  const struct {
    const char* step;
    std::function<bool()> run;  // true when the step succeeded
    const char* message;        // of the report, or none when it succeeds
  } steps[] = {
      {"text before the row", [&] { return table->SetCellText(0, 0, 0, 2, QStringLiteral("x")); },
       "The table has no row 0."},
      {"draw before the row", [&] { return table->DrawTable(1, 2, 0); }, "The table has no row to draw."},
      {"the row", [&] { return table->AddRow(-1.0) == 0; }, nullptr},
      {"a second row", [&] { return table->AddRow(-1.0) >= 0; }, "The table has its row already."},
      {"no font size", [&] { return table->SetFontSize(0, 0, 0.0); }, "Invalid font size for the table."},
      {"a row it lacks", [&] { return table->SetCellPadding(3, 0, 0.1, 0.1, 0.1, 0.1); }, "The table has no row 3."},
      {"colours of it", [&] { return table->SetBackColorValue(2, 0, 0, 0); }, "The table has no row 2."},
      {"no font", [&] { return table->SetFont(-1, -1, QString(), 0, true, kPdfCodePageUnicode); },
       "Invalid font for the table."},
      {"its text", [&] { return table->SetCellText(0, 0, 0, 2, QStringLiteral("Title")); }, nullptr},
      {"drawn", [&] { return table->DrawTable(1, 2, 0); }, nullptr},
      {"drawn after the page", [&] { return doc->EndPage() && table->DrawTable(1, 2, 0); }, "No open page."},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // Cleared for each step, so the one-element list expected below means exactly one box from
    // this step alone.
    testUi().clear();
    EXPECT_EQ(s.run(), s.message == nullptr);
    if (s.message)
      EXPECT_EQ(testUi().texts(), QStringList{box + QString::fromLatin1(s.message)});
    else
      EXPECT_TRUE(testUi().boxes.empty());
  }
}

TEST_F(PdfDocTest, AnUncreatableFileShowsOneBoxAndLeavesNothing) {
  const QString pdf = path(QStringLiteral("missing/sub/cards.pdf"));
  Page page;
  EXPECT_FALSE(page.open(pdf));
  // The message names the file without its directories, and the failure is reported once, not
  // again by each caller.
  EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("An error occurred while processing the PDF.") + DEOL() +
                                          QStringLiteral("(Can't open file: cards.pdf)")});
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PdfDocTest, ARunWithAnErrorSinkHandsItTheErrorsOfItsDocumentsAndShowsNoBox) {
  QStringList seen;
  Page page;
  // Set before the first open, because a failure to create the file must reach the sink too. The
  // list is declared ahead of the page and so outlives the lambda that refers to it.
  page.SetErrorSink([&seen](const QString& text) { seen << text; });
  EXPECT_FALSE(page.open(path(QStringLiteral("missing/sub/cards.pdf"))));
  ASSERT_TRUE(page.open(path(QStringLiteral("cards.pdf"))));
  EXPECT_EQ(page.doc()->Event_Error(11, QStringLiteral("Out of range"), kPdfErrWarning), 0);
  EXPECT_EQ(page.doc()->Event_Error(11, QStringLiteral("Out of range"), 4), -1);
  EXPECT_TRUE(testUi().boxes.empty());
  const QString head = QStringLiteral("An error occurred while processing the PDF.") + DEOL();
  // Two entries from three reports: the failed open and the error, while the warning is passed
  // over. The sink also stayed in force for the second document.
  EXPECT_EQ(seen, (QStringList{head + QStringLiteral("(Can't open file: cards.pdf)"),
                               head + QStringLiteral("11: Out of range")}));
}

}  // namespace

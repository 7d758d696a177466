// Whole card runs: the save dialog, the code list, the cards in their order,
// real PDFs read back with poppler and the QR reader, and failed runs.

#include "cards_fixture.h"

#include "imaging/imageprocessing.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/seams.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace {

// Queues answers for the save dialog and gives the expected date. Tests that declare a RecordPdfs
// check the recorded drawing operations; the others check the finished file on disk.
class CardRunTest : public CardsTest {
protected:
  // Must be called before CreateAll, once for each run that gets as far as the dialog. The
  // returned path is where the finished PDF is then looked for.
  QString answerSave(const QString& name) {
    const QString file = path(name);
    testUi().saveAnswers.push_back(file);
    return file;
  }
  static QString today() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }
};

// The dark pixels' bounding box of pic within the area (cm from the top left), in cm.
QRectF DarkBox(const QImage& pic, int dpi, const QRectF& area) {
  // Pixels per cm: 100 dpi gives 39.37. The area is turned into pixels with it and the result back
  // into cm, still measured from the top left of the whole picture, not of the area.
  const double px = dpi / 2.54;
  const QRect r = QRectF(area.x() * px, area.y() * px, area.width() * px, area.height() * px).toRect();
  // The limits start inverted, so the first dark pixel sets all four; rr still at -1 after the
  // loops means that no dark pixel was found, and the result is an empty rectangle.
  int l = INT_MAX, t = INT_MAX, rr = -1, b = -1;
  // Both loops include their end, because QRect::bottom() and right() name the last row and column
  // inside the rectangle. The area has to lie within the picture, since pixel() needs valid
  // coordinates.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(pic.pixel(x, y)) < 100) l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
  if (rr < 0) return {};
  // One is added to the last dark row and column to reach their far edge: a single dark pixel
  // gives a box one pixel wide, not an empty one.
  return QRectF(l / px, t / px, (rr + 1 - l) / px, (b + 1 - t) / px);
}

TEST_F(CardRunTest, A4WithoutServerListsTheCodesThenOneCardEach) {
  const QString pdf = answerSave(QStringLiteral("QR-Codes.pdf"));
  TestWriter<PdfA4Hdl> w;
  // Out of order on purpose. A plain string sort would put KX100AAAA first, as the digit 0 sorts
  // before the letter A; natural order compares the numbers, so 9 comes before 10 and 100.
  w.codes = {QStringLiteral("KX10AAAAA"), QStringLiteral("KX9AAAAAA"), QStringLiteral("KX100AAAA")};
  w.CreateAll(3, true, false);
  // The texts of the message boxes are added to the failure output, so a run that stopped with an
  // error says why.
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QChar(u'\n')).toStdString();
  // One list page and three cards. The checks below address pages 2 to 4, so the test ends here if
  // the count differs.
  ASSERT_EQ(PdfPageCount(pdf), 4);
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), pdf);
  ASSERT_EQ(testLauncher().opened.size(), 1);
  EXPECT_EQ(testLauncher().opened[0], pdf);

  const QStringList sorted = {QStringLiteral("KX9AAAAAA"), QStringLiteral("KX10AAAAA"), QStringLiteral("KX100AAAA")};
  const QStringList list = PdfText(pdf, 1).split(QChar(u'\n'), Qt::SkipEmptyParts);
  // Guards the indexes below: the headline at 0 and the three codes at 1 to 3.
  ASSERT_GE(list.size(), 4);
  EXPECT_EQ(list[0].trimmed(), QStringLiteral("3 QR codes created on ") + today() + QStringLiteral(", Page 1/1"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i + 1].trimmed(), sorted[i]);

  ImageProcessing proc;
  // One picture serves to measure the margin for all three cards, because the codes have the same
  // length and kind of characters and so give symbols of the same size.
  const QImage qrPic = proc.GenQRImage(sorted[0]);
  ASSERT_FALSE(qrPic.isNull());
  // The picture's own white margin, as a share of its width.
  const QRectF symbolInPic = DarkBox(qrPic, 254, QRectF(0, 0, qrPic.width() / 100.0, qrPic.height() / 100.0));
  // At 254 dpi one cm is 100 pixels. For a picture 230 pixels wide, taken as 2.3 cm, a symbol
  // starting at pixel 10 gives 0.1 / 2.3 = 0.043.
  const double margin = symbolInPic.x() / (qrPic.width() / 100.0);

  for (int page = 2; page <= 4; ++page) {
    SCOPED_TRACE(page);
    const QString code = sorted[page - 2];
    const QString text = PdfText(pdf, page);
    EXPECT_TRUE(text.contains(QStringLiteral("Schulfotografie 2015")));  // the event from "print_event"
    EXPECT_TRUE(text.contains(QStringLiteral("Password")));
    EXPECT_TRUE(text.contains(code));
    EXPECT_FALSE(text.contains(QStringLiteral("Gallery:")));
    const QImage raster = PdfPage(pdf, page, 100);
    ASSERT_FALSE(raster.isNull());
    // The search area reaches from 3.5 to 17.5 cm across and from 15.0 to 28.3 cm down, which
    // leaves some room around the picture at 4.46 to 16.96 and 15.5 to 28.0.
    EXPECT_EQ(ReadQr(raster, 100, 3.5, 15.0, 14.0, 13.3), code);
    // The 12.5 cm picture: left edge 5 - 12.5/23, lower edge 28 cm.
    const QRectF dark = DarkBox(raster, 100, QRectF(3.5, 15.0, 14.0, 13.2));
    const double left = 5.0 - 12.5 / 23, top = 28.0 - 12.5;
    // The dark symbol lies inside the picture by the margin on all four sides. With a margin of
    // 1/23 it would start at exactly 5.0 cm. The tolerance of 0.05 cm is about two pixels at 100
    // dpi.
    EXPECT_NEAR(dark.left(), left + margin * 12.5, 0.05);
    EXPECT_NEAR(dark.top(), top + margin * 12.5, 0.05);
    EXPECT_NEAR(dark.right(), left + 12.5 - margin * 12.5, 0.05);
    EXPECT_NEAR(dark.bottom(), 28.0 - margin * 12.5, 0.05);
  }
  const QString fonts = PdfFonts(pdf);
  // Checked with contains, because an embedded subset of a font carries a tag before its name.
  EXPECT_TRUE(fonts.contains(QStringLiteral("NimbusSans-Bold")));
}

// On A4 two list pages and 26 cards make 28 pages. Business cards need one list page and three
// sheets of 10, 10 and 6, so 4 pages.
TEST_F(CardRunTest, TwentySixCodesGiveTwoListPagesForA4AndOneForBusinessCards) {
  const struct {
    bool business;
    int pages;
    QStringList headlines;
  } cases[] = {
      {false, 28, {QStringLiteral("Page 1/2"), QStringLiteral("Page 2/2")}},
      {true, 4, {QStringLiteral("Page 1/1")}},
  };
  for (const auto& c : cases) {
    const QString pdf = answerSave(c.business ? QStringLiteral("bc.pdf") : QStringLiteral("a4.pdf"));
    std::unique_ptr<PdfHdlBase> w;
    if (c.business) w = std::make_unique<TestWriter<PdfBcHdl>>();
    else w = std::make_unique<TestWriter<PdfA4Hdl>>();
    w->CreateAll(26, false, true);
    ASSERT_EQ(PdfPageCount(pdf), c.pages);
    int listed = 0;
    // The number of headlines is the number of list pages, so the card pages after them are not
    // read.
    for (int p = 1; p <= int(c.headlines.size()); ++p) {
      QStringList lines;
      for (const QString& l : PdfText(pdf, p).split(QChar(u'\n')))
        if (!l.trimmed().isEmpty()) lines << l;  // pdftotext ends a page with a form feed
      EXPECT_TRUE(lines[0].trimmed().startsWith(QStringLiteral("26 QR codes created on ")));
      EXPECT_TRUE(lines[0].trimmed().endsWith(c.headlines[p - 1])) << lines[0].toStdString();
      // The headline is not a code. The sum over the list pages must come to 26, so a code dropped
      // or listed twice at the page break shows up here.
      listed += int(lines.size()) - 1;
    }
    EXPECT_EQ(listed, 26);
  }
}

TEST_F(CardRunTest, TwentyFiveBusinessCardsScanToTheirCodes) {
  setPref("print_bc_shop", QStringLiteral("Online-Shop:\n%s"));
  setPref("galvora_url", QStringLiteral("photos.example"));
  const QString pdf = answerSave(QStringLiteral("bc25.pdf"));
  TestWriter<PdfBcHdl> w;
  w.CreateAll(25, true, false);
  ASSERT_TRUE(testUi().boxes.empty());
  ASSERT_EQ(PdfPageCount(pdf), 4);
  // The list page has no pictures; the sheets hold ten codes each until the last one takes the
  // remaining five.
  EXPECT_EQ(PdfImagesPerPage(pdf), (std::vector<int>{0, 10, 10, 5}));
  QStringList codes;
  for (int i = 1; i <= 25; ++i) codes << QStringLiteral("C%1").arg(i);
  // The generator gives C1 to C25 in counting order, and the cards are expected in the order of
  // the natural sorter, so the expected list goes through the same sorter.
  natsorter().sort(codes);
  for (int page = 2; page <= 4; ++page) {
    const QImage raster = PdfPage(pdf, page, 150);
    const QString text = PdfText(pdf, page);
    EXPECT_TRUE(text.contains(QStringLiteral("photos.example")));
    // Ends at the 25th card: page 4 starts with index 20 and has places 0 to 4.
    for (int place = 0; place < 10 && (page - 2) * 10 + place < 25; ++place) {
      // Even places are in the left column, odd ones in the right, and the integer division gives
      // the row. Place 5 is at x 11.0 and y 1.0 + 5.5 * 2 = 12.0.
      const double x = place % 2 == 0 ? 1.5 : 11.0, y = 1.0 + 5.5 * (place / 2);
      // The code's square: 3.8 cm, its lower edge 0.165 cm above the card's.
      EXPECT_EQ(ReadQr(raster, 150, x, y + 1.3, 4.3, 4.2), codes[(page - 2) * 10 + place]) << page << "/" << place;
    }
  }
}

TEST_F(CardRunTest, ServerCardsGroupGalleriesFirstCustomerByCustomer) {
  RecordPdfs rec;
  answerSave(QStringLiteral("s.pdf"));
  TestWriter<PdfA4Hdl> w;
  w.SetServerConfigured(true);
  w.SetPrintOnlyCodes(true);
  // An empty gallery password marks a group gallery. Customer 1 has g7 as group gallery, then g5
  // and g8; customer 2 has g4, then g6. Gallery 14 belongs to customer 3, who is not in the
  // records, and gets no card: six galleries, five cards.
  w.SetRecords({Cust(1, 11, QStringLiteral("CUSTPW1"), QStringLiteral("Class A")),
                Cust(2, 12, QStringLiteral("CUSTPW2"), QStringLiteral("Class B"))},
               {Gal(10, 5, 1, QStringLiteral("OWN5")), Gal(11, 6, 2, QStringLiteral("OWN6")),
                Gal(12, 7, 1, QString()),               Gal(13, 8, 1, QStringLiteral("OWN8")),
                Gal(14, 9, 3, QStringLiteral("NOCUST")), Gal(15, 4, 2, QString())});
  w.CreateAll(0, false, true);
  struct Card {
    const char *code, *password, *gallery;
  };
  const Card want[] = {{"CUSTPW1", "*** for group images ***", "Gallery: g7"},
                       {"OWN5", "OWN5", "Gallery: g5"},
                       {"OWN8", "OWN8", "Gallery: g8"},
                       {"CUSTPW2", "*** for group images ***", "Gallery: g4"},
                       {"OWN6", "OWN6", "Gallery: g6"}};
  const auto pages = rec.log->byPage();
  // With a server there is no list page, so the pages are the cards themselves.
  ASSERT_EQ(pages.size(), std::size(want));
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    QStringList texts;
    for (const PdfOp& o : pages[i])
      if (o.op == QLatin1String("WriteText")) texts << o.text;
    // Compares the complete texts of a card in the order they are written. With only the codes
    // printed there is no event name, title or NAME line among them.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Password"), QString::fromUtf8(want[i].password),
                                  QString::fromUtf8(want[i].gallery)}));
  }
  EXPECT_EQ(w.made, 0);  // no code is generated with a server
  EXPECT_TRUE(rec.log->closed);
}

TEST_F(CardRunTest, GroupGalleryCardsShowTheCustomersPasswordAsCode) {
  for (const bool business : {false, true}) {
    const QString pdf = answerSave(business ? QStringLiteral("gb.pdf") : QStringLiteral("ga.pdf"));
    std::unique_ptr<PdfHdlBase> w;
    // The server flag is set before the writer moves into the base pointer, because
    // SetServerConfigured belongs to TestWriter and cannot be reached through PdfHdlBase.
    if (business) {
      auto bc = std::make_unique<TestWriter<PdfBcHdl>>();
      bc->SetServerConfigured(true);
      w = std::move(bc);
    } else {
      auto a4 = std::make_unique<TestWriter<PdfA4Hdl>>();
      a4->SetServerConfigured(true);
      w = std::move(a4);
    }
    w->SetRecords({Cust(2, 2, QStringLiteral("CUSTPASS2"), QStringLiteral("Class 2"))},
                  {Gal(20, 31, 2, QString())});
    w->CreateAll(0, true, false);
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString text = PdfText(pdf, 1);
    EXPECT_TRUE(text.contains(business ? QStringLiteral("***** group") : QStringLiteral("*** for group images ***")));
    EXPECT_TRUE(text.contains(QStringLiteral("g31")));
    const QImage raster = PdfPage(pdf, 1, 150);
    // The gallery has no password of its own, so the picture must hold the customer's, while the
    // printed text shows the group wording instead. The areas are those of the first business
    // card, at x 1.5 and y 1.0, and of the A4 picture.
    EXPECT_EQ(business ? ReadQr(raster, 150, 1.5, 2.3, 4.3, 4.2) : ReadQr(raster, 150, 3.5, 15.0, 14.0, 13.3),
              QStringLiteral("CUSTPASS2"));
  }
}

TEST_F(CardRunTest, NothingToPrintOrCancelledWritesNothing) {
  RecordPdfs rec;
  setPref("mruOutPath", path(QStringLiteral("before.pdf")));
  TestWriter<PdfBcHdl> server;
  server.SetServerConfigured(true);
  server.CreateAll(5, false, false);  // no galleries
  TestWriter<PdfBcHdl> zero;
  zero.CreateAll(0, false, false);
  // Has to stand before the cancelled run, which does open the dialog and fills lastSaveDialog.
  EXPECT_TRUE(testUi().lastSaveDialog.isEmpty());
  TestWriter<PdfBcHdl> cancelled;
  cancelled.CreateAll(3, false, false);  // no answer: cancelled
  EXPECT_FALSE(testUi().lastSaveDialog.isEmpty());
  // Codes are taken from the generator after a file has been chosen, so cancelling uses none up.
  EXPECT_EQ(cancelled.made, 0);
  EXPECT_TRUE(rec.log->ops.empty());
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), path(QStringLiteral("before.pdf")));
}

TEST_F(CardRunTest, SaveDialogStartsAtTheLastPdfItsFolderOrTheDesktop) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  QFile last(path(QStringLiteral("last.pdf")));
  ASSERT_TRUE(last.open(QIODevice::WriteOnly));
  last.close();
  // An existing file and a missing one in an existing folder both start in that folder; a path
  // whose folder is missing and an empty preference fall back to the desktop.
  const struct {
    QString stored, start;
  } cases[] = {
      {path(QStringLiteral("last.pdf")), dir.path()},
      {path(QStringLiteral("gone.pdf")), dir.path()},
      {path(QStringLiteral("no/such/folder")), desktop},
      {QString(), desktop},
  };
  for (const auto& c : cases) {
    PdfA4Hdl w;
    w.SetFileChooser(PdfSaveChooser(nullptr));
    EXPECT_TRUE(w.GetSaveFI(c.stored, QStringLiteral("QR-Codes.pdf")).isEmpty());
    EXPECT_EQ(testUi().lastSaveDialog,
              (QStringList{QStringLiteral("Save PDF as"), c.start, QStringLiteral("QR-Codes.pdf"), QStringLiteral("save"),
                           QString::fromUtf8("Save PDF file with generated passwords as \u2026")}))
        << c.stored.toStdString();
  }
}

TEST_F(CardRunTest, TheRunAsksItsChooserAndWithoutOneWritesNothing) {
  RecordPdfs rec;
  setPref("mruOutPath", path(QStringLiteral("last.pdf")));
  // Whatever chooser the window hands it is asked, with the start folder and the name.
  QStringList asked;
  TestWriter<PdfBcHdl> chosen;
  chosen.SetFileChooser([&](const QString& start, const QString& name) {
    asked << start << name;
    return path(QStringLiteral("chosen.pdf"));
  });
  chosen.CreateAll(2, false, false);
  EXPECT_EQ(asked, (QStringList{dir.path(), QStringLiteral("QR-Codes.pdf")}));
  EXPECT_TRUE(rec.log->closed);
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), path(QStringLiteral("chosen.pdf")));
  // Without one nothing is asked and nothing written.
  rec.log->ops.clear();
  TestWriter<PdfBcHdl> none;
  // An empty function takes away the chooser that the TestWriter constructor has set.
  none.SetFileChooser({});
  // Would be used up if the dialog were opened, so finding it still queued shows that nobody
  // asked.
  testUi().saveAnswers.push_back(path(QStringLiteral("never.pdf")));
  none.CreateAll(2, false, false);
  EXPECT_TRUE(testUi().lastSaveDialog.isEmpty());
  EXPECT_EQ(testUi().saveAnswers.size(), 1u);  // never asked for
  EXPECT_EQ(none.made, 0);
  EXPECT_TRUE(rec.log->ops.empty());
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), path(QStringLiteral("chosen.pdf")));
}

TEST_F(CardRunTest, FailedRunsKeepTheEarlierPdfAndOpenNothing) {
  const QString pdf = path(QStringLiteral("QR-Codes.pdf"));
  {
    // The inner block closes the file, so its content is on disk before the run starts.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF good earlier file");
  }
  // A logo that is not there stops the first card.
  setPref("print_logo", path(QStringLiteral("logo-gone.png")));
  testUi().saveAnswers.push_back(pdf);
  TestWriter<PdfA4Hdl> w;
  w.CreateAll(2, false, false);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].text.startsWith(QStringLiteral("An error occurred while loading the logo image.")));
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("%PDF good earlier file"));
  // Hidden files are included, so a temporary file left behind by the failed run would be noticed
  // too.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("QR-Codes.pdf")});
}

TEST_F(CardRunTest, AFailedInvertedTitleStopsTheRun) {
  RecordPdfs rec;
  // The title is drawn with the Table operation, so the recording document fails at the first
  // card's title.
  rec.log->failOp = QStringLiteral("Table");
  answerSave(QStringLiteral("t.pdf"));
  TestWriter<PdfA4Hdl> w;
  w.CreateAll(2, false, false);
  EXPECT_EQ(rec.log->all(QStringLiteral("Table")).size(), 1u);
  // Nothing after the title: no QR picture, no second card, no closing.
  EXPECT_TRUE(rec.log->all(QStringLiteral("InsertPicture")).empty());
  EXPECT_FALSE(rec.log->closed);
  EXPECT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testLauncher().opened.isEmpty());
}

TEST_F(CardRunTest, AViewerThatDoesNotStartLeavesTheFinishedPdf) {
  testLauncher().code = 1;
  const QString pdf = answerSave(QStringLiteral("QR-Codes.pdf"));
  TestWriter<PdfBcHdl> w;
  w.CreateAll(1, false, false);
  // The viewer was asked for the file once; its failure shows no message and leaves the list page
  // and the one sheet in place.
  EXPECT_EQ(testLauncher().opened, QStringList{pdf});
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_EQ(PdfPageCount(pdf), 2);
}

TEST_F(CardRunTest, AnUnwritableTargetShowsTheOpenErrorAndCreatesNothing) {
  const QString pdf = path(QStringLiteral("missing/QR-Codes.pdf"));
  testUi().saveAnswers.push_back(pdf);
  TestWriter<PdfBcHdl> w;
  w.CreateAll(2, false, false);
  // The message gives the file name without its folder.
  EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("An error occurred while processing the PDF.") + DEOL() +
                                          QStringLiteral("(Can't open file: QR-Codes.pdf)")});
  EXPECT_FALSE(QFileInfo::exists(pdf));
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  // The chosen path is remembered even though the file could not be opened, unlike after a
  // cancelled dialog.
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), pdf);
}

}  // namespace

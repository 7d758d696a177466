// The layouts of the A4 card, the business card and the overview, as the
// writers hand them to the PDF document (recorded): x, y (upwards, cm), sizes.

#include "cards_fixture.h"

#include "cards/pdfoverview.h"
#include "imaging/imageprocessing.h"
#include "base/globals.h"

#include <QBuffer>
#include <QFile>

namespace {

constexpr double kH = 29.7;  // page height in cm

// An expected drawing operation; text "*" matches any text.
struct Want {
  const char* op;
  // May hold fewer numbers than were recorded: {5.0, kH - 15.35} checks the position and leaves
  // the rest open.
  std::vector<double> nums;
  QString text;
  QString font;  // "" = not checked
};

// Compares the operations one by one in the order they were drawn, so a change of drawing order
// fails just like a wrong position. A failed ASSERT leaves this function but not the calling test.
void ExpectOps(const std::vector<PdfOp>& got, const std::vector<Want>& want) {
  // The streamed lambda runs when the counts differ and lists what was drawn, since the size alone
  // would not tell which operation is missing or extra.
  ASSERT_EQ(got.size(), want.size()) << [&] {
    std::string s;
    for (const PdfOp& o : got) s += o.op.toStdString() + " '" + o.text.toStdString() + "'\n";
    return s;
  }();
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "operation " << i << " " << want[i].op << " " << want[i].text.toStdString());
    EXPECT_EQ(got[i].op, QString::fromLatin1(want[i].op));
    if (want[i].text != QLatin1String("*")) EXPECT_EQ(got[i].text, want[i].text);
    if (!want[i].font.isEmpty()) EXPECT_EQ(got[i].font, want[i].font);
    // Guards the indexing in the loop below. Further recorded numbers are allowed and stay
    // unchecked.
    ASSERT_GE(got[i].nums.size(), want[i].nums.size());
    for (size_t k = 0; k < want[i].nums.size(); ++k) EXPECT_NEAR(got[i].nums[k], want[i].nums[k], 1e-6) << "number " << k;
  }
}

// The recorder is a member, so it exists before the test body runs and the writers' operations
// land in rec.log instead of a real PDF.
class LayoutTest : public CardsTest {
protected:
  RecordPdfs rec;

  // One card drawn with the given contents.
  template <class W>
  void drawCard(W& w, const QString& code, const QString& password, const QString& event, const QString& gallery,
                bool frames = false) {
    // All four contents are set for each card, because the writer is used again for the next one
    // and a value left out would have to be assumed from the card before. They must be in place
    // before CreatePage draws them.
    w.SetContent(QStringLiteral("code"), code);
    w.SetContent(QStringLiteral("password"), password);
    w.SetContent(QStringLiteral("eventname"), event);
    w.SetContent(QStringLiteral("gallery"), gallery);
    ASSERT_TRUE(w.CreatePage(frames));
  }
};

TEST_F(LayoutTest, A4CardElementsAtTheirPlaces) {
  setPref("galvora_url", QStringLiteral("shop.example"));
  // The address replaces the first %s and the second stays as it is, which the expected text below
  // shows.
  setPref("print_welcome", QStringLiteral("Visit %s, not %s"));
  setPref("print_adr", QStringLiteral("Studio"));
  // With this preference empty the title is expected to read Password Card.
  setPref("print_heading", QString());
  PdfA4Hdl w;
  ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("a.pdf"))));
  drawCard(w, QStringLiteral("QRCODE1"), QStringLiteral("pw1"), QStringLiteral("Spring 2026"), QStringLiteral("g7"));
  // The text width is taken as 0.1 for each character and unit of font size: 13 characters at 0.7
  // give 0.91, and 0.18 on either side makes 1.27.
  const double titleW = 0.1 * QStringLiteral("Password Card").size() * 0.7 + 0.36;
  // Positions are written as the page height minus the distance from the top. The picture's point
  // is its lower left corner: its lower edge is 28.0 cm from the top and its height 12.5, so it
  // begins at 15.5.
  ExpectOps(rec.log->byPage().at(0),
            {
                {"WriteFTextEx", {1.0, kH - 1.15, 10.0, -1, 0}, QStringLiteral("Studio"), "bold 0.325 39"},
                {"Table", {5.0, kH - 5.4 + 0.26, titleW, 0.875, 0.7, 0.18, 0.13, 0.18, 0.15, 0, 0xFFFFFF, 0, 2},
                 QStringLiteral("Password Card")},
                {"WriteText", {5.0, kH - 7.3}, QStringLiteral("Spring 2026"), "bold 0.65 2"},
                {"WriteText", {5.0, kH - 8.265}, QStringLiteral("NAME"), "regular 0.65 2"},
                {"Line", {8.0, kH - 8.265, 14.5, kH - 8.265, 0.02}, QString()},
                {"InsertPicture", {5.0 - 12.5 / 23, kH - 28.0, 12.5, 12.5}, QString()},
                {"WriteText", {5.0, kH - 9.33}, QStringLiteral("Password"), "bold 0.5 2"},
                {"WriteText", {5.0, kH - 9.95}, QStringLiteral("pw1"), "regular 0.5 2"},
                {"WriteFTextEx", {5.0, kH - 10.3, 12.5 - 12.5 / 23, -1, 0}, QStringLiteral("Visit shop.example, not %s"),
                 "bold 0.325 39"},
                {"WriteText", {5.0, kH - 28.7}, QStringLiteral("Gallery: g7"), "regular 0.4 2"},
            });
  // The two text boxes are set 0.43 apart, and the leading goes back to 0 after each.
  const auto leads = rec.log->all(QStringLiteral("SetLeading"));
  ASSERT_EQ(leads.size(), 4u);
  EXPECT_CM(leads[0].nums[0], 0.43);
  EXPECT_CM(leads[1].nums[0], 0.0);
  // The card ends its own page.
  EXPECT_EQ(rec.log->all(QStringLiteral("EndPage")).size(), 1u);
}

TEST_F(LayoutTest, A4OnlyCodesAndGroupCards) {
  // A missing logo file would show an error box, so the empty box list at the end proves that it
  // was not opened.
  setPref("print_logo", path(QStringLiteral("never-read.png")));  // only-codes reads no logo
  PdfA4Hdl w;
  struct Case {
    bool onlyCodes;
    QString password, gallery;
    std::vector<Want> tail;  // the operations after the QR code
  };
  // In this layout the password stands beside its label, at 9.5, and not below it. The second case
  // has neither password nor gallery: the group wording takes the password's place and the gallery
  // line is dropped.
  const Case cases[] = {
      {true,
       QStringLiteral("pw2"),
       QStringLiteral("g3"),
       {{"WriteText", {5.0, kH - 15.35}, QStringLiteral("Password"), "bold 0.5 2"},
        {"WriteText", {9.5, kH - 15.35}, QStringLiteral("pw2"), "regular 0.5 2"},
        {"WriteText", {5.0, kH - 28.7}, QStringLiteral("Gallery: g3"), "regular 0.4 2"}}},
      {true,
       QString(),
       QString(),
       {{"WriteText", {5.0, kH - 15.35}, QStringLiteral("Password"), ""},
        {"WriteText", {9.5, kH - 15.35}, QStringLiteral("*** for group images ***"), ""}}},
  };
  for (const Case& c : cases) {
    // The same writer begins a new document for each case; without clearing, page 0 would still be
    // that of the case before.
    rec.log->ops.clear();
    w.SetPrintOnlyCodes(c.onlyCodes);
    ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("b.pdf"))));
    drawCard(w, QStringLiteral("CODE"), c.password, QStringLiteral("Event"), c.gallery);
    // The picture comes first in the expected list, so the event name that is passed in must not
    // be drawn.
    std::vector<Want> want = {{"InsertPicture", {5.0 - 12.5 / 23, kH - 28.0, 12.5, 12.5}, QString()}};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    ExpectOps(rec.log->byPage().at(0), want);
  }
  EXPECT_TRUE(testUi().boxes.empty());
}

// A PNG of w x h pixels; with dpi > 0 it records that resolution, else none.
QString WritePng(const QString& file, int w, int h, double dpi) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::darkBlue);
  if (dpi > 0) {
    // PNG stores dots per metre: 254 / 0.0254 = 10000.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.save(file, "PNG");
    return file;
  }
  // Qt always writes a resolution: take its pHYs chunk out again.
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  // The eight bytes of the PNG signature come before the first chunk and are copied unchanged.
  QByteArray out = png.left(8);
  // A chunk is four bytes of length, four of type, the data and four of checksum. The condition
  // makes sure that length and type can be read at this place.
  for (int at = 8; at + 8 <= png.size();) {
    // The length is stored with its highest byte first. Without the casts a byte above 127 could
    // be extended with its sign and spoil the higher bits.
    const quint32 len = (quint8(png[at]) << 24) | (quint8(png[at + 1]) << 16) | (quint8(png[at + 2]) << 8) |
                        quint8(png[at + 3]);
    const QByteArray chunk = png.mid(at, int(len) + 12);
    // Whole chunks are copied with their checksums, so those stay valid. The length counts the
    // data alone, hence the 12: a pHYs chunk with 9 bytes of data takes 21 and is skipped as one
    // piece.
    if (png.mid(at + 4, 4) != "pHYs") out += chunk;
    at += int(len) + 12;
  }
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(out);
  return file;
}

TEST_F(LayoutTest, LogoFitsItsBoxFromTheTopRight) {
  struct Case {
    int w, h;
    double dpi;
    double wantW, wantH;
  };
  const Case cases[] = {
      {1000, 250, 254, 5.0, 1.25},                   // 10 x 2.5 cm: scaled into the 5 cm box
      {300, 200, 254, 3.0, 2.0},                     // 3 x 2 cm: kept
      {72, 108, 0, 2.54, 3.81},                      // no resolution: 72 pixels per inch
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    rec.log->ops.clear();
    // A new file name for each case, and the preference is set before the writer is made and draws
    // its card.
    setPref("print_logo", WritePng(path(QStringLiteral("logo%1.png").arg(++n)), c.w, c.h, c.dpi));
    PdfA4Hdl w;
    ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("l.pdf"))));
    drawCard(w, QStringLiteral("C"), QStringLiteral("p"), QString(), QString());
    const auto pics = rec.log->all(QStringLiteral("InsertPicture"));
    ASSERT_EQ(pics.size(), 2u);  // the logo, then the code
    const PdfOp& logo = pics[0];
    // For the first case the picture shrinks by half in both directions, so its left edge must be
    // at 20.0 - 5.0 = 15.0 and its lower edge at 29.7 - 1.15 - 1.25 = 27.3 from the bottom.
    EXPECT_NEAR(logo.nums[2], c.wantW, 1e-3);
    EXPECT_NEAR(logo.nums[3], c.wantH, 1e-3);
    EXPECT_NEAR(logo.nums[0] + logo.nums[2], 20.0, 1e-3);          // right edge 1 cm inside the page
    EXPECT_NEAR(kH - (logo.nums[1] + logo.nums[3]), 1.15, 1e-3);  // upper edge 1.15 cm below the top
  }
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST_F(LayoutTest, LogoThatCannotBeLoadedFailsTheCard) {
  QFile junk(path(QStringLiteral("junk.png")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  const QString missing = path(QStringLiteral("gone.png"));
  const QString junkPath = path(QStringLiteral("junk.png"));
  // The two ways to fail carry different details: a path without a file, and a file that exists
  // but cannot be read as a picture.
  const struct {
    QString logo, detail;
  } cases[] = {{missing, QStringLiteral("(nil or non existant ") + missing + QStringLiteral(")")},
               {junkPath, QStringLiteral("(can't open image ") + junkPath + QStringLiteral(")")}};
  for (const auto& c : cases) {
    // Without this the second case would find the first one's message in the list as well.
    testUi().boxes.clear();
    setPref("print_logo", c.logo);
    PdfA4Hdl w;
    ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("x.pdf"))));
    w.SetContent(QStringLiteral("code"), QStringLiteral("C"));
    // The failure has to reach the caller as false, besides the message, because that is what
    // stops a run.
    EXPECT_FALSE(w.CreatePage(false));
    EXPECT_EQ(testUi().texts(),
              QStringList{QStringLiteral("An error occurred while loading the logo image.") + DEOL() + c.detail});
  }
}

TEST_F(LayoutTest, BusinessCardElementsAtTheirPlaces) {
  // The capitals and the blank at the end are kept, which gives the two blanks after Shop.Example
  // in the expected text.
  setPref("galvora_url", QStringLiteral("Shop.Example "));
  // The placeholder is matched without regard to case, so %S is the first one and gets replaced,
  // and the later %s stays.
  setPref("print_bc_shop", QStringLiteral("Shop: %S and %s"));
  setPref("print_bc_welcome", QStringLiteral("Welcome"));
  PdfBcHdl w;
  ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("bc.pdf"))));
  // Three ordinary cards fill the places before the one under test. The fourth has no password,
  // which makes it a group card, and it alone has a gallery and a frame.
  for (int i = 0; i < 4; ++i)
    drawCard(w, QStringLiteral("CODE%1").arg(i), i == 3 ? QString() : QStringLiteral("pw%1").arg(i),
             QStringLiteral("Event"), i == 3 ? QStringLiteral("g9") : QString(), i == 3);
  const auto pages = rec.log->byPage();
  ASSERT_EQ(pages.size(), 1u);
  // The fourth card: right column, second row (x 11.0, y 6.5), group, framed.
  const double x = 11.0, y = 6.5;
  // The fourth card makes 11 operations, the picture, six texts and four frame lines, and they are
  // the last ones on the page. Adding an expected operation below means changing this number too.
  std::vector<PdfOp> fourth(pages[0].end() - 11, pages[0].end());
  ExpectOps(fourth, {
                        {"InsertPicture", {x + 0.3 - 3.8 / 23, kH - (y + 5.5 - 3.8 / 23), 3.8, 3.8}, QString()},
                        {"WriteText", {x + 0.3, kH - (y + 0.65)}, QStringLiteral("Event"), "bold 0.35 2"},
                        {"WriteFTextEx", {x + 0.3, kH - (y + 0.65), 7.9, -1, 0}, QStringLiteral("Welcome"),
                         "regular 0.3 39"},
                        {"WriteFTextEx", {x + 4.1, kH - (y + 2.36), 4.1, -1, 0},
                         QStringLiteral("Shop: Shop.Example  and %s"), "regular 0.3 39"},
                        {"WriteText", {x + 4.1, kH - (y + 3.8)}, QStringLiteral("Password"), "regular 0.3 2"},
                        {"WriteText", {x + 4.1, kH - (y + 4.25)}, QStringLiteral("***** group"), "bold 0.4 2"},
                        {"WriteText", {x + 4.1, kH - (y + 5.09)}, QStringLiteral("g9"), "regular 0.3 2"},
                        {"Line", {x, kH - y, x + 8.5, kH - y, 0.01}, QString()},
                        {"Line", {x + 8.5, kH - y, x + 8.5, kH - (y + 5.5), 0.01}, QString()},
                        {"Line", {x, kH - (y + 5.5), x + 8.5, kH - (y + 5.5), 0.01}, QString()},
                        {"Line", {x, kH - y, x, kH - (y + 5.5), 0.01}, QString()},
                    });
  // Leadings of the two boxes: 0.3 x 1.2.
  EXPECT_CM(rec.log->all(QStringLiteral("SetLeading"))[0].nums[0], 0.36);
  EXPECT_EQ(w.BcCounter(), 4);
}

TEST_F(LayoutTest, BusinessCardsFillTheGridPageByPage) {
  PdfBcHdl w;
  w.SetPrintOnlyCodes(true);
  ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("grid.pdf"))));
  // 25 cards fill two pages of ten and leave five for the third.
  for (int i = 0; i < 25; ++i) drawCard(w, QStringLiteral("C%1").arg(i), QStringLiteral("p"), QString(), QString());
  const auto pages = rec.log->byPage();
  ASSERT_EQ(pages.size(), 3u);
  const double xs[] = {1.5, 11.0};
  int card = 0;
  for (const auto& page : pages) {
    std::vector<PdfOp> pics;
    for (const PdfOp& o : page)
      if (o.op == QLatin1String("InsertPicture")) pics.push_back(o);
    // The inner loop moves card on, so the expected counts are 10, 10 and then 25 - 20 = 5.
    ASSERT_EQ(int(pics.size()), std::min(10, 25 - card));
    for (size_t p = 0; p < pics.size(); ++p, ++card) {
      EXPECT_CM(pics[p].nums[0], xs[p % 2] + 0.3 - 3.8 / 23);
      // The picture's lower edge, measured from the top. Card 5 is in the third row: 1.0 + 5.5 * 2
      // + 5.5 - 0.165 = 17.335. The division p / 2 is done in integers before the conversion, so
      // both cards of a row get the same value.
      EXPECT_CM(kH - pics[p].nums[1], 1.0 + 5.5 * double(p / 2) + 5.5 - 3.8 / 23);
    }
  }
  // The last page stays open for the run to end; full pages were ended by the next card.
  EXPECT_EQ(rec.log->all(QStringLiteral("EndPage")).size(), 2u);
}

TEST_F(LayoutTest, AFailedCardLeavesTheCounter) {
  PdfBcHdl w;
  ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("f.pdf"))));
  rec.log->failOp = QStringLiteral("InsertPicture");
  // Lets three pictures pass and makes the fourth fail, which is the code of the fourth card.
  rec.log->failAfter = 3;
  for (int i = 0; i < 3; ++i) drawCard(w, QStringLiteral("C%1").arg(i), QStringLiteral("p"), QString(), QString());
  w.SetContent(QStringLiteral("code"), QStringLiteral("C3"));
  EXPECT_FALSE(w.CreatePage(true));
  // The counter moves on after a card has been drawn completely, so the failed one does not take
  // up a place.
  EXPECT_EQ(w.BcCounter(), 3);
  EXPECT_EQ(testUi().boxes.size(), 1u);
}

// Overview rows: gallery number, password and box, per row y (from the top).
std::vector<Want> Row(double rowY, int no, const QString& pw) {
  // Lower and upper edge of the box, with y running upwards. For a row at 7.0 they are 29.7 - 7.2
  // = 22.5 and 29.7 - 6.5 = 23.2, so the box is 0.7 cm high.
  const double b = kH - (rowY + 0.2), t = kH - (rowY - 0.5);
  std::vector<Want> out = {{"WriteText", {4.2, kH - rowY}, QStringLiteral("g%1").arg(no), "regular 0.325 2"}};
  // A group gallery has no password, and an empty text causes no drawing operation at all.
  if (!pw.isEmpty()) out.push_back({"WriteText", {5.9, kH - rowY}, pw, "regular 0.325 2"});
  // Bottom, right, top and left, each starting where the one before ended. ExpectOps compares in
  // order, so both the sequence and the direction of the lines count.
  out.push_back({"Line", {10.0, b, 16.7, b, 0.02}, QString()});
  out.push_back({"Line", {16.7, b, 16.7, t, 0.02}, QString()});
  out.push_back({"Line", {16.7, t, 10.0, t, 0.02}, QString()});
  out.push_back({"Line", {10.0, t, 10.0, b, 0.02}, QString()});
  return out;
}

std::vector<Want> Footer(const QString& text, int page) {
  // The page number is drawn before the footer text.
  return {{"WriteText", {19.0, kH - 28.3}, QString::number(page), "regular 0.325 2"},
          {"WriteFTextEx", {1.0, kH - 28.0, 18.0, -1, 1}, text, "regular 0.325 39"}};
}

TEST_F(LayoutTest, OverviewPagesRowsAndFooters) {
  testUi().saveAnswers.push_back(path(QStringLiteral("CnG-Overview.pdf")));
  PdfOverview ov;
  ov.SetFileChooser(PdfSaveChooser(nullptr));
  // 22 galleries for the first customer (its fourth is the group gallery),
  // one stray gallery of an unknown customer, none for the second.
  std::vector<GalRecPtr> gals;
  for (int i = 1; i <= 22; ++i) {
    // The third gallery alone names an application, and the header is still expected to show it,
    // so the search must not stop at the first gallery.
    gals.push_back(Gal(100 + i, i, 10, i == 4 ? QString() : QStringLiteral("p%1").arg(i),
                       i == 3 ? QStringLiteral("Shop app") : QString()));
    // Put between the customer's own galleries, so that a wrongly accepted stray would shift all
    // the rows after it.
    if (i == 5) gals.push_back(Gal(999, 99, 77, QStringLiteral("stray")));
  }
  ov.SetRecords({Cust(10, 501, QStringLiteral("cpw"), QStringLiteral("Class 4b")),
                 Cust(11, 502, QStringLiteral("cpw2"), QString())},
                gals);
  ov.CreateAll();
  ASSERT_TRUE(rec.log->closed);
  const auto pages = rec.log->byPage();
  // The first customer's 22 galleries take a page of 21 rows and one with the last row; the second
  // customer gets the third page.
  ASSERT_EQ(pages.size(), 3u);

  // The order is that of drawing, not of reading: the password line is written before the customer
  // number, although it stands 0.4 cm lower.
  std::vector<Want> first = {
      {"WriteFTextEx", {1.0, kH - 2.5, 19.0, -1, 1}, QStringLiteral("Shop app"), "bold 0.5 39"},
      {"WriteFTextEx", {1.0, kH - 3.5, 19.0, -1, 1}, QStringLiteral("Class 4b"), "bold 0.5 39"},
      {"WriteFTextEx", {1.0, kH - 4.9, 19.0, -1, 1}, QStringLiteral("Customer\u2019s Password: cpw"), "regular 0.325 39"},
      {"WriteFTextEx", {1.0, kH - 4.5, 19.0, -1, 1}, QStringLiteral("Customer\u2019s No.: 501"), "regular 0.325 39"},
  };
  for (int i = 1; i <= 21; ++i) {
    // The rows are 1 cm apart: the first is at 7.0, the 21st at 27.0, just above the footer at
    // 28.0.
    const auto row = Row(6.0 + i, i, i == 4 ? QString() : QStringLiteral("p%1").arg(i));
    first.insert(first.end(), row.begin(), row.end());
  }
  const auto foot1 = Footer(QStringLiteral("Class 4b, Customer\u2019s No.: 501"), 1);
  first.insert(first.end(), foot1.begin(), foot1.end());
  ExpectOps(pages[0], first);

  // A continuation page has no header lines, so its rows begin at 2.0 already.
  std::vector<Want> second = Row(2.0, 22, QStringLiteral("p22"));
  // The footer repeats the customer on the continuation page, and the page number runs on through
  // the whole document instead of starting again for each customer.
  const auto foot2 = Footer(QStringLiteral("Class 4b, Customer\u2019s No.: 501"), 2);
  second.insert(second.end(), foot2.begin(), foot2.end());
  ExpectOps(pages[1], second);

  // A customer without galleries: its header lines (empty ones left out), no rows, footer, page 3.
  std::vector<Want> third = {
      {"WriteFTextEx", {1.0, kH - 4.9, 19.0, -1, 1}, QStringLiteral("Customer\u2019s Password: cpw2"), ""},
      {"WriteFTextEx", {1.0, kH - 4.5, 19.0, -1, 1}, QStringLiteral("Customer\u2019s No.: 502"), ""},
  };
  const auto foot3 = Footer(QStringLiteral(", Customer\u2019s No.: 502"), 3);
  third.insert(third.end(), foot3.begin(), foot3.end());
  ExpectOps(pages[2], third);
  EXPECT_EQ(testLauncher().opened.size(), 1);
}

TEST_F(LayoutTest, OverviewWithExactlyAPageOfGalleriesHasNoEmptyPage) {
  // 21 fills the first page exactly, and 47 = 21 + 26 fills the second as well. Starting a new
  // page after the last row of a full one would give one page too many.
  for (const int count : {21, 47}) {
    rec.log->ops.clear();
    // The run uses up one answer, so each pass of the loop queues its own.
    testUi().saveAnswers.push_back(path(QStringLiteral("o.pdf")));
    PdfOverview ov;
    ov.SetFileChooser(PdfSaveChooser(nullptr));
    std::vector<GalRecPtr> gals;
    for (int i = 1; i <= count; ++i) gals.push_back(Gal(i, i, 1, QStringLiteral("p")));
    ov.SetRecords({Cust(1, 1, QStringLiteral("c"), QStringLiteral("E"))}, gals);
    ov.CreateAll();
    // 21 rows on the first page, 26 on each continuation page.
    EXPECT_EQ(rec.log->byPage().size(), count == 21 ? 1u : 2u) << count;
  }
}

TEST_F(LayoutTest, OverviewCancelledOrFailingWritesNothingFurther) {
  PdfOverview cancelled;
  cancelled.SetFileChooser(PdfSaveChooser(nullptr));
  cancelled.SetRecords({Cust(1, 1, QStringLiteral("c"), QStringLiteral("E"))}, {});
  cancelled.CreateAll();  // no answer: the save dialog was cancelled
  EXPECT_TRUE(rec.log->ops.empty());

  testUi().saveAnswers.push_back(path(QStringLiteral("o.pdf")));
  // The first row's box fails when its path is stroked.
  rec.log->failOp = QStringLiteral("StrokePath");
  PdfOverview failing;
  failing.SetFileChooser(PdfSaveChooser(nullptr));
  failing.SetRecords({Cust(1, 1, QStringLiteral("c"), QStringLiteral("E"))},
                     {Gal(1, 1, 1, QStringLiteral("p")), Gal(2, 2, 1, QStringLiteral("q"))});
  failing.CreateAll();
  EXPECT_FALSE(rec.log->closed);
  // A single attempt shows that neither the other lines of the box nor the second gallery were
  // drawn after the failure.
  EXPECT_EQ(rec.log->all(QStringLiteral("StrokePath")).size(), 1u);
  EXPECT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testLauncher().opened.isEmpty());
}

// A service whose QR pictures are twice as wide as high.
class WideQr : public ImageProcessing {
public:
  QImage GenQRImage(const QString&) override {
    // Unequal sides show whether the height follows the picture's proportions or is simply set to
    // the width.
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
  }
};

class FailingQr : public ImageProcessing {
public:
  QImage GenQRImage(const QString&) override {
    // A null picture signals the failure, and this text ends up as the detail in the message box.
    SetErrorMsg(QStringLiteral("ErrorTooLong"));
    return {};
  }
};

TEST_F(LayoutTest, PrimitivesAtTheirPoints) {
  PdfA4Hdl w;
  ASSERT_TRUE(w.BeginPDF(path(QStringLiteral("p.pdf"))));
  // Beginning a document does not yet add a page; StartNewPage does that.
  EXPECT_EQ(w.PageCount(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.StartNewPage());
  EXPECT_EQ(w.PageCount(), 3);
  // Leaves out what starting the pages has recorded, so the empty log below speaks for the empty
  // texts alone.
  rec.log->ops.clear();

  // Empty texts draw nothing and set no font.
  EXPECT_TRUE(w.DrawString(QString(), 1, 1, 1, true));
  EXPECT_TRUE(w.DrawStringBox(QString(), 1, 1, 1, 1, 1, true));
  EXPECT_TRUE(w.DrawQrCode(QString(), 1, 1, 1));
  EXPECT_TRUE(rec.log->ops.empty());

  // The ü comes through, while the Ω is replaced by a question mark.
  ASSERT_TRUE(w.DrawString(QStringLiteral("Müller Ω"), 2, 3, 0.5, true));
  ExpectOps(rec.log->all(QStringLiteral("WriteText")), {{"WriteText", {2, kH - 3}, QStringLiteral("Müller ?"), "bold 0.5 2"}});

  // The writer takes over the service, so a later call puts another one in its place.
  w.SetQrMaker(std::make_unique<WideQr>());
  // The 4 is the width; the height follows from the picture, 4 * 100 / 200 = 2. The 10 is the
  // lower edge from the top.
  ASSERT_TRUE(w.DrawQrCode(QStringLiteral("x"), 1, 10, 4));
  ExpectOps(rec.log->all(QStringLiteral("InsertPicture")), {{"InsertPicture", {1, kH - 10, 4, 2}, QString()}});

  w.SetQrMaker(std::make_unique<FailingQr>());
  EXPECT_FALSE(w.DrawQrCode(QStringLiteral("TOO-LONG"), 1, 10, 4));
  // The detail joins the service's error text with the code that could not be drawn, so the user
  // can tell which one it was.
  EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("An error occurred while creating a QR code image.") + DEOL() +
                                          QStringLiteral("(ErrorTooLong, TOO-LONG)")});

  // Contents change only for keys the layout holds; keys compare without case.
  const int before = w.Desc()->count();
  w.SetContent(QStringLiteral("nokey"), QStringLiteral("x"));
  w.SetContent(QStringLiteral("CODE"), QStringLiteral("one"));
  w.SetContent(QStringLiteral("code"), QStringLiteral("two"));
  EXPECT_EQ(w.Desc()->count(), before);
  // The last value wins, as CODE and code address the same entry.
  EXPECT_EQ(w.Desc()->at(QStringLiteral("code")).content, QStringLiteral("two"));
  EXPECT_EQ(w.Desc()->find(QStringLiteral("nokey")), nullptr);
}

TEST(Placeholder, FirstOccurrenceOnlyLiterally) {
  // Covers a match without regard to case, a text without placeholder that stays unchanged, and an
  // empty value that removes the placeholder but keeps the blank before it. In the last case the
  // inserted value itself looks like placeholders and must come out as it went in.
  const struct {
    const char *text, *value, *want;
  } cases[] = {
      {"Shop: %s", "a.example", "Shop: a.example"},
      {"%S and %s", "x", "x and %s"},
      {"no placeholder", "x", "no placeholder"},
      {"at %s", "", "at "},
      {"%s", "%d %n %1", "%d %n %1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceFirstPlaceholder(QString::fromUtf8(c.text), QString::fromUtf8(c.value)), QString::fromUtf8(c.want))
        << c.text;
}

}  // namespace

#include "support/grid_fixtures.h"

#include "grid/gridfonts.h"
#include "grid/thumbpainter.h"
#include "grid/thumbscanvas.h"
#include "base/utilfuncs.h"
#include "validation/qrcodehdl.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Paint(GridRig& rig) {
  QImage img(rig.pane->Canvas()->size(), QImage::Format_RGB32);
  img.fill(Qt::black);  // anything the grid leaves unpainted stays black
  QPainter g(&img);
  rig.pane->Canvas()->DrawThumbnails(g);
  return img;
}

TEST(CellPainter, BorderSelectionBandPictureAndName) {
  GridRig rig(670, 600);
  rig.Add({"", "", "CARD", ""});
  auto& h = *rig.hdl;
  h.Records().SetStructuredView(true);
  GridSetFacts(h.Records(), 2, [](CodeFacts& f) { f.known = CodeUnknown; });
  rig.pane->PlaceCells();
  h.Records().SetSelected(1);
  const QImage img = Paint(rig);
  const QRect plain = rig.pane->Layout().Cell(0);
  const QRect sel = rig.pane->Layout().Cell(1);
  const QRect card = rig.pane->Layout().Cell(2);
  auto at = [&](int x, int y) { return img.pixelColor(x, y); };

  // 1-pixel border of an unselected cell, white inside.
  EXPECT_EQ(at(plain.x(), plain.y()), QColor(0xE0, 0xE0, 0xF0));
  EXPECT_EQ(at(plain.x() + plain.width() - 1, plain.y() + plain.height() - 1), QColor(0xE0, 0xE0, 0xF0));
  EXPECT_EQ(at(plain.x() + 1, plain.y() + 1), QColor(Qt::white));
  // 2-pixel selection frame over the border.
  EXPECT_EQ(at(sel.x(), sel.y()), QColor(0x66, 0x99, 0xFF));
  EXPECT_EQ(at(sel.x() + 1, sel.y() + 1), QColor(0x66, 0x99, 0xFF));
  EXPECT_EQ(at(sel.x() + sel.width() - 2, sel.y() + sel.height() - 2), QColor(0x66, 0x99, 0xFF));
  EXPECT_EQ(at(sel.x() + 2, sel.y() + 2), QColor(Qt::white));
  // The picture (120 x 90) centred in the padded square: left at Left + 4, top at Top + 4 + 15.
  EXPECT_EQ(at(plain.x() + 4, plain.y() + 19), QColor(0x20, 0x80, 0x40));
  EXPECT_EQ(at(plain.x() + 4, plain.y() + 18), QColor(Qt::white));
  // The band of an unknown card spans the width above its row.
  EXPECT_EQ(at(1, card.y() - 32), QrCodeHdl::RedBand());
  EXPECT_EQ(at(img.width() - 1, card.y() - 1), QrCodeHdl::RedBand());
  // Gaps and the rest of the rows are white.
  EXPECT_EQ(at(plain.x() - 1, plain.y() + 5), QColor(Qt::white));
  EXPECT_EQ(at(img.width() - 1, plain.y() + 5), QColor(Qt::white));
  EXPECT_EQ(at(plain.x() + 5, plain.y() + plain.height() + 2), QColor(Qt::white));

  // The file name: grey text on the line under the image square, nothing darker.
  int darkest = 255, inked = 0;
  for (int y = plain.y() + 128; y < plain.y() + plain.height() - 1; ++y)
    for (int x = plain.x() + 1; x < plain.x() + plain.width() - 1; ++x) {
      const QColor c = at(x, y);
      if (c == QColor(Qt::white)) continue;
      ++inked;
      EXPECT_EQ(c.red(), c.green());
      EXPECT_EQ(c.green(), c.blue());
      darkest = std::min(darkest, c.red());
    }
  EXPECT_GT(inked, 10);
  EXPECT_GE(darkest, 0x60);
  EXPECT_LE(darkest, 0x90);
}

TEST(CellPainter, ShortenedFileNamesAndHeadlineAsPlainText) {
  struct Case {
    const char* max;
    const char* caption;
    const char* shown;
  };
  const Case cases[] = {
      {"20", "IMG_0815.JPG", "IMG_0815"},
      {"20", "a-very-long-file-name-here.jpg", "a-very-l...ame-here"},
      {"20", "archive.tar.gz", "archive.tar"},
      {"3", "abcdefg.jpg", "a...g"},
      {"20", "noextension", "noextension"},
  };
  GridSetDefaultPrefs();
  for (const auto& c : cases) {
    GridSetPref("fname_max_letters", c.max);
    EXPECT_EQ(ThumbPainter::CaptionText(c.caption), c.shown);
  }

  // Headline markup from outside is drawn as the characters themselves.
  GridRig rig(670, 400);
  rig.Add({"<b>x</b>"});
  auto& h = *rig.hdl;
  h.Records().SetStructuredView(true);
  rig.pane->PlaceCells();
  const QImage img = Paint(rig);
  int inked = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 32; ++y)
      if (img.pixelColor(x, y) != QrCodeHdl::GreyBand()) ++inked;
  EXPECT_GT(inked, 20);
}

// A headline longer than its band ends in an ellipsis inside the band,
// never cut off by the window's edge as if it were whole.
TEST(CellPainter, ALongHeadlineEndsWithAnEllipsisInsideItsBand) {
  GridRig rig(300, 400);
  const QString code = QStringLiteral("a-code-far-too-long-for-this-band-") + QString(60, QLatin1Char('W'));
  rig.Add({code, QString()});
  auto& h = *rig.hdl;
  h.Records().SetStructuredView(true);
  rig.pane->PlaceCells();
  const QImage img = Paint(rig);
  const QRect card = rig.pane->Layout().Cell(0);
  // The band's right margin (col_space wide) stays the band's colour: the text ends before it.
  int inkInMargin = 0, inkInText = 0;
  for (int y = card.y() - 32; y < card.y(); ++y) {
    for (int x = img.width() - 6; x < img.width(); ++x)
      if (img.pixelColor(x, y) != QrCodeHdl::GreyBand()) ++inkInMargin;
    for (int x = 6; x < 100; ++x)
      if (img.pixelColor(x, y) != QrCodeHdl::GreyBand()) ++inkInText;
  }
  EXPECT_EQ(inkInMargin, 0);
  EXPECT_GT(inkInText, 20);

  const ThumbPainter::Style style = ThumbPainter::ReadStyle();
  const QString shown = ThumbPainter::ShownHeadline(code, style.headlineFont, 288);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(code.startsWith(shown.chopped(1)));
  EXPECT_LE(QFontMetrics(style.headlineFont).horizontalAdvance(shown), 288);
  // One that fits is drawn whole.
  EXPECT_EQ(ThumbPainter::ShownHeadline(QStringLiteral("anna7kq2m"), style.headlineFont, 288), QStringLiteral("anna7kq2m"));
}

TEST(CellPainter, DragImageLeavesRowPositionAlone) {
  GridRig rig(670, 400);
  rig.Add({"", ""});
  auto& h = *rig.hdl;
  rig.pane->PlaceCells();
  QImage img(rig.pane->Canvas()->size(), QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter g(&img);
  rig.pane->Canvas()->Painter()->StartCellsAt(11, 22);
  auto drag = h.Records().Thumbs()[1]->Clone();
  rig.pane->Canvas()->Painter()->DrawThumb(g, PlacedThumb{*drag, QRect(300, 200, drag->Width, drag->Height)}, true,
                                          QString(), QColor(Qt::white));
  g.end();
  EXPECT_EQ(rig.pane->Canvas()->Painter()->LastCell(), QPoint(11, 22));
  EXPECT_EQ(img.pixelColor(300, 200), QColor(0xE0, 0xE0, 0xF0));
  EXPECT_EQ(img.pixelColor(299, 230), QColor(Qt::black)) << "no gap fills for the drag image";
}

}  // namespace

namespace {

TEST(CellPainter, CellHeightAndPaintsShareOneFontMeasurement) {
  GridRig rig(670, 400);
  gSFontHeight = -1;
  gSmallSFontHeight = -1;
  // The first use measures (on the UI thread); the canvas's paint then finds it made.
  const int32_t h = rig.pane->Canvas()->Painter()->ThumbHeight();
  ASSERT_GT(gSmallSFontHeight, 0);
  EXPECT_EQ(h, 128 + 4 + gSmallSFontHeight);
  const int measured = gSmallSFontHeight;
  rig.Add({"", ""});
  rig.pane->PlaceCells();
  (void)rig.pane->Canvas()->grab();
  EXPECT_EQ(gSmallSFontHeight, measured);
  EXPECT_EQ(rig.hdl->Records().Thumbs()[0]->Height, h);
  // The font that draws the names is the one measured: a name's line fits the cell.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter g(&scratch);
  g.setFont(GridSystemFont(10));
  EXPECT_EQ(g.boundingRect(QRect(0, 0, 30, 1 << 20), Qt::TextWordWrap, QStringLiteral("H")).height(),
            measured);
}

}  // namespace

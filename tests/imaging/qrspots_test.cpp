// Where a reduced picture may hold a symbol too small to show its finders:
// a small card is found as a busy patch on its paper, wide textures are not.

#include "imaging/qrspots.h"

#include "support/imaging_fixtures.h"

#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace F = ImagingFixtures;

namespace {

QrSymbols::Grey View(const QImage& grey) {
  return {grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
}

// A 1032 x 688 grey picture (a 45 MP shot reduced eight times) on a sloping
// ground; draw paints into it.
template <class Draw>
QImage Reduced(Draw draw) {
  QImage pic(1032, 688, QImage::Format_Grayscale8);
  QPainter p(&pic);
  QLinearGradient g(0, 0, 1032, 688);
  g.setColorAt(0, QColor(150, 150, 150));
  g.setColorAt(1, QColor(70, 70, 70));
  p.fillRect(pic.rect(), g);
  draw(p);
  return pic;
}

// code's symbol on a card of light paper, module pixels a module (under one:
// averaged as the decoder's reduction does), its middle at centre, turned;
// squash foreshortens it across (a card turned far away); defocus blurs it
// (sigma in modules); ink is its dark modules' grey (a faded print).
void DrawCard(QPainter& p, const QString& code, QPointF centre, double module, double angle, int paper = 235,
              double squash = 1, double paperWidth = 1.5, double defocus = 0, int ink = 0) {
  QImage qr = F::QrPicture(code, 8).convertToFormat(QImage::Format_RGB32);  // quiet zone of four modules
  if (ink > 0) F::FadeInk(qr, ink);
  F::GaussianBlur(qr, defocus * 8);
  const double side = qr.width() * module / 8;
  p.save();
  p.translate(centre);
  p.rotate(angle);
  p.scale(squash, 1);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.fillRect(QRectF(-side * paperWidth / 2, -side * 0.6, side * paperWidth, side * 1.8), QColor(paper, paper, paper));
  p.drawImage(QRectF(-side / 2, -side / 2, side, side), qr.scaled(int(side), int(side), Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation));
  p.restore();
}

}  // namespace

TEST(QrSpots, ASmallCardIsTheFirstSpotWideTexturesAreNone) {
  struct Case {
    const char* what;
    double module;  // pixels a module in the reduced picture
    double angle;
    int paper;
    double light = 1;  // the whole shot's light level
    double squash = 1, paperWidth = 1.5;
  };
  const Case cases[] = {
      {"a pixel a module", 1.0, 0, 235},
      {"under a pixel a module, turned", 0.8, 25, 235},
      {"a card held up turned, a pixel and a half", 1.5, -40, 220},
      {"backlit: a fifth of the light", 1.0, 10, 235, 0.2},
      // Its paper beside the symbol narrower than the ring of cells about
      // it, which reaches the darker ground beyond.
      {"a small card turned far away", 1.1, 0, 250, 1, 0.4, 1.25},
  };
  for (const Case& c : cases) {
    const QPointF at(700, 300);
    QImage pic = Reduced([&](QPainter& p) {
      // A chessboard and a field of small stripes elsewhere: wide busy stretches.
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          if ((x + y) % 2) p.fillRect(QRectF(40 + x * 6, 400 + y * 6, 6, 6), Qt::black);
          else p.fillRect(QRectF(40 + x * 6, 400 + y * 6, 6, 6), Qt::white);
      for (int x = 0; x < 200; x += 2) p.fillRect(QRectF(300 + x, 450, 1, 200), QColor(30, 30, 30));
      DrawCard(p, QStringLiteral("k7m2qw9zb"), at, c.module, c.angle, c.paper, c.squash, c.paperWidth);
    });
    for (int y = 0; y < pic.height(); ++y)
      for (uchar* p = pic.scanLine(y), *end = p + pic.width(); p < end; ++p) *p = uchar(std::lround(*p * c.light));
    const std::vector<QrSpots::Spot> spots = QrSpots::Find(View(pic), 8, 3);
    ASSERT_FALSE(spots.empty()) << c.what;
    EXPECT_TRUE(spots.front().box.contains(at)) << c.what;
    for (const QrSpots::Spot& s : spots) {
      EXPECT_FALSE(s.box.intersects(QRectF(40, 400, 120, 120))) << c.what << ": the chessboard";
      EXPECT_FALSE(s.box.intersects(QRectF(300, 450, 200, 200))) << c.what << ": the stripes";
    }
  }
}

TEST(QrSpots, SymbolsTheFinderSearchSeesOrTooFewFilePixelsAreNoSpots) {
  struct Case {
    const char* what;
    double module, fileScale;
  };
  const Case cases[] = {
      {"six pixels a module: its finders show", 6.0, 4},
      {"two file pixels a module", 1.0, 2},
  };
  for (const Case& c : cases) {
    const QImage pic = Reduced([&](QPainter& p) { DrawCard(p, QStringLiteral("k7m2qw9zb"), QPointF(500, 300), c.module, 0); })
                           .convertToFormat(QImage::Format_Grayscale8);
    EXPECT_TRUE(QrSpots::Find(View(pic), c.fileScale, 3).empty()) << c.what;
  }
}

// Out of focus, a symbol is busy in a few places only, each too small to be
// taken for one; the spot is the whole symbol, where its finders may stand.
TEST(QrSpots, ASymbolOutOfFocusIsOneSpotThatHoldsAllOfIt) {
  const QPointF at(520, 300);
  const double module = 1.4, angle = 13;
  const QString code = QStringLiteral("xquxydiy9");
  const QImage pic = Reduced([&](QPainter& p) { DrawCard(p, code, at, module, angle, 240, 1, 1.5, 0.52); });
  const std::vector<QrSpots::Spot> spots = QrSpots::Find(View(pic), 8, 2);
  ASSERT_FALSE(spots.empty());
  // The symbol's corners, without its quiet zone.
  const double half = (F::QrPicture(code, 1).width() - 8) * module / 2;
  QTransform turn;
  turn.translate(at.x(), at.y());
  turn.rotate(angle);
  for (const QPointF corner : {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half), QPointF(-half, half)})
    EXPECT_TRUE(spots.front().box.contains(turn.map(corner))) << corner.x() << ", " << corner.y();
}

// A faded card turned far away is a large patch only a little darker than
// its paper; small marks of print on white paper (a word, a crossword's
// square) are darker and take the first places. The card is looked at all
// the same.
TEST(QrSpots, AFadedCardTurnedFarAwayIsLookedAtThoughMarksOfPrintRankFirst) {
  const QPointF at(560, 420);
  const QImage pic = Reduced([&](QPainter& p) {
    for (int i = 0; i < 5; ++i) {
      const QRectF mark(120 + i * 70, 120, 12, 8);
      p.fillRect(mark.adjusted(-10, -10, 10, 10), QColor(250, 250, 250));
      for (double x = mark.left(); x < mark.right(); x += 2) p.fillRect(QRectF(x, mark.top(), 1, mark.height()), Qt::black);
    }
    DrawCard(p, QStringLiteral("cos1i3tgv"), at, 1.7, 6, 235, 0.45, 1.3, 0, 130);
  });
  const std::vector<QrSpots::Spot> spots = QrSpots::Find(View(pic), 8, 2);
  EXPECT_TRUE(std::any_of(spots.begin(), spots.end(), [&](const QrSpots::Spot& s) { return s.box.contains(at); }));
}

TEST(QrSpots, ASmallCardInAGlossySleeveIsASpotThoughItsRingMeetsTheCardBeyondTheVeil) {
  // In the shadow before a window the sleeve's veil lies lighter over the
  // symbol and a narrow margin of it than over the card beyond, and its
  // bright streak runs across: the ring about the symbol's patch lies half
  // on the veil, half on the darker card, and the streak lifts the patch.
  // Where the streak runs on from corner to corner of the veil, the patch
  // follows it beyond the symbol, and its ring lies mostly on the card.
  struct Case {
    const char* what;
    int margin;              // the veil beyond the symbol, in modules
    double angle;
    QPointF from, to;        // the streak, as shares of the side with the whole quiet zone
  };
  const Case cases[] = {
      {"the streak across the symbol", 3, -17, {0.3, 0}, {0.75, 1}},
      {"the streak from corner to corner of the veil", 4, -14, {0.95, 0.05}, {0.05, 0.95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPointF at(400, 300);
    const double module = 1.75;
    const QString code = QStringLiteral("guhgvjmyp");
    QImage qr = F::QrPicture(code, 8).convertToFormat(QImage::Format_RGB32);  // quiet zone of four modules
    for (int y = 0; y < qr.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(qr.scanLine(y));
      for (int x = 0; x < qr.width(); ++x) line[x] = qGray(line[x]) < 128 ? qRgb(48, 48, 48) : qRgb(104, 104, 104);
    }
    {
      QPainter s(&qr);
      s.setRenderHint(QPainter::Antialiasing);
      s.setPen(QPen(QColor(235, 235, 235), 5));
      s.drawLine(QPointF(qr.width() * c.from.x(), qr.height() * c.from.y()),
                 QPointF(qr.width() * c.to.x(), qr.height() * c.to.y()));
    }
    F::GaussianBlur(qr, 2);
    // The veil: the symbol and the margin of its quiet zone.
    const int n = qr.width() / 8 - 8;
    qr = qr.copy((4 - c.margin) * 8, (4 - c.margin) * 8, (n + 2 * c.margin) * 8, (n + 2 * c.margin) * 8);
    const double side = qr.width() * module / 8;
    const QImage pic = Reduced([&](QPainter& p) {
      p.translate(at);
      p.rotate(c.angle);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.fillRect(QRectF(-side, -side, 2 * side, 2.6 * side), QColor(72, 72, 72));  // the card beyond the veil
      p.drawImage(QRectF(-side / 2, -side / 2, side, side),
                  qr.scaled(int(side), int(side), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    });
    const std::vector<QrSpots::Spot> spots = QrSpots::Find(View(pic), 8, 2);
    // The symbol's corners, without its quiet zone: one spot holds them all.
    const double half = n * module / 2;
    QTransform turn;
    turn.translate(at.x(), at.y());
    turn.rotate(c.angle);
    const QPointF corners[] = {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half), QPointF(-half, half)};
    EXPECT_TRUE(std::any_of(spots.begin(), spots.end(), [&](const QrSpots::Spot& s) {
      return std::all_of(std::begin(corners), std::end(corners), [&](QPointF p) { return s.box.contains(turn.map(p)); });
    }));
  }
}

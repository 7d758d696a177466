// The symbol locator: finder patterns at any turn and slant, the module grid
// traced from them, and what a symbol's fixed parts show.

#include "imaging/qrsymbols.h"

#include "support/imaging_fixtures.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace F = ImagingFixtures;
using namespace QrSymbols;

namespace {

// The modules of code's symbol (1 dark), row by row, and their count a side.
std::vector<uint8_t> TruthModules(const QString& code, int& n) {
  const QImage qr = F::QrPicture(code, 1);  // a pixel a module, quiet zone of four
  n = qr.width() - 8;
  std::vector<uint8_t> out(size_t(n) * size_t(n));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) out[size_t(y) * size_t(n) + size_t(x)] = qGray(qr.pixel(x + 4, y + 4)) < 128;
  return out;
}

// A grey w x h picture of code's symbol (with its quiet zone on white
// paper), mapped onto the quadrilateral corners (its top left, top right,
// bottom right and bottom left as the symbol reads), on a grey ground;
// cover, when given, paints over the symbol in module coordinates.
QImage Symbol(const QString& code, const QPolygonF& corners, int w = 500, int h = 500,
              const std::function<void(QPainter&, int n)>& cover = {}) {
  constexpr int kScale = 8;
  QImage qr = F::QrPicture(code, kScale);
  const int n = qr.width() / kScale - 8;
  if (cover) {
    QPainter p(&qr);
    p.translate(4 * kScale, 4 * kScale);
    p.scale(kScale, kScale);
    cover(p, n);
  }
  QImage pic(w, h, QImage::Format_RGB32);
  pic.fill(QColor(110, 110, 110));
  QTransform map;
  const double q = 4.0 * kScale, s = (n + 4.0) * kScale;  // the symbol's corners in the picture of it
  QPolygonF from;
  from << QPointF(q, q) << QPointF(s, q) << QPointF(s, s) << QPointF(q, s);
  if (!QTransform::quadToQuad(from, corners, map)) return {};
  QPainter p(&pic);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(map);
  p.drawImage(0, 0, qr);
  p.end();
  return pic.convertToFormat(QImage::Format_Grayscale8);
}

Grey View(const QImage& grey) { return {grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())}; }

// The square of side pixels about centre, turned by angle degrees, with its
// far edge (bottom) keystone times as long as its near one and foreshortened
// by squash.
QPolygonF Outline(QPointF centre, double side, double angle, double keystone = 1, double squash = 1) {
  const double k = std::sqrt(keystone), hx = side / 2, hy = side / 2 * squash;
  QPolygonF quad;
  quad << QPointF(-hx / k, -hy) << QPointF(hx / k, -hy) << QPointF(hx * k, hy) << QPointF(-hx * k, hy);
  return QTransform().translate(centre.x(), centre.y()).rotate(angle).map(quad);
}

// The frame that the picture's first located symbol reads best with.
std::vector<Frame> FramesOf(const QImage& grey) {
  const std::vector<Candidate> found = Triangles(FindFinders(View(grey)));
  if (found.empty()) return {};
  return Frames(View(grey), found.front());
}

}  // namespace

TEST(QrSymbols, ASymbolAtAnyTurnAndSlantIsTracedModuleByModule) {
  struct Case {
    double angle, keystone, squash;
  };
  const Case cases[] = {{0, 1, 1},     {45, 1, 1},      {-45, 1, 1},     {90, 1, 1},     {135, 1.2, 0.9},
                        {200, 1, 0.75}, {300, 1.35, 0.7}, {20, 1.35, 0.8}, {-60, 1.3, 1}};
  const QString code = QStringLiteral("k7wq2mzp9");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("angle %1 keystone %2 squash %3").arg(c.angle).arg(c.keystone).arg(c.squash).toStdString());
    const QImage pic = Symbol(code, Outline(QPointF(250, 250), 150, c.angle, c.keystone, c.squash));
    const std::vector<Frame> frames = FramesOf(pic);
    ASSERT_FALSE(frames.empty());
    const Frame& f = frames.front();
    EXPECT_EQ(f.dimension, n);
    EXPECT_LT(f.residual, 0.3);
    const std::vector<uint8_t> modules = Classify(SampleModules(View(pic), f), f.dimension, 0);
    ASSERT_EQ(modules.size(), truth.size());
    int wrong = 0;
    for (size_t i = 0; i < truth.size(); ++i) wrong += modules[i] != truth[i];
    EXPECT_LE(wrong, 3);
    EXPECT_TRUE(IsQrSymbol(Inspect(View(pic), f)));
  }
}

TEST(QrSymbols, TheFixedPartsInSightTellASymbolFromFinderMarksAroundRandomModules) {
  // A symbol whose middle is hidden under something flat shows a symbol
  // wherever it can be seen; three finder marks around random modules,
  // whole or half under a flat card, show no timing or format that agree.
  const QString code = QStringLiteral("b3nxv8r2t");
  const QPolygonF outline = Outline(QPointF(250, 250), 160, 25, 1.1);
  auto flat = [](QColor colour, QPolygonF where) {
    return [colour, where](QPainter& p, int) {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawPolygon(where);
    };
  };
  auto random = [](unsigned seed) {  // the symbol's modules but for its finders, random
    return [seed](QPainter& p, int n) {
      QRandomGenerator rng(seed);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          if ((x < 8 && y < 8) || (x >= n - 8 && y < 8) || (x < 8 && y >= n - 8)) continue;
          p.fillRect(QRectF(x, y, 1, 1), rng.bounded(2) ? Qt::black : Qt::white);
        }
    };
  };
  const double a = 21;  // modules a side of the symbol
  // Across the middle, between the finders above and the one below.
  const QPolygonF band = QPolygonF() << QPointF(-2, 8.3) << QPointF(a + 2, 8.3) << QPointF(a + 2, 13) << QPointF(-2, 13);
  const QPolygonF middle = QPolygonF() << QPointF(8, 0) << QPointF(a - 8, 0) << QPointF(a - 8, 8) << QPointF(a, 8)
                                       << QPointF(a, a) << QPointF(8, a) << QPointF(8, a - 8) << QPointF(0, a - 8)
                                       << QPointF(0, 8) << QPointF(8, 8);
  const QPolygonF corner = QPolygonF() << QPointF(9, 9) << QPointF(a + 4, 9) << QPointF(a + 4, a + 4)
                                       << QPointF(9, a + 4);
  struct Case {
    const char* what;
    std::function<void(QPainter&, int)> cover;
    bool symbol;
  };
  const Case cases[] = {
      {"a symbol", {}, true},
      {"glare across its middle", flat(QColor(250, 250, 248), band), true},
      {"a finger across its middle", flat(QColor(190, 150, 120), band), true},
      {"all but its finders washed out", flat(QColor(252, 252, 252), middle), true},
      {"finder marks around random modules", random(3), false},
      {"finder marks around other random modules", random(4), false},
      {"finder marks around random modules, a card over a corner",
       [&](QPainter& p, int n) {
         random(5)(p, n);
         flat(QColor(240, 240, 236), corner)(p, n);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage pic = Symbol(code, outline, 500, 500, c.cover);
    const std::vector<Frame> frames = FramesOf(pic);
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.front().residual, 0.3);
    EXPECT_EQ(IsQrSymbol(Inspect(View(pic), frames.front())), c.symbol);
  }
}

TEST(QrSymbols, TwoFindersTellWhereTheThirdStands) {
  // A finger along two sides of one finder (the finder itself whole), or a
  // finder too soft for the row search: the two others tell where to look,
  // and the third is found there.
  const QString code = QStringLiteral("h4jtc6pz2");
  const QPolygonF outline = Outline(QPointF(250, 250), 150, -30, 1.1);
  const QImage pic = Symbol(code, outline, 500, 500, [](QPainter& p, int) {
    p.fillRect(QRectF(-3, -3, 13, 2.75), QColor(190, 150, 120));
    p.fillRect(QRectF(-3, -3, 2.75, 13), QColor(190, 150, 120));
  });
  QTransform toPic;  // module coordinates to the picture
  ASSERT_TRUE(QTransform::quadToQuad(QPolygonF() << QPointF(0, 0) << QPointF(21, 0) << QPointF(21, 21) << QPointF(0, 21),
                                     outline, toPic));
  auto near = [&](const std::vector<Finder>& finders, QPointF want) {
    for (const Finder& f : finders)
      if (std::hypot(f.x - want.x(), f.y - want.y()) < 10) return f;
    return Finder{};
  };
  const std::vector<Finder> finders = FindFinders(View(pic));
  const Finder a = near(finders, toPic.map(QPointF(17.5, 3.5))), b = near(finders, toPic.map(QPointF(3.5, 17.5)));
  ASSERT_GT(a.module, 0);
  ASSERT_GT(b.module, 0);
  const QPointF third = toPic.map(QPointF(3.5, 3.5));
  bool found = false;
  for (const Candidate& c : Completed(View(pic), a, b)) {
    const std::vector<Frame> frames = Frames(View(pic), c);
    if (frames.empty() || frames.front().residual > 0.3 || frames.front().dimension != 21) continue;
    EXPECT_LT(std::hypot(c.topLeft.x() - third.x(), c.topLeft.y() - third.y()), 6);
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST(QrSymbols, ThreeFindersFrameASymbolOnlyAsFarApartAsSomeVersionHasThem) {
  // Three finder squares on blank paper, everything between them hidden: a
  // symbol when they stand as one of some version does (14 modules apart:
  // version 1, 18: version 2), none when they do not (16).
  struct Case {
    int apart;
    bool symbol;
  };
  for (const Case c : {Case{14, true}, Case{16, false}, Case{18, true}}) {
    SCOPED_TRACE(c.apart);
    constexpr double m = 7;
    QImage pic(500, 500, QImage::Format_RGB32);
    pic.fill(QColor(110, 110, 110));
    {
      QPainter p(&pic);
      p.translate(250, 250);
      p.rotate(-20);
      const double side = (c.apart + 7 + 8) * m;  // with a quiet zone of four modules
      p.fillRect(QRectF(-side / 2, -side / 2, side, side), QColor(245, 245, 240));
    }
    const double h = (c.apart + 7) * m / 2 - 3.5 * m;  // finder centres from the middle
    const QTransform turn = QTransform().translate(250, 250).rotate(-20);
    F::DrawFinderMarks(pic, {turn.map(QPointF(-h, -h)), turn.map(QPointF(h, -h)), turn.map(QPointF(-h, h))}, m, -20);
    const QImage grey = pic.convertToFormat(QImage::Format_Grayscale8);
    const std::vector<Frame> frames = FramesOf(grey);
    const bool symbol = !frames.empty() && frames.front().residual <= 0.3 && IsQrSymbol(Inspect(View(grey), frames.front()));
    EXPECT_EQ(symbol, c.symbol);
    if (c.symbol) EXPECT_EQ(frames.front().dimension, c.apart + 7);
  }
}

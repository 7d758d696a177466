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

// Module coordinates of a version 1 symbol onto its outline in the picture.
QTransform ModulesOnto(const QPolygonF& outline) {
  QTransform t;
  QTransform::quadToQuad(QPolygonF() << QPointF(0, 0) << QPointF(21, 0) << QPointF(21, 21) << QPointF(0, 21), outline, t);
  return t;
}

// Whether the symbols completed from the finders at pa and pb take their
// third finder where it stands (within a module of m pixels); a third taken
// anywhere else fails.
bool ThirdTakenWhereItStands(const std::vector<Candidate>& completed, QPointF pa, QPointF pb, QPointF third, double m) {
  bool found = false;
  for (const Candidate& cand : completed) {
    const QPointF corners[] = {cand.topLeft, cand.topRight, cand.bottomLeft};
    for (const QPointF& corner : corners)
      if (std::hypot(corner.x() - pa.x(), corner.y() - pa.y()) > 2 * m &&
          std::hypot(corner.x() - pb.x(), corner.y() - pb.y()) > 2 * m) {
        EXPECT_LT(std::hypot(corner.x() - third.x(), corner.y() - third.y()), m)
            << "taken at " << corner.x() << ", " << corner.y();
        found = found || std::hypot(corner.x() - third.x(), corner.y() - third.y()) < m;
      }
  }
  return found;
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

TEST(QrSymbols, ASymbolTurnedFarAwayIsTracedInModulesOfItsOwnEachWay) {
  // Turned 60 to 70 degrees away from the camera: foreshortened to 0.37-0.5
  // along the rows, the columns or a diagonal, keystoned as well. Its
  // finders show too tall or too wide for a card held towards the camera,
  // its triangle too far from a square; the stretched finders find it.
  struct Case {
    double angle, keystone, squash;
    double side = 300;
    int w = 500, h = 500;
    bool part = false;  // the part of a file read about it, which it may fill
  };
  const Case cases[] = {{0, 1.2, 0.37}, {90, 1.3, 0.4}, {30, 1.15, 0.45}, {180, 1.35, 0.4},
                        // The part of a file read about a small card: the symbol
                        // fills it along its rows, its modules there wider than
                        // any finder that stands square in so low a picture.
                        {0, 1.2, 0.4, 260, 420, 200, true}};
  const QString code = QStringLiteral("k7wq2mzp9");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("angle %1 keystone %2 squash %3").arg(c.angle).arg(c.keystone).arg(c.squash).toStdString());
    const QImage pic = Symbol(code, Outline(QPointF(c.w / 2.0, c.h / 2.0), c.side, c.angle, c.keystone, c.squash), c.w, c.h);
    std::vector<Finder> stretched;
    Search search;
    search.filled = c.part;
    const std::vector<Finder> finders = FindFinders(View(pic), search, &stretched);
    // Without the stretched finders, no symbol.
    EXPECT_TRUE(Triangles(finders).empty());
    const std::vector<Candidate> found = SteepTriangles(finders, stretched);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found.front().steep);
    const std::vector<Frame> frames = Frames(View(pic), found.front());
    ASSERT_FALSE(frames.empty());
    const Frame& f = frames.front();
    EXPECT_EQ(f.dimension, n);
    // Its finders' squares traced within the fit the modules are still read
    // from plainly (in its short modules), and the modules decode.
    EXPECT_LT(f.residual, 0.6);
    std::vector<double> certainty;
    const std::vector<uint8_t> modules = Classify(SampleModules(View(pic), f), f.dimension, 0, 0, &certainty);
    ASSERT_EQ(modules.size(), truth.size());
    EXPECT_EQ(DecodeModules(modules, std::vector<uint8_t>(modules.size(), 0), f.dimension, &certainty), code);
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
  const QTransform toPic = ModulesOnto(outline);  // module coordinates to the picture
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

TEST(QrSymbols, InDimLightTheThirdFinderIsFoundFromTwoWhereItStandsOnly) {
  // A card out of focus before a bright window: paper and ink a few tens of
  // grey levels apart under the sensor's noise, so that a finder's ring
  // stands less above its middle than daylight's least. Two finders across
  // the diagonal tell where to look; the third is found where it stands, and
  // where a hand hides it nothing is taken for it.
  const QString code = QStringLiteral("hb7vhxhe5");
  const QPolygonF outline = Outline(QPointF(250, 250), 210, -7, 1.02);
  const QTransform toPic = ModulesOnto(outline);  // module coordinates to the picture
  const double m = 10;
  struct Case {
    const char* what;
    bool hidden;
    double light = 0.11, defocus = 0.45;  // defocus in modules
    int noise = 4;                         // grey levels each way
  } const cases[] = {{"the third finder in the dim light", false},
                     {"the third finder under a hand", true},
                     {"the third finder in deep shadow, further out of focus", false, 0.08, 0.55, 6},
                     {"the third finder in deep shadow under a hand", true, 0.08, 0.55, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage pic = Symbol(code, outline, 500, 500, [&](QPainter& p, int) {
      if (c.hidden) p.fillRect(QRectF(-1, -1, 9, 9), QColor(236, 236, 232));
    }).convertToFormat(QImage::Format_RGB32);
    F::GaussianBlur(pic, c.defocus * m);
    // A tenth of the light or less, and the sensor's noise.
    QRandomGenerator noise(4711);
    QImage dim(pic.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x)
        dim.scanLine(y)[x] = uchar(std::clamp(
            qGray(pic.pixel(x, y)) * c.light + 4 + noise.bounded(2 * c.noise + 1) - c.noise, 0.0, 255.0));
    const QPointF pa = toPic.map(QPointF(17.5, 3.5)), pb = toPic.map(QPointF(3.5, 17.5));
    const Finder a{pa.x(), pa.y(), m, 5}, b{pb.x(), pb.y(), m, 5};
    const QPointF third = toPic.map(QPointF(3.5, 3.5));
    std::vector<Candidate> faint;
    Completed(View(dim), a, b, &faint);
    EXPECT_EQ(ThirdTakenWhereItStands(faint, pa, pb, third, m), !c.hidden);
  }
}

TEST(QrSymbols, EachFinderIsFoundOnceWhereverItStandsAlongTheRows) {
  // Rows are read in runs, long ones many pixels at a time, and the
  // thresholds in blocks: a symbol a pixel further along, in a picture of a
  // width no block or run step divides, its right-hand finder a quiet zone
  // from the edge or its left-hand ones at the very first pixels, shows its
  // three finders all the same.
  const QString code = QStringLiteral("m2xk8vq4d");
  constexpr double m = 3;          // pixels a module
  constexpr double side = 21 * m;  // the symbol without its quiet zone
  for (const int width : {150, 157, 163}) {
    for (int shift = 0; shift < 9; ++shift) {
      // From a symbol whose left edge lies just inside the picture to one
      // whose quiet zone ends at its right edge.
      const double left = shift == 8 ? width - side - 4 * m : 2 + shift;
      SCOPED_TRACE(QStringLiteral("width %1 left %2").arg(width).arg(left).toStdString());
      QPolygonF square;
      square << QPointF(left, 20) << QPointF(left + side, 20) << QPointF(left + side, 20 + side)
             << QPointF(left, 20 + side);
      const QImage pic = Symbol(code, square, width, 110);
      const std::vector<Finder> finders = FindFinders(View(pic));
      for (const QPointF want : {QPointF(left + 3.5 * m, 20 + 3.5 * m), QPointF(left + side - 3.5 * m, 20 + 3.5 * m),
                                 QPointF(left + 3.5 * m, 20 + side - 3.5 * m)}) {
        int found = 0;
        for (const Finder& f : finders)
          if (std::hypot(f.x - want.x(), f.y - want.y()) < 1.5) {
            ++found;
            EXPECT_NEAR(f.module, m, 0.5);
            EXPECT_GE(f.hits, 2);
          }
        EXPECT_EQ(found, 1) << "finder at " << want.x() << ", " << want.y();
      }
    }
  }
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

namespace {
// Nine whole codewords of a version 1 symbol (n 21) in the placement order
// from the bottom right: rows 9 to 20 of the column pairs 20/19, 18/17 and
// 16/15, three codewords of four rows each.
std::vector<std::vector<size_t>> RightHandCodewords(int n) {
  std::vector<std::vector<size_t>> words;
  for (int pair = 0; pair < 3; ++pair)
    for (int block = 0; block < 3; ++block) {
      std::vector<size_t> at;
      for (int row = 9 + 4 * block; row < 13 + 4 * block; ++row)
        for (int column : {20 - 2 * pair, 19 - 2 * pair}) at.push_back(size_t(row) * size_t(n) + size_t(column));
      words.push_back(at);
    }
  return words;
}
}  // namespace

TEST(QrSymbols, ModulesDecodeWithUnknownOnesAndWrongOnesWithinTheCheckCodewords) {
  // A card's symbol (version 1 at the level the cards get, 13 check
  // codewords): unknown modules cost one check codeword for each codeword
  // they touch, wrong ones two; beyond that nothing is returned, never a
  // wrong code.
  const QString code = QStringLiteral("k7wq2mzp9");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  ASSERT_EQ(n, 21);
  // The data modules of the right-hand column pair, bottom up: in the
  // placement order, each four rows hold one codeword.
  auto codewordModules = [&](int word) {
    std::vector<size_t> at;
    const int right = 20, bottom = 20 - 4 * word;
    for (int row = bottom; row > bottom - 4; --row)
      for (int column : {right, right - 1}) at.push_back(size_t(row) * size_t(n) + size_t(column));
    return at;
  };
  struct Case {
    const char* what;
    int unknownWords, wrongWords;  // codewords of the right-hand column pair (three hold no more)
    bool reads;
  };
  const Case cases[] = {
      {"clean", 0, 0, true},
      {"three codewords wrong", 0, 3, true},
      {"three codewords unknown", 3, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dark = truth, unknown(truth.size(), 0);
    for (int w = 0; w < c.unknownWords; ++w)
      for (size_t i : codewordModules(w)) {
        unknown[i] = 1;
        dark[i] = 0;  // a guess, often wrong
      }
    for (int w = c.unknownWords; w < c.unknownWords + c.wrongWords; ++w)
      for (size_t i : codewordModules(w)) dark[i] ^= 1;
    EXPECT_EQ(DecodeModules(dark, unknown, n), c.reads ? code : QString()) << c.what;
  }
  // Spread over the whole symbol: up to 12 unknown codewords read (one
  // check codeword stays spare), 7 wrong ones are too many, 4 wrong and 4
  // unknown read, 5 wrong and 3 unknown do not.
  QRandomGenerator rng(5);
  auto spoil = [&](int unknownCount, int wrongCount) {
    std::vector<uint8_t> dark = truth, unknown(truth.size(), 0);
    // Whole codewords in the placement order from the bottom right: the
    // column pairs 20/19, 18/17 and 16/15 (up, down, up) hold 3 x 5 codewords
    // of four rows each below the top finders' rows 0 to 8... take the
    // rows 9 to 20 of those pairs, three codewords each.
    const std::vector<std::vector<size_t>> words = RightHandCodewords(n);
    std::vector<size_t> order(words.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int k = 0; k < unknownCount; ++k)
      for (size_t i : words[order[size_t(k)]]) {
        unknown[i] = 1;
        dark[i] = uint8_t(rng.bounded(2));
      }
    for (int k = unknownCount; k < unknownCount + wrongCount; ++k)
      for (size_t i : words[order[size_t(k)]]) dark[i] ^= 1;
    return DecodeModules(dark, unknown, n);
  };
  EXPECT_EQ(spoil(9, 0), code);
  EXPECT_EQ(spoil(4, 4), code);
  EXPECT_EQ(spoil(0, 7), QString());
  EXPECT_EQ(spoil(3, 5), QString());
  // A symbol's modules that were never a symbol: random.
  std::vector<uint8_t> random(truth.size());
  for (auto& m : random) m = uint8_t(rng.bounded(2));
  EXPECT_EQ(DecodeModules(random, std::vector<uint8_t>(truth.size(), 0), n), QString());
}

TEST(QrSymbols, TheSignsOfASymbolAgreeOnlyWhereOneIs) {
  // Where a located symbol reads as no code, its card is marked only when
  // its own parts agree on one: timing patterns alternating, a format word,
  // the dark module, data about half dark. Finder marks around random
  // modules, a chessboard, gingham or stripes at the finders' module size,
  // or flat paper show them together about never.
  const QString code = QStringLiteral("m5qz8wtk3");
  const QPolygonF outline = Outline(QPointF(250, 250), 160, -18, 1.08);
  auto outsideFinders = [](int x, int y, int n) {
    return !((x < 8 && y < 8) || (x >= n - 8 && y < 8) || (x < 8 && y >= n - 8));
  };
  // Every module but the finders' (and their separators') painted by dark(x, y).
  auto modules = [&](std::function<bool(int, int, QRandomGenerator&)> dark, unsigned seed = 1) {
    return [=](QPainter& p, int n) {
      QRandomGenerator rng(seed);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          if (outsideFinders(x, y, n)) p.fillRect(QRectF(x, y, 1, 1), dark(x, y, rng) ? Qt::black : Qt::white);
    };
  };
  struct Case {
    std::string what;
    std::function<void(QPainter&, int)> cover;
    bool symbol;
  };
  std::vector<Case> cases = {
      {"a symbol", {}, true},
      {"a chessboard", modules([](int x, int y, QRandomGenerator&) { return (x + y) % 2 == 0; }), false},
      {"a chessboard the other way", modules([](int x, int y, QRandomGenerator&) { return (x + y) % 2 == 1; }), false},
      {"stripes", modules([](int x, int, QRandomGenerator&) { return x % 2 == 0; }), false},
      {"gingham", modules([](int x, int y, QRandomGenerator&) { return x % 2 == 0 || y % 2 == 0; }), false},
      {"flat paper", modules([](int, int, QRandomGenerator&) { return false; }), false},
      {"a dark pane", modules([](int x, int y, QRandomGenerator&) { return x > 8 && y > 8; }), false},
  };
  for (unsigned seed = 1; seed <= 40; ++seed)
    cases.push_back({"finder marks around random modules " + std::to_string(seed),
                     modules([](int, int, QRandomGenerator& rng) { return rng.bounded(2) == 1; }, seed), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage pic = Symbol(code, outline, 500, 500, c.cover);
    const std::vector<Frame> frames = FramesOf(pic);
    ASSERT_FALSE(frames.empty());
    const Frame& f = frames.front();
    EXPECT_EQ(ShowsSymbol(ReadSigns(View(pic), f, Centres(f))), c.symbol);
    EXPECT_EQ(ShowsSymbol(ReadSigns(View(pic), f, FollowedCentres(View(pic), f))), c.symbol);
  }
}

TEST(QrSymbols, WavyPaperMayBendAFewTimingModulesOutOnlyWhereTheFormatIsPlain) {
  // Signs as a grid that follows wavy paper reads them: a few timing modules
  // fall between grid points. Where both format copies name one word it is
  // a symbol; copies on two words, or one copy alone, are not.
  struct Case {
    const char* what;
    int timingSeen0, timingWrong0, timingSeen1, timingWrong1;
    int distance0, word0, distance1, word1;
    bool symbol;
  };
  const Case cases[] = {
      {"two timing modules out, both copies on one word", 5, 2, 5, 0, 0, 31, 1, 31, true},
      {"two timing modules out, copies on two words", 5, 2, 5, 0, 0, 31, 1, 30, false},
      {"two timing modules out, one copy plain", 5, 2, 5, 0, 0, 31, 99, -1, false},
      {"three of ten timing modules out, both copies on one word", 5, 2, 5, 1, 0, 31, 1, 31, false},
      {"whole timing, a copy one bit off", 5, 0, 5, 0, 1, 24, 4, 13, true},
      // A grid drawn to the timing makes it whole on random modules too.
      {"whole timing, a copy two bits off", 5, 0, 5, 0, 2, 24, 4, 13, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Signs s;
    s.timingSeen[0] = c.timingSeen0;
    s.timingWrong[0] = c.timingWrong0;
    s.timingSeen[1] = c.timingSeen1;
    s.timingWrong[1] = c.timingWrong1;
    s.formatDistance[0] = c.distance0;
    s.formatWord[0] = c.word0;
    s.formatDistance[1] = c.distance1;
    s.formatWord[1] = c.word1;
    s.darkModule = 1;
    s.dataModules = 208;
    s.dataSeen = 208;
    s.dataDark = 100;
    EXPECT_EQ(ShowsSymbol(s), c.symbol);
  }
}

namespace {
// The picture of code's symbol (eight pixels a module, quiet zone of four)
// on paper waved about one axis: each column moved down (rows: each row
// moved right) by amplitude modules times a sine of period modules.
QImage Waved(const QString& code, bool columns, double amplitude, double period, double phase) {
  constexpr int kScale = 8;
  const QImage flat = F::QrPicture(code, kScale).convertToFormat(QImage::Format_RGB32);
  QImage out(flat.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  for (int y = 0; y < flat.height(); ++y)
    for (int x = 0; x < flat.width(); ++x) {
      const int along = columns ? x : y;
      const double d = amplitude * kScale * std::sin(2 * M_PI * along / (period * kScale) + phase);
      const int sx = columns ? x : int(std::lround(x - d)), sy = columns ? int(std::lround(y - d)) : y;
      if (sx >= 0 && sy >= 0 && sx < flat.width() && sy < flat.height()) out.setPixel(x, y, flat.pixel(sx, sy));
    }
  return out;
}
}  // namespace

TEST(QrSymbols, PaperWavedAboutOneAxisIsReadFromStripsMovedAsAWhole) {
  // A wave of up to a module each way bends the finders, so that the frame
  // fitted to them is off by a module or more where no finder holds it; the
  // strips moved along themselves, all chosen together, read the modules.
  // A flat card reads as well from them as from its frame.
  struct Case {
    const char* what;
    bool columns;
    double amplitude, period, phase, angle;
  };
  const Case cases[] = {
      {"columns, a steep wave", true, 0.95, 16.5, 0.7, 16},
      {"columns, a long wave, turned", true, 1.0, 25, 2.5, -110},
      {"rows, a steep wave", false, 0.9, 17, 4.0, 30},
      {"flat", true, 0, 20, 0, 25},
  };
  const QString code = QStringLiteral("7xgs762zo");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage qr = Waved(code, c.columns, c.amplitude, c.period, c.phase);
    // The symbol about 200 pixels a side, turned.
    const double side = 200.0 * qr.width() / (qr.width() - 64);
    const QTransform turn = QTransform().translate(250, 250).rotate(c.angle).scale(side / qr.width(), side / qr.width())
                                .translate(-qr.width() / 2.0, -qr.height() / 2.0);
    QImage pic(500, 500, QImage::Format_RGB32);
    pic.fill(QColor(110, 110, 110));
    {
      QPainter p(&pic);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.setTransform(turn);
      p.drawImage(0, 0, qr);
    }
    const QImage grey = pic.convertToFormat(QImage::Format_Grayscale8);
    const std::vector<Frame> frames = FramesOf(grey);
    ASSERT_FALSE(frames.empty());
    const Frame& f = frames.front();
    ASSERT_EQ(f.dimension, n);
    auto modulesOf = [&](const std::vector<QPointF>& centres) {
      return Classify(SampleAround(View(grey), f, centres), n, 0);
    };
    auto wrongOf = [&](const std::vector<uint8_t>& modules) {
      int wrong = 0;
      for (size_t i = 0; i < truth.size(); ++i) wrong += modules[i] != truth[i];
      return wrong;
    };
    const std::vector<uint8_t> bent = modulesOf(BentCentres(View(grey), f, c.columns, false));
    EXPECT_LE(wrongOf(bent), 3);
    EXPECT_EQ(DecodeModules(bent, std::vector<uint8_t>(truth.size(), 0), n).toStdString(), code.toStdString());
    // The frame's own grid misses the modules of waved paper.
    if (c.amplitude > 0) EXPECT_GT(wrongOf(modulesOf(Centres(f))), 20);
  }
}

TEST(QrSymbols, DoubtfulCodewordsAreTakenAsUnknownWhileCheckCodewordsStaySpare) {
  // Grain and smear make some modules read close to their threshold: where
  // the wrong codewords are the least certain ones, they count as unknown
  // (one check codeword each, not two) and the symbol reads; where the
  // doubt falls on codewords read right, the wrong ones stay too many and
  // nothing is returned, never a wrong code.
  const QString code = QStringLiteral("k7wq2mzp9");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  ASSERT_EQ(n, 21);
  const std::vector<std::vector<size_t>> words = RightHandCodewords(n);
  const std::vector<uint8_t> none(truth.size(), 0);
  struct Case {
    const char* what;
    int wrong;             // the first codewords read wrong
    int doubtFrom, doubt;  // codewords read close to their threshold
    bool reads;
  };
  const Case cases[] = {
      {"seven wrong, all of them doubtful", 7, 0, 7, true},
      {"five wrong, doubtful with two right ones", 5, 0, 7, true},
      {"seven wrong, the doubt on two right ones", 7, 7, 2, false},
      {"seven wrong, none doubtful", 7, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dark = truth;
    std::vector<double> certainty(truth.size(), 60.0);
    for (int w = 0; w < c.wrong; ++w)
      for (size_t i : words[size_t(w)]) dark[i] ^= 1;
    for (int w = c.doubtFrom; w < c.doubtFrom + c.doubt; ++w)
      for (size_t i : words[size_t(w)]) certainty[i] = 2.0;
    EXPECT_EQ(DecodeModules(dark, none, n, &certainty), c.reads ? code : QString()) << c.what;
    if (c.wrong > 6) EXPECT_EQ(DecodeModules(dark, none, n), QString()) << c.what << ", without the certainty";
  }
  // Random modules, however doubtful, are no symbol.
  QRandomGenerator rng(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> random(truth.size());
    std::vector<double> certainty(truth.size());
    for (size_t i = 0; i < random.size(); ++i) {
      random[i] = uint8_t(rng.bounded(2));
      certainty[i] = rng.bounded(50.0);
    }
    EXPECT_EQ(DecodeModules(random, none, n, &certainty), QString());
  }
}

TEST(QrSymbols, ClosingAPrintsLightLinesGivesItsFindersBackAndKeepsItsModules) {
  // Light lines a third of a module wide across every other row, as a
  // banded inkjet print shows them, at five pixels a module: the lines
  // break each finder into stripes; closed, the symbol is traced again
  // module by module, and a plain symbol loses nothing by the closing.
  const QString code = QStringLiteral("k7wq2mzp9");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  auto bands = [](QPainter& p, int sides) {
    for (double y = 0.8; y < sides; y += 2.1) p.fillRect(QRectF(-4, y, sides + 8, 0.35), QColor(240, 240, 240));
  };
  struct Case {
    const char* what;
    double angle;
    bool banded;
  };
  const Case cases[] = {{"banded, square", 0, true}, {"banded, turned", 23, true}, {"plain, turned", -35, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage pic = Symbol(code, Outline(QPointF(250, 250), 5.0 * n, c.angle), 500, 500,
                              c.banded ? std::function<void(QPainter&, int)>(bands) : nullptr);
    if (c.banded) EXPECT_TRUE(Triangles(FindFinders(View(pic))).empty());
    const std::vector<uint8_t> closed = WithoutLightLines(View(pic), 1);
    const Grey view{closed.data(), pic.width(), pic.height(), pic.width()};
    const std::vector<Candidate> found = Triangles(FindFinders(view));
    ASSERT_FALSE(found.empty());
    const std::vector<Frame> frames = Frames(view, found.front());
    ASSERT_FALSE(frames.empty());
    const std::vector<uint8_t> modules = Classify(SampleModules(view, frames.front()), frames.front().dimension, 0);
    ASSERT_EQ(modules.size(), truth.size());
    int wrong = 0;
    for (size_t i = 0; i < truth.size(); ++i) wrong += modules[i] != truth[i];
    EXPECT_LE(wrong, 3);
  }
  // A line as wide as the radius allows is closed; a light square a pixel
  // wider than that keeps its size and place.
  QImage pic(40, 40, QImage::Format_Grayscale8);
  pic.fill(20);
  for (int y = 0; y < 40; ++y) {
    pic.scanLine(y)[10] = pic.scanLine(y)[11] = 230;  // a line two pixels wide
    if (y >= 20 && y < 25) std::fill(pic.scanLine(y) + 25, pic.scanLine(y) + 30, uchar(230));  // a 5 x 5 square
  }
  const std::vector<uint8_t> closed = WithoutLightLines(View(pic), 2);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool square = y >= 20 && y < 25 && x >= 25 && x < 30;
      ASSERT_EQ(closed[size_t(y) * 40 + size_t(x)], square ? 230 : 20) << x << "," << y;
    }
}

TEST(QrSymbols, ACardTurnedFarAwayIsLookedAtFirstBesideAFabricsManyFinderMarks) {
  // A curtain's fine checks beside the card: a hundred finder-like squares,
  // each crossed by more rows than the card's three stretched finders.
  std::vector<Finder> fabric;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 10; ++col) fabric.push_back({546.0 + 10.5 * col, 400.0 + 14.0 * row, 1.29, 20});
  const std::vector<Finder> stretched = {{480.4, 439.5, 1.68, 15}, {501.9, 447.2, 1.80, 15}, {460.1, 490.6, 1.69, 15}};
  const std::vector<Candidate> steep = SteepTriangles(fabric, stretched);
  ASSERT_FALSE(steep.empty());
  for (int f : steep.front().finders) EXPECT_GE(f, int(fabric.size()));  // the stretched count after the others
}

TEST(QrSymbols, ADimCardsFindersAreFoundBesideSomethingFarLighter) {
  // A card in backlight, its paper at an eighth of full light and its ink
  // near black, at 3.4 pixels a module, with something far lighter than
  // its paper a module or two beside its finders: fingers over its edges,
  // a window behind it. Thresholds that take the light in make the card's
  // paper dark about those finders; all three are still found, and the
  // symbol is traced module by module.
  const QString code = QStringLiteral("j8bgvzw4k");
  int n = 0;
  const std::vector<uint8_t> truth = TruthModules(code, n);
  const double module = 3.4;
  const QPointF centre(250, 250);
  const double half = module * n / 2;
  struct Case {
    const char* what;
    std::vector<QRectF> light;  // in the picture's pixels
  };
  const double finderRow = centre.y() + half - 3.5 * module;  // the lower finders' middle
  const Case cases[] = {
      {"fingers beside both lower finders",
       {QRectF(centre.x() - half - 1.5 * module - 60, finderRow - 8, 60, 16),
        QRectF(centre.x() + half + 1.5 * module, finderRow - 8, 60, 16)}},
      {"a window just beyond the quiet zone", {QRectF(centre.x() + half + 2 * module, 0, 200, 500)}},
      {"nothing lighter beside it", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage pic = Symbol(code, Outline(centre, module * n, 0), 500, 500);
    for (int y = 0; y < pic.height(); ++y) {
      uchar* row = pic.scanLine(y);
      for (int x = 0; x < pic.width(); ++x) {
        row[x] = uchar(3 + row[x] * 28 / 255);
        for (const QRectF& r : c.light)
          if (r.contains(x + 0.5, y + 0.5)) row[x] = 170;
      }
    }
    const std::vector<Candidate> found = Triangles(FindFinders(View(pic)));
    EXPECT_FALSE(found.empty());
    if (found.empty()) continue;
    const std::vector<Frame> frames = Frames(View(pic), found.front());
    EXPECT_FALSE(frames.empty());
    if (frames.empty()) continue;
    const std::vector<uint8_t> modules = Classify(SampleModules(View(pic), frames.front()), frames.front().dimension, 0);
    ASSERT_EQ(modules.size(), truth.size());
    int wrong = 0;
    for (size_t i = 0; i < truth.size(); ++i) wrong += modules[i] != truth[i];
    EXPECT_LE(wrong, 3);
  }
}

TEST(QrSymbols, ACardInAGlossySleeveIsFoundAndReadAcrossItsStreak) {
  // A card in a glossy sleeve in dim light, at 4.3 pixels a module: the
  // sleeve's veil lifts its ink to a few grey levels below its paper, the
  // card's edge beyond the quiet zone is far darker, and a thin streak of
  // reflected light, far lighter than the paper, crosses the symbol. All
  // three finders are found, and the modules under the streak are taken as
  // unknown: they neither count as light nor lift the threshold of the
  // modules beside them.
  const QString code = QStringLiteral("ktpzqbek1");
  const double module = 4.3;
  const QPointF centre(250, 250);
  struct Case {
    const char* what;
    double angle;      // the streak's, degrees from the rows
    QPointF through;   // a point it passes, in modules from the symbol's middle
    double width;      // modules
  };
  const Case cases[] = {
      {"a streak across the middle, between the finders", 35, {0, 0}, 1.2},
      {"a streak along the rows, beside the top finders", 12, {0.62, -2.93}, 0.6},
      {"no streak: the veil alone", 0, {0, 1000}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int n = 0;
    TruthModules(code, n);
    QImage pic = Symbol(code, Outline(centre, module * n, 12), 500, 500);
    const double a = c.angle * M_PI / 180, nx = -std::sin(a), ny = std::cos(a);
    const QPointF at = centre + c.through * module;
    const double half = module * (n + 8) / 2;  // the card's paper: the symbol and its quiet zone
    QRandomGenerator noise(7);
    for (int y = 0; y < pic.height(); ++y) {
      uchar* row = pic.scanLine(y);
      for (int x = 0; x < pic.width(); ++x) {
        double v = 6 + row[x] * 24.0 / 255;  // in the shadow before a window
        // The veil over the card's paper (the symbol and its quiet zone),
        // the streak across it.
        const QPointF p = QTransform().rotate(-12).map(QPointF(x + 0.5, y + 0.5) - centre);
        if (std::abs(p.x()) < half && std::abs(p.y()) < half) {
          const double d = std::abs((x + 0.5 - at.x()) * nx + (y + 0.5 - at.y()) * ny) / module;
          const double t = d < c.width / 2 ? 0.85 : 0.45;
          v += (246 - v) * t;
        }
        row[x] = uchar(std::clamp(v + int(noise.bounded(5)) - 2, 0.0, 255.0));
      }
    }
    const Grey view = View(pic);
    const std::vector<Candidate> found = Triangles(FindFinders(view));
    EXPECT_FALSE(found.empty());
    if (found.empty()) continue;
    const std::vector<Frame> frames = Frames(view, found.front());
    EXPECT_FALSE(frames.empty());
    if (frames.empty()) continue;
    const Frame& f = frames.front();
    const std::vector<double> levels = SampleAround(view, f, Centres(f));
    const std::vector<uint8_t> unknown = HiddenModules(view, f, levels);
    const std::vector<uint8_t> modules = Classify(WithoutHidden(levels, unknown, f.dimension), f.dimension, 0);
    EXPECT_EQ(DecodeModules(modules, unknown, f.dimension), code);
  }
}

TEST(QrSymbols, ACardWhoseStreakCutsTwoFindersIsPlacedFromTheThird) {
  // A card in a glossy sleeve in dim light whose streak of reflected light,
  // a module wide with a glow about it, runs through the middles of two of
  // its finders: no row crosses them as a finder, so no triangle or pair is
  // found. The one left tells the symbol's axes by its square; the timing
  // rows that run from it, the symbol's size and where the others stand.
  const QString code = QStringLiteral("r47nc6c3e");
  const QPointF centre(260, 260);
  struct Case {
    const char* what;
    double angle;   // the card's turn, degrees
    double module;  // pixels
    QPointF a, b;   // two points of the streak's middle, in modules from the symbol's middle
    double width;   // the streak's bright middle, modules; its glow twice as wide
  };
  int n = 0;
  TruthModules(code, n);
  const double f = n / 2.0 - 3.5;  // a finder's middle from the symbol's, in modules
  const Case cases[] = {
      {"the top right and bottom left finders cut: both timing rows from the top left", 8, 5.4, {f, -f}, {-f + 2, f}, 1.0},
      {"the top left and bottom left cut: the top right's row alone", -25, 6.0, {-f, -f}, {-f, f}, 0.9},
      {"the top left and top right cut: the bottom left's column alone", 40, 4.6, {-f, -f}, {f, -f}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage pic = Symbol(code, Outline(centre, c.module * n, c.angle), 520, 520);
    const QPointF d = c.b - c.a;
    const double length = std::hypot(d.x(), d.y());
    const double half = (n + 8) / 2.0;  // the card's paper: the symbol and its quiet zone
    QRandomGenerator noise(11);
    for (int y = 0; y < pic.height(); ++y) {
      uchar* row = pic.scanLine(y);
      for (int x = 0; x < pic.width(); ++x) {
        double v = 6 + row[x] * 24.0 / 255;  // in the shadow before a window
        const QPointF p = QTransform().rotate(-c.angle).map(QPointF(x + 0.5, y + 0.5) - centre) / c.module;
        if (std::abs(p.x()) < half && std::abs(p.y()) < half) {
          const double across = std::abs((p.x() - c.a.x()) * d.y() - (p.y() - c.a.y()) * d.x()) / length;
          v += (246 - v) * (across < c.width / 2 ? 0.85 : across < c.width ? 0.4 : 0.35);
        }
        row[x] = uchar(std::clamp(v + int(noise.bounded(5)) - 2, 0.0, 255.0));
      }
    }
    const Grey view = View(pic);
    const std::vector<Finder> finders = FindFinders(view);
    EXPECT_TRUE(Triangles(finders).empty());
    const Finder* one = nullptr;
    for (const Finder& x : finders)
      if (!one || x.hits > one->hits) one = &x;
    ASSERT_NE(one, nullptr);
    QString read;
    for (const Candidate& placed : FromOne(view, *one)) {
      for (const Frame& frame : Frames(view, placed)) {
        const std::vector<double> levels = SampleAround(view, frame, Centres(frame));
        const std::vector<uint8_t> unknown = HiddenModules(view, frame, levels);
        const std::vector<uint8_t> modules = Classify(WithoutHidden(levels, unknown, frame.dimension), frame.dimension, 0);
        if (read.isEmpty()) read = DecodeModules(modules, unknown, frame.dimension);
      }
    }
    EXPECT_EQ(read, code);
  }
}

TEST(QrSymbols, AFinderWhoseSquareCannotBeTracedStandsWhereTheOtherTwoSquaresPutIt) {
  // A sleeve's streak across one finder breaks its rings, so its square
  // cannot be traced, and moves the middle its crossing rows give by a
  // module. On flat paper the two squares traced tell where it stands: the
  // frame sits on the symbol's modules and they read.
  const QString code = QStringLiteral("ek1vf38x8");
  int n = 0;
  TruthModules(code, n);
  const QPolygonF outline = Outline(QPointF(250, 250), 9.0 * n, -14, 1.06);
  QTransform toPic;  // module coordinates to the picture
  ASSERT_TRUE(QTransform::quadToQuad(QPolygonF() << QPointF(0, 0) << QPointF(n, 0) << QPointF(n, n) << QPointF(0, n),
                                     outline, toPic));
  struct Case {
    const char* what;
    int finder;     // 0 top left, 1 top right, 2 bottom left
    QPointF moved;  // its middle as found, off by this many modules
    QPointF streak;  // the streak's way, a module long
  };
  const Case cases[] = {
      {"the top left, its middle a module down and a module left", 0, {-1.0, 1.0}, {0.83, 0.55}},
      {"the top right, its middle a module down", 1, {0, 1.0}, {-0.5, 0.87}},
      {"the bottom left, its middle a module right", 2, {1.0, 0}, {0.83, 0.55}},
      {"the top left, its middle where it is", 0, {0, 0}, {0.83, 0.55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPointF middle = c.finder == 0 ? QPointF(3.5, 3.5) : c.finder == 1 ? QPointF(n - 3.5, 3.5) : QPointF(3.5, n - 3.5);
    // Out of focus by half a module, and a sharp light streak through the
    // finder's middle, askew, and on across the symbol.
    QImage pic = Symbol(code, outline, 500, 500).convertToFormat(QImage::Format_RGB32);
    F::GaussianBlur(pic, 0.5 * 9.0);
    {
      QPainter p(&pic);
      p.setRenderHint(QPainter::Antialiasing);
      p.setTransform(toPic);
      p.setPen(QPen(Qt::white, 1.0));
      p.drawLine(middle - c.streak * 6, middle + c.streak * 14);
    }
    pic = pic.convertToFormat(QImage::Format_Grayscale8);
    const Grey view = View(pic);
    // The symbol's three finders, one of them placed off its middle.
    Candidate c0;
    c0.topLeft = toPic.map(QPointF(3.5, 3.5));
    c0.topRight = toPic.map(QPointF(n - 3.5, 3.5));
    c0.bottomLeft = toPic.map(QPointF(3.5, n - 3.5));
    c0.module = 9.0;
    QPointF* off = c.finder == 0 ? &c0.topLeft : c.finder == 1 ? &c0.topRight : &c0.bottomLeft;
    *off = toPic.map(middle + c.moved);
    const std::vector<Frame> frames = Frames(view, c0);
    ASSERT_FALSE(frames.empty());
    const Frame& f = frames.front();
    ASSERT_EQ(f.untraced, 1);
    ASSERT_EQ(f.dimension, n);
    const QPointF want = toPic.map(middle), got = f.Map(middle.x(), middle.y());
    EXPECT_LT(std::hypot(got.x() - want.x(), got.y() - want.y()), 0.35 * 9.0);
    const std::vector<double> levels = SampleAround(view, f, Centres(f));
    const std::vector<uint8_t> unknown = HiddenModules(view, f, levels);
    QString read;
    for (const double sharpen : {0.0, 0.8, 1.6})
      if (read.isEmpty()) read = DecodeModules(Classify(WithoutHidden(levels, unknown, n), n, sharpen), unknown, n);
    EXPECT_EQ(read, code);
  }
}

TEST(QrSymbols, ACardTurnedFarAwayIsSeenFaceOnFromTheSquareOfOneFinder) {
  // A card turned 60 to 70 degrees away shows its modules a third to a half
  // as long one way, along whatever axis it turned about, not only along the
  // symbol's rows. A finder's dark middle tells that axis and how much;
  // stretched back by as much, the picture shows a square symbol.
  const QString code = QStringLiteral("wei2ae5y7");
  int n = 0;
  TruthModules(code, n);
  struct Case {
    const char* what;
    double turn;     // the card's turn in its plane, degrees
    double squash;   // the foreshortening
    double axis;     // the direction it is foreshortened along, degrees
    double module;   // pixels along the unforeshortened way
  };
  const Case cases[] = {
      {"foreshortened along its rows", 0, 0.45, 0, 9},
      {"foreshortened along a diagonal of its modules: finders as rhombs", 20, 0.4, -25, 8},
      {"turned far away, steepest", 65, 0.37, 90, 10},
  };
  const QPointF centre(300, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double side = c.module * n;
    const QTransform squash = QTransform().rotate(c.axis).scale(c.squash, 1).rotate(-c.axis);
    const QTransform card = QTransform().rotate(c.turn) * squash * QTransform::fromTranslate(centre.x(), centre.y());
    QPolygonF square;
    square << QPointF(-side / 2, -side / 2) << QPointF(side / 2, -side / 2) << QPointF(side / 2, side / 2)
           << QPointF(-side / 2, side / 2);
    const QImage pic = Symbol(code, card.map(square), 600, 600);
    const Grey view = View(pic);
    // The top left finder's middle, three and a half modules in.
    const QPointF middle = card.map(QPointF(-side / 2 + 3.5 * c.module, -side / 2 + 3.5 * c.module));
    const std::optional<Foreshortening> f = ForeshorteningOf(view, {middle.x(), middle.y(), c.module * c.squash, 5});
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->ratio, 1 / c.squash, 0.1 / c.squash);
    const double axis = c.axis * M_PI / 180;
    EXPECT_GT(std::abs(f->across.x() * std::cos(axis) + f->across.y() * std::sin(axis)), 0.98);
    EXPECT_NEAR(f->module, c.module, 0.1 * c.module);

    // Face on, at half the pixels: the three finders stand as a square's corners.
    constexpr int kSize = 400;
    const std::vector<uint8_t> face = Unforeshortened(view, *f, centre, 0.5, kSize);
    ASSERT_EQ(face.size(), size_t(kSize) * kSize);
    const std::vector<Candidate> found = Triangles(FindFinders({face.data(), kSize, kSize, kSize}));
    ASSERT_FALSE(found.empty());
    const Candidate& s = found.front();
    const double top = std::hypot(s.topRight.x() - s.topLeft.x(), s.topRight.y() - s.topLeft.y());
    const double left = std::hypot(s.bottomLeft.x() - s.topLeft.x(), s.bottomLeft.y() - s.topLeft.y());
    EXPECT_NEAR(top, (n - 7) * c.module / 2, 0.05 * n * c.module / 2);
    EXPECT_NEAR(left, top, 0.05 * top);
    const QPointF t = s.topRight - s.topLeft, l = s.bottomLeft - s.topLeft;
    EXPECT_LT(std::abs(QPointF::dotProduct(t, l)), 0.05 * top * left);
  }

  // A dark mark that runs on beyond the place a finder could fill tells nothing.
  QImage bar(300, 300, QImage::Format_Grayscale8);
  bar.fill(230);
  for (int y = 140; y < 160; ++y) std::memset(bar.scanLine(y), 20, 300);
  EXPECT_FALSE(ForeshorteningOf(View(bar), {150, 150, 4, 5}).has_value());
}

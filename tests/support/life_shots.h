#pragma once
// Shots of the conditions a school or event day brings that the other
// mixes lack, for the load benchmark: a small card held up in a group shot,
// a card turned steeply away, a glossy sleeve, backlight, a card out of
// focus, colour casts, faded or banded inkjet prints, a fold through the
// symbol, fingers over the card's edges and fine fabric beside it; photos
// without cards full of tiles, chessboards, knits, window grids, crosswords,
// gingham and print. Each shot is a fixture shot (ImagingFixtures::Shot)
// with what the fixture does not draw laid over it where the symbol lies.
// The load tests take a shot of it where the benchmark's draw showed a fault.
// Free of the test framework.

// Same-directory include: the load benchmark includes this file too.
#include "imaging_fixtures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace LifeShots {

namespace F = ImagingFixtures;

enum Condition {
  kNone = 0,
  kGroup,     // small card in a group shot: 6-9 px a module in the file
  kSteep,     // turned 60-69 degrees away: modules foreshortened to 0.37-0.5
  kSleeve,    // glossy sleeve: a veil over the symbol and a thin bright streak
  kBacklit,   // at 9-20 % of full light before a bright window, with sensor noise
  kDefocus,   // out of focus while the face is sharp: 0.3-0.57 module
  kCast,      // tungsten or fluorescent colour cast
  kFaded,     // faded or banded inkjet: dark modules 47-60 % grey, light lines across
  kFolded,    // folded once through the symbol
  kFingers,   // held with fingers over the card's edges
  kFabric,    // fine curtain or shirt pattern beside the card
};
inline constexpr int kConditions = 10;

inline const char* ConditionName(int c) {
  static const char* const names[] = {"",       "group shot", "steep", "sleeve", "backlit", "out of focus",
                                      "cast",   "faded",      "folded", "fingers", "fabric"};
  return c >= 0 && c <= kConditions ? names[c] : "";
}

// What is laid over a fixture shot; drawn from the same seed as its spec.
struct Extra {
  int conditions[2] = {0, 0};
  double veil = 0, streakWidth = 0, streakAngle = 0;  // sleeve (streak in modules)
  bool window = false;                                // backlit: a bright window beside
  int cast = 0;                                       // 1 tungsten, 2 fluorescent
  double bandPeriod = 0, bandLift = 0;                // faded: light lines every so many modules
  double foldAngle = 0, foldShade = 1, foldShift = 0; // folded (shift in modules)
  int fingers = 0;
  int fabric = 0;                                     // 1 curtain stripes, 2 shirt checks
  int patterns = 0;                                   // photos: tiles and knits added (bit 1, 2)
  bool Has(int c) const { return conditions[0] == c || conditions[1] == c; }
};

struct Shot {
  F::ShotSpec spec;
  Extra extra;
  QString Describe() const {
    QString s = spec.Describe();
    for (int c : extra.conditions)
      if (c) s += QStringLiteral(" [%1]").arg(QLatin1String(ConditionName(c)));
    return s;
  }
};

// A shot of the life mix: a card with conditions a and b (0: none), or a
// photo without a card whose patterns meet the conditions of a.
inline Shot Draw(unsigned seed, const QString& code, int a, int b) {
  F::XorShift rng(uint64_t(seed) * 2246822519u + 17);
  Shot shot;
  F::ShotSpec& s = shot.spec;
  shot.extra.conditions[0] = a;
  shot.extra.conditions[1] = b;
  s.code = code;
  s.seed = seed;
  const QSize size = F::CameraSize(rng);
  s.width = size.width();
  s.height = size.height();
  const int shortEdge = std::min(s.width, s.height);
  // A card held up at arm's length or on a table: 10-25 px a module.
  s.codeShare = rng.range(10.0, 25.0) * 21 / shortEdge;
  s.tiltDeg = rng.range(-25, 25);
  s.keystone = rng.range(1.0, 1.1);
  s.keystoneSide = int(rng.next() % 2);
  s.noise = 3 + int(rng.next() % 4);
  s.light = rng.range(0.0, 0.35);
  s.quality = 80 + int(rng.next() % 13);
  s.clutter = false;
  static const int kOrientations[4] = {1, 3, 6, 8};
  s.orientation = kOrientations[rng.next() % 4];
  s.photoClutter = code.isEmpty() || rng.next() % 3 == 0;
  Extra& e = shot.extra;
  for (const int c : {a, b}) {
    switch (c) {
      case kGroup: s.codeShare = rng.range(6.0, 9.0) * 21 / shortEdge; break;
      case kSteep:
        s.squash = rng.range(0.37, 0.5);
        s.keystone = rng.range(1.05, 1.25);
        break;
      case kSleeve:
        e.veil = rng.range(0.25, 0.45);
        e.streakWidth = rng.range(0.3, 1.0);
        e.streakAngle = rng.range(0, 180);
        break;
      case kBacklit:
        s.exposure = rng.range(0.09, 0.2);
        s.noise = 8 + int(rng.next() % 7);
        s.light = 0;
        e.window = true;
        break;
      case kDefocus: s.defocus = rng.range(0.3, 0.57); break;
      case kCast: e.cast = 1 + int(rng.next() % 2); break;
      case kFaded:
        s.contrast = rng.range(0.4, 0.53);
        e.bandPeriod = rng.range(1.5, 3.5);
        e.bandLift = rng.range(0.15, 0.35);
        break;
      case kFolded:
        e.foldAngle = rng.range(0, 180);
        e.foldShade = rng.range(0.72, 0.9);
        e.foldShift = rng.range(0.1, 0.35);
        break;
      case kFingers: e.fingers = 1 + int(rng.next() % 2); break;
      case kFabric: e.fabric = 1 + int(rng.next() % 2); break;
      default: break;
    }
  }
  if (code.isEmpty()) e.patterns = 1 + int(rng.next() % 3);
  return shot;
}

namespace detail {

inline QRgb mix(QRgb c, int r, int g, int b, double t) {
  return qRgb(int(qRed(c) * (1 - t) + r * t), int(qGreen(c) * (1 - t) + g * t), int(qBlue(c) * (1 - t) + b * t));
}

// Points of pic inside poly (bounding box walked), fn(x, y, line[x]).
template <class Fn>
void inside(QImage& pic, const QPolygonF& poly, Fn fn) {
  const QRect box = poly.boundingRect().toAlignedRect().intersected(pic.rect());
  for (int y = box.top(); y <= box.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
    for (int x = box.left(); x <= box.right(); ++x)
      if (poly.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)) fn(x, y, line[x]);
  }
}

// The paper's colour about each point of a part of a picture: the lightest
// of the mean colours of half-module cells within two modules, so that
// sensor noise does not lift it.
class PaperMap {
public:
  PaperMap(const QImage& pic, const QRect& part, double module) {
    mBox = part.intersected(pic.rect());
    mCell = std::max(1, int(module / 2));
    mCols = (mBox.width() + mCell - 1) / mCell;
    mRows = (mBox.height() + mCell - 1) / mCell;
    if (mCols <= 0 || mRows <= 0) return;
    std::vector<QRgb> mean(size_t(mCols) * mRows);
    std::vector<int> lum(mean.size());
    for (int r = 0; r < mRows; ++r)
      for (int c = 0; c < mCols; ++c) {
        long sr = 0, sg = 0, sb = 0, n = 0;
        for (int y = mBox.top() + r * mCell; y < std::min(mBox.bottom() + 1, mBox.top() + (r + 1) * mCell); ++y) {
          const auto* line = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
          for (int x = mBox.left() + c * mCell; x < std::min(mBox.right() + 1, mBox.left() + (c + 1) * mCell); ++x) {
            sr += qRed(line[x]);
            sg += qGreen(line[x]);
            sb += qBlue(line[x]);
            ++n;
          }
        }
        n = std::max(1L, n);
        mean[size_t(r) * mCols + c] = qRgb(int(sr / n), int(sg / n), int(sb / n));
        lum[size_t(r) * mCols + c] = int((299 * sr + 587 * sg + 114 * sb) / (1000 * n));
      }
    const int reach = 4;  // cells: two modules
    mPaper.resize(mean.size());
    for (int r = 0; r < mRows; ++r)
      for (int c = 0; c < mCols; ++c) {
        size_t best = size_t(r) * mCols + c;
        for (int rr = std::max(0, r - reach); rr <= std::min(mRows - 1, r + reach); ++rr)
          for (int cc = std::max(0, c - reach); cc <= std::min(mCols - 1, c + reach); ++cc)
            if (lum[size_t(rr) * mCols + cc] > lum[best]) best = size_t(rr) * mCols + cc;
        mPaper[size_t(r) * mCols + c] = mean[best];
      }
  }
  QRgb At(int x, int y) const {
    if (mPaper.empty()) return qRgb(240, 240, 236);
    const int c = std::clamp((x - mBox.left()) / mCell, 0, mCols - 1);
    const int r = std::clamp((y - mBox.top()) / mCell, 0, mRows - 1);
    return mPaper[size_t(r) * mCols + c];
  }

private:
  QRect mBox;
  int mCell = 1, mCols = 0, mRows = 0;
  std::vector<QRgb> mPaper;
};

// The symbol's quad grown by margin modules on each side.
inline QPolygonF grown(const QPolygonF& q, double margin) {
  const QPointF c = (q[0] + q[1] + q[2] + q[3]) / 4;
  QPolygonF out;
  for (const QPointF& p : q) out << c + (p - c) * (1 + 2 * margin / 21.0);
  return out;
}

// Tiles, knits: patterns photos hold that a card reader must not take for a card.
inline void drawPatterns(QImage& pic, int which, F::XorShift& rng) {
  QPainter p(&pic);
  const int w = pic.width(), h = pic.height();
  if (which & 1) {  // a tiled floor along the bottom
    const double tile = rng.range(0.02, 0.06) * std::min(w, h);
    const QColor a = QColor::fromHsv(int(rng.next() % 360), 40, 200), grout(70, 66, 60);
    p.fillRect(QRectF(0, h * 0.7, w, h * 0.3), grout);
    for (double y = h * 0.7; y < h; y += tile)
      for (double x = 0; x < w; x += tile) p.fillRect(QRectF(x + tile * 0.06, y + tile * 0.06, tile * 0.88, tile * 0.88), a);
  }
  if (which & 2) {  // a knit: rows of small V stitches over a sweater's patch
    const double st = rng.range(4.0, 10.0);
    const QRectF patch(rng.range(0, w * 0.5), rng.range(0, h * 0.4), w * 0.35, h * 0.4);
    p.fillRect(patch, QColor::fromHsv(int(rng.next() % 360), 120, 150));
    p.setPen(QPen(QColor(40, 30, 30), st * 0.35));
    for (double y = patch.top(); y < patch.bottom(); y += st)
      for (double x = patch.left(); x < patch.right(); x += st) {
        p.drawLine(QPointF(x, y), QPointF(x + st / 2, y + st * 0.8));
        p.drawLine(QPointF(x + st / 2, y + st * 0.8), QPointF(x + st, y));
      }
  }
}

}  // namespace detail

// The shot's picture as stored; symbol (stored picture) as Shot gives it.
inline QImage Picture(const Shot& shot) {
  const F::ShotSpec& s = shot.spec;
  const Extra& e = shot.extra;
  QPolygonF q;
  QImage pic = F::Shot(s.width, s.height, s, &q);
  F::XorShift rng(uint64_t(s.seed) * 40503u + 3);
  if (s.code.isEmpty() || q.size() != 4) {
    if (e.patterns) detail::drawPatterns(pic, e.patterns, rng);
  } else {
    const double module = std::hypot(q[1].x() - q[0].x(), q[1].y() - q[0].y()) / 21;
    const QPointF centre = (q[0] + q[1] + q[2] + q[3]) / 4;
    const QPointF down = (q[3] - q[0]) / 21;  // a module down the columns
    const QPolygonF card = detail::grown(q, 7);
    if (e.fabric) {  // beside the card, a fine curtain's stripes or a shirt's checks, a module or two apart
      const QRectF box = card.boundingRect();
      const double period = rng.range(1.0, 2.2) * module;
      const bool right = rng.next() % 2;
      const QRectF patch(right ? box.right() + module : box.left() - 1 - box.width(), box.top(), box.width(), box.height());
      QPainter p(&pic);
      p.fillRect(patch, QColor(225, 220, 210));
      for (double x = patch.left(); x < patch.right(); x += period)
        p.fillRect(QRectF(x, patch.top(), period / 2, patch.height()), QColor(50, 50, 70));
      if (e.fabric == 2)
        for (double y = patch.top(); y < patch.bottom(); y += period)
          p.fillRect(QRectF(patch.left(), y, patch.width(), period / 2), QColor(60, 40, 40, 150));
    }
    if (e.bandPeriod > 0) {  // the printer's light lines across the rows
      // A line the ink missed shows the paper below it, as the light falls
      // on it there: never lighter than the card's paper about it.
      const detail::PaperMap paper(pic, detail::grown(q, 3).boundingRect().toAlignedRect(), module);
      const QPointF dn = down / std::hypot(down.x(), down.y());
      const double period = e.bandPeriod * module, width = std::max(1.0, 0.35 * module);
      // Out of focus, the lines blur with the print they are part of.
      const double sigma = s.defocus * module;
      auto cover = [&](double t) {
        const double at = std::fmod(std::abs(t), period);
        if (sigma < 0.3) return at < width ? 1.0 : 0.0;
        double sum = 0;
        for (int k = -2; k <= 2; ++k) {  // the lines before and after as well
          const double from = k * period - at, to = from + width;
          sum += 0.5 * (std::erf(to / (M_SQRT2 * sigma)) - std::erf(from / (M_SQRT2 * sigma)));
        }
        return std::clamp(sum, 0.0, 1.0);
      };
      detail::inside(pic, detail::grown(q, 0.5), [&](int x, int y, QRgb& c) {
        const double t = (x - q[0].x()) * dn.x() + (y - q[0].y()) * dn.y();
        if (const double w = cover(t); w > 0.01) {
          const QRgb under = paper.At(x, y);
          c = detail::mix(c, qRed(under), qGreen(under), qBlue(under), e.bandLift * 2 * w);
        }
      });
    }
    if (e.foldShift > 0) {  // one half lies a little lower and tilted from the light
      const double a = e.foldAngle * M_PI / 180;
      const QPointF n(-std::sin(a), std::cos(a));
      const QImage before = pic.copy(card.boundingRect().toAlignedRect().intersected(pic.rect()));
      const QPoint origin = card.boundingRect().toAlignedRect().intersected(pic.rect()).topLeft();
      const QPointF shift = n * (e.foldShift * module);
      detail::inside(pic, card, [&](int x, int y, QRgb& c) {
        const double side = (x - centre.x()) * n.x() + (y - centre.y()) * n.y();
        if (std::abs(side) < 0.25 * module) {
          c = detail::mix(c, 90, 90, 90, 0.4);  // the crease
        } else if (side > 0) {
          const int sx = std::clamp(int(std::lround(x - shift.x())) - origin.x(), 0, before.width() - 1);
          const int sy = std::clamp(int(std::lround(y - shift.y())) - origin.y(), 0, before.height() - 1);
          const QRgb from = before.pixel(sx, sy);
          c = qRgb(int(qRed(from) * e.foldShade), int(qGreen(from) * e.foldShade), int(qBlue(from) * e.foldShade));
        }
      });
    }
    if (e.veil > 0) {  // the sleeve's veil over the card and a thin streak of reflected light
      const double a = e.streakAngle * M_PI / 180;
      const QPointF n(-std::sin(a), std::cos(a));
      const double offset = rng.range(-6, 6) * module, half = std::max(0.6, e.streakWidth * module / 2);
      detail::inside(pic, detail::grown(q, 6), [&](int x, int y, QRgb& c) {
        const double d = (x - centre.x()) * n.x() + (y - centre.y()) * n.y() - offset;
        const double streak = std::abs(d) < half ? 0.85 : std::abs(d) < 2 * half ? 0.4 : 0.0;
        c = detail::mix(c, 250, 250, 250, std::max(e.veil, streak));
      });
    }
    if (e.fingers) {  // fingertips over the card's edges, up to two modules into the quiet zone
      QPainter p(&pic);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(196, 140, 112));
      for (int k = 0; k < e.fingers; ++k) {
        const int edge = int(rng.next() % 4);
        const QPointF mid = (q[edge] + q[(edge + 1) % 4]) / 2;
        QPointF out = mid - centre;
        out /= std::hypot(out.x(), out.y());
        const QPointF tip = mid + out * (module * rng.range(2.2, 3.0));
        const QPointF along = (q[(edge + 1) % 4] - q[edge]) / 21;
        const QPointF at = tip + along * rng.range(-6, 6);
        p.save();
        p.translate(at + out * (2.5 * module));
        p.rotate(std::atan2(out.y(), out.x()) * 180 / M_PI);
        p.drawEllipse(QPointF(0, 0), 2.5 * module, 1.6 * module);
        p.drawRect(QRectF(0, -1.6 * module, 9 * module, 3.2 * module));
        p.restore();
      }
    }
    if (e.window) {  // a bright window where the card is not
      const int w = pic.width(), h = pic.height();
      const bool left = centre.x() > w / 2;
      const QRect win(left ? 0 : w * 2 / 3, 0, w / 3, h / 2);
      F::XorShift noise(uint64_t(s.seed) * 7 + 1);
      for (int y = win.top(); y <= win.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
        for (int x = win.left(); x <= win.right(); ++x) {
          const int v = 236 + int(noise.next() % 20);
          line[x] = qRgb(v, v, std::min(255, v + 4));
        }
      }
    }
  }
  if (e.cast) {  // the light's colour over the whole shot
    static const double kGain[3][3] = {{1, 1, 1}, {1.0, 0.78, 0.5}, {0.82, 1.0, 0.78}};
    const double* g = kGain[e.cast];
    for (int y = 0; y < pic.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < pic.width(); ++x)
        line[x] = qRgb(int(qRed(line[x]) * g[0]), int(qGreen(line[x]) * g[1]), int(qBlue(line[x]) * g[2]));
    }
  }
  return pic;
}

}  // namespace LifeShots

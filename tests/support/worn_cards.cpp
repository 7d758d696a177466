#include "support/worn_cards.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace ImagingFixtures {

namespace {

// The worn shots' own seeding, so that each seed draws the shot it always did.
XorShift Draw(uint64_t seed) { return XorShift::FromState(seed * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull); }

using Scene = std::function<void(QImage&, const QPolygonF&)>;
using Print = std::function<void(QImage&, int)>;

// Each pixel of the shot within the symbol's surroundings, with its place
// (u, v) in symbol sides from the symbol's top left corner: reach symbol
// sides beyond it every way.
template <class Fn>
void AboutSymbol(QImage& shot, const QPolygonF& symbol, double reach, Fn fn) {
  QTransform toSquare;
  if (symbol.size() != 4 || !QTransform::quadToSquare(symbol, toSquare)) return;
  QPolygonF wide;
  for (const QPointF corner : {QPointF(-reach, -reach), QPointF(1 + reach, -reach), QPointF(1 + reach, 1 + reach),
                               QPointF(-reach, 1 + reach)})
    wide << toSquare.inverted().map(corner);
  const QRect box = wide.boundingRect().toAlignedRect() & shot.rect();
  for (int y = box.top(); y <= box.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) {
      const QPointF uv = toSquare.map(QPointF(x + 0.5, y + 0.5));
      if (uv.x() < -reach || uv.y() < -reach || uv.x() > 1 + reach || uv.y() > 1 + reach) continue;
      fn(line[x], uv.x(), uv.y());
    }
  }
}

QRgb Towards(QRgb c, double r, double g, double b, double t) {
  return qRgb(int(std::lround(qRed(c) + (r - qRed(c)) * t)), int(std::lround(qGreen(c) + (g - qGreen(c)) * t)),
              int(std::lround(qBlue(c) + (b - qBlue(c)) * t)));
}

// A glossy sleeve: the card under a pale veil (veil of the way to white),
// and a thin specular streak, width modules wide, across the symbol.
Scene Sleeve(double veil, double streakAngle, QPointF through, double width, double streak, int modules) {
  return [=](QImage& shot, const QPolygonF& symbol) {
    const double nx = -std::sin(streakAngle), ny = std::cos(streakAngle);
    const double sigma = width / 2 / modules;  // in symbol sides
    AboutSymbol(shot, symbol, 0.55, [&](QRgb& c, double u, double v) {
      // The sleeve's edge a little beyond the card's paper, softly.
      const double out = std::max({-u - 0.45, u - 1.45, -v - 0.45, v - 1.45, 0.0});
      double t = veil * std::clamp(1 - out * 20, 0.0, 1.0);
      const double d = (u - through.x()) * nx + (v - through.y()) * ny;
      t = 1 - (1 - t) * (1 - streak * std::exp(-d * d / (2 * sigma * sigma)));
      c = Towards(c, 246, 247, 250, t);
    });
  };
}

// Backlight: everything at level of the light, but for a bright window on
// the side away from the card.
Scene Backlight(double level, double windowSide) {
  return [=](QImage& shot, const QPolygonF& symbol) {
    const int w = shot.width(), h = shot.height();
    const double cx = symbol.isEmpty() ? w * windowSide : symbol.boundingRect().center().x();
    const bool right = cx < w / 2.0;
    const QRect window(right ? int(w * 0.62) : int(w * 0.05), int(h * 0.04), int(w * 0.33), int(h * 0.6));
    const int f = int(std::lround(level * 256));
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
      for (int x = 0; x < w; ++x) {
        if (window.contains(x, y)) {
          // The sky through the panes, the bars between them in shadow.
          const int px = (x - window.left()) * 3 / std::max(1, window.width());
          const int bx = (x - window.left()) - px * window.width() / 3;
          const bool bar = bx < window.width() / 60 || (y - window.top()) % (window.height() / 2) < window.height() / 90;
          line[x] = bar ? qRgb(30, 28, 26) : qRgb(252, 253, 255);
          continue;
        }
        const QRgb c = line[x];
        line[x] = qRgb(qRed(c) * f >> 8, qGreen(c) * f >> 8, qBlue(c) * f >> 8);
      }
    }
  };
}

// The colour cast of the light: each channel by its own gain.
Scene Cast(double r, double g, double b) {
  return [=](QImage& shot, const QPolygonF&) {
    const int fr = int(r * 256), fg = int(g * 256), fb = int(b * 256);
    for (int y = 0; y < shot.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = line[x];
        line[x] = qRgb(std::min(255, qRed(c) * fr >> 8), std::min(255, qGreen(c) * fg >> 8),
                       std::min(255, qBlue(c) * fb >> 8));
      }
    }
  };
}

// Light lines of a banded inkjet print across the symbol: every period
// modules a line of width modules, along the rows (or the columns), where
// the ink is strength of the way to the paper.
Print Bands(double period, double width, double strength, bool alongRows, double phase) {
  return [=](QImage& qr, int module) {
    // How much of the stretch [t0, t1) (modules) the lines cover.
    auto covered = [&](double t0, double t1) {
      double sum = 0;
      for (double k = std::floor((t0 - phase) / period) - 1; k * period + phase < t1; ++k) {
        const double a = k * period + phase, b = a + width;
        sum += std::max(0.0, std::min(b, t1) - std::max(a, t0));
      }
      return sum / (t1 - t0);
    };
    for (int y = 0; y < qr.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(qr.scanLine(y));
      for (int x = 0; x < qr.width(); ++x) {
        const int at = alongRows ? y : x;
        const double cover = covered(double(at) / module, double(at + 1) / module);
        if (cover > 0) line[x] = Towards(line[x], 250, 250, 246, strength * cover);
      }
    }
  };
}

// A tiled floor in perspective and a knitted pullover's rows of stitches:
// regular patterns of light and dark a photo may hold.
Scene FloorAndKnit(unsigned seed) {
  return [=](QImage& shot, const QPolygonF&) {
    XorShift d = Draw(seed + 17);
    const int w = shot.width(), h = shot.height();
    QPainter p(&shot);
    p.setRenderHint(QPainter::Antialiasing);
    // The floor: the lower part of the picture, tiles narrowing towards the horizon.
    const double top = h * d.range(0.55, 0.7), tile = w * d.range(0.03, 0.07);
    const bool chequered = d.next() % 2 == 0;
    for (int row = 0; row < 40; ++row) {
      const double y0 = h - (h - top) * (1 - std::pow(0.85, row)), y1 = h - (h - top) * (1 - std::pow(0.85, row + 1));
      if (y0 - y1 < 1) break;
      const double scale = std::pow(0.85, row);
      for (int col = -30; col <= 30; ++col) {
        const double x0 = w / 2.0 + col * tile * scale, x1 = x0 + tile * scale;
        const QColor c = chequered && (row + col) % 2 ? QColor(40, 38, 36) : QColor(214, 208, 196);
        p.fillRect(QRectF(x0, y1, x1 - x0, y0 - y1).adjusted(0.5, 0.5, -0.5, -0.5), c);
      }
    }
    // The knit: rows of V-shaped stitches in two yarns.
    const QRectF knit(w * d.range(0.05, 0.5), h * d.range(0.05, 0.3), w * 0.25, h * 0.25);
    const double stitch = std::max(4.0, w * d.range(0.004, 0.01));
    p.fillRect(knit, QColor(60, 50, 90));
    p.setPen(QPen(QColor(225, 220, 210), stitch * 0.3));
    for (double y = knit.top(); y < knit.bottom(); y += stitch)
      for (double x = knit.left(); x < knit.right(); x += stitch) {
        if ((int(x / stitch) / 3 + int(y / stitch) / 2) % 2) continue;
        p.drawLine(QPointF(x, y), QPointF(x + stitch / 2, y + stitch));
        p.drawLine(QPointF(x + stitch / 2, y + stitch), QPointF(x + stitch, y));
      }
  };
}

}  // namespace

ShotSpec WornShotSpec(unsigned seed, const QString& code, int condition, int second) {
  XorShift d = Draw(uint64_t(seed) * 7919 + 13);
  ShotSpec s;
  s.code = code;
  s.seed = seed;
  const QSize size = CameraSize(d);
  s.width = size.width();
  s.height = size.height();
  s.codeShare = d.range(0.06, 0.16);
  s.tiltDeg = d.range(-30, 30);
  s.keystone = d.range(1.0, 1.1);
  s.keystoneSide = int(d.next() % 2);
  s.noise = 3 + int(d.next() % 4);
  s.light = d.range(0.0, 0.4);
  s.quality = 75 + int(d.next() % 16);
  s.clutter = d.next() % 2 == 0;
  static const int kOrientations[4] = {1, 3, 6, 8};
  s.orientation = kOrientations[d.next() % 4];
  s.photoClutter = code.isEmpty() || d.next() % 2 == 0;
  const int modules = code.isEmpty() ? 21 : std::max(21, QrPicture(code, 1).width() - 8);
  std::vector<Scene> scenes;
  std::vector<Print> prints;
  QStringList notes;
  if (code.isEmpty()) scenes.push_back(FloorAndKnit(seed));
  for (const int c : {condition, second}) {
    switch (c) {
      case kSteep: {
        s.squash = d.range(0.37, 0.5);
        s.keystone = d.range(1.15, 1.35);
        notes << QStringLiteral("steep");
        break;
      }
      case kBacklight: {
        const double level = d.range(0.09, 0.2);
        s.noise = 4 + int(d.next() % 4);
        s.light = std::min(s.light, 0.2);
        scenes.push_back(Backlight(level, d.range(0, 1)));
        notes << QStringLiteral("backlight %1").arg(level, 0, 'f', 2);
        break;
      }
      case kSleeve: {
        const double veil = d.range(0.25, 0.45), width = d.range(0.3, 0.9), streak = d.range(0.8, 0.95);
        // The veil lies on the card before the light falls on both.
        scenes.insert(scenes.begin(), Sleeve(veil, d.range(0, M_PI), QPointF(d.range(0.2, 0.8), d.range(0.2, 0.8)), width, streak,
                                modules));
        notes << QStringLiteral("sleeve %1, streak %2 modules").arg(veil, 0, 'f', 2).arg(width, 0, 'f', 2);
        break;
      }
      case kFaded:
        s.contrast = d.range(0.47, 0.6);
        notes << QStringLiteral("faded");
        break;
      case kBanded: {
        const double period = d.range(0.8, 1.6), width = period * d.range(0.2, 0.35), strength = d.range(0.5, 0.8);
        prints.push_back(Bands(period, width, strength, d.next() % 2 == 0, d.range(0, period)));
        notes << QStringLiteral("bands every %1 modules, %2 wide, %3").arg(period, 0, 'f', 2).arg(width, 0, 'f', 2)
                     .arg(strength, 0, 'f', 2);
        break;
      }
      case kCast: {
        const bool tungsten = d.next() % 2 == 0;
        scenes.push_back(tungsten ? Cast(1.0, d.range(0.66, 0.78), d.range(0.36, 0.5))
                                  : Cast(d.range(0.76, 0.86), 1.0, d.range(0.72, 0.84)));
        notes << (tungsten ? QStringLiteral("tungsten") : QStringLiteral("fluorescent"));
        break;
      }
      case kDefocus: s.defocus = d.range(0.3, 0.57); break;
      case kGlare:
        s.glossFinder = int(d.next() % 3);
        s.glossRadius = d.range(5.0, 8.0);
        s.glossCover = d.range(0.8, 0.92);
        break;
      case kBow: s.bow = d.range(0.8, 1.8) * (d.next() % 2 ? 1 : -1); break;
      case kWave:
        s.wave = d.range(0.5, 1.0);
        s.wavePeriod = d.range(0.7, 1.4);
        break;
      case kGrain:
        s.grain = 14 + int(d.next() % 11);
        s.quality = 40 + int(d.next() % 21);
        break;
      default: break;
    }
  }
  if (!prints.empty())
    s.print = [prints](QImage& qr, int module) {
      for (const Print& p : prints) p(qr, module);
    };
  if (!scenes.empty())
    s.scene = [scenes](QImage& shot, const QPolygonF& symbol) {
      for (const Scene& sc : scenes) sc(shot, symbol);
    };
  s.note = notes.join(QLatin1Char(' '));
  return s;
}

}  // namespace ImagingFixtures

// The symbol whose third finder glare has washed pale: beside two finders
// found, the faint concentric squares of the third where it must stand,
// or the timing row that runs between a symbol's finders. Glare on a
// glossy card takes a finder out of the finder search's reach; two
// finder-like marks in a photo's clutter seldom show either sign.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace QrSymbols {

using namespace Parts;

std::vector<Candidate> Washed(const Grey& pic, const Finder& a, const Finder& b) {
  std::vector<Candidate> out;
  const double m = (a.module + b.module) / 2;
  if (!pic.data || m < 1) return out;
  const QPointF pa(a.x, a.y), pb(b.x, b.y);
  const double apart = std::hypot(pb.x() - pa.x(), pb.y() - pa.y());
  // The level of the module at (i, j) of axes u, v from origin: nine points about its middle.
  auto level = [&](QPointF origin, QPointF u, QPointF v, double i, double j) {
    double sum = 0;
    for (const double s : {-0.25, 0.0, 0.25})
      for (const double t : {-0.25, 0.0, 0.25}) {
        const QPointF p = origin + u * (i + s) + v * (j + t);
        sum += Level(pic, p.x(), p.y());
      }
    return sum / 9;
  };
  // How closely the 9 x 9 modules about a place, module (i, j) at
  // levelOf(i, j), follow a finder with its light separator (correlation,
  // 1 at best), and how far its dark lies below its light.
  auto finderLikeOf = [](const auto& levelOf, double& contrast) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, dark = 0, light = 0, gx = 0, gy = 0;
    int darks = 0;
    for (int j = -4; j <= 4; ++j)
      for (int i = -4; i <= 4; ++i) {
        const int ring = std::max(std::abs(i), std::abs(j));
        const double want = ring == 2 || ring == 4 ? 1 : 0;
        const double got = levelOf(i, j);
        gx += i * got;
        gy += j * got;
        sx += want;
        sy += got;
        sxx += want * want;
        syy += got * got;
        sxy += want * got;
        if (want > 0) light += got;
        else {
          dark += got;
          ++darks;
        }
      }
    constexpr int kCount = 81;
    contrast = light / (kCount - darks) - dark / darks;
    // A glossy spot brightens one side of the pale finder more than the
    // other: that slope, which the finder's own pattern has none of, is
    // taken out of its variance.
    constexpr double kSlopes = 9 * 60;  // the sum of i * i over the 81 modules
    const double cov = sxy - sx * sy / kCount, vx = sxx - sx * sx / kCount,
                 vy = syy - sy * sy / kCount - (gx * gx + gy * gy) / kSlopes;
    return vx > 0 && vy > 1e-6 ? cov / std::sqrt(vx * vy) : 0.0;
  };
  // The same about c on axes u, v.
  auto finderLike = [&](QPointF c, QPointF u, QPointF v, double& contrast) {
    return finderLikeOf([&](int i, int j) { return level(c, u, v, i, j); }, contrast);
  };
  // Points a quarter module apart along u and v about a place: where the
  // places looked at lie half a module apart on the same axes, the nine
  // points of every module of every place are among them, each read once.
  constexpr int kQuarters = 47;  // from 5.75 modules one side to 5.75 the other
  std::vector<double> quarters(size_t(kQuarters) * kQuarters);
  for (const Guess& g : Guesses(pa, pb)) {
    bool clockwise = false;
    Candidate c = ReadingOrder(g, pa, pb, g.third, m, clockwise);
    c.washed = g.corner == 2 ? 0 : (clockwise ? 2 : 1);
    const double span = (g.corner == 2 ? apart / M_SQRT2 : apart) / m;
    if (span < 10 || span > 50) continue;
    c.dimension = DimensionOf(span);
    const QPointF u = (c.topRight - c.topLeft) / std::hypot(c.topRight.x() - c.topLeft.x(), c.topRight.y() - c.topLeft.y()) * m;
    const QPointF v = (c.bottomLeft - c.topLeft) / std::hypot(c.bottomLeft.x() - c.topLeft.x(), c.bottomLeft.y() - c.topLeft.y()) * m;
    // The pale finder, a little off where the others place it: a finder's
    // pattern, though far fainter than the two found (a finder as dark as
    // they are would have been found; a mark that is one is no glare).
    double found = 1e9;
    for (const QPointF p : {pa, pb}) {
      double contrast = 0;
      finderLike(p, u, v, contrast);
      found = std::min(found, contrast);
    }
    // Paper that waves or bows shears the pale finder's squares as well:
    // where the square one is near, sheared ones are looked at about it.
    // Its middle is where it shows best.
    double nearest = -1;
    QPointF paleAt;
    auto lookAt = [&](QPointF at, double r, double contrast) {
      if (contrast >= 4 && contrast <= 0.5 * found && r > nearest) {
        nearest = r;
        paleAt = at;
      }
    };
    // Half a module each way about a place, on axes across and down.
    auto lookFor = [&](QPointF about, QPointF across, QPointF down) {
      for (double j = -0.5; j <= 0.5; j += 0.5)
        for (double i = -0.5; i <= 0.5; i += 0.5) {
          double contrast = 0;
          const QPointF at = about + u * i + v * j;
          const double r = finderLike(at, across, down, contrast);
          lookAt(at, r, contrast);
        }
    };
    // Where the others place it, a module and a half each way.
    for (int b = 0; b < kQuarters; ++b)
      for (int a = 0; a < kQuarters; ++a) {
        const QPointF p = g.third + u * (a * 0.25 - 5.75) + v * (b * 0.25 - 5.75);
        quarters[size_t(b) * kQuarters + size_t(a)] = Level(pic, p.x(), p.y());
      }
    for (int pj = 0; pj <= 6; ++pj)
      for (int pi = 0; pi <= 6; ++pi) {
        double contrast = 0;
        // Module (i, j) of the place (pi, pj) half modules from the first,
        // its points a quarter module either side of its middle.
        const double r = finderLikeOf(
            [&](int i, int j) {
              const double* middle = quarters.data() + size_t(2 * pj + 4 * j + 17) * kQuarters + size_t(2 * pi + 4 * i + 17);
              double sum = 0;
              for (const int s : {-1, 0, 1})
                for (const int t : {-1, 0, 1}) sum += middle[t * kQuarters + s];
              return sum / 9;
            },
            contrast);
        lookAt(g.third + u * (pi * 0.5 - 1.5) + v * (pj * 0.5 - 1.5), r, contrast);
      }
    constexpr double kPale = 0.55;
    const QPointF square = paleAt;
    for (const double k : {-0.3, -0.15, 0.15, 0.3}) {
      if (nearest >= kPale || nearest < 0.35) break;
      lookFor(square, u + v * k, v);
      lookFor(square, u, v + u * k);
    }
    const bool pale = nearest >= kPale;

    // The timing row between adjacent finders: three modules in from
    // their middles, alternating; the rows beside it, of data, not both.
    // Across the diagonal, both timing rows from where the pale one stands,
    // which only its faint pattern tells: within half a module, and with the
    // modules measured by the two finders' distance at the dimension it
    // gives (a small finder's own module, from a few pixels, is off by
    // enough to put the far end of a row a module astray). Beside one
    // another, the finders' own module: measured by their distance, the
    // rows fall on the regular squares between two finder-like marks of a
    // photo's clutter ten times as often.
    const bool across = g.corner == 2;
    const double scale = across ? span / (c.dimension - 7) : 1.0;
    QPointF ut, vt, origin;
    // The rows' modules k times the finders' own, from module (0, 0)'s
    // corner as the top left finder's middle at corner places it.
    auto placeRows = [&](double k, QPointF corner) {
      ut = u * k;
      vt = v * k;
      origin = corner - ut * 3.5 - vt * 3.5;
    };
    placeRows(scale, across && nearest >= 0.35 ? paleAt : c.topLeft);
    const QPointF about = origin;
    const int n = across ? c.dimension : int(std::lround(apart / m)) + 7;
    auto moduleLevel = [&](bool alongRows, int along, int row) {
      return alongRows ? level(origin, ut, vt, along + 0.5, row + 0.5) : level(origin, ut, vt, row + 0.5, along + 0.5);
    };
    // How many modules of a row, between the finders, are darker than their
    // neighbours where a timing row's are (even columns), and how many not.
    auto phases = [&](bool alongRows, int row) {
      std::pair<int, int> counts{0, 0};
      for (int i = 8; i <= n - 9; ++i) {
        const bool darker = moduleLevel(alongRows, i, row) <
                            (moduleLevel(alongRows, i - 1, row) + moduleLevel(alongRows, i + 1, row)) / 2;
        (darker == (i % 2 == 0) ? counts.first : counts.second) += 1;
      }
      return counts;
    };
    // Data rows alternate as a chessboard does only by chance, in either phase.
    auto chequered = [&](bool alongRows, int row) {
      const auto [with, against] = phases(alongRows, row);
      return with == 0 || against == 0;
    };
    auto timingRow = [&](bool alongRows) {
      const auto [with, against] = phases(alongRows, 6);
      return with >= 5 && against == 0 && !(chequered(alongRows, 5) && chequered(alongRows, 7));
    };
    // The top left and top right found: row 6; top left and bottom left: column 6.
    bool timing = false;
    if (!across) {
      timing = timingRow(c.washed == 2);
      // Where a small finder's own module puts the far end of the row half
      // a module astray, all but one module alternate: that row is looked
      // at again with the module the finders' distance gives.
      if (!timing && phases(c.washed == 2, 6).second == 1) {
        placeRows(apart / m / (n - 7), c.topLeft);
        timing = timingRow(c.washed == 2);
      }
    } else {
      for (const double dj : {0.0, -0.5, 0.5})
        for (const double di : {0.0, -0.5, 0.5}) {
          origin = about + ut * di + vt * dj;
          timing = timing || (timingRow(true) && timingRow(false));
        }
    }
    c.paleSeen = pale;
    if (pale || timing) out.push_back(c);
    // Paper that waves moves the pale finder from where a flat card has it;
    // shake smears its pattern, so that where it shows best may be no
    // better a place: the symbol is framed from both.
    if (pale && std::hypot(paleAt.x() - g.third.x(), paleAt.y() - g.third.y()) > 0.5 * m) {
      (c.washed == 0 ? c.topLeft : c.washed == 1 ? c.topRight : c.bottomLeft) = paleAt;
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace QrSymbols

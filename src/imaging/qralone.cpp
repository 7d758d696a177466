// A symbol of which the finder search found one finder only: a thin streak
// of glare across a glossy sleeve cuts every row through the other two into
// runs of other lengths. The one found still tells the symbol's axes and
// module by its square, and its timing rows tell the rest: from the corner
// of a symbol's finder that faces the symbol, a row of alternating modules
// runs along its ring to the next finder, whose ring then stands dark for
// seven modules. How long the row alternates gives the symbol's size, and
// where it ends the next finder's middle. A finder-like mark of a photo's
// clutter seldom has such a row beside it, of a symbol's length to a dark
// ring.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace QrSymbols {

using namespace Parts;

namespace {

// The direction of a finder's sides: the edges' gradients about its middle,
// their angle taken four times (a square's four sides agree on it).
std::optional<double> SideAngle(const Grey& pic, const Finder& f) {
  const int reach = int(std::ceil(4.5 * f.module));
  const int step = std::max(1, int(f.module / 4));
  const int x0 = std::max(1, int(f.x) - reach), x1 = std::min(pic.width - 2, int(f.x) + reach);
  const int y0 = std::max(1, int(f.y) - reach), y1 = std::min(pic.height - 2, int(f.y) + reach);
  double c = 0, s = 0;
  for (int y = y0; y <= y1; y += step)
    for (int x = x0; x <= x1; x += step) {
      const double gx = double(pic.at(x + 1, y)) - pic.at(x - 1, y), gy = double(pic.at(x, y + 1)) - pic.at(x, y - 1);
      const double g2 = gx * gx + gy * gy;
      if (g2 < 1) continue;
      const double a = gx * gx - gy * gy, b = 2 * gx * gy;  // the angle twice, weighed by g2
      c += (a * a - b * b) / g2;
      s += 2 * a * b / g2;
    }
  if (c == 0 && s == 0) return std::nullopt;
  return std::atan2(s, c) / 4;
}

// The symbols cards carry and a little more: versions 1 to 10.
constexpr int kSmallest = 21, kLargest = 57;

// What a row along a finder's ring shows from the finder's edge on, module
// k (7: the separator) at along[k]: for each dimension n, how well it
// alternates as a timing row from module 8 to n - 8 and stands dark for the
// next finder's ring from n - 7 to n - 1.
struct Row {
  int n = 0;
  int score = -1000;
};

enum Seen : int8_t { kDarkModule, kLightModule, kGlare, kBeyond };

Row BestDimension(const std::vector<int8_t>& seen) {
  Row best;
  for (int n = kSmallest; n <= kLargest; n += 4) {
    if (n >= int(seen.size())) break;
    int agree = 0, timingFaults = 0, timingKnown = 0, ringFaults = 0;
    auto look = [&](int k, bool dark, bool timing) {
      if (seen[size_t(k)] == kGlare || seen[size_t(k)] == kBeyond) return;
      const bool ok = (seen[size_t(k)] == kDarkModule) == dark;
      if (timing) ++timingKnown;
      if (ok) ++agree;
      else if (timing) ++timingFaults;
      else ++ringFaults;
    };
    look(7, false, true);
    for (int k = 8; k <= n - 8; ++k) look(k, k % 2 == 0, true);
    for (int k = n - 7; k < n; ++k) look(k, true, false);
    // A long row may read a module wrong where the paper or the glare
    // about a streak changes; the ring may lie partly under the streak.
    const int timingLength = n - 14;
    if (timingKnown < std::max(5, timingLength / 2) || timingFaults > timingLength / 12 || ringFaults > 1) continue;
    const int score = agree - 3 * (timingFaults + ringFaults);
    if (score > best.score) best = {n, score};
  }
  return best;
}

}  // namespace

std::vector<Candidate> FromOne(const Grey& pic, const Finder& f) {
  std::vector<Candidate> out;
  if (!pic.data || f.module < 2) return out;
  const std::optional<double> angle = SideAngle(pic, f);
  if (!angle) return out;
  const QPointF u0(std::cos(*angle), std::sin(*angle)), v0(-u0.y(), u0.x());
  const auto square = TraceSquare(pic, QPointF(f.x, f.y), f.module, u0, v0);
  if (!square) return out;
  const auto& s = *square;
  // The finder's module along each side: its ring's middle lies six apart.
  const QPointF U = (s[1] - s[0] + s[2] - s[3]) / 12, V = (s[3] - s[0] + s[2] - s[1]) / 12;
  const double lu = std::hypot(U.x(), U.y()), lv = std::hypot(V.x(), V.y());
  if (std::max(lu, lv) > 1.5 * std::min(lu, lv) || std::abs(U.x() * V.x() + U.y() * V.y()) > 0.5 * lu * lv) return out;
  const QPointF centre = (s[0] + s[1] + s[2] + s[3]) / 4;
  // The finder's own dark and light, by their middles.
  const auto [ink, paper] = FinderLevelsAt(pic, s);
  if (paper - ink < 4) return out;
  const double middle = (ink + paper) / 2;
  const double glare = paper + (paper - ink);

  // The rows along the finder's ring: along u or v, either way, on either
  // side's ring (a symbol lies on the side of the ring its timing row runs
  // along). Module k of a row from the finder's edge, with the row's scale
  // and its turn (modules across a module along) as found.
  struct Ray {
    QPointF along, across;  // a module along the row; a module across it, towards the symbol
    double scale = 1, turn = 0;
    Row best;
  };
  // The ring's middle, in modules from the finder's.
  constexpr double kRing = 3;
  std::vector<Ray> rays;
  for (const bool alongU : {true, false})
    for (const int way : {1, -1})
      for (const int side : {1, -1}) {
        Ray r;
        r.along = (alongU ? U : V) * way;
        r.across = (alongU ? V : U) * side;
        rays.push_back(r);
      }
  auto point = [&](const Ray& r, int k) {
    const double a = (k - 3) * r.scale;
    return centre + r.along * a + r.across * (kRing + r.turn * (k - 3));
  };
  auto read = [&](const Ray& r, int last) {
    std::vector<int8_t> seen(size_t(last + 1), kBeyond);
    for (int k = 7; k <= last; ++k) {
      const QPointF p = point(r, k);
      if (p.x() < 0 || p.y() < 0 || p.x() > pic.width - 1 || p.y() > pic.height - 1) break;
      const double l = ModuleLevel(pic, p, r.along, r.across);
      seen[size_t(k)] = l > glare ? kGlare : l < middle ? kDarkModule : kLightModule;
    }
    return seen;
  };
  for (Ray& r : rays) {
    // Beside the finder the row must start as a timing row does (separator
    // light, then alternating): a slight turn moves none of these.
    const std::vector<int8_t> start = read(r, 12);
    int agree = 0;
    for (int k = 7; k <= 12; ++k)
      if (start[size_t(k)] == kGlare || (start[size_t(k)] == kDarkModule) == (k % 2 == 0)) ++agree;
    if (agree < 5) continue;
    // The square's sides, traced over seven modules, may be off by a
    // degree: over fifty modules that is a module.
    for (const double scale : {0.98, 1.0, 1.02})
      for (const double turn : {-0.03, -0.015, 0.0, 0.015, 0.03}) {
        Ray t = r;
        t.scale = scale;
        t.turn = turn;
        const Row row = BestDimension(read(t, kLargest));
        if (row.score > r.best.score) {
          r.best = row;
          r.scale = scale;
          r.turn = turn;
        }
      }
  }
  // The far finder's middle at the end of a row.
  auto farEnd = [&](const Ray& r) {
    const double a = (r.best.n - 7) * r.scale;
    return centre + r.along * a + r.across * (r.turn * (r.best.n - 7));
  };
  const double module = (lu + lv) / 2;
  auto add = [&](QPointF b, QPointF third, int corner, int n) {
    bool clockwise = false;
    Candidate c = ReadingOrder({third, corner}, centre, b, third, module, clockwise);
    c.dimension = n;
    c.fromOne = true;
    out.push_back(c);
  };
  for (size_t i = 0; i < rays.size(); ++i) {
    const Ray& r = rays[i];
    if (r.best.n == 0) continue;
    // The row from the corner that faces the symbol along the other axis
    // as well: this finder is the top left one.
    bool corner = false;
    for (size_t j = 0; j < rays.size(); ++j) {
      const Ray& q = rays[j];
      if (j == i || q.best.n != r.best.n) continue;
      // q runs along r's side, towards r's symbol, on r's way's ring.
      const bool perpendicular = std::abs(q.along.x() * r.along.x() + q.along.y() * r.along.y()) < 0.3 * lu * lv;
      const double sameSide = q.along.x() * r.across.x() + q.along.y() * r.across.y();
      const double sameWay = q.across.x() * r.along.x() + q.across.y() * r.along.y();
      if (!perpendicular || sameSide <= 0 || sameWay <= 0) continue;
      corner = true;
      if (j > i) add(farEnd(r), farEnd(q), 0, r.best.n);
    }
    if (corner) continue;
    // One row only: this finder is the top left, its other row lost, or
    // the top right (bottom left), the one at the row's end the top left.
    const QPointF b = farEnd(r), down = r.across * (r.best.n - 7);
    add(b, centre + down, 0, r.best.n);
    add(b, b + down, 1, r.best.n);
  }
  return out;
}

}  // namespace QrSymbols

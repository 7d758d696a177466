// Module grids that follow the paper: a card that does not lie flat
// (bowed, waved, bent about one axis) puts its modules off the one
// projective frame by up to a module or two. The grids here move the
// frame's module middles to where the picture shows the modules, around
// points across the symbol, strip by strip, or along the smoothest path
// of shifts for a bend, each judged by how clearly the modules read and
// how well the fixed ones agree.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace QrSymbols {

using namespace Parts;

namespace {
// The modules every symbol of dimension n has: finders with their
// separators, timing rows, the alignment pattern (versions 2 to 6); 1 dark,
// 0 light, -1 data.
std::vector<int8_t> FixedModules(int n) {
  std::vector<int8_t> fixed(size_t(n) * size_t(n), -1);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      int8_t& m = fixed[size_t(row) * size_t(n) + size_t(column)];
      for (const auto& [ox, oy] : {std::pair{3, 3}, std::pair{n - 4, 3}, std::pair{3, n - 4}}) {
        const int ring = std::max(std::abs(column - ox), std::abs(row - oy));
        if (ring <= 4) m = int8_t(ring == 2 || ring == 4 ? 0 : 1);
      }
      if (m < 0 && (row == 6 || column == 6)) m = int8_t((row + column) % 2 == 0 ? 1 : 0);
      if (m < 0 && n >= 25) {
        const int ring = std::max(std::abs(column - (n - 7)), std::abs(row - (n - 7)));
        if (ring <= 2) m = int8_t(ring == 1 ? 0 : 1);
      }
    }
  return fixed;
}

// Points of a k x k lattice over a symbol of dimension n, from a module and
// a half in from one edge to as far from the other: paper bends most at its
// edges.
double LatticePoint(int i, int k, int n) { return 1.5 + (n - 3) * double(i) / (k - 1); }

// The shift at module (column, row) from the shifts at the lattice's points
// (row by row), interpolated; beyond the outer points the shift goes on as
// it changes between them.
QPointF ShiftAt(const std::vector<QPointF>& shift, int k, int n, int column, int row) {
  const double ti = (column + 0.5 - 1.5) / (n - 3) * (k - 1);
  const double tj = (row + 0.5 - 1.5) / (n - 3) * (k - 1);
  const int i0 = std::clamp(int(std::floor(ti)), 0, k - 2), j0 = std::clamp(int(std::floor(tj)), 0, k - 2);
  const double fi = ti - i0, fj = tj - j0;
  auto at = [&](int i, int j) { return shift[size_t(j) * size_t(k) + size_t(i)]; };
  return (at(i0, j0) * (1 - fi) + at(i0 + 1, j0) * fi) * (1 - fj) + (at(i0, j0 + 1) * (1 - fi) + at(i0 + 1, j0 + 1) * fi) * fj;
}

// The shift (in modules) that scores best: from none, steps of coarse up
// to reach each way, then steps of fine about the best of those.
template <class Score>
QPointF BestShift(const Score& score, int steps, double coarse, double fine) {
  QPointF best;
  double bestScore = score(best);
  auto tryShift = [&](QPointF s) {
    if (const double v = score(s); v > bestScore) {
      bestScore = v;
      best = s;
    }
  };
  for (int a = -steps; a <= steps; ++a)
    for (int b = -steps; b <= steps; ++b)
      if (a || b) tryShift(QPointF(coarse * a, coarse * b));
  const QPointF centre = best;
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      if (a || b) tryShift(centre + QPointF(fine * a, fine * b));
  return best;
}

// The level about p, a module's axes across and down: five points a fifth
// of a module apart, so that grain weighs less than at one.
double LevelAbout(const Grey& pic, QPointF p, QPointF across, QPointF down) {
  const QPointF a = across * 0.2, d = down * 0.2;
  return (Level(pic, p.x(), p.y()) + Level(pic, p.x() + a.x(), p.y() + a.y()) + Level(pic, p.x() - a.x(), p.y() - a.y()) +
          Level(pic, p.x() + d.x(), p.y() + d.y()) + Level(pic, p.x() - d.x(), p.y() - d.y())) / 5;
}
}  // namespace

std::vector<QPointF> FollowedCentres(const Grey& pic, const Frame& f) {
  const int n = f.dimension;
  if (!pic.data || n < 21) return Centres(f);
  // Points about two and a half modules apart, from a module and a half in
  // from one edge to as far from the other: paper bends most at its edges.
  const int k = std::max(2, int(std::lround((n - 3) / 2.5)) + 1);
  auto node = [&](int i) { return LatticePoint(i, k, n); };
  const std::vector<int8_t> fixed = FixedModules(n);
  // How clearly dark or light the modules within three and a half of
  // (u, v) read, each module's level as levelOf gives it: the spread of
  // their levels; and where fixed modules lie there, how much lighter their
  // light ones read than their dark ones, which tells a grid a whole module
  // off from the right one.
  // The first and last row (or column) within three and a half of v.
  auto first = [](double v) { return std::max(0, int(v - 3.5)); };
  auto last = [n](double v) { return std::min(n - 1, int(v + 3.0)); };
  auto clarityOf = [&](double u, double v, const auto& levelOf) {
    double sum = 0, squares = 0, light = 0, dark = 0;
    int count = 0, lights = 0, darks = 0;
    for (int row = first(v); row <= last(v); ++row)
      for (int column = first(u); column <= last(u); ++column) {
        const double level = levelOf(column, row);
        sum += level;
        squares += level * level;
        ++count;
        const int8_t want = fixed[size_t(row) * size_t(n) + size_t(column)];
        if (want == 1) {
          dark += level;
          ++darks;
        } else if (want == 0) {
          light += level;
          ++lights;
        }
      }
    if (count == 0) return 0.0;
    const double mean = sum / count;
    double score = squares / count - mean * mean;
    if (darks >= 3 && lights >= 3) {
      const double d = light / lights - dark / darks;
      score += d * std::abs(d);
    }
    return std::max(0.0, score);
  };
  // With the grid shifted by s (in modules), each module's level from nine
  // points about its middle.
  constexpr double kSpread = 0.2;
  auto clarity = [&](double u, double v, QPointF s) {
    return clarityOf(u, v, [&](int column, int row) {
      double level = 0;
      for (const double a : {-kSpread, 0.0, kSpread})
        for (const double b : {-kSpread, 0.0, kSpread}) {
          const QPointF p = f.Map(column + 0.5 + s.x() + a, row + 0.5 + s.y() + b);
          level += Level(pic, p.x(), p.y());
        }
      return level / 9;
    });
  };
  // The shifts origin + (i, j) steps, i and j up to reach steps each way,
  // each given to take with its clarity. Where the step divides the nine
  // points' spacing, every shift's points lie on one lattice about the
  // origin: each lattice point is read once, not once for each shift that
  // has it among its nine. Where it divides a module too, the lattices of
  // neighbouring modules overlap and are read as one.
  std::vector<double> lattice;
  std::vector<double> xs, ys;
  auto shifts = [&](double u, double v, QPointF origin, double step, int reach, bool withOrigin, const auto& take) {
    const double spacing = kSpread / step;
    const int t = int(std::lround(spacing));
    const int side = 2 * (reach + t) + 1;
    const bool shared =
        t >= 1 && std::abs(spacing - t) < 1e-9 && side * side < 9 * (2 * reach + 1) * (2 * reach + 1);
    const int r0 = first(v), c0 = first(u), rows = std::max(0, last(v) - r0 + 1), columns = std::max(0, last(u) - c0 + 1);
    // Lattice points a module apart, and the span of the window's lattice
    // along the columns (p) and the rows (q) where the modules share one.
    const int perModule = int(std::lround(1 / step));
    const int spanP = (columns - 1) * perModule + side, spanQ = (rows - 1) * perModule + side;
    const bool one = shared && rows > 0 && columns > 0 && std::abs(perModule * step - 1) < 1e-9 &&
                     int64_t(spanP) * spanQ < int64_t(rows) * columns * side * side;
    // Where module (column, row)'s point (p, q) = (-reach - t, -reach - t)
    // lies in the lattice, and how far apart its p and q lie.
    const size_t strideP = one ? size_t(spanQ) : size_t(side);
    auto base = [&](int column, int row) {
      return one ? size_t(column - c0) * size_t(perModule) * strideP + size_t(row - r0) * size_t(perModule)
                 : (size_t(row - r0) * size_t(columns) + size_t(column - c0)) * size_t(side * side);
    };
    if (one) {
      xs.resize(size_t(spanP));
      ys.resize(size_t(spanQ));
      for (int p = 0; p < spanP; ++p) xs[size_t(p)] = c0 + 0.5 + origin.x() + (p - reach - t) * step;
      for (int q = 0; q < spanQ; ++q) ys[size_t(q)] = r0 + 0.5 + origin.y() + (q - reach - t) * step;
      lattice.resize(size_t(spanP) * size_t(spanQ));
      size_t at = 0;
      for (const double x : xs)
        for (const double y : ys) {
          const QPointF m = f.Map(x, y);
          lattice[at++] = Level(pic, m.x(), m.y());
        }
    } else if (shared) {
      lattice.resize(size_t(rows) * size_t(columns) * size_t(side * side));
      size_t at = 0;
      for (int row = r0; row <= last(v); ++row)
        for (int column = c0; column <= last(u); ++column)
          for (int p = -reach - t; p <= reach + t; ++p)
            for (int q = -reach - t; q <= reach + t; ++q) {
              const QPointF m = f.Map(column + 0.5 + origin.x() + p * step, row + 0.5 + origin.y() + q * step);
              lattice[at++] = Level(pic, m.x(), m.y());
            }
    }
    for (int i = -reach; i <= reach; ++i)
      for (int j = -reach; j <= reach; ++j) {
        if (!withOrigin && i == 0 && j == 0) continue;
        const QPointF s = origin + QPointF(i * step, j * step);
        if (!shared) {
          take(s, clarity(u, v, s));
          continue;
        }
        take(s, clarityOf(u, v, [&](int column, int row) {
               const double* points = lattice.data() + base(column, row);
               double level = 0;
               for (const int a : {-t, 0, t})
                 for (const int b : {-t, 0, t})
                   level += points[size_t(i + a + reach + t) * strideP + size_t(j + b + reach + t)];
               return level / 9;
             }));
      }
  };
  // Coarse, then fine, about where the neighbours are; a shift far from
  // theirs must read clearly better to be taken.
  auto search = [&](double u, double v, QPointF prior, double reach) {
    QPointF best = prior;
    double bestScore = -1;
    auto tryShift = [&](QPointF s, double clear) {
      const QPointF d = s - prior;
      const double score = clear * (1 - 0.25 * (d.x() * d.x() + d.y() * d.y()));
      if (score > bestScore) {
        bestScore = score;
        best = s;
      }
    };
    const double coarse = reach / 3;
    shifts(u, v, prior, coarse, 3, true, tryShift);
    shifts(u, v, best, coarse / 3, 2, false, tryShift);
    return best;
  };
  std::vector<QPointF> shift(size_t(k) * size_t(k));
  std::vector<uint8_t> solved(shift.size(), 0);
  auto at = [&](int i, int j) { return size_t(j) * size_t(k) + size_t(i); };
  // The finders' middles first: the frame was fitted to their squares, as
  // closely as its residual says.
  const double finderReach = std::clamp(1.5 * f.residual, 0.3, 0.9);
  for (const auto& [i, j] : {std::pair{0, 0}, std::pair{k - 1, 0}, std::pair{0, k - 1}}) {
    shift[at(i, j)] = search(node(i), node(j), QPointF(), finderReach);
    solved[at(i, j)] = 1;
  }
  // Then outwards: each point next to solved ones, from the mean of theirs.
  for (bool progress = true; progress;) {
    progress = false;
    std::vector<std::pair<int, int>> next;
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        if (solved[at(i, j)]) continue;
        int around = 0;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            const int ni = i + di, nj = j + dj;
            if ((di || dj) && ni >= 0 && nj >= 0 && ni < k && nj < k && solved[at(ni, nj)] == 1) ++around;
          }
        if (around > 0) next.push_back({i, j});
      }
    for (const auto& [i, j] : next) {
      QPointF prior;
      int around = 0;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          const int ni = i + di, nj = j + dj;
          if ((di || dj) && ni >= 0 && nj >= 0 && ni < k && nj < k && solved[at(ni, nj)] == 1) {
            prior += shift[at(ni, nj)];
            ++around;
          }
        }
      shift[at(i, j)] = search(node(i), node(j), prior / around, 0.6);
      solved[at(i, j)] = 2;  // counts for the next ring only
      progress = true;
    }
    for (uint8_t& s : solved)
      if (s == 2) s = 1;
  }
  std::vector<QPointF> out(size_t(n) * size_t(n));
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const QPointF s = ShiftAt(shift, k, n, column, row);
      out[size_t(row) * size_t(n) + size_t(column)] = f.Map(column + 0.5 + s.x(), row + 0.5 + s.y());
    }
  return out;
}

std::vector<QPointF> TrackedCentres(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres,
                                    const std::vector<uint8_t>& dark) {
  const int n = f.dimension;
  const size_t count = size_t(n) * size_t(n);
  if (!pic.data || n < 21 || centres.size() != count || dark.size() != count) return centres;
  // What each module should show: the fixed modules as every symbol has
  // them, the others as read; -1 dark, +1 light. And each module's axes.
  const std::vector<int8_t> fixed = FixedModules(n);
  std::vector<double> sign(count);
  std::vector<QPointF> across(count), down(count);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const size_t i = size_t(row) * size_t(n) + size_t(column);
      sign[i] = (fixed[i] >= 0 ? fixed[i] == 1 : dark[i] != 0) ? -1.0 : 1.0;
      across[i] = f.Map(column + 1, row + 0.5) - f.Map(column, row + 0.5);
      down[i] = f.Map(column + 0.5, row + 1) - f.Map(column + 0.5, row);
    }
  // How well the modules within three of (u, v), each moved by s (in
  // modules), show what they should: their levels against their signs,
  // each from five points about its middle.
  auto agreement = [&](double u, double v, QPointF s) {
    double sum = 0;
    for (int row = std::max(0, int(v - 3.0)); row <= std::min(n - 1, int(v + 3.0)); ++row)
      for (int column = std::max(0, int(u - 3.0)); column <= std::min(n - 1, int(u + 3.0)); ++column) {
        const size_t i = size_t(row) * size_t(n) + size_t(column);
        sum += sign[i] * LevelAbout(pic, centres[i] + across[i] * s.x() + down[i] * s.y(), across[i], down[i]);
      }
    return sum;
  };
  const int k = std::max(2, int(std::lround((n - 3) / 2.5)) + 1);
  std::vector<QPointF> shift(size_t(k) * size_t(k));
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) {
      const double u = LatticePoint(i, k, n), v = LatticePoint(j, k, n);
      // Up to half a module each way.
      shift[size_t(j) * size_t(k) + size_t(i)] = BestShift([&](QPointF s) { return agreement(u, v, s); }, 2, 0.25, 0.1);
    }
  // Where the modules were misread the best shift is a chance one: each
  // point takes the middle of its own and its neighbours' shifts, which the
  // paper's smooth bend shares.
  std::vector<QPointF> smooth(shift.size());
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) {
      std::vector<double> xs, ys;
      for (int b = std::max(0, j - 1); b <= std::min(k - 1, j + 1); ++b)
        for (int a = std::max(0, i - 1); a <= std::min(k - 1, i + 1); ++a) {
          xs.push_back(shift[size_t(b) * size_t(k) + size_t(a)].x());
          ys.push_back(shift[size_t(b) * size_t(k) + size_t(a)].y());
        }
      std::nth_element(xs.begin(), xs.begin() + long(xs.size() / 2), xs.end());
      std::nth_element(ys.begin(), ys.begin() + long(ys.size() / 2), ys.end());
      smooth[size_t(j) * size_t(k) + size_t(i)] = QPointF(xs[xs.size() / 2], ys[ys.size() / 2]);
    }
  std::vector<QPointF> out(count);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const size_t i = size_t(row) * size_t(n) + size_t(column);
      const QPointF s = ShiftAt(smooth, k, n, column, row);
      out[i] = centres[i] + across[i] * s.x() + down[i] * s.y();
    }
  return out;
}

std::vector<QPointF> StripCentres(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres, bool columns) {
  const int n = f.dimension;
  const size_t count = size_t(n) * size_t(n);
  if (!pic.data || n < 21 || centres.size() != count) return centres;
  // Each module's threshold as the centres read now: the mean of the 7 x 7
  // modules around it.
  const std::vector<double> levels = SampleAround(pic, f, centres);
  const std::vector<int8_t> fixed = FixedModules(n);
  const std::vector<double> threshold = LocalMeans(levels, n);
  std::vector<QPointF> across(count), down(count);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const size_t i = size_t(row) * size_t(n) + size_t(column);
      across[i] = f.Map(column + 1, row + 0.5) - f.Map(column, row + 0.5);
      down[i] = f.Map(column + 0.5, row + 1) - f.Map(column + 0.5, row);
    }
  // How clearly the strip's modules, moved by s (in modules), read dark or
  // light, the fixed ones as they must.
  auto clarity = [&](int strip, QPointF s) {
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      const size_t i = columns ? size_t(k) * size_t(n) + size_t(strip) : size_t(strip) * size_t(n) + size_t(k);
      const double v =
          LevelAbout(pic, centres[i] + across[i] * s.x() + down[i] * s.y(), across[i], down[i]) - threshold[i];
      sum += fixed[i] < 0 ? std::abs(v) : fixed[i] == 1 ? -v : v;
    }
    return sum;
  };
  std::vector<QPointF> shift(static_cast<size_t>(n));
  for (int strip = 0; strip < n; ++strip) {
    shift[size_t(strip)] = BestShift([&](QPointF s) { return clarity(strip, s); }, 4, 0.2, 0.07);
  }
  // Paper bends smoothly: each strip takes the middle of its own and its
  // neighbours' shifts, then their mean.
  std::vector<QPointF> middle(shift.size());
  for (int strip = 0; strip < n; ++strip) {
    std::array<double, 3> xs{}, ys{};
    for (int d = -1; d <= 1; ++d) {
      const QPointF& v = shift[size_t(std::clamp(strip + d, 0, n - 1))];
      xs[size_t(d + 1)] = v.x();
      ys[size_t(d + 1)] = v.y();
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    middle[size_t(strip)] = QPointF(xs[1], ys[1]);
  }
  std::vector<QPointF> out(count);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const int strip = columns ? column : row;
      const QPointF s = (middle[size_t(std::max(0, strip - 1))] + 2 * middle[size_t(strip)] +
                         middle[size_t(std::min(n - 1, strip + 1))]) / 4;
      const size_t i = size_t(row) * size_t(n) + size_t(column);
      out[i] = centres[i] + across[i] * s.x() + down[i] * s.y();
    }
  return out;
}

namespace {
// Shifts of a strip along itself, in steps of a tenth of a module up to two
// modules each way.
constexpr double kShiftStep = 0.1;
constexpr int kShiftSteps = 20;
constexpr int kShiftStates = 2 * kShiftSteps + 1;

// The path of shifts, one a strip, that reads best (score: strips x
// states, higher better) and is smoothest: paper bends gradually, so a
// strip's shift changes little from its neighbours' and the change itself
// changes little. A path a whole module off through the middle, where only
// the timing row is fixed, must bend sharply to get there and back. With a
// reference path, the smoothness is asked of the difference from it.
std::vector<int> SmoothestPath(const std::vector<double>& score, int n, const std::vector<int>* reference,
                               double bendCost) {
  constexpr double kSlopeCost = 0.3, kOffCost = 0.02;
  constexpr int kMostChange = 8;  // 0.8 module from strip to strip
  constexpr int S = kShiftStates;
  auto sq = [](double x) { return x * x; };
  auto ref = [&](int s) { return reference ? (*reference)[size_t(s)] - kShiftSteps : 0; };
  const double inf = std::numeric_limits<double>::infinity();
  // cost[a][b]: the best path ending with shifts a, b at the last two strips.
  std::vector<double> cost(size_t(S) * S, inf), next(cost.size());
  std::vector<int16_t> back(size_t(n) * S * S, -1);
  auto slope = [&](int s, int a, int b) { return kSlopeCost * sq(((b - ref(s)) - (a - ref(s - 1))) * kShiftStep); };
  auto off = [&](int j) { return kOffCost * sq((j - kShiftSteps) * kShiftStep); };
  for (int a = 0; a < S; ++a)
    for (int b = std::max(0, a - kMostChange); b <= std::min(S - 1, a + kMostChange); ++b)
      cost[size_t(a) * S + size_t(b)] = -score[size_t(a)] - score[size_t(S) + size_t(b)] + slope(1, a, b) + off(a) + off(b);
  for (int s = 2; s < n; ++s) {
    std::fill(next.begin(), next.end(), inf);
    const int r0 = ref(s - 2), r1 = ref(s - 1), r2 = ref(s);
    for (int b = 0; b < S; ++b)
      for (int c = std::max(0, b - kMostChange); c <= std::min(S - 1, b + kMostChange); ++c) {
        double best = inf;
        int from = -1;
        for (int a = std::max(0, b - kMostChange); a <= std::min(S - 1, b + kMostChange); ++a) {
          const double v = cost[size_t(a) * S + size_t(b)] + bendCost * sq(((c - r2) - 2 * (b - r1) + (a - r0)) * kShiftStep);
          if (v < best) {
            best = v;
            from = a;
          }
        }
        if (from < 0) continue;
        next[size_t(b) * S + size_t(c)] = best - score[size_t(s) * S + size_t(c)] + slope(s, b, c) + off(c);
        back[(size_t(s) * S + size_t(b)) * S + size_t(c)] = int16_t(from);
      }
    std::swap(cost, next);
  }
  std::vector<int> path(static_cast<size_t>(n));
  const auto best = std::min_element(cost.begin(), cost.end()) - cost.begin();
  path[size_t(n - 2)] = int(best / S);
  path[size_t(n - 1)] = int(best % S);
  for (int s = n - 1; s >= 2; --s)
    path[size_t(s - 2)] = back[(size_t(s) * S + size_t(path[size_t(s - 1)])) * S + size_t(path[size_t(s)])];
  return path;
}
}  // namespace

std::vector<QPointF> BentCentres(const Grey& pic, const Frame& frame, bool columns, bool halves) {
  const int n = frame.dimension;
  if (!pic.data || n < 21) return Centres(frame);
  // A projective frame fitted to bent finders bends its far corner, where
  // no finder holds it, by as much as its perspective had to bend to meet
  // them: the frame through the three finders' middles alone does not.
  Frame f = frame;
  {
    const std::vector<QPointF> from = {QPointF(3.5, 3.5), QPointF(n - 3.5, 3.5), QPointF(3.5, n - 3.5)};
    const std::vector<QPointF> to = {frame.Map(3.5, 3.5), frame.Map(n - 3.5, 3.5), frame.Map(3.5, n - 3.5)};
    if (const auto h = FitAffine(from, to)) f.h = *h;
  }
  const std::vector<int8_t> fixed = FixedModules(n);
  // Each module's threshold: the mean of the 7 x 7 modules around it as the
  // frame places them, which a grid a module or two off changes little.
  const std::vector<double> threshold = LocalMeans(SampleAround(pic, f, Centres(f)), n);
  // How clearly each module of each strip reads dark or light (the fixed
  // ones as they must) at each shift of its strip. A strip's levels are
  // read once, along its middle line, every tenth of a module.
  constexpr int S = kShiftStates;
  constexpr int kPerModule = 10;  // 1 / kShiftStep
  const int samples = kPerModule * (n + 4) + 1;
  std::vector<double> clarity(size_t(n) * size_t(n) * S);
  std::vector<double> raw(static_cast<size_t>(samples)), profile(static_cast<size_t>(samples));
  for (int s = 0; s < n; ++s) {
    for (int q = 0; q < samples; ++q) {
      const double t = -2.0 + q * kShiftStep;
      double sum = 0;
      for (const double a : {-0.25, 0.0, 0.25}) {
        const QPointF p = columns ? f.Map(s + 0.5 + a, t) : f.Map(t, s + 0.5 + a);
        sum += Level(pic, p.x(), p.y());
      }
      raw[size_t(q)] = sum / 3;
    }
    SmoothAlong(raw, profile);
    for (int k = 0; k < n; ++k) {
      const size_t i = columns ? size_t(k) * size_t(n) + size_t(s) : size_t(s) * size_t(n) + size_t(k);
      for (int j = 0; j < S; ++j) {
        const double v = profile[size_t(kPerModule * k + kPerModule / 2 + j)] - threshold[i];
        clarity[(size_t(s) * size_t(n) + size_t(k)) * S + size_t(j)] = fixed[i] < 0 ? std::abs(v) : fixed[i] == 1 ? -v : v;
      }
    }
  }
  // The strips' scores over modules from .. to, in units of their best
  // reading, so that the bend's smoothness weighs alike at any contrast.
  auto scores = [&](int from, int to) {
    std::vector<double> score(size_t(n) * S, 0.0);
    for (int s = 0; s < n; ++s)
      for (int k = from; k < to; ++k)
        for (int j = 0; j < S; ++j) score[size_t(s) * S + size_t(j)] += clarity[(size_t(s) * size_t(n) + size_t(k)) * S + size_t(j)];
    double unit = 0;
    for (int s = 0; s < n; ++s)
      unit += *std::max_element(score.begin() + long(s) * S, score.begin() + long(s + 1) * S);
    unit = std::max(unit / n, 1e-6);
    for (double& v : score) v /= unit;
    return score;
  };
  std::vector<double> first(static_cast<size_t>(n)), second(static_cast<size_t>(n));
  if (!halves) {
    const std::vector<int> path = SmoothestPath(scores(0, n), n, nullptr, 3.0);
    for (int s = 0; s < n; ++s) first[size_t(s)] = second[size_t(s)] = (path[size_t(s)] - kShiftSteps) * kShiftStep;
  } else {
    // A frame fitted to bent finders is off in scale and perspective too,
    // most at the corner that has no finder: each strip's shift changes
    // along it, the change itself near the same from strip to strip.
    const int half = n / 2;
    const std::vector<int> near = SmoothestPath(scores(0, half), n, nullptr, 3.0);
    const std::vector<int> far = SmoothestPath(scores(half, n), n, &near, 10.0);
    for (int s = 0; s < n; ++s) {
      first[size_t(s)] = (near[size_t(s)] - kShiftSteps) * kShiftStep;
      second[size_t(s)] = (far[size_t(s)] - kShiftSteps) * kShiftStep;
    }
  }
  std::vector<QPointF> out(size_t(n) * size_t(n));
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const int s = columns ? column : row, k = columns ? row : column;
      // Between the middles of the two halves, and beyond them as it changes.
      const double t = (k + 0.5 - n / 4.0) / (n / 2.0);
      const double d = first[size_t(s)] + (second[size_t(s)] - first[size_t(s)]) * t;
      out[size_t(row) * size_t(n) + size_t(column)] =
          columns ? f.Map(column + 0.5, row + 0.5 + d) : f.Map(column + 0.5 + d, row + 0.5);
    }
  return out;
}

}  // namespace QrSymbols

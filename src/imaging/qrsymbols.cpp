#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace QrSymbols {

namespace {

constexpr int kMinContrast = 20;  // grey levels; a flatter neighbourhood holds no pattern

// The sum, darkest and lightest pixel of each block of the picture (from
// every second row, which tells a block's level well enough at half the cost).
struct Blocks {
  int size = 0;  // pixels a side
  int countX = 0, countY = 0;
  std::vector<int> sum, lo, hi, pixels;

  Blocks(const Grey& pic, int blockSize) : size(blockSize) {
    countX = (pic.width + size - 1) / size;
    countY = (pic.height + size - 1) / size;
    const size_t n = size_t(countX) * size_t(countY);
    sum.assign(n, 0);
    lo.assign(n, 255);
    hi.assign(n, 0);
    pixels.assign(n, 0);
    // Down the columns of a row of blocks first, then along it: both in
    // vector code.
    const size_t w = size_t(pic.width);
    std::vector<int> columnSum(w);
    std::vector<uint8_t> columnLo(w), columnHi(w);
    for (int by = 0; by < countY; ++by) {
      int rows = 0;
      for (int y = (by * size + 1) / 2 * 2; y < std::min(pic.height, (by + 1) * size); y += 2, ++rows) {
        const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
        if (rows == 0) {
          for (size_t x = 0; x < w; ++x) columnSum[x] = row[x];
          std::memcpy(columnLo.data(), row, w);
          std::memcpy(columnHi.data(), row, w);
          continue;
        }
        for (size_t x = 0; x < w; ++x) {
          columnSum[x] += row[x];
          columnLo[x] = std::min(columnLo[x], row[x]);
          columnHi[x] = std::max(columnHi[x], row[x]);
        }
      }
      if (rows == 0) continue;
      const size_t base = size_t(by) * size_t(countX);
      for (int bx = 0; bx < countX; ++bx) {
        const int x0 = bx * size, x1 = std::min(pic.width, x0 + size);
        int s = 0, l = 255, h = 0;
        for (int x = x0; x < x1; ++x) {
          s += columnSum[size_t(x)];
          l = std::min<int>(l, columnLo[size_t(x)]);
          h = std::max<int>(h, columnHi[size_t(x)]);
        }
        sum[base + size_t(bx)] = s;
        lo[base + size_t(bx)] = l;
        hi[base + size_t(bx)] = h;
        pixels[base + size_t(bx)] = (x1 - x0) * rows;
      }
    }
  }
  // The blocks of twice the size.
  Blocks Doubled() const {
    Blocks d;
    d.size = 2 * size;
    d.countX = (countX + 1) / 2;
    d.countY = (countY + 1) / 2;
    const size_t n = size_t(d.countX) * size_t(d.countY);
    d.sum.assign(n, 0);
    d.lo.assign(n, 255);
    d.hi.assign(n, 0);
    d.pixels.assign(n, 0);
    for (int by = 0; by < countY; ++by)
      for (int bx = 0; bx < countX; ++bx) {
        const size_t i = size_t(by) * size_t(countX) + size_t(bx);
        const size_t j = size_t(by / 2) * size_t(d.countX) + size_t(bx / 2);
        d.sum[j] += sum[i];
        d.lo[j] = std::min(d.lo[j], lo[i]);
        d.hi[j] = std::max(d.hi[j], hi[i]);
        d.pixels[j] += pixels[i];
      }
    return d;
  }

private:
  Blocks() = default;
};

// Per block of the picture, the grey level that separates dark from light.
// The coarse kind takes the mean of a wide neighbourhood, so that uneven
// light does not matter; the fine kind takes the middle between the darkest
// and lightest pixel a few modules around, so that the thin light ring of a
// small, soft finder pattern still counts as light.
struct Thresholds {
  int block = 8;  // pixels a side of a block
  int blocksX = 0, blocksY = 0;
  std::vector<int16_t> level;  // -1: too flat to hold a pattern (everything light)

  // reach: blocks each side that set a block's threshold.
  Thresholds(const Blocks& b, int reach, bool midRange) : block(b.size), blocksX(b.countX), blocksY(b.countY) {
    const size_t blocks = size_t(blocksX) * size_t(blocksY);
    // The neighbourhood's mean from sums over the block grid; its extremes
    // from a pass along the rows and one down the columns.
    std::vector<int> prefix;
    auto P = [&](int x, int y) -> int& { return prefix[size_t(y) * size_t(blocksX + 1) + size_t(x)]; };
    if (!midRange) {
      prefix.assign((size_t(blocksX) + 1) * (size_t(blocksY) + 1), 0);
      for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
          const size_t i = size_t(by) * size_t(blocksX) + size_t(bx);
          P(bx + 1, by + 1) = b.sum[i] / std::max(1, b.pixels[i]) + P(bx, by + 1) + P(bx + 1, by) - P(bx, by);
        }
    }
    const std::vector<int> lo = Spread<true>(b.lo, reach), hi = Spread<false>(b.hi, reach);
    level.assign(blocks, -1);
    for (int by = 0; by < blocksY; ++by)
      for (int bx = 0; bx < blocksX; ++bx) {
        const size_t i = size_t(by) * size_t(blocksX) + size_t(bx);
        if (hi[i] - lo[i] < kMinContrast) continue;
        if (midRange) {
          level[i] = int16_t((lo[i] + hi[i] + 1) / 2);
          continue;
        }
        const int x0 = std::max(0, bx - reach), x1 = std::min(blocksX, bx + reach + 1);
        const int y0 = std::max(0, by - reach), y1 = std::min(blocksY, by + reach + 1);
        level[i] = int16_t((P(x1, y1) - P(x0, y1) - P(x1, y0) + P(x0, y0)) / ((x1 - x0) * (y1 - y0)));
      }
  }
  // Each block's least (or greatest) value within reach blocks along the
  // rows and then down the columns, taken as whole rows shifted against
  // each other, which the compiler turns into vector code: each of the
  // finder search's three passes spreads twice, on every picture a load
  // does not read at once.
  template <bool minimum>
  std::vector<int> Spread(const std::vector<int>& v, int reach) const {
    auto pick = [](int a, int b) { return minimum ? std::min(a, b) : std::max(a, b); };
    const size_t w = size_t(blocksX);
    std::vector<int> across(v);
    for (int by = 0; by < blocksY; ++by) {
      const int* in = v.data() + size_t(by) * w;
      int* out = across.data() + size_t(by) * w;
      for (size_t k = 1; k <= size_t(reach) && k < w; ++k) {
        for (size_t bx = k; bx < w; ++bx) out[bx] = pick(out[bx], in[bx - k]);
        for (size_t bx = 0; bx + k < w; ++bx) out[bx] = pick(out[bx], in[bx + k]);
      }
    }
    std::vector<int> spread(across);
    for (int by = 0; by < blocksY; ++by) {
      int* out = spread.data() + size_t(by) * w;
      for (int ny = std::max(0, by - reach); ny <= std::min(blocksY - 1, by + reach); ++ny) {
        const int* in = across.data() + size_t(ny) * w;
        for (size_t bx = 0; bx < w; ++bx) out[bx] = pick(out[bx], in[bx]);
      }
    }
    return spread;
  }
  bool Dark(const Grey& pic, int x, int y) const {
    return pic.at(x, y) < level[size_t(y / block) * size_t(blocksX) + size_t(x / block)];
  }
  // Row y as 1 (dark) and 0 (light). Rows of one block share their
  // thresholds: pixel by pixel in levels (a block too flat for a pattern
  // at 0, which no pixel is darker than) for the row of blocks levelsOf.
  void Row(const Grey& pic, int y, std::vector<uint8_t>& out, std::vector<uint8_t>& levels, int& levelsOf) const {
    const size_t width = size_t(pic.width);
    out.resize(width);
    if (levels.size() != width || levelsOf != y / block) {
      levels.resize(width);
      levelsOf = y / block;
      const int16_t* lv = level.data() + size_t(levelsOf) * size_t(blocksX);
      for (int bx = 0; bx < blocksX; ++bx) {
        const int x0 = bx * block, x1 = std::min(pic.width, x0 + block);
        std::memset(levels.data() + x0, std::clamp<int>(lv[bx], 0, 255), size_t(x1 - x0));
      }
    }
    const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
    const uint8_t* threshold = levels.data();
    uint8_t* dark = out.data();
    for (size_t x = 0; x < width; ++x) dark[x] = row[x] < threshold[x];
  }
};

// Five runs dark, light, dark, light, dark in the proportions 1:1:3:1:1,
// each within half a module; with rounding, and half a pixel more for the
// rounding of a run to whole pixels, which matters for finders two pixels a
// module wide.
bool FinderProportions(const int runs[5], double& module, bool rounding) {
  const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
  if (total < 7) return false;
  module = total / 7.0;
  const double pixel = rounding ? 0.5 : 0.0;
  const double slack = module * 0.5 + pixel;
  return std::abs(runs[0] - module) < slack && std::abs(runs[1] - module) < slack &&
         std::abs(runs[2] - 3 * module) < 3 * module * 0.5 + pixel && std::abs(runs[3] - module) < slack &&
         std::abs(runs[4] - module) < slack;
}

// Walks from (x, y), which is dark, along (dx, dy) in both directions and
// checks that the line crosses a finder pattern centred there. The centre
// along the line comes back in centre (as an offset from the start, in
// steps), the module size in steps.
bool CrossCheck(const Grey& pic, const Thresholds& t, int x, int y, int dx, int dy, double expectedModule,
                bool rounding, double& centre, double& module, double stretch = 1.6) {
  const int limit = int(expectedModule * 7 * stretch) + 2;
  auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < pic.width && py < pic.height; };
  // fwd[0..2] and back[0..2] count the centre, light and dark runs on each side.
  int back[3] = {0, 0, 0}, fwd[3] = {0, 0, 0};
  for (int dir = -1; dir <= 1; dir += 2) {
    int* runs = dir < 0 ? back : fwd;
    int px = x + (dir < 0 ? -dx : 0), py = y + (dir < 0 ? -dy : 0);
    for (int stage = 0; stage < 3; ++stage) {
      const bool wantDark = stage != 1;
      while (inside(px, py) && t.Dark(pic, px, py) == wantDark && runs[stage] <= limit) {
        ++runs[stage];
        px += dir * dx;
        py += dir * dy;
      }
      // The start pixel counts forward: the centre may have nothing more behind it.
      const bool mayBeEmpty = stage == 0 && dir < 0;
      if (!inside(px, py) || runs[stage] > limit || (runs[stage] == 0 && !mayBeEmpty)) return false;
    }
  }
  const int runs[5] = {back[2], back[1], back[0] + fwd[0], fwd[1], fwd[2]};
  if (!FinderProportions(runs, module, rounding)) return false;
  centre = (fwd[0] - back[0]) / 2.0;
  return true;
}

void Remember(std::vector<Finder>& finders, double x, double y, double module) {
  for (Finder& f : finders) {
    const double reach = std::max(f.module, module) * 2.0;
    if (std::abs(f.x - x) <= reach && std::abs(f.y - y) <= reach &&
        std::max(f.module, module) <= 1.5 * std::min(f.module, module)) {
      const double n = f.hits;
      f.x = (f.x * n + x) / (n + 1);
      f.y = (f.y * n + y) / (n + 1);
      f.module = (f.module * n + module) / (n + 1);
      ++f.hits;
      return;
    }
  }
  finders.push_back({x, y, module, 1});
}

// A card turned up to about 70 degrees away from the camera, keystoned as
// well: its modules one way over the other.
constexpr double kSteepest = 3.2;

constexpr size_t kMostFinders = 400;  // a picture full of patterns holds no card worth the search

// One pass over every second row at the thresholds t, adding what it finds
// to finders; finders whose module exceeds largestModule are left out.
void ScanRows(const Grey& pic, const Thresholds& t, double largestModule, const Search& search,
              std::vector<Finder>& finders, std::vector<Finder>* stretched) {
  const bool rounding = search.anyTurn;
  // How much taller than wide (or wider than tall) a finder may show: a card
  // turned far away from the camera foreshortens its modules to a third.
  const double stretch = stretched ? kSteepest : 1.6;
  std::vector<uint8_t> row, levels;
  int levelsOf = -1;
  // Every second row: the smallest finder looked for is crossed by its
  // centre on three rows or more.
  for (int y = 0; y < pic.height && finders.size() < kMostFinders; y += 2) {
    t.Row(pic, y, row, levels, levelsOf);
    int runs[5] = {0, 0, 0, 0, 0};
    int count = 0;  // runs seen so far in this row, up to 5
    bool dark = false;  // the colour of the run that just ended
    auto endRun = [&](int x) {
      // A dark run just ended at x (exclusive): does it close a finder's five runs?
      if (count < 5 || !dark) return;
      double module = 0;
      if (!FinderProportions(runs, module, rounding) || module > largestModule) return;
      const int cx = x - runs[4] - runs[3] - runs[2] / 2 - 1;
      double dy = 0, vModule = 0, dx = 0, hModule = 0;
      if (!CrossCheck(pic, t, cx, y, 0, 1, module, rounding, dy, vModule, stretch)) return;
      const int cy = int(std::lround(y + dy));
      if (cy < 0 || cy >= pic.height || !t.Dark(pic, cx, cy)) return;
      if (!CrossCheck(pic, t, cx, cy, 1, 0, module, rounding, dx, hModule)) return;
      if (std::max(vModule, hModule) > stretch * std::min(vModule, hModule)) return;
      const bool isStretched = std::max(vModule, hModule) > 1.6 * std::min(vModule, hModule);
      if (isStretched && stretched->size() >= kMostFinders) return;
      double size = (vModule + hModule) / 2;
      if (search.anyTurn) {
        // A finder turned by 45 degrees is wider along the rows and columns
        // than its modules: its own sides then lie along a diagonal.
        const int fx = int(std::lround(cx + dx));
        size = std::min(vModule, hModule);
        for (const int diagonal : {1, -1}) {
          double along = 0, dModule = 0;
          if (CrossCheck(pic, t, fx, cy, 1, diagonal, module, rounding, along, dModule))
            size = std::min(size, dModule * M_SQRT2);
        }
      }
      Remember(isStretched ? *stretched : finders, cx + dx, cy, size);
    };
    // Run by run; the end of a long run found eight pixels at a time.
    const uint8_t* r = row.data();
    const int width = pic.width;
    for (int x = 0; x < width;) {
      const uint8_t colour = r[x];
      const uint64_t same = 0x0101010101010101ull * colour;
      int end = x + 1;
      for (;;) {
        if (end + 8 <= width) {
          uint64_t eight;
          std::memcpy(&eight, r + end, 8);
          if (const uint64_t differ = eight ^ same) {
            end += (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) / 8;
            break;
          }
          end += 8;
          continue;
        }
        while (end < width && r[end] == colour) ++end;
        break;
      }
      // The row's last run has no end in the picture: it closes nothing.
      if (end >= width) break;
      std::copy(runs + 1, runs + 5, runs);
      runs[4] = end - x;
      count = std::min(count + 1, 5);
      dark = colour != 0;
      endRun(end);
      x = end;
    }
  }
}

double Distance(const Finder& a, const Finder& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// How far the parallelogram on the corner c and its neighbours p and q is
// squashed from a square: its least stretch over its greatest (the singular
// values of the map that takes a square to it), 1 for a square.
double Squash(QPointF c, QPointF p, QPointF q) {
  const double a = p.x() - c.x(), b = q.x() - c.x(), cc = p.y() - c.y(), d = q.y() - c.y();
  const double sum = a * a + b * b + cc * cc + d * d, det = std::abs(a * d - b * cc);
  const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
  const double large = std::sqrt((sum + root) / 2), small = std::sqrt(std::max(0.0, (sum - root) / 2));
  return large > 0 ? small / large : 0;
}

// How far from a square the triangle of finder centres (the corner c, its
// neighbours p and q) may be in the perspective of a card held towards the
// camera, keystoned and foreshortened: its sides' ratio and the cosine
// between them.
constexpr double kLongestSide = 1.9, kLargestCosine = 0.5;

}  // namespace

// The 32 valid format words (BCH(15,5), masked with 0x5412).
const std::array<int, 32>& FormatWords() {
  static const std::array<int, 32> words = [] {
    std::array<int, 32> w{};
    for (int data = 0; data < 32; ++data) {
      int value = data << 10;
      for (int bit = 14; bit >= 10; --bit)
        if (value & (1 << bit)) value ^= 0x537 << (bit - 10);
      w[size_t(data)] = ((data << 10) | value) ^ 0x5412;
    }
    return w;
  }();
  return words;
}

std::array<std::vector<std::pair<int, int>>, 2> FormatCopies(int n) {
  std::array<std::vector<std::pair<int, int>>, 2> copies;
  for (int i = 0; i < 6; ++i) copies[0].push_back({i, 8});
  copies[0].push_back({7, 8});
  copies[0].push_back({8, 8});
  copies[0].push_back({8, 7});
  for (int j = 5; j >= 0; --j) copies[0].push_back({8, j});
  for (int j = n - 1; j >= n - 7; --j) copies[1].push_back({8, j});
  for (int i = n - 8; i < n; ++i) copies[1].push_back({i, 8});
  return copies;
}

namespace {

// ------------------------------------------------------------ finder squares

QPointF Centroid(const std::vector<QPointF>& points) {
  QPointF sum;
  for (const QPointF& p : points) sum += p;
  return sum / double(points.size());
}

// A line a x + b y = c with (a, b) of length 1.
struct Line {
  double a = 0, b = 0, c = 0;
  double Distance(QPointF p) const { return std::abs(a * p.x() + b * p.y() - c); }
};

// The straight line through the points that most of them agree on (within
// tolerance of the line through some two of them), by least squares across
// it; a few strays (a ray that met a finger's edge) are left out.
std::optional<Line> FitLine(const std::vector<QPointF>& points, double tolerance) {
  if (points.size() < 3) return std::nullopt;
  auto through = [](QPointF p, QPointF q) {
    const double l = std::hypot(q.x() - p.x(), q.y() - p.y());
    Line line{-(q.y() - p.y()) / l, (q.x() - p.x()) / l, 0};
    line.c = line.a * p.x() + line.b * p.y();
    return line;
  };
  std::vector<QPointF> best;
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j) {
      if (std::hypot(points[j].x() - points[i].x(), points[j].y() - points[i].y()) < 1e-6) continue;
      const Line l = through(points[i], points[j]);
      std::vector<QPointF> near;
      for (const QPointF& p : points)
        if (l.Distance(p) <= tolerance) near.push_back(p);
      if (near.size() > best.size()) best.swap(near);
    }
  if (best.size() < 3 || best.size() * 2 < points.size()) return std::nullopt;
  const QPointF centre = Centroid(best);
  const double mx = centre.x(), my = centre.y();
  double sxx = 0, sxy = 0, syy = 0;
  for (const QPointF& p : best) {
    sxx += (p.x() - mx) * (p.x() - mx);
    sxy += (p.x() - mx) * (p.y() - my);
    syy += (p.y() - my) * (p.y() - my);
  }
  // The normal is the direction of least spread.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);  // direction of most spread
  Line l{-std::sin(angle), std::cos(angle), 0};
  l.c = l.a * mx + l.b * my;
  return l;
}

std::optional<QPointF> Intersect(const Line& p, const Line& q) {
  const double det = p.a * q.b - p.b * q.a;
  if (std::abs(det) < 1e-6) return std::nullopt;
  return QPointF((p.c * q.b - p.b * q.c) / det, (p.a * q.c - p.c * q.a) / det);
}

// Levels read along a line, each weighed twice against its neighbours
// once: the sensor's noise weighs less, an edge moves none.
void SmoothAlong(const std::vector<double>& in, std::vector<double>& out) {
  const size_t last = in.size() - 1;
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = (in[i > 0 ? i - 1 : 0] + 2 * in[i] + in[std::min(last, i + 1)]) / 4;
}

// The square of a finder pattern's dark ring, along the middle of the ring
// (modules 0.5 and 6.5 of the pattern): its corners top left, top right,
// bottom right, bottom left, with u along the symbol's rows and v down its
// columns. Rays from the centre find the ring as the darkest place between
// the light ring and the light separator around it; blur moves neither.
// A card turned far away from the camera shows its modules much shorter one
// way than the other: module is then their size along u, moduleV along v,
// and each ray measures in the modules of the side it crosses.
std::optional<std::array<QPointF, 4>> TraceSquare(const Grey& pic, QPointF centre, double moduleU, QPointF u,
                                                  QPointF v, double moduleV = 0) {
  const double det = u.x() * v.y() - u.y() * v.x();
  const bool steep = moduleV > 0;
  if (!steep) moduleV = moduleU;
  if (std::abs(det) < 0.2 || std::min(moduleU, moduleV) < 0.8) return std::nullopt;
  constexpr int kRays = 64;
  const double step = std::max(0.25, std::min(moduleU, moduleV) / 6);
  // A steep ray runs across the square obliquely: as far as the skew of the
  // axes and its angle to the side it crosses take it.
  const int samples = int(6.8 * std::max(moduleU, moduleV) * (steep ? 1.2 / std::abs(det) : 1.0) / step) + 2;
  std::vector<QPointF> sides[4];  // top (-v), right (+u), bottom (+v), left (-u)
  std::vector<double> profile(static_cast<size_t>(samples)), smooth(static_cast<size_t>(samples));
  for (int k = 0; k < kRays; ++k) {
    const double angle = 2 * M_PI * (k + 0.5) / kRays;
    QPointF d(std::cos(angle), std::sin(angle));
    if (steep) {  // as many rays to each side: evenly about the square in its own modules
      d = u * (d.x() * moduleU) + v * (d.y() * moduleV);
      d /= std::hypot(d.x(), d.y());
    }
    // d in the symbol's axes: rays towards a corner of the square cross two sides.
    double a = (d.x() * v.y() - d.y() * v.x()) / det, b = (u.x() * d.y() - u.y() * d.x()) / det;
    if (steep) {  // in modules a pixel
      a /= moduleU;
      b /= moduleV;
    }
    if (std::min(std::abs(a), std::abs(b)) > 0.55 * std::max(std::abs(a), std::abs(b))) continue;
    const int side = std::abs(a) >= std::abs(b) ? (a > 0 ? 1 : 3) : (b > 0 ? 2 : 0);
    // The pixels of a module along this ray.
    const double module = steep ? 1 / std::max(std::abs(a), std::abs(b)) : moduleU;
    if (steep && 6.8 * module / step + 2 > samples) continue;
    // Three rays side by side, for less of the sensor's noise.
    const double beside = 0.3 * (steep ? std::min(moduleU, moduleV) : module);
    const QPointF across(-d.y() * beside, d.x() * beside);
    for (int i = 0; i < samples; ++i) {
      const QPointF p = centre + d * (i * step);
      profile[size_t(i)] = (Level(pic, p.x(), p.y()) + Level(pic, p.x() + across.x(), p.y() + across.y()) +
                            Level(pic, p.x() - across.x(), p.y() - across.y())) / 3;
    }
    SmoothAlong(profile, smooth);
    // The first place between from and to (in pixels) that comes near the
    // darkest or lightest there, then the top or bottom of its hill or dip:
    // the nearest ring, not a lighter margin or a darker module beyond it.
    auto extreme = [&](double from, double to, bool darkest) {
      const int i0 = std::clamp(int(from / step), 0, samples - 1), i1 = std::clamp(int(to / step), 0, samples - 1);
      const double sign = darkest ? -1 : 1;
      double top = -1e9, bottom = 1e9;
      for (int i = i0; i <= i1; ++i) {
        top = std::max(top, sign * smooth[size_t(i)]);
        bottom = std::min(bottom, sign * smooth[size_t(i)]);
      }
      const double near = bottom + 0.85 * (top - bottom);
      int best = i0;
      while (best < i1 && sign * smooth[size_t(best)] < near) ++best;
      while (best < i1 && sign * smooth[size_t(best + 1)] > sign * smooth[size_t(best)]) ++best;
      return best;
    };
    const int light = extreme(1.3 * module, 3.4 * module, false);
    const int ring = extreme(light * step + 0.4 * module, light * step + 2.4 * module, true);
    const int outside = extreme(ring * step + 0.4 * module, ring * step + 2.2 * module, false);
    double middle = 0;
    const int inner = std::max(1, int(0.8 * module / step));
    for (int i = 0; i <= inner; ++i) middle += smooth[size_t(i)];
    middle /= inner + 1;
    const double contrast = std::max(6.0, 0.25 * (smooth[size_t(light)] - middle));
    if (ring <= light || outside <= ring || ring >= samples - 1) continue;
    if (smooth[size_t(light)] - smooth[size_t(ring)] < contrast || smooth[size_t(outside)] - smooth[size_t(ring)] < contrast ||
        smooth[size_t(light)] - middle < contrast)
      continue;
    // The bottom of the dip between samples, from a parabola through three.
    const double l = smooth[size_t(ring - 1)], c = smooth[size_t(ring)], r = smooth[size_t(ring + 1)];
    const double curve = l - 2 * c + r;
    const double shift = curve > 1e-9 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0.0;
    sides[side].push_back(centre + d * ((ring + shift) * step));
  }
  const double module = std::min(moduleU, moduleV);
  std::array<Line, 4> lines;
  for (int s = 0; s < 4; ++s) {
    const auto l = FitLine(sides[s], std::max(0.6, 0.35 * module));
    if (!l) return std::nullopt;
    lines[size_t(s)] = *l;
  }
  std::array<QPointF, 4> corners;
  const int pairs[4][2] = {{0, 3}, {0, 1}, {2, 1}, {2, 3}};
  for (int i = 0; i < 4; ++i) {
    const auto p = Intersect(lines[size_t(pairs[i][0])], lines[size_t(pairs[i][1])]);
    if (!p) return std::nullopt;
    corners[size_t(i)] = *p;
  }
  // Each side about the size the scan saw, and the centre inside, on the
  // inner side of every edge (a convex outline in reading order).
  for (int i = 0; i < 4; ++i) {
    const QPointF p = corners[size_t(i)], q = corners[size_t((i + 1) % 4)];
    const double side = std::hypot(q.x() - p.x(), q.y() - p.y());
    const double along = steep ? (i % 2 == 0 ? moduleU : moduleV) : module;  // top and bottom run along u
    if (side < 6 * along * 0.5 || side > 6 * along * 2.0) return std::nullopt;
    const double cross = (q.x() - p.x()) * (centre.y() - p.y()) - (q.y() - p.y()) * (centre.x() - p.x());
    if (cross * det <= 0) return std::nullopt;
  }
  return corners;
}

// ------------------------------------------------------------ projective frames

using Matrix3 = std::array<double, 9>;

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[size_t(3 * i + j)] += a[size_t(3 * i + k)] * b[size_t(3 * k + j)];
  return r;
}

// Moves points to their centroid and scales them to a mean distance of
// sqrt 2 (the matrix that does so), for a well-conditioned fit.
Matrix3 Normalising(const std::vector<QPointF>& points) {
  const QPointF centre = Centroid(points);
  const double mx = centre.x(), my = centre.y();
  double d = 0;
  for (const QPointF& p : points) d += std::hypot(p.x() - mx, p.y() - my);
  d /= double(points.size());
  const double s = d > 1e-9 ? M_SQRT2 / d : 1.0;
  return {s, 0, -s * mx, 0, s, -s * my, 0, 0, 1};
}

// The projective map that takes from[i] nearest to to[i] (least squares
// on the linearised equations, at least four points).
std::optional<Matrix3> FitProjective(const std::vector<QPointF>& from, const std::vector<QPointF>& to) {
  const Matrix3 tf = Normalising(from), tt = Normalising(to);
  double ata[8][9] = {};  // normal equations, the right side in column 8
  for (size_t i = 0; i < from.size(); ++i) {
    const QPointF p = Apply(tf, from[i].x(), from[i].y()), q = Apply(tt, to[i].x(), to[i].y());
    const double rows[2][9] = {{p.x(), p.y(), 1, 0, 0, 0, -p.x() * q.x(), -p.y() * q.x(), q.x()},
                               {0, 0, 0, p.x(), p.y(), 1, -p.x() * q.y(), -p.y() * q.y(), q.y()}};
    for (const auto& r : rows)
      for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 9; ++k) ata[j][k] += r[j] * r[k];
  }
  for (int col = 0; col < 8; ++col) {  // Gaussian elimination with the largest pivot
    int pivot = col;
    for (int r = col + 1; r < 8; ++r)
      if (std::abs(ata[r][col]) > std::abs(ata[pivot][col])) pivot = r;
    if (std::abs(ata[pivot][col]) < 1e-12) return std::nullopt;
    std::swap(ata[col], ata[pivot]);
    for (int r = 0; r < 8; ++r) {
      if (r == col) continue;
      const double f = ata[r][col] / ata[col][col];
      for (int k = col; k < 9; ++k) ata[r][k] -= f * ata[col][k];
    }
  }
  Matrix3 hn{};
  for (int j = 0; j < 8; ++j) hn[size_t(j)] = ata[j][8] / ata[j][j];
  hn[8] = 1;
  // Undo the normalisation of the picture points: to = tt^-1 * hn * tf * from.
  const double s = tt[0];
  const Matrix3 ttInverse{1 / s, 0, -tt[2] / s, 0, 1 / s, -tt[5] / s, 0, 0, 1};
  return Multiply(ttInverse, Multiply(hn, tf));
}

// The affine map that takes from[i] nearest to to[i] (least squares, at
// least three points not on one line).
std::optional<Matrix3> FitAffine(const std::vector<QPointF>& from, const std::vector<QPointF>& to) {
  double m[3][3] = {}, rx[3] = {}, ry[3] = {};
  for (size_t i = 0; i < from.size(); ++i) {
    const double p[3] = {from[i].x(), from[i].y(), 1};
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) m[j][k] += p[j] * p[k];
      rx[j] += p[j] * to[i].x();
      ry[j] += p[j] * to[i].y();
    }
  }
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::abs(det) < 1e-9) return std::nullopt;
  auto solve = [&](const double r[3]) {  // Cramer's rule
    std::array<double, 3> x{};
    for (int col = 0; col < 3; ++col) {
      double a[3][3];
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) a[j][k] = k == col ? r[j] : m[j][k];
      x[size_t(col)] = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                        a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) / det;
    }
    return x;
  };
  const auto x = solve(rx), y = solve(ry);
  return Matrix3{x[0], x[1], x[2], y[0], y[1], y[2], 0, 0, 1};
}

// Where the third finder of a symbol may stand beside two found ones, a and
// b: beside either of them (which is then the top left), or on either side
// of their middle (the top left, a and b across the diagonal).
struct Guess {
  QPointF third;
  int corner;  // which of a (0), b (1) and the third (2) is the top left
};
std::array<Guess, 6> Guesses(QPointF pa, QPointF pb) {
  const QPointF d = pb - pa, perp(-d.y(), d.x());
  return {{{pa + perp, 0}, {pa - perp, 0}, {pb + perp, 1}, {pb - perp, 1},
           {(pa + pb) / 2 + perp / 2, 2}, {(pa + pb) / 2 - perp / 2, 2}}};
}
// The symbol of the finders at a, b and third, g.corner at the top left, in
// reading order (its right lies clockwise of its bottom); clockwise tells
// whether a turn clockwise from the first of the others reaches the second.
Candidate ReadingOrder(const Guess& g, QPointF pa, QPointF pb, QPointF third, double module, bool& clockwise) {
  const QPointF found[3] = {pa, pb, third};
  const QPointF first = found[g.corner];
  const QPointF q1 = found[(g.corner + 1) % 3], q2 = found[(g.corner + 2) % 3];
  clockwise = (q1.x() - first.x()) * (q2.y() - first.y()) - (q1.y() - first.y()) * (q2.x() - first.x()) > 0;
  Candidate c;
  c.topLeft = first;
  c.topRight = clockwise ? q1 : q2;
  c.bottomLeft = clockwise ? q2 : q1;
  c.module = module;
  return c;
}

}  // namespace

QRectF Candidate::Bounds(double quietModules) const {
  // The fourth finder-like corner completes the parallelogram.
  const QPointF br = topRight + bottomLeft - topLeft;
  const double reach = (3.5 + quietModules) * module * 1.15;
  QRectF r;
  for (const QPointF& p : {topLeft, topRight, bottomLeft, br}) {
    const QRectF around(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
    r = r.isNull() ? around : r.united(around);
  }
  return r;
}

Candidate Candidate::Scaled(double scale, QPointF origin) const {
  Candidate c = *this;
  auto move = [&](QPointF p) { return QPointF(p.x() * scale - origin.x(), p.y() * scale - origin.y()); };
  c.topLeft = move(topLeft);
  c.topRight = move(topRight);
  c.bottomLeft = move(bottomLeft);
  c.module = module * scale;
  return c;
}

std::vector<Finder> FindFinders(const Grey& pic, const Search& search, std::vector<Finder>* stretched) {
  std::vector<Finder> finders;
  if (stretched) stretched->clear();
  if (!pic.data || pic.width < 21 || pic.height < 21) return finders;
  const double largestModule = std::min(pic.width, pic.height) / 4.0 / 7.0;
  const Blocks small(pic, 4);
  const Blocks wide = small.Doubled();
  ScanRows(pic, Thresholds(wide, 3, false), largestModule, search, finders, stretched);
  if (!search.fineScale) return finders;
  // Finders out of focus: their light ring is lighter than the dark around
  // it, though darker than the paper that sets the wide threshold.
  if (finders.size() < kMostFinders) ScanRows(pic, Thresholds(wide, 2, true), largestModule, search, finders, stretched);
  if (finders.size() < kMostFinders)
    ScanRows(pic, Thresholds(small, 2, true), std::min(largestModule, 5.0), search, finders, stretched);
  return finders;
}

std::vector<Candidate> SteepTriangles(const std::vector<Finder>& finders, const std::vector<Finder>& stretched,
                                      int maxCandidates) {
  if (stretched.empty()) return {};
  std::vector<Finder> all(finders);
  all.insert(all.end(), stretched.begin(), stretched.end());
  return Triangles(all, maxCandidates, Search::Steep());
}

bool MayHoldSymbol(const std::vector<Finder>& finders) {
  // Two finders crossed by more than one row each (a single hit is mostly
  // noise), of a size, as far apart as two of a symbol's.
  for (size_t i = 0; i < finders.size(); ++i)
    for (size_t j = i + 1; j < finders.size(); ++j) {
      const Finder& a = finders[i];
      const Finder& b = finders[j];
      const double m = std::min(a.module, b.module);
      if (a.hits < 2 || b.hits < 2 || std::max(a.module, b.module) > 1.7 * m) continue;
      const double apart = Distance(a, b) / m;
      if (apart >= 8 && apart <= 90) return true;
    }
  return false;
}

std::vector<Candidate> Triangles(const std::vector<Finder>& finders, int maxCandidates, const Search& search) {
  std::vector<Candidate> out;
  // Finders crossed by at least two rows: single hits are mostly noise.
  std::vector<int> sure;
  for (size_t i = 0; i < finders.size(); ++i)
    if (finders[i].hits >= 2) sure.push_back(int(i));
  std::stable_sort(sure.begin(), sure.end(), [&](int a, int b) { return finders[size_t(a)].hits > finders[size_t(b)].hits; });
  if (sure.size() > 40) sure.resize(40);

  // How far from a square the triangle of finder centres may be: a symbol
  // seen at a slant is foreshortened and keystoned.
  const double longestSide = search.perspective ? kLongestSide : 1.4;
  const double largestCosine = search.perspective ? kLargestCosine : 0.35;
  const double sizes = search.perspective ? 1.7 : 1.5;
  struct Scored {
    Candidate c;
    double score;
  };
  std::vector<Scored> all;
  for (size_t i = 0; i < sure.size(); ++i)
    for (size_t j = i + 1; j < sure.size(); ++j)
      for (size_t k = j + 1; k < sure.size(); ++k) {
        const Finder* f[3] = {&finders[size_t(sure[i])], &finders[size_t(sure[j])], &finders[size_t(sure[k])]};
        const double mMin = std::min({f[0]->module, f[1]->module, f[2]->module});
        const double mMax = std::max({f[0]->module, f[1]->module, f[2]->module});
        if (mMax > sizes * mMin) continue;
        // The corner finder stands opposite the longest side.
        const double d01 = Distance(*f[0], *f[1]), d02 = Distance(*f[0], *f[2]), d12 = Distance(*f[1], *f[2]);
        int corner = 0;
        if (d02 >= d01 && d02 >= d12) corner = 1;
        else if (d01 >= d02 && d01 >= d12) corner = 2;
        const Finder& c = *f[corner];
        const Finder& p = *f[(corner + 1) % 3];
        const Finder& q = *f[(corner + 2) % 3];
        const double a = Distance(c, p), b = Distance(c, q);
        const double cosine = ((p.x - c.x) * (q.x - c.x) + (p.y - c.y) * (q.y - c.y)) / (a * b);
        const double module = (f[0]->module + f[1]->module + f[2]->module) / 3;
        double span = (a + b) / 2 / module;  // modules between finder centres: dimension - 7
        const bool square = std::max(a, b) <= longestSide * std::min(a, b) && std::abs(cosine) <= largestCosine;
        if (square == search.steep) continue;
        if (search.steep) {
          // A card turned far away: a square foreshortened to a third one
          // way, and its finders' narrowest width the module's.
          if (Squash({c.x, c.y}, {p.x, p.y}, {q.x, q.y}) < 1 / kSteepest) continue;
          span = std::min(a, b) * std::sqrt(1 - cosine * cosine) / module;
        }
        if (span < (search.perspective ? 10 : 12) || span > (search.perspective ? 60 : 52)) continue;
        const int version = std::clamp(int(std::lround((span + 7 - 17) / 4)), 1, 10);
        Candidate cand;
        cand.topLeft = QPointF(c.x, c.y);
        // Reading order: the symbol's right lies clockwise of its bottom.
        const double cross = (p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x);
        cand.topRight = cross > 0 ? QPointF(p.x, p.y) : QPointF(q.x, q.y);
        cand.bottomLeft = cross > 0 ? QPointF(q.x, q.y) : QPointF(p.x, p.y);
        cand.module = module;
        cand.dimension = 17 + 4 * version;
        cand.finders = {sure[i], sure[j], sure[k]};
        cand.steep = search.steep;
        const double squareness = std::min(a, b) / std::max(a, b) * (1 - std::abs(cosine));
        // Alike finders of one symbol, and how square it stands; the rows
        // that crossed its finders only break ties (a soft symbol's finders
        // are crossed by fewer rows than sharp clutter's).
        const double alike = mMin / mMax;
        const int hits = f[0]->hits + f[1]->hits + f[2]->hits;
        all.push_back({cand, search.perspective ? squareness * alike * (1 + 0.02 * std::min(30, hits))
                                                : squareness * hits});
      }
  std::stable_sort(all.begin(), all.end(), [](const Scored& x, const Scored& y) { return x.score > y.score; });
  for (const Scored& s : all) {
    if (int(out.size()) >= maxCandidates) break;
    out.push_back(s.c);
  }
  return out;
}

std::vector<Candidate> Completed(const Grey& pic, const Finder& a, const Finder& b) {
  std::vector<Candidate> out;
  const double m = (a.module + b.module) / 2;
  if (!pic.data || m < 1) return out;
  auto unit = [](QPointF v) {
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? v / l : v;
  };
  const QPointF pa(a.x, a.y), pb(b.x, b.y);
  const QPointF d = pb - pa;
  const double reach = 0.25 * std::hypot(d.x(), d.y()) + 2 * m;
  const double stride = std::max(1.0, m / 3);
  for (const Guess& g : Guesses(pa, pb)) {
    const QPointF corners[3] = {pa, pb, g.third};
    const QPointF tl = corners[g.corner], p = corners[(g.corner + 1) % 3];
    // The symbol's axes, along which the third finder's squares lie.
    const QPointF u = unit(p - tl) * m, v(-u.y(), u.x());
    // A finder's middle: its three modules square darkest, the light ring
    // around it (two modules out) lightest.
    auto contrast = [&](QPointF c) {
      double middle = 0, ring = 0;
      for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
          const QPointF q = c + u * i + v * j;
          const int from = std::max(std::abs(i), std::abs(j));
          if (from <= 1) middle += Level(pic, q.x(), q.y());
          else ring += Level(pic, q.x(), q.y());
        }
      return ring / 16 - middle / 9;
    };
    double best = -1e9;
    QPointF at;
    for (double y = g.third.y() - reach; y <= g.third.y() + reach; y += stride)
      for (double x = g.third.x() - reach; x <= g.third.x() + reach; x += stride) {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) continue;
        const double score = contrast(QPointF(x, y));
        if (score > best) {
          best = score;
          at = QPointF(x, y);
        }
      }
    if (best < kMinContrast) continue;
    bool clockwise = false;
    Candidate c = ReadingOrder(g, pa, pb, at, m, clockwise);
    const QPointF first = c.topLeft;
    // The third finder must be one: its square traced where it was found.
    if (!TraceSquare(pic, at, m, unit(c.topRight - c.topLeft), unit(c.bottomLeft - c.topLeft))) continue;
    const double span = (std::hypot(c.topRight.x() - first.x(), c.topRight.y() - first.y()) +
                         std::hypot(c.bottomLeft.x() - first.x(), c.bottomLeft.y() - first.y())) / 2 / m;
    c.dimension = 17 + 4 * std::clamp(int(std::lround((span + 7 - 17) / 4)), 1, 10);
    out.push_back(c);
  }
  return out;
}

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
    c.dimension = 17 + 4 * std::clamp(int(std::lround((span + 7 - 17) / 4)), 1, 10);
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

std::vector<Candidate> Locate(const Grey& pic, int maxCandidates, const Search& search) {
  std::vector<Candidate> out;
  std::vector<bool> used;
  const std::vector<Finder> finders = FindFinders(pic, search);
  used.assign(finders.size(), false);
  for (const Candidate& c : Triangles(finders, 1000, search)) {
    if (int(out.size()) >= maxCandidates) break;
    if (used[size_t(c.finders[0])] || used[size_t(c.finders[1])] || used[size_t(c.finders[2])]) continue;
    for (int f : c.finders) used[size_t(f)] = true;
    out.push_back(c);
  }
  return out;
}

std::vector<Frame> Frames(const Grey& pic, const Candidate& c) {
  std::vector<Frame> out;
  if (!pic.data || c.module <= 0) return out;
  auto unit = [](QPointF p) {
    const double l = std::hypot(p.x(), p.y());
    return l > 0 ? p / l : p;
  };
  const QPointF u = unit(c.topRight - c.topLeft), v = unit(c.bottomLeft - c.topLeft);
  // A card turned far away from the camera: its modules along the rows and
  // down the columns, from the finders' distances each way and their
  // narrowest width (the module's times the sine between the axes).
  double moduleU = c.module, moduleV = 0;
  const bool steep = c.steep && c.washed < 0;
  if (steep) {
    const double across = std::hypot(c.topRight.x() - c.topLeft.x(), c.topRight.y() - c.topLeft.y());
    const double down = std::hypot(c.bottomLeft.x() - c.topLeft.x(), c.bottomLeft.y() - c.topLeft.y());
    const double sine = std::abs(u.x() * v.y() - u.y() * v.x());
    const double scale = c.module / std::max(1e-9, std::min(across, down) * sine);
    moduleU = across * scale;
    moduleV = down * scale;
  }
  std::array<std::array<QPointF, 4>, 3> squares;
  const QPointF centres[3] = {c.topLeft, c.topRight, c.bottomLeft};
  int untraced = 0;
  for (int i = 0; i < 3; ++i) {
    if (i == c.washed) continue;
    auto s = TraceSquare(pic, centres[i], moduleU, u, v, moduleV);
    if (!s) {
      // Paper bent hard bends a finder's sides out of straight lines: one
      // square may stand where its middle and the symbol's axes put it,
      // for a grid that follows the paper to start from.
      if (++untraced > 1) return out;
      const QPointF a = u * (3 * moduleU), b = v * (3 * (steep ? moduleV : c.module));
      s = std::array<QPointF, 4>{centres[i] - a - b, centres[i] + a - b, centres[i] + a + b, centres[i] - a + b};
    }
    squares[size_t(i)] = *s;
  }
  // The module size each square shows, and the dimension the distances
  // between the squares give in those modules.
  auto length = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
  auto middle = [](const std::array<QPointF, 4>& s) { return (s[0] + s[1] + s[2] + s[3]) / 4; };
  double modules[3] = {c.module, c.module, c.module};
  for (int i = 0; i < 3; ++i) {
    if (i == c.washed) continue;
    const auto& s = squares[size_t(i)];
    modules[i] = (length(s[0], s[1]) + length(s[1], s[2]) + length(s[2], s[3]) + length(s[3], s[0])) / 24;
  }
  double estimate = 0;
  if (steep) {  // each way in its own modules
    double alongU = 0, alongV = 0;
    for (int i = 0; i < 3; ++i) {
      const auto& s = squares[size_t(i)];
      alongU += (length(s[0], s[1]) + length(s[3], s[2])) / 36;
      alongV += (length(s[1], s[2]) + length(s[0], s[3])) / 36;
      modules[i] = std::min(length(s[0], s[1]) + length(s[3], s[2]), length(s[1], s[2]) + length(s[0], s[3])) / 12;
    }
    estimate = (length(middle(squares[0]), middle(squares[1])) / alongU +
                length(middle(squares[0]), middle(squares[2])) / alongV) / 2 + 7;
  } else if (c.washed == 0) {  // the two others lie across the diagonal
    estimate = length(middle(squares[1]), middle(squares[2])) / ((modules[1] + modules[2]) / 2) / M_SQRT2 + 7;
  } else {
    const double across = length(middle(squares[0]), middle(squares[1])) / ((modules[0] + modules[1]) / 2);
    const double down = length(middle(squares[0]), middle(squares[2])) / ((modules[0] + modules[2]) / 2);
    estimate = (c.washed == 1 ? down : c.washed == 2 ? across : (across + down) / 2) + 7;
  }
  const int version = std::clamp(int(std::lround((estimate - 17) / 4)), 1, 40);
  for (int ver : {version, version - 1, version + 1}) {
    if (ver < 1 || ver > 40) continue;
    const int n = 17 + 4 * ver;
    std::vector<QPointF> from, to;
    const QPointF origins[3] = {QPointF(0, 0), QPointF(n - 7, 0), QPointF(0, n - 7)};
    const QPointF inSquare[4] = {QPointF(0.5, 0.5), QPointF(6.5, 0.5), QPointF(6.5, 6.5), QPointF(0.5, 6.5)};
    std::vector<double> pointModules;
    for (int i = 0; i < 3; ++i) {
      if (i == c.washed) continue;
      for (int k = 0; k < 4; ++k) {
        from.push_back(origins[i] + inSquare[k]);
        to.push_back(squares[size_t(i)][size_t(k)]);
        pointModules.push_back(modules[i]);
      }
    }
    // The pale finder's middle, where its pattern was found: how far the
    // symbol reaches its way, which two squares alone do not tell on paper
    // that does not lie flat.
    if (c.washed >= 0 && c.paleSeen) {
      from.push_back(origins[c.washed] + QPointF(3.5, 3.5));
      to.push_back(centres[c.washed]);
      pointModules.push_back(c.module);
    }
    const auto h = c.washed >= 0 ? FitAffine(from, to) : FitProjective(from, to);
    if (!h) continue;
    Frame f;
    f.h = *h;
    f.dimension = n;
    double sum = 0;
    for (size_t i = 0; i < from.size(); ++i) {
      const QPointF p = f.Map(from[i].x(), from[i].y());
      const double d = length(p, to[i]) / pointModules[i];
      sum += d * d;
    }
    f.residual = std::sqrt(sum / double(from.size()));
    f.untraced = untraced;
    // A frame that folds the symbol over (the far corner behind the camera)
    // is no view of a flat card.
    const QPointF corner = f.Map(n, n);
    if (!std::isfinite(corner.x()) || std::abs(corner.x()) > 1e6) continue;
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(), [](const Frame& a, const Frame& b) { return a.residual < b.residual; });
  return out;
}

std::vector<double> SampleModules(const Grey& pic, const Frame& f) {
  const int n = f.dimension;
  std::vector<double> out(size_t(n) * size_t(n));
  static constexpr double kOffsets[5][2] = {{0.5, 0.5}, {0.3, 0.3}, {0.7, 0.3}, {0.3, 0.7}, {0.7, 0.7}};
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      double sum = 0;
      for (const auto& o : kOffsets) {
        const QPointF p = f.Map(column + o[0], row + o[1]);
        sum += Level(pic, p.x(), p.y());
      }
      out[size_t(row) * size_t(n) + size_t(column)] = sum / 5;
    }
  return out;
}

std::vector<QPointF> Centres(const Frame& f) {
  const int n = f.dimension;
  std::vector<QPointF> out(size_t(n) * size_t(n));
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) out[size_t(row) * size_t(n) + size_t(column)] = f.Map(column + 0.5, row + 0.5);
  return out;
}

namespace {
// The mean level of the 7 x 7 modules around each module (fewer at the
// edges): about as many dark as light, the threshold it reads against.
std::vector<double> LocalMeans(const std::vector<double>& levels, int n) {
  std::vector<double> out(levels.size());
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      double sum = 0;
      int count = 0;
      for (int r = std::max(0, row - 3); r <= std::min(n - 1, row + 3); ++r)
        for (int c = std::max(0, column - 3); c <= std::min(n - 1, column + 3); ++c) {
          sum += levels[size_t(r) * size_t(n) + size_t(c)];
          ++count;
        }
      out[size_t(row) * size_t(n) + size_t(column)] = sum / count;
    }
  return out;
}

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

std::vector<double> SampleAround(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres) {
  const int n = f.dimension;
  std::vector<double> out(size_t(n) * size_t(n));
  if (centres.size() != out.size()) return out;
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      // The module's own axes on the picture, and as many points as its pixels allow.
      const QPointF across = f.Map(column + 1, row + 0.5) - f.Map(column, row + 0.5);
      const QPointF down = f.Map(column + 0.5, row + 1) - f.Map(column + 0.5, row);
      const double pixels = std::sqrt(std::abs(across.x() * down.y() - across.y() * down.x()));
      const int points = std::clamp(int(pixels * 0.6) + 1, 2, 6);
      const QPointF c = centres[size_t(row) * size_t(n) + size_t(column)];
      double sum = 0;
      for (int a = 0; a < points; ++a)
        for (int b = 0; b < points; ++b) {
          const double ta = -0.32 + 0.64 * a / (points - 1), tb = -0.32 + 0.64 * b / (points - 1);
          const QPointF p = c + across * ta + down * tb;
          sum += Level(pic, p.x(), p.y());
        }
      out[size_t(row) * size_t(n) + size_t(column)] = sum / (points * points);
    }
  return out;
}

std::vector<uint8_t> Classify(const std::vector<double>& levels, int n, double sharpen) {
  return Classify(levels, n, sharpen, sharpen, nullptr);
}

std::vector<uint8_t> Classify(const std::vector<double>& levels, int n, double sharpenAcross, double sharpenDown,
                              std::vector<double>* certainty) {
  auto at = [&](const std::vector<double>& v, int column, int row) {
    return v[size_t(std::clamp(row, 0, n - 1)) * size_t(n) + size_t(std::clamp(column, 0, n - 1))];
  };
  std::vector<double> sharp(levels.size());
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const double v = at(levels, column, row);
      const double beside = (at(levels, column - 1, row) + at(levels, column + 1, row)) / 2;
      const double above = (at(levels, column, row - 1) + at(levels, column, row + 1)) / 2;
      sharp[size_t(row) * size_t(n) + size_t(column)] =
          sharpenAcross == sharpenDown
              ? v + sharpenAcross * (v - (at(levels, column - 1, row) + at(levels, column + 1, row) +
                                          at(levels, column, row - 1) + at(levels, column, row + 1)) / 4)
                                       : v + sharpenAcross * (v - beside) / 2 + sharpenDown * (v - above) / 2;
    }
  // The threshold of each module: the mean of the 7 x 7 modules around it,
  // which holds about as many dark modules as light ones.
  const std::vector<double> threshold = LocalMeans(levels, n);
  std::vector<uint8_t> out(levels.size());
  if (certainty) certainty->assign(levels.size(), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = sharp[i] < threshold[i];
    if (certainty) (*certainty)[i] = std::abs(sharp[i] - threshold[i]);
  }
  return out;
}

namespace {
// The difference between the symbol's dark and light as its finder patterns
// show them: their middles, and the lighter of their light rings and the
// margin beyond them (blur darkens a ring one module wide).
double SymbolContrast(const Grey& pic, const Frame& f, const std::vector<double>& levels) {
  const int n = f.dimension;
  auto level = [&](int column, int row) { return levels[size_t(row) * size_t(n) + size_t(column)]; };
  double dark = 0, ring = 0;
  std::vector<double> margin;
  for (const auto& [ox, oy] : {std::pair{0, 0}, std::pair{n - 7, 0}, std::pair{0, n - 7}}) {
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 4; ++j) dark += level(ox + i, oy + j) / 27;
    for (int i = 1; i <= 5; ++i)
      ring += (level(ox + i, oy + 1) + level(ox + i, oy + 5) + level(ox + 1, oy + i) + level(ox + 5, oy + i)) / 60;
  }
  for (const auto& [x, y] : {std::pair{-2.0, 3.5}, std::pair{3.5, -2.0}, std::pair{n + 2.0, 3.5}, std::pair{n - 3.5, -2.0},
                             std::pair{-2.0, n - 3.5}, std::pair{3.5, n + 2.0}}) {
    const QPointF p = f.Map(x, y);
    margin.push_back(Level(pic, p.x(), p.y()));
  }
  std::sort(margin.begin(), margin.end());
  return std::max(ring, margin[margin.size() / 2]) - dark;
}

// Hidden: a stretch of the symbol as flat as the surface of glare or a
// finger, where modules, however random, are never flat for long. Only
// stretches of six flat modules or more count; hidden counts their modules.
std::vector<uint8_t> FlatStretches(const std::vector<double>& levels, int n, double contrast, int& hiddenCount) {
  auto level = [&](int column, int row) { return levels[size_t(row) * size_t(n) + size_t(column)]; };
  auto inFinder = [&](int column, int row) {
    return (column < 8 && row < 8) || (column >= n - 8 && row < 8) || (column < 8 && row >= n - 8);
  };
  std::vector<uint8_t> flat(levels.size(), 0);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      if (inFinder(column, row)) continue;
      double lo = 255, hi = 0;
      for (int r = std::max(0, row - 1); r <= std::min(n - 1, row + 1); ++r)
        for (int c = std::max(0, column - 1); c <= std::min(n - 1, column + 1); ++c) {
          lo = std::min(lo, level(c, r));
          hi = std::max(hi, level(c, r));
        }
      flat[size_t(row) * size_t(n) + size_t(column)] = hi - lo < 0.3 * contrast;
    }
  std::vector<uint8_t> hidden(levels.size(), 0);
  std::vector<int> stack, region;
  std::vector<uint8_t> visited(levels.size(), 0);
  hiddenCount = 0;
  for (size_t start = 0; start < flat.size(); ++start) {
    if (!flat[start] || visited[start]) continue;
    region.clear();
    stack.assign(1, int(start));
    visited[start] = 1;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      region.push_back(i);
      const int row = i / n, column = i % n;
      for (int r = std::max(0, row - 1); r <= std::min(n - 1, row + 1); ++r)
        for (int c = std::max(0, column - 1); c <= std::min(n - 1, column + 1); ++c) {
          const size_t j = size_t(r) * size_t(n) + size_t(c);
          if (flat[j] && !visited[j]) {
            visited[j] = 1;
            stack.push_back(int(j));
          }
        }
    }
    if (region.size() < 6) continue;
    hiddenCount += int(region.size());
    for (int i : region) hidden[size_t(i)] = 1;
  }
  return hidden;
}
}  // namespace

std::vector<uint8_t> HiddenModules(const Grey& pic, const Frame& f, const std::vector<double>& levels) {
  const int n = f.dimension;
  if (n < 21 || levels.size() != size_t(n) * size_t(n)) return std::vector<uint8_t>(levels.size(), 0);
  const double contrast = SymbolContrast(pic, f, levels);
  int count = 0;
  if (contrast < 8) return std::vector<uint8_t>(levels.size(), 0);
  return FlatStretches(levels, n, contrast, count);
}

Evidence Inspect(const Grey& pic, const Frame& f) {
  Evidence e;
  const int n = f.dimension;
  if (n < 21) return e;
  const std::vector<double> levels = SampleModules(pic, f);
  auto level = [&](int column, int row) { return levels[size_t(row) * size_t(n) + size_t(column)]; };
  const double contrast = SymbolContrast(pic, f, levels);
  if (contrast < 8) return e;
  const std::vector<uint8_t> hidden = FlatStretches(levels, n, contrast, e.hidden);
  auto seen = [&](int column, int row) {
    for (int r = std::max(0, row - 1); r <= std::min(n - 1, row + 1); ++r)
      for (int c = std::max(0, column - 1); c <= std::min(n - 1, column + 1); ++c)
        if (hidden[size_t(r) * size_t(n) + size_t(c)]) return false;
    return true;
  };

  // The timing patterns alternate: a dark module is darker than the middle
  // of its two neighbours, a light one lighter; blur and uneven light
  // change neither.
  for (int i = 8; i <= n - 9; ++i) {
    const bool wantDark = i % 2 == 0;
    for (const bool across : {true, false}) {
      const int column = across ? i : 6, row = across ? 6 : i;
      const int c0 = across ? i - 1 : 6, r0 = across ? 6 : i - 1, c1 = across ? i + 1 : 6, r1 = across ? 6 : i + 1;
      if (!seen(column, row) || !seen(c0, r0) || !seen(c1, r1)) continue;
      ++e.timingSeen;
      if ((level(column, row) < (level(c0, r0) + level(c1, r1)) / 2) != wantDark) ++e.timingWrong;
    }
  }
  // The two copies of the format information, each seen whole or not at all.
  const std::vector<uint8_t> bits = Classify(levels, n, 0.5);
  auto bit = [&](int column, int row) { return bits[size_t(row) * size_t(n) + size_t(column)] != 0; };
  const auto copies = FormatCopies(n);
  std::vector<int> words;
  for (const auto& copy : copies) {
    int word = 0;
    bool whole = true;
    for (const auto& [column, row] : copy) {
      whole = whole && seen(column, row);
      word = (word << 1) | (bit(column, row) ? 1 : 0);
    }
    if (whole) words.push_back(word);
  }
  e.formatSeen = int(words.size());
  if (!words.empty()) {
    // The format word nearest to every seen copy at once.
    int best = 99;
    int worstCopy = 99;
    for (int w : FormatWords()) {
      int total = 0, worst = 0;
      for (int word : words) {
        const int d = __builtin_popcount(unsigned(w ^ word));
        total += d;
        worst = std::max(worst, d);
      }
      if (total < best) {
        best = total;
        worstCopy = worst;
      }
    }
    e.formatErrors = best;
    e.formatAgrees = worstCopy <= 3;
  }
  if (seen(8, n - 8)) {
    e.darkModuleSeen = true;
    e.darkModule = bit(8, n - 8);
  }
  return e;
}

bool IsQrSymbol(const Evidence& e) {
  if (e.darkModuleSeen && !e.darkModule) return false;
  // Nothing hidden: then it must show that it is one, though a module or a
  // format bit may read wrong.
  if (e.hidden == 0)
    return e.timingSeen >= 6 && e.timingWrong <= std::max(1, e.timingSeen / 8) && e.formatSeen == 2 && e.formatAgrees;
  // Part of it hidden: what can be seen, next to the hidden part, must be
  // as a symbol has it. Clutter that a card half covers shows random
  // modules there.
  return e.timingWrong == 0 && e.formatErrors <= e.formatSeen;
}

Signs ReadSigns(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres) {
  Signs s;
  const int n = f.dimension;
  if (n < 21 || centres.size() != size_t(n) * size_t(n)) return s;
  const std::vector<double> levels = SampleAround(pic, f, centres);
  auto level = [&](int column, int row) { return levels[size_t(row) * size_t(n) + size_t(column)]; };
  const double contrast = SymbolContrast(pic, f, levels);
  if (contrast < 8) return s;
  int hiddenCount = 0;
  const std::vector<uint8_t> hidden = FlatStretches(levels, n, contrast, hiddenCount);
  auto seen = [&](int column, int row) {
    for (int r = std::max(0, row - 1); r <= std::min(n - 1, row + 1); ++r)
      for (int c = std::max(0, column - 1); c <= std::min(n - 1, column + 1); ++c)
        if (hidden[size_t(r) * size_t(n) + size_t(c)]) return false;
    return true;
  };
  // Darker (lighter) than the middle of its two neighbours along the line:
  // blur and uneven light change neither.
  auto darker = [&](int column, int row, bool across) {
    const double a = across ? level(column - 1, row) : level(column, row - 1);
    const double b = across ? level(column + 1, row) : level(column, row + 1);
    return level(column, row) < (a + b) / 2;
  };
  int lines = 0, alternating = 0;  // lines beside the timing patterns; of them alternating as they do
  for (const bool across : {true, false}) {
    const int k = across ? 0 : 1;
    int besideEven[2] = {0, 0}, besideOdd[2] = {0, 0}, beside = 0;
    for (int i = 8; i <= n - 9; ++i) {
      const int column = across ? i : 6, row = across ? 6 : i;
      if (!seen(column, row)) continue;
      ++s.timingSeen[k];
      if (darker(column, row, across) != (i % 2 == 0)) ++s.timingWrong[k];
      // Rows 5 and 7 (columns 5 and 7) hold data: they alternate only by chance.
      ++beside;
      for (int side = 0; side < 2; ++side) {
        const int c = across ? i : 5 + 2 * side, r = across ? 5 + 2 * side : i;
        (darker(c, r, across) == (i % 2 == 0) ? besideEven : besideOdd)[side] += 1;
      }
    }
    if (beside < 4) continue;
    for (int side = 0; side < 2; ++side) {
      ++lines;
      if (besideEven[side] == beside || besideOdd[side] == beside) ++alternating;
    }
  }
  // A real symbol's data beside a short timing pattern may alternate by
  // chance (or by its mask), one line or two; a chessboard's all do.
  s.chequered = lines >= 2 && alternating == lines;
  const std::vector<uint8_t> bits = Classify(levels, n, 0.5);
  auto bit = [&](int column, int row) { return bits[size_t(row) * size_t(n) + size_t(column)] != 0; };
  const auto copies = FormatCopies(n);
  for (size_t k = 0; k < copies.size(); ++k) {
    int word = 0;
    bool whole = true;
    for (const auto& [column, row] : copies[k]) {
      whole = whole && seen(column, row);
      word = (word << 1) | (bit(column, row) ? 1 : 0);
    }
    if (!whole) continue;
    for (size_t w = 0; w < FormatWords().size(); ++w) {
      const int d = __builtin_popcount(unsigned(FormatWords()[w] ^ word));
      if (d < s.formatDistance[k]) {
        s.formatDistance[k] = d;
        s.formatWord[k] = int(w);
      }
    }
  }
  if (seen(8, n - 8)) s.darkModule = bit(8, n - 8) ? 1 : 0;
  // The modules outside the finders, separators, format copies, timing
  // patterns and the alignment pattern (versions 2 to 6 have one).
  auto fixed = [&](int column, int row) {
    if ((column < 9 && row < 9) || (column >= n - 8 && row < 9) || (column < 9 && row >= n - 8)) return true;
    if (column == 6 || row == 6) return true;
    return n > 21 && std::abs(column - (n - 7)) <= 2 && std::abs(row - (n - 7)) <= 2;
  };
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      if (fixed(column, row)) continue;
      ++s.dataModules;
      if (hidden[size_t(row) * size_t(n) + size_t(column)]) continue;
      ++s.dataSeen;
      if (bit(column, row)) ++s.dataDark;
    }
  return s;
}

namespace {
// Data in most of the symbol, about as much dark as light (the mask sees to
// that): not flat paper beside finder-like marks, nor a dark pane.
bool HalfDarkData(const Signs& s) {
  if (s.dataSeen == 0 || s.dataSeen * 2 < s.dataModules) return false;
  const double dark = double(s.dataDark) / s.dataSeen;
  return dark >= 0.3 && dark <= 0.7;
}
}  // namespace

bool SameFormatWord(const Signs& s) {
  return s.formatWord[0] >= 0 && s.formatWord[0] == s.formatWord[1] &&
         std::max(s.formatDistance[0], s.formatDistance[1]) <= 1;
}

bool ShowsSymbol(const Signs& s) {
  // A light dark module, or rows beside a timing pattern that alternate as
  // it does (a chessboard, stripes, gingham at the finders' module size).
  if (s.darkModule == 0 || s.chequered || !HalfDarkData(s)) return false;
  const int best = std::min(s.formatDistance[0], s.formatDistance[1]);
  const bool both = s.formatDistance[0] <= 15 && s.formatDistance[1] <= 15;
  if (both && s.formatWord[0] != s.formatWord[1] && std::max(s.formatDistance[0], s.formatDistance[1]) <= 1) return false;
  const bool agree = both && s.formatWord[0] == s.formatWord[1] && std::max(s.formatDistance[0], s.formatDistance[1]) <= 2;
  // The timing modules that can be seen all alternate (one in ten may read
  // wrong on a long run). Where both format copies name one word, wavy
  // paper may take a few timing modules out of the grid (one in four).
  const int timing = s.timingSeen[0] + s.timingSeen[1];
  const int wrong = s.timingWrong[0] + s.timingWrong[1];
  if (timing < 5 || wrong > (SameFormatWord(s) ? timing / 4 : timing / 10)) return false;
  // A format word: one copy without a bit error, or with one where the
  // timing reads without fault, or both copies near the same word. Copies
  // near two different words are no symbol's. (A grid that follows the
  // paper is drawn to the fixed modules, timing among them: its timing
  // alone is no sign.)
  return best == 0 || (best == 1 && wrong == 0) || agree;
}

bool ShowsWashedSymbol(const Signs& s) {
  if (s.darkModule != 1 || s.chequered || !HalfDarkData(s)) return false;
  if (s.timingSeen[0] < 5 || s.timingSeen[1] < 5 || s.timingWrong[0] + s.timingWrong[1] > 0) return false;
  return std::min(s.formatDistance[0], s.formatDistance[1]) <= 3;
}

namespace Earlier {

namespace {
int FormatDistance(int bits) {
  int best = 15;
  for (int w : FormatWords()) best = std::min(best, __builtin_popcount(unsigned(w ^ bits)));
  return best;
}

Structure InspectOne(const Grey& pic, QPointF tl, QPointF tr, QPointF bl, int dimension) {
  Structure s;
  // The parallelogram the finder centres span, module (3.5, 3.5) at the top left centre.
  const QPointF right = (tr - tl) / double(dimension - 7), down = (bl - tl) / double(dimension - 7);
  Frame f;
  f.h = {right.x(), down.x(), tl.x() - 3.5 * (right.x() + down.x()), right.y(), down.y(),
         tl.y() - 3.5 * (right.y() + down.y()), 0, 0, 1};
  auto level = [&](int column, int row) {
    double sum = 0;
    for (const auto& o : {QPointF(0.5, 0.5), QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.3, 0.7), QPointF(0.7, 0.7)}) {
      const QPointF p = f.Map(column + o.x(), row + o.y());
      sum += Level(pic, p.x(), p.y());
    }
    return sum / 5;
  };
  // Dark and light as the three finder patterns show them.
  double dark = 0, light = 0;
  for (const auto& [ox, oy] : {std::pair{0, 0}, std::pair{dimension - 7, 0}, std::pair{0, dimension - 7}}) {
    dark += level(ox + 3, oy + 3) + level(ox + 0, oy + 3) + level(ox + 6, oy + 3);
    light += level(ox + 1, oy + 3) + level(ox + 5, oy + 3) + level(ox + 3, oy + 1);
  }
  dark /= 9;
  light /= 9;
  if (light - dark < 10) return s;  // no contrast: nothing to read
  const double threshold = (dark + light) / 2;
  auto isDark = [&](int column, int row) { return level(column, row) < threshold; };
  for (int i = 8; i <= dimension - 9; ++i) {
    const bool wantDark = i % 2 == 0;
    s.timingModules += 2;
    if (isDark(i, 6) != wantDark) ++s.timingWrong;
    if (isDark(6, i) != wantDark) ++s.timingWrong;
  }
  int first = 0, second = 0;
  auto bit = [&](int& word, int column, int row) { word = (word << 1) | (isDark(column, row) ? 1 : 0); };
  for (int i = 0; i < 6; ++i) bit(first, i, 8);
  bit(first, 7, 8);
  bit(first, 8, 8);
  bit(first, 8, 7);
  for (int j = 5; j >= 0; --j) bit(first, 8, j);
  for (int j = dimension - 1; j >= dimension - 7; --j) bit(second, 8, j);
  for (int i = dimension - 8; i < dimension; ++i) bit(second, i, 8);
  s.formatErrors = std::min(FormatDistance(first), FormatDistance(second));
  s.darkModule = isDark(8, dimension - 8);
  return s;
}

// Orders the readings: fewer timing errors first, then fewer format errors.
bool Better(const Structure& a, const Structure& b) {
  const double ra = a.timingModules ? double(a.timingWrong) / a.timingModules : 1.0;
  const double rb = b.timingModules ? double(b.timingWrong) / b.timingModules : 1.0;
  if (ra != rb) return ra < rb;
  return a.formatErrors < b.formatErrors;
}
}  // namespace

Structure Inspect(const Grey& pic, const Candidate& c) {
  Structure best;
  if (!pic.data || c.dimension < 21) return best;
  for (int dimension : {c.dimension, c.dimension - 4, c.dimension + 4}) {
    if (dimension < 21 || dimension > 57) continue;
    for (bool mirrored : {false, true}) {
      const Structure s = mirrored ? InspectOne(pic, c.topLeft, c.bottomLeft, c.topRight, dimension)
                                   : InspectOne(pic, c.topLeft, c.topRight, c.bottomLeft, dimension);
      if (s.timingModules > 0 && (best.timingModules == 0 || Better(s, best))) best = s;
    }
  }
  return best;
}

bool IsQrSymbol(const Structure& s) {
  if (s.timingModules == 0 || !s.darkModule) return false;
  return s.timingWrong <= s.timingModules / 10 && s.formatErrors <= 3;
}

bool WorthACloserLook(const Structure& s) {
  return s.timingModules > 0 && (s.timingWrong * 4 <= s.timingModules || s.formatErrors <= 1);
}

}  // namespace Earlier

}  // namespace QrSymbols

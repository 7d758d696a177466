#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace QrSymbols {

namespace {

constexpr int kBlock = 8;        // pixels a side of a threshold block
constexpr int kNeighbourhood = 3;  // blocks each side whose means set a block's threshold
constexpr int kMinContrast = 20;   // grey levels; a flatter neighbourhood holds no pattern

// Per block of the picture, the grey level that separates dark from light:
// the mean of the blocks around it, so that uneven light does not matter.
struct Thresholds {
  int blocksX = 0, blocksY = 0;
  std::vector<int16_t> level;  // -1: too flat to hold a pattern (everything light)

  explicit Thresholds(const Grey& pic) {
    blocksX = (pic.width + kBlock - 1) / kBlock;
    blocksY = (pic.height + kBlock - 1) / kBlock;
    const size_t blocks = size_t(blocksX) * size_t(blocksY);
    std::vector<int> mean(blocks), lo(blocks), hi(blocks);
    const size_t columns = static_cast<size_t>(blocksX);
    std::vector<int> sum(columns), mn(columns), mx(columns);
    for (int by = 0; by < blocksY; ++by) {
      std::fill(sum.begin(), sum.end(), 0);
      std::fill(mn.begin(), mn.end(), 255);
      std::fill(mx.begin(), mx.end(), 0);
      const int y0 = by * kBlock, y1 = std::min(pic.height, y0 + kBlock);
      // Every second row of a block tells its level well enough, at half the cost.
      for (int y = y0; y < y1; y += 2) {
        const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
        for (int bx = 0; bx < blocksX; ++bx) {
          const int x0 = bx * kBlock, x1 = std::min(pic.width, x0 + kBlock);
          int s = 0, l = mn[size_t(bx)], h = mx[size_t(bx)];
          for (int x = x0; x < x1; ++x) {
            const int v = row[x];
            s += v;
            l = std::min(l, v);
            h = std::max(h, v);
          }
          sum[size_t(bx)] += s;
          mn[size_t(bx)] = l;
          mx[size_t(bx)] = h;
        }
      }
      for (int bx = 0; bx < blocksX; ++bx) {
        const int x0 = bx * kBlock, x1 = std::min(pic.width, x0 + kBlock);
        const size_t i = size_t(by) * size_t(blocksX) + size_t(bx);
        mean[i] = sum[size_t(bx)] / std::max(1, (x1 - x0) * ((y1 - y0 + 1) / 2));
        lo[i] = mn[size_t(bx)];
        hi[i] = mx[size_t(bx)];
      }
    }
    // The neighbourhood's mean from sums over the block grid; its extremes
    // from a pass along the rows and one down the columns.
    std::vector<int> prefix((size_t(blocksX) + 1) * (size_t(blocksY) + 1), 0);
    auto P = [&](int x, int y) -> int& { return prefix[size_t(y) * size_t(blocksX + 1) + size_t(x)]; };
    for (int by = 0; by < blocksY; ++by)
      for (int bx = 0; bx < blocksX; ++bx)
        P(bx + 1, by + 1) = mean[size_t(by) * size_t(blocksX) + size_t(bx)] + P(bx, by + 1) + P(bx + 1, by) - P(bx, by);
    auto spread = [&](std::vector<int>& v, bool minimum) {
      std::vector<int> tmp(v.size());
      for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
          int r = v[size_t(by) * size_t(blocksX) + size_t(bx)];
          for (int nx = std::max(0, bx - kNeighbourhood); nx <= std::min(blocksX - 1, bx + kNeighbourhood); ++nx) {
            const int w = v[size_t(by) * size_t(blocksX) + size_t(nx)];
            r = minimum ? std::min(r, w) : std::max(r, w);
          }
          tmp[size_t(by) * size_t(blocksX) + size_t(bx)] = r;
        }
      for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
          int r = tmp[size_t(by) * size_t(blocksX) + size_t(bx)];
          for (int ny = std::max(0, by - kNeighbourhood); ny <= std::min(blocksY - 1, by + kNeighbourhood); ++ny) {
            const int w = tmp[size_t(ny) * size_t(blocksX) + size_t(bx)];
            r = minimum ? std::min(r, w) : std::max(r, w);
          }
          v[size_t(by) * size_t(blocksX) + size_t(bx)] = r;
        }
    };
    spread(lo, true);
    spread(hi, false);
    level.assign(blocks, -1);
    for (int by = 0; by < blocksY; ++by)
      for (int bx = 0; bx < blocksX; ++bx) {
        const size_t i = size_t(by) * size_t(blocksX) + size_t(bx);
        if (hi[i] - lo[i] < kMinContrast) continue;
        const int x0 = std::max(0, bx - kNeighbourhood), x1 = std::min(blocksX, bx + kNeighbourhood + 1);
        const int y0 = std::max(0, by - kNeighbourhood), y1 = std::min(blocksY, by + kNeighbourhood + 1);
        level[i] = int16_t((P(x1, y1) - P(x0, y1) - P(x1, y0) + P(x0, y0)) / ((x1 - x0) * (y1 - y0)));
      }
  }
  bool Dark(const Grey& pic, int x, int y) const {
    return pic.at(x, y) < level[size_t(y / kBlock) * size_t(blocksX) + size_t(x / kBlock)];
  }
  // Row y as 1 (dark) and 0 (light).
  void Row(const Grey& pic, int y, std::vector<uint8_t>& out) const {
    out.resize(size_t(pic.width));
    const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
    const int16_t* lv = level.data() + size_t(y / kBlock) * size_t(blocksX);
    for (int bx = 0; bx < blocksX; ++bx) {
      const int l = lv[bx];
      const int x0 = bx * kBlock, x1 = std::min(pic.width, x0 + kBlock);
      for (int x = x0; x < x1; ++x) out[size_t(x)] = row[x] < l ? 1 : 0;
    }
  }
};

// Five runs dark, light, dark, light, dark in the proportions 1:1:3:1:1.
bool FinderProportions(const int runs[5], double& module) {
  const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
  if (total < 7) return false;
  module = total / 7.0;
  const double slack = module * 0.5;
  return std::abs(runs[0] - module) < slack && std::abs(runs[1] - module) < slack &&
         std::abs(runs[2] - 3 * module) < 3 * slack && std::abs(runs[3] - module) < slack &&
         std::abs(runs[4] - module) < slack;
}

// Walks from (x, y), which is dark, along (dx, dy) in both directions and
// checks that the line crosses a finder pattern centred there. The centre
// along the line comes back in centre (as an offset from the start).
bool CrossCheck(const Grey& pic, const Thresholds& t, int x, int y, int dx, int dy, double expectedModule,
                double& centre, double& module) {
  const int limit = int(expectedModule * 7 * 1.6) + 2;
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
  if (!FinderProportions(runs, module)) return false;
  centre = (fwd[0] - back[0]) / 2.0;
  return true;
}

struct Finder {
  double x = 0, y = 0, module = 0;
  int hits = 0;
};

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

double Distance(const Finder& a, const Finder& b) { return std::hypot(a.x - b.x, a.y - b.y); }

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

int FormatDistance(int bits) {
  int best = 15;
  for (int w : FormatWords()) best = std::min(best, __builtin_popcount(unsigned(w ^ bits)));
  return best;
}

// Samples the modules of a symbol whose finder centres are tl, tr and bl.
struct Sampler {
  const Grey& pic;
  QPointF tl, right, down;  // per module along a row and down a column
  double threshold = 128;

  Sampler(const Grey& p, QPointF topLeft, QPointF topRight, QPointF bottomLeft, int dimension) : pic(p), tl(topLeft) {
    right = (topRight - topLeft) / double(dimension - 7);
    down = (bottomLeft - topLeft) / double(dimension - 7);
  }
  double Bilinear(double x, double y) const {
    x = std::clamp(x, 0.0, double(pic.width - 1));
    y = std::clamp(y, 0.0, double(pic.height - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, pic.width - 1), y1 = std::min(y0 + 1, pic.height - 1);
    const double fx = x - x0, fy = y - y0;
    return (pic.at(x0, y0) * (1 - fx) + pic.at(x1, y0) * fx) * (1 - fy) +
           (pic.at(x0, y1) * (1 - fx) + pic.at(x1, y1) * fx) * fy;
  }
  // The grey level of module (column, row), from five points in its middle.
  double Module(int column, int row) const {
    double sum = 0;
    for (const auto& o : {QPointF(0.5, 0.5), QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.3, 0.7),
                          QPointF(0.7, 0.7)}) {
      const QPointF p = tl + right * (column + o.x() - 3.5) + down * (row + o.y() - 3.5);
      sum += Bilinear(p.x(), p.y());
    }
    return sum / 5;
  }
  bool Dark(int column, int row) const { return Module(column, row) < threshold; }
};

Structure InspectOne(const Grey& pic, QPointF tl, QPointF tr, QPointF bl, int dimension) {
  Structure s;
  s.dimension = dimension;
  Sampler m(pic, tl, tr, bl, dimension);
  // Dark and light as the three finder patterns show them.
  double dark = 0, light = 0;
  for (const auto& [ox, oy] : {std::pair{0, 0}, std::pair{dimension - 7, 0}, std::pair{0, dimension - 7}}) {
    dark += m.Module(ox + 3, oy + 3) + m.Module(ox + 0, oy + 3) + m.Module(ox + 6, oy + 3);
    light += m.Module(ox + 1, oy + 3) + m.Module(ox + 5, oy + 3) + m.Module(ox + 3, oy + 1);
  }
  dark /= 9;
  light /= 9;
  if (light - dark < 10) return s;  // no contrast: nothing to read
  m.threshold = (dark + light) / 2;

  for (int i = 8; i <= dimension - 9; ++i) {
    const bool wantDark = i % 2 == 0;
    s.timingModules += 2;
    if (m.Dark(i, 6) != wantDark) ++s.timingWrong;
    if (m.Dark(6, i) != wantDark) ++s.timingWrong;
  }
  int first = 0, second = 0;
  auto bit = [&](int& word, int column, int row) { word = (word << 1) | (m.Dark(column, row) ? 1 : 0); };
  for (int i = 0; i < 6; ++i) bit(first, i, 8);
  bit(first, 7, 8);
  bit(first, 8, 8);
  bit(first, 8, 7);
  for (int j = 5; j >= 0; --j) bit(first, 8, j);
  for (int j = dimension - 1; j >= dimension - 7; --j) bit(second, 8, j);
  for (int i = dimension - 8; i < dimension; ++i) bit(second, i, 8);
  s.formatErrors = std::min(FormatDistance(first), FormatDistance(second));
  s.darkModule = m.Dark(8, dimension - 8);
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

std::vector<Candidate> Locate(const Grey& pic, int maxCandidates) {
  std::vector<Candidate> out;
  if (!pic.data || pic.width < 21 || pic.height < 21) return out;
  const Thresholds t(pic);
  const double largestModule = std::min(pic.width, pic.height) / 4.0 / 7.0;
  std::vector<Finder> finders;
  constexpr size_t kMostFinders = 400;  // a picture full of patterns holds no card worth the search

  std::vector<uint8_t> row;
  // Every second row: the smallest finder looked for is crossed by its
  // centre on three rows or more.
  for (int y = 0; y < pic.height && finders.size() < kMostFinders; y += 2) {
    t.Row(pic, y, row);
    int runs[5] = {0, 0, 0, 0, 0};
    int count = 0;  // runs seen so far in this row, up to 5
    bool dark = false;
    int length = 0;
    auto endRun = [&](int x) {
      // A dark run just ended at x (exclusive): does it close a finder's five runs?
      if (count < 5 || !dark) return;
      double module = 0;
      if (!FinderProportions(runs, module) || module > largestModule) return;
      const int cx = x - runs[4] - runs[3] - runs[2] / 2 - 1;
      double dy = 0, vModule = 0, dx = 0, hModule = 0;
      if (!CrossCheck(pic, t, cx, y, 0, 1, module, dy, vModule)) return;
      const int cy = int(std::lround(y + dy));
      if (cy < 0 || cy >= pic.height || !t.Dark(pic, cx, cy)) return;
      if (!CrossCheck(pic, t, cx, cy, 1, 0, module, dx, hModule)) return;
      if (std::max(vModule, hModule) > 1.6 * std::min(vModule, hModule)) return;
      Remember(finders, cx + dx, cy, (vModule + hModule) / 2);
    };
    for (int x = 0; x < pic.width; ++x) {
      const bool d = row[size_t(x)] != 0;
      if (x == 0) {
        dark = d;
        length = 1;
        continue;
      }
      if (d == dark) {
        ++length;
        continue;
      }
      // The run of colour `dark` ended at x.
      std::copy(runs + 1, runs + 5, runs);
      runs[4] = length;
      count = std::min(count + 1, 5);
      endRun(x);
      dark = d;
      length = 1;
    }
  }

  // Finders crossed by at least two rows: single hits are mostly noise.
  std::vector<Finder> sure;
  for (const Finder& f : finders)
    if (f.hits >= 2) sure.push_back(f);
  std::sort(sure.begin(), sure.end(), [](const Finder& a, const Finder& b) { return a.hits > b.hits; });
  if (sure.size() > 40) sure.resize(40);

  struct Scored {
    Candidate c;
    double score;
    int a, b, d;
  };
  std::vector<Scored> all;
  for (size_t i = 0; i < sure.size(); ++i)
    for (size_t j = i + 1; j < sure.size(); ++j)
      for (size_t k = j + 1; k < sure.size(); ++k) {
        const Finder* f[3] = {&sure[i], &sure[j], &sure[k]};
        const double mMin = std::min({f[0]->module, f[1]->module, f[2]->module});
        const double mMax = std::max({f[0]->module, f[1]->module, f[2]->module});
        if (mMax > 1.5 * mMin) continue;
        // The corner finder stands opposite the longest side.
        const double d01 = Distance(*f[0], *f[1]), d02 = Distance(*f[0], *f[2]), d12 = Distance(*f[1], *f[2]);
        int corner = 0;
        if (d02 >= d01 && d02 >= d12) corner = 1;
        else if (d01 >= d02 && d01 >= d12) corner = 2;
        const Finder& c = *f[corner];
        const Finder& p = *f[(corner + 1) % 3];
        const Finder& q = *f[(corner + 2) % 3];
        const double a = Distance(c, p), b = Distance(c, q);
        if (std::max(a, b) > 1.4 * std::min(a, b)) continue;
        const double cosine = ((p.x - c.x) * (q.x - c.x) + (p.y - c.y) * (q.y - c.y)) / (a * b);
        if (std::abs(cosine) > 0.35) continue;
        const double module = (f[0]->module + f[1]->module + f[2]->module) / 3;
        const double span = (a + b) / 2 / module;  // modules between finder centres: dimension - 7
        if (span < 12 || span > 52) continue;
        const int version = std::clamp(int(std::lround((span + 7 - 17) / 4)), 1, 10);
        Candidate cand;
        cand.topLeft = QPointF(c.x, c.y);
        // Reading order: the symbol's right lies clockwise of its bottom.
        const double cross = (p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x);
        cand.topRight = cross > 0 ? QPointF(p.x, p.y) : QPointF(q.x, q.y);
        cand.bottomLeft = cross > 0 ? QPointF(q.x, q.y) : QPointF(p.x, p.y);
        cand.module = module;
        cand.dimension = 17 + 4 * version;
        const double squareness = std::min(a, b) / std::max(a, b) * (1 - std::abs(cosine));
        all.push_back({cand, squareness * (f[0]->hits + f[1]->hits + f[2]->hits), int(i), int(j), int(k)});
      }
  std::sort(all.begin(), all.end(), [](const Scored& x, const Scored& y) { return x.score > y.score; });
  std::vector<bool> used(sure.size(), false);
  for (const Scored& s : all) {
    if (int(out.size()) >= maxCandidates) break;
    if (used[size_t(s.a)] || used[size_t(s.b)] || used[size_t(s.d)]) continue;
    used[size_t(s.a)] = used[size_t(s.b)] = used[size_t(s.d)] = true;
    out.push_back(s.c);
  }
  return out;
}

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

}  // namespace QrSymbols

// The finder search: the first look at every picture a load does not read
// at once, so it must be cheap. Rows of the picture, against thresholds
// set per block (coarse ones for uneven light, fine ones for small, soft
// finders, beside something far lighter ones that leave it out, and for a
// veiled card faint ones that a sleeve's streak does not move), are
// scanned for the dark, light, dark runs of 1:1:3:1:1 a finder shows along
// any line through its middle; each hit is checked down the column and,
// for finders turned, along the diagonals.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace QrSymbols {

using namespace Parts;

namespace {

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

  // The darkest and lightest pixel within reach blocks of each block.
  struct Extremes {
    int reach = 0;
    std::vector<int> lo, hi;
  };
  Extremes About(int reach) const { return {reach, Spread<true>(lo, reach), Spread<false>(hi, reach)}; }
  // Per block, the middle of value(j) over the 3 x 3 blocks around it: a
  // few blocks unlike the rest (a thin streak, a card's edge, a finger) do
  // not move it. Within the grid, the middle of nine is the middle of the
  // greatest of the columns' least, the middle of their middles and the
  // least of their greatest, each column's three sorted once for the three
  // blocks it lies beside; the blocks along the grid's edge, with fewer
  // about them, take the middle of those they have.
  template <typename Value>
  std::vector<int> MiddleAround(Value value) const {
    const size_t w = size_t(countX);
    std::vector<int> v(w * size_t(countY));
    for (size_t j = 0; j < v.size(); ++j) v[j] = value(j);
    std::vector<int> out(v.size());
    std::array<int, 9> around{};
    auto fromThose = [&](int bx, int by) {
      size_t n = 0;
      for (int ny = std::max(0, by - 1); ny <= std::min(countY - 1, by + 1); ++ny)
        for (int nx = std::max(0, bx - 1); nx <= std::min(countX - 1, bx + 1); ++nx)
          around[n++] = v[size_t(ny) * w + size_t(nx)];
      std::nth_element(around.begin(), around.begin() + long(n / 2), around.begin() + long(n));
      out[size_t(by) * w + size_t(bx)] = around[n / 2];
    };
    auto middle3 = [](int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
    std::vector<int> least(w), middle(w), most(w);
    for (int by = 0; by < countY; ++by) {
      if (by == 0 || by == countY - 1 || countX < 3) {
        for (int bx = 0; bx < countX; ++bx) fromThose(bx, by);
        continue;
      }
      const int* above = v.data() + size_t(by - 1) * w;
      const int* here = v.data() + size_t(by) * w;
      const int* below = v.data() + size_t(by + 1) * w;
      for (size_t x = 0; x < w; ++x) {
        const int a = above[x], b = here[x], c = below[x];
        least[x] = std::min(std::min(a, b), c);
        most[x] = std::max(std::max(a, b), c);
        middle[x] = middle3(a, b, c);
      }
      int* row = out.data() + size_t(by) * w;
      for (size_t x = 1; x + 1 < w; ++x)
        row[x] = middle3(std::max(std::max(least[x - 1], least[x]), least[x + 1]),
                         middle3(middle[x - 1], middle[x], middle[x + 1]),
                         std::min(std::min(most[x - 1], most[x]), most[x + 1]));
      fromThose(0, by);
      fromThose(countX - 1, by);
    }
    return out;
  }
  int Mean(size_t i) const { return sum[i] / std::max(1, pixels[i]); }
  // Each block's least (or greatest) value within reach blocks along the
  // rows and then down the columns, taken as whole rows shifted against
  // each other, which the compiler turns into vector code: the finder
  // search spreads on every picture a load does not read at once.
  template <bool minimum>
  std::vector<int> Spread(const std::vector<int>& v, int reach) const {
    auto pick = [](int a, int b) { return minimum ? std::min(a, b) : std::max(a, b); };
    const size_t w = size_t(countX);
    std::vector<int> across(v);
    for (int by = 0; by < countY; ++by) {
      const int* in = v.data() + size_t(by) * w;
      int* out = across.data() + size_t(by) * w;
      for (size_t k = 1; k <= size_t(reach) && k < w; ++k) {
        for (size_t bx = k; bx < w; ++bx) out[bx] = pick(out[bx], in[bx - k]);
        for (size_t bx = 0; bx + k < w; ++bx) out[bx] = pick(out[bx], in[bx + k]);
      }
    }
    std::vector<int> spread(across);
    for (int by = 0; by < countY; ++by) {
      int* out = spread.data() + size_t(by) * w;
      for (int ny = std::max(0, by - reach); ny <= std::min(countY - 1, by + reach); ++ny) {
        const int* in = across.data() + size_t(ny) * w;
        for (size_t bx = 0; bx < w; ++bx) out[bx] = pick(out[bx], in[bx]);
      }
    }
    return spread;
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
  std::vector<int16_t> glare;  // lighter than this is glare, which continues the run it cuts (empty: none)

  // A dim card beside something far lighter (fingers or a window behind it
  // in backlight): a threshold that takes the lightest pixel around, or
  // the mean with it, makes the card's paper dark. This kind takes the
  // middle between the darkest pixel around and the middle of the means of
  // the blocks around (of coarse, blocks twice the size: a few light ones
  // among them do not move it), only about blocks whose lightest pixel
  // stands far above that middle; elsewhere the kinds before decide.
  struct BesideLight {};
  Thresholds(const Blocks& b, const Blocks::Extremes& about, const Blocks& coarse, BesideLight)
      : block(b.size), blocksX(b.countX), blocksY(b.countY) {
    const std::vector<int> middles = coarse.MiddleAround([&](size_t j) { return coarse.Mean(j); });
    auto middleOf = [&](int bx, int by) {
      return middles[size_t(std::min(coarse.countY - 1, by / 2)) * size_t(coarse.countX) +
                     size_t(std::min(coarse.countX - 1, bx / 2))];
    };
    const std::vector<int>& lo = about.lo;
    const std::vector<int>& hi = about.hi;
    const size_t blocks = size_t(blocksX) * size_t(blocksY);
    level.assign(blocks, -1);
    std::vector<int> beside(blocks, 0);
    for (int by = 0; by < blocksY; ++by)
      for (int bx = 0; bx < blocksX; ++bx) {
        const size_t i = size_t(by) * size_t(blocksX) + size_t(bx);
        const int m = middleOf(bx, by);
        beside[i] = m - lo[i] >= kMinContrast / 2 && hi[i] - m > 2 * (m - lo[i]);
        if (hi[i] - lo[i] >= kMinContrast && m - lo[i] >= kMinContrast / 2) level[i] = int16_t((lo[i] + m + 1) / 2);
      }
    KeepNear(b, beside, about.reach);
  }
  // A dim card in a glossy sleeve: the veil lifts the dark modules towards
  // the paper, and the sleeve's streak, far lighter than the paper, lifts
  // every threshold that takes the lightest pixel about it (as the card's
  // dark edge in backlight lowers it) and cuts finders apart. This kind
  // takes the middle of the means of the 3 x 3 blocks around, which a thin
  // streak or the card's edge beyond the quiet zone, each in a few of them,
  // does not move; the symbol's contrast is the middle of the blocks' own
  // (darkest to lightest pixel). Only where the fine kind's threshold (the
  // middle between the darkest and lightest pixel about a block) sees too
  // little contrast or stands far from that middle; elsewhere the kinds
  // before decide. Pixels lighter than the middle by the whole contrast
  // are glare, and continue the run they cut.
  struct InSleeve {};
  Thresholds(const Blocks& b, const Blocks::Extremes& about, InSleeve)
      : block(b.size), blocksX(b.countX), blocksY(b.countY) {
    constexpr int kFaint = 10;  // grey levels: a veiled symbol's contrast in dim light
    const std::vector<int> middles = b.MiddleAround([&](size_t j) { return b.Mean(j); });
    const std::vector<int> contrasts = b.MiddleAround([&](size_t j) { return b.hi[j] - b.lo[j]; });
    const std::vector<int>& lo = about.lo;
    const std::vector<int>& hi = about.hi;
    const size_t blocks = size_t(blocksX) * size_t(blocksY);
    level.assign(blocks, -1);
    glare.assign(blocks, 255);
    std::vector<int> wrong(blocks, 0);
    for (size_t i = 0; i < blocks; ++i) {
      const int middle = middles[i], contrast = contrasts[i];
      if (contrast < kFaint) continue;
      level[i] = int16_t(middle);
      glare[i] = int16_t(std::min(255, middle + contrast));
      const int fine = (lo[i] + hi[i] + 1) / 2;
      wrong[i] = hi[i] - lo[i] < kMinContrast || std::abs(fine - middle) > contrast / 4;
    }
    KeepNear(b, wrong, about.reach);
  }
  // Only the blocks within reach of a flagged one keep their thresholds: a
  // finder reaching from a flagged block into blocks beside it is
  // thresholded alike across; elsewhere the kinds before decide.
  void KeepNear(const Blocks& b, const std::vector<int>& flagged, int reach) {
    const std::vector<int> near = b.Spread<false>(flagged, reach);
    for (size_t i = 0; i < level.size(); ++i)
      if (!near[i]) {
        level[i] = -1;
        if (!glare.empty()) glare[i] = 255;
      }
  }
  // about: the extremes within the blocks each side that set a block's threshold.
  Thresholds(const Blocks& b, const Blocks::Extremes& about, bool midRange)
      : block(b.size), blocksX(b.countX), blocksY(b.countY) {
    const int reach = about.reach;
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
          P(bx + 1, by + 1) = b.Mean(i) + P(bx, by + 1) + P(bx + 1, by) - P(bx, by);
        }
    }
    const std::vector<int>& lo = about.lo;
    const std::vector<int>& hi = about.hi;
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
  bool Dark(const Grey& pic, int x, int y) const {
    return pic.at(x, y) < level[size_t(y / block) * size_t(blocksX) + size_t(x / block)];
  }
  bool Glare(const Grey& pic, int x, int y) const {
    return !glare.empty() && pic.at(x, y) > glare[size_t(y / block) * size_t(blocksX) + size_t(x / block)];
  }
  // Row y as 1 (dark) and 0 (light), its columns from .. to - 1 only. Rows
  // of one block share their thresholds: pixel by pixel in levels (a block
  // too flat for a pattern at 0, which no pixel is darker than) for the row
  // of blocks levelsOf.
  void Row(const Grey& pic, int y, size_t from, size_t to, std::vector<uint8_t>& out, std::vector<uint8_t>& levels,
           int& levelsOf) const {
    const size_t width = size_t(pic.width);
    out.resize(width);
    if (levels.size() != width || levelsOf != y / block) {
      levels.resize(width);
      levelsOf = y / block;
      const int16_t* lv = level.data() + size_t(levelsOf) * size_t(blocksX);
      // A block's eight (or four) pixels in one store: a call of memset for
      // each would cost more than the row it serves.
      for (int bx = 0; bx < blocksX; ++bx) {
        const int x0 = bx * block, x1 = std::min(pic.width, x0 + block);
        const uint64_t same = 0x0101010101010101ull * uint8_t(std::clamp<int>(lv[bx], 0, 255));
        if (x1 - x0 == 8)
          std::memcpy(levels.data() + x0, &same, 8);
        else if (x1 - x0 == 4)
          std::memcpy(levels.data() + x0, &same, 4);
        else
          std::memset(levels.data() + x0, int(same & 0xFF), size_t(x1 - x0));
      }
    }
    const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
    const uint8_t* threshold = levels.data();
    uint8_t* dark = out.data();
    for (size_t x = from; x < to; ++x) dark[x] = row[x] < threshold[x];
    if (glare.empty()) return;
    // Glare takes the colour beside it, each half of it from its own side.
    const int16_t* gl = glare.data() + size_t(y / block) * size_t(blocksX);
    for (size_t x = from; x < to;) {
      if (row[x] <= gl[x / size_t(block)]) {
        ++x;
        continue;
      }
      size_t end = x + 1;
      while (end < to && row[end] > gl[end / size_t(block)]) ++end;
      const uint8_t left = x > from ? dark[x - 1] : 0, right = end < to ? dark[end] : left;
      const size_t middle = x + (end - x) / 2;
      for (size_t k = x; k < end; ++k) dark[k] = k < middle ? left : right;
      x = end;
    }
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
      while (inside(px, py) && (t.Dark(pic, px, py) == wantDark || t.Glare(pic, px, py)) && runs[stage] <= limit) {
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

// hits: the rows that crossed it (a finder found by another pass).
void Remember(std::vector<Finder>& finders, double x, double y, double module, int hits = 1) {
  for (Finder& f : finders) {
    const double reach = std::max(f.module, module) * 2.0;
    if (std::abs(f.x - x) <= reach && std::abs(f.y - y) <= reach &&
        std::max(f.module, module) <= 1.5 * std::min(f.module, module)) {
      const double n = f.hits;
      f.x = (f.x * n + x * hits) / (n + hits);
      f.y = (f.y * n + y * hits) / (n + hits);
      f.module = (f.module * n + module * hits) / (n + hits);
      f.hits += hits;
      return;
    }
  }
  finders.push_back({x, y, module, hits});
}

constexpr size_t kMostFinders = 400;  // a picture full of patterns holds no card worth the search
// The most finders the faint thresholds of a sleeved card may find: more
// are the sensor's noise in dim light, split into runs.
constexpr size_t kMostFaint = 60;

// One pass over every second row at the thresholds t, adding what it finds
// to finders; finders whose module exceeds largestModule are left out.
void ScanRows(const Grey& pic, const Thresholds& t, double largestModule, const Search& search,
              std::vector<Finder>& finders, std::vector<Finder>* stretched) {
  const bool rounding = search.anyTurn;
  // How much taller than wide (or wider than tall) a finder may show: a card
  // turned far away from the camera foreshortens its modules to a third.
  const double stretch = stretched ? kSteepest : 1.6;
  // A card turned far away may fill the part of a file read about it along
  // its rows: a finder stretched that way may be as much wider than the
  // largest looked for, its narrow way no wider.
  const double widest = stretched && search.filled ? largestModule * stretch : largestModule;
  std::vector<uint8_t> row, levels;
  int levelsOf = -1;
  // Blocks too flat for a pattern are all light: no run starts there, and
  // only the columns from a row of blocks' first block that is not so to its
  // last, with a light pixel each side, are scanned (the passes beside a
  // card's light or in its sleeve leave most blocks so). A light run's
  // length before a finder's first dark one counts for nothing, and the
  // light beyond the last ends a dark run as the picture's light beyond
  // did.
  std::vector<std::pair<int, int>> spans(size_t(t.blocksY), {0, 0});
  for (int by = 0; by < t.blocksY; ++by) {
    const int16_t* lv = t.level.data() + size_t(by) * size_t(t.blocksX);
    int first = 0, last = t.blocksX - 1;
    while (first < t.blocksX && lv[first] < 0) ++first;
    while (last >= first && lv[last] < 0) --last;
    if (first <= last)
      spans[size_t(by)] = {std::max(0, first * t.block - 1), std::min(pic.width, (last + 1) * t.block + 1)};
  }
  // Every second row: the smallest finder looked for is crossed by its
  // centre on three rows or more.
  for (int y = 0; y < pic.height && finders.size() < kMostFinders; y += 2) {
    const auto [from, to] = spans[size_t(y / t.block)];
    if (from >= to) continue;
    t.Row(pic, y, size_t(from), size_t(to), row, levels, levelsOf);
    int runs[5] = {0, 0, 0, 0, 0};
    int count = 0;  // runs seen so far in this row, up to 5
    bool dark = false;  // the colour of the run that just ended
    auto endRun = [&](int x) {
      // A dark run just ended at x (exclusive): does it close a finder's five runs?
      if (count < 5 || !dark) return;
      double module = 0;
      if (!FinderProportions(runs, module, rounding) || module > widest) return;
      const int cx = x - runs[4] - runs[3] - runs[2] / 2 - 1;
      double dy = 0, vModule = 0, dx = 0, hModule = 0;
      if (!CrossCheck(pic, t, cx, y, 0, 1, module, rounding, dy, vModule, stretch)) return;
      const int cy = int(std::lround(y + dy));
      if (cy < 0 || cy >= pic.height || !t.Dark(pic, cx, cy)) return;
      if (!CrossCheck(pic, t, cx, cy, 1, 0, module, rounding, dx, hModule)) return;
      if (std::max(vModule, hModule) > stretch * std::min(vModule, hModule)) return;
      const bool isStretched = std::max(vModule, hModule) > 1.6 * std::min(vModule, hModule);
      if (module > largestModule && !(isStretched && std::min(vModule, hModule) <= largestModule)) return;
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
    for (int x = from; x < to;) {
      const uint8_t colour = r[x];
      const uint64_t same = 0x0101010101010101ull * colour;
      int end = x + 1;
      for (;;) {
        if (end + 8 <= to) {
          uint64_t eight;
          std::memcpy(&eight, r + end, 8);
          if (const uint64_t differ = eight ^ same) {
            end += (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) / 8;
            break;
          }
          end += 8;
          continue;
        }
        while (end < to && r[end] == colour) ++end;
        break;
      }
      // The row's last run has no end in the picture: it closes nothing.
      if (end >= to) break;
      std::copy(runs + 1, runs + 5, runs);
      runs[4] = end - x;
      count = std::min(count + 1, 5);
      dark = colour != 0;
      endRun(end);
      x = end;
    }
  }
}

}  // namespace

std::vector<Finder> FindFinders(const Grey& pic, const Search& search, std::vector<Finder>* stretched) {
  std::vector<Finder> finders;
  if (stretched) stretched->clear();
  if (!pic.data || pic.width < 21 || pic.height < 21) return finders;
  const double largestModule = std::min(pic.width, pic.height) / 4.0 / 7.0;
  const Blocks small(pic, 4);
  const Blocks wide = small.Doubled();
  ScanRows(pic, Thresholds(wide, wide.About(3), false), largestModule, search, finders, stretched);
  if (!search.fineScale) return finders;
  // Finders out of focus: their light ring is lighter than the dark around
  // it, though darker than the paper that sets the wide threshold.
  const Blocks::Extremes aboutWide = wide.About(2);
  if (finders.size() < kMostFinders)
    ScanRows(pic, Thresholds(wide, aboutWide, true), largestModule, search, finders, stretched);
  if (finders.size() < kMostFinders)
    ScanRows(pic, Thresholds(small, small.About(2), true), std::min(largestModule, 5.0), search, finders, stretched);
  if (finders.size() < kMostFinders)
    ScanRows(pic, Thresholds(wide, aboutWide, wide.Doubled(), Thresholds::BesideLight{}), largestModule, search, finders,
             stretched);
  if (finders.size() < kMostFinders) {
    // So faint a threshold also splits the sensor's noise in dim light
    // into runs: only finders crossed by more than one row count, and a
    // pass that finds them everywhere saw noise, not a card.
    std::vector<Finder> faint, faintStretched;
    ScanRows(pic, Thresholds(wide, aboutWide, Thresholds::InSleeve{}), largestModule, search, faint,
             stretched ? &faintStretched : nullptr);
    if (faint.size() <= kMostFaint)
      for (const std::vector<Finder>* found : {&faint, &faintStretched})
        for (const Finder& f : *found)
          if (f.hits >= 2) Remember(found == &faint ? finders : *stretched, f.x, f.y, f.module, f.hits);
  }
  return finders;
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

}  // namespace QrSymbols

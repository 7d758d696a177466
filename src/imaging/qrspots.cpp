#include "imaging/qrspots.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QrSpots {

namespace {

// Pixels a cell: a symbol of about a pixel a module covers a few cells
// each way, and the paper around it one cell at least.
constexpr int kCell = 4;

// The file's pixels a module below which a symbol does not read, and the
// picture's above which its finder search finds the finders itself.
constexpr double kFewestFilePixels = 3.5;
constexpr double kMostPixels = 2.6;

// A cell whose pixels differ from their neighbours by this share of the
// light about it is busy as a symbol's modules are; paper, skin and sky are
// not, and the sensor's noise is averaged away in the reduced picture.
constexpr double kBusyShare = 0.14;
constexpr double kBusyFloor = 4;

struct Cells {
  int w = 0, h = 0;
  std::vector<float> busy, mean;  // mean |difference| to the right and below (summed); mean level
  float Busy(int x, int y) const { return busy[size_t(y) * size_t(w) + size_t(x)]; }
  float Mean(int x, int y) const { return mean[size_t(y) * size_t(w) + size_t(x)]; }
};

Cells Measure(const QrSymbols::Grey& pic) {
  Cells c;
  c.w = pic.width / kCell;
  c.h = pic.height / kCell;
  c.busy.assign(size_t(c.w) * size_t(c.h), 0);
  c.mean.assign(size_t(c.w) * size_t(c.h), 0);
  if (c.w < 3 || c.h < 3) return c;
  // Each row of a cell and each column (with the next pixel beyond it): how
  // far it goes up and down, less how far it gets, so that an edge (paper's
  // against the ground, a stripe's) counts nothing and only modules dark and
  // light in turn count.
  std::vector<int> swing(size_t(c.w)), sum(size_t(c.w)), down(size_t(c.w) * kCell), up(size_t(c.w) * kCell);
  const int width = c.w * kCell;
  for (int cy = 0; cy < c.h; ++cy) {
    std::fill(swing.begin(), swing.end(), 0);
    std::fill(sum.begin(), sum.end(), 0);
    std::fill(down.begin(), down.end(), 0);
    std::fill(up.begin(), up.end(), 0);
    for (int y = cy * kCell; y <= (cy + 1) * kCell && y < pic.height; ++y) {
      const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
      const uint8_t* above = y > cy * kCell ? row - pic.stride : nullptr;
      const bool inside = y < (cy + 1) * kCell;
      for (int cx = 0; cx < c.w; ++cx) {
        int travel = 0, s = 0;
        const int x0 = cx * kCell;
        for (int x = x0; x < x0 + kCell; ++x) {
          if (above) {  // the column's step down to this row
            const int d = row[x] - above[x];
            down[size_t(x)] += std::abs(d);
            up[size_t(x)] += d;
          }
          if (inside) {
            travel += std::abs((x + 1 < width ? row[x + 1] : row[x]) - row[x]);
            s += row[x];
          }
        }
        if (inside) {
          const int reach = std::abs((x0 + kCell < width ? row[x0 + kCell] : row[x0 + kCell - 1]) - row[x0]);
          swing[size_t(cx)] += travel - reach;
          sum[size_t(cx)] += s;
        }
      }
    }
    for (int cx = 0; cx < c.w; ++cx) {
      int columns = 0;
      for (int x = cx * kCell; x < (cx + 1) * kCell; ++x) columns += down[size_t(x)] - std::abs(up[size_t(x)]);
      c.busy[size_t(cy) * size_t(c.w) + size_t(cx)] = float(swing[size_t(cx)] + columns) / (kCell * kCell);
      c.mean[size_t(cy) * size_t(c.w) + size_t(cx)] = float(sum[size_t(cx)]) / (kCell * kCell);
    }
  }
  return c;
}

}  // namespace

std::vector<Spot> Find(const QrSymbols::Grey& pic, double fileScale, int most) {
  std::vector<Spot> out;
  if (!pic.data || most <= 0) return out;
  const Cells c = Measure(pic);
  if (c.w < 3 || c.h < 3) return out;
  const size_t n = size_t(c.w) * size_t(c.h);
  // Busy against the light about the cell: a dim card's modules differ by
  // little, and so does its paper from the dark around it.
  std::vector<uint8_t> busy(n, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float light = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < c.w && yy < c.h) light = std::max(light, c.Mean(xx, yy));
        }
      busy[size_t(y) * size_t(c.w) + size_t(x)] = c.Busy(x, y) >= std::max<double>(kBusyFloor, kBusyShare * light);
    }
  // Patches of busy cells, each with its box and share of busy cells; then
  // the paper around it. A finder's dark middle or a run of light modules
  // may leave a cell quiet within the symbol: the cells of a patch touch at
  // edges or corners. The card's own edge, a module or two beyond the quiet
  // zone, must not join it: no gaps are filled.
  const double minSide = std::max(2.0 * kCell, fileScale > 0 ? 21 * kFewestFilePixels / fileScale : 0.0);
  const double maxSide = 25 * kMostPixels * 1.45;  // a version 2 symbol turned 45 degrees
  std::vector<int> label(n, -1), stack;
  int next = 0;
  for (size_t start = 0; start < n; ++start) {
    if (!busy[start] || label[start] >= 0) continue;
    int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1, count = 0;
    double level = 0;
    bool large = false;
    stack.assign(1, int(start));
    label[start] = next;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % c.w, y = i / c.w;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      ++count;
      level += c.Mean(x, y);
      if ((x1 - x0 + 1) * kCell > 2 * maxSide || (y1 - y0 + 1) * kCell > 2 * maxSide) large = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= c.w || yy >= c.h) continue;
          const size_t j = size_t(yy) * size_t(c.w) + size_t(xx);
          if (busy[j] && label[j] < 0) {
            label[j] = next;
            stack.push_back(int(j));
          }
        }
    }
    ++next;
    if (large) continue;  // a textured stretch of the photo, no card
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const double side = std::max(bw, bh) * kCell;
    if (side < minSide || side > maxSide || std::max(bw, bh) > 3 * std::min(bw, bh)) continue;
    const double fill = double(count) / (bw * bh);
    if (fill < 0.4) continue;
    level /= count;
    // The paper: the ring of cells just outside the box, quiet and lighter
    // than the patch (whose modules are dark and light); a card's edge lies
    // beyond it.
    int ring = 0, quiet = 0;
    double paper = 0, paper2 = 0;
    for (int y = y0 - 1; y <= y1 + 1; ++y)
      for (int x = x0 - 1; x <= x1 + 1; ++x) {
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
        ++ring;
        if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
        const size_t j = size_t(y) * size_t(c.w) + size_t(x);
        if (busy[j]) continue;
        ++quiet;
        paper += c.mean[j];
        paper2 += double(c.mean[j]) * c.mean[j];
      }
    if (quiet * 10 < ring * 6) continue;
    paper /= quiet;
    const double spread = std::sqrt(std::max(0.0, paper2 / quiet - paper * paper));
    const double lighter = (paper - level) / std::max(1.0, paper);
    if (lighter < 0.1 || spread > 0.35 * paper) continue;
    Spot s;
    const double grow = 0.35 * side + kCell;
    s.box = QRectF(x0 * kCell - grow, y0 * kCell - grow, bw * kCell + 2 * grow, bh * kCell + 2 * grow);
    s.score = fill * lighter * double(quiet) / ring;
    out.push_back(s);
  }
  std::stable_sort(out.begin(), out.end(), [](const Spot& a, const Spot& b) { return a.score > b.score; });
  if (int(out.size()) > most) out.resize(size_t(most));
  return out;
}

}  // namespace QrSpots

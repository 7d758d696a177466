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
// How far down from the paper to its darkest pixels a symbol's mean lies at
// least (half its modules are dark, and its finders' middles darkest).
constexpr double kDarkShare = 0.2;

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
  // light in turn count. Whole rows at a time: every picture without a code
  // passes here.
  const int width = c.w * kCell;
  auto line = [&](int y) { return pic.data + size_t(std::min(y, pic.height - 1)) * size_t(pic.stride); };
  const size_t columns = size_t(width);
  // Sixteen bits hold four rows' sums and let the compiler take twice as
  // many pixels at once.
  std::vector<uint16_t> across(columns), down(columns), sum(columns);
  std::vector<int> swing(size_t(c.w));
  for (int cy = 0; cy < c.h; ++cy) {
    std::fill(down.begin(), down.end(), uint16_t(0));
    std::fill(sum.begin(), sum.end(), uint16_t(0));
    std::fill(swing.begin(), swing.end(), 0);
    for (int y = cy * kCell; y < (cy + 1) * kCell; ++y) {
      const uint8_t* row = line(y);
      const uint8_t* below = line(y + 1);
      for (int x = 0; x + 1 < width; ++x) across[size_t(x)] = uint16_t(std::abs(int(row[x + 1]) - int(row[x])));
      across[size_t(width - 1)] = 0;
      for (int x = 0; x < width; ++x) {
        down[size_t(x)] = uint16_t(down[size_t(x)] + std::abs(int(below[x]) - int(row[x])));
        sum[size_t(x)] = uint16_t(sum[size_t(x)] + row[x]);
      }
      for (int cx = 0; cx < c.w; ++cx) {
        const int x0 = cx * kCell, x4 = std::min(x0 + kCell, width - 1);
        const uint16_t* a = &across[size_t(x0)];
        swing[size_t(cx)] += a[0] + a[1] + a[2] + a[3] - std::abs(int(row[x4]) - int(row[x0]));
      }
    }
    const uint8_t* top = line(cy * kCell);
    const uint8_t* beyond = line((cy + 1) * kCell);
    for (int cx = 0; cx < c.w; ++cx) {
      int upDown = 0, s = 0;
      for (int x = cx * kCell; x < (cx + 1) * kCell; ++x) {
        upDown += down[size_t(x)] - std::abs(int(beyond[x]) - int(top[x]));
        s += sum[size_t(x)];
      }
      c.busy[size_t(cy) * size_t(c.w) + size_t(cx)] = float(swing[size_t(cx)] + upDown) / (kCell * kCell);
      c.mean[size_t(cy) * size_t(c.w) + size_t(cx)] = float(s) / (kCell * kCell);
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
  // Busy against the light about the cell (the lightest within two each
  // way): a dim card's modules differ by little, and so does its paper from
  // the dark around it. Most cells are quiet by the floor alone. Half as
  // busy: the cells of a symbol out of focus between its busy ones (below).
  std::vector<uint8_t> busy(n, 0), half(n, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const float b = c.Busy(x, y);
      if (b < kBusyFloor / 2) continue;
      float light = 0;
      for (int yy = std::max(0, y - 2); yy <= std::min(c.h - 1, y + 2); ++yy)
        for (int xx = std::max(0, x - 2); xx <= std::min(c.w - 1, x + 2); ++xx) light = std::max(light, c.Mean(xx, yy));
      busy[size_t(y) * size_t(c.w) + size_t(x)] = b >= kBusyFloor && b >= kBusyShare * light;
      half[size_t(y) * size_t(c.w) + size_t(x)] = b >= kBusyShare / 2 * light;
    }
  // Patches of busy cells, each with its box and share of busy cells; then
  // the paper around it. A finder's dark middle or a run of light modules
  // may leave a cell quiet within the symbol: the cells of a patch touch at
  // edges or corners. The card's own edge, a module or two beyond the quiet
  // zone, must not join it: no gaps are filled.
  // A symbol out of focus leaves busy cells in a few places of it, each
  // too small to be taken for one: first the patches grow over the half as
  // busy cells between them, and where such a patch joins two busy places
  // or more, is mostly half busy, spans a few cells each way and looks like
  // a symbol on paper all about it, it is one. Elsewhere the busy cells
  // alone make the patches: half busy cells join a card turned far away to
  // its edge, and print, grids and edges, busy all over, would only have
  // their patches moved.
  const double minSide = std::max(2.0 * kCell, fileScale > 0 ? 21 * kFewestFilePixels / fileScale : 0.0);
  const double maxSide = 25 * kMostPixels * 1.45;  // a version 2 symbol turned 45 degrees
  // A symbol small enough to span fewer cells than this is busy all over.
  constexpr int kLeastGrown = 4;
  std::vector<int> stack, cells;
  std::vector<float> ringPaper;  // the levels of the quiet cells about a patch
  // The ring of cells just outside a box: how many, and ringPaper the
  // levels of its quiet ones.
  auto ringAbout = [&](int x0, int y0, int x1, int y1) {
    int ring = 0;
    ringPaper.clear();
    for (int y = y0 - 1; y <= y1 + 1; ++y)
      for (int x = x0 - 1; x <= x1 + 1; ++x) {
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
        ++ring;
        if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
        const size_t j = size_t(y) * size_t(c.w) + size_t(x);
        if (!busy[j]) ringPaper.push_back(c.mean[j]);
      }
    return ring;
  };
  // The cells joined to first, touching at edges or corners, into part:
  // takes(j) says whether j joins, marking it so that it joins once.
  auto flood = [&](int first, auto&& takes, std::vector<int>& part) {
    part.clear();
    stack.assign(1, first);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      part.push_back(i);
      const int x = i % c.w, y = i / c.w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= c.w || yy >= c.h) continue;
          const size_t j = size_t(yy) * size_t(c.w) + size_t(xx);
          if (takes(j)) stack.push_back(int(j));
        }
    }
  };
  // The box of the cells of part, in cells.
  auto boxOf = [&](const std::vector<int>& part, int& x0, int& y0, int& x1, int& y1) {
    for (const int i : part) {
      x0 = std::min(x0, i % c.w), x1 = std::max(x1, i % c.w);
      y0 = std::min(y0, i / c.w), y1 = std::max(y1, i / c.w);
    }
  };
  // Whether a box has a symbol's size and shape: at least least cells a
  // side, at most three times as long as wide.
  auto symbolShape = [&](int x0, int y0, int x1, int y1, int least) {
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const double side = std::max(bw, bh) * kCell;
    return std::min(bw, bh) >= least && side >= minSide && side <= maxSide && std::max(bw, bh) <= 3 * std::min(bw, bh);
  };
  // The share of its box a patch of count cells fills, where the box has a
  // symbol's size and shape and is filled by two fifths; 0 where it has not.
  auto symbolFill = [&](size_t count, int x0, int y0, int x1, int y1, int least) {
    if (!symbolShape(x0, y0, x1, y1, least)) return 0.0;
    const double fill = double(count) / ((x1 - x0 + 1) * (y1 - y0 + 1));
    return fill < 0.4 ? 0.0 : fill;
  };
  std::vector<uint8_t> seen(n, 0), taken(n, 0), kept(n, 0);
  for (const bool grown : {true, false}) {
    if (!grown) std::fill(seen.begin(), seen.end(), uint8_t(0));
    auto joins = [&](size_t j) { return !taken[j] && (busy[j] || (grown && half[j])); };
    for (size_t start = 0; start < n; ++start) {
      if (!busy[start] || taken[start] || seen[start]) continue;
      seen[start] = 1;
      flood(int(start), [&](size_t j) {
        if (!joins(j) || seen[j]) return false;
        seen[j] = 1;
        return true;
      }, cells);
      int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1, count = int(cells.size()), strong = 0;
      double level = 0;
      for (const int i : cells) {
        strong += busy[size_t(i)];
        level += c.mean[size_t(i)];
      }
      boxOf(cells, x0, y0, x1, y1);
      // a textured stretch of the photo, no card
      if ((x1 - x0 + 1) * kCell > 2 * maxSide || (y1 - y0 + 1) * kCell > 2 * maxSide) continue;
      if (grown && (strong < 2 || strong * 3 >= count * 2)) continue;
      const int least = grown ? kLeastGrown : 1;
      if (!symbolShape(x0, y0, x1, y1, least)) continue;
      // A faded print's modules differ by half as much as a black one's: its
      // busy cells alone fill too little of their box, the cells between
      // them half busy. Those within the box count towards its fill; the
      // box stays that of the busy cells, joined to no card's edge.
      size_t filled = size_t(count);
      if (!grown)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const size_t j = size_t(y) * size_t(c.w) + size_t(x);
            filled += half[j] && !busy[j] && !taken[j];
          }
      const double fill = symbolFill(filled, x0, y0, x1, y1, least);
      if (fill <= 0) continue;
      level /= count;
      // The paper: the ring of cells just outside the box, quiet and lighter
      // than the patch (whose modules are dark and light); a card's edge lies
      // beyond it. A card turned far away shows a strip of paper beside its
      // symbol no wider than a cell: the ring reaches the ground beyond it on
      // the narrow sides, and its paper is the ring's cells lighter than the
      // patch, where they make half the ring.
      int ring = ringAbout(x0, y0, x1, y1);
      int quiet = int(ringPaper.size());
      if (quiet * 10 < ring * 8) continue;
      // Two grey levels, about as many pixels of each: the patch's mean lies
      // well down from the paper towards its darkest pixels (a finder's
      // middle). Print of the size of a symbol's modules, thin strokes on
      // paper, lies near the paper.
      auto darkestIn = [&](int x0, int y0, int x1, int y1) {
        int darkest = 255;
        for (int y = y0 * kCell; y < (y1 + 1) * kCell; ++y) {
          const uint8_t* row = pic.data + size_t(y) * size_t(pic.stride);
          for (int x = x0 * kCell; x < (x1 + 1) * kCell; ++x) darkest = std::min<int>(darkest, row[x]);
        }
        return darkest;
      };
      int darkest = darkestIn(x0, y0, x1, y1);
      // How much lighter than patch the ring's quiet cells lighter than
      // above are, as a share of their level (n gets how many they are); 0
      // where they are no paper about a symbol: uneven, too little lighter,
      // or the patch too light for one.
      auto lighterOf = [&](double above, double patch, int& n) {
        n = 0;
        double sum = 0, squares = 0;
        for (const float m : ringPaper)
          if (m > above) {
            ++n;
            sum += m;
            squares += double(m) * m;
          }
        if (n <= 0) return 0.0;
        const double paper = sum / n;
        const double spread = std::sqrt(std::max(0.0, squares / n - paper * paper));
        const double lighter = (paper - patch) / std::max(1.0, paper);
        if (lighter < 0.1 || spread > 0.35 * paper || paper - patch < kDarkShare * (paper - darkest)) return 0.0;
        return lighter;
      };
      int paperCells = 0;
      double lighter = lighterOf(-1, level, paperCells);
      const bool narrow = lighter <= 0;
      if (narrow && grown) {
        // A small card in a glossy sleeve: the veil lies lighter over the
        // symbol and its quiet zone than over the card beyond, which the
        // ring meets in part, and the sleeve's bright streak lifts the
        // patch's mean. Its paper is the ring's cells lighter than the
        // middle of the patch's cells, where they make two fifths of it;
        // as paper only part of the ring shows, it is looked at last.
        auto middleOf = [&](const std::vector<int>& of) {
          std::vector<float> means;
          means.reserve(of.size());
          for (const int i : of) means.push_back(c.mean[size_t(i)]);
          std::nth_element(means.begin(), means.begin() + long(means.size() / 2), means.end());
          return double(means[means.size() / 2]);
        };
        double middle = middleOf(cells);
        lighter = lighterOf(middle, middle, paperCells);
        if (paperCells * 5 < ring * 2 || lighter <= 0) {
          // Where the streak runs on over the veil beyond the symbol, the
          // patch follows it and its ring lies mostly on the card beyond
          // the veil. The streak is lighter than the paper under it, and no
          // cell of a symbol is: without those cells, the symbol's own cells
          // are the patch.
          double paper = 0;
          int papers = 0;
          for (const float m : ringPaper)
            if (m > middle) paper += m, ++papers;
          if (papers == 0) continue;
          paper /= papers;
          for (const int i : cells) kept[size_t(i)] = c.mean[size_t(i)] <= paper;
          std::vector<int> part, best;
          for (const int first : cells) {
            if (!kept[size_t(first)]) continue;
            kept[size_t(first)] = 0;
            flood(first, [&](size_t j) {
              if (!kept[j]) return false;
              kept[j] = 0;
              return true;
            }, part);
            if (part.size() > best.size()) best.swap(part);
          }
          if (best.size() < cells.size() / 2) continue;
          int bx0 = c.w, by0 = c.h, bx1 = -1, by1 = -1;
          boxOf(best, bx0, by0, bx1, by1);
          if (symbolFill(best.size(), bx0, by0, bx1, by1, kLeastGrown) <= 0) continue;
          ring = ringAbout(bx0, by0, bx1, by1);
          quiet = int(ringPaper.size());
          middle = middleOf(best);
          darkest = darkestIn(bx0, by0, bx1, by1);
          // The veil's edge, where the box's corners meet it, leaves ring
          // cells between the symbol's level and the veil's: its paper is
          // the cells nearer the veil's.
          lighter = lighterOf((middle + paper) / 2, middle, paperCells);
          if (paperCells * 5 < ring * 2) continue;
          x0 = bx0, y0 = by0, x1 = bx1, y1 = by1;
          count = int(best.size());
        }
      } else if (narrow) {
        lighter = lighterOf(level, level, paperCells);
        if (paperCells * 2 < ring) continue;
      }
      if (lighter <= 0) continue;
      Spot s;
      s.narrowPaper = narrow;
      const double boxSide = std::max(x1 - x0 + 1, y1 - y0 + 1) * kCell;
      const double grow = 0.35 * boxSide + kCell;
      s.box = QRectF(x0 * kCell - grow, y0 * kCell - grow, (x1 - x0 + 1) * kCell + 2 * grow, (y1 - y0 + 1) * kCell + 2 * grow);
      s.score = fill * lighter * double(quiet) / ring;
      s.cells = count;
      out.push_back(s);
      if (grown)
        for (const int i : cells) taken[size_t(i)] = 1;
    }
  }
  // Print on paper (a class list, a programme) makes such patches by the
  // line and the word, each beside others; a card's symbol stands alone on
  // its paper, its own line of print at most beside it. The crowded count
  // for less, so that a page of print does not take every spot looked at.
  // Spots of narrow paper crowd none of the others: about a card's edge
  // they would take a place from its symbol.
  std::vector<double> rank(out.size());
  std::vector<int> beside(out.size(), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    for (size_t j = 0; j < out.size(); ++j)
      if (j != i && (out[i].narrowPaper || !out[j].narrowPaper) && out[i].box.intersects(out[j].box)) ++beside[i];
    rank[i] = out[i].score / std::max(1, beside[i]);
  }
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank[a] > rank[b]; });
  // Paper that only part of the ring shows is found about print's edges
  // too: such a spot comes after the others, one at most.
  std::vector<size_t> picked;
  bool crowded = false;
  for (size_t i = 0; i < order.size() && int(picked.size()) < most + int(crowded); ++i) {
    if (out[order[i]].narrowPaper) continue;
    crowded = crowded || (int(picked.size()) < most && beside[order[i]] > 0);
    picked.push_back(order[i]);
  }
  for (size_t i = 0; i < order.size(); ++i)
    if (out[order[i]].narrowPaper) {
      picked.push_back(order[i]);
      break;
    }
  // A faded card turned far away, or one out of focus, is a patch of more
  // cells than print's words or a crossword's squares make, and yet less
  // light against its paper: where those took every place, the two largest
  // patches of a symbol's size are looked at as well, each counted for less
  // among others as the ranks are (the likeliest of them are print's again:
  // a window grid's panes, the corners of a block of print; the largest, a
  // block of print's lines). A card turned far away, up to 25 of the
  // file's pixels a module across and half that the narrow way, makes a
  // patch of up to a hundred cells at 45 MP; blocks of print and decoys
  // make larger ones, which would take those places from the card, and a
  // symbol as large that faces the camera has a place above where it
  // looks like one. Sizes in the file's pixels, as the cells of a 24 MP
  // picture cover a quarter of those of a 45 MP one.
  constexpr double kLeastFileSide = 110, kMostFileSide = 330;
  constexpr int kMostLarge = 2;
  const double cellSide = kCell * std::max(1.0, fileScale);
  const double leastCells = kLeastFileSide * kLeastFileSide / (cellSide * cellSide);
  const double mostCells = kMostFileSide * kMostFileSide / (cellSide * cellSide);
  std::vector<size_t> sized;
  for (const size_t i : order)
    if (out[i].cells >= leastCells && out[i].cells <= mostCells) sized.push_back(i);
  const auto alone = [&](size_t i) { return double(out[i].cells) / std::max(1, beside[i]); };
  std::stable_sort(sized.begin(), sized.end(), [&](size_t a, size_t b) { return alone(a) > alone(b); });
  if (sized.size() > size_t(kMostLarge)) sized.resize(size_t(kMostLarge));
  for (const size_t i : sized)
    if (std::find(picked.begin(), picked.end(), i) == picked.end()) picked.push_back(i);
  std::vector<Spot> ranked;
  ranked.reserve(picked.size());
  for (const size_t i : picked) ranked.push_back(out[i]);
  return ranked;
}

}  // namespace QrSpots

// Reading the modules: their grey levels about the middles a frame (or a
// grid that follows the paper) places, and each told dark or light against
// the modules around it, with the blur of a soft or shaken picture taken
// back first. Every check of the fixed parts and every decode reads
// through here.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QrSymbols {

using namespace Parts;

// Five points about the module's middle are averaged, the outer four 0.2 of a module off it each
// way, so a slightly misplaced frame still reads inside the module. Levels lie row by row: with n
// = 21, column 8 of row 2 is at 2 * 21 + 8 = 50, the order every function here shares.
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

// One point per module, in the order of SampleModules, which gives SampleAround the n * n centres
// it needs.
std::vector<QPointF> Centres(const Frame& f) {
  const int n = f.dimension;
  std::vector<QPointF> out(size_t(n) * size_t(n));
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) out[size_t(row) * size_t(n) + size_t(column)] = f.Map(column + 0.5, row + 0.5);
  return out;
}

std::vector<double> Parts::LocalMeans(const std::vector<double>& levels, int n) {
  std::vector<double> out(levels.size());
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      double sum = 0;
      int count = 0;
      // The window is cut off at the symbol's edge, so the divisor is counted: 49 modules inside,
      // 16 at a corner.
      for (int r = std::max(0, row - 3); r <= std::min(n - 1, row + 3); ++r)
        for (int c = std::max(0, column - 3); c <= std::min(n - 1, column + 3); ++c) {
          sum += levels[size_t(r) * size_t(n) + size_t(c)];
          ++count;
        }
      out[size_t(row) * size_t(n) + size_t(column)] = sum / count;
    }
  return out;
}

// Gives modules under a streak the mean of the unhidden modules around them, so that the glare no
// longer lifts its neighbours' thresholds. Means are taken from the levels passed in, not from
// those already filled, so the order of the modules does not matter.
std::vector<double> WithoutHidden(const std::vector<double>& levels, const std::vector<uint8_t>& hidden, int n) {
  std::vector<double> out(levels);
  if (hidden.size() != levels.size()) return out;
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      if (hidden[size_t(row) * size_t(n) + size_t(column)] != kUnderStreak) continue;
      double sum = 0;
      int count = 0;
      for (int r = std::max(0, row - 3); r <= std::min(n - 1, row + 3); ++r)
        for (int c = std::max(0, column - 3); c <= std::min(n - 1, column + 3); ++c) {
          const size_t j = size_t(r) * size_t(n) + size_t(c);
          // Any mark rules a module out as a source, flat stretches too, though only streaks are
          // filled.
          if (hidden[j]) continue;
          sum += levels[j];
          ++count;
        }
      // With no unhidden module in the window, the level stays as it was read.
      if (count > 0) out[size_t(row) * size_t(n) + size_t(column)] = sum / count;
    }
  return out;
}

std::vector<double> SampleAround(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres) {
  const int n = f.dimension;
  std::vector<double> out(size_t(n) * size_t(n));
  // Centres that do not match the frame's dimension give all zeros, not an empty result.
  if (centres.size() != out.size()) return out;
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      // The module's own axes on the picture, and as many points as its pixels allow.
      const QPointF across = f.Map(column + 1, row + 0.5) - f.Map(column, row + 0.5);
      const QPointF down = f.Map(column + 0.5, row + 1) - f.Map(column + 0.5, row);
      // The cross product is the module's area in pixels, its root the side of a square that
      // large. A side of 6 pixels gives int(3.6) + 1 = 4 points each way, 16 in all.
      const double pixels = std::sqrt(std::abs(across.x() * down.y() - across.y() * down.x()));
      const int points = std::clamp(int(pixels * 0.6) + 1, 2, 6);
      const QPointF c = centres[size_t(row) * size_t(n) + size_t(column)];
      double sum = 0;
      for (int a = 0; a < points; ++a)
        for (int b = 0; b < points; ++b) {
          // At least two points each way keep points - 1 above zero. Offsets stop at 0.32 from the
          // centre, short of the module's border at 0.5.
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
    // Beyond the edge the nearest module stands in, so an edge module is partly compared with
    // itself.
    return v[size_t(std::clamp(row, 0, n - 1)) * size_t(n) + size_t(std::clamp(column, 0, n - 1))];
  };
  std::vector<double> sharp(levels.size());
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const double v = at(levels, column, row);
      const double beside = (at(levels, column - 1, row) + at(levels, column + 1, row)) / 2;
      const double above = (at(levels, column, row - 1) + at(levels, column, row + 1)) / 2;
      // Pushes a module away from its neighbours' mean: 120 among four of 160, at strength 0.5,
      // becomes 120 - 20 = 100. With two strengths each direction carries half the weight, so
      // equal ones would give the same value in either form, but for rounding.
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
    // The threshold comes from the unsharpened levels. 1 means dark, and a module exactly at its
    // threshold reads light.
    out[i] = sharp[i] < threshold[i];
    if (certainty) (*certainty)[i] = std::abs(sharp[i] - threshold[i]);
  }
  return out;
}

}  // namespace QrSymbols

// The check of a located symbol as loads made it before symbols were
// traced in perspective: one grid spanned by the three finder centres, one
// threshold. Kept so that comparisons measure the newer reading against
// what it replaced.

#include "imaging/qrsymbols.h"

#include <algorithm>
#include <utility>

namespace QrSymbols {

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

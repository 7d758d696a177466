// What a framed symbol's fixed parts show: timing rows, the two format
// copies, the dark module, how much of the data is dark, and what lies
// under something flat (glare, a finger) that counts neither way. A reader
// that found no code asks here whether there was a symbol at all: gingham,
// chessboards and finder-like marks around random modules must not pass.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace QrSymbols {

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
// The difference between the symbol's dark and light as its finder patterns
// show them: their middles, and the lighter of their light rings and the
// margin beyond them (blur darkens a ring one module wide). Each finder's
// middle levels, not their means, and the finder that shows its dark and
// light furthest apart: a streak of glare across a finder lifts a few of
// its modules far above the paper, or, across its middle, most of them.
double SymbolContrast(const Grey& pic, const Frame& f, const std::vector<double>& levels) {
  const int n = f.dimension;
  auto level = [&](int column, int row) { return levels[size_t(row) * size_t(n) + size_t(column)]; };
  double dark = 0, ring = 0;
  std::vector<double> margin;
  bool first = true;
  for (const auto& [ox, oy] : {std::pair{0, 0}, std::pair{n - 7, 0}, std::pair{0, n - 7}}) {
    std::vector<double> darks, rings;
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 4; ++j) darks.push_back(level(ox + i, oy + j));
    for (int i = 1; i <= 5; ++i)
      for (const double l : {level(ox + i, oy + 1), level(ox + i, oy + 5), level(ox + 1, oy + i), level(ox + 5, oy + i)})
        rings.push_back(l);
    const double d = Parts::MiddleOf(darks), r = Parts::MiddleOf(rings);
    if (first || r - d > ring - dark) {
      dark = d;
      ring = r;
      first = false;
    }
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
// Glare in a thin streak, as the edge of a glossy sleeve catches a light:
// modules far lighter than the paper about them. A streak a module or two
// wide is not flat for long, so the stretches above leave it; read as it
// is, it would count as light, and lift the threshold of the modules about
// it above their paper. The paper about a module is the lighter quarter of
// the 7 x 7 modules around it, which a thin streak does not fill.
void GlareStreaks(const std::vector<double>& levels, int n, double contrast, std::vector<uint8_t>& hidden) {
  // Most symbols have no streak: none stands that far above the symbol's paper.
  std::vector<double> all(levels);
  std::nth_element(all.begin(), all.begin() + long(all.size() * 3 / 4), all.end());
  const double paper = all[all.size() * 3 / 4];
  if (*std::max_element(levels.begin(), levels.end()) <= paper + 0.25 * contrast) return;
  std::vector<double> around;
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      const size_t i = size_t(row) * size_t(n) + size_t(column);
      if (hidden[i] || levels[i] <= paper - 0.5 * contrast) continue;
      around.clear();
      for (int r = std::max(0, row - 3); r <= std::min(n - 1, row + 3); ++r)
        for (int c = std::max(0, column - 3); c <= std::min(n - 1, column + 3); ++c)
          around.push_back(levels[size_t(r) * size_t(n) + size_t(c)]);
      std::nth_element(around.begin(), around.begin() + long(around.size() * 3 / 4), around.end());
      if (levels[i] > around[around.size() * 3 / 4] + 0.25 * contrast) hidden[i] = kUnderStreak;
    }
}
}  // namespace

std::vector<uint8_t> HiddenModules(const Grey& pic, const Frame& f, const std::vector<double>& levels) {
  const int n = f.dimension;
  if (n < 21 || levels.size() != size_t(n) * size_t(n)) return std::vector<uint8_t>(levels.size(), 0);
  const double contrast = SymbolContrast(pic, f, levels);
  int count = 0;
  if (contrast < 8) return std::vector<uint8_t>(levels.size(), 0);
  std::vector<uint8_t> hidden = FlatStretches(levels, n, contrast, count);
  GlareStreaks(levels, n, contrast, hidden);
  return hidden;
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

bool CopiesContradict(const Signs& s) {
  return s.formatWord[0] >= 0 && s.formatWord[1] >= 0 && s.formatWord[0] != s.formatWord[1] &&
         std::min(s.formatDistance[0], s.formatDistance[1]) > 0;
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

}  // namespace QrSymbols

// Symbols from finders: which three of the finders found could be one
// symbol's, by how alike they are and how near to a square their triangle
// stands as a card held towards the camera (or, apart, turned far away)
// shows it; and, where only two were found, where the third stands when a
// finger or a soft edge kept the search from it. Which triangle is the
// symbol only its frame tells, so a finder may stand in several.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace QrSymbols {

using namespace Parts;

namespace {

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

std::array<Guess, 6> Parts::Guesses(QPointF pa, QPointF pb) {
  const QPointF d = pb - pa, perp(-d.y(), d.x());
  return {{{pa + perp, 0}, {pa - perp, 0}, {pb + perp, 1}, {pb - perp, 1},
           {(pa + pb) / 2 + perp / 2, 2}, {(pa + pb) / 2 - perp / 2, 2}}};
}

Candidate Parts::ReadingOrder(const Guess& g, QPointF pa, QPointF pb, QPointF third, double module, bool& clockwise) {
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

std::vector<Candidate> SteepTriangles(const std::vector<Finder>& finders, const std::vector<Finder>& stretched,
                                      int maxCandidates) {
  if (stretched.empty()) return {};
  // Fine stripes or checks beside a card make finder-like marks by the
  // hundred, crossed by as many rows as the card's stretched finders: the
  // few stretched ones are each looked at, with the most crossed of the
  // others.
  constexpr size_t kMostLooked = 40;  // as Triangles looks at
  std::vector<int> index;  // the finder of all's each, the stretched counted after the others
  std::vector<int> sure;
  for (size_t j = 0; j < stretched.size() && sure.size() < kMostLooked; ++j)
    if (stretched[j].hits >= 2) sure.push_back(int(finders.size() + j));
  for (size_t i = 0; i < finders.size(); ++i)
    if (finders[i].hits >= 2) index.push_back(int(i));
  std::stable_sort(index.begin(), index.end(),
                   [&](int a, int b) { return finders[size_t(a)].hits > finders[size_t(b)].hits; });
  index.resize(std::min(index.size(), kMostLooked - sure.size()));
  index.insert(index.end(), sure.begin(), sure.end());
  std::vector<Finder> all;
  for (int i : index) all.push_back(i < int(finders.size()) ? finders[size_t(i)] : stretched[size_t(i) - finders.size()]);
  std::vector<Candidate> out = Triangles(all, std::numeric_limits<int>::max(), Search::Steep());
  for (Candidate& c : out)
    for (int& f : c.finders) f = index[size_t(f)];
  // A card's finders turned far away show stretched; stripes' and checks'
  // squares, that stand as steep triangles by the dozen, do not.
  auto stretchedOf = [&](const Candidate& c) {
    return std::count_if(c.finders.begin(), c.finders.end(), [&](int f) { return f >= int(finders.size()); });
  };
  std::stable_sort(out.begin(), out.end(), [&](const Candidate& a, const Candidate& b) { return stretchedOf(a) > stretchedOf(b); });
  if (int(out.size()) > maxCandidates) out.resize(size_t(maxCandidates));
  return out;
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
        Candidate cand;
        cand.topLeft = QPointF(c.x, c.y);
        // Reading order: the symbol's right lies clockwise of its bottom.
        const double cross = (p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x);
        cand.topRight = cross > 0 ? QPointF(p.x, p.y) : QPointF(q.x, q.y);
        cand.bottomLeft = cross > 0 ? QPointF(q.x, q.y) : QPointF(p.x, p.y);
        cand.module = module;
        cand.dimension = DimensionOf(span);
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

// Grey levels about a finder below which the light is dim.
constexpr double kDimLight = 64;

std::vector<Candidate> Completed(const Grey& pic, const Finder& a, const Finder& b, std::vector<Candidate>* faint) {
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
  // In dim light a finder's ring stands less far above its middle than the
  // least a pattern shows in daylight: there a quarter of it, the traced
  // square deciding (out of focus in the deep shadow, the sensor's noise
  // stands as high about every place looked at; such thirds are only read,
  // never taken for a symbol seen). Whether a and b stand in dim light is
  // asked once, if at all.
  std::optional<bool> dimLight;
  auto dim = [&] {
    auto light = [&](QPointF c) {
      double sum = 0;
      for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) sum += Level(pic, c.x() + i * m, c.y() + j * m);
      return sum / 49;
    };
    if (!dimLight) dimLight = std::max(light(pa), light(pb)) < kDimLight;
    return *dimLight;
  };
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
    const bool faintThird = best < kMinContrast;
    if (faintThird && (!faint || best < kMinContrast / 4.0 || !dim())) continue;
    bool clockwise = false;
    Candidate c = ReadingOrder(g, pa, pb, at, m, clockwise);
    // The third finder must be one: its square traced where it was found.
    if (!TraceSquare(pic, at, m, unit(c.topRight - c.topLeft), unit(c.bottomLeft - c.topLeft))) continue;
    c.dimension = DimensionOf(c, m);
    (faintThird ? *faint : out).push_back(c);
  }
  return out;
}

std::vector<Candidate> OnceCrossed(const std::vector<Finder>& finders, const Finder& a, const Finder& b) {
  std::vector<Candidate> out;
  const double m = (a.module + b.module) / 2;
  const QPointF pa(a.x, a.y), pb(b.x, b.y);
  // Noise makes single crossings by the hundred: only one within a module
  // and a half of where a guess puts the third, of a module alike, is taken,
  // the nearest.
  for (const Guess& g : Guesses(pa, pb)) {
    const Finder* best = nullptr;
    double nearest = 1.5 * m;
    for (const Finder& f : finders) {
      if (f.hits != 1 || f.module > 1.4 * m || 1.4 * f.module < m) continue;
      const double d = std::hypot(f.x - g.third.x(), f.y - g.third.y());
      if (d < nearest) {
        nearest = d;
        best = &f;
      }
    }
    if (!best) continue;
    bool clockwise = false;
    Candidate c = ReadingOrder(g, pa, pb, QPointF(best->x, best->y), m, clockwise);
    c.dimension = DimensionOf(c, m);
    out.push_back(c);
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

}  // namespace QrSymbols

// The frame of a symbol: each finder's square traced where the picture
// shows its dark ring, and the projective map from module coordinates that
// fits the three squares for the dimensions near the finders' estimate.
// The frame is what every later step reads the modules through, so its
// corners come from the rings, which blur moves none, not from the
// finders' middles.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace QrSymbols {

using namespace Parts;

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

}  // namespace

void Parts::SmoothAlong(const std::vector<double>& in, std::vector<double>& out) {
  const size_t last = in.size() - 1;
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = (in[i > 0 ? i - 1 : 0] + 2 * in[i] + in[std::min(last, i + 1)]) / 4;
}

std::optional<std::array<QPointF, 4>> Parts::TraceSquare(const Grey& pic, QPointF centre, double moduleU, QPointF u,
                                                  QPointF v, double moduleV) {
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

namespace {

// ------------------------------------------------------------ projective frames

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

// Where the line through p along d meets the line through q along e (p
// where they run side by side).
QPointF Meet(QPointF p, QPointF d, QPointF q, QPointF e) {
  const double across = d.x() * e.y() - d.y() * e.x();
  if (std::abs(across) < 1e-9) return p;
  return p + d * (((q.x() - p.x()) * e.y() - (q.y() - p.y()) * e.x()) / across);
}

// The point of the line through p along d nearest to x.
QPointF Foot(QPointF p, QPointF d, QPointF x) {
  const double along = d.x() * d.x() + d.y() * d.y();
  if (along < 1e-9) return p;
  return p + d * (((x.x() - p.x()) * d.x() + (x.y() - p.y()) * d.y()) / along);
}

}  // namespace

double Parts::ModuleLevel(const Grey& pic, QPointF p, QPointF a, QPointF b) {
  double sum = 0;
  for (const double da : {-0.25, 0.0, 0.25})
    for (const double db : {-0.25, 0.0, 0.25}) {
      const QPointF q = p + a * da + b * db;
      sum += Level(pic, q.x(), q.y());
    }
  return sum / 9;
}

Parts::FinderLevels Parts::FinderLevelsAt(const Grey& pic, const std::array<QPointF, 4>& s) {
  // The finder's module along each side: its ring's middle lies six apart.
  const QPointF U = (s[1] - s[0] + s[2] - s[3]) / 12, V = (s[3] - s[0] + s[2] - s[1]) / 12;
  const QPointF centre = (s[0] + s[1] + s[2] + s[3]) / 4;
  std::vector<double> dark, light;
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 7; ++i) {
      const int ring = std::max(std::abs(i - 3), std::abs(j - 3));
      (ring == 2 ? light : dark).push_back(ModuleLevel(pic, centre + U * (i - 3) + V * (j - 3), U, V));
    }
  return {MiddleOf(dark), MiddleOf(light)};
}

std::optional<Matrix3> Parts::FitAffine(const std::vector<QPointF>& from, const std::vector<QPointF>& to) {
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
  int untraced = 0, placed = -1;
  auto length = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
  auto middle = [](const std::array<QPointF, 4>& s) { return (s[0] + s[1] + s[2] + s[3]) / 4; };
  const QPointF a = u * (3 * moduleU), b = v * (3 * (steep ? moduleV : c.module));
  auto squareAbout = [&](QPointF m) { return std::array<QPointF, 4>{m - a - b, m + a - b, m + a + b, m - a + b}; };
  for (int i = 0; i < 3; ++i) {
    if (i == c.washed) continue;
    auto s = TraceSquare(pic, centres[i], moduleU, u, v, moduleV);
    if (!s) {
      // Paper bent hard bends a finder's sides out of straight lines: one
      // square may stand where its middle and the symbol's axes put it,
      // for a grid that follows the paper to start from.
      // Finders placed from one found may lie under the streak that hid them.
      if (++untraced > (c.fromOne ? 2 : 1)) return out;
      s = squareAbout(centres[i]);
      placed = i;
    }
    squares[size_t(i)] = *s;
  }
  // A sleeve's streak across a finder moves the middle its crossing rows
  // give by up to a module, and the frame with it, so that no module reads
  // where it lies. The two squares traced say where it stands on flat paper:
  // the top left where the top row of one and the left column of the other
  // meet, the others on the row or the column of the top left. Paper bent
  // hard moves it off those lines: the place where the finder's own pattern
  // shows the clearer is kept.
  if (untraced == 1 && c.washed < 0 && !c.fromOne && !steep) {
    const auto& tl = squares[0];
    const QPointF m = placed == 0 ? Meet(middle(squares[1]), squares[1][1] - squares[1][0], middle(squares[2]),
                                         squares[2][3] - squares[2][0])
                      : placed == 1 ? Foot(middle(tl), tl[1] - tl[0], centres[1])
                                    : Foot(middle(tl), tl[3] - tl[0], centres[2]);
    auto contrast = [&](const std::array<QPointF, 4>& square) {
      const FinderLevels l = FinderLevelsAt(pic, square);
      return l.paper - l.ink;
    };
    if (length(m, centres[placed]) > 0.3 * c.module && contrast(squareAbout(m)) > contrast(squares[size_t(placed)]))
      squares[size_t(placed)] = squareAbout(m);
  }
  // The module size each square shows, and the dimension the distances
  // between the squares give in those modules.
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
  // Timing rows counted module by module tell the dimension of a symbol
  // placed from one finder.
  const int version = c.fromOne ? (c.dimension - 17) / 4 : std::clamp(int(std::lround((estimate - 17) / 4)), 1, 40);
  for (int ver : {version, version - 1, version + 1}) {
    if (ver < 1 || ver > 40 || (c.fromOne && ver != version)) continue;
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
    const auto h = c.washed >= 0 || c.fromOne ? FitAffine(from, to) : FitProjective(from, to);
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

}  // namespace QrSymbols

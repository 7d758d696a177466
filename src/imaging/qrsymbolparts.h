#pragma once
// The few helpers that more than one step of the symbol search shares, so
// that each is written once: the finder search and the triangles measure
// finders alike; the triangles and the pale finder guess alike where a
// missing third finder stands; a third finder found late is traced as the
// frames trace theirs; the grid for bent paper fits and smooths as the
// frames do and reads its modules against the threshold the classification
// uses; the read from one finder and the frames read a finder's ink and
// paper alike. Only the search's own files include this; callers use
// qrsymbols.h.

#include "imaging/qrsymbols.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace QrSymbols::Parts {

constexpr int kMinContrast = 20;  // grey levels; a flatter neighbourhood holds no pattern

// A card turned up to about 70 degrees away from the camera, keystoned as
// well: its modules one way over the other.
constexpr double kSteepest = 3.2;

// The middle value of levels (the upper of the two middle ones of an even
// count): a few far off, as under a streak of glare, move it none.
inline double MiddleOf(std::vector<double> levels) {
  std::nth_element(levels.begin(), levels.begin() + std::ptrdiff_t(levels.size() / 2), levels.end());
  return levels[levels.size() / 2];
}

// The dimension of a symbol (versions 1 to 10) whose finders' middles lie
// span modules apart.
inline int DimensionOf(double span) { return 17 + 4 * std::clamp(int(std::lround((span + 7 - 17) / 4)), 1, 10); }
// The dimension of c as its finders' middles span it in modules of m pixels.
inline int DimensionOf(const Candidate& c, double m) {
  return DimensionOf((std::hypot(c.topRight.x() - c.topLeft.x(), c.topRight.y() - c.topLeft.y()) +
                      std::hypot(c.bottomLeft.x() - c.topLeft.x(), c.bottomLeft.y() - c.topLeft.y())) / 2 / m);
}

// The distance between two finders' middles, in pixels.
inline double Distance(const Finder& a, const Finder& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The square of a finder pattern's dark ring, along the middle of the ring
// (modules 0.5 and 6.5 of the pattern): its corners top left, top right,
// bottom right, bottom left, with u along the symbol's rows and v down its
// columns. Rays from the centre find the ring as the darkest place between
// the light ring and the light separator around it; blur moves neither.
// A card turned far away from the camera shows its modules much shorter one
// way than the other: module is then their size along u, moduleV along v,
// and each ray measures in the modules of the side it crosses.
std::optional<std::array<QPointF, 4>> TraceSquare(const Grey& pic, QPointF centre, double moduleU, QPointF u,
                                                  QPointF v, double moduleV = 0);

// A module's level: nine points about its middle p, a quarter of a module
// apart along a and b (a module each way).
double ModuleLevel(const Grey& pic, QPointF p, QPointF a, QPointF b);
// A finder's ink and paper where its square stands (as TraceSquare gives
// it): the middle level of its dark ring and middle, and of its light ring.
// A streak across it moves a few of its modules only.
struct FinderLevels {
  double ink = 0, paper = 0;
};
FinderLevels FinderLevelsAt(const Grey& pic, const std::array<QPointF, 4>& square);

using Matrix3 = std::array<double, 9>;

// The affine map that takes from[i] nearest to to[i] (least squares, at
// least three points not on one line).
std::optional<Matrix3> FitAffine(const std::vector<QPointF>& from, const std::vector<QPointF>& to);

// Levels read along a line, each weighed twice against its neighbours
// once: the sensor's noise weighs less, an edge moves none.
void SmoothAlong(const std::vector<double>& in, std::vector<double>& out);

// Where the third finder of a symbol may stand beside two found ones, a and
// b: beside either of them (which is then the top left), or on either side
// of their middle (the top left, a and b across the diagonal).
struct Guess {
  QPointF third;
  int corner;  // which of a (0), b (1) and the third (2) is the top left
};
std::array<Guess, 6> Guesses(QPointF pa, QPointF pb);
// The symbol of the finders at a, b and third, g.corner at the top left, in
// reading order (its right lies clockwise of its bottom); clockwise tells
// whether a turn clockwise from the first of the others reaches the second.
Candidate ReadingOrder(const Guess& g, QPointF pa, QPointF pb, QPointF third, double module, bool& clockwise);

// The mean level of the 7 x 7 modules around each module (fewer at the
// edges): about as many dark as light, the threshold it reads against.
std::vector<double> LocalMeans(const std::vector<double>& levels, int n);

}  // namespace QrSymbols::Parts

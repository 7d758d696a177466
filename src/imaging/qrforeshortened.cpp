// A card turned far away from the camera, two of whose finders the search
// found stretched and the third not at all (a streak of glare across it, a
// faded print): the reads that place a missing third from two finders, or
// from the one finder and its timing rows, measure a square symbol. The
// stretch is undone instead: a finder's dark middle is a square of three
// modules on the card, so the axes of its spread in the picture tell which
// way and by how much the card is foreshortened, and the picture about the
// finders, stretched back by as much, shows a symbol those reads know.

#include "imaging/qrsymbolparts.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace QrSymbols {

using namespace Parts;

std::optional<Foreshortening> ForeshorteningOf(const Grey& pic, const Finder& f) {
  if (!pic.data || f.module < 1) return std::nullopt;
  const int cx = int(std::lround(f.x)), cy = int(std::lround(f.y));
  // The finder at its most stretched, and the paper about it.
  const int reach = int(std::ceil(5 * f.module * kSteepest));
  const int x0 = std::max(0, cx - reach), x1 = std::min(pic.width - 1, cx + reach);
  const int y0 = std::max(0, cy - reach), y1 = std::min(pic.height - 1, cy + reach);
  if (cx <= x0 || cx >= x1 || cy <= y0 || cy >= y1) return std::nullopt;
  // The middle square's ink at the centre; the paper, the light of the
  // surroundings, a few glossy pixels above it left out.
  std::vector<double> ink;
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x) ink.push_back(pic.at(x, y));
  const double dark = MiddleOf(ink);
  int histogram[256] = {};
  int count = 0;
  const int step = std::max(1, reach / 40);
  for (int y = y0; y <= y1; y += step)
    for (int x = x0; x <= x1; x += step) {
      ++histogram[pic.at(x, y)];
      ++count;
    }
  int paper = 255;
  for (int seen = 0; paper > 0; --paper)
    if ((seen += histogram[paper]) * 10 >= count) break;
  if (paper - dark < kMinContrast) return std::nullopt;
  const double threshold = (dark + paper) / 2;

  // The dark middle, filled from the centre; one that runs out to the edge
  // of the place is no finder's square.
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
  std::vector<int> todo{(cy - y0) * w + (cx - x0)};
  seen[size_t(todo.back())] = 1;
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % w, y = i / w;
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return std::nullopt;
    ++n;
    sx += x;
    sy += y;
    sxx += double(x) * x;
    syy += double(y) * y;
    sxy += double(x) * y;
    for (const int j : {i - 1, i + 1, i - w, i + w})
      if (!seen[size_t(j)] && pic.at(x0 + j % w, y0 + j / w) < threshold) {
        seen[size_t(j)] = 1;
        todo.push_back(j);
      }
  }
  if (n < 9) return std::nullopt;
  const double mx = sx / n, my = sy / n;
  const double vxx = sxx / n - mx * mx, vyy = syy / n - my * my, vxy = sxy / n - mx * my;
  // The spread's axes: the longer along the card's unforeshortened way.
  const double mean = (vxx + vyy) / 2, diff = std::hypot((vxx - vyy) / 2, vxy);
  const double longer = mean + diff, shorter = mean - diff;
  if (shorter <= 0) return std::nullopt;
  // A parallelogram fills twelve times the root of its spread's determinant;
  // a blot, a letter or a square with the ring joined to it fills otherwise.
  const double fill = n / (12 * std::sqrt(longer * shorter));
  if (fill < 0.75 || fill > 1.25) return std::nullopt;
  Foreshortening out;
  out.ratio = std::sqrt(longer / shorter);
  // Stretched further than a card turned far away shows, or with its
  // narrow modules other than the finder search measured, the square is a
  // piece of a stripe or a bar.
  if (out.ratio > kSteepest) return std::nullopt;
  // The shorter axis: perpendicular to the longer one's eigenvector.
  const double angle = std::atan2(longer - vxx, vxy);  // the longer axis: (vxy, longer - vxx)
  const QPointF along(std::cos(angle), std::sin(angle));
  out.across = QPointF(-along.y(), along.x());
  // Three modules along the longer axis: a side's spread is side^2 / 12.
  out.module = std::sqrt(12 * longer) / 3;
  const double narrow = out.module / out.ratio;
  if (narrow > 1.5 * f.module || 1.5 * narrow < f.module) return std::nullopt;
  return out;
}

std::vector<uint8_t> Unforeshortened(const Grey& pic, const Foreshortening& f, QPointF centre, double scale, int size) {
  std::vector<uint8_t> out;
  if (!pic.data || size <= 0 || scale <= 0 || f.ratio < 1) return out;
  out.resize(size_t(size) * size_t(size));
  // An output pixel's step in the picture: 1 / scale along the longer axis,
  // 1 / (scale * ratio) across. Where a step spans several of the picture's
  // pixels, the output pixel is the mean of that many spread over the step:
  // a thin line between modules is kept, as a sample between them would not.
  const QPointF a = f.across;
  const QPointF l(a.y(), -a.x());
  const QPointF stepX = (l * l.x() + a * (a.x() / f.ratio)) / scale;
  const QPointF stepY = (l * l.y() + a * (a.y() / f.ratio)) / scale;
  const QPointF alongStep = l / scale, acrossStep = a / (scale * f.ratio);
  const int alongSamples = std::clamp(int(std::ceil(1 / scale)), 1, 6);
  const int acrossSamples = std::clamp(int(std::ceil(1 / (scale * f.ratio))), 1, 6);
  const double half = size / 2.0;
  const int right = pic.width - 1, bottom = pic.height - 1;
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const QPointF p = centre + stepX * (i + 0.5 - half) + stepY * (j + 0.5 - half);
      uint8_t& pixel = out[size_t(j) * size_t(size) + size_t(i)];
      if (alongSamples == 1 && acrossSamples == 1) {
        pixel = uint8_t(std::lround(Level(pic, p.x(), p.y())));
        continue;
      }
      int sum = 0;
      for (int t = 0; t < acrossSamples; ++t)
        for (int s = 0; s < alongSamples; ++s) {
          const QPointF q = p + alongStep * ((s + 0.5) / alongSamples - 0.5) + acrossStep * ((t + 0.5) / acrossSamples - 0.5);
          sum += pic.at(std::clamp(int(q.x()), 0, right), std::clamp(int(q.y()), 0, bottom));
        }
      pixel = uint8_t((sum + alongSamples * acrossSamples / 2) / (alongSamples * acrossSamples));
    }
  return out;
}

}  // namespace QrSymbols

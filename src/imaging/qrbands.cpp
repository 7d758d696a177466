// Inkjet prints that ran short of ink cross their symbols with light lines a
// fraction of a module wide every few modules. A finder's dark rings and
// middle then show as stripes that no row crosses as 1:1:3:1:1, and the
// modules the lines cross sample light. Closing the lines (a grey opening:
// the darkest value about each pixel, then the lightest about each of those)
// gives the ink under them back; light modules and paper wider than the
// lines keep their size and place.

#include "imaging/imgprocparts.h"
#include "imaging/qrsymbols.h"

#include <QImage>

#include <cstring>

namespace QrSymbols {

namespace {
// out[x] = the least (or most) of in[x - r .. x + r] along rows, the edge
// pixels standing in for what lies beyond them.
template <bool kLeast>
void alongRows(const uint8_t* in, int stride, int width, int height, int r, uint8_t* out) {
  std::vector<uint8_t> padded(size_t(width) + 2 * size_t(r));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = in + size_t(y) * size_t(stride);
    std::copy(row, row + width, padded.begin() + r);
    std::fill(padded.begin(), padded.begin() + r, row[0]);
    std::fill(padded.end() - r, padded.end(), row[width - 1]);
    uint8_t* o = out + size_t(y) * size_t(width);
    std::copy(padded.begin(), padded.begin() + width, o);
    for (int k = 1; k <= 2 * r; ++k) {
      const uint8_t* p = padded.data() + k;
      for (int x = 0; x < width; ++x) o[x] = kLeast ? std::min(o[x], p[x]) : std::max(o[x], p[x]);
    }
  }
}
template <bool kLeast>
void alongColumns(const uint8_t* in, int width, int height, int r, uint8_t* out) {
  for (int y = 0; y < height; ++y) {
    uint8_t* o = out + size_t(y) * size_t(width);
    std::copy(in + size_t(std::max(0, y - r)) * size_t(width), in + size_t(std::max(0, y - r)) * size_t(width) + width, o);
    for (int yy = std::max(0, y - r) + 1; yy <= std::min(height - 1, y + r); ++yy) {
      const uint8_t* p = in + size_t(yy) * size_t(width);
      for (int x = 0; x < width; ++x) o[x] = kLeast ? std::min(o[x], p[x]) : std::max(o[x], p[x]);
    }
  }
}
}  // namespace

std::vector<uint8_t> WithoutLightLines(const Grey& pic, int radius) {
  const int w = pic.width, h = pic.height;
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  if (w <= 0 || h <= 0) return out;
  if (radius <= 0) {
    for (int y = 0; y < h; ++y) std::copy(pic.data + size_t(y) * size_t(pic.stride), pic.data + size_t(y) * size_t(pic.stride) + w, out.begin() + size_t(y) * size_t(w));
    return out;
  }
  std::vector<uint8_t> step(out.size());
  alongRows<true>(pic.data, pic.stride, w, h, radius, step.data());
  alongColumns<true>(step.data(), w, h, radius, out.data());
  alongRows<false>(out.data(), w, w, h, radius, step.data());
  alongColumns<false>(step.data(), w, h, radius, out.data());
  return out;
}

}  // namespace QrSymbols

QImage ImgProcParts::withoutLightLines(const QImage& grey, int radius) {
  if (grey.isNull()) return {};
  const QrSymbols::Grey view{grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
  return greyPicture(QrSymbols::WithoutLightLines(view, radius), grey.width(), grey.height());
}

QImage ImgProcParts::greyPicture(const std::vector<uint8_t>& packed, int width, int height) {
  if (width <= 0 || height <= 0 || packed.size() < size_t(width) * size_t(height)) return {};
  QImage out(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y)
    std::memcpy(out.scanLine(y), packed.data() + size_t(y) * size_t(width), size_t(width));
  return out;
}

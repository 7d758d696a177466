/*
 * Computes target sizes and scales GraphicsMagick images and QImages to them. Reducing shrinks
 * only a picture with both sides above the limit, while fitting always brings the longer side to
 * the given size, enlarging a small picture if need be. Exceptions from GraphicsMagick are caught
 * and logged, and callers see a null result with the reason in mErrorMsg.
 */
#include "imaging/imageprocessing.h"

#include "imaging/imgprocparts.h"
#include "imaging/imgprocwords.h"
#include "base/globals.h"

#include <QPainter>

#include <algorithm>

using namespace ImgProcParts;

// A picture already of that size is returned without resampling. A null picture or an empty size
// ends in the error message, which success does not clear.
QImage ImageProcessing::ReducePic(const QImage& pic, QSize size) {
  QImage out;
  if (!pic.isNull() && !size.isEmpty())
    out = pic.size() == size ? pic : pic.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (out.isNull()) mErrorMsg = ImgProcWords::ERR_IMG_CANT_REDUCE();
  return out;
}

void ImageProcessing::ReducedDimensions(int64_t width, int64_t height, int32_t limit,
                                        int32_t& newWidth, int32_t& newHeight) {
  newWidth = int32_t(width);
  newHeight = int32_t(height);
  // One side within the limit is enough to keep the size: with a limit of 1000, 5000 x 900 stays,
  // while 6000 x 4000 has ratio 1.5 and becomes 1000 x 666, the fraction being cut off.
  if (width > limit && height > limit) {
    const double ratio = double(width) / double(height);
    if (width < height) {
      newHeight = limit;
      newWidth = int32_t(ratio * limit);
    } else {
      newWidth = limit;
      newHeight = int32_t(newWidth / ratio);
    }
  }
}

void ImageProcessing::ReduceSize(GMImagePtr& image) {
  mErrorMsg.clear();
  const int64_t w = image->columns(), h = image->rows();
  // The same test as in ReducedDimensions, so an image that would keep its size is not scaled at
  // all.
  if (w > mReducedSize && h > mReducedSize) {
    int32_t nw = 0, nh = 0;
    ReducedDimensions(w, h, mReducedSize, nw, nh);
    try {
      image->scale(exactGeometry(nw, nh));
    } catch (...) {
      Log(QStringLiteral("Reducing an image failed: ") + CaughtCause());
      image.reset();
    }
  }
  if (!image) mErrorMsg = ImgProcWords::ERR_IMG_CANT_REDUCE();
}

namespace {
void fitDimensions(int64_t w, int64_t h, int32_t size, int32_t& nw, int32_t& nh) {
  const double ratio = double(w) / double(h);
  if (h < w) {
    nw = size;
    nh = int32_t(size / ratio);
  } else {
    nw = int32_t(ratio * size);
    nh = size;
  }
  // A very long, thin image keeps a line of one pixel rather than failing the load.
  if (size > 0) {
    // For example, 30000 x 20 fitted to 100 has ratio 1500, and its height of 100 / 1500 would be
    // cut to 0.
    nw = std::max(nw, 1);
    nh = std::max(nh, 1);
  }
}
}  // namespace

QImage ImageProcessing::Fit2Pic(GMImagePtr& image, int32_t size) {
  mErrorMsg.clear();
  int32_t nw = 0, nh = 0;
  fitDimensions(image->columns(), image->rows(), size, nw, nh);
  QImage pic;
  try {
    // Scales the caller's own image, which stays at the fitted size afterwards; Scale2Pic works on
    // a copy instead.
    image->scale(exactGeometry(nw, nh));
    pic = toPicture(*image);
  } catch (...) {
    Log(QStringLiteral("Fitting an image failed: ") + CaughtCause());
    pic = QImage();
  }
  if (pic.isNull()) mErrorMsg = ImgProcWords::ERR_IMG_CANT_REDUCE();
  return pic;
}

QImage ImageProcessing::Fit2Pic(const QImage& source, int32_t size) {
  mErrorMsg.clear();
  int32_t nw = 0, nh = 0;
  fitDimensions(source.width(), source.height(), size, nw, nh);
  QImage pic;
  if (nw > 0 && nh > 0 && !source.isNull()) {
    // Averaged, not sampled: a photograph reduced eightfold stays free of jagged edges.
    pic = source.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!pic.isNull() && pic.hasAlphaChannel()) {  // shown on white, as the grid paints
      QImage flat(nw, nh, QImage::Format_RGB32);
      flat.fill(Qt::white);
      QPainter p(&flat);
      p.drawImage(0, 0, pic);
      // Painting must end before flat is assigned, since a QImage with an active painter is copied
      // in full rather than shared.
      p.end();
      pic = flat;
    }
  }
  if (pic.isNull()) mErrorMsg = ImgProcWords::ERR_IMG_CANT_REDUCE();
  return pic;
}

QImage ImageProcessing::Scale2Pic(const GMImagePtr& image, int32_t width, int32_t height) {
  mErrorMsg.clear();
  QImage pic;
  try {
    if (image && width > 0 && height > 0) {
      Magick::Image copy(*image);
      copy.scale(exactGeometry(width, height));
      pic = toPicture(copy);
    }
  } catch (...) {
    Log(QStringLiteral("Scaling an image failed: ") + CaughtCause());
    pic = QImage();
  }
  if (pic.isNull()) mErrorMsg = ImgProcWords::ERR_CANT_SCALE();
  return pic;
}

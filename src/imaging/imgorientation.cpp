/*
 * One table ties EXIF orientation numbers 1 to 8 to names and to the turn and mirrors that set a
 * picture upright. An image's EXIF block is parsed to a number, the number becomes a name, and
 * callers pass that name back to ask what the turn involves or to have a GraphicsMagick image or a
 * QImage turned. Names match whatever their case, and an unknown name leaves the pixels as they
 * are.
 */
#include "imaging/imageprocessing.h"

#include "imaging/exiforientation.h"
#include "imaging/imgprocparts.h"
#include "imaging/imgprocwords.h"
#include "base/globals.h"

#include <Magick++.h>

#include <QTransform>

#include <stdexcept>

namespace {

struct OrientationStep {
  int exif;
  const char* name;
  bool rotate, flop, flip;
};
// Steps run in the order rotate, flop, flip.
constexpr OrientationStep kOrientations[] = {
    {1, "Top left", false, false, false},    {2, "Top right", false, true, false},
    {3, "Bottom right", false, true, true},  {4, "Bottom left", false, false, true},
    {5, "Left top", true, true, false},      {6, "Right top", true, false, false},
    {7, "Right bottom", true, false, true},  {8, "Left bottom", true, true, true},
};

}  // namespace

// True for orientations 5 to 8, whose quarter turn swaps width and height; an unknown or empty
// name counts as no turn.
bool ImageProcessing::TurnsQuarter(const QString& orientationName) {
  for (const auto& o : kOrientations)
    if (orientationName.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0) return o.rotate;
  return false;
}

// Two mirrors together make a half turn, so only exactly one of flop and flip leaves the picture
// mirrored: "Bottom right" has both and gives false, "Left top" has flop alone and gives true.
bool ImgProcParts::mirrors(const QString& orientationName) {
  for (const auto& o : kOrientations)
    if (orientationName.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0) return o.flop != o.flip;
  return false;
}

namespace {
// The image's EXIF block as the JPEG carried it; empty when it has none.
Magick::Blob exifBlock(const Magick::Image& image) {
  try {
    return image.profile("EXIF");
  } catch (...) {
    Log(QStringLiteral("The EXIF block could not be read: ") + CaughtCause());
    return {};
  }
}

ExifOrientation::Entry orientationOf(const Magick::Blob& exif) {
  return ExifOrientation::Read(static_cast<const unsigned char*>(exif.data()), exif.length());
}
}  // namespace

QString ImageProcessing::GetImageOrientation(const GMImagePtr& image) {
  if (!image) return {};
  // The decoder's text for the entry is not enough: it renders 65535, "66"
  // or a rational 8 as text starting with a valid digit.
  return OrientationName(orientationOf(exifBlock(*image)).value);
}

QString ImageProcessing::OrientationName(int exif) {
  for (const auto& o : kOrientations)
    if (exif == o.exif) return QString::fromLatin1(o.name);
  return {};
}

// Turns the image object in place, so other holders of the same pointer see the change. An empty
// name succeeds at once, even without an image.
bool ImageProcessing::Erect(const QString& orientationName, GMImagePtr& image) {
  if (orientationName.isEmpty()) return true;
  try {
    if (!image) throw std::runtime_error("no image");
    for (const auto& o : kOrientations) {
      if (orientationName.compare(QLatin1String(o.name), Qt::CaseInsensitive) != 0) continue;
      if (o.rotate) image->rotate(90.0);
      if (o.flop) image->flop();
      if (o.flip) image->flip();
      break;
    }
    image->attribute("EXIF:Orientation", "1");
    // The block itself says upright too, so that the image is never turned twice.
    const Magick::Blob exif = exifBlock(*image);
    const ExifOrientation::Entry e = orientationOf(exif);
    if (e.value > 1) {
      // The block is patched in a copy at its old length, so offsets inside it stay valid. The
      // value is two bytes: 1 is 00 01 in big-endian order and 01 00 in little-endian.
      QByteArray bytes(static_cast<const char*>(exif.data()), qsizetype(exif.length()));
      bytes[qsizetype(e.valueOffset)] = char(e.bigEndian ? 0 : 1);
      bytes[qsizetype(e.valueOffset + 1)] = char(e.bigEndian ? 1 : 0);
      image->profile("EXIF", Magick::Blob(bytes.constData(), size_t(bytes.size())));
    }
    return true;
  } catch (...) {
    Log(QStringLiteral("Turning the image ") + orientationName + QStringLiteral(" failed: ") + CaughtCause());
    // The caller is left with no image rather than one that may be half turned.
    image.reset();
    return false;
  }
}

QImage ImageProcessing::ErectPic(const QString& orientationName, const QImage& pic) {
  QImage out = pic;
  for (const auto& o : kOrientations) {
    if (out.isNull() || orientationName.compare(QLatin1String(o.name), Qt::CaseInsensitive) != 0) continue;
    // As Erect: a quarter turn clockwise, then the mirrors.
    if (o.rotate) out = out.transformed(QTransform().rotate(90));
    if (o.flop || o.flip) out = out.mirrored(o.flop, o.flip);
    break;
  }
  if (out.isNull()) mErrorMsg = ImgProcWords::ERR_TMP_IMG_CREATE();
  return out;
}

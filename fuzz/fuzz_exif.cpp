// Fuzz target: the EXIF orientation reader, alone and through the image
// service (the block as an image's EXIF profile, read, turned upright, read
// again: once upright an image is never turned twice).

#include "imaging/exiforientation.h"
#include "imaging/imageprocessing.h"

#include <Magick++.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ImageProcessing::InitializeOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExifOrientation::Entry e = ExifOrientation::Read(data, size);
  if (e.value < 0 || e.value > 8) std::abort();
  if (e.value != 0 && e.valueOffset + 2 > size) std::abort();

  static ImageProcessing service;
  try {
    auto image = std::make_shared<Magick::Image>(Magick::Geometry(6, 4), Magick::Color("white"));
    image->profile("EXIF", Magick::Blob(data, size));
    const QString name = service.GetImageOrientation(image);
    if ((e.value == 0) != name.isEmpty()) std::abort();
    if (!service.Erect(name, image)) return 0;
    const QString after = service.GetImageOrientation(image);
    if (!name.isEmpty() && after != QStringLiteral("Top left")) std::abort();
    const bool swapped = e.value >= 5;
    if (image->columns() != (swapped ? 4u : 6u)) std::abort();
  } catch (const Magick::Exception&) {
    // The decoder refusing the profile is its own business.
  }
  return 0;
}

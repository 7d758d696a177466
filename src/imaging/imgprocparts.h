#pragma once
// What the files of the image service share: GraphicsMagick steps used by
// decoding and scaling alike, the file-name check the loads and the closer
// reads make, which orientations mirror a picture, and the words for what a
// step that threw met.

#include "base/caughtcause.h"

#include <Magick++.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ImgProcParts {

// A name that stands for one entry of the folder.
bool isEntryName(const QByteArray& name);

inline Magick::Geometry exactGeometry(int32_t w, int32_t h) {
  Magick::Geometry g(unsigned(w), unsigned(h), 0, 0, false, false);
  g.aspect(true);  // the callers keep the aspect ratio; the size is meant exactly
  return g;
}

// A warning (such as stray bytes before a marker, common in camera files)
// still leaves a usable image. A file that ends before its picture does (an
// interrupted copy) is damaged, though: it would be sorted half grey.
template <typename Step>
void tolerateWarnings(Step&& step) {
  try {
    step();
  } catch (const Magick::Warning& w) {
    if (std::strstr(w.what(), "Premature end of JPEG file")) throw;
  }
}

// The whole of img as a 32-bit picture; null when none could be made.
QImage toPicture(const Magick::Image& img);

// Orientations that mirror the picture: a mirrored QR symbol does not read.
bool mirrors(const QString& orientationName);

// An 8-bit grey picture of width x height pixels packed row after row.
QImage greyPicture(const std::vector<uint8_t>& packed, int width, int height);

// grey (8-bit) with its light lines up to 2 * radius pixels wide closed
// over dark ink, as a picture of its own (null for a null grey).
QImage withoutLightLines(const QImage& grey, int radius);

}  // namespace ImgProcParts

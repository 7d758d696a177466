#pragma once
// Reads the orientation entry of an EXIF block ourselves rather than trusting
// a decoder's text rendering of it: only a single SHORT holding 1..8 turns an
// image. Anything else (65535, the text "66", a rational 8, a truncated or
// malformed block) means "upright as stored".

#include <cstddef>
#include <cstdint>

namespace ExifOrientation {

struct Entry {
  int value = 0;          // 1..8; 0 when there is no valid orientation
  size_t valueOffset = 0;  // where its two bytes lie in the block (when value != 0)
  bool bigEndian = false;
};

// data is an EXIF block: the APP1 payload ("Exif\0\0" then a TIFF header) or
// the TIFF header alone. Never reads outside data[0, size).
Entry Read(const unsigned char* data, size_t size);

}  // namespace ExifOrientation

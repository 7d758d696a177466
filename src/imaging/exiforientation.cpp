/*
 * Walks the first directory of a TIFF structure to its first orientation entry. Read settles where
 * the header starts, then the byte order, then the directory, and returns an empty Entry at the
 * first thing that doesn't fit. Each offset is checked against the block's size before it is read.
 */
#include "imaging/exiforientation.h"

#include <cstring>

namespace ExifOrientation {

namespace {
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kEntrySize = 12;
}  // namespace

Entry Read(const unsigned char* data, size_t size) {
  Entry none;
  if (!data) return none;
  size_t base = 0;  // where the TIFF header starts
  if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) base = 6;
  if (size < base + 8) return none;
  const unsigned char* tiff = data + base;
  const size_t len = size - base;
  bool big = false;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    big = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    big = true;
  else
    return none;
  // Neither this nor u32 checks bounds; the tests around each call do.
  auto u16 = [&](size_t at) -> uint16_t {
    return big ? uint16_t(tiff[at] << 8 | tiff[at + 1]) : uint16_t(tiff[at + 1] << 8 | tiff[at]);
  };
  auto u32 = [&](size_t at) -> uint32_t {
    return big ? uint32_t(tiff[at]) << 24 | uint32_t(tiff[at + 1]) << 16 | uint32_t(tiff[at + 2]) << 8 | tiff[at + 3]
               : uint32_t(tiff[at + 3]) << 24 | uint32_t(tiff[at + 2]) << 16 | uint32_t(tiff[at + 1]) << 8 | tiff[at];
  };
  if (u16(2) != 42) return none;
  const uint32_t ifd = u32(4);
  // An offset below 8 would point into the header. ifd > len is tested first, so len - ifd can't
  // wrap around.
  if (ifd < 8 || ifd > len || len - ifd < 2) return none;
  const size_t count = u16(ifd);
  const size_t first = size_t(ifd) + 2;
  // Entries beyond the block's end are not there; those inside still count.
  const size_t present = (len - first) / kEntrySize;
  // With len 40 and ifd 8, first is 10 and two entries fit, so a count of 5 still reads two.
  for (size_t i = 0; i < count && i < present; ++i) {
    const size_t at = first + i * kEntrySize;
    if (u16(at) != kOrientationTag) continue;
    // The first orientation entry decides; a wrong type or count is no orientation.
    if (u16(at + 2) != kShortType || u32(at + 4) != 1) return none;
    // A single SHORT fills the first two bytes of the four-byte value field.
    const int value = u16(at + 8);
    if (value < 1 || value > 8) return none;
    Entry e;
    e.value = value;
    // Counted from the start of data, prefix included: for the first entry with ifd 8 after
    // "Exif", 6 + 10 + 8 = 24.
    e.valueOffset = base + at + 8;
    e.bigEndian = big;
    return e;
  }
  return none;
}

}  // namespace ExifOrientation

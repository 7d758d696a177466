#pragma once
// Reads one region of a JPEG file at full resolution, as luminance, without
// decoding the whole picture: the rows above the region are only unpacked,
// the rows below not read at all, and only the columns of the region are
// turned into pixels. For looking closely at a small part of a large shot.

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace JpegRegion {

// A JPEG file as read into memory once, for the reads of one picture: the
// parts they decode need no read of the file and no look at its header of
// their own.
struct File {
  QByteArray path;
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;  // bytes read
  QSize stored;            // the pixel size as stored (before any EXIF turn)
  bool luminance = false;  // a Y (or grey) channel to read parts of
};

// The file at path; null where it cannot be read or is no JPEG within the
// decoding limits.
std::shared_ptr<const File> Open(const QByteArray& path);

// The file's pixel size as stored (before any EXIF turn); empty when the
// file is no JPEG that can be read.
QSize StoredSize(const QByteArray& path);

// The region (in the stored picture's pixels, clipped to it) as an 8-bit
// grey picture at scale 1; null when the file cannot be read, is larger than
// the decoding limits, or the region lies outside the picture. offset gets
// the region's top left corner as read (the columns read may start a few
// pixels left of the region asked for).
QImage Grey(const QByteArray& path, QRect region, QPoint* offset = nullptr);
QImage Grey(const File& file, QRect region, QPoint* offset = nullptr);

// Several regions as Grey gives each, decoded in one pass over the file:
// the rows above the lowest are unpacked once for all of them. offsets (if
// given) gets each region's top left corner as read.
std::vector<QImage> Greys(const File& file, const std::vector<QRect>& regions, std::vector<QPoint>* offsets = nullptr);

// The whole picture as the image service's decoder gives it for the size
// wanted of the stored one (larger: the stored size), down to the same
// pixels: at the DCT scale that decoder picks, never below that size, 32-bit
// RGB. orientation gets the EXIF orientation entry's value (0: none). Null, for the image
// service to read, where the file is anything but a plain 8-bit JPEG in grey,
// YCbCr or RGB with at most one EXIF block, and where the decoder had any
// complaint: a load spends most of its time decoding, and the service's own
// pixel format costs a tenth more.
QImage Whole(const QByteArray& path, const std::function<QSize(QSize stored)>& wanted, int& orientation);
QImage Whole(const File& file, const std::function<QSize(QSize stored)>& wanted, int& orientation);

}  // namespace JpegRegion

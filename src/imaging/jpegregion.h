#pragma once
// Reads one region of a JPEG file at full resolution, as luminance, without
// decoding the whole picture: the rows above the region are only unpacked,
// the rows below not read at all, and only the columns of the region are
// turned into pixels. For looking closely at a small part of a large shot.

#include <QByteArray>
#include <QImage>
#include <QRect>

namespace JpegRegion {

// The file's pixel size as stored (before any EXIF turn); empty when the
// file is no JPEG that can be read.
QSize StoredSize(const QByteArray& path);

// The region (in the stored picture's pixels, clipped to it) as an 8-bit
// grey picture at scale 1; null when the file cannot be read, is larger than
// the decoding limits, or the region lies outside the picture. offset gets
// the region's top left corner as read (the columns read may start a few
// pixels left of the region asked for).
QImage Grey(const QByteArray& path, QRect region, QPoint* offset = nullptr);

}  // namespace JpegRegion

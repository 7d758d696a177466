#include "imaging/imageprocessing.h"

#include "base/filenames.h"
#include "imaging/imgprocparts.h"
#include "imaging/jpegregion.h"
#include "imaging/qrreader.h"
#include "imaging/qrspots.h"

#include <fcntl.h>
#include <unistd.h>

using namespace ImgProcParts;

namespace {
// The stored width of the JPEG file at path from its frame header, read
// from the file's first bytes only; 0 when it cannot be told. Every picture
// without a code asks.
int StoredWidth(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;
  unsigned char b[65536];
  const ssize_t n = ::read(fd, b, sizeof b);
  ::close(fd);
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return 0;
  for (ssize_t i = 2; i + 9 < n;) {
    if (b[i] != 0xFF) return 0;
    const int marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const int length = (b[i + 2] << 8) | b[i + 3];
    // Start of frame (baseline, extended, progressive, lossless and the
    // arithmetic ones), not the Huffman, arithmetic-conditioning or JPG markers.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return (b[i + 7] << 8) | b[i + 8];
    if (length < 2) return 0;
    i += 2 + length;
  }
  return 0;
}
}  // namespace

QString ImageProcessing::RecognizeSmall(const QImage& larger, const QString& orientationName,
                                        const QByteArray& folder, const QByteArray& name, bool& symbolSeen) {
  symbolSeen = false;
  try {
    if (folder.isEmpty() || !isEntryName(name) || larger.isNull()) return {};
    if (larger.format() != QImage::Format_RGB32 && larger.format() != QImage::Format_ARGB32) return {};
    // Where the larger picture has a quarter of the file's pixels each way
    // or more, symbols of six file pixels a module have a pixel and a half
    // there, where its finder search mostly finds their finders; an eighth
    // leaves them under one. A spot costs the decoding of the file's rows
    // down to it, and print on light paper makes spots too: only the
    // pictures that need it are searched.
    constexpr double kSearchedScale = 6;
    const QByteArray path = FileNames::Join(folder, name);
    const double scale = double(StoredWidth(path)) / larger.width();
    if (scale < kSearchedScale) return {};
    const std::vector<unsigned char>& grey = GreyOf(larger);
    if (grey.empty()) return {};
    // Two parts at most: decoding one costs up to a whole file's entropy
    // decoding.
    constexpr int kMostSpots = 2;
    const QrSymbols::Grey view{grey.data(), larger.width(), larger.height(), larger.width()};
    const std::vector<QrSpots::Spot> spots = QrSpots::Find(view, scale, kMostSpots);
    for (const QrSpots::Spot& s : spots) {
      // A spot that holds two of the finders the closer reads looked at
      // was looked at there.
      int seen = 0;
      if (mReader->findersFound)
        for (const QrSymbols::Finder& f : mReader->finders)
          if (f.hits >= 2 && s.box.contains(f.x, f.y)) ++seen;
      if (seen >= 2) continue;
      const QRectF box(s.box.topLeft() * scale, s.box.size() * scale);
      const QImage part = JpegRegion::Grey(path, box.toAlignedRect());
      bool seenHere = false;
      if (QString text = ReadSpot(part, orientationName, seenHere); !text.isEmpty()) return text;
      symbolSeen = symbolSeen || seenHere;
    }
  } catch (...) {
    // As a picture without a readable code.
  }
  return {};
}

#include "imaging/imageprocessing.h"

#include "base/filenames.h"
#include "imaging/imgprocparts.h"
#include "imaging/jpegregion.h"
#include "imaging/qrreader.h"
#include "imaging/qrspots.h"

using namespace ImgProcParts;

QString ImageProcessing::RecognizeSmall(const QImage& larger, const QString& orientationName,
                                        const QByteArray& folder, const QByteArray& name, bool& symbolSeen) {
  symbolSeen = false;
  try {
    if (folder.isEmpty() || !isEntryName(name) || larger.isNull()) return {};
    if (larger.format() != QImage::Format_RGB32 && larger.format() != QImage::Format_ARGB32) return {};
    const std::vector<unsigned char>& grey = GreyOf(larger);
    if (grey.empty()) return {};
    // Two parts at most: decoding one costs about as much as a tenth of the
    // file, and clutter makes spots too.
    constexpr int kMostSpots = 2;
    const QrSymbols::Grey view{grey.data(), larger.width(), larger.height(), larger.width()};
    std::vector<QrSpots::Spot> spots = QrSpots::Find(view, 0, 2 * kMostSpots);
    if (spots.empty()) return {};
    const QByteArray path = FileNames::Join(folder, name);
    const QSize stored = JpegRegion::StoredSize(path);
    if (stored.isEmpty()) return {};
    const double scale = double(stored.width()) / larger.width();
    if (scale < 1.5) return {};  // the larger picture has the file's pixels: the finder search saw all
    spots = QrSpots::Find(view, scale, kMostSpots);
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

#include "imaging/imageprocessing.h"

#include "base/filenames.h"
#include "base/globals.h"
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
    // Where the larger picture has a quarter of the file's pixels each way
    // or fewer, symbols of six to nine file pixels a module have two or
    // less there, and a card turned far away under one the narrow way,
    // where its finder search misses them. A spot costs the decoding of the
    // file's rows down to it, and print on light paper makes spots too:
    // pictures the larger picture shows at half size or more are not
    // searched.
    constexpr double kSearchedScale = 4;
    const QByteArray path = FileNames::Join(folder, name);
    // The size the load read the file at; a file its own decoder did not
    // read (not a plain JPEG) is not searched.
    if (mLoadedStoredSize.isEmpty()) return {};
    const double scale = double(mLoadedStoredSize.width()) / larger.width();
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
      // A faded or banded print: its light lines closed, a few file pixels
      // wide, as the symbols a spot holds have six a module and more. Only
      // a read counts there: closing lines joins clutter's strokes into
      // shapes it never showed.
      if (!seenHere && !part.isNull()) {
        constexpr int kLineRadius = 2;
        bool closedSeen = false;
        if (QString text = ReadSpot(withoutLightLines(part, kLineRadius), orientationName, closedSeen); !text.isEmpty())
          return text;
      }
      symbolSeen = symbolSeen || seenHere;
    }
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The search for small symbols gave up on ") + QString::fromLocal8Bit(name) +
        QStringLiteral(": ") + CaughtCause());
  }
  return {};
}

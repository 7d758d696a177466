#include "imaging/imageprocessing.h"

#include "base/filenames.h"
#include "base/globals.h"
#include "imaging/imgprocparts.h"
#include "imaging/jpegregion.h"
#include "imaging/qrreader.h"
#include "imaging/qrspots.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace ImgProcParts;

namespace {
// grey (8-bit) reduced to a pixel for each k x k of its own, their mean.
QImage averaged(const QImage& grey, int k) {
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8 || grey.width() < k || grey.height() < k) return {};
  QImage out(grey.width() / k, grey.height() / k, QImage::Format_Grayscale8);
  std::vector<int> sum(size_t(out.width()));
  for (int y = 0; y < out.height(); ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    for (int dy = 0; dy < k; ++dy) {
      const uchar* in = grey.constScanLine(y * k + dy);
      for (int x = 0; x < out.width(); ++x)
        for (int dx = 0; dx < k; ++dx) sum[size_t(x)] += in[x * k + dx];
    }
    uchar* line = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x) line[x] = uchar((sum[size_t(x)] + k * k / 2) / (k * k));
  }
  return out;
}
// grey (8-bit), each pixel the mean of the nine about it (the edge pixels
// standing in for what lies beyond).
QImage smoothed(const QImage& grey) {
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return {};
  const int w = grey.width(), h = grey.height();
  QImage out(grey.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    const uchar* rows[3] = {grey.constScanLine(std::max(0, y - 1)), grey.constScanLine(y),
                            grey.constScanLine(std::min(h - 1, y + 1))};
    uchar* line = out.scanLine(y);
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (const uchar* r : rows) sum += r[std::max(0, x - 1)] + r[x] + r[std::min(w - 1, x + 1)];
      line[x] = uchar((sum + 4) / 9);
    }
  }
  return out;
}

// grey with its levels stretched over the whole range, where its darkest
// and lightest (but for a few pixels each) lie close together, as a card's
// in shadow do; null where they do not.
QImage stretchedIfDim(const QImage& grey) {
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return {};
  std::array<int, 256> count{};
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) ++count[line[x]];
  }
  const int64_t total = int64_t(grey.width()) * grey.height(), few = total / 100;
  int low = 0, high = 255;
  for (int64_t seen = 0; low < 255 && (seen += count[size_t(low)]) <= few;) ++low;
  for (int64_t seen = 0; high > 0 && (seen += count[size_t(high)]) <= few;) --high;
  // A card in good light spans a hundred levels and more.
  constexpr int kDim = 64;
  if (high - low >= kDim || high <= low) return {};
  QImage out(grey.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* in = grey.constScanLine(y);
    uchar* line = out.scanLine(y);
    for (int x = 0; x < grey.width(); ++x) line[x] = uchar(std::clamp((in[x] - low) * 255 / (high - low), 0, 255));
  }
  return out;
}
}  // namespace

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
    // The file the load read with its own decoder; a file it did not read
    // (not a plain JPEG) is not searched.
    const std::shared_ptr<const JpegRegion::File> file = mLoadedFile;
    if (!file || file->path != FileNames::Join(folder, name)) return {};
    const double scale = double(file->stored.width()) / larger.width();
    if (scale < kSearchedScale) return {};
    const std::vector<unsigned char>& grey = GreyOf(larger);
    if (grey.empty()) return {};
    // Two parts at most (a third where print or a grid took a place), and
    // one of a card turned far away: decoding them costs up to a whole
    // file's entropy decoding.
    constexpr int kMostSpots = 2;
    const QrSymbols::Grey view{grey.data(), larger.width(), larger.height(), larger.width()};
    // The spots' parts of the file in their order; boxes those decoded here.
    std::vector<QImage> parts;
    std::vector<QRect> boxes;
    std::vector<size_t> decodedAt;
    for (const QrSpots::Spot& s : QrSpots::Find(view, scale, kMostSpots)) {
      const QRect fileBox = QRectF(s.box.topLeft() * scale, s.box.size() * scale).toAlignedRect();
      // A spot the closer reads decoded the file's pixels of already is
      // searched in those. It may hold two finders they looked at: they did
      // so from the larger picture's finders, which a grainy symbol of a few
      // file pixels a module shows a pixel wide; searched afresh, as a spot
      // is, its own finders may stand out where those read nothing.
      const std::vector<Reader::FilePart>& read = mReader->file.parts;
      const auto before = std::find_if(read.begin(), read.end(), [&s](const Reader::FilePart& p) {
        return !p.grey.isNull() && p.box.contains(s.box);
      });
      if (before != read.end()) {
        parts.push_back(before->grey.copy(fileBox.translated(-before->origin).intersected(before->grey.rect())));
        continue;
      }
      decodedAt.push_back(parts.size());
      parts.emplace_back();
      boxes.push_back(fileBox);
    }
    // Most pictures hold no small symbol: the spots are decoded in one pass,
    // the file's rows above the lower one unpacked once.
    const std::vector<QImage> decoded = JpegRegion::Greys(*file, boxes);
    for (size_t i = 0; i < decoded.size() && i < decodedAt.size(); ++i) parts[decodedAt[i]] = decoded[i];
    for (const QImage& part : parts) {
      bool seenHere = false;
      // A card held up close and turned far away makes a spot as large as a
      // group shot's whole card: a dozen file pixels a module and more, the
      // narrow way too, where an inkjet's light lines and the paper's grain
      // break every finder into marks of their own. Its spot spans some
      // forty modules' worth (the symbol and its paper about it): reduced to
      // about eight pixels a module, it reads as the larger picture's
      // symbols do.
      constexpr int kSpotPerReduction = 320;
      const int reduction = std::max(part.width(), part.height()) / kSpotPerReduction;
      for (const int k : {1, reduction >= 2 ? reduction : 0}) {
        if (seenHere || k == 0) continue;
        const QImage at = k == 1 ? part : averaged(part, k);
        if (at.isNull()) continue;
        if (QString text = ReadSpot(at, orientationName, seenHere); !text.isEmpty()) return text;
        // A faded or banded print: its light lines closed, a few pixels
        // wide, as the symbols a spot holds have six a module and more; a
        // card turned far away has a third of that the narrow way, where
        // closing as wide lines fills its light modules as well. Only a
        // read counts there: closing lines joins clutter's strokes into
        // shapes it never showed.
        if (!seenHere)
          for (const int lineRadius : {2, 1}) {
            bool closedSeen = false;
            const QImage closed = withoutLightLines(at, lineRadius);
            if (QString text = ReadSpot(closed, orientationName, closedSeen); !text.isEmpty()) return text;
          }
      }
      // A card in the shadow before a bright window: its paper and ink a
      // few grey levels apart under the sensor's noise, which makes
      // finder-like marks by the hundred. Halved, the noise averages out;
      // stretched, the card shows as much contrast as one in good light.
      // Only a read counts there: stretched noise shows shapes of its own.
      if (!seenHere && !part.isNull()) {
        const QImage dim = stretchedIfDim(smoothed(averaged(part, 3)));
        bool dimSeen = false;
        if (!dim.isNull()) {
          if (QString text = ReadSpot(dim, orientationName, dimSeen); !text.isEmpty()) return text;
          if (QString text = ReadAround(ErectPic(orientationName, dim), 4); !text.isEmpty()) return text;
        }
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

#include "imaging/imageprocessing.h"

#include "base/filenames.h"
#include "base/globals.h"
#include "imaging/imgprocparts.h"
#include "imaging/imgprocwords.h"
#include "imaging/jpegregion.h"
#include "imaging/qrreader.h"
#include "imaging/qrsymbols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace ImgProcParts;

namespace {
// pic as 32-bit pixels the reader can take as they are (B, G, R, X in memory).
QImage rgb32(const QImage& pic) {
  if (pic.isNull()) return {};
  return pic.format() == QImage::Format_RGB32 || pic.format() == QImage::Format_ARGB32
             ? pic
             : pic.convertToFormat(QImage::Format_RGB32);
}

// How much lighter than a finder's dark middle the paper around it shows,
// on its lightest side: a card's finders stand on light paper at the
// symbol's edge, grain's finder-like marks on whatever the photo shows.
double PaperAround(const QImage& grey, const QrSymbols::Finder& f) {
  auto mean = [&](double cx, double cy, double half) {
    const int x0 = std::max(0, int(std::floor(cx - half))), x1 = std::min(grey.width() - 1, int(std::ceil(cx + half)));
    const int y0 = std::max(0, int(std::floor(cy - half))), y1 = std::min(grey.height() - 1, int(std::ceil(cy + half)));
    if (x1 < x0 || y1 < y0) return -1.0;
    double sum = 0;
    for (int y = y0; y <= y1; ++y) {
      const uchar* line = grey.constScanLine(y);
      for (int x = x0; x <= x1; ++x) sum += line[x];
    }
    return sum / double((x1 - x0 + 1) * (y1 - y0 + 1));
  };
  const double m = f.module, core = mean(f.x, f.y, std::max(0.5, m));
  double paper = -1;
  for (int k = 0; k < 8; ++k) {
    const double angle = k * M_PI / 4;
    paper = std::max(paper, mean(f.x + 5.5 * m * std::cos(angle), f.y + 5.5 * m * std::sin(angle), std::max(0.5, m)));
  }
  return paper - core;
}

ZXing::ImageView bgrxView(const QImage& rgb32Pic) {
  return ZXing::ImageView(rgb32Pic.constBits(), rgb32Pic.width(), rgb32Pic.height(), ZXing::ImageFormat::BGRX,
                          int(rgb32Pic.bytesPerLine()));
}
}  // namespace

QString ImageProcessing::Recognize(const QImage& source) {
  const QImage pic = rgb32(source);
  if (pic.isNull()) {
    mErrorMsg = ImgProcWords::ERR_BM_CREATE();
    return {};
  }
  try {
    ZXing::Result result = ZXing::ReadBarcode(bgrxView(pic), mReader->hints);
    if (result.isValid()) return QString::fromStdString(result.text());
    QString why;
    if (const ZXing::Error& e = result.error()) {
      static const char* const kinds[] = {"", "FormatError", "ChecksumError", "Unsupported"};
      why = QString::fromLatin1(kinds[int(e.type())]);
      if (!e.msg().empty()) why += QStringLiteral(" (") + QString::fromStdString(e.msg()) + QStringLiteral(")");
    } else {
      why = QStringLiteral("NotFound");
    }
    mErrorMsg = ImgProcWords::ERR_NO_QR_RECOGNITION() + DEOL() + why + QStringLiteral(".");
  } catch (...) {
    Log(QStringLiteral("The code read failed: ") + CaughtCause());
    mErrorMsg = ImgProcWords::ERR_NO_QR_RECOGNITION() + DEOL() + QStringLiteral(" (out of memory?)");
  }
  return {};
}

namespace {
// Rec. 601 luma of an RGB32 picture, one byte per pixel, into grey (empty
// for another format), whose memory serves picture after picture of a load:
// a fresh buffer the size of a larger picture costs its pages again each time.
void greyValues(const QImage& pic, std::vector<unsigned char>& grey) {
  if (pic.format() != QImage::Format_RGB32 && pic.format() != QImage::Format_ARGB32) {
    grey.clear();
    return;
  }
  const size_t width = size_t(pic.width());
  grey.resize(width * size_t(pic.height()));
  for (int y = 0; y < pic.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
    unsigned char* out = grey.data() + size_t(y) * width;
    for (size_t x = 0; x < width; ++x)
      out[x] = static_cast<unsigned char>((306 * qRed(line[x]) + 601 * qGreen(line[x]) + 117 * qBlue(line[x])) >> 10);
  }
}

QString readText(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  return result.isValid() ? QString::fromStdString(result.text()) : QString();
}
}  // namespace

QString ImageProcessing::RecognizeHarder(const QImage& source, const QImage& larger,
                                         const QString& orientationName) {
  try {
    if (!larger.isNull() && int64_t(larger.width()) * larger.height() > int64_t(source.width()) * source.height()) {
      // Small codes need the larger picture's pixels; its grey values are all
      // a reader looks at. A mirrored symbol does not read, a turned one does.
      const QImage pic = mirrors(orientationName) ? ErectPic(orientationName, larger) : larger;
      // Kept: the closer reads look at the same grey values again.
      const std::vector<unsigned char>& grey = GreyOf(pic);
      if (!grey.empty()) {
        const ZXing::ImageView view(grey.data(), pic.width(), pic.height(), ZXing::ImageFormat::Lum);
        return readText(view, mReader->harderHints);
      }
      return {};
    }
    if (const QImage pic = rgb32(source); !pic.isNull()) return readText(bgrxView(pic), mReader->harderHints);
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The harder code read failed: ") + CaughtCause());
  }
  return {};
}

namespace {
// A grey picture (one byte a pixel) as zxing sees it.
ZXing::ImageView lumView(const QImage& grey) {
  return ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                          int(grey.bytesPerLine()));
}

// zbar's reading of a grey picture. Its text only when every byte is
// printable ASCII: zbar guesses the character set of other bytes, and a
// guess could give a wrong code.
QString zbarText(zbar::zbar_image_scanner_t* scanner, const QImage& grey) {
  if (!scanner || grey.isNull()) return {};
  std::vector<unsigned char> bytes(size_t(grey.width()) * size_t(grey.height()));
  for (int y = 0; y < grey.height(); ++y)
    std::memcpy(bytes.data() + size_t(y) * size_t(grey.width()), grey.constScanLine(y), size_t(grey.width()));
  zbar::zbar_image_t* image = zbar::zbar_image_create();
  if (!image) return {};
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
  zbar::zbar_image_set_data(image, bytes.data(), bytes.size(), nullptr);
  QString text;
  if (zbar::zbar_scan_image(scanner, image) > 0) {
    for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image); s && text.isEmpty();
         s = zbar::zbar_symbol_next(s)) {
      if (zbar::zbar_symbol_get_type(s) != zbar::ZBAR_QRCODE) continue;
      const char* data = zbar::zbar_symbol_get_data(s);
      const unsigned length = zbar::zbar_symbol_get_data_length(s);
      bool printable = data && length > 0;
      for (unsigned i = 0; printable && i < length; ++i)
        printable = static_cast<unsigned char>(data[i]) >= 0x20 && static_cast<unsigned char>(data[i]) < 0x7F;
      if (printable) text = QString::fromLatin1(data, int(length));
    }
  }
  zbar::zbar_image_destroy(image);
  return text;
}

// Pixels a module below which tracing a symbol's grid on the larger
// picture is guesswork: the file's own pixels are fetched instead.
constexpr double kTraceableModule = 2.5;

// A picture for the decoders: the modules, dark 1 and light 0 (row by row),
// three pixels each with a quiet zone of four, and the finder patterns with
// their separators as every symbol has them, which the decoder looks for
// first.
QImage DrawModules(const std::vector<uint8_t>& modules, int n) {
  constexpr int kPixels = 3, kQuiet = 4;
  QImage pic((n + 2 * kQuiet) * kPixels, (n + 2 * kQuiet) * kPixels, QImage::Format_Grayscale8);
  if (pic.isNull()) return {};
  pic.fill(255);
  auto finder = [](int c, int r) {  // c, r within a finder's 7 x 7 (or its separator)
    const int ring = std::max(std::abs(c - 3), std::abs(r - 3));
    return ring != 2 && ring != 4;
  };
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column) {
      bool dark = modules[size_t(row) * size_t(n) + size_t(column)] != 0;
      if (column < 8 && row < 8) dark = finder(column, row);
      else if (column >= n - 8 && row < 8) dark = finder(column - (n - 7), row);
      else if (column < 8 && row >= n - 8) dark = finder(column, row - (n - 7));
      if (!dark) continue;
      for (int y = 0; y < kPixels; ++y)
        std::memset(pic.scanLine((row + kQuiet) * kPixels + y) + (column + kQuiet) * kPixels, 0, kPixels);
    }
  return pic;
}

// The symbol of frame f squared up: pixels a module, with its surroundings
// to a quiet zone of four modules.
QImage Squared(const QrSymbols::Grey& pic, const QrSymbols::Frame& f, int pixels) {
  const int side = (f.dimension + 8) * pixels;
  QImage out(side, side, QImage::Format_Grayscale8);
  if (out.isNull()) return {};
  for (int y = 0; y < side; ++y) {
    uchar* line = out.scanLine(y);
    for (int x = 0; x < side; ++x) {
      const QPointF p = f.Map((x + 0.5) / pixels - 4, (y + 0.5) / pixels - 4);
      line[x] = uchar(std::lround(QrSymbols::Level(pic, p.x(), p.y())));
    }
  }
  return out;
}

QrSymbols::Grey GreyView(const QImage& grey) {
  return {grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine())};
}

}  // namespace

QString ImageProcessing::ReadAround(const QImage& grey, double module) {
  if (grey.isNull()) return {};
  for (const ZXing::DecodeHints& hints : mReader->closeHints)
    if (QString text = readText(lumView(grey), hints); !text.isEmpty()) return text;
  if (QString text = zbarText(mReader->zbar, grey); !text.isEmpty()) return text;
  if (module < 4) {  // few pixels a module: the readers find the edges better on a smoothly enlarged copy
    const QImage twice = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (QString text = readText(lumView(twice), mReader->closeHints[0]); !text.isEmpty()) return text;
    if (QString text = zbarText(mReader->zbar, twice); !text.isEmpty()) return text;
  }
  return {};
}

// A symbol located on a grey picture (one byte a pixel).
struct ImageProcessing::Located {
  QImage grey;
  QrSymbols::Candidate c;
  QString orientationName;  // the picture's, to turn a crop upright when no grid can be traced
};

const std::vector<unsigned char>& ImageProcessing::GreyOf(const QImage& pic) {
  if (mReader->greyKey != pic.cacheKey() || mReader->grey.size() != size_t(pic.width()) * size_t(pic.height())) {
    greyValues(pic, mReader->grey);
    mReader->greyKey = pic.cacheKey();
    mReader->findersFound = false;
    mReader->file = {};
  }
  return mReader->grey;
}

bool ImageProcessing::MayHoldSymbol(const QImage& larger) {
  try {
    const QImage pic = rgb32(larger);
    const std::vector<unsigned char>& grey = GreyOf(pic);
    if (grey.empty()) return true;  // nothing to test with: the reads decide
    if (!mReader->findersFound) {
      mReader->finders =
          QrSymbols::FindFinders({grey.data(), pic.width(), pic.height(), pic.width()}, {}, &mReader->stretched);
      mReader->findersFound = true;
    }
    // A card turned far away shows stretched finders, which pair with
    // nothing, until three of them stand as its corners do.
    return QrSymbols::MayHoldSymbol(mReader->finders) ||
           !QrSymbols::SteepTriangles(mReader->finders, mReader->stretched, 1).empty();
  } catch (...) {
    // The reads decide, as where nothing could be tested.
    Log(QStringLiteral("The look for finder patterns failed: ") + CaughtCause());
    return true;
  }
}

QString ImageProcessing::ReadPlainly(const QrSymbols::Grey& pic, const QrSymbols::Frame& f) {
  const std::vector<double> levels = QrSymbols::SampleModules(pic, f);
  // Module by module, the softer the picture the more each module's
  // neighbours are taken back out of it.
  for (const double sharpen : {0.0, 0.8, 1.6}) {
    const QImage drawn = DrawModules(QrSymbols::Classify(levels, f.dimension, sharpen), f.dimension);
    if (QString text = readText(lumView(drawn), mReader->moduleHints); !text.isEmpty()) return text;
  }
  return ReadAround(Squared(pic, f, 6), 6);
}

namespace {
// Most data modules seen, and the lines beside the timing not alternating
// as well (a chessboard, stripes): a grid whose signs can tell anything.
bool Telling(const QrSymbols::Signs& s) { return !s.chequered && s.dataSeen * 3 >= s.dataModules; }
// Timing rows that mostly alternate, as they do on a symbol's grid even
// where paper bends a little; random modules about never.
bool TimingHolds(const QrSymbols::Signs& s) {
  const int timing = s.timingSeen[0] + s.timingSeen[1];
  const int wrong = s.timingWrong[0] + s.timingWrong[1];
  return timing >= 5 && 4 * wrong <= timing;
}
// Enough of a symbol's fixed parts to be worth the costly reads of a grid
// drawn to the modules again and again: timing that mostly alternates and a
// format copy near a format word. Finder-like marks around random modules
// pass this about once in twenty; a real card, bent, shaken or grainy,
// nearly always on one of its two grids.
bool Promising(const QrSymbols::Signs& s) {
  if (s.darkModule == 0 || !Telling(s) || !TimingHolds(s)) return false;
  return std::min(s.formatDistance[0], s.formatDistance[1]) <= 3;
}
// A short, deep wave (a module and more each way within a symbol's width)
// moves the halves of each column apart: only the grid that follows it by
// halves shows the timing, and there without a fault and a format copy
// without a bit error, while the dark module, beside the lower finder's
// corner, may read light where the wave leaves the grid between two
// modules. Clutter's finder-like marks showed all this in none of several
// hundred frames; it only opens the reads below, which mark nothing
// unless both format copies name one word and the dark module is dark.
bool WavePromising(const QrSymbols::Signs& s) {
  return Telling(s) && s.timingSeen[0] + s.timingSeen[1] >= 5 && s.timingWrong[0] + s.timingWrong[1] == 0 &&
         std::min(s.formatDistance[0], s.formatDistance[1]) == 0;
}
// Flat paper frames its finders closer than this (modules): clutter printed
// flat needs no grid that follows a bend.
constexpr double kFlatFit = 0.1;
// Worth the grid that follows a bend about one axis, where neither grid
// promises a symbol: a wave can take the timing rows from both, not the
// format copies, most of which lie beside the finders. Clutter passes this
// about once in three. A short wave, that bends the finders out of one
// frame (residual, in modules), takes a fourth bit of the nearer copy.
bool MayBeBent(const QrSymbols::Signs& s, double residual) {
  const int near = residual > kFlatFit ? 4 : 3;
  return Telling(s) && std::min(s.formatDistance[0], s.formatDistance[1]) <= near;
}
}  // namespace

QString ImageProcessing::ReadFramed(const Located& at, Framing& out) {
  out = Framing();
  const QrSymbols::Grey pic = GreyView(at.grey);
  const std::vector<QrSymbols::Frame> frames = QrSymbols::Frames(pic, at.c);
  if (frames.empty()) {
    // No grid to trace: the decoders look at the surroundings themselves.
    const QRect box = at.c.Bounds().toAlignedRect().intersected(at.grey.rect());
    if (box.width() < 21 || box.height() < 21) return {};
    return ReadAround(ErectPic(at.orientationName, at.grey.copy(box)), at.c.module);
  }
  constexpr double kLooseFit = 0.6;  // modules; a frame this far off reads nothing
  constexpr double kSymbolFit = 0.3;
  // Paper that does not lie flat bends the finders' squares out of one
  // projective frame: the grid that follows the modules reads it.
  constexpr double kBentFit = 1.5;
  // Each frame's two grids, the frame's own and the one that follows the
  // paper, and the signs of a symbol each shows: drawing the followed grid
  // costs, and every step below asks for it.
  struct Grids {
    std::optional<std::vector<QPointF>> own, followed, bent[2];
    std::optional<QrSymbols::Signs> ownSigns, followedSigns, bentSigns[2];
  };
  std::vector<Grids> grids(std::min<size_t>(frames.size(), 2));
  auto followed = [&](size_t i) -> const std::vector<QPointF>& {
    std::optional<std::vector<QPointF>>& g = grids[i].followed;
    if (!g) g = QrSymbols::FollowedCentres(pic, frames[i]);
    return *g;
  };
  auto own = [&](size_t i) -> const std::vector<QPointF>& {
    std::optional<std::vector<QPointF>>& g = grids[i].own;
    if (!g) g = QrSymbols::Centres(frames[i]);
    return *g;
  };
  // The grid whose columns move as paper bent about them moves them; by
  // halves, as a short wave moves each column's halves apart.
  auto bent = [&](size_t i, bool halves = false) -> const std::vector<QPointF>& {
    std::optional<std::vector<QPointF>>& g = grids[i].bent[halves];
    if (!g) g = QrSymbols::BentCentres(pic, frames[i], true, halves);
    return *g;
  };
  auto signs = [&](std::optional<QrSymbols::Signs>& s, const std::vector<QPointF>& centres, size_t i)
      -> const QrSymbols::Signs& {
    if (!s) s = QrSymbols::ReadSigns(pic, frames[i], centres);
    return *s;
  };
  auto ownSigns = [&](size_t i) -> const QrSymbols::Signs& { return signs(grids[i].ownSigns, own(i), i); };
  auto followedSigns = [&](size_t i) -> const QrSymbols::Signs& {
    return signs(grids[i].followedSigns, followed(i), i);
  };
  auto bentSigns = [&](size_t i, bool halves = false) -> const QrSymbols::Signs& {
    return signs(grids[i].bentSigns[halves], bent(i, halves), i);
  };
  auto mayBeBent = [&](size_t i) {
    return MayBeBent(ownSigns(i), frames[i].residual) || MayBeBent(followedSigns(i), frames[i].residual);
  };
  // A grid drawn to the modules (to make them read clearly, the timing
  // alternate) proves a symbol only by what it was not drawn to: both
  // format copies on one word, and the dark module dark.
  auto drawnShows = [](const QrSymbols::Signs& s) {
    return QrSymbols::ShowsSymbol(s) && s.darkModule == 1 && QrSymbols::SameFormatWord(s);
  };
  // Whether the finders framed the symbol well, and what its fixed parts
  // show on that frame (asked once: clutter asks twice).
  const bool framedWell = frames.front().residual <= kSymbolFit && frames.front().untraced == 0;
  std::optional<QrSymbols::Evidence> evidence;
  auto inspected = [&]() -> const QrSymbols::Evidence& {
    if (!evidence) evidence = QrSymbols::Inspect(pic, frames.front());
    return *evidence;
  };
  // Nothing hidden, and both format copies seen whole, naming two words.
  auto twoWordsInSight = [&] {
    const QrSymbols::Evidence& e = inspected();
    return e.hidden == 0 && e.formatSeen == 2 && !e.formatAgrees;
  };
  // Clutter of three finder-like marks around random modules, well framed,
  // whose fixed parts plainly show it is no symbol: no decoder need look.
  // Paper that does not lie flat shows its format copies only to a grid
  // that follows it, and its timing rows mostly even to the frame's own;
  // a small card on paper that waves, under grain, only to the grid that
  // follows the wave. (Flat paper frames its finders closer than a wave
  // lets them be framed: clutter printed flat is spared that grid.)
  if (framedWell && twoWordsInSight() &&
      (!TimingHolds(ownSigns(0)) || !QrSymbols::ShowsSymbol(followedSigns(0))) &&
      !(frames.front().residual > kFlatFit && mayBeBent(0) && Promising(bentSigns(0)))) {
    out.framed = out.noSymbol = true;
    return {};
  }
  for (size_t i = 0; i < grids.size() && frames[i].residual <= kBentFit; ++i) {
    const QrSymbols::Frame& f = frames[i];
    // A symbol placed from one finder has two under a streak, which only
    // the reads that take its modules as unknown get past.
    if (f.residual <= kLooseFit && !at.c.fromOne) {
      if (QString text = ReadPlainly(pic, f); !text.isEmpty()) return text;
    }
    // Grain: every pixel of a module's middle counts; paper that does not
    // lie flat: the grid follows the modules where the picture shows them.
    // Modules under a glossy spot are taken as unknown, not guessed.
    // A symbol placed from one finder lies flat in a sleeve: its own grid only.
    for (const bool follow : {false, true}) {
      if (follow && at.c.fromOne) break;
      const std::vector<double> around = QrSymbols::SampleAround(pic, f, follow ? followed(i) : own(i));
      const std::vector<uint8_t> unknown = QrSymbols::HiddenModules(pic, f, around);
      const std::vector<double> seen = QrSymbols::WithoutHidden(around, unknown, f.dimension);
      for (const double sharpen : {0.0, 0.8, 1.6}) {
        const std::vector<uint8_t> modules = QrSymbols::Classify(seen, f.dimension, sharpen);
        if (!at.c.fromOne) {
          if (QString text = readText(lumView(DrawModules(modules, f.dimension)), mReader->moduleHints); !text.isEmpty())
            return text;
        }
        if (QString text = QrSymbols::DecodeModules(modules, unknown, f.dimension); !text.isEmpty()) return text;
      }
    }
  }
  // Paper bent further than the followed grid catches, shake and heavy
  // grain. The grid starts where the paper's bend about one axis puts each
  // column (then each row) as a whole, or where the followed grid or the
  // frame's own puts the modules, and is drawn to the modules again and
  // again: column by column and row by row, then point by point to the
  // modules as read so far. Each module is taken apart from its neighbours along the rows or
  // the columns too (a smear runs one way), and the least certain codewords
  // are taken as unknown before any is guessed. Only where the symbol's own
  // parts promise one: clutter would pay for it on every photo.
  // Not for a symbol placed from one finder: beside a photo's finder-like
  // marks, rows alternate as timing rows do by the dozen, and these reads
  // cost tens of milliseconds a frame; a card in a sleeve lies flat.
  bool drawnSeen = false;
  for (size_t i = 0; !at.c.fromOne && i < grids.size() && frames[i].residual <= kBentFit; ++i) {
    const QrSymbols::Frame& f = frames[i];
    if (!Promising(ownSigns(i)) && !Promising(followedSigns(i)) &&
        !(mayBeBent(i) && (Promising(bentSigns(i)) || WavePromising(bentSigns(i, true)))))
      continue;
    // Paper bends about its columns more often than anything else moves the
    // modules, and most such cards read at the first round from there.
    enum Start { kBentColumns, kFollowed, kOwn, kBentRows, kBentColumnsByHalves, kBentRowsByHalves, kStarts };
    for (int start = kBentColumns; start < kStarts; ++start) {
      std::vector<QPointF> centres =
          start == kFollowed       ? followed(i)
          : start == kOwn          ? own(i)
          : start == kBentColumns  ? bent(i)
          : start == kBentColumnsByHalves ? bent(i, true)
                                   : QrSymbols::BentCentres(pic, f, false, start >= kBentColumnsByHalves);
      constexpr int kRounds = 5;
      for (int round = 0; round < kRounds; ++round) {
        const std::vector<double> around = QrSymbols::SampleAround(pic, f, centres);
        const std::vector<uint8_t> unknown = QrSymbols::HiddenModules(pic, f, around);
        const std::vector<double> seen = QrSymbols::WithoutHidden(around, unknown, f.dimension);
        std::vector<uint8_t> guide;
        for (const auto& [across, down] : {std::pair{0.8, 0.8}, std::pair{0.0, 0.0}, std::pair{1.6, 1.6},
                                           std::pair{1.6, 0.0}, std::pair{0.0, 1.6}}) {
          std::vector<double> certainty;
          const std::vector<uint8_t> modules = QrSymbols::Classify(seen, f.dimension, across, down, &certainty);
          if (QString text = QrSymbols::DecodeModules(modules, unknown, f.dimension, &certainty); !text.isEmpty())
            return text;
          if (guide.empty()) guide = modules;
        }
        if (round + 1 == kRounds) break;
        centres = round % 2 == 0
                      ? QrSymbols::StripCentres(pic, f, QrSymbols::StripCentres(pic, f, centres, true), false)
                      : QrSymbols::TrackedCentres(pic, f, centres, guide);
      }
      // The grid drawn to the modules shows the symbol's parts where grain
      // and a wave hid them from the first two.
      drawnSeen = drawnSeen || drawnShows(QrSymbols::ReadSigns(pic, f, centres));
    }
  }
  // A QR symbol: its finders framed it well, and its fixed parts show one
  // wherever they can be seen.
  out.framed = framedWell;
  out.seen = out.framed && QrSymbols::IsQrSymbol(inspected());
  // A finder placed where the other two say, not traced, is no sign alone:
  // clutter of two finder-like marks beside flat paper shows as much of a
  // symbol's fixed parts as a card under glare.
  if (at.c.washed >= 0 || at.c.fromOne) out.seen = false;
  out.seen = out.seen || drawnSeen;
  // Bent paper, grain, a finder washed pale: the symbol's own parts, on the
  // frame's grid or on one that follows the paper, must agree on a symbol,
  // each part where it can be seen (timing, a format word, the dark module,
  // data about half dark). Clutter shows them together about never.
  // Not so where the paper lies flat, its three finders framed it closely,
  // nothing lies under glare and both format copies show whole, naming two
  // words: a symbol that plain would have been read. Printed clutter's
  // timing and one copy that happens to be a format word are its own.
  const bool plainlyNone = framedWell && frames.front().residual <= kFlatFit && at.c.washed < 0 && twoWordsInSight();
  // Copies that contradict each other are no sign of a symbol seen. (What
  // is plainly no symbol, above, asks less: no read is spared for them.)
  auto shows = [](const QrSymbols::Signs& s) { return QrSymbols::ShowsSymbol(s) && !QrSymbols::CopiesContradict(s); };
  for (size_t i = 0; !out.seen && !plainlyNone && i < grids.size() && frames[i].residual <= kBentFit; ++i) {
    out.seen = shows(ownSigns(i)) ||
               (!at.c.fromOne && (shows(followedSigns(i)) || (mayBeBent(i) && drawnShows(bentSigns(i)))));
    if (at.c.washed >= 0 && at.c.paleSeen)
      out.seen = out.seen || QrSymbols::ShowsWashedSymbol(ownSigns(i)) || QrSymbols::ShowsWashedSymbol(followedSigns(i));
  }
  return {};
}

// What the closer reads of one picture share: its grey values and finders,
// the file's own pixels of a few of its parts, and which finders framed a
// symbol already.
struct ImageProcessing::Closer {
  QImage whole;  // the larger picture's grey values (as stored)
  const std::vector<QrSymbols::Finder>& finders;
  QString orientationName;
  bool mirrored = false;
  QByteArray folder, name;
  // Finders that framed a symbol belong to it and to no other.
  std::vector<bool> claimed;
  // The file's pixels a pixel of the larger picture; 0 until asked.
  double scale = 0;
  // Parts read from the file: where (in the larger picture), their grey
  // values, the top left corner of them in the file's pixels, and whether
  // they were read about a pair of finders (a symbol's part is cut to its
  // bounds, too close for a pair's search).
  struct Region {
    QRectF box;
    QImage grey;
    QPoint origin;
    bool aboutPair = false;
  };
  std::vector<Region> regions;
  // Where the larger picture's light lines were closed (a banded print),
  // the pixels of the larger picture whose lines the file's parts get
  // closed as well; 0: none.
  int lineRadius = 0;
  // A card turned far away is looked for last, where clutter's triangles
  // and pairs may have taken every part: one more is kept for it. The
  // parts read before it was looked for; -1: not yet.
  int steepFrom = -1;
  // The file as this picture's reads met it so far, shared by its closers
  // (null: none); a part taken from it costs no decoding and counts
  // against no closer's share.
  Reader::FileParts* shared = nullptr;
  int decoded = 0;  // the parts this closer decoded itself
  // The most triangles and pairs read (-1: as many as there are; pairs
  // never more than ReadPairs keeps of each kind).
  int mostTriangles = -1, mostPairs = -1;
  // The service whose load may hold the file already.
  ImageProcessing* service = nullptr;
  // The picture is a card turned far away made face on already: its
  // stretched finders are clutter's, not to be stretched back again.
  bool faceOn = false;

  // Decoding parts of the file costs: clutter gets only a few. The last is
  // kept for a pair of finders: grain makes many finder-like marks, whose
  // triangles would take every part before the card's two finders get one.
  static constexpr int kMostRegions = 4;

  // The picture's file, read once for all its closers (null: none to
  // read, as for a part of the file read for a spot); scale follows from it.
  const JpegRegion::File* File() {
    if (!shared || !service) return nullptr;
    if (!shared->asked && !folder.isEmpty() && isEntryName(name)) {
      shared->asked = true;
      shared->file = service->FileAt(FileNames::Join(folder, name));
    }
    if (shared->file) scale = double(shared->file->stored.width()) / whole.width();
    return shared->file.get();
  }
  // Whether the file shows more pixels than the picture looked at: where
  // it does not, nothing finer than the picture can be read.
  bool Finer() { return File() && scale >= 1.2; }
  // The file's own pixels of box (in the larger picture), at gets the
  // region's top left corner in them; null when the file has no more
  // pixels than the larger picture, or enough parts were read.
  QImage FileRegion(const QRectF& box, QPoint& at, bool aboutPair = false) {
    // Clutter's finder-like marks make triangles by the handful about one
    // place: a part read for one serves those that lie within it, and is
    // read with a margin for them.
    if (!aboutPair)
      for (const Region& r : regions)
        if (!r.grey.isNull() && r.box.contains(box)) {
          at = r.origin;
          return r.grey;
        }
    if (shared)
      for (const Reader::FilePart& p : shared->parts)
        if (!p.grey.isNull() && p.box.contains(box)) {
          at = p.origin;
          File();  // read already: its scale only
          QImage grey = lineRadius > 0 ? withoutLightLines(p.grey, int(std::lround(lineRadius * scale))) : p.grey;
          regions.push_back({p.box, grey, p.origin, p.aboutPair});
          return grey;
        }
    const int most = aboutPair ? kMostRegions : kMostRegions - 1;
    const bool steepsOwn = steepFrom >= 0 && decoded == steepFrom;
    if ((decoded >= most && !steepsOwn) || !Finer()) return {};
    const JpegRegion::File* file = File();
    const QRectF read = aboutPair ? box : box.adjusted(-box.width() / 4, -box.height() / 4, box.width() / 4, box.height() / 4);
    QImage grey = JpegRegion::Grey(*file, QRectF(read.topLeft() * scale, read.size() * scale).toAlignedRect(), &at);
    ++decoded;
    if (shared && !grey.isNull()) shared->parts.push_back({read, grey, at, aboutPair});
    if (lineRadius > 0 && !grey.isNull()) grey = withoutLightLines(grey, int(std::lround(lineRadius * scale)));
    regions.push_back({read, grey, at, aboutPair});
    return grey;
  }
  // A finder of the larger picture in the file's pixels from origin on.
  QrSymbols::Finder InFile(QrSymbols::Finder f, QPoint origin) const {
    f.x = f.x * scale - origin.x();
    f.y = f.y * scale - origin.y();
    f.module *= scale;
    return f;
  }
  // A part already read about a pair that holds both points, or null.
  const Region* PairRegionHolding(QPointF a, QPointF b) const {
    for (const Region& r : regions)
      if (r.aboutPair && !r.grey.isNull() && r.box.contains(a) && r.box.contains(b)) return &r;
    return nullptr;
  }
  bool Free(const QrSymbols::Candidate& c) const {
    return !claimed[size_t(c.finders[0])] && !claimed[size_t(c.finders[1])] && !claimed[size_t(c.finders[2])];
  }
  // A mirrored picture shows the symbol mirrored: its reading order is the other way round.
  QrSymbols::Candidate InReadingOrder(QrSymbols::Candidate c) const {
    if (mirrored) {
      std::swap(c.topRight, c.bottomLeft);
      if (c.washed > 0) c.washed = 3 - c.washed;
    }
    return c;
  }
};

ImageProcessing::Closer ImageProcessing::CloserOfLarger(const QImage& pic, const QString& orientationName,
                                                        const QByteArray& folder, const QByteArray& name) {
  const std::vector<unsigned char>& grey = mReader->grey;
  Closer at{QImage(grey.data(), pic.width(), pic.height(), pic.width(), QImage::Format_Grayscale8),
            mReader->finders, orientationName, mirrors(orientationName), folder, name, {}, 0, {}};
  at.claimed.assign(at.finders.size(), false);
  at.shared = &mReader->file;
  at.service = this;
  return at;
}

QString ImageProcessing::RecognizeCloser(const QImage& larger, const QString& orientationName,
                                         const QByteArray& folder, const QByteArray& name, bool& symbolSeen) {
  symbolSeen = false;
  if (mEarlierCloserReads) return CloserAsBefore(larger, orientationName, folder, name, symbolSeen);
  try {
    const QImage pic = rgb32(larger);
    if (pic.isNull() || !MayHoldSymbol(pic)) return {};
    Closer at = CloserOfLarger(pic, orientationName, folder, name);
    if (QString text = ReadTriangles(at, symbolSeen); !text.isEmpty()) return text;
    if (QString text = ReadPairs(at, symbolSeen); !text.isEmpty()) return text;
    // Cards turned far away, whose finders stand as no card held towards the
    // camera shows them: looked at last, where nothing else read.
    return ReadSteep(at, mReader->stretched, symbolSeen);
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The closer code reads failed on ") + QString::fromLocal8Bit(name) + QStringLiteral(": ") +
        CaughtCause());
  }
  return {};
}

QString ImageProcessing::RecognizeSteep(const QImage& larger, const QString& orientationName,
                                        const QByteArray& folder, const QByteArray& name, bool& symbolSeen) {
  symbolSeen = false;
  if (mEarlierCloserReads) return {};
  try {
    const QImage pic = rgb32(larger);
    if (pic.isNull() || MayHoldSymbol(pic) || mReader->stretched.size() < 2) return {};
    Closer at = CloserOfLarger(pic, orientationName, folder, name);
    return ReadSteep(at, mReader->stretched, symbolSeen);
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The read of cards turned far away failed on ") + QString::fromLocal8Bit(name) +
        QStringLiteral(": ") + CaughtCause());
  }
  return {};
}

QString ImageProcessing::RecognizeAlone(const QImage& larger, const QString& orientationName,
                                        const QByteArray& folder, const QByteArray& name, bool& symbolSeen) {
  symbolSeen = false;
  if (mEarlierCloserReads) return {};
  try {
    const QImage pic = rgb32(larger);
    if (pic.isNull()) return {};
    MayHoldSymbol(pic);  // the finders, where not looked for yet
    Closer at = CloserOfLarger(pic, orientationName, folder, name);
    return ReadAlone(at, symbolSeen);
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The read of lone finders failed on ") + QString::fromLocal8Bit(name) + QStringLiteral(": ") +
        CaughtCause());
  }
  return {};
}

QString ImageProcessing::ReadAlone(Closer& at, bool& symbolSeen) {
  // A card's finder is crossed by many rows; grain's finder-like marks,
  // by the hundred in a dim photo, by a few. The most crossed are looked
  // at, where the picture can trace them.
  constexpr int kLeastHits = 3;
  constexpr size_t kMostLooked = 8;
  std::vector<size_t> alone;
  for (size_t i = 0; i < at.finders.size(); ++i)
    if (!at.claimed[i] && at.finders[i].hits >= kLeastHits && at.finders[i].module >= kTraceableModule)
      alone.push_back(i);
  std::stable_sort(alone.begin(), alone.end(),
                   [&](size_t a, size_t b) { return at.finders[a].hits > at.finders[b].hits; });
  if (alone.size() > kMostLooked) alone.resize(kMostLooked);
  for (const size_t i : alone)
    for (const QrSymbols::Candidate& c : QrSymbols::FromOne(GreyView(at.whole), at.finders[i])) {
      Framing how;
      const QString text = ReadFramed({at.whole, at.InReadingOrder(c), at.orientationName}, how);
      symbolSeen = symbolSeen || how.seen;
      if (!text.isEmpty()) return text;
    }
  return {};
}

QString ImageProcessing::RecognizeBanded(const QImage& larger, const QString& orientationName,
                                         const QByteArray& folder, const QByteArray& name) {
  if (mEarlierCloserReads) return {};
  try {
    const QImage pic = rgb32(larger);
    if (pic.isNull()) return {};
    const std::vector<unsigned char>& grey = GreyOf(pic);
    if (grey.empty()) return {};
    // Lines a pixel or two wide in the larger picture: wider ones cross
    // modules too small to leave a light module standing after them.
    constexpr int kLineRadius = 1;
    const QImage closed =
        withoutLightLines(QImage(grey.data(), pic.width(), pic.height(), pic.width(), QImage::Format_Grayscale8), kLineRadius);
    // The stretched finders are kept apart, as the reads before keep them.
    std::vector<QrSymbols::Finder> stretched;
    const std::vector<QrSymbols::Finder> finders = QrSymbols::FindFinders(GreyView(closed), {}, &stretched);
    if (!QrSymbols::MayHoldSymbol(finders)) return {};
    Closer at{closed, finders, orientationName, mirrors(orientationName), folder, name, {}, 0, {}, kLineRadius};
    at.claimed.assign(at.finders.size(), false);
    at.shared = &mReader->file;
    at.service = this;
    // Only a read counts: closing lines joins clutter's strokes into shapes
    // it never showed, finder-like ones by the dozen, which the reads before
    // looked at in their own shape: the few most likely triangles and pairs
    // are read again. A card turned far away is left to the reads before:
    // closed, the stretched finders of a fabric's weave stand everywhere.
    at.mostTriangles = 2;
    at.mostPairs = 2;
    bool closedSeen = false;
    if (QString text = ReadTriangles(at, closedSeen); !text.isEmpty()) return text;
    return ReadPairs(at, closedSeen);
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The read of banded prints failed on ") + QString::fromLocal8Bit(name) + QStringLiteral(": ") +
        CaughtCause());
  }
  return {};
}

QString ImageProcessing::ReadTriangles(Closer& at, bool& symbolSeen, const std::vector<QrSymbols::Candidate>* given) {
  const std::vector<QrSymbols::Candidate> triangles =
      given ? std::vector<QrSymbols::Candidate>() : QrSymbols::Triangles(at.finders);
  int tried = 0;
  for (const QrSymbols::Candidate& located : given ? *given : triangles) {
    if (!at.Free(located)) continue;
    if (!given && at.mostTriangles >= 0 && tried++ >= at.mostTriangles) break;
    const QrSymbols::Candidate c = at.InReadingOrder(located);
    Framing how;
    if (c.module >= kTraceableModule) {
      if (QString text = ReadFramed({at.whole, c, at.orientationName}, how); !text.isEmpty()) return text;
    }
    // The file's pixels tell best where the larger picture has few a module.
    if (c.module < 2 * kTraceableModule && !how.noSymbol && (how.framed || c.module < kTraceableModule)) {
      QPoint origin;
      const QImage fine = at.FileRegion(c.Bounds(), origin);
      if (!fine.isNull()) {
        if (QString text = ReadFramed({fine, c.Scaled(at.scale, origin), at.orientationName}, how); !text.isEmpty())
          return text;
      }
    }
    if (how.framed)
      for (int f : c.finders) at.claimed[size_t(f)] = true;
    symbolSeen = symbolSeen || how.seen;
  }
  return {};
}

QString ImageProcessing::ReadPairs(Closer& at, bool& symbolSeen) {
  // Two finders of a size whose third the larger picture does not show (too
  // small or too soft there, or a finger about it): the file's own pixels
  // around both, wherever the third may stand, searched afresh, and where
  // that finds no third, each place it could stand looked at closely.
  struct Pair {
    size_t a, b;
    int hits;
    bool fine;     // too small for the larger picture: only the file's pixels tell
    double paper;  // where fine: the least paper either finder shows about it
  };
  std::vector<Pair> pairs;
  // Each finder's paper, once: grain's finders stand in many pairs.
  std::vector<std::optional<double>> papers(at.finders.size());
  auto paperOf = [&](size_t i) {
    if (!papers[i]) papers[i] = PaperAround(at.whole, at.finders[i]);
    return *papers[i];
  };
  for (size_t i = 0; i < at.finders.size(); ++i)
    for (size_t j = i + 1; j < at.finders.size(); ++j) {
      const QrSymbols::Finder& a = at.finders[i];
      const QrSymbols::Finder& b = at.finders[j];
      const double m = std::min(a.module, b.module);
      if (at.claimed[i] || at.claimed[j] || a.hits < 2 || b.hits < 2 || std::max(a.module, b.module) > 1.4 * m) continue;
      // Sides and diagonals of the symbols cards carry (up to version 6).
      const double apart = std::hypot(a.x - b.x, a.y - b.y) / m;
      if (apart < 9 || apart > 50) continue;
      // Finders too small for the larger picture to trace, that grain makes
      // by the hundred, are told from a card's by the light paper about it.
      const bool fine = m < 2 * kTraceableModule;
      pairs.push_back({i, j, a.hits + b.hits, fine, fine ? std::min(paperOf(i), paperOf(j)) : 0});
    }
  // The best; a shoot's clutter makes many more. The squares of a
  // chessboard or a crossword are crossed as often as a small card's
  // finders, and pair with each other by the dozen: pairs the larger
  // picture shows well enough and pairs only the file's pixels tell are
  // taken apart, so that the one kind cannot crowd out the other. The
  // larger picture's pairs, the most crossed first, are looked at before
  // any part of the file is read; the others on the lightest paper first.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
    if (x.fine != y.fine) return !x.fine;
    return x.paper != y.paper ? x.paper > y.paper : x.hits > y.hits;
  });
  // The part of the file (in the larger picture) read about a pair: both
  // finders and wherever the third may stand.
  auto partAbout = [&](const Pair& p) {
    const QrSymbols::Finder& a = at.finders[p.a];
    const QrSymbols::Finder& b = at.finders[p.b];
    const double reach = 1.15 * std::hypot(a.x - b.x, a.y - b.y) + 8 * std::max(a.module, b.module);
    return QRectF((a.x + b.x) / 2 - reach, (a.y + b.y) / 2 - reach, 2 * reach, 2 * reach);
  };
  // A decoy's two finders, and each with every finder-like mark about
  // them, make the most crossed pairs; a barcode's bars, on paper as light
  // as a card's, pair by the dozen within the part of the file that one of
  // their pairs has read. A finder pairs with two others of its symbol at
  // most: pairs whose finders are not yet in two pairs kept, and where only
  // the file's pixels tell, that lie beyond the parts the kept are read
  // from, are kept first. The kept are read in their order.
  constexpr int kMostPairs = 8;
  const int most = at.mostPairs >= 0 ? std::min(at.mostPairs, kMostPairs) : kMostPairs;
  int kept[2] = {0, 0};
  std::vector<bool> taken(pairs.size(), false);
  std::vector<int> held(at.finders.size(), 0);
  std::vector<QRectF> parts;
  for (const bool first : {true, false})
    for (size_t k = 0; k < pairs.size(); ++k) {
      const Pair& p = pairs[k];
      if (taken[k] || kept[p.fine] >= most) continue;
      const QPointF pa(at.finders[p.a].x, at.finders[p.a].y), pb(at.finders[p.b].x, at.finders[p.b].y);
      if (first && (held[p.a] >= 2 || held[p.b] >= 2 ||
                    std::any_of(parts.begin(), parts.end(), [&](const QRectF& r) { return r.contains(pa) && r.contains(pb); })))
        continue;
      taken[k] = true;
      ++held[p.a];
      ++held[p.b];
      ++kept[p.fine];
      if (p.fine) parts.push_back(partAbout(p));
    }
  std::vector<Pair> best;
  for (size_t k = 0; k < pairs.size(); ++k)
    if (taken[k]) best.push_back(pairs[k]);
  pairs = std::move(best);

  // The symbols located in grey read until one frames.
  QString text;
  // A symbol with a washed finder is placed from two: on either side of
  // them a symbol frames as well (the wrong one mirrored, its timing the
  // same), and where the pale one stands is not sure. Each is read.
  // Where only a read counts, a symbol seen is left to the reads after.
  auto readIn = [&](const QImage& grey, const std::vector<QrSymbols::Candidate>& found, bool every = false,
                    bool onlyRead = false) {
    bool framed = false;
    for (const QrSymbols::Candidate& there : found) {
      Framing how;
      text = ReadFramed({grey, at.InReadingOrder(there), at.orientationName}, how);
      symbolSeen = symbolSeen || (how.seen && !onlyRead);
      framed = framed || how.framed || how.seen;
      if (!text.isEmpty() || (!every && how.framed)) return true;
    }
    return framed;
  };
  // The third of finders a and b (in grey's pixels): where the picture
  // shows it though the search missed it, or found it crossed by one row
  // only (found: the search's finders in grey), else washed pale, else
  // faint in dim light: so faint a third stands in clutter's noise too, and
  // only its read counts.
  auto thirdOf = [&](const QImage& grey, const QrSymbols::Finder& a, const QrSymbols::Finder& b,
                     const std::vector<QrSymbols::Finder>& found) {
    std::vector<QrSymbols::Candidate> faint;
    const std::vector<QrSymbols::Candidate> shown = QrSymbols::Completed(GreyView(grey), a, b, &faint);
    return readIn(grey, shown) || readIn(grey, QrSymbols::OnceCrossed(found, a, b)) ||
           readIn(grey, QrSymbols::Washed(GreyView(grey), a, b), true) || readIn(grey, faint, false, true);
  };
  for (const Pair& p : pairs) {
    const QrSymbols::Finder& a = at.finders[p.a];
    const QrSymbols::Finder& b = at.finders[p.b];
    const QPointF pa(a.x, a.y), pb(b.x, b.y);
    // The larger picture has the pixels; so has a picture with none finer
    // behind it (a part of the file read for a spot, a file no larger).
    if (std::min(a.module, b.module) >= 2 * kTraceableModule ||
        (std::min(a.module, b.module) >= kTraceableModule && !at.Finer())) {
      if (thirdOf(at.whole, a, b, at.finders) && !text.isEmpty()) return text;
      continue;
    }
    // The file's pixels read for an earlier pair: the search there took
    // only the triangles most like a symbol, which a wrong pair's clutter
    // may have been, so the pair is looked for there again.
    if (const Closer::Region* r = at.PairRegionHolding(pa, pb)) {
      if (thirdOf(r->grey, at.InFile(a, r->origin), at.InFile(b, r->origin), {}) && !text.isEmpty()) return text;
      continue;
    }
    QPoint origin;
    const QImage fine = at.FileRegion(partAbout(p), origin, true);
    if (fine.isNull()) continue;
    // Finders many pixels a module wide are found as well, and with less of
    // the sensor's noise, at half the size.
    const bool halve = std::min(a.module, b.module) * at.scale >= 6;
    const QImage look = halve ? fine.scaled(fine.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : fine;
    std::vector<QrSymbols::Finder> near = QrSymbols::FindFinders(GreyView(look));
    for (QrSymbols::Finder& f : near) {
      f.x *= double(fine.width()) / look.width();
      f.y *= double(fine.height()) / look.height();
      f.module *= double(fine.width()) / look.width();
    }
    if (readIn(fine, QrSymbols::Triangles(near, 3))) {
      if (!text.isEmpty()) return text;
      continue;
    }
    if (thirdOf(fine, at.InFile(a, origin), at.InFile(b, origin), near) && !text.isEmpty()) return text;
    // A faint finder in dim light, crossed by one row or pale, may be lost
    // in the sensor's noise at the file's pixels, each of which the larger
    // picture averages with its neighbours.
    if (std::min(a.module, b.module) >= kTraceableModule &&
        (readIn(at.whole, QrSymbols::OnceCrossed(at.finders, a, b)) ||
         readIn(at.whole, QrSymbols::Washed(GreyView(at.whole), a, b), true)) &&
        !text.isEmpty())
      return text;
  }
  return {};
}

QString ImageProcessing::CloserAsBefore(const QImage& larger, const QString& orientationName,
                                        const QByteArray& folder, const QByteArray& name, bool& symbolSeen) {
  try {
    const QImage pic = rgb32(larger);
    if (pic.isNull()) return {};
    const std::vector<unsigned char>& grey = GreyOf(pic);
    if (grey.empty()) return {};
    const QImage whole(grey.data(), pic.width(), pic.height(), pic.width(), QImage::Format_Grayscale8);
    std::shared_ptr<const JpegRegion::File> file;  // read once a symbol is worth it
    for (const QrSymbols::Candidate& c : QrSymbols::Locate(GreyView(whole), 6, QrSymbols::Search::Earlier())) {
      const QRect box = c.Bounds().toAlignedRect().intersected(pic.rect());
      if (box.width() < 21 || box.height() < 21) continue;
      if (QString text = ReadAround(ErectPic(orientationName, whole.copy(box)), c.module); !text.isEmpty()) return text;
      const QrSymbols::Earlier::Structure rough = QrSymbols::Earlier::Inspect(GreyView(whole), c);
      if (!QrSymbols::Earlier::WorthACloserLook(rough)) continue;
      if (QrSymbols::Earlier::IsQrSymbol(rough)) symbolSeen = true;
      if (folder.isEmpty() || !isEntryName(name)) continue;
      if (!file) file = FileAt(FileNames::Join(folder, name));
      if (!file) continue;
      const QSize stored = file->stored;
      // The same place in the file's own pixels (the larger picture is the
      // file reduced, in the same orientation).
      const double sx = double(stored.width()) / pic.width(), sy = double(stored.height()) / pic.height();
      const QRect fullBox(int(box.x() * sx), int(box.y() * sy), int(std::ceil(box.width() * sx)),
                          int(std::ceil(box.height() * sy)));
      QPoint at;
      const QImage fine = JpegRegion::Grey(*file, fullBox, &at);
      if (fine.isNull()) continue;
      if (QString text = ReadAround(ErectPic(orientationName, fine), c.module * sx); !text.isEmpty()) return text;
      // Is it a QR symbol at all? The file's pixels tell best.
      QrSymbols::Candidate there = c;
      auto move = [&](QPointF p) { return QPointF(p.x() * sx - at.x(), p.y() * sy - at.y()); };
      there.topLeft = move(c.topLeft);
      there.topRight = move(c.topRight);
      there.bottomLeft = move(c.bottomLeft);
      there.module = c.module * sx;
      if (QrSymbols::Earlier::IsQrSymbol(QrSymbols::Earlier::Inspect(GreyView(fine), there))) symbolSeen = true;
    }
  } catch (...) {
    // As a picture without a readable code.
    Log(QStringLiteral("The closer code reads as before failed on ") + QString::fromLocal8Bit(name) +
        QStringLiteral(": ") + CaughtCause());
  }
  return {};
}

QString ImageProcessing::ReadSpot(const QImage& grey, const QString& orientationName, bool& symbolSeen, bool faceOn) {
  if (grey.isNull()) return {};
  std::vector<QrSymbols::Finder> stretched;
  QrSymbols::Search search;
  search.filled = true;
  const std::vector<QrSymbols::Finder> finders = QrSymbols::FindFinders(GreyView(grey), search, &stretched);
  // No folder: the part is the file's own pixels already.
  Closer at{grey, finders, orientationName, mirrors(orientationName), {}, {}, {}, 0, {}};
  at.claimed.assign(finders.size(), false);
  at.faceOn = faceOn;
  if (QrSymbols::MayHoldSymbol(finders)) {
    if (QString text = ReadTriangles(at, symbolSeen); !text.isEmpty()) return text;
    if (QString text = ReadPairs(at, symbolSeen); !text.isEmpty()) return text;
  }
  // A small card in a group shot is as often turned far away as a large one,
  // or in a glossy sleeve whose streak crosses two of its finders.
  if (QString text = ReadSteep(at, stretched, symbolSeen); !text.isEmpty() || symbolSeen) return text;
  return ReadAlone(at, symbolSeen);
}

QString ImageProcessing::ReadUnforeshortened(const QImage& grey, const QrSymbols::Finder& a,
                                            const QrSymbols::Finder& b, const QString& orientationName,
                                            bool& symbolSeen) {
  const QrSymbols::Grey pic = GreyView(grey);
  std::optional<QrSymbols::Foreshortening> f = QrSymbols::ForeshorteningOf(pic, a.hits >= b.hits ? a : b);
  if (!f) f = QrSymbols::ForeshorteningOf(pic, a.hits >= b.hits ? b : a);
  // Turned less than this, the finder search finds the finders as they are.
  constexpr double kLeastStretch = 1.3;
  if (!f || f->ratio < kLeastStretch) return {};
  // How far apart the two stand on the card, in the longer axis's pixels.
  const QPointF l(f->across.y(), -f->across.x()), d(b.x - a.x, b.y - a.y);
  const double apart = std::hypot(QPointF::dotProduct(d, l), QPointF::dotProduct(d, f->across) * f->ratio);
  // Modules of a few pixels are found and read best; more only cost.
  constexpr double kModulePixels = 6;
  const double scale = std::min(1.0, kModulePixels / f->module);
  constexpr int kLargest = 2048;
  // The symbols cards carry reach up to 34 modules from a finder's middle:
  // one of the two may be a mark beside it, the symbol around the other.
  constexpr double kFarthest = 34;
  const int size =
      std::min(kLargest, int(std::ceil(2 * (std::max(1.15 * apart, kFarthest * f->module) + 8 * f->module) * scale)));
  const std::vector<uint8_t> face = QrSymbols::Unforeshortened(pic, *f, QPointF((a.x + b.x) / 2, (a.y + b.y) / 2), scale, size);
  return ReadSpot(greyPicture(face, size, size), orientationName, symbolSeen, true);
}

QString ImageProcessing::ReadSteep(Closer& at, const std::vector<QrSymbols::Finder>& stretched, bool& symbolSeen) {
  const std::vector<QrSymbols::Candidate> steep = QrSymbols::SteepTriangles(at.finders, stretched);
  // The stretched finders count after the others.
  at.claimed.resize(at.finders.size() + stretched.size(), false);
  at.steepFrom = at.decoded;
  if (!steep.empty())
    if (QString text = ReadTriangles(at, symbolSeen, &steep); !text.isEmpty()) return text;
  if (symbolSeen) return {};  // marked unread already
  // Two stretched finders whose third the larger picture does not show (too
  // faint or too thin there): the file's pixels about them, where the third
  // may stand, searched afresh as a spot is.
  const QrSymbols::Finder* best[2] = {nullptr, nullptr};
  int bestHits = 0;
  for (size_t i = 0; i < stretched.size(); ++i)
    for (size_t j = i + 1; j < stretched.size(); ++j) {
      const QrSymbols::Finder& a = stretched[i];
      const QrSymbols::Finder& b = stretched[j];
      const double m = std::min(a.module, b.module);
      if (a.hits < 2 || b.hits < 2 || std::max(a.module, b.module) > 1.5 * m) continue;
      // Their own module is the narrow one: the far side of a card turned
      // away stands up to three times as many of them off.
      const double apart = std::hypot(a.x - b.x, a.y - b.y) / m;
      if (apart < 7 || apart > 60 || a.hits + b.hits <= bestHits) continue;
      best[0] = &a;
      best[1] = &b;
      bestHits = a.hits + b.hits;
    }
  if (!best[0]) return {};
  const QrSymbols::Finder& a = *best[0];
  const QrSymbols::Finder& b = *best[1];
  // The two may stand along the foreshortened side, the third as much as
  // 1 / 0.37 times as far off along the other.
  const double reach = 2.8 * std::hypot(a.x - b.x, a.y - b.y) + 8 * std::max(a.module, b.module);
  QPoint origin;
  const QImage fine =
      at.FileRegion(QRectF((a.x + b.x) / 2 - reach, (a.y + b.y) / 2 - reach, 2 * reach, 2 * reach), origin, true);
  if (fine.isNull()) return at.faceOn ? QString() : ReadUnforeshortened(at.whole, a, b, at.orientationName, symbolSeen);
  if (QString text = ReadSpot(fine, at.orientationName, symbolSeen); !text.isEmpty() || symbolSeen) return text;
  // The third not found in the file's pixels either (a streak across it,
  // faded): the symbol as the card shows it face on.
  const QrSymbols::Finder fineA = at.InFile(a, origin), fineB = at.InFile(b, origin);
  if (QString text = ReadUnforeshortened(fine, fineA, fineB, at.orientationName, symbolSeen);
      !text.isEmpty() || symbolSeen)
    return text;
  // A faded or banded print's lines closed: only a read counts there.
  bool closedSeen = false;
  const QImage closed = withoutLightLines(fine, int(std::lround(at.scale / 4)));
  if (QString text = ReadSpot(closed, at.orientationName, closedSeen); !text.isEmpty()) return text;
  return ReadUnforeshortened(closed, fineA, fineB, at.orientationName, closedSeen);
}

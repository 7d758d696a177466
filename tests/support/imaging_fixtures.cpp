// Same-directory include: the load benchmark compiles this file too.
#include "imaging_fixtures.h"

#include <zint.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ImagingFixtures {

// Draws code as black modules on white with a quiet zone of four modules on each side, or returns
// a null image when zint fails. A symbol of 21 modules at moduleScale 3 gives (21 + 8) * 3 = 87
// pixels a side. CoverMiddle, GlossOver and Shot count back from that width, so the quiet zone
// must stay at four.
QImage QrPicture(const QString& code, int moduleScale) {
  zint_symbol* s = ZBarcode_Create();
  if (!s) return {};
  s->symbology = BARCODE_QRCODE;
  s->input_mode = UNICODE_MODE;
  s->scale = 0.5f;  // one pixel per module; scaled up below
  const QByteArray utf8 = code.toUtf8();
  QImage out;
  // Results below ZINT_ERROR include warnings, after which the symbol is still usable.
  if (ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                 int(utf8.size()), 0) < ZINT_ERROR &&
      s->bitmap) {
    const int quiet = 4;
    const int w = s->bitmap_width, h = s->bitmap_height;
    out = QImage((w + 2 * quiet) * moduleScale, (h + 2 * quiet) * moduleScale, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The bitmap holds three bytes a pixel in rows without padding; with black and white only,
        // the first byte is enough to tell them apart.
        const unsigned char* px = s->bitmap + 3 * (y * w + x);
        if (px[0] < 128)
          p.fillRect((x + quiet) * moduleScale, (y + quiet) * moduleScale, moduleScale, moduleScale,
                     Qt::black);
      }
  }
  // Frees the bitmap as well, so the modules have to be copied out before this.
  ZBarcode_Delete(s);
  return out;
}

// The same arguments give the same picture, because every random value comes from one generator in
// a fixed order. A draw added or moved changes everything after it.
QImage Photo(int w, int h, const QString& code, unsigned seed, double qrShare) {
  QImage pic(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  {
    // The block ends the painter before the noise pass below writes to the pixels directly.
    QPainter p(&pic);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 90, 200));
    g.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 120, 90));
    p.fillRect(pic.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
      // Drawn in statements of their own: C++ leaves the order of evaluating call arguments open,
      // and several draws in one call could give another picture with another compiler. The same
      // goes for y below.
      const int value = int(rng.bounded(256)), saturation = int(rng.bounded(200));
      QColor c = QColor::fromHsv(int(rng.bounded(360)), saturation, value);
      c.setAlpha(120);
      p.setBrush(c);
      p.setPen(Qt::NoPen);
      const int r = int(rng.bounded(std::max(2, std::min(w, h) / 4))) + 1;
      const int y = int(rng.bounded(h));
      p.drawEllipse(QPoint(int(rng.bounded(w)), y), r, r);
    }
    if (!code.isEmpty()) {
      QImage qr = QrPicture(code, 1);
      if (!qr.isNull()) {
        // qrShare measures the symbol with its quiet zone, unlike codeShare in Shot. At 800 x 600
        // and a share of 0.3 the side is 180 pixels on a card of 225. The lower bound keeps at
        // least one pixel a module.
        const int side = std::max(qr.width(), int(std::min(w, h) * qrShare));
        const int card = side * 5 / 4;
        p.setBrush(Qt::white);
        p.drawRect((w - card) / 2, (h - card) / 2, card, card);
        // Without smoothing the modules keep hard edges, though their widths may differ by a pixel
        // when side is no multiple of the module count.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect((w - side) / 2, (h - side) / 2, side, side), qr);
      }
    }
  }
  // Mild sensor-like noise, so the JPEG is not unrealistically small.
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // From -4 to 4, the same for all three channels, so the noise changes brightness and hardly
      // the hue. The clamps stop a channel from wrapping round.
      const int n = int(rng.bounded(9)) - 4;
      const QRgb c = line[x];
      line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                     std::clamp(qBlue(c) + n, 0, 255));
    }
  }
  return pic;
}

namespace {
// APP1 "Exif" segment holding a little-endian TIFF header and IFD0 with one
// entry, Orientation (tag 0x0112, SHORT, count 1).
QByteArray exifSegment(int orientation) {
  // The explicit lengths matter here and below: without them QByteArray would end the text at its
  // first zero byte. The last four bytes are the offset of IFD0, which follows directly at 8.
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  tiff += QByteArray("\x01\0", 2);
  tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
  // The value goes low byte first and is padded to the four bytes an entry reserves for it. The
  // four zeros after that say that no further IFD follows.
  tiff += char(orientation & 0xFF);
  tiff += char((orientation >> 8) & 0xFF);
  tiff += QByteArray("\0\0", 2);
  tiff += QByteArray("\0\0\0\0", 4);
  QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the marker, and is stored high byte first,
  // unlike the TIFF part. Here it is 6 + 26 + 2 = 34, so the bytes are 00 22.
  const int len = int(payload.size()) + 2;
  QByteArray seg("\xFF\xE1", 2);
  seg += char((len >> 8) & 0xFF);
  seg += char(len & 0xFF);
  return seg + payload;
}
}  // namespace

// Encodes pic and, unless orientation is 0, adds the EXIF value without turning any pixels: the
// caller passes the picture as the camera would have stored it. Returns an empty array when
// encoding fails.
QByteArray Jpeg(const QImage& pic, int orientation, int quality) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  if (!pic.save(&buf, "JPG", quality)) return {};
  // Offset 2 is just behind the start-of-image marker, so the EXIF segment comes before whatever
  // the encoder wrote next.
  if (orientation != 0 && bytes.size() > 2) bytes.insert(2, exifSegment(orientation));
  return bytes;
}

// Takes the path as raw bytes and hands them to fopen unchanged, so no conversion from QString is
// involved.
bool WriteFileAt(const QByteArray& path, const QByteArray& bytes) {
  std::FILE* f = std::fopen(path.constData(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
  // fclose stands first so that the file is closed after a short write too. Its result counts
  // because buffered bytes may reach the disk, or fail to, only then.
  return std::fclose(f) == 0 && ok;
}

// Hidden and system files are listed too, so a leftover of that kind shows up in a comparison.
// Folders themselves are not listed, and sorting makes the result independent of the order the
// file system returns.
QStringList FilesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Returns the full path, or an empty string when opening or writing fails. The folder has to exist
// already, since QFile creates none; an existing file is replaced.
QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = QDir(dir).filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  if (f.write(bytes) != bytes.size()) return {};
  return path;
}

// ------------------------------------------------------------ realistic shots

namespace {


// A finder-like mark: dark, light and dark squares of 7, 5 and 3 units.
void drawFinderLike(QPainter& p, QPointF at, double unit) {
  // Each square is painted over the one before, so the order counts. A line through the middle
  // then crosses dark, light, dark, light, dark in widths 1:1:3:1:1, the ratio QR readers search
  // for.
  p.fillRect(QRectF(at, QSizeF(7 * unit, 7 * unit)), Qt::black);
  p.fillRect(QRectF(at + QPointF(unit, unit), QSizeF(5 * unit, 5 * unit)), Qt::white);
  p.fillRect(QRectF(at + QPointF(2 * unit, 2 * unit), QSizeF(3 * unit, 3 * unit)), Qt::black);
}

// Clutter that looks like cards to a reader: symbols with three finder marks
// whose modules are random (no format or data that checks), lone finder
// marks, chequerboards, bar stripes and lines of text on light cards.
void drawClutter(QPainter& p, int w, int h, XorShift& rng) {
  const double s = std::min(w, h);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < 6; ++i) {
    const double side = s * rng.range(0.06, 0.22);
    // Centres keep a full side away from the edges. The card reaches 0.65 of a side from its
    // centre, about 0.92 at the corners, so it stays inside the picture at any turn.
    const double cy = rng.range(side, h - side);
    const QPointF c(rng.range(side, w - side), cy);
    p.save();
    p.translate(c);
    p.rotate(rng.range(-35, 35));
    p.translate(-side / 2, -side / 2);
    p.fillRect(QRectF(-side * 0.15, -side * 0.15, side * 1.3, side * 1.3), QColor(245, 245, 240));
    // Six rounds over five kinds: the last one draws a second fake symbol.
    switch (i % 5) {
      case 0: {  // a fake symbol: 21 x 21 random modules with finder marks
        const double u = side / 21.0;
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 21; ++x)
            if (rng.next() & 1) p.fillRect(QRectF(x * u, y * u, u, u), Qt::black);
        // The white square reaches one unit beyond the mark on each side. It wipes the random
        // modules there and leaves the light separator a real symbol has.
        for (QPointF at : {QPointF(0, 0), QPointF(14 * u, 0), QPointF(0, 14 * u)}) {
          p.fillRect(QRectF(at - QPointF(u, u), QSizeF(9 * u, 9 * u)), Qt::white);
          drawFinderLike(p, at, u);
        }
        break;
      }
      case 1: {  // lone finder marks
        // Two marks of 7 units with a gap of 2 between them fill the 16 units along the diagonal.
        const double u = side / 16.0;
        drawFinderLike(p, QPointF(0, 0), u);
        drawFinderLike(p, QPointF(9 * u, 9 * u), u);
        break;
      }
      case 2: {  // a chequerboard
        const double u = side / 8.0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) p.fillRect(QRectF(x * u, y * u, u, u), Qt::black);
        break;
      }
      case 3: {  // bar stripes
        double x = 0;
        // The loop ends because each step adds at least 0.02 of the side. The last bar may pass
        // the side by up to 0.05, which the card's margin of 0.15 takes in.
        while (x < side) {
          const double bw = side * rng.range(0.01, 0.05);
          p.fillRect(QRectF(x, 0, bw, side * 0.6), Qt::black);
          x += bw + side * rng.range(0.01, 0.05);
        }
        break;
      }
      default: {  // text
        QFont f;
        f.setPixelSize(std::max(6, int(side / 8)));
        p.setFont(f);
        p.setPen(Qt::black);
        for (int line = 0; line < 6; ++line)
          p.drawText(QPointF(0, (line + 1) * side / 7), QStringLiteral("Klasse 4b  Foto %1").arg(rng.next() % 1000));
        break;
      }
    }
    p.restore();
  }
  p.restore();
}

}  // namespace

// Sets pixels darker than mid grey to one grey level and leaves the paper alone, which lowers the
// contrast of a print. Shot passes 250 * (1 - contrast), so a contrast of 0.4 gives ink 150. The
// rows are read as QRgb, so pic must be a 32-bit image.
void FadeInk(QImage& pic, int ink) {
  for (int y = 0; y < pic.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
    for (int x = 0; x < pic.width(); ++x)
      if (qGray(line[x]) < 128) line[x] = qRgb(ink, ink, ink);
  }
}

// Blurs rows first and then columns, which equals the two-dimensional Gaussian at far less work:
// sigma 2 gives r = 6 and 13 weights, so 26 products a pixel and channel instead of 169. Needs a
// 32-bit image.
void GaussianBlur(QImage& pic, double sigma) {
  // At sigma 0.3 a neighbour weighs only about 0.4 % of the middle pixel. The exit also keeps a
  // sigma of 0, which Shot passes for a card in focus, away from the division below.
  if (sigma < 0.3) return;
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  // With the weights adding up to 1 a plain area keeps its brightness, and the results stay within
  // 0 to 255.
  for (double& v : k) v /= sum;
  const int w = pic.width(), h = pic.height();
  // The row pass is kept in doubles so that rounding happens once, at the end. The sizes are
  // widened before multiplying, since the product can pass the range of int for large pictures.
  std::vector<double> tmp(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      double c[3] = {0, 0, 0};
      for (int i = -r; i <= r; ++i) {
        // Beyond the edge the outermost pixel is repeated; otherwise the borders would darken.
        const QRgb p = line[std::clamp(x + i, 0, w - 1)];
        const double f = k[size_t(i + r)];
        c[0] += qRed(p) * f;
        c[1] += qGreen(p) * f;
        c[2] += qBlue(p) * f;
      }
      std::copy(c, c + 3, tmp.begin() + (ptrdiff_t(y) * w + x) * 3);
    }
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
    for (int x = 0; x < w; ++x) {
      double c[3] = {0, 0, 0};
      for (int i = -r; i <= r; ++i) {
        const double* t = tmp.data() + (ptrdiff_t(std::clamp(y + i, 0, h - 1)) * w + x) * 3;
        const double f = k[size_t(i + r)];
        c[0] += t[0] * f;
        c[1] += t[1] * f;
        c[2] += t[2] * f;
      }
      line[x] = qRgb(int(std::lround(c[0])), int(std::lround(c[1])), int(std::lround(c[2])));
    }
  }
}

namespace {

// The shot's band (or wash) over the symbol of qr (module pixels a module,
// a quiet zone of four), leaving the three finder patterns as they were.
void CoverMiddle(QImage& qr, int module, const ShotSpec& spec) {
  // Kept to put the finder patterns back at the end, after the loop has painted over them.
  const QImage before = qr.copy();
  // A picture 145 pixels wide at 5 pixels a module holds 29 modules, so n is 21 and the centre
  // lies at 14.5.
  const int n = qr.width() / module - 8;  // modules of the symbol itself
  const double centre = 4 + n / 2.0;      // in modules, quiet zone included
  const double a = spec.bandAngle * M_PI / 180.0;
  // The dot product with this normal gives the signed distance of a module from the middle line.
  // At angle 0 the normal is (0, 1) and the band runs across the symbol; at 90 degrees it runs
  // from top to bottom.
  const double nx = -std::sin(a), ny = std::cos(a);  // normal of the band's middle line
  const double half = spec.bandWidth / 2;
  for (int y = 0; y < qr.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(qr.scanLine(y));
    for (int x = 0; x < qr.width(); ++x) {
      const double mx = (x + 0.5) / module, my = (y + 0.5) / module;
      double cover = 0;  // 0 untouched .. 1 fully covered
      double across = 0;  // -1 .. 1 across the band, for a finger's shading
      if (spec.washedOut) {
        // The wash covers the symbol only; the quiet zone keeps its white.
        const bool inSymbol = mx >= 4 && my >= 4 && mx < 4 + n && my < 4 + n;
        cover = inSymbol ? 1 : 0;
      } else if (spec.band != ShotSpec::Band::None) {
        const double d = (mx - centre) * nx + (my - centre) * ny;
        across = std::clamp(d / half, -1.0, 1.0);
        // The edge is 0.6 modules wide and centred on the nominal border. A band of 6 modules
        // covers fully up to 2.7 from the middle line, by half at 3 and not at all from 3.3.
        cover = std::clamp((half - std::abs(d)) / 0.6 + 0.5, 0.0, 1.0);  // soft edges
      }
      if (cover <= 0) continue;
      QColor over;
      if (spec.band == ShotSpec::Band::Finger) {
        // Shaded like a cylinder: full colour along the middle line and 0.55 of it at the borders,
        // where red falls from 205 to 112.
        const double shade = 0.55 + 0.45 * std::sqrt(std::max(0.0, 1 - across * across));
        over = QColor(int(205 * shade), int(158 * shade), int(132 * shade));
      } else {
        over = QColor(252, 252, 250);
        // At 0.93 black print ends at about 234 and white paper at about 252, so some 18 levels
        // still part them. A wash leaves no such trace.
        cover *= spec.washedOut ? 1.0 : 0.93;  // glare leaves a trace of what lies under it
      }
      const QRgb c = line[x];
      line[x] = qRgb(int(qRed(c) * (1 - cover) + over.red() * cover),
                     int(qGreen(c) * (1 - cover) + over.green() * cover),
                     int(qBlue(c) * (1 - cover) + over.blue() * cover));
    }
  }
  QPainter p(&qr);
  // The corners at the top left, top right and bottom left, past the quiet zone of 4. With n = 21
  // the far ones start at module 18.
  for (const QPoint at : {QPoint(4, 4), QPoint(4 + n - 7, 4), QPoint(4, 4 + n - 7)}) {
    const QRect finder(at * module, QSize(7 * module, 7 * module));
    p.drawImage(finder.topLeft(), before.copy(finder));
  }
}


// A glossy hot spot over one finder pattern of qr (module pixels a module, a
// quiet zone of four): everything under it washed towards white, palest in
// the middle, with a soft edge.
void GlossOver(QImage& qr, int module, const ShotSpec& spec) {
  const int n = qr.width() / module - 8;
  // A finder's centre lies 3.5 modules inside the symbol. glossFinder 0 is the top left one, 1 the
  // top right and 2 the bottom left; with 21 modules the coordinates are 7.5 and 21.5.
  const double cx = 4 + (spec.glossFinder == 1 ? n - 3.5 : 3.5);
  const double cy = 4 + (spec.glossFinder == 2 ? n - 3.5 : 3.5);
  for (int y = 0; y < qr.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(qr.scanLine(y));
    for (int x = 0; x < qr.width(); ++x) {
      const double d = std::hypot((x + 0.5) / module - cx, (y + 0.5) / module - cy) / spec.glossRadius;
      if (d >= 1) continue;
      // Full strength up to 0.6 of the radius, then a smooth fall to nothing. At d = 0.8, t is 0.5
      // and the curve gives 0.5, so a glossCover of 0.9 covers 0.45 there.
      const double t = d < 0.6 ? 1.0 : 1 - (d - 0.6) / 0.4;
      const double cover = spec.glossCover * t * t * (3 - 2 * t);
      const QRgb c = line[x];
      line[x] = qRgb(int(qRed(c) * (1 - cover) + 252 * cover), int(qGreen(c) * (1 - cover) + 252 * cover),
                     int(qBlue(c) * (1 - cover) + 249 * cover));
    }
  }
}

// Thin card paper that does not lie flat: each column of the card moved up
// or down (bilinear), by a bow that is largest in the middle or by a wave.
void BendCard(QImage& card, double module, double symbolPixels, const ShotSpec& spec, double phase) {
  // Source of the resampling; reading from card itself would pick up pixels already moved.
  const QImage flat = card.copy();
  const int w = card.width(), h = card.height();
  for (int x = 0; x < w; ++x) {
    const double u = (x - w / 2.0) / std::max(1.0, symbolPixels / 2);  // -1 .. 1 across the symbol
    // The bow shifts the symbol's middle by bow modules and its left and right edges not at all.
    // Outside the symbol u passes 1 in size, so the card's margins move the other way.
    double dy = spec.bow * module * (1 - u * u);
    if (spec.wave > 0) dy += spec.wave * module * std::sin(2 * M_PI * x / (spec.wavePeriod * symbolPixels) + phase);
    for (int y = 0; y < h; ++y) {
      // Works backwards, asking for each target pixel which height it came from, so no gaps open
      // up; a positive dy moves the print down. The upper limit keeps y0 + 1 on the last row at
      // most.
      const double sy = std::clamp(y - dy, 0.0, h - 1.001);
      const int y0 = int(sy);
      const double f = sy - y0;
      const QRgb a = flat.pixel(x, y0), b = flat.pixel(x, std::min(h - 1, y0 + 1));
      card.setPixel(x, y, qRgb(int(qRed(a) * (1 - f) + qRed(b) * f), int(qGreen(a) * (1 - f) + qGreen(b) * f),
                               int(qBlue(a) * (1 - f) + qBlue(b) * f)));
    }
  }
}

// Camera shake: the region of pic smeared evenly along a line of length
// pixels at angle degrees.
void Smear(QImage& pic, QRect region, double length, double angle) {
  // Clipped first, because the loop writes rows of pic by these coordinates. Samples are taken
  // from inside the region only, so the caller has to leave a margin for the smear.
  region &= pic.rect();
  if (length < 1 || region.isEmpty()) return;
  const QImage before = pic.copy(region);
  // Enough samples that neighbours lie at most a pixel apart: a length of 7.5 takes 9 samples with
  // steps of about 0.94. Wider steps would show as separate copies of an edge.
  const int steps = std::max(2, int(std::ceil(length)) + 1);
  const double dx = std::cos(angle * M_PI / 180) * length, dy = std::sin(angle * M_PI / 180) * length;
  for (int y = 0; y < region.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(pic.scanLine(region.y() + y)) + region.x();
    for (int x = 0; x < region.width(); ++x) {
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < steps; ++k) {
        // Runs from -0.5 to 0.5, so the smear spreads evenly both ways and the card does not
        // shift.
        const double t = double(k) / (steps - 1) - 0.5;
        const int sx = std::clamp(x + int(std::lround(t * dx)), 0, region.width() - 1);
        const int sy = std::clamp(y + int(std::lround(t * dy)), 0, region.height() - 1);
        const QRgb c = reinterpret_cast<const QRgb*>(before.constScanLine(sy))[sx];
        r += qRed(c);
        g += qGreen(c);
        b += qBlue(c);
      }
      line[x] = qRgb(r / steps, g / steps, b / steps);
    }
  }
}

// What a photo holds that has rows of light and dark but no card: gingham,
// window grids, a chessboard, a crossword and lines of text.
void drawPhotoClutter(QPainter& p, int w, int h, XorShift& rng) {
  const double s = std::min(w, h);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < 5; ++i) {
    const double side = s * rng.range(0.12, 0.3);
    const double cy = rng.range(side, h - side);
    const QPointF c(rng.range(side, w - side), cy);
    p.save();
    p.translate(c);
    p.rotate(rng.range(-40, 40));
    p.translate(-side / 2, -side / 2);
    // Five rounds and five kinds, so each appears once, unlike in drawClutter, where the first
    // kind comes twice.
    switch (i) {
      case 0: {  // gingham: see-through stripes crossing
        const double u = side / rng.range(8, 20);
        p.fillRect(QRectF(0, 0, side, side), QColor(250, 250, 245));
        // The ink is half transparent, so crossings come out darker than single stripes and the
        // cloth shows three tones.
        const QColor ink(30, 40, 150, 120);
        for (double x = 0; x < side; x += 2 * u) p.fillRect(QRectF(x, 0, u, side), ink);
        for (double y = 0; y < side; y += 2 * u) p.fillRect(QRectF(0, y, side, u), ink);
        break;
      }
      case 1: {  // a window: panes in a dark frame
        const int panes = 2 + int(rng.next() % 4);
        // Each pane gives up half a bar on every side, which makes a full bar between two panes
        // and half a bar along the outer frame.
        const double u = side / panes, bar = u * rng.range(0.08, 0.2);
        p.fillRect(QRectF(0, 0, side, side), QColor(35, 30, 28));
        for (int y = 0; y < panes; ++y)
          for (int x = 0; x < panes; ++x)
            p.fillRect(QRectF(x * u + bar / 2, y * u + bar / 2, u - bar, u - bar), QColor(200, 215, 235));
        break;
      }
      case 2: {  // a chessboard
        const double u = side / 8.0;
        p.fillRect(QRectF(0, 0, side, side), QColor(235, 230, 215));
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) p.fillRect(QRectF(x * u, y * u, u, u), QColor(20, 20, 20));
        break;
      }
      case 3: {  // a crossword: a grid of light cells, some black
        const int cells = 11 + int(rng.next() % 6);
        const double u = side / cells;
        p.fillRect(QRectF(0, 0, side, side), QColor(248, 248, 244));
        p.setPen(QPen(Qt::black, std::max(1.0, u * 0.08)));
        for (int y = 0; y < cells; ++y)
          for (int x = 0; x < cells; ++x) {
            const QRectF cell(x * u, y * u, u, u);
            // About one cell in five is black. The draw is made for each cell, whichever way it
            // turns out.
            if (rng.next() % 5 == 0) p.fillRect(cell, Qt::black);
            else p.drawRect(cell);
          }
        break;
      }
      default: {  // text
        p.fillRect(QRectF(0, 0, side, side), QColor(248, 248, 244));
        QFont f;
        f.setPixelSize(std::max(6, int(side / 14)));
        p.setFont(f);
        p.setPen(Qt::black);
        for (int line = 0; line < 12; ++line)
          p.drawText(QPointF(0, (line + 1) * side / 13), QStringLiteral("Sommerfest 2026  Gruppe %1 ■ □ ■").arg(rng.next() % 100));
        break;
      }
    }
    p.restore();
  }
  p.restore();
}

}  // namespace

// Puts the settings of a shot in one line for test messages. The main values are always given, the
// others only when they have an effect or leave the usual value. The code's text is not included,
// only whether there is a card.
QString ShotSpec::Describe() const {
  QString extra;
  if (contrast < 1.0) extra += QStringLiteral(" contrast %1").arg(contrast, 0, 'f', 2);
  if (darkEdge) extra += QStringLiteral(" dark edge");
  if (damage > 0) extra += QStringLiteral(" damaged %1").arg(damage, 0, 'f', 2);
  if (squash < 1.0) extra += QStringLiteral(" squash %1").arg(squash, 0, 'f', 2);
  if (defocus > 0) extra += QStringLiteral(" defocus %1").arg(defocus, 0, 'f', 2);
  if (exposure != 1.0) extra += QStringLiteral(" exposure %1").arg(exposure, 0, 'f', 2);
  if (quality != 90) extra += QStringLiteral(" quality %1").arg(quality);
  if (band != Band::None)
    extra += QStringLiteral(" %1 %2 modules at %3")
                 .arg(band == Band::Glare ? QStringLiteral("glare") : QStringLiteral("finger"))
                 .arg(bandWidth, 0, 'f', 1)
                 .arg(bandAngle, 0, 'f', 0);
  if (washedOut) extra += QStringLiteral(" washed out");
  if (glossFinder >= 0)
    extra += QStringLiteral(" gloss over finder %1 (%2 modules, %3)").arg(glossFinder).arg(glossRadius, 0, 'f', 1).arg(glossCover, 0, 'f', 2);
  if (bow != 0) extra += QStringLiteral(" bow %1").arg(bow, 0, 'f', 2);
  if (wave > 0) extra += QStringLiteral(" wave %1 period %2").arg(wave, 0, 'f', 2).arg(wavePeriod, 0, 'f', 2);
  if (shake > 0) extra += QStringLiteral(" shake %1 px at %2").arg(shake, 0, 'f', 1).arg(shakeAngle, 0, 'f', 0);
  if (grain > 0) extra += QStringLiteral(" grain %1").arg(grain);
  if (photoClutter) extra += QStringLiteral(" photo clutter");
  if (!note.isEmpty()) extra += QLatin1Char(' ') + note;
  if (width > 0) extra += QStringLiteral(" %1 x %2").arg(width).arg(height);
  // Each arg fills the lowest placeholder left, so the order of the calls must match the numbers;
  // the second percent sign in "%2%" is literal. extra is appended after the last arg, so a
  // percent sign in note cannot be taken for a placeholder.
  return QStringLiteral("%1 symbol %2% tilt %3 keystone %4%5 blur %6 noise %7 light %8%9 exif %10")
      .arg(code.isEmpty() ? QStringLiteral("no card") : QStringLiteral("card"))
      .arg(codeShare * 100, 0, 'f', 1)
      .arg(tiltDeg, 0, 'f', 0)
      .arg(keystone, 0, 'f', 2)
      .arg(keystoneSide ? QStringLiteral("lr") : QStringLiteral("tb"))
      .arg(blur, 0, 'f', 2)
      .arg(noise)
      .arg(light, 0, 'f', 2)
      .arg(clutter ? QStringLiteral(" clutter") : QString())
      .arg(orientation) + extra;
}

// Draws a shot for one or two of the conditions 1 to 7; other numbers add nothing. The common
// values are drawn first, so shots of one seed and code share them until a condition replaces
// some. The order of the draws is part of the result: a new one in between changes all later
// values.
ShotSpec RoughShotSpec(unsigned seed, const QString& code, int condition, int second) {
  XorShift rng(uint64_t(seed) * 15485863 + 101);
  ShotSpec s;
  s.code = code;
  s.seed = seed;
  const QSize size = CameraSize(rng);
  s.width = size.width();
  s.height = size.height();
  s.codeShare = rng.range(0.06, 0.16);
  s.tiltDeg = rng.range(-30, 30);
  s.keystone = rng.range(1.0, 1.1);
  s.keystoneSide = int(rng.next() % 2);
  s.noise = 3 + int(rng.next() % 4);
  s.light = rng.range(0.0, 0.4);
  s.quality = 75 + int(rng.next() % 16);
  s.clutter = rng.next() % 2 == 0;
  static const int kOrientations[4] = {1, 3, 6, 8};
  s.orientation = kOrientations[rng.next() % 4];
  // An empty code skips the draw, so the conditions of a shot without a card get other values than
  // those of a card with the same seed.
  s.photoClutter = code.isEmpty() || rng.next() % 3 == 0;
  const double megapixels = double(s.width) * s.height / 24e6;
  // The second condition works on what the first left. 5 followed by 6 keeps the stronger grain
  // and the lower quality, while 6 followed by 5 sets both anew.
  for (const int c : {condition, second}) {
    switch (c) {
      case 1:
        s.glossFinder = int(rng.next() % 3);
        s.glossRadius = rng.range(5.0, 8.0);
        s.glossCover = rng.range(0.8, 0.92);
        break;
      case 2: s.bow = rng.range(0.8, 1.8) * (rng.next() % 2 ? 1 : -1); break;
      case 3:
        s.wave = rng.range(0.5, 1.0);
        s.wavePeriod = rng.range(0.7, 1.4);
        break;
      case 4:
        // The drawn length holds for 24 megapixels and scales with the edge, not the area: at 6
        // megapixels the factor is 0.5.
        s.shake = rng.range(3.0, 12.0) * std::sqrt(megapixels);
        s.shakeAngle = rng.range(0, 180);
        break;
      case 5:
        s.grain = 14 + int(rng.next() % 11);
        s.quality = 40 + int(rng.next() % 21);
        break;
      case 6:
        s.codeShare = rng.range(0.03, 0.045);
        s.grain = std::max(s.grain, 10 + int(rng.next() % 9));
        s.quality = std::min(s.quality, 60 + int(rng.next() % 21));
        break;
      case 7: s.tiltDeg = rng.range(60, 120) * (rng.next() % 2 ? 1 : -1); break;
      default: break;
    }
  }
  // A person reads a card smeared over at most about a module and a third:
  // the shake of the small cards is kept to that.
  const double modulePixels = s.codeShare * std::min(s.width, s.height) / 21;
  s.shake = std::min(s.shake, 1.3 * modulePixels);
  return s;
}

// Gives the same nine characters for the same seed. The alphabet leaves out l and 0, and the 34
// below is its length without the terminating zero, so the two have to change together.
QString RandomCode(unsigned seed) {
  static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyz123456789";
  XorShift rng(seed + 7777);
  QString code;
  for (int i = 0; i < 9; ++i) code += QLatin1Char(kAlphabet[rng.next() % 34]);
  return code;
}

// Moderate shots: any card is tilted by 30 degrees at most and takes at least 0.06 of the short
// edge. The picture size is not set here; the caller passes it to Shot.
ShotSpec RandomShotSpec(unsigned seed, const QString& code) {
  XorShift rng(seed);
  ShotSpec s;
  s.code = code;
  s.seed = seed;
  s.codeShare = rng.range(0.06, 0.30);
  s.tiltDeg = rng.range(-30, 30);
  s.keystone = rng.range(1.0, 1.13);
  s.keystoneSide = int(rng.next() % 2);
  s.blur = rng.range(0.0, 0.45);
  s.noise = 2 + int(rng.next() % 7);
  s.light = rng.range(0.0, 0.5);
  s.clutter = rng.next() % 2 == 0;
  const uint32_t o = rng.next() % 8;
  // One shot in eight is stored with value 6 and one in eight with 8; the rest are upright.
  s.orientation = o == 0 ? 6 : o == 1 ? 8 : 1;
  return s;
}

// Harder shots than RandomShotSpec gives. The seed is multiplied and shifted first, so that equal
// seeds do not start both generators at the same state.
ShotSpec RandomHardShotSpec(unsigned seed, const QString& code) {
  XorShift rng(uint64_t(seed) * 7919 + 13);
  ShotSpec s;
  s.code = code;
  s.seed = seed;
  const double u = rng.unit();
  // Squaring favours small symbols within 0.045 to 0.2: the middle value u = 0.5 gives only about
  // 0.084.
  s.codeShare = 0.045 + 0.155 * u * u;
  s.tiltDeg = rng.range(-50, 50);
  s.keystone = rng.range(1.0, 1.35);
  s.keystoneSide = int(rng.next() % 2);
  s.squash = rng.range(0.7, 1.0);
  s.blur = 0;
  // Out of focus as the lens makes it: up to a blur of 0.1 % of the short
  // edge (4 pixels of a 24 MP shot), so up to half a module on the smallest
  // symbols (21 modules) and little on large ones.
  s.defocus = rng.range(0.0, 0.001) * 21 / s.codeShare;
  s.noise = 4 + int(rng.next() % 11);
  s.light = rng.range(0.0, 0.6);
  s.exposure = rng.range(0.35, 1.25);
  s.quality = 70 + int(rng.next() % 23);
  s.clutter = rng.next() % 2 == 0;
  const uint32_t o = rng.next() % 6;
  s.orientation = o == 0 ? 6 : o == 1 ? 8 : 1;
  return s;
}

// A hard shot with a band over its symbol. The band comes from a generator of its own, so all
// other values equal those of RandomHardShotSpec for the same seed, and the two shots can be
// compared.
ShotSpec RandomBandedShotSpec(unsigned seed, const QString& code) {
  ShotSpec s = RandomHardShotSpec(seed, code);
  XorShift rng(uint64_t(seed) * 104729 + 7);
  s.band = rng.next() % 2 ? ShotSpec::Band::Glare : ShotSpec::Band::Finger;
  s.bandWidth = rng.range(5.0, 9.0);
  s.bandAngle = rng.range(0.0, 180.0);
  return s;
}

// Paints the background, clutter and card, then applies light, shake, the scene hook, exposure,
// noise and grain, and turns the result last. The size comes from w and h, not from spec;
// orientations 5 to 8 return it with the sides swapped. symbol, if given, receives the symbol's
// corners without the quiet zone, in coordinates of the returned picture. It is not filled when no
// card is drawn.
QImage Shot(int w, int h, const ShotSpec& spec, QPolygonF* symbol) {
  XorShift rng(spec.seed);
  QRect cardRect;
  QPolygonF symbolAt;  // the symbol's corners in the upright shot
  // The scene: the photo-like background without its own noise (added last).
  QImage pic(w, h, QImage::Format_RGB32);
  {
    QPainter p(&pic);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(int(rng.next() % 360), 80, 190));
    g.setColorAt(1, QColor::fromHsv(int(rng.next() % 360), 110, 90));
    p.fillRect(pic.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 30; ++i) {
      // One draw a statement where a call needs several, as in Photo, so that the order does not
      // depend on the compiler.
      const int value = int(rng.next() % 256), saturation = int(rng.next() % 200);
      QColor c = QColor::fromHsv(int(rng.next() % 360), saturation, value);
      c.setAlpha(130);
      p.setBrush(c);
      const double r = rng.range(2, std::min(w, h) / 4.0);
      const double y = rng.range(0, h);
      p.drawEllipse(QPointF(rng.range(0, w), y), r, r);
    }
    if (spec.clutter) drawClutter(p, w, h, rng);
    if (spec.photoClutter) drawPhotoClutter(p, w, h, rng);

    if (!spec.code.isEmpty()) {
      // The card: white paper around the symbol, drawn from a picture whose
      // modules are fewer pixels the softer the card, and mapped onto the
      // tilted, keystoned outline with smooth (bilinear) sampling.
      const double symbolSide = spec.codeShare * std::min(w, h);
      // Drawn at one pixel a module just to learn the module count, which depends on the code.
      const QImage probe = QrPicture(spec.code, 1);
      const int modules = std::max(1, probe.width());  // with the quiet zone
      const double targetModule = symbolSide / (modules - 8);
      // Softness comes from enlarging a coarse picture. With 19 pixels a module in the shot and a
      // blur of 0.25, the source has about 10, and the smooth mapping below spreads each edge over
      // the difference.
      int srcModule = std::clamp(int(std::lround(targetModule / (1.0 + 4.0 * spec.blur))), 1, 24);
      if (spec.defocus > 0) srcModule = std::max(srcModule, 6);  // pixels for the blur to spread over
      QImage qr = QrPicture(spec.code, srcModule);
      if (spec.contrast < 1.0)  // faint print: dark modules only part of the way to black
        FadeInk(qr, std::clamp(int(std::lround(250 * (1.0 - spec.contrast))), 0, 250));
      if (spec.damage > 0) {  // ink over the data, none over the finders, timing and format
        const int n = modules - 8;  // modules of the symbol itself
        // A separate generator, so that damage does not shift the draws that place the card.
        XorShift scribble(spec.seed + 99);
        QPainter dp(&qr);
        for (int my = 0; my < n; ++my)
          for (int mx = 0; mx < n; ++mx) {
            // Besides the finders this spares their separators and the format modules next to
            // them; row and column 6 hold the timing patterns. Only modules that pass these tests
            // use up a draw.
            const bool finder = (mx < 9 && my < 9) || (mx >= n - 8 && my < 9) || (mx < 9 && my >= n - 8);
            if (finder || mx == 6 || my == 6 || scribble.unit() >= spec.damage) continue;
            const QRect at((mx + 4) * srcModule, (my + 4) * srcModule, srcModule, srcModule);
            // Inverts the module, judged by its centre pixel. A damage of 0.1 flips about one data
            // module in ten.
            dp.fillRect(at, qGray(qr.pixel(at.center())) < 128 ? Qt::white : Qt::black);
          }
      }
      // These work on the flat symbol, before bending, blurring and mapping, so their marks follow
      // the paper. The print hook comes last and gets the picture with all of them in it.
      if (spec.band != ShotSpec::Band::None || spec.washedOut) CoverMiddle(qr, srcModule, spec);
      if (spec.glossFinder >= 0) GlossOver(qr, srcModule, spec);
      if (spec.print) spec.print(qr, srcModule);
      QImage card(int(qr.width() * 1.5), int(qr.height() * 1.8), QImage::Format_RGB32);
      card.fill(QColor(250, 250, 246));
      {
        QPainter cp(&card);
        // A quarter of the spare height goes above the symbol: the card is 1.8 symbol pictures
        // high, so the picture spans 0.2 to 1.2 and the caption fits at 1.3 to 1.7.
        cp.drawImage((card.width() - qr.width()) / 2, (card.height() - qr.height()) / 4, qr);
        if (spec.darkEdge) {  // the dark surface the card lies on, up to 1.5 modules left of the symbol
          // The symbol begins 4 modules into its picture, so a strip reaching 2.5 modules in cuts
          // the quiet zone on the left down to 1.5.
          const int edge = (card.width() - qr.width()) / 2 + int(2.5 * srcModule);
          cp.fillRect(0, 0, edge, card.height(), QColor(28, 26, 30));
        }
        QFont f;
        f.setPixelSize(std::max(4, qr.height() / 10));
        cp.setFont(f);
        cp.setPen(Qt::black);
        cp.drawText(QRectF(0, qr.height() * 1.3, card.width(), qr.height() * 0.4), Qt::AlignCenter,
                    QStringLiteral("Your photos online: ") + spec.code);
      }
      if (spec.bow != 0 || spec.wave > 0)
        BendCard(card, srcModule, qr.width() - 8.0 * srcModule, spec, rng.range(0, 2 * M_PI));
      // defocus is given in modules and becomes source pixels here. Done after the caption and the
      // bend, so the whole card is equally soft.
      GaussianBlur(card, spec.defocus * srcModule);
      const double scale = targetModule / srcModule;
      // Foreshortened along the direction whose edges the keystone makes unequal.
      const double cw = card.width() * scale * (spec.keystoneSide == 1 ? spec.squash : 1.0);
      const double ch = card.height() * scale * (spec.keystoneSide == 0 ? spec.squash : 1.0);
      // Outline: the near edge longer by the keystone ratio, then turned.
      const double k = std::sqrt(spec.keystone);
      // One edge is multiplied by k and the opposite one divided by it, which gives the ratio
      // wanted and keeps the size in between. A keystone of 1.21 makes k = 1.1. The bottom edge is
      // the longer one for side 0, the right edge for side 1.
      QPolygonF quad;
      if (spec.keystoneSide == 0)
        quad << QPointF(-cw / 2 / k, -ch / 2) << QPointF(cw / 2 / k, -ch / 2) << QPointF(cw / 2 * k, ch / 2)
             << QPointF(-cw / 2 * k, ch / 2);
      else
        quad << QPointF(-cw / 2, -ch / 2 / k) << QPointF(cw / 2, -ch / 2 * k) << QPointF(cw / 2, ch / 2 * k)
             << QPointF(-cw / 2, ch / 2 / k);
      const double margin = std::hypot(cw, ch) / 2 * 1.1;
      // Leaves room for half the card's diagonal and a tenth more. When the picture is too small
      // for that, both limits meet in the middle: a height of 500 with a margin of 300 gives 250
      // to 250.
      const double cy = rng.range(std::min(margin, h / 2.0), std::max(h - margin, h / 2.0));
      const QPointF centre(rng.range(std::min(margin, w / 2.0), std::max(w - margin, w / 2.0)), cy);
      // Qt applies the last operation first, so the outline is turned about its own centre and
      // then moved into place.
      const QTransform turn = QTransform().translate(centre.x(), centre.y()).rotate(spec.tiltDeg);
      QPolygonF target = turn.map(quad);
      QTransform map;
      QPolygonF source;
      source << QPointF(0, 0) << QPointF(card.width(), 0) << QPointF(card.width(), card.height())
             << QPointF(0, card.height());
      // If no mapping exists the card is left out, and symbolAt and cardRect stay empty for the
      // steps below.
      if (QTransform::quadToQuad(source, target, map)) {
        {
          // Must repeat the offsets used when qr was drawn on the card, integer division included,
          // plus the quiet zone; otherwise the reported corners drift away from the printed
          // symbol.
          const QPointF at((card.width() - qr.width()) / 2 + 4 * srcModule, (card.height() - qr.height()) / 4 + 4 * srcModule);
          const double side = qr.width() - 8 * srcModule;
          symbolAt = map.map(QPolygonF() << at << at + QPointF(side, 0) << at + QPointF(side, side) << at + QPointF(0, side));
          if (symbol) *symbol = symbolAt;
        }
        p.save();
        p.setTransform(map);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QPointF(0, 0), card);
        p.restore();
        cardRect = target.boundingRect().toAlignedRect();
      }
    }

    if (spec.light > 0) {  // light falling off towards one side
      const double x2 = rng.range(0, w);
      QLinearGradient shade(rng.range(0, w), 0, x2, h);
      shade.setColorAt(0, QColor(0, 0, 0, 0));
      shade.setColorAt(1, QColor(0, 0, 0, int(255 * spec.light)));
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(pic.rect(), shade);
    }
  }
  if (spec.shake > 0 && !cardRect.isEmpty()) {  // only the card's surroundings: nothing else is read
    // Smear samples only inside the region it is given, so the margin lets the card's edges spread
    // into their surroundings.
    const int reach = int(std::ceil(spec.shake)) + 2;
    Smear(pic, cardRect.adjusted(-reach, -reach, reach, reach), spec.shake, spec.shakeAngle);
  }
  // The hook sees the upright picture and the symbol's corners, empty without a card. What it
  // paints still gets the exposure, noise and grain.
  if (spec.scene) spec.scene(pic, symbolAt);
  if (spec.exposure != 1.0) {  // the light level of the whole shot, before the sensor's noise
    // Fixed point with 8 fraction bits: an exposure of 0.5 gives 128 and turns 200 into 100. At
    // 1.25 the factor is 320, and 220 would become 275, which is cut to 255 like an overexposed
    // spot.
    const int f = int(std::lround(spec.exposure * 256));
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const QRgb c = line[x];
        line[x] = qRgb(std::min(255, qRed(c) * f >> 8), std::min(255, qGreen(c) * f >> 8),
                       std::min(255, qBlue(c) * f >> 8));
      }
    }
  }
  if (spec.noise > 0) {
    // A noise of 5 gives 11 values, from -5 to 5, applied to all channels alike.
    const int span = 2 * spec.noise + 1;
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const int n = int(rng.next() % unsigned(span)) - spec.noise;
        const QRgb c = line[x];
        line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                       std::clamp(qBlue(c) + n, 0, 255));
      }
    }
  }
  if (spec.grain > 0) {  // high-ISO grain: luminance noise and colour noise of its own in every channel
    XorShift grainRng(uint64_t(spec.seed) * 31 + 5);
    const int span = 2 * spec.grain + 1, colour = spec.grain * 2 / 3, colourSpan = 2 * colour + 1;
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < w; ++x) {
        // One draw serves all three values, taken from different bits. A grain of 15 gives
        // brightness steps up to 15 and colour steps up to 10; green moves against red and blue,
        // so the colour shifts and not just the brightness.
        const uint32_t r = grainRng.next();
        const int n = int(r % unsigned(span)) - spec.grain;
        const int cr = int((r >> 8) % unsigned(colourSpan)) - colour;
        const int cb = int((r >> 20) % unsigned(colourSpan)) - colour;
        const QRgb c = line[x];
        line[x] = qRgb(std::clamp(qRed(c) + n + cr, 0, 255), std::clamp(qGreen(c) + n - (cr + cb) / 2, 0, 255),
                       std::clamp(qBlue(c) + n + cb, 0, 255));
      }
    }
  }
  // Stored as the camera held it, so that a viewer's turn for the EXIF value
  // shows it upright: 6 is turned clockwise, 8 anticlockwise; 2, 4, 5 and 7
  // are mirrored.
  QTransform stored;
  switch (spec.orientation) {
    case 2: stored = QTransform(-1, 0, 0, 1, w, 0); break;
    case 3: stored = QTransform(-1, 0, 0, -1, w, h); break;
    case 4: stored = QTransform(1, 0, 0, -1, 0, h); break;
    case 5: stored = QTransform(0, 1, 1, 0, 0, 0); break;
    // Maps (x, y) to (y, w - x): the upright top left corner ends at the bottom left, and a
    // clockwise turn brings it back.
    case 6: stored = QTransform(0, -1, 1, 0, 0, w); break;
    case 7: stored = QTransform(0, -1, -1, 0, h, w); break;
    case 8: stored = QTransform(0, 1, -1, 0, h, 0); break;
    default: return pic;
  }
  // transformed() drops the offsets and fits the picture to its own origin. The offsets in the
  // matrices above do the same for the corners, so both stay aligned.
  if (symbol) *symbol = stored.map(*symbol);
  return pic.transformed(stored);
}

// Draws marks around the given centres, each on a light square one module wider on every side.
// angle turns every mark about its own centre only, so a caller who wants a turned symbol has to
// turn the centres too.
void DrawFinderMarks(QImage& pic, const QList<QPointF>& centres, double module, double angle) {
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const QPointF& c : centres) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.fillRect(QRectF(-4.5 * module, -4.5 * module, 9 * module, 9 * module), QColor(245, 245, 240));
    drawFinderLike(p, QPointF(-3.5 * module, -3.5 * module), module);
    p.restore();
  }
}

// Draws three proper finder marks around random modules, something a reader may locate but that
// carries no encoded data. With 21 modules of 4 pixels, half is 42 and the light card reaches 16
// pixels further. The same seed gives the same modules.
void DrawFakeSymbol(QImage& pic, QPointF centre, int dimension, double module, double angle, unsigned seed) {
  XorShift rng(seed);
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(centre);
  p.rotate(angle);
  const double half = dimension * module / 2;
  p.fillRect(QRectF(-half - 4 * module, -half - 4 * module, (dimension + 8) * module, (dimension + 8) * module),
             QColor(245, 245, 240));
  for (int y = 0; y < dimension; ++y)
    for (int x = 0; x < dimension; ++x)
      if (rng.next() & 1) p.fillRect(QRectF(x * module - half, y * module - half, module, module), Qt::black);
  for (QPointF at : {QPointF(0, 0), QPointF(dimension - 7, 0), QPointF(0, dimension - 7)}) {
    const QPointF corner(at.x() * module - half, at.y() * module - half);
    // Wipes the random modules under and around the mark, so that its rings and separator stand
    // clear.
    p.fillRect(QRectF(corner - QPointF(module, module), QSizeF(9 * module, 9 * module)), QColor(245, 245, 240));
    drawFinderLike(p, corner, module);
  }
}

// The right and lower quarters take the odd pixel: a width of 101 splits into 50 and 51. The four
// must cover the whole picture, because a new QImage starts with undefined pixels.
QImage CornerPicture(int w, int h) {
  QImage pic(w, h, QImage::Format_RGB32);
  QPainter p(&pic);
  p.fillRect(0, 0, w / 2, h / 2, kCornerTL);
  p.fillRect(w / 2, 0, w - w / 2, h / 2, kCornerTR);
  p.fillRect(0, h / 2, w / 2, h - h / 2, kCornerBL);
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kCornerBR);
  return pic;
}

// Compares channel by channel with the tolerance included, so 0 asks for equal colours. Alpha is
// not looked at.
bool Near(const QColor& c, const QColor& want, int tolerance) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

}  // namespace ImagingFixtures

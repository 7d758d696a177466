// Same-directory include: the load benchmark compiles this file too.
#include "imaging_fixtures.h"

#include <zint.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>

namespace ImagingFixtures {

QImage QrPicture(const QString& code, int moduleScale) {
  zint_symbol* s = ZBarcode_Create();
  if (!s) return {};
  s->symbology = BARCODE_QRCODE;
  s->input_mode = UNICODE_MODE;
  s->scale = 0.5f;  // one pixel per module; scaled up below
  const QByteArray utf8 = code.toUtf8();
  QImage out;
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
        const unsigned char* px = s->bitmap + 3 * (y * w + x);
        if (px[0] < 128)
          p.fillRect((x + quiet) * moduleScale, (y + quiet) * moduleScale, moduleScale, moduleScale,
                     Qt::black);
      }
  }
  ZBarcode_Delete(s);
  return out;
}

QImage Photo(int w, int h, const QString& code, unsigned seed, double qrShare) {
  QImage pic(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  {
    QPainter p(&pic);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 90, 200));
    g.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 120, 90));
    p.fillRect(pic.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
      QColor c = QColor::fromHsv(int(rng.bounded(360)), int(rng.bounded(200)), int(rng.bounded(256)));
      c.setAlpha(120);
      p.setBrush(c);
      p.setPen(Qt::NoPen);
      const int r = int(rng.bounded(std::max(2, std::min(w, h) / 4))) + 1;
      p.drawEllipse(QPoint(int(rng.bounded(w)), int(rng.bounded(h))), r, r);
    }
    if (!code.isEmpty()) {
      QImage qr = QrPicture(code, 1);
      if (!qr.isNull()) {
        const int side = std::max(qr.width(), int(std::min(w, h) * qrShare));
        const int card = side * 5 / 4;
        p.setBrush(Qt::white);
        p.drawRect((w - card) / 2, (h - card) / 2, card, card);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect((w - side) / 2, (h - side) / 2, side, side), qr);
      }
    }
  }
  // Mild sensor-like noise, so the JPEG is not unrealistically small.
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
    for (int x = 0; x < w; ++x) {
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
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  tiff += QByteArray("\x01\0", 2);
  tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
  tiff += char(orientation & 0xFF);
  tiff += char((orientation >> 8) & 0xFF);
  tiff += QByteArray("\0\0", 2);
  tiff += QByteArray("\0\0\0\0", 4);
  QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int len = int(payload.size()) + 2;
  QByteArray seg("\xFF\xE1", 2);
  seg += char((len >> 8) & 0xFF);
  seg += char(len & 0xFF);
  return seg + payload;
}
}  // namespace

QByteArray Jpeg(const QImage& pic, int orientation, int quality) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  if (!pic.save(&buf, "JPG", quality)) return {};
  if (orientation != 0 && bytes.size() > 2) bytes.insert(2, exifSegment(orientation));
  return bytes;
}

QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = QDir(dir).filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  if (f.write(bytes) != bytes.size()) return {};
  return path;
}

QImage CornerPicture(int w, int h) {
  QImage pic(w, h, QImage::Format_RGB32);
  QPainter p(&pic);
  p.fillRect(0, 0, w / 2, h / 2, kCornerTL);
  p.fillRect(w / 2, 0, w - w / 2, h / 2, kCornerTR);
  p.fillRect(0, h / 2, w / 2, h - h / 2, kCornerBL);
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kCornerBR);
  return pic;
}

bool Near(const QColor& c, const QColor& want, int tolerance) {
  return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
         std::abs(c.blue() - want.blue()) <= tolerance;
}

}  // namespace ImagingFixtures

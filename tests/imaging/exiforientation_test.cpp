// The EXIF orientation reader: only one SHORT holding 1..8 turns an image.

#include "imaging/exiforientation.h"
#include "imaging/imageprocessing.h"
#include "support/imaging_fixtures.h"

#include <Magick++.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace F = ImagingFixtures;

namespace {

// An EXIF block ("Exif\0\0", TIFF header, IFD0) with the given entries, each
// 12 bytes as written in the file's byte order.
struct Ifd {
  bool big = false;
  // Low byte first unless big is set: 0x0112 becomes 12 01 in little-endian order and 01 12 in
  // big-endian.
  QByteArray u16(int v) const {
    QByteArray b(2, '\0');
    b[big ? 1 : 0] = char(v & 0xFF);
    b[big ? 0 : 1] = char((v >> 8) & 0xFF);
    return b;
  }
  QByteArray u32(uint32_t v) const {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[big ? 3 - i : i] = char((v >> (8 * i)) & 0xFF);
    return b;
  }
  // The value field is four bytes wide: shorter values sit at its start with zeros behind, longer
  // ones are cut. A big-endian SHORT 6 is therefore 00 06 00 00.
  QByteArray entry(int tag, int type, uint32_t count, const QByteArray& value) const {
    return u16(tag) + u16(type) + u32(count) + value.leftJustified(4, '\0', true);
  }
  QByteArray shortEntry(int tag, int value) const { return entry(tag, 3, 1, u16(value)); }
  // IFD0 starts at offset 8, counted from the byte order mark and not from "Exif". A negative
  // declared writes the true number of entries; any other value lets the count disagree with what
  // follows.
  QByteArray block(const QList<QByteArray>& entries, int declared = -1) const {
    QByteArray tiff = QByteArray(big ? "MM" : "II") + u16(42) + u32(8);
    tiff += u16(declared < 0 ? int(entries.size()) : declared);
    for (const QByteArray& e : entries) tiff += e;
    tiff += u32(0);
    // The length is given because the literal holds NUL bytes, which would otherwise end it after
    // "Exif".
    return QByteArray("Exif\0\0", 6) + tiff;
  }
};

int read(const QByteArray& b) {
  return ExifOrientation::Read(reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size())).value;
}

}  // namespace

TEST(ExifOrientation, OnlyASingleShortFromOneToEightCounts) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const Ifd w{big};
    const QByteArray other = w.shortEntry(0x010F, 6);  // Make, not the orientation
    struct Case {
      const char* what;
      QByteArray block;
      int want;
    };
    // The damaged blocks are cut by offset: 6 + 8 + 2 + 9 keeps the prefix, the TIFF header, the
    // entry count and nine of the entry's twelve bytes, so its value is incomplete. An overstated
    // count still yields the entry that is present, and a block without the "Exif" prefix is read
    // too.
    const Case cases[] = {
        {"6", w.block({w.shortEntry(0x0112, 6)}), 6},
        {"8 after another entry", w.block({other, w.shortEntry(0x0112, 8)}), 8},
        {"1", w.block({w.shortEntry(0x0112, 1)}), 1},
        {"0", w.block({w.shortEntry(0x0112, 0)}), 0},
        {"9", w.block({w.shortEntry(0x0112, 9)}), 0},
        {"12", w.block({w.shortEntry(0x0112, 12)}), 0},
        {"65535", w.block({w.shortEntry(0x0112, 65535)}), 0},
        {"text \"66\"", w.block({w.entry(0x0112, 2, 3, "66")}), 0},
        {"rational 8", w.block({w.entry(0x0112, 5, 1, w.u32(40))}), 0},
        {"LONG 6", w.block({w.entry(0x0112, 4, 1, w.u32(6))}), 0},
        {"two SHORTs", w.block({w.entry(0x0112, 3, 2, w.u16(6) + w.u16(6))}), 0},
        {"no orientation", w.block({other}), 0},
        {"more entries declared than present", w.block({w.shortEntry(0x0112, 3)}, 4000), 3},
        {"cut inside the entry", w.block({w.shortEntry(0x0112, 6)}).left(6 + 8 + 2 + 9), 0},
        {"bad byte order", QByteArray("Exif\0\0XX", 8) + w.block({w.shortEntry(0x0112, 6)}).mid(8), 0},
        {"IFD offset past the end", QByteArray("Exif\0\0", 6) + (big ? "MM" : "II") + w.u16(42) + w.u32(0xFFFFFFF0u), 0},
        {"TIFF header only", w.block({w.shortEntry(0x0112, 5)}).mid(6), 5},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(read(c.block), c.want);
    }
  }
  // A null pointer gives 0 even when the length claims ten bytes.
  EXPECT_EQ(ExifOrientation::Read(nullptr, 10).value, 0);
}

TEST(ExifOrientation, ImagesWithAnInvalidValueStayAsStoredAndErectIsFinal) {
  QTemporaryDir dir;
  ImageProcessing ip;
  struct Case {
    int exif;
    QString name;
  };
  // 0x0106 has 6 as its low byte, so a reader that kept only one byte would wrongly turn this
  // image.
  for (const Case& c : {Case{65535, QString()}, Case{0x0106, QString()}, Case{6, QStringLiteral("Right top")}}) {
    SCOPED_TRACE(c.exif);
    const QString file = QStringLiteral("x%1.jpg").arg(c.exif);
    F::WriteFile(dir.path(), file, F::Jpeg(F::CornerPicture(40, 20), c.exif));
    // The full and the reduced load must agree on orientation and, for this small picture, on
    // size.
    for (const bool reduced : {false, true}) {
      GMImagePtr img = reduced ? ip.LoadReducedGMImg(QFile::encodeName(dir.path()), QFile::encodeName(file))
                               : ip.LoadGMImg(QFile::encodeName(dir.path()), QFile::encodeName(file));
      ASSERT_TRUE(img);
      const QString orientation = ip.GetImageOrientation(img);
      EXPECT_EQ(orientation, c.name);
      // Erect must succeed for an empty orientation as well, leaving the image as stored.
      ASSERT_TRUE(ip.Erect(orientation, img));
      // Orientation 6 is a quarter turn, so width and height swap: 40 x 20 becomes 20 x 40.
      EXPECT_EQ(QSize(int(img->columns()), int(img->rows())), c.name.isEmpty() ? QSize(40, 20) : QSize(20, 40));
      // Once upright, the image reads as upright: it is never turned twice.
      EXPECT_EQ(ip.GetImageOrientation(img), c.name.isEmpty() ? QString() : QStringLiteral("Top left"));
    }
  }
}

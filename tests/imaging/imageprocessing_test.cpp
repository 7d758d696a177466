// The image service: loading only as JPEG, orientation names and turning,
// reduction, pictures fitted and scaled, and the size-hinted load.

#include "base/filenames.h"
#include "base/globals.h"
#include "imaging/imageprocessing.h"
#include "imaging/jpegregion.h"

#include "support/imaging_fixtures.h"
#include "support/recording_seams.h"

#include <Magick++.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace F = ImagingFixtures;

namespace {

// Fixed first part of a load failure's message. The tests append the failed step and the file name
// in brackets, so a change of wording or of the two line breaks shows up in each of them.
const QString kCantRead = QStringLiteral("An Image can\u2019t be loaded.\n\n");

// InitializeOnce must come first, because GraphicsMagick has to be set up before an image is
// constructed. The width and height are cast to unsigned for Magick::Geometry, so negative sizes
// must not be passed in.
GMImagePtr blank(int w, int h) {
  ImageProcessing::InitializeOnce();
  return std::make_shared<Magick::Image>(Magick::Geometry(unsigned(w), unsigned(h)), Magick::Color("white"));
}

QSize sizeOf(const GMImagePtr& img) { return QSize(int(img->columns()), int(img->rows())); }

// QColor built from a QRgb drops the alpha byte, so comparisons made through this helper say
// nothing about opacity; tests that care read qAlpha from the pixel instead. The point must lie
// inside the picture.
QColor at(const QImage& pic, int x, int y) { return QColor(pic.pixel(x, y)); }

}  // namespace

TEST(ImageProcessing, OrientationNamesAndErectTurnTheImageUpright) {
  // A 64 x 32 picture with coloured quadrants stored under each orientation:
  // after Erect the corners show where each stored quadrant went.
  struct Case {
    // Value written into the file's EXIF block, 1 to 8. For 6, the 64 x 32 picture becomes 32 x
    // 64: the stored bottom left quadrant ends at the top left, and the stored top left one at the
    // top right.
    int exif;
    const char* name;
    QColor topLeft, topRight;
    // True for 5 to 8, where the turn exchanges width and height.
    bool swapped;
  };
  const Case cases[] = {
      {1, "Top left", F::kCornerTL, F::kCornerTR, false},
      {2, "Top right", F::kCornerTR, F::kCornerTL, false},
      {3, "Bottom right", F::kCornerBR, F::kCornerBL, false},
      {4, "Bottom left", F::kCornerBL, F::kCornerBR, false},
      {5, "Left top", F::kCornerTL, F::kCornerBL, true},
      {6, "Right top", F::kCornerBL, F::kCornerTL, true},
      {7, "Right bottom", F::kCornerBR, F::kCornerTR, true},
      {8, "Left bottom", F::kCornerTR, F::kCornerBR, true},
  };
  QTemporaryDir dir;
  ImageProcessing ip;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exif);
    const QString name = QStringLiteral("o%1.jpg").arg(c.exif);
    ASSERT_FALSE(F::WriteFile(dir.path(), name, F::Jpeg(F::CornerPicture(64, 32), c.exif)).isEmpty());
    GMImagePtr img = ip.LoadGMImg(QFile::encodeName(dir.path()), QFile::encodeName(name));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->attribute("EXIF:Orientation"), std::to_string(c.exif));
    const QString orientation = ip.GetImageOrientation(img);
    EXPECT_EQ(orientation, QString::fromLatin1(c.name));
    // Erect is steered by the name from GetImageOrientation, not by the number. It takes the
    // pointer by reference and may put another image in it, hence the second check for null.
    // Afterwards the tag must read 1, or the next reader would turn the upright picture again.
    EXPECT_TRUE(ip.Erect(orientation, img));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->attribute("EXIF:Orientation"), "1");
    EXPECT_EQ(sizeOf(img), c.swapped ? QSize(32, 64) : QSize(64, 32));
    const QImage pic = ip.GMimg2Pic(img);
    ASSERT_FALSE(pic.isNull());
    // Sampled four pixels in from the corner. Even in the narrow 32 x 64 result a quadrant is 16 x
    // 32, so the point stays clear of the blurred seams between colours, and Near absorbs the JPEG
    // loss.
    EXPECT_TRUE(F::Near(at(pic, 4, 4), c.topLeft)) << at(pic, 4, 4).name().toStdString();
    EXPECT_TRUE(F::Near(at(pic, pic.width() - 5, 4), c.topRight));
  }
}

TEST(ImageProcessing, OrientationOutsideTheTableAndNone) {
  struct Case {
    int exif;  // 0: no EXIF block
    QString name;
  };
  QTemporaryDir dir;
  ImageProcessing ip;
  // 9 and 12 lie just beyond and well beyond the eight defined orientations. Both must give an
  // empty name, as a file without EXIF does.
  for (const Case& c : {Case{0, QString()}, Case{12, QString()}, Case{9, QString()}}) {
    SCOPED_TRACE(c.exif);
    const QString file = QStringLiteral("x%1.jpg").arg(c.exif);
    F::WriteFile(dir.path(), file, F::Jpeg(F::CornerPicture(40, 20), c.exif));
    GMImagePtr img = ip.LoadGMImg(QFile::encodeName(dir.path()), QFile::encodeName(file));
    ASSERT_TRUE(img);
    EXPECT_EQ(ip.GetImageOrientation(img), c.name);
    if (c.name.isEmpty()) {
      // The tag is compared with its own earlier value, not with a constant, so the test does not
      // depend on how GraphicsMagick reports a missing or undefined orientation.
      const std::string before = img->attribute("EXIF:Orientation");
      // A second pointer to the same image. If Erect replaced the image instead of leaving it
      // alone, the pointer comparison below would fail even with equal pixels.
      GMImagePtr same = img;
      EXPECT_TRUE(ip.Erect(QString(), img));
      EXPECT_EQ(img, same);
      EXPECT_EQ(sizeOf(img), QSize(40, 20));
      EXPECT_EQ(img->attribute("EXIF:Orientation"), before);
    }
  }
  EXPECT_EQ(ip.GetImageOrientation(nullptr), QString());
}

TEST(ImageProcessing, ErectWithoutImageFailsAndSetsNoMessage) {
  // Logging has to be on before the call, since the last check of this test reads the reason from
  // the log.
  SetLoggingEnabled(true);
  ImageProcessing ip;
  ip.SetErrorMsg(QStringLiteral("earlier"));
  GMImagePtr none;
  EXPECT_FALSE(ip.Erect(QStringLiteral("Right top"), none));
  EXPECT_FALSE(none);
  // A missing image returns false but must not overwrite an earlier message, which may still be
  // waiting to be shown.
  EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("earlier"));
  // Why the turn failed is kept in the log.
  EXPECT_EQ(testLog().lines, QStringList{QStringLiteral("Turning the image Right top failed: no image")});
}

TEST(ImageProcessing, ReduceSizeKeepsTheRatioWithTheLongSideAt1024) {
  struct Case {
    QSize in, out;
  };
  // An image shrinks here only when both sides exceed 1024: 3000 x 1000 and 1024 x 2000 stay as
  // they are, while 1025 x 1025 does not. The shorter side is cut to a whole number, not rounded:
  // 4000 * 1024 / 6000 = 682.67 gives 682.
  const Case cases[] = {
      {{4000, 3000}, {1024, 768}}, {{3000, 4000}, {768, 1024}}, {{3000, 1000}, {3000, 1000}},
      {{1024, 2000}, {1024, 2000}}, {{2000, 2000}, {1024, 1024}}, {{1025, 1025}, {1024, 1024}},
      {{6000, 4000}, {1024, 682}},
  };
  ImageProcessing ip;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.width());
    GMImagePtr img = blank(c.in.width(), c.in.height());
    // A stale message is planted so that the check below proves ReduceSize clears it, also for the
    // sizes it leaves unchanged.
    ip.SetErrorMsg(QStringLiteral("earlier"));
    ip.ReduceSize(img);
    ASSERT_TRUE(img);
    EXPECT_EQ(sizeOf(img), c.out);
    EXPECT_TRUE(ip.ErrorMsg().isEmpty());
  }
}

TEST(ImageProcessing, ReducedLoadEndsAtTheSizesOfAFullLoadAndReduce) {
  // The decoder scales in the DCT domain; the result must still be the
  // exact size the full image reduces to, and keep its EXIF orientation.
  struct Case {
    QSize size;
    int exif;
  };
  QTemporaryDir dir;
  ImageProcessing ip;
  // The cases mix sizes that shrink with sizes that don't. 1030 x 1025 is barely over the limit
  // and gives 1024 x 1019 (1025 * 1024 / 1030 = 1019.03); 2999 x 1001, 1000 x 3000 and 600 x 400
  // have a side of at most 1024 and keep their size.
  for (const Case& c : {Case{{4000, 3000}, 0}, Case{{3000, 4000}, 6}, Case{{1030, 1025}, 0},
                        Case{{2999, 1001}, 3}, Case{{1000, 3000}, 0}, Case{{600, 400}, 8}}) {
    SCOPED_TRACE(c.size.width());
    const QString name = QStringLiteral("r%1x%2.jpg").arg(c.size.width()).arg(c.size.height());
    F::WriteFile(dir.path(), name, F::Jpeg(F::CornerPicture(c.size.width(), c.size.height()), c.exif, 80));
    GMImagePtr full = ip.LoadGMImg(QFile::encodeName(dir.path()), QFile::encodeName(name));
    ASSERT_TRUE(full);
    // The full load followed by ReduceSize is the yardstick: the expected size is computed by the
    // service itself, so both routes must share one rounding rule.
    ip.ReduceSize(full);
    GMImagePtr reduced = ip.LoadReducedGMImg(QFile::encodeName(dir.path()), QFile::encodeName(name));
    ASSERT_TRUE(reduced);
    EXPECT_EQ(sizeOf(reduced), sizeOf(full));
    ip.ReduceSize(reduced);  // the pipeline still calls it: nothing left to do
    EXPECT_EQ(sizeOf(reduced), sizeOf(full));
    EXPECT_EQ(ip.GetImageOrientation(reduced), ip.GetImageOrientation(full));
    const QImage pic = ip.GMimg2Pic(reduced);
    // Nothing has called Erect, so the quadrants are still where the file stores them, whatever
    // the orientation tag says.
    EXPECT_TRUE(F::Near(at(pic, 4, 4), F::kCornerTL));
    EXPECT_TRUE(F::Near(at(pic, pic.width() - 5, pic.height() - 5), F::kCornerBR));
  }
}

TEST(ImageProcessing, LoadFailuresNameTheirStep) {
  QTemporaryDir dir;
  F::WriteFile(dir.path(), QStringLiteral("text.jpg"), "this is no JPEG, only text\n");
  // Forty bytes can't even hold one quantisation table of 64 entries, so this file breaks off in
  // its headers, before any picture data.
  F::WriteFile(dir.path(), QStringLiteral("cut.jpg"), F::Jpeg(F::CornerPicture(64, 64)).left(40));
  // Cut off in the middle of its picture data, as an interrupted copy leaves it.
  const QByteArray photo = F::Jpeg(F::Photo(1600, 1200));
  F::WriteFile(dir.path(), QStringLiteral("half.jpg"), photo.left(photo.size() / 2));
  // A PNG under a JPEG name: another decoder would read it, the JPEG one must not.
  QImage png = F::CornerPicture(32, 32);
  png.save(dir.filePath(QStringLiteral("png.jpg")), "PNG");
  // A named pipe without a writer. A plain blocking open for reading would wait forever, so a
  // loader that opened it that way would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
  QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));

  SetLoggingEnabled(true);
  ImageProcessing ip;
  for (const char* n : {"missing.jpg", "text.jpg", "cut.jpg", "half.jpg", "png.jpg", "pipe.jpg", "folder.jpg"}) {
    SCOPED_TRACE(n);
    const QString name = QString::fromLatin1(n);
    // The log is emptied for each file, because the reduced load at the end of the loop may add
    // lines of its own and exactly one line is expected after the full load.
    testLog().lines.clear();
    EXPECT_FALSE(ip.LoadGMImg(QFile::encodeName(dir.path()), QFile::encodeName(name)));
    EXPECT_EQ(ip.ErrorMsg(), kCantRead + QStringLiteral(" (open as GMImageMBS, ") + name + QStringLiteral(")"));
    // The box names the step; what the decoder said is kept in the log.
    const QString logged = name + QStringLiteral(" can't be decoded: ");
    const QStringList lines = testLog().lines.filter(logged);
    ASSERT_EQ(lines.size(), 1) << testLog().lines.join(QLatin1Char('|')).toStdString();
    // Longer than the fixed prefix means that the decoder's own text follows it.
    EXPECT_GT(lines[0].size(), logged.size());
    // libjpeg merely warns about a file that ends early and fills up the missing rows. The loader
    // must treat that warning as a failure, or half a photo would pass as a whole one.
    if (name == QLatin1String("half.jpg")) EXPECT_TRUE(lines[0].contains(QStringLiteral("Premature end"))) << lines[0].toStdString();
    EXPECT_FALSE(ip.LoadReducedGMImg(QFile::encodeName(dir.path()), QFile::encodeName(name)));
    EXPECT_TRUE(ip.ErrorMsg().startsWith(kCantRead));
  }
  // An empty name, the parent folder and a path that climbs out of the folder are refused under
  // another step name, "fi = nil", than files that can't be decoded.
  for (const char* n : {"", "..", "../escape.jpg"}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(ip.LoadGMImg(QFile::encodeName(dir.path()), n));
    EXPECT_EQ(ip.ErrorMsg(), kCantRead + QStringLiteral(" (fi = nil, ") + QString::fromLatin1(n) + QStringLiteral(")"));
  }
  // No folder: no image, and the message stays as it was.
  ip.SetErrorMsg(QStringLiteral("earlier"));
  EXPECT_FALSE(ip.LoadGMImg(QByteArray(), "a.jpg"));
  // Here the folder path names an existing text file, which must be treated like having no folder
  // at all.
  EXPECT_FALSE(ip.LoadGMImg(QFile::encodeName(dir.filePath(QStringLiteral("text.jpg"))), "a.jpg"));
  EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("earlier"));
}

TEST(ImageProcessing, PicturesFittedAndScaled) {
  ImageProcessing ip;
  struct Case {
    QSize in, out;
  };
  // The longer side becomes exactly 116 and the other follows: 150 * 116 / 300 = 58. Smaller
  // pictures are enlarged too, so 50 x 25 also ends at 116 x 58.
  for (const Case& c : {Case{{300, 150}, {116, 58}}, Case{{150, 300}, {58, 116}}, Case{{200, 200}, {116, 116}},
                        Case{{50, 25}, {116, 58}}}) {
    SCOPED_TRACE(c.in.width());
    GMImagePtr img = blank(c.in.width(), c.in.height());
    const QImage pic = ip.Fit2Pic(img, 116);
    EXPECT_EQ(pic.size(), c.out);
    EXPECT_EQ(sizeOf(img), c.out);  // the image itself was scaled

    QImage source(c.in, QImage::Format_RGB32);
    source.fill(Qt::red);
    // The QImage overload returns a scaled copy and leaves its source at the old size, unlike the
    // GMImagePtr overload above, which scales the image it is given.
    const QImage fitted = ip.Fit2Pic(source, 116);
    EXPECT_EQ(fitted.size(), c.out);
    EXPECT_EQ(source.size(), c.in);
    EXPECT_TRUE(F::Near(at(fitted, fitted.width() / 2, fitted.height() / 2), Qt::red, 2));
    EXPECT_TRUE(ip.ErrorMsg().isEmpty());
  }

  GMImagePtr big = blank(4000, 3000);
  // Scale2Pic must work on a copy: the caller's 4000 x 3000 image is checked afterwards and has to
  // be untouched.
  const QImage scaled = ip.Scale2Pic(big, 400, 300);
  EXPECT_EQ(scaled.size(), QSize(400, 300));
  EXPECT_EQ(sizeOf(big), QSize(4000, 3000));

  const QImage same = ip.GMimg2Pic(blank(33, 17));
  EXPECT_EQ(same.size(), QSize(33, 17));
  // Tolerance 0, because neither scaling nor JPEG compression is involved and plain white has to
  // come through the conversion unchanged.
  EXPECT_TRUE(F::Near(at(same, 10, 10), Qt::white, 0));
}

TEST(ImageProcessing, PictureStepsWithoutAnImageFail) {
  ImageProcessing ip;
  EXPECT_TRUE(ip.GMimg2Pic(nullptr).isNull());
  EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("Can\u2019t create intermediate image (out of memory?)."));
  // This step has its own message, which replaces the one left by GMimg2Pic just before.
  EXPECT_TRUE(ip.Scale2Pic(nullptr, 10, 10).isNull());
  EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("Can\u2019t scale image to new size (out of memory?)"));
}

namespace {

// JPEG bytes written by GraphicsMagick itself, for colour models and
// progressive files Qt does not write.
QByteArray magickJpeg(const QImage& pic, Magick::ColorspaceType space, bool progressive = false) {
  ImageProcessing::InitializeOnce();
  // Format_RGB32 keeps four bytes per pixel, in the order blue, green, red, 0xFF on a
  // little-endian machine, which is what "BGRA" with CharPixel reads. Its rows have no padding, so
  // the pixels can be handed over as one block.
  const QImage rgb = pic.convertToFormat(QImage::Format_RGB32);
  Magick::Image img(unsigned(rgb.width()), unsigned(rgb.height()), "BGRA", Magick::CharPixel, rgb.constBits());
  if (space == Magick::GRAYColorspace)
    img.type(Magick::GrayscaleType);
  else
    img.colorSpace(space);
  // For JPEG, GraphicsMagick writes a progressive file when line interlacing is set.
  if (progressive) img.interlaceType(Magick::LineInterlace);
  img.magick("JPEG");
  Magick::Blob blob;
  img.write(&blob);
  // This QByteArray constructor copies the bytes, which is needed because the blob is destroyed on
  // return.
  return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

// The JPEG with the size in its frame header replaced: a small file that
// claims a huge picture.
QByteArray claimSize(QByteArray jpeg, int w, int h) {
  // Starts behind the two-byte start marker and looks for the first baseline, extended or
  // progressive frame header (C0, C1, C2). After the marker come two length bytes and one
  // precision byte, so the height is at i + 5 and the width at i + 7. The loop bound keeps i + 8
  // inside the array.
  for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
    const auto m = uchar(jpeg[i + 1]);
    if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
      // Big-endian, two bytes per side, so sizes above 65535 don't fit. 60000 is 0xEA60 and is
      // stored as EA, 60.
      jpeg[i + 5] = char(h >> 8);
      jpeg[i + 6] = char(h & 0xFF);
      jpeg[i + 7] = char(w >> 8);
      jpeg[i + 8] = char(w & 0xFF);
      return jpeg;
    }
  }
  // Without a frame header the result is empty, not the unchanged file.
  return {};
}

}  // namespace

TEST(ImageProcessing, FilesFromTheFieldLoadWithTheirColoursOrFailCleanly) {
  QTemporaryDir dir;
  const QImage corners = F::CornerPicture(1600, 1200);
  const QByteArray good = F::Jpeg(corners, 0, 85);
  F::WriteFile(dir.path(), QStringLiteral("cmyk.jpg"), magickJpeg(corners, Magick::CMYKColorspace));
  F::WriteFile(dir.path(), QStringLiteral("grey.jpg"), magickJpeg(corners, Magick::GRAYColorspace));
  F::WriteFile(dir.path(), QStringLiteral("empty.jpg"), QByteArray());
  F::WriteFile(dir.path(), QStringLiteral("huge.jpg"), claimSize(good, 60000, 60000));
  F::WriteFile(dir.path(), QStringLiteral("large.jpg"), claimSize(good, 20000, 20000));
  // Stray bytes before the end marker: libjpeg only warns, the picture is whole.
  F::WriteFile(dir.path(), QStringLiteral("stray.jpg"), QByteArray(good).insert(good.size() - 2, "\0\0\0", 3));

  ImageProcessing ip;
  // Both loaders get the same files, so they must agree on what is readable. The reduced size
  // follows from 1200 * 1024 / 1600 = 768.
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    auto load = [&](const char* name) {
      return reduced ? ip.LoadReducedGMImg(QFile::encodeName(dir.path()), name)
                     : ip.LoadGMImg(QFile::encodeName(dir.path()), name);
    };
    const QSize expected = reduced ? QSize(1024, 768) : QSize(1600, 1200);

    // A CMYK JPEG comes back in its own colours, not with its inks read as red, green and blue.
    GMImagePtr cmyk = load("cmyk.jpg");
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(sizeOf(cmyk), expected);
    QImage pic = ip.GMimg2Pic(cmyk);
    // (Ink conversion and a coarse JPEG make the colours drift a little further.)
    EXPECT_TRUE(F::Near(at(pic, 10, 10), F::kCornerTL, 60)) << at(pic, 10, 10).name().toStdString();
    EXPECT_TRUE(F::Near(at(pic, pic.width() - 10, 10), F::kCornerTR, 60));
    EXPECT_TRUE(F::Near(at(pic, 10, pic.height() - 10), F::kCornerBL, 60));
    // CMYK has four channels per pixel; the fourth must not end up as transparency in the picture.
    EXPECT_EQ(qAlpha(pic.pixel(10, 10)), 255);

    GMImagePtr stray = load("stray.jpg");
    ASSERT_TRUE(stray) << ip.ErrorMsg().toStdString();
    EXPECT_EQ(sizeOf(stray), expected);

    GMImagePtr grey = load("grey.jpg");
    ASSERT_TRUE(grey);
    EXPECT_EQ(sizeOf(grey), expected);
    pic = ip.GMimg2Pic(grey);
    const QColor g = at(pic, 10, 10);
    // The three channels must be exactly equal: a tint, however slight, means the single grey
    // channel was converted wrongly.
    EXPECT_TRUE(g.red() == g.green() && g.green() == g.blue()) << g.name().toStdString();
    EXPECT_EQ(qAlpha(pic.pixel(10, 10)), 255);

    // Nothing to decode, or a header promising far more than any camera makes.
    for (const char* name : {"empty.jpg", "huge.jpg"}) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(load(name));
      EXPECT_EQ(ip.ErrorMsg(), kCantRead + QStringLiteral(" (open as GMImageMBS, ") +
                                  QString::fromLatin1(name) + QStringLiteral(")"));
    }
    // A header within the limits but without the data behind it: either
    // refused or a picture of the claimed size; never a crash.
    if (GMImagePtr large = load("large.jpg")) {
      EXPECT_EQ(sizeOf(large), reduced ? QSize(1024, 1024) : QSize(20000, 20000));
    } else {
      EXPECT_TRUE(ip.ErrorMsg().startsWith(kCantRead));
    }
  }
}

TEST(ImageProcessing, FolderGoneSinceListingFailsWithTheOpenStep) {
  QTemporaryDir dir;
  const QString gone = dir.filePath(QStringLiteral("gone"));
  ImageProcessing ip;
  ip.SetErrorMsg(QStringLiteral("a stale message from the previous image"));
  // A folder path that no longer exists is reported as a failed open and replaces the stale
  // message. That differs from an empty folder path, which leaves the message alone.
  EXPECT_FALSE(ip.LoadReducedGMImg(QFile::encodeName(gone), "IMG_1.jpg"));
  EXPECT_EQ(ip.ErrorMsg(), kCantRead + QStringLiteral(" (open as GMImageMBS, IMG_1.jpg)"));
}

TEST(ImageProcessing, LongThinImagesStillGiveAThumbnail) {
  ImageProcessing ip;
  struct Case {
    QSize in, out;
  };
  // 2 * 120 / 3000 = 0.08 would be cut to 0 and give an empty picture, so the short side has to be
  // held at one pixel or more.
  for (const Case& c : {Case{{3000, 2}, {120, 1}}, Case{{2, 3000}, {1, 120}}}) {
    SCOPED_TRACE(c.in.width());
    GMImagePtr img = blank(c.in.width(), c.in.height());
    EXPECT_EQ(ip.Fit2Pic(img, 120).size(), c.out);
    QImage source(c.in, QImage::Format_RGB32);
    source.fill(Qt::blue);
    EXPECT_EQ(ip.Fit2Pic(source, 120).size(), c.out);
    EXPECT_TRUE(ip.ErrorMsg().isEmpty());
  }
}

TEST(ImageProcessing, RegionsReadInOnePassAreThePixelsEachGivesAlone) {
  QTemporaryDir dir;
  // Busy pixels everywhere, so that a row or column taken from the wrong
  // place shows.
  QImage pic(700, 530, QImage::Format_RGB32);
  // A fixed seed gives the same picture on every run; the uint32_t arithmetic below relies on
  // wrapping around.
  uint32_t seed = 12345;
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      // Random part at most 127, slope at most (699 + 529) / 10 = 122, so v stays at or below 249
      // and both v and 255 - v are valid channel values.
      const int v = int((seed >> 24) & 0x7f) + (x + y) / 10;
      pic.setPixel(x, y, qRgb(v, 255 - v, (v * 3) & 0xff));
    }
  const QByteArray path = QFile::encodeName(F::WriteFile(dir.path(), QStringLiteral("busy.jpg"), F::Jpeg(pic)));
  const std::shared_ptr<const JpegRegion::File> file = JpegRegion::Open(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->stored, QSize(700, 530));
  struct Case {
    const char* what;
    std::vector<QRect> regions;
  };
  // The regions are deliberately out of order, overlapping or unusable. QRect(680, 510, 50, 50)
  // reaches past the 700 x 530 picture and leaves 20 x 20 pixels; the two after it share no pixel
  // with the picture.
  const Case cases[] = {
      {"apart, the lower first", {QRect(500, 400, 60, 50), QRect(13, 21, 40, 33)}},
      {"overlapping rows and columns", {QRect(100, 100, 80, 90), QRect(150, 160, 77, 41)}},
      {"one within the other", {QRect(200, 200, 150, 150), QRect(240, 250, 20, 20)}},
      {"the same twice", {QRect(333, 17, 45, 45), QRect(333, 17, 45, 45)}},
      {"over the edge, outside, empty", {QRect(680, 510, 50, 50), QRect(800, 10, 9, 9), QRect(10, 10, 0, 5)}},
      {"the first and last rows", {QRect(0, 0, 700, 1), QRect(0, 529, 700, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QPoint> at;
    // The results come back in the order of the request, one per region even where nothing could
    // be read, so index i in the images and in the positions belongs to region i.
    const std::vector<QImage> together = JpegRegion::Greys(*file, c.regions, &at);
    ASSERT_EQ(together.size(), c.regions.size());
    for (size_t i = 0; i < c.regions.size(); ++i) {
      QPoint aloneAt;
      const QImage alone = JpegRegion::Grey(path, c.regions[i], &aloneAt);
      EXPECT_EQ(together[i].isNull(), alone.isNull());
      // Both reads agree that there is nothing here, so there are no pixels or positions to
      // compare.
      if (alone.isNull()) continue;
      EXPECT_EQ(together[i].size(), alone.size());
      EXPECT_EQ(at[i], aloneAt);
      EXPECT_TRUE(together[i] == alone) << "region " << i;
      // And from the file's own pixels, not some other part of them.
      const QImage whole = JpegRegion::Grey(path, QRect(0, 0, 700, 530));
      EXPECT_TRUE(whole.copy(QRect(aloneAt, alone.size())) == alone) << "region " << i;
    }
  }
  EXPECT_TRUE(JpegRegion::Greys(*file, {}).empty());
}

TEST(ImageProcessing, ARegionOfTheFileReadsAtFullSizeOrFailsCleanly) {
  QTemporaryDir dir;
  const QImage pic = F::CornerPicture(640, 480);
  const QString path = F::WriteFile(dir.path(), QStringLiteral("shot.jpg"), F::Jpeg(pic));
  const QByteArray file = QFile::encodeName(path);
  EXPECT_EQ(JpegRegion::StoredSize(file), QSize(640, 480));
  QPoint at;
  // The picture's centre is at (320, 240), so this region has 20 columns left of it and 30 right,
  // and 20 rows above and below: one corner falls in each quadrant.
  const QImage region = JpegRegion::Grey(file, QRect(300, 220, 50, 40), &at);
  ASSERT_EQ(region.size(), QSize(50, 40));
  EXPECT_EQ(at, QPoint(300, 220));
  // Its corners lie in the four quadrants: the grey of each quadrant's colour.
  auto grey = [](const QColor& c) { return qGray(c.rgb()); };
  EXPECT_NEAR(qGray(region.pixel(0, 0)), grey(F::kCornerTL), 25);
  EXPECT_NEAR(qGray(region.pixel(49, 0)), grey(F::kCornerTR), 25);
  EXPECT_NEAR(qGray(region.pixel(0, 39)), grey(F::kCornerBL), 25);
  EXPECT_NEAR(qGray(region.pixel(49, 39)), grey(F::kCornerBR), 25);
  // Clipped to the picture; nothing outside it, and nothing from what is no JPEG.
  EXPECT_EQ(JpegRegion::Grey(file, QRect(600, 400, 100, 100)).size(), QSize(40, 80));
  // Starts at column 700 of a picture 640 wide, so nothing is left after clipping and the result
  // is null, not an empty strip.
  EXPECT_TRUE(JpegRegion::Grey(file, QRect(700, 10, 20, 20)).isNull());
  const QByteArray jpeg = F::Jpeg(pic);
  const QString cut = F::WriteFile(dir.path(), QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 3));
  const QImage fromCut = JpegRegion::Grey(QFile::encodeName(cut), QRect(0, 400, 50, 50));
  EXPECT_TRUE(fromCut.isNull() || fromCut.height() <= 50);  // a short file gives what it has, never more
  const QString text = F::WriteFile(dir.path(), QStringLiteral("text.jpg"), QByteArray("not a picture"));
  EXPECT_TRUE(JpegRegion::Grey(QFile::encodeName(text), QRect(0, 0, 10, 10)).isNull());
  EXPECT_TRUE(JpegRegion::StoredSize(QFile::encodeName(text)).isEmpty());
  EXPECT_TRUE(JpegRegion::Grey(QFile::encodeName(dir.filePath(QStringLiteral("none.jpg"))), QRect(0, 0, 9, 9)).isNull());
}

TEST(ImageProcessing, TheLoadedPictureIsTheImageServicesOwnDownToThePixel) {
  // A load decodes plain JPEGs itself: the picture, its reduced size, the
  // orientation name and every failure's message must be what the image
  // service gives, whichever of the two read the file.
  QTemporaryDir dir;
  // Noise computed from the position alone, so a pixel taken from a neighbouring place shows and
  // each run gives the same picture. At up to 4000 x 4000 the int sum stays near 450 million, well
  // below overflow; the multiplication that follows is unsigned and may wrap.
  auto grain = [](int w, int h) {
    QImage pic(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned v = unsigned(x * 7919 + y * 104729) * 2654435761u;
        pic.setPixel(x, y, qRgb(int((x + (v >> 24)) % 256), int((y * 3 + (v >> 16)) % 256), int((v >> 8) % 256)));
      }
    return pic;
  };
  // Puts a foreign EXIF block with orientation 6 right behind the start marker, ahead of the
  // file's own block, which says 3 in the case below. The two then contradict each other.
  auto twoExifBlocks = [](QByteArray jpeg) {
    const QByteArray exif = F::Jpeg(QImage(8, 8, QImage::Format_RGB32), 6).mid(2);  // its APP1 first
    const qsizetype app1 = exif.indexOf("\xFF\xE1");
    // The big-endian length counts its own two bytes but not the marker, hence length + 2 for the
    // whole segment.
    const int length = (uchar(exif[app1 + 2]) << 8) | uchar(exif[app1 + 3]);
    return jpeg.insert(2, exif.mid(app1, length + 2));
  };
  const QImage small = grain(1600, 1200);
  const QByteArray plain = F::Jpeg(small, 0, 85);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool direct;  // read by the load itself, not the service
  };
  // Not being read directly doesn't mean failing: the CMYK file and the one with stray bytes still
  // load through the service. near.jpg sits just past a halving step: libjpeg makes 1025 x 769 of
  // 2049 x 1537 at half scale, one pixel over the final 1024 x 768 each way.
  const Case cases[] = {
      {"plain.jpg", plain, true},
      {"wide.jpg", F::Jpeg(grain(4000, 3000), 0, 90), true},
      {"turned.jpg", F::Jpeg(grain(3000, 4000), 6, 90), true},
      {"odd.jpg", F::Jpeg(grain(2999, 1001), 3, 75), true},
      {"near.jpg", F::Jpeg(grain(2049, 1537), 8, 80), true},
      {"just.jpg", F::Jpeg(grain(1030, 1025), 0, 80), true},
      {"tiny.jpg", F::Jpeg(grain(600, 400), 8, 80), true},
      {"grey.jpg", magickJpeg(small, Magick::GRAYColorspace), true},
      {"progressive.jpg", magickJpeg(grain(2400, 1800), Magick::RGBColorspace, true), true},
      {"cmyk.jpg", magickJpeg(small, Magick::CMYKColorspace), false},
      {"stray.jpg", QByteArray(plain).insert(plain.size() - 2, "\0\0\0", 3), false},
      {"short.jpg", plain.left(plain.size() * 2 / 3), false},
      {"twoexif.jpg", twoExifBlocks(F::Jpeg(small, 3, 85)), false},
      {"text.jpg", QByteArray("not a picture"), false},
      {"empty.jpg", QByteArray(), false},
      {"huge.jpg", claimSize(plain, 60000, 60000), false},
  };
  ImageProcessing ip;
  const QByteArray folder = QFile::encodeName(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    F::WriteFile(dir.path(), QString::fromLatin1(c.name), c.bytes);
    int exif = -1;
    // The direct decoder asks this callback for the target size. It uses the service's own
    // ReducedDimensions with the limit 1024, since a second formula could differ by a pixel.
    const QImage own = JpegRegion::Whole(
        FileNames::Join(folder, c.name),
        [](QSize s) {
          int32_t w = 0, h = 0;
          ImageProcessing::ReducedDimensions(s.width(), s.height(), 1024, w, h);
          return QSize(w, h);
        },
        exif);
    EXPECT_EQ(!own.isNull(), c.direct);

    QSize serviceSize;
    const GMImagePtr decoded = ip.LoadDecodedGMImg(folder, c.name, serviceSize);
    // Saved at once: later calls on the same object, LoadDecodedPic among them, may replace the
    // message.
    const QString serviceMsg = ip.ErrorMsg();
    const QString serviceTurn = decoded ? ip.GetImageOrientation(decoded) : QString();
    const QImage service = decoded ? ip.GMimg2Pic(decoded) : QImage();

    QSize size;
    QString turn;
    // The call under test, which picks the direct decoder or the service by itself. Picture, size,
    // orientation name and format must not reveal which one it was.
    const QImage pic = ip.LoadDecodedPic(folder, c.name, size, turn);
    EXPECT_EQ(pic.isNull(), service.isNull());
    EXPECT_EQ(size, serviceSize);
    EXPECT_EQ(turn, serviceTurn);
    EXPECT_EQ(pic.format(), service.format());
    EXPECT_TRUE(pic == service) << pic.width() << "x" << pic.height() << " against " << service.width() << "x"
                                << service.height();
    if (pic.isNull()) EXPECT_EQ(ip.ErrorMsg(), serviceMsg);
    // Compares the direct decoder's own output as well; otherwise a load that silently fell back
    // to the service would still pass.
    if (c.direct) EXPECT_TRUE(own == service);
  }
  // No file, no folder.
  QSize size;
  QString turn;
  EXPECT_TRUE(ip.LoadDecodedPic(folder, "none.jpg", size, turn).isNull());
  EXPECT_FALSE(ip.ErrorMsg().isEmpty());
  EXPECT_TRUE(ip.LoadDecodedPic(QByteArray(), "plain.jpg", size, turn).isNull());
}

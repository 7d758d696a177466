// QR pictures made with Zint and read back with zxing.

#include "imaging/imageprocessing.h"

#include "support/imaging_fixtures.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace F = ImagingFixtures;

namespace {
const QString kNoRecognition = QStringLiteral("Error during recognition of QR-code in picture.\n\n");

// The QR picture centred on a white 600 x 600 card, as insertion draws it.
QImage onCard(const QImage& qr) {
  QImage card(600, 600, QImage::Format_RGB32);
  card.fill(Qt::white);
  QPainter p(&card);
  p.drawImage((600 - qr.width()) / 2, (600 - qr.height()) / 2, qr);
  return card;
}
}  // namespace

TEST(QrCodes, GeneratedPicturesReadBackExactly) {
  const QString codes[] = {
      QStringLiteral("ABC123"), QStringLiteral("  spaced out  "), QStringLiteral("M\u00fcller-\u00c5se 7"),
      QStringLiteral("g7Hk2pQ9xZ"), QString(120, QLatin1Char('x')),
  };
  ImageProcessing ip;
  for (const QString& code : codes) {
    SCOPED_TRACE(code.toStdString());
    ip.SetErrorMsg(QStringLiteral("earlier failure"));
    const QImage qr = ip.GenQRImage(code);
    ASSERT_FALSE(qr.isNull());
    EXPECT_TRUE(ip.ErrorMsg().isEmpty());
    EXPECT_LE(qr.width(), 600);
    ip.SetErrorMsg(QStringLiteral("kept"));
    EXPECT_EQ(ip.Recognize(onCard(qr)), code);
    EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("kept"));  // success leaves the message alone
  }
}

TEST(QrCodes, TheSymbolHasOneWhiteModuleAroundIt) {
  // A card code needs a version-1 symbol: 21 modules, 8 pixels each at
  // scale 4, and one light module on every side, which the card layouts
  // count on when they place the picture.
  ImageProcessing ip;
  const QImage qr = ip.GenQRImage(QStringLiteral("abcdefghk"));
  ASSERT_FALSE(qr.isNull());
  ASSERT_EQ(qr.size(), QSize(23 * 8, 23 * 8));
  auto dark = [&](int x, int y) { return qGray(qr.pixel(x, y)) < 128; };
  for (int i = 0; i < qr.width(); ++i)
    for (int edge = 0; edge < 8; ++edge) {
      ASSERT_FALSE(dark(i, edge) || dark(edge, i) || dark(i, qr.height() - 1 - edge) || dark(qr.width() - 1 - edge, i))
          << "dark pixel in the margin at " << i << ", " << edge;
    }
  // The finder patterns' outer corners start right inside the margin.
  EXPECT_TRUE(dark(8, 8));
  EXPECT_TRUE(dark(qr.width() - 9, 8));
  EXPECT_TRUE(dark(8, qr.height() - 9));
}

TEST(QrCodes, OverlongCodeGivesNoPicture) {
  ImageProcessing ip;
  EXPECT_TRUE(ip.GenQRImage(QString(8000, QLatin1Char('A'))).isNull());
  EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("ErrorTooLong"));
  // The next good code clears it again.
  EXPECT_FALSE(ip.GenQRImage(QStringLiteral("ok")).isNull());
  EXPECT_TRUE(ip.ErrorMsg().isEmpty());
}

TEST(QrCodes, PictureWithoutCodeGivesEmptyTextAndTheReason) {
  ImageProcessing ip;
  EXPECT_EQ(ip.Recognize(F::Photo(800, 600)), QString());
  EXPECT_TRUE(ip.ErrorMsg().startsWith(kNoRecognition)) << ip.ErrorMsg().toStdString();
  EXPECT_TRUE(ip.ErrorMsg().endsWith(QLatin1Char('.')));
  EXPECT_GT(ip.ErrorMsg().size(), kNoRecognition.size() + 1);

  EXPECT_EQ(ip.Recognize(QImage()), QString());
  EXPECT_EQ(ip.ErrorMsg(), QStringLiteral("Can't create bitmap for QR-code recognition from picture."));
}

TEST(QrCodes, CardPhotographedSidewaysIsReadAfterLoading) {
  // A camera-size card photo stored turned (EXIF 6), read the way the
  // pipeline reads it: reduced load, upright, picture, recognise.
  QTemporaryDir dir;
  QImage upright = F::Photo(3000, 2000, QStringLiteral("CARD-0042"), 7);
  QImage stored = upright.transformed(QTransform().rotate(-90));
  F::WriteFile(dir.path(), QStringLiteral("card.jpg"), F::Jpeg(stored, 6));
  ImageProcessing ip;
  GMImagePtr img = ip.LoadReducedGMImg(QFile::encodeName(dir.path()), "card.jpg");
  ASSERT_TRUE(img);
  const QString orientation = ip.GetImageOrientation(img);
  EXPECT_EQ(orientation, QStringLiteral("Right top"));
  ip.ReduceSize(img);
  ASSERT_TRUE(ip.Erect(orientation, img));
  const QImage pic = ip.GMimg2Pic(img);
  EXPECT_EQ(pic.size(), QSize(1024, 682));
  EXPECT_EQ(ip.Recognize(pic), QStringLiteral("CARD-0042"));
}

TEST(QrCodes, OnlyPicturesThatMayHoldASymbolGetTheFurtherReads) {
  // The cheap test on the larger picture, as the loader decodes it (a shot
  // of half camera size gives it the pixels a 24 MP shot does): every card
  // passes it, however small, soft, slanted or half hidden; a photo without
  // finder-like marks does not.
  struct Case {
    const char* what;
    F::ShotSpec spec;
    bool card;
  };
  auto card = [](unsigned seed, auto change) {
    F::ShotSpec s;
    s.seed = seed;
    s.code = F::RandomCode(seed);
    s.codeShare = 0.045;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"a photo", F::ShotSpec{}, false},
      {"a dim photo, stored turned", [] { F::ShotSpec s; s.seed = 2; s.exposure = 0.4; s.orientation = 6; return s; }(), false},
      {"the smallest card, soft, at 45 degrees", card(11, [](F::ShotSpec& s) { s.tiltDeg = 45; s.defocus = 0.4; }), true},
      {"the smallest card, slanted", card(12, [](F::ShotSpec& s) { s.keystone = 1.3; s.squash = 0.72; s.tiltDeg = -30; }), true},
      {"a card whose middle a finger hides", card(13, [](F::ShotSpec& s) {
         s.codeShare = 0.08; s.band = F::ShotSpec::Band::Finger; s.bandWidth = 8; s.bandAngle = 20; }), true},
  };
  QTemporaryDir dir;
  ImageProcessing ip;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F::WriteFile(dir.path(), QStringLiteral("shot.jpg"), F::Jpeg(F::Shot(3000, 2000, c.spec), c.spec.orientation));
    QSize reduced;  // the larger picture as the loader decodes it
    const GMImagePtr larger = ip.LoadDecodedGMImg(QFile::encodeName(dir.path()), "shot.jpg", reduced);
    ASSERT_TRUE(larger);
    EXPECT_EQ(ip.MayHoldSymbol(ip.GMimg2Pic(larger)), c.card);
  }
}

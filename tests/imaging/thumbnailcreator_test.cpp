// The loading pipeline: folder choice and listing, the loading job with its
// progress window, its three ends, and QR-card insertion.

#include "grid/thumbfacts.h"
#include "imaging/thumbnailcreator.h"

#include "grid/thumbpainter.h"
#include "base/filenames.h"
#include "imaging/ui/loadchoices.h"
#include "imaging/ui/progresswin.h"
#include "imaging/thumbcreatoriterator.h"
#include "base/globals.h"
#include "base/seams.h"
#include "support/quiet_wait.h"
#include "support/grid_fixtures.h"
#include "support/imaging_fixtures.h"
#include "support/life_shots.h"
#include "support/recording_seams.h"
#include "support/worn_cards.h"
#include "validation/qrcodehdl.h"
#include "validation/ui/richtawprint.h"

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace F = ImagingFixtures;

namespace {

// A shot of the rough shoots: what it shows, its seed and its conditions as
// the shoots choose them.
struct RoughRow {
  const char* what;
  unsigned seed;
  int condition, second;
};

// A shot of the rough shoots at its own size (a card when withCard) written
// into folder as name; its code.
QString WriteRoughShot(const QString& folder, const QString& name, unsigned seed, int condition, int second,
                       bool withCard = true) {
  const F::ShotSpec spec = F::RoughShotSpec(seed, withCard ? F::RandomCode(seed) : QString(), condition, second);
  F::WriteFile(folder, name, F::Jpeg(F::Shot(spec.width, spec.height, spec), spec.orientation, spec.quality));
  return spec.code;
}

class TestCreator : public ThumbnailCreator {
public:
  QSet<QString> deniedWrite;  // folders that refuse writing
  QSet<QString> deniedRead;
  // Runs before each image's step (worker); may throw as a failing step does.
  std::function<void(int index)> beforeStep;

  bool CreateOne(int index) override {
    if (beforeStep) beforeStep(index);
    return ThumbnailCreator::CreateOne(index);
  }

protected:
  bool FolderAllows(const QByteArray& folder, int mode) const override {
    const QString f = QDir(QFile::decodeName(folder)).absolutePath();
    if ((mode & W_OK) && deniedWrite.contains(f)) return false;
    if ((mode & R_OK) && deniedRead.contains(f)) return false;
    return ThumbnailCreator::FolderAllows(folder, mode);
  }
};

struct LoadRig {
  GridRig grid;
  std::shared_ptr<TestCreator> creatorPtr = std::make_shared<Joined<TestCreator>>();
  TestCreator& creator = *creatorPtr;
  QTemporaryDir dir;

  LoadRig() {
    GridSetPref(QStringLiteral("mruInPath"), QString());
    grid.hdl->Clear();
    grid.hdl->SetCreator(creatorPtr);  // the model's own pipeline
    creator.SetFolderChooser(&ChooseLoadFolder);  // as the model hands its own
  }
  QString path() const { return QDir(dir.path()).absolutePath(); }
  // The Open command's notifications (the model's own are its tests' concern).
  QStringList openNotes() const {
    return grid.hdl->notes.filter(QRegularExpression(QStringLiteral("^Open")));
  }
  void addJpeg(const QString& name, int w = 160, int h = 120, const QString& code = QString(), int exif = 0) {
    ASSERT_FALSE(F::WriteFile(dir.path(), name, F::Jpeg(F::Photo(w, h, code, 3, 0.6), exif)).isEmpty());
  }
  // Opens the folder (the chooser answers with folder) and waits for the job's end.
  void open(const QString& folder) {
    testUi().folderAnswers.push_back(folder);
    creator.CreateAll(grid.hdl.get());
    waitForEnd();
  }
  // Generous: a hang, not a slow machine, is what fails here (the
  // sanitizers' builds load the large shots many times slower).
  void waitForEnd() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !creator.Loading(); }, 300000));
  }
  // The records' names as shown.
  QStringList names() const {
    QStringList out;
    for (const auto& t : grid.hdl->Records().Thumbs()) out << FileNames::Display(t->mFname);
    return out;
  }
  QStringList listed() const { return shown(creator.ImageFiles()); }
  static QStringList shown(const QList<QByteArray>& names) {
    QStringList out;
    for (const QByteArray& n : names) out << FileNames::Display(n);
    return out;
  }
};

const QString kNoImages = QStringLiteral("No JPEG images found in given directory.");

}  // namespace

TEST(ThumbnailCreator, LoadsJpegsInNaturalOrderAndSkipsTheRest) {
  LoadRig rig;
  SetLoggingEnabled(true);
  for (const char* n : {"IMG_10.jpg", "IMG_2.jpg", "b.JPG", "c.jpe"}) rig.addJpeg(QString::fromLatin1(n));
  rig.addJpeg(QStringLiteral("a.jpeg"), 300, 200, QStringLiteral("ABC123"));
  rig.addJpeg(QStringLiteral("tall.jpg"), 90, 240, QString(), 6);
  rig.addJpeg(QStringLiteral("._IMG_0001.JPG"));
  rig.addJpeg(QStringLiteral(".hidden.jpg"));
  F::WriteFile(rig.dir.path(), QStringLiteral("notes.txt"), "not an image");
  F::WriteFile(rig.dir.path(), QStringLiteral("raw.png"), "not an image");
  QDir(rig.dir.path()).mkdir(QStringLiteral("sub.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(rig.dir.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);

  rig.open(rig.dir.path());

  const QStringList expected = {QStringLiteral("a.jpeg"), QStringLiteral("b.JPG"), QStringLiteral("c.jpe"),
                                QStringLiteral("IMG_2.jpg"), QStringLiteral("IMG_10.jpg"),
                                QStringLiteral("tall.jpg")};
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(rig.listed(), expected);
  EXPECT_EQ(rig.names(), expected);
  EXPECT_EQ(rig.creator.InputFolder(), QFile::encodeName(rig.path()));
  EXPECT_EQ(SysPref(QStringLiteral("mruInPath")), QDir::toNativeSeparators(rig.path()));
  ASSERT_EQ(rig.creator.ThumbPics().size(), size_t(expected.size()));
  for (size_t i = 0; i < rig.grid.hdl->Records().Thumbs().size(); ++i) {
    const auto& t = rig.grid.hdl->Records().Thumbs()[i];
    SCOPED_TRACE(t->mFname.toStdString());
    EXPECT_EQ(t->Caption, FileNames::Display(t->mFname));
    EXPECT_EQ(t->Width, 128);
    EXPECT_EQ(std::max(t->mPic.width(), t->mPic.height()), 120);
    EXPECT_EQ(t->mPic.cacheKey(), rig.creator.ThumbPics()[i].cacheKey());
    EXPECT_EQ(t->mQrCode, t->mFname == "a.jpeg" ? QStringLiteral("ABC123") : QString());
  }
  // Stored 90 x 240 with orientation 6: upright it is landscape.
  EXPECT_EQ(rig.grid.hdl->Records().Thumbs().back()->mPic.size(), QSize(120, 45));
  EXPECT_EQ(rig.grid.hdl->Records().Thumbs().front()->mPic.size(), QSize(120, 80));

  // The card's code is a password: the log shows only its start.
  EXPECT_TRUE(testLog().lines.contains(QStringLiteral("a.jpeg qr=AB\u2026")))
      << testLog().lines.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(testLog().lines.contains(QStringLiteral("b.JPG qr=")));
  for (const QString& l : testLog().lines) EXPECT_FALSE(l.contains(QStringLiteral("ABC123")));

  EXPECT_EQ(rig.openNotes(), (QStringList{"OpenItem off", "OpenMItem off", "OpenItem on", "OpenMItem on"}));
  EXPECT_TRUE(rig.grid.hdl->Records().StructuredView());  // the model's completion ran
  ASSERT_TRUE(rig.creator.View());
  EXPECT_EQ(ProgressWin::Of(rig.creator.View())->loadPBar()->value(), 100);
  EXPECT_FALSE(ProgressWin::Of(rig.creator.View())->isVisible());
  EXPECT_EQ(ProgressWin::Of(rig.creator.View())->windowTitle(), QStringLiteral("Loading Images"));
}

TEST(ThumbnailCreator, NamesThatAreNotUtf8LoadAsTheFileSystemGivesThem) {
  // Old cameras and Windows card readers write Latin-1 names; a folder may be
  // named that way too. Each file is kept by its bytes and shown decoded.
  for (const bool oddFolder : {false, true}) {
    SCOPED_TRACE(oddFolder ? "folder not UTF-8" : "plain folder");
    testUi().clear();
    LoadRig rig;
    QByteArray folder = QFile::encodeName(rig.path());
    if (oddFolder) {
      folder += "/Sch\xf6ler 4b";
      ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    }
    const QByteArray card("M\xfcller.jpg"), odd("bad\xff.jpg");
    ASSERT_TRUE(F::WriteFileAt(folder + "/a.jpg", F::Jpeg(F::Photo(160, 120))));
    ASSERT_TRUE(F::WriteFileAt(folder + '/' + card, F::Jpeg(F::Photo(300, 200, QStringLiteral("KL77QX"), 3, 0.6))));
    ASSERT_TRUE(F::WriteFileAt(folder + '/' + odd, F::Jpeg(F::Photo(160, 120), 6)));

    // The chooser answers as Qt's own does: the path decoded, U+FFFD for what is not UTF-8.
    rig.open(QFile::decodeName(folder));

    ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.creator.InputFolder(), folder);
    ASSERT_EQ(rig.creator.ImageFiles(), (QList<QByteArray>{"a.jpg", odd, card}));
    ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), 3u);
    const auto& thumbs = rig.grid.hdl->Records().Thumbs();
    EXPECT_EQ(thumbs[1]->mFname, odd);
    EXPECT_EQ(thumbs[1]->Caption, QStringLiteral("bad\uFFFD.jpg"));
    EXPECT_EQ(thumbs[1]->mPic.size(), QSize(90, 120));  // its orientation was read and applied
    EXPECT_EQ(thumbs[2]->mFname, card);
    EXPECT_EQ(thumbs[2]->Caption, QStringLiteral("M\uFFFDller.jpg"));
    EXPECT_EQ(thumbs[2]->mQrCode, QStringLiteral("KL77QX"));
    // The record's folder and name open the very file again (enlarged view, sorting).
    ImageProcessing ip;
    EXPECT_TRUE(ip.LoadGMImg(rig.creator.InputFolder(), thumbs[2]->mFname)) << ip.ErrorMsg().toStdString();
  }
}

TEST(ThumbnailCreator, ListingFailuresShowTheirMessageAndForgetTheFolder) {
  enum class Setup { Empty, NothingToLoad, ReadOnly, Unreadable };
  struct Case {
    Setup setup;
    QString message;
  };
  const Case cases[] = {
      {Setup::Empty, kNoImages},
      {Setup::NothingToLoad, kNoImages},
      {Setup::ReadOnly, QStringLiteral("The selected directory should be writable by you.")},
      {Setup::Unreadable, QStringLiteral("The selected directory isn\u2019t readable by you.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.setup));
    testUi().clear();
    LoadRig rig;
    GridSetPref(QStringLiteral("mruInPath"), QStringLiteral("/earlier/folder"));
    if (c.setup == Setup::NothingToLoad) {
      QDir(rig.dir.path()).mkdir(QStringLiteral("folder"));
      F::WriteFile(rig.dir.path(), QStringLiteral("._IMG_0001.JPG"), F::Jpeg(F::CornerPicture(8, 8)));
      F::WriteFile(rig.dir.path(), QStringLiteral("list.txt"), "text");
    }
    if (c.setup == Setup::ReadOnly || c.setup == Setup::Unreadable) rig.addJpeg(QStringLiteral("IMG_1.jpg"));
    if (c.setup == Setup::ReadOnly) rig.creator.deniedWrite << rig.path();
    if (c.setup == Setup::Unreadable) rig.creator.deniedRead << rig.path();

    rig.open(rig.dir.path());

    EXPECT_EQ(testUi().texts(), QStringList{c.message});
    EXPECT_TRUE(testUi().boxes.at(0).error);
    EXPECT_TRUE(rig.creator.InputFolder().isEmpty());
    EXPECT_TRUE(rig.creator.ImageFiles().isEmpty());
    EXPECT_FALSE(rig.creator.HasJob());
    EXPECT_EQ(SysPref(QStringLiteral("mruInPath")), QStringLiteral("/earlier/folder"));
    EXPECT_EQ(rig.openNotes().last(), QStringLiteral("OpenMItem on"));
  }
}

TEST(ThumbnailCreator, CancelledFolderDialogEndsQuietly) {
  LoadRig rig;
  rig.open(QString());
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(rig.creator.ImageFiles().isEmpty());
  EXPECT_TRUE(rig.creator.InputFolder().isEmpty());
  EXPECT_FALSE(rig.creator.View());
  EXPECT_EQ(rig.openNotes(), (QStringList{"OpenItem off", "OpenMItem off", "OpenItem on", "OpenMItem on"}));
}

TEST(ThumbnailCreator, TheLoadAsksItsOwnersChooserAndWithoutOneChoosesNothing) {
  LoadRig rig;
  rig.addJpeg(QStringLiteral("IMG_1.jpg"));
  GridSetPref(QStringLiteral("mruInPath"), rig.path());
  // Whatever chooser the owner hands it is asked, starting at the remembered folder.
  QStringList asked;
  rig.creator.SetFolderChooser([&](const QString& start) {
    asked << start;
    return rig.path();
  });
  rig.creator.CreateAll(rig.grid.hdl.get());
  rig.waitForEnd();
  EXPECT_EQ(asked, QStringList{rig.path()});
  EXPECT_EQ(rig.names(), QStringList{QStringLiteral("IMG_1.jpg")});
  // Without one nothing is chosen: no dialog, no message, nothing loaded.
  rig.creator.SetFolderChooser({});
  testUi().folderAnswers.push_back(rig.path());
  rig.creator.CreateAll(rig.grid.hdl.get());
  rig.waitForEnd();
  EXPECT_TRUE(testUi().folderPrompts.isEmpty());
  EXPECT_EQ(testUi().folderAnswers.size(), 1u);  // never asked for
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(rig.creator.ImageFiles().isEmpty());
}

TEST(ThumbnailCreator, ADamagedImageIsLoadedInItsPlaceMarkedAndTheLoadGoesOn) {
  LoadRig rig;
  rig.addJpeg(QStringLiteral("IMG_1.jpg"));
  F::WriteFile(rig.dir.path(), QStringLiteral("IMG_2.jpg"), QByteArray("\xFF\xD8\xFF\xE0 broken", 12));
  rig.addJpeg(QStringLiteral("IMG_3.jpg"));
  SetLoggingEnabled(true);

  rig.open(rig.dir.path());

  EXPECT_TRUE(testUi().texts().isEmpty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(testLog().lines.join(QLatin1Char('|')).contains(QStringLiteral("IMG_3")));
  EXPECT_EQ(rig.names(), (QStringList{QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"),
                                      QStringLiteral("IMG_3.jpg")}));
  const auto& t = rig.grid.hdl->Records().Thumbs();
  ASSERT_EQ(t.size(), 3u);
  // It may be a card: counted as one not read, with a picture of its own.
  EXPECT_TRUE(t[1]->IsUnreadCard());
  EXPECT_TRUE(t[1]->IsUnreadableCard());
  EXPECT_FALSE(t[1]->mPic.isNull());
  EXPECT_FALSE(t[0]->IsUnreadCard());
  EXPECT_FALSE(t[2]->IsUnreadCard());
  EXPECT_EQ(rig.creator.ImagesUnreadable(), 1);
  EXPECT_EQ(rig.creator.CardsUnread(), 0);
  EXPECT_FALSE(rig.creator.InputFolder().isEmpty());
  EXPECT_TRUE(rig.grid.hdl->Records().StructuredView());
  // The window ends with the count and stays until OK.
  ASSERT_TRUE(rig.creator.View() && rig.creator.View()->ShowsResult());
  EXPECT_EQ(ProgressWin::Of(rig.creator.View())->introLbl()->text(),
            QStringLiteral("Cards read: 0.\nImages that can\u2019t be read (damaged or cut short): 1. It is marked "
                           "red in the grid: if it is a card, open Edit to type its code."));
  EXPECT_EQ(rig.openNotes().last(), QStringLiteral("OpenMItem on"));
}

TEST(ThumbnailCreator, CancelFromTheProgressWindowEndsWithoutMessage) {
  LoadRig rig;
  for (int i = 1; i <= 40; ++i) rig.addJpeg(QStringLiteral("IMG_%1.jpg").arg(i), 640, 480);
  testUi().folderAnswers.push_back(rig.dir.path());
  rig.creator.CreateAll(rig.grid.hdl.get());
  ASSERT_TRUE(rig.creator.View() && ProgressWin::Of(rig.creator.View())->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.grid.hdl->Records().Thumbs().empty(); }, 60000));
  QTest::mouseClick(ProgressWin::Of(rig.creator.View())->cancelBtn(), Qt::LeftButton);
  EXPECT_FALSE(ProgressWin::Of(rig.creator.View())->cancelBtn()->isEnabled());
  rig.waitForEnd();

  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_FALSE(ProgressWin::Of(rig.creator.View())->isVisible());
  EXPECT_TRUE(rig.grid.hdl->Records().Thumbs().empty());
  EXPECT_TRUE(rig.creator.InputFolder().isEmpty());
  EXPECT_TRUE(rig.creator.ImageFiles().isEmpty());
  EXPECT_EQ(rig.openNotes().last(), QStringLiteral("OpenMItem on"));
}

TEST(ThumbnailCreator, SecondOpenCancelledLeavesNothingLoaded) {
  LoadRig rig;
  rig.addJpeg(QStringLiteral("IMG_1.jpg"));
  rig.open(rig.dir.path());
  ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), 1u);
  rig.grid.hdl->LoadThumbs();
  rig.open(QString());
  EXPECT_TRUE(rig.creator.InputFolder().isEmpty());
  EXPECT_TRUE(rig.creator.ImageFiles().isEmpty());
  EXPECT_TRUE(rig.creator.ThumbPics().empty());
  EXPECT_TRUE(rig.grid.hdl->Records().Thumbs().empty());
}

TEST(ThumbnailCreator, EveryOrientationComesBackUpright) {
  // Quadrant pictures stored under each EXIF orientation, large enough to be
  // read reduced: the orientation must survive the reduced read and be applied.
  struct Case {
    int exif;
    QColor topLeft, topRight;
    bool swapped;
  };
  const Case cases[] = {
      {1, F::kCornerTL, F::kCornerTR, false}, {2, F::kCornerTR, F::kCornerTL, false},
      {3, F::kCornerBR, F::kCornerBL, false}, {4, F::kCornerBL, F::kCornerBR, false},
      {5, F::kCornerTL, F::kCornerBL, true},  {6, F::kCornerBL, F::kCornerTL, true},
      {7, F::kCornerBR, F::kCornerTR, true},  {8, F::kCornerTR, F::kCornerBR, true},
  };
  LoadRig rig;
  for (const Case& c : cases)
    F::WriteFile(rig.dir.path(), QStringLiteral("o%1.jpg").arg(c.exif), F::Jpeg(F::CornerPicture(1600, 1200), c.exif));
  rig.open(rig.dir.path());
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.exif);
    const QImage pic = rig.grid.hdl->Records().Thumbs()[i]->mPic;
    EXPECT_EQ(pic.size(), c.swapped ? QSize(90, 120) : QSize(120, 90));
    EXPECT_TRUE(F::Near(QColor(pic.pixel(3, 3)), c.topLeft)) << QColor(pic.pixel(3, 3)).name().toStdString();
    EXPECT_TRUE(F::Near(QColor(pic.pixel(pic.width() - 4, 3)), c.topRight));
  }
}

TEST(ThumbnailCreator, OneWorkerAndManyLoadTheSameRecords) {
  // Images of different cost (sizes, cards, turned ones) finish out of order
  // on several workers; the model must still get the same records, in order.
  LoadRig rig;
  for (int i = 1; i <= 14; ++i) {
    const int w = i % 3 == 0 ? 2400 : 400 + 40 * i;
    rig.addJpeg(QStringLiteral("IMG_%1.jpg").arg(i), w, w * 2 / 3,
                i % 4 == 1 ? QStringLiteral("CODE%1").arg(i) : QString(), i % 5 == 2 ? 6 : 0);
  }
  struct Loaded {
    QStringList names, codes;
    std::vector<QImage> pics;
  };
  std::vector<Loaded> runs;
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    rig.creator.SetLoadWorkers(workers);
    testUi().folderAnswers.push_back(rig.dir.path());
    rig.grid.hdl->LoadThumbs();  // as Open does: the model empties itself first
    rig.waitForEnd();
    ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
    Loaded l;
    for (const auto& t : rig.grid.hdl->Records().Thumbs()) {
      l.names << t->mFname;
      l.codes << t->mQrCode;
      l.pics.push_back(t->mPic);
    }
    EXPECT_EQ(l.names.size(), 14);
    EXPECT_EQ(l.codes.count(QString()), 14 - 4);
    runs.push_back(l);
  }
  EXPECT_EQ(runs[0].names, runs[1].names);
  EXPECT_EQ(runs[0].codes, runs[1].codes);
  ASSERT_EQ(runs[0].pics.size(), runs[1].pics.size());
  for (size_t i = 0; i < runs[0].pics.size(); ++i) EXPECT_EQ(runs[0].pics[i], runs[1].pics[i]) << i;
}

TEST(ThumbnailCreator, HardCardsAreReadAndClutterReadsAsNoCard) {
  // Shots at a quarter of camera size (the loader's larger decode then has
  // the pixels it has for a 24 MP shot): cards keystoned, tilted, small,
  // soft, under uneven light, stored turned; photos full of card-like clutter.
  // Shots of the rough shoots at their own 12 MP: cards under a glossy spot
  // on bent paper, wavy under grain, small under grain, each read or marked
  // as a card not read; photos of gingham, window grids, chessboards,
  // crosswords and text, grainy or shaken, never marked. Cards turned far
  // away from the camera, in backlight, under a colour cast or printed in
  // bands, each read; a tiled floor and a knit in backlight or under a
  // colour cast, never marked.
  struct Rough {
    unsigned seed = 0;  // 0: not a shot of the rough shoots
    int condition = 0, second = 0;
  };
  struct Case {
    const char* what;
    double share, tilt, keystone;
    int side;
    double blur, light;
    bool clutter;
    int exif;
    bool card;
    unsigned seed = 0;  // 0: one of the row's own
    int noise = 5;
    Rough rough = {};
    QSize size = {};  // the shot's own size; empty: 1500 x 1000
    Rough worn = {};  // a shot of worn, steep and dimly lit cards (WornShotSpec)
    double squash = 1.0;  // foreshortened (a card turned far away)
    bool print = false;   // gingham, window grids, a chessboard, a crossword and print about the card
    double defocus = 0;   // out of focus, in modules
    bool heldInBacklight = false;  // in the shadow before a window, fingers in full light beside its top finders
    Rough life = {};               // a shot of the load benchmark's life mix (LifeShots::Draw)
  };
  // The whole shot at an eighth of the light, then two fingers in full light
  // from beyond the card's edges to a module or two of its top finders.
  const auto holdInBacklight = [](F::ShotSpec& spec) {
    const int n = F::QrPicture(spec.code, 1).width() - 8;
    spec.scene = [n](QImage& shot, const QPolygonF& symbol) {
      for (int y = 0; y < shot.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x)
          line[x] = qRgb(qRed(line[x]) / 8, qGreen(line[x]) / 8, qBlue(line[x]) / 8);
      }
      if (symbol.size() < 4) return;
      const QPointF across = (symbol[1] - symbol[0]) / n, down = (symbol[3] - symbol[0]) / n;
      QPainter p(&shot);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(226, 172, 140));
      for (const auto& [tip, out] : {std::pair{symbol[0] + down * 3.5 - across * 1.5, -across},
                                     std::pair{symbol[1] + down * 3.5 + across * 1.5, across}}) {
        QPolygonF finger;
        finger << tip + down * 1.2 << tip - down * 1.2 << tip + out * 14 - down * 1.2 << tip + out * 14 + down * 1.2;
        p.drawPolygon(finger);
      }
    };
  };
  const Case cases[] = {
      {"large, sharp, keystoned", 0.28, 25, 1.13, 0, 0.0, 0.3, false, 1, true},
      {"large, keystoned sideways, turned", 0.26, -30, 1.12, 1, 0.05, 0.2, false, 8, true},
      {"small", 0.07, 10, 1.04, 0, 0.1, 0.1, false, 1, true},
      {"small, tilted, soft, turned", 0.08, -28, 1.06, 1, 0.3, 0.5, false, 6, true},
      {"soft under uneven light, clutter", 0.14, 5, 1.08, 0, 0.45, 0.5, true, 1, true},
      {"small among clutter", 0.09, 30, 1.1, 1, 0.15, 0.3, true, 1, true},
      // Small cards that neither binariser found in one pass over the larger picture.
      {"small, soft, dim, turned left", 0.0657, 24.28, 1.0749, 0, 0.2445, 0.4733, false, 8, true, 12, 8},
      {"small, soft, tilted, turned right", 0.0792, -29.63, 1.0941, 0, 0.3798, 0.2712, false, 6, true, 167, 7},
      {"small, sharp, tilted, among clutter", 0.0636, -26.25, 1.0169, 1, 0.0226, 0.2085, true, 1, true, 159, 2},
      {"small, keystoned, unevenly lit", 0.0666, 21.65, 1.1094, 0, 0.1086, 0.4871, false, 1, true, 349, 4},
      {"clutter only", 0, 0, 1, 0, 0, 0.3, true, 1, false},
      {"clutter only, turned", 0, 0, 1, 0, 0, 0.1, true, 6, false},
      {"clutter only, dim", 0, 0, 1, 0, 0, 0.6, true, 8, false},
      {"a finder washed pale by a glossy spot, paper bowed", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500008, 1, 2}},
      {"a finder washed pale by a glossy spot, shaken", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500318, 1, 4}},
      {"a wavy card under grain", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500048, 3, 5}},
      {"a small card under grain", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500278, 5, 6}},
      // The pale finder sheared by the wave; placed from two finders, the
      // symbol frames as well mirrored on their other side.
      {"a finder washed pale by a glossy spot, wavy paper", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500121, 1, 3}},
      {"a finder washed pale by a glossy spot, wavy paper, stored turned", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0,
       {500289, 1, 3}},
      // The wave takes a few timing modules out of the grid; both format copies name one word.
      {"a wavy card turned a quarter", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500218, 3, 7}},
      {"a wavy card under heavy grain, stored turned", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {500161, 3, 5}},
      // A short, deep wave over a bow on a dim card, at 12 MP: only the grid
      // that follows the wave by halves shows the timing whole and a format
      // word, and there the dark module reads light.
      {"a dim card waved short and deep over a bow", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {610294, 2, 3}},
      // A small card under heavy grain, a glossy spot over a finder, at
      // 12 MP: the closer reads looked at its file pixels from the larger
      // picture's finders and read nothing; searched afresh there as a spot
      // is, its two clear finders stand out.
      {"a small grainy card, a glossy spot over a finder, at 12 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0,
       {710124, 1, 6}},
      {"gingham, window grids, a chessboard, a crossword and text, grainy", 0, 0, 1, 0, 0, 0, false, 1, false, 0, 0,
       {500442, 5}},
      {"gingham, window grids, a chessboard, a crossword and text, shaken", 0, 0, 1, 0, 0, 0, false, 1, false, 0, 0,
       {500433, 4}},
      // A printed symbol on flat paper: its timing alternates and one format
      // copy happens to be a format word, the other names another.
      {"printed clutter showing a format word, wavy paper elsewhere", 0, 0, 1, 0, 0, 0, false, 1, false, 0, 0,
       {1900488, 3}},
      // A card held up in a group shot at 45 MP: 6-9 pixels a module in the
      // file, under one in the larger picture, whose finder search sees none.
      {"a small card held up in a group shot", 0.03, 12, 1.05, 0, 0.1, 0.2, false, 1, true, 31, 5, {}, {8256, 5504}},
      {"a small card held up in a group shot, tilted, stored turned", 0.026, 20, 1.06, 0, 0.15, 0.25, false, 8, true, 43,
       7, {}, {8256, 5504}},
      // The same card turned far away: its finders only the file's pixels
      // show, stretched to three times as tall as wide.
      {"a small card in a group shot, turned far away", 0.03, 17, 1.14, 0, 0.0, 0.03, false, 1, true, 11, 4, {},
       {8256, 5504}, {}, 0.46},
      // Out of focus, its third finder lost in the larger picture; the two
      // found stand along its foreshortened side, the third far off.
      {"a card turned far away and out of focus", 0.086, -3, 1.06, 1, 0.0, 0.16, false, 6, true, 3, 5, {}, {8256, 5504},
       {}, 0.40, false, 0.54},
      // Cards turned 60 to 70 degrees away: their finders show two to three
      // times as tall as wide, their triangle far from any square.
      {"a card turned far away in the shadow before a window", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {700007, F::kSteep, F::kBacklight}},
      {"a card turned far away in the shadow before a window, stored upside down", 0, 0, 1, 0, 0, 0, false, 1, true,
       0, 0, {}, {}, {700058, F::kSteep, F::kBacklight}},
      {"a card turned far away under tungsten light", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {700011, F::kSteep, F::kCast}},
      {"a banded print turned far away", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {}, {700010, F::kSteep, F::kBanded}},
      // The same, small in a 12 MP shot: its modules are five file pixels the
      // narrow way, where closing lines as wide as a card held face on shows
      // them fills its light modules too.
      {"a small banded print turned far away, 12 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {930519, F::kSteep, F::kBanded}},
      // A small card turned far away at 45 MP beside a class list and
      // decoys, whose edges show busy patches on narrow paper as well.
      {"a small card turned far away beside print and decoys", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {125, F::kSteep}},
      // A faded card in the shadow before a window at 45 MP: its paper and
      // ink a few grey levels apart under the sensor's noise.
      {"a faded card in the shadow before a window, 45 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {860018, F::kBacklight, F::kFaded}},
      // An inkjet print faded and banded: its light lines break each finder
      // into stripes that no row crosses as a finder.
      // A small card turned far away in a group shot at 24 MP, a class list
      // beside it: the larger picture shows its finders under a pixel wide,
      // and the print's lines and words look as much like a small symbol.
      {"a small card turned far away in a group shot at 24 MP, print beside it", 0.041, 12, 1.12, 1, 0.0, 0.25, false,
       1, true, 41, 4, {}, {6000, 4000}, {}, 0.39, true},
      // A small card in a group shot at 45 MP beside a window grid and a
      // crossword, whose spots rank before the card's: the spots searched
      // were two, both among the grid's and the crossword's.
      {"a small card in a group shot at 45 MP, a window grid and a crossword beside it", 0.029179, 12.111405,
       1.039597, 1, 0.0, 0.044969, false, 8, true, 710221, 6, {}, {8256, 5504}, {}, 1.0, true},
      // A dim card held by its edges before a window, at 12 MP: thresholds
      // that take the fingers' light in make its paper dark about the two
      // finders beside them.
      {"a dim card held by its edges in backlight, fingers beside its top finders", 0.11, 5, 1.08, 1, 0.0, 0.0, false,
       1, true, 31, 10, {}, {4240, 2832}, {}, 1.0, false, 0.0, true},
      // A card in a glossy sleeve in the shadow before a window, at 12 MP:
      // the streak runs through the middles of its two top finders, so that
      // no row crosses them as finders; the third alone places the symbol.
      {"a card in a glossy sleeve before a window, its streak through two finders", 0, 0, 1, 0, 0, 0, false, 1, true,
       0, 0, {}, {}, {900055, F::kSleeve, F::kBacklight}},
      // The same sleeve on a card turned far away, at 12 MP: the streak cuts
      // its third finder, and the two found stand stretched to twice as tall
      // as wide; the symbol reads once they are stretched back square.
      {"a card in a glossy sleeve turned far away, its streak through a finder", 0, 0, 1, 0, 0, 0, false, 1, true, 0,
       0, {}, {}, {910013, F::kSteep, F::kSleeve}},
      // A small card in a glossy sleeve, out of focus, in a group shot at
      // 45 MP: the larger picture shows it busy in a few places only, each
      // too small to be taken for a symbol, and the streak crosses two of
      // its finders in the file's pixels.
      {"a small card in a glossy sleeve out of focus in a group shot, 45 MP", 0.040, 0, 1, 0, 0, 0, false, 1, true, 0,
       0, {}, {8256, 5504}, {950330, F::kSleeve, F::kDefocus}},
      // A small faded card turned far away at 45 MP among print and decoys:
      // its patch of the larger picture is larger than any of the print's,
      // yet so little darker than its paper that the print's rank first.
      {"a small faded card turned far away among print, 45 MP", 0.050, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {},
       {8256, 5504}, {960008, F::kSteep, F::kFaded}},
      // Faded cards turned far away, drawn as the load benchmark's life mix
      // draws them. At 12 MP the symbol's cells in the larger picture are
      // busy in two of three places, half busy between: its busy cells
      // alone fill too little of their box.
      {"a faded card turned far away, its patch busy in two places of three, 12 MP", 0, 0, 1, 0, 0, 0, false, 1, true,
       0, 0, {}, {}, {}, 1.0, false, 0.0, false, {790299, LifeShots::kSteep, LifeShots::kFaded}},
      // At 45 MP among print and a window grid, three patches of a small
      // symbol's size: the card's is the largest of them, not the likeliest.
      {"a small faded card turned far away among print, the third patch of a symbol's size, 45 MP", 0, 0, 1, 0, 0, 0,
       false, 1, true, 0, 0, {}, {}, {}, 1.0, false, 0.0, false, {790189, LifeShots::kSteep, LifeShots::kFaded}},
      // A larger one at 45 MP: its patch is larger than a small symbol's
      // was taken to be, and the file's pixels show it at a dozen and more a
      // module, every finder broken by the print's light lines.
      {"a faded card turned far away, a dozen file pixels a module, 45 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0,
       {}, {}, {}, 1.0, false, 0.0, false, {790354, LifeShots::kSteep, LifeShots::kFaded}},
      {"a faded print banded across its finders, 12 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {810005, F::kFaded, F::kBanded}},
      {"a faded print banded across its finders, 24 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {},
       {810007, F::kFaded, F::kBanded}},
      // A tiled floor in perspective and a knit beside gingham and a chessboard, in backlight.
      {"a tiled floor, a knit, gingham and a chessboard before a window", 0, 0, 1, 0, 0, 0, false, 1, false, 0, 0, {}, {},
       {700103, F::kBacklight}},
      // A tiled floor and a knit under a colour cast, at 12 MP: a symbol's
      // frame laid over the knit, a grid that follows its stitches shows
      // timing without a fault and one format copy a bit off a word, the
      // other copy naming another.
      {"a tiled floor and a knit under a colour cast", 0, 0, 1, 0, 0, 0, false, 1, false, 0, 0, {}, {}, {}, 1.0, false,
       0.0, false, {720535, LifeShots::kCast}},
      // A card in a glossy sleeve out of focus at 45 MP: the streak breaks a
      // finder's rings, and its crossing rows put its middle a module off.
      {"a card in a glossy sleeve out of focus, its streak across a finder, 45 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0,
       0, {}, {}, {}, 1.0, false, 0.0, false, {710084, LifeShots::kSleeve, LifeShots::kDefocus}},
      // A small card in a glossy sleeve before a window at 45 MP: the veil
      // lies lighter over the symbol than over the card about it, which the
      // ring of the symbol's patch half meets, and the streak lifts the
      // patch's mean to the veil's.
      {"a small card in a glossy sleeve before a window, 45 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {}, {},
       1.0, false, 0.0, false, {700028, LifeShots::kSleeve, LifeShots::kBacklit}},
      // The same where the streak runs on over the veil beyond the symbol:
      // the symbol's patch follows it, and its ring lies mostly on the card.
      {"a small card in a glossy sleeve before a window, its streak beyond the symbol, 45 MP", 0, 0, 1, 0, 0, 0, false,
       1, true, 0, 0, {}, {}, {}, 1.0, false, 0.0, false, {740138, LifeShots::kSleeve, LifeShots::kBacklit}},
      // A card out of focus in the deep shadow before a window at 24 MP: the
      // third finder stands less above its middle than half daylight's least.
      {"a card out of focus in deep shadow before a window, 24 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0, {}, {}, {},
       1.0, false, 0.0, false, {770255, LifeShots::kBacklit, LifeShots::kDefocus}},
      // A card out of focus before a window at 24 MP: the larger picture
      // shows two finders across the diagonal, and the third in the file's
      // pixels stands less above its middle than daylight's least.
      {"a card out of focus before a window, its third finder faint, 24 MP", 0, 0, 1, 0, 0, 0, false, 1, true, 0, 0,
       {}, {}, {}, 1.0, false, 0.0, false, {710420, LifeShots::kBacklit, LifeShots::kDefocus}},
  };
  LoadRig rig;
  QStringList want;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (c.life.seed) {
      const LifeShots::Shot shot = LifeShots::Draw(c.life.seed, c.card ? F::RandomCode(c.life.seed) : QString(),
                                                   c.life.condition, c.life.second);
      F::WriteFile(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1),
                   F::Jpeg(LifeShots::Picture(shot), shot.spec.orientation, shot.spec.quality));
      want << shot.spec.code;
      continue;
    }
    if (c.worn.seed) {
      F::ShotSpec spec = F::WornShotSpec(c.worn.seed, c.card ? F::RandomCode(c.worn.seed) : QString(),
                                         c.worn.condition, c.worn.second);
      // A row's own share and size make the worn card a small one in a group shot.
      if (c.share > 0) spec.codeShare = c.share;
      if (!c.size.isEmpty()) {
        spec.width = c.size.width();
        spec.height = c.size.height();
      }
      F::WriteFile(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1),
                   F::Jpeg(F::Shot(spec.width, spec.height, spec), spec.orientation, spec.quality));
      want << spec.code;
      continue;
    }
    if (c.rough.seed) {
      want << WriteRoughShot(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1), c.rough.seed, c.rough.condition,
                             c.rough.second, c.card);
      continue;
    }
    F::ShotSpec spec;
    spec.seed = c.seed ? c.seed : unsigned(i + 11);
    spec.code = c.card ? F::RandomCode(spec.seed) : QString();
    spec.codeShare = c.share;
    spec.tiltDeg = c.tilt;
    spec.keystone = c.keystone;
    spec.keystoneSide = c.side;
    spec.blur = c.blur;
    spec.light = c.light;
    spec.noise = c.noise;
    spec.clutter = c.clutter;
    spec.orientation = c.exif;
    spec.squash = c.squash;
    spec.photoClutter = c.print;
    spec.defocus = c.defocus;
    if (c.heldInBacklight) holdInBacklight(spec);
    want << spec.code;
    const QSize size = c.size.isEmpty() ? QSize(1500, 1000) : c.size;
    F::WriteFile(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1),
                 F::Jpeg(F::Shot(size.width(), size.height(), spec), c.exif));
  }
  // Thin card paper that does not lie flat, some of it under high-ISO grain
  // at a low JPEG quality: shots of the rough shoots, drawn at the same size.
  const RoughRow bent[] = {
      {"a wavy card under grain", 900106, 3, 5},
      {"a wavy card", 900096, 3, 0},
      {"a bent card", 900023, 2, 0},
      {"a bent card under grain, stored turned left", 900006, 2, 5},
  };
  for (size_t i = 0; i < std::size(bent); ++i) {
    F::ShotSpec spec = F::RoughShotSpec(bent[i].seed, F::RandomCode(bent[i].seed), bent[i].condition, bent[i].second);
    want << spec.code;
    F::WriteFile(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(std::size(cases) + i + 1),
                 F::Jpeg(F::Shot(1500, 1000, spec), spec.orientation, spec.quality));
  }
  rig.open(rig.dir.path());
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), std::size(cases) + std::size(bent));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& t = rig.grid.hdl->Records().Thumbs()[i];
    // A rough card that does not read is marked as a card not read.
    if (cases[i].rough.seed && cases[i].card && t->mQrCode.isEmpty()) {
      EXPECT_TRUE(t->IsUnreadCard()) << cases[i].what;
      continue;
    }
    EXPECT_EQ(t->mQrCode, want[int(i)]) << cases[i].what;
    EXPECT_FALSE(t->IsUnreadCard()) << cases[i].what;
  }
  for (size_t i = 0; i < std::size(bent); ++i)
    EXPECT_EQ(rig.grid.hdl->Records().Thumbs()[std::size(cases) + i]->mQrCode, want[int(std::size(cases) + i)])
        << bent[i].what;
}

TEST(ThumbnailCreator, CardsOnBentPaperAndUnderGlareAreRead) {
  // Shots of the rough shoots at their own size that used to be marked as
  // cards not read, or not even that: a steep wave, a wave over a bow, a
  // wave under glare that bends a finder's sides out of straight lines, a
  // small wavy card under grain whose timing neither plain grid shows; a
  // small card under glare among the many finder-like marks of heavy grain,
  // and a shaken card and a small grainy one whose two found finders lie
  // across the diagonal of the one glare washed out; and more below.
  const RoughRow rows[] = {
      {"a steep wave", 500003, 3, 0},
      {"a steep wave among photo clutter", 500199, 3, 0},
      {"a wave over a bow", 500238, 2, 3},
      {"a wave under a glossy spot", 500373, 1, 3},
      {"a small wavy card under grain", 500357, 3, 6},
      {"a small card under glare and heavy grain", 500291, 1, 5},
      {"a shaken card, glare over the finder across from the two found", 500402, 1, 4},
      // A few pixels a module: the two finders' own module is off by an eighth.
      {"a small grainy card, glare over the finder across from the two found", 1200012, 1, 6},
      // The squares of a chessboard beside them pair with each other, and
      // with a two-finder decoy, more often than the card's two finders.
      {"a small grainy card under glare beside a chessboard", 1200040, 1, 6},
      {"a smaller grainy card under glare beside a chessboard and a crossword", 1200096, 1, 6},
      // The glossy spot brightens one side of the pale finder far more than
      // the other, and shake smears its squares into the slope.
      {"a shaken card, glare over a finder beside the two found", 1200150, 1, 4},
      // Framed as closely as flat clutter is, its format copies apart on
      // the grids that do not follow the wave.
      {"a small card waved under grain, among photo clutter", 1200161, 3, 6},
      // Grain's finder-like marks pair by the dozen, crossed as often as the
      // card's two, and their triangles took the parts of the file first.
      {"a small card under heavy grain, its finders a pixel a module in the larger picture", 1900026, 5, 6},
      // A short wave bends the finders out of one frame, and puts the nearer
      // format copy four bits off on the grids that do not follow it.
      {"a short wave over a bow", 3300070, 2, 3},
      {"a short wave on a small grainy card", 3300133, 3, 6},
      // A printed decoy's two finders pair with each other and with every
      // finder-like mark about them before the card's two.
      {"a card turned a quarter, glare over a finder, beside a two-finder decoy", 2600181, 1, 7},
      // The finders' own module, of a few pixels, put the far end of the
      // timing row between them half a module astray.
      {"a small grainy card, glare over a finder beside the two found", 3300236, 1, 6},
      // The bars of a barcode, on paper as light as the card's, make
      // triangles about one place and pair by the dozen there.
      {"a small grainy card turned a quarter, beside a barcode", 2600112, 6, 7},
      // The finder under glare, found at a larger module, pairs with both of
      // the others before they pair with each other across the diagonal.
      {"a grainy card under glare among photo clutter", 1900319, 1, 5},
      // Two large decoys, a chessboard and a two-finder decoy take every part
      // of the file the closer reads allow before the small card's finders
      // get one: the search for small symbols looks at it all the same.
      {"a small dim card under heavy grain among decoys", 640362, 5, 6},
      // Its two finders some five file pixels a module, the third under
      // glare: the part of the file read for the spot is searched for the
      // pale third as the larger picture is.
      {"a small grainy card under glare among decoys", 640264, 1, 6},
  };
  LoadRig rig;
  QStringList want;
  for (size_t i = 0; i < std::size(rows); ++i)
    want << WriteRoughShot(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1), rows[i].seed, rows[i].condition,
                           rows[i].second);
  rig.open(rig.dir.path());
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(rig.grid.hdl->Records().Thumbs()[i]->mQrCode.toStdString(), want[int(i)].toStdString()) << rows[i].what;
}

namespace {
// A shot of the hardest band as the load benchmark draws it: symbol 6-9 %.
F::ShotSpec SmallBandSpec(unsigned seed) {
  F::ShotSpec spec = F::RandomShotSpec(seed, F::RandomCode(seed));
  spec.codeShare = 0.06 + 0.03 * ((seed * 2654435761u) % 1000) / 1000.0;
  return spec;
}
}  // namespace

TEST(ThumbnailCreator, CardsTheWholePictureReadsMissAreReadWhereTheirFindersAre) {
  // Shots of half camera size: the larger picture the loader decodes then
  // has the pixels it has for a 24 MP shot. The first two rows are cards
  // that neither read of the whole picture (reduced, larger) finds; the
  // cards at 45 degrees, slanted and out of focus are of the hard shoots,
  // which the reads found at no turn and slant but a mild one; the last is
  // stored mirrored.
  struct Case {
    const char* what;
    F::ShotSpec spec;
  };
  auto with = [](F::ShotSpec s, auto change) {
    change(s);
    s.code = F::RandomCode(s.seed);
    return s;
  };
  F::ShotSpec base;
  base.codeShare = 0.085;
  base.tiltDeg = 12;
  base.keystone = 1.06;
  base.blur = 0.15;
  base.light = 0.3;
  F::ShotSpec plain;  // a small card, sharp, but for what a row changes
  plain.codeShare = 0.06;
  plain.keystone = 1.02;
  plain.noise = 4;
  plain.light = 0.2;
  const Case cases[] = {
      {"small, keystoned sideways, soft", SmallBandSpec(29)},
      {"small, tilted, keystoned", SmallBandSpec(258)},
      {"low contrast", with(base, [](F::ShotSpec& s) { s.seed = 701; s.contrast = 0.3; })},
      {"low contrast, small, turned right", with(base, [](F::ShotSpec& s) {
         s.seed = 702; s.contrast = 0.35; s.codeShare = 0.07; s.orientation = 6; })},
      {"against a dark edge", with(base, [](F::ShotSpec& s) { s.seed = 703; s.darkEdge = true; })},
      {"against a dark edge, small, keystoned, turned left", with(base, [](F::ShotSpec& s) {
         s.seed = 704; s.darkEdge = true; s.codeShare = 0.065; s.keystone = 1.12; s.orientation = 8; })},
      {"clean and sharp at 45 degrees, stored turned left", with(plain, [](F::ShotSpec& s) {
         s.seed = 905; s.tiltDeg = -44; s.orientation = 8; })},
      {"strongly slanted at 45 degrees, stored turned right", with(plain, [](F::ShotSpec& s) {
         s.seed = 3716; s.codeShare = 0.055; s.tiltDeg = -45; s.keystone = 1.28; s.squash = 0.72; s.orientation = 6; })},
      {"out of focus, keystoned", with(plain, [](F::ShotSpec& s) {
         s.seed = 1707; s.tiltDeg = -20; s.keystone = 1.1; s.defocus = 0.4; })},
      {"at 100 degrees, stored mirrored", with(plain, [](F::ShotSpec& s) {
         s.seed = 710; s.tiltDeg = 100; s.keystone = 1.2; s.keystoneSide = 1; s.orientation = 7; })},
      // Glossy card paper, thin paper and a high-ISO shot.
      {"a finder washed pale by a glossy spot", with(plain, [](F::ShotSpec& s) {
         s.seed = 720; s.codeShare = 0.09; s.tiltDeg = 14; s.glossFinder = 1; s.glossRadius = 7; s.glossCover = 0.88; })},
      {"a finder washed pale, turned 75 degrees, stored upside down", with(plain, [](F::ShotSpec& s) {
         s.seed = 721; s.codeShare = 0.1; s.tiltDeg = 75; s.orientation = 3; s.glossFinder = 0; s.glossRadius = 6;
         s.glossCover = 0.85; })},
      {"a wavy card under grain", with(plain, [](F::ShotSpec& s) {
         s.seed = 722; s.codeShare = 0.1; s.tiltDeg = -10; s.wave = 0.6; s.wavePeriod = 1.2; s.grain = 16;
         s.quality = 50; })},
      {"a small card under grain", with(plain, [](F::ShotSpec& s) {
         s.seed = 723; s.codeShare = 0.04; s.tiltDeg = 20; s.grain = 16; s.quality = 60; })},
  };
  LoadRig rig;
  for (size_t i = 0; i < std::size(cases); ++i)
    F::WriteFile(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1),
                 F::Jpeg(F::Shot(3000, 2000, cases[i].spec), cases[i].spec.orientation, cases[i].spec.quality));
  rig.open(rig.dir.path());
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& t = rig.grid.hdl->Records().Thumbs()[i];
    EXPECT_EQ(t->mQrCode, cases[i].spec.code) << cases[i].what << ": " << cases[i].spec.Describe().toStdString();
    EXPECT_FALSE(t->IsUnreadCard()) << cases[i].what;
  }
  EXPECT_EQ(rig.creator.CardsRead(), int(std::size(cases)));
  EXPECT_EQ(rig.creator.CardsUnread(), 0);
}

TEST(ThumbnailCreator, ACardWhoseMiddleIsGoneIsShownAsOneAndFinderLikeMarksAreNot) {
  // Cards whose symbol lost its middle to glare or a finger (all three
  // finder squares whole), at any turn and stored orientation: no decoder
  // reads them, and each is a card not read. Beside them, shots whose
  // finder-like marks do not stand as in one QR symbol, or stand around
  // modules whose fixed parts show there is none: photos.
  F::ShotSpec card;
  card.codeShare = 0.1;
  card.keystone = 1.05;
  card.noise = 5;
  card.light = 0.25;
  auto with = [](F::ShotSpec s, auto change) {
    change(s);
    s.code = F::RandomCode(s.seed);
    return s;
  };
  constexpr double m = 9;  // pixels a module of the marks
  const QPointF at(1300, 900);
  struct Case {
    const char* what;
    F::ShotSpec spec;                       // a photo where its code is empty
    std::function<void(QImage&)> marks;  // drawn onto the photo as stored
  };
  const Case cases[] = {
      {"glare across the middle", with(card, [](F::ShotSpec& s) {
         s.seed = 801; s.tiltDeg = 15; s.band = F::ShotSpec::Band::Glare; s.bandWidth = 7; s.bandAngle = 30; }), {}},
      {"a finger across, stored turned right", with(card, [](F::ShotSpec& s) {
         s.seed = 802; s.tiltDeg = -35; s.orientation = 6; s.band = F::ShotSpec::Band::Finger; s.bandWidth = 8;
         s.bandAngle = 100; }), {}},
      {"glare along a diagonal, at 45 degrees, stored turned left", with(card, [](F::ShotSpec& s) {
         s.seed = 803; s.tiltDeg = 45; s.orientation = 8; s.band = F::ShotSpec::Band::Glare; s.bandWidth = 6;
         s.bandAngle = 135; }), {}},
      {"a finger across, slanted and soft", with(card, [](F::ShotSpec& s) {
         s.seed = 804; s.codeShare = 0.08; s.tiltDeg = 25; s.keystone = 1.25; s.squash = 0.8; s.defocus = 0.25;
         s.band = F::ShotSpec::Band::Finger; s.bandWidth = 9; s.bandAngle = 60; }), {}},
      {"all but the finders washed out, at 120 degrees, stored upside down", with(card, [](F::ShotSpec& s) {
         s.seed = 805; s.tiltDeg = 120; s.orientation = 3; s.washedOut = true; }), {}},
      {"gingham, a window, a chessboard, a crossword and text", [] {
         F::ShotSpec s; s.photoClutter = true; s.noise = 6; return s; }(), {}},
      {"gingham, a window, a chessboard, a crossword and text, grainy, stored turned", [] {
         F::ShotSpec s; s.photoClutter = true; s.grain = 18; s.orientation = 6; s.quality = 50; return s; }(), {}},
      {"one finder mark", F::ShotSpec{}, [&](QImage& p) { F::DrawFinderMarks(p, {at}, m, 15); }},
      {"two finder marks a symbol's side apart", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFinderMarks(p, {at, at + QPointF(14 * m, 0)}, m, 0); }},
      {"three finder marks, one far larger", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFinderMarks(p, {at, at + QPointF(14 * m, 0)}, m, 0);
         F::DrawFinderMarks(p, {at + QPointF(0, 14 * m)}, 1.8 * m, 0); }},
      {"three finder marks at 60 degrees", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFinderMarks(p, {at, at + QPointF(16 * m, 0), at + QPointF(8 * m, 13.9 * m)}, m, 0); }},
      {"three finder marks, each turned its own way", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFinderMarks(p, {at}, m, 0);
         F::DrawFinderMarks(p, {at + QPointF(14 * m, 0)}, m, 25);
         F::DrawFinderMarks(p, {at + QPointF(0, 14 * m)}, m, -20); }},
      {"three finder marks 16 modules apart, as no symbol has them", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFinderMarks(p, {at, at + QPointF(16 * m, 0), at + QPointF(0, 16 * m)}, m, 0); }},
      {"finder marks around random modules", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFakeSymbol(p, at, 21, m, 10, 7); }},
      {"finder marks around random modules, at 45 degrees", F::ShotSpec{}, [&](QImage& p) {
         F::DrawFakeSymbol(p, at, 25, 0.8 * m, 45, 8); }},
  };
  LoadRig rig;
  for (size_t i = 0; i < std::size(cases); ++i) {
    F::ShotSpec spec = cases[i].spec;
    if (spec.code.isEmpty()) spec.seed = unsigned(820 + i);
    QImage shot = F::Shot(3000, 2000, spec);
    if (cases[i].marks) cases[i].marks(shot);
    F::WriteFile(rig.dir.path(), QStringLiteral("IMG_%1.jpg").arg(i + 1), F::Jpeg(shot, spec.orientation, spec.quality));
  }
  rig.open(rig.dir.path());
  ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& t = rig.grid.hdl->Records().Thumbs()[i];
    // A card whose hidden modules its error correction carries may read,
    // as its own code; a card that does not read is marked.
    if (!t->mQrCode.isEmpty()) {
      EXPECT_EQ(t->mQrCode, cases[i].spec.code) << cases[i].what;
      EXPECT_FALSE(t->IsUnreadCard()) << cases[i].what;
      continue;
    }
    EXPECT_EQ(t->IsUnreadCard(), !cases[i].spec.code.isEmpty()) << cases[i].what;
  }
}

TEST(ThumbnailCreator, ACardNoDecoderReadsIsShownAsOneUntilItsCodeIsTyped) {
  LoadRig rig;
  auto shot = [&](const QString& name, const QString& code, double damage, unsigned seed) {
    F::ShotSpec spec;
    spec.seed = seed;
    spec.code = code;
    spec.codeShare = 0.15;
    spec.tiltDeg = 8;
    spec.damage = damage;
    F::WriteFile(rig.dir.path(), name, F::Jpeg(F::Shot(3000, 2000, spec)));
  };
  shot(QStringLiteral("IMG_1.jpg"), QString(), 0, 1);
  shot(QStringLiteral("IMG_2.jpg"), QStringLiteral("anna7kq2m"), 0, 2);
  shot(QStringLiteral("IMG_3.jpg"), QString(), 0, 3);
  shot(QStringLiteral("IMG_4.jpg"), QStringLiteral("ben9xw4pd"), 0.45, 4);  // scribbled over
  shot(QStringLiteral("IMG_5.jpg"), QString(), 0, 5);
  rig.open(rig.dir.path());
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  RecordingThumbnailHdl& hdl = *rig.grid.hdl;
  ASSERT_EQ(hdl.Records().Thumbs().size(), 5u);
  const auto card = hdl.Records().Thumbs()[3];
  EXPECT_TRUE(card->mQrCode.isEmpty()) << "a wrong code is worse than none";
  EXPECT_TRUE(card->IsUnreadCard());
  for (int i : {0, 1, 2, 4}) EXPECT_FALSE(hdl.Records().Thumbs()[size_t(i)]->IsUnreadCard()) << i;
  EXPECT_EQ(hdl.Records().Thumbs()[1]->mQrCode, QStringLiteral("anna7kq2m"));

  // The progress window ends with the counts and stays until OK.
  ASSERT_TRUE(rig.creator.View());
  EXPECT_TRUE(ProgressWin::Of(rig.creator.View())->isVisible());
  EXPECT_TRUE(rig.creator.View()->ShowsResult());
  EXPECT_EQ(ProgressWin::Of(rig.creator.View())->introLbl()->text(),
            QStringLiteral("Cards read: 1.\nCards not read: 1. It is marked red in the grid: open Edit to type "
                           "its code."));
  ProgressWin::Of(rig.creator.View())->cancelBtn()->click();
  EXPECT_FALSE(ProgressWin::Of(rig.creator.View())->isVisible());
  EXPECT_FALSE(rig.creator.InputFolder().isEmpty()) << "OK ends nothing: the load stays";

  // Its own group, under a red headline, with a red mark on its picture.
  const auto photoBefore = hdl.Records().Thumbs()[2];
  EXPECT_GT(GridCell(*rig.grid.pane, card).y(), GridCell(*rig.grid.pane, photoBefore).y());
  EXPECT_EQ(GridCell(*rig.grid.pane, card).x(), GridCell(*rig.grid.pane, hdl.Records().Thumbs()[1]).x());
  QString headline;
  QColor colour;
  BuildHeadline(*hdl.QrHandler(), card, false, headline, colour);
  EXPECT_EQ(headline, QStringLiteral("card not read \u2013 open Edit to type its code"));
  EXPECT_EQ(colour, QrCodeHdl::RedBand());
  QImage canvas(670, 700, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    ThumbPainter().DrawThumbnails(p, hdl, rig.grid.pane->Layout());
  }
  auto redIn = [&](const ConstThumbnailPtr& t) {
    int n = 0;
    const QRect cell = GridCell(*rig.grid.pane, t);
    for (int y = cell.y(); y < cell.y() + t->Height; ++y)
      for (int x = cell.x(); x < cell.x() + t->Width; ++x)
        if (F::Near(canvas.pixel(x, y), ThumbPainter::UnreadMarkColour(), 12)) ++n;
    return n;
  };
  EXPECT_GT(redIn(card), 200);
  EXPECT_EQ(redIn(hdl.Records().Thumbs()[4]), 0);
  EXPECT_EQ(QColor(canvas.pixel(600, GridCell(*rig.grid.pane, card).y() - 30)), QrCodeHdl::RedBand());

  // The report names it in its unknown part.
  RichTAwPrint report;
  report.Show(hdl.QrHandler()->BuildValidationReport(FactsOf(hdl.Records().Thumbs()), true));
  EXPECT_TRUE(report.theTArea()->toPlainText().contains(QStringLiteral("Unknown QR-codes:\n* IMG_4.jpg (card not read)")))
      << report.theTArea()->toPlainText().toStdString();

  // Sort asks once, Cancel being the answer when none is given: nothing moves.
  testUi().clear();
  hdl.DoSort();
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text,
            QStringLiteral("1 card could not be read: no one can tell whose the images after it are. 2 images stay in "
                           "the input folder: the unread card and the images after it up to the next read card. "
                           "Type a card\u2019s code in Edit, and its images are sorted with it."));
  EXPECT_EQ(testUi().choiceButtons[0], (QStringList{"Sort the rest", "Cancel", "Cancel"}));
  EXPECT_TRUE(testUi().folderRequests.empty() && testUi().folderPrompts.isEmpty());

  // Its code typed in: an ordinary card, read into its group, and Sort asks no more.
  hdl.Records().SetSelected(3);
  hdl.SetSelectedQR(QStringLiteral("ben9xw4pd"));
  EXPECT_FALSE(card->IsUnreadCard());
  EXPECT_EQ(card->mQrCode, QStringLiteral("ben9xw4pd"));
  BuildHeadline(*hdl.QrHandler(), card, false, headline, colour);
  EXPECT_EQ(headline, QStringLiteral("ben9xw4pd"));
  testUi().clear();
  hdl.DoSort();
  EXPECT_TRUE(testUi().choiceButtons.empty());
}

TEST(ThumbnailCreator, TwoUnreadCardsAskWithTheirCountAndSortTheRestGoesOn) {
  GridRig rig;
  rig.Add({"", "card1", "", "", "", ""}, {2, 4});
  testUi().answers.push_back(Seams::kBtnOk);  // "Sort the rest"
  rig.hdl->DoSort();
  ASSERT_EQ(testUi().choiceButtons.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text,
            QStringLiteral("2 cards could not be read: no one can tell whose the images after them are. 4 images stay "
                           "in the input folder: each unread card and the images after it up to the next read card. "
                           "Type a card\u2019s code in Edit, and its images are sorted with it."));
  // The sort went on: without an input folder the sorter says so.
  ASSERT_EQ(testUi().boxes.size(), 2u);
  EXPECT_EQ(testUi().boxes[1].text, QStringLiteral("FATAL ERROR: input folder item is NIL!"));
}

TEST(ThumbnailCreator, InsertedCardsKeepTheirPlaceWhenTheFolderIsLoadedAgain) {
  // A card inserted before an image must stand before it after a reload,
  // whatever its code: at the start, in the middle and before the last image.
  struct Case {
    const char* where;
    int selected;  // -1: nothing selected, the card goes first
    QString code;
  };
  const Case cases[] = {
      {"start", -1, QStringLiteral("zed4card")},
      {"middle", 3, QStringLiteral("aaa1card")},
      {"end", 5, QStringLiteral("m0dcard")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    LoadRig rig;
    for (int i = 1; i <= 6; ++i) rig.addJpeg(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    rig.addJpeg(QStringLiteral("IMG_0003.jpg"), 160, 120, QStringLiteral("kid3card"));
    ThumbnailHdl& hdl = *rig.grid.hdl;
    testUi().folderAnswers.push_back(rig.dir.path());
    hdl.LoadThumbs();
    rig.waitForEnd();
    ASSERT_EQ(hdl.Records().Thumbs().size(), 6u);
    hdl.Records().DeselectAll();
    if (c.selected >= 0) hdl.Records().SetSelected(c.selected);
    hdl.InsertQRThumbnail(c.code);
    ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
    auto groups = [&] {
      QStringList out;
      for (const auto& t : hdl.Records().Thumbs()) out << FileNames::Display(t->mFname) + QLatin1Char('=') + t->mQrCode;
      return out;
    };
    const QStringList before = groups();
    const int at = c.selected < 0 ? 0 : c.selected;
    ASSERT_EQ(hdl.Records().Thumbs()[size_t(at)]->mQrCode, c.code);

    testUi().folderAnswers.push_back(rig.dir.path());
    hdl.LoadThumbs();
    rig.waitForEnd();
    EXPECT_EQ(groups(), before);
  }
}

TEST(ThumbnailCreator, FilesGoneAfterListingStopTheLoadWithTheirName) {
  enum class Gone { OneFile, WholeFolder };
  for (Gone gone : {Gone::OneFile, Gone::WholeFolder}) {
    SCOPED_TRACE(int(gone));
    testUi().clear();
    LoadRig rig;
    for (const char* n : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}) rig.addJpeg(QString::fromLatin1(n));
    testUi().folderAnswers.push_back(rig.dir.path());
    rig.creator.CreateAll(rig.grid.hdl.get());
    // Listed, the job started, no image read yet (that waits for the first tick).
    ASSERT_EQ(rig.creator.ImageFiles().size(), 3);
    if (gone == Gone::OneFile)
      QFile::remove(rig.dir.filePath(QStringLiteral("IMG_2.jpg")));
    else
      rig.dir.remove();
    rig.waitForEnd();

    const QString missing = gone == Gone::OneFile ? QStringLiteral("IMG_2.jpg") : QStringLiteral("IMG_1.jpg");
    EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("The load stopped at ") + rig.dir.filePath(missing) +
                                            QStringLiteral(".\n\nAn Image can\u2019t be loaded.\n\n (open as "
                                                           "GMImageMBS, ") +
                                            missing + QStringLiteral(")")});
    EXPECT_TRUE(rig.grid.hdl->Records().Thumbs().empty());
    EXPECT_TRUE(rig.creator.InputFolder().isEmpty());
    EXPECT_TRUE(testFatal().messages.isEmpty());
  }
}

TEST(ThumbnailCreator, AStepThatThrowsStopsTheLoadSayingWhatItMet) {
  // A step that throws leaves no record of the image behind: what it threw
  // is the only reason there is, and the box must not come up empty.
  for (const int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    testUi().clear();
    LoadRig rig;
    for (const char* n : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}) rig.addJpeg(QString::fromLatin1(n));
    rig.creator.SetLoadWorkers(workers);
    rig.creator.beforeStep = [](int index) {
      if (index == 1) throw std::runtime_error("the disk went away");
    };
    rig.open(rig.dir.path());
    EXPECT_EQ(testUi().texts(), QStringList{QStringLiteral("The load stopped at ") +
                                            rig.dir.filePath(QStringLiteral("IMG_2.jpg")) +
                                            QStringLiteral(".\n\nthe disk went away")});
    ASSERT_EQ(testUi().boxes.size(), 1u);
    EXPECT_TRUE(testUi().boxes[0].error);
    EXPECT_TRUE(rig.grid.hdl->Records().Thumbs().empty());
    EXPECT_TRUE(rig.creator.InputFolder().isEmpty());
    EXPECT_TRUE(testFatal().messages.isEmpty());
  }
}

TEST(ThumbnailCreator, FolderDialogStartsAtTheRememberedFolderOrNearest) {
  struct AskedUi : RecordingUi {
    QString title, start, button, prompt;
    QString chooseFolder(QWidget*, const QString& t, const QString& s, const QString& b,
                         const QString& p) override {
      title = t;
      start = s;
      button = b;
      prompt = p;
      return {};
    }
  };
  QTemporaryDir dir;
  const QString kept = QDir(dir.path()).absolutePath();
  QDir(kept).mkdir(QStringLiteral("shoot"));
  // A home of the test's own, with and without a Desktop folder.
  QTemporaryDir home;
  const QByteArray realHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString desktop = QDir(home.path()).absoluteFilePath(QStringLiteral("Desktop"));
  struct Case {
    bool withDesktop;
    QString stored, start;
  };
  const Case cases[] = {
      {true, kept + QStringLiteral("/shoot"), kept + QStringLiteral("/shoot")},
      {true, kept + QStringLiteral("/deleted"), kept},
      {true, kept + QStringLiteral("/gone/deleted"), desktop},
      {true, QString(), desktop},
      {false, QString(), home.path()},
      {false, kept + QStringLiteral("/gone/deleted"), home.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString() + (c.withDesktop ? " with a Desktop" : " without a Desktop"));
    if (c.withDesktop)
      QDir(home.path()).mkdir(QStringLiteral("Desktop"));
    else
      QDir(home.path()).rmdir(QStringLiteral("Desktop"));
    AskedUi ui;
    Seams::setUi(&ui);
    LoadRig rig;
    GridSetPref(QStringLiteral("mruInPath"), QDir::toNativeSeparators(c.stored));
    rig.creator.CreateAll(rig.grid.hdl.get());
    Seams::setUi(&testUi());
    EXPECT_EQ(QDir(ui.start).absolutePath(), QDir(c.start).absolutePath());
    EXPECT_EQ(ui.title, QStringLiteral("Select Directory"));
    EXPECT_EQ(ui.button, QStringLiteral("select"));
    EXPECT_EQ(ui.prompt, QStringLiteral("Select the directory that contains JPEG images to be processed."));
    EXPECT_TRUE(ui.boxes.empty());
  }
  qputenv("HOME", realHome);
}

TEST(ThumbnailCreator, PipelineReleasedDuringALoadWaitsForItsWorker) {
  // As when the program quits while a folder loads: the step under way
  // finishes or stops at its next safe point, nothing is reported, nothing crashes.
  LoadRig rig;
  for (int i = 1; i <= 30; ++i) rig.addJpeg(QStringLiteral("IMG_%1.jpg").arg(i), 640, 480);
  testUi().folderAnswers.push_back(rig.dir.path());
  rig.creator.CreateAll(rig.grid.hdl.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.grid.hdl->Records().Thumbs().empty(); }, 60000));
  const size_t shown = rig.grid.hdl->Records().Thumbs().size();
  rig.grid.hdl->SetCreator(nullptr);
  rig.creatorPtr.reset();  // the last owner: the pipeline goes away here
  ExpectNothingMoreWithin(5 * TimerThreadIterator::kTickMs);
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(testFatal().messages.isEmpty());
  EXPECT_LE(rig.grid.hdl->Records().Thumbs().size(), shown + 1);
}

// ------------------------------------------------------------ QR-card insertion

namespace {
struct InsertRig : LoadRig {
  InsertRig() {
    addJpeg(QStringLiteral("IMG_1.jpg"));
    open(dir.path());
  }
  QString decode(const QString& name) {
    ImageProcessing ip;
    GMImagePtr img = ip.LoadGMImg(QFile::encodeName(dir.path()), QFile::encodeName(name));
    if (!img) return QStringLiteral("<unreadable>");
    if (img->columns() != 600 || img->rows() != 600) return QStringLiteral("<size>");
    return ip.Recognize(ip.GMimg2Pic(img));
  }
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  }
};
}  // namespace

TEST(ThumbnailCreator, InsertedCardsTakeTheNextFreeName) {
  InsertRig rig;
  QDir(rig.dir.path()).mkdir(QStringLiteral("XYZ.jpg"));  // a folder holds that name
  struct Step {
    QString code, file;
  };
  const Step steps[] = {{"ABC123", "ABC123.jpg"}, {"ABC123", "ABC123(1).jpg"}, {"ABC123", "ABC123(2).jpg"},
                        {"XYZ", "XYZ(1).jpg"}};
  size_t records = rig.grid.hdl->Records().Thumbs().size();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.file.toStdString());
    const Result<void> inserted = rig.creator.AppendNewQRImage(s.code);
    ASSERT_TRUE(inserted) << inserted.error().toStdString();
    EXPECT_EQ(rig.decode(s.file), s.code);
    ASSERT_EQ(rig.grid.hdl->Records().Thumbs().size(), ++records);
    const auto& t = rig.grid.hdl->Records().Thumbs().back();
    EXPECT_EQ(t->mFname, s.file.toUtf8());
    EXPECT_EQ(t->Caption, s.file);
    EXPECT_EQ(t->mQrCode, s.code);
    EXPECT_EQ(t->mPic.size(), QSize(120, 120));
    EXPECT_EQ(t->mQrKnown, CodeUnchecked);
    EXPECT_EQ(rig.creator.ImageFiles().last(), s.file.toUtf8());
    EXPECT_EQ(rig.creator.ThumbPics().size(), size_t(rig.creator.ImageFiles().size()));
  }
}

TEST(ThumbnailCreator, CodesThatAreNoSafeFileNameAreRefused) {
  InsertRig rig;
  const QStringList before = rig.entries();
  const QString codes[] = {QStringLiteral("a/b"),      QStringLiteral("..\\up"),  QStringLiteral("."),
                           QStringLiteral(".."),       QStringLiteral(".hidden"), QStringLiteral("tab\tcode"),
                           QString(QChar(0)) + "nul", QStringLiteral("../../etc/x"), QString()};
  for (const QString& code : codes) {
    SCOPED_TRACE(code.toStdString());
    const Result<void> inserted = rig.creator.AppendNewQRImage(code);
    ASSERT_FALSE(inserted);
    EXPECT_FALSE(inserted.error().isEmpty());
  }
  EXPECT_EQ(rig.entries(), before);
  EXPECT_EQ(rig.grid.hdl->Records().Thumbs().size(), 1u);
  EXPECT_EQ(rig.creator.ImageFiles().size(), 1);
  EXPECT_TRUE(testFatal().messages.isEmpty());
}

TEST(ThumbnailCreator, InsertionFailuresLeaveFolderAndModelAsTheyWere) {
  enum class Fault { FolderReadOnly, FolderGone, CodeTooLong, ThumbnailFails, NameTooLong };
  for (Fault fault : {Fault::FolderReadOnly, Fault::FolderGone, Fault::CodeTooLong, Fault::ThumbnailFails,
                      Fault::NameTooLong}) {
    SCOPED_TRACE(int(fault));
    InsertRig rig;
    QString code = QStringLiteral("ABC123");
    QString expected;
    switch (fault) {
      case Fault::FolderReadOnly:
        rig.creator.deniedWrite << rig.path();
        expected = QStringLiteral("A thumbnail can\u2019t be created.");
        break;
      case Fault::FolderGone:
        rig.dir.remove();
        expected = QStringLiteral("A thumbnail can\u2019t be created.");
        break;
      case Fault::CodeTooLong:
        code = QString(8000, QLatin1Char('Q'));
        expected = QStringLiteral("The image with QR code can\u2019t be created\n\n (ErrorTooLong, ") + code +
                   QStringLiteral(".jpg)");
        break;
      case Fault::NameTooLong:  // a QR symbol holds it, the file system refuses the name
        code = QString(300, QLatin1Char('n'));
        expected = QStringLiteral("A thumbnail can\u2019t be created.\n\n (error code = %1, ").arg(ENAMETOOLONG);
        break;
      case Fault::ThumbnailFails:
        GridSetPref(QStringLiteral("thumb_image_padding"), QStringLiteral("64"));  // bound 0
        expected = QStringLiteral("Can\u2019t reduce size of image (out of memory?).");
        break;
    }
    const QStringList before = fault == Fault::FolderGone ? QStringList() : rig.entries();
    const Result<void> inserted = rig.creator.AppendNewQRImage(code);
    ASSERT_FALSE(inserted);
    EXPECT_TRUE(inserted.error().startsWith(expected)) << inserted.error().toStdString();
    if (fault != Fault::FolderGone) EXPECT_EQ(rig.entries(), before);  // no orphan card
    EXPECT_EQ(rig.grid.hdl->Records().Thumbs().size(), 1u);
    EXPECT_EQ(rig.creator.ImageFiles().size(), 1);
    EXPECT_EQ(rig.creator.ThumbPics().size(), 1u);
    EXPECT_TRUE(testFatal().messages.isEmpty());  // the session goes on
    GridSetPref(QStringLiteral("thumb_image_padding"), QStringLiteral("4"));
  }
}

TEST(ThumbnailCreator, ModelPlacesAndSelectsTheInsertedCard) {
  InsertRig rig;
  rig.addJpeg(QStringLiteral("IMG_2.jpg"));
  rig.addJpeg(QStringLiteral("IMG_3.jpg"));
  ThumbnailHdl& hdl = *rig.grid.hdl;
  testUi().folderAnswers.push_back(rig.dir.path());
  hdl.LoadThumbs();  // the Open command: the model empties its list, then loads
  rig.waitForEnd();
  ASSERT_EQ(rig.names(), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}));

  // In front of the selected image ...
  hdl.Records().SetSelected(1);
  hdl.InsertQRThumbnail(QStringLiteral("ABC123"));
  EXPECT_EQ(rig.names(), (QStringList{"IMG_1.jpg", "IMG_2-ABC123.jpg", "IMG_2.jpg", "IMG_3.jpg"}));
  EXPECT_EQ(hdl.Records().SelectedIndex(), 1);
  EXPECT_TRUE(hdl.Records().Thumbs()[1]->Selected);
  EXPECT_FALSE(hdl.Records().Thumbs()[2]->Selected);

  // ... or at the front when nothing is selected.
  hdl.Records().DeselectAll();
  hdl.InsertQRThumbnail(QStringLiteral("ABC123"));
  EXPECT_EQ(rig.names().first(), QStringLiteral("IMG_1-ABC123.jpg"));
  EXPECT_EQ(hdl.Records().SelectedIndex(), 0);
  EXPECT_TRUE(testUi().boxes.empty());

  // A folder gone since the load: an error box, the grid unchanged, the session goes on.
  const QStringList before = rig.names();
  rig.dir.remove();
  hdl.InsertQRThumbnail(QStringLiteral("ABC124"));
  EXPECT_EQ(rig.names(), before);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_TRUE(testUi().boxes[0].text.startsWith(QStringLiteral("A thumbnail can\u2019t be created.")));
  EXPECT_TRUE(testFatal().messages.isEmpty());
}

TEST(ThumbnailCreator, StepWithoutFolderIsAFatalStop) {
  Joined<ThumbnailCreator> creator;
  EXPECT_THROW((void)creator.CreateNRecognize("IMG_1.jpg"), Seams::FatalStopped);
  EXPECT_EQ(testFatal().messages,
            QStringList{QStringLiteral("CreateNRecognize() called without valid FolderItem. Must quit.")});
}

TEST(ThumbnailCreator, AFailedOrCancelledLoadEmptiesTheWholeModel) {
  // Whatever the model held when the load ended without success — records,
  // a selection, removed records — none of it may outlive the load.
  enum class End { Failed, Cancelled };
  for (End end : {End::Failed, End::Cancelled}) {
    SCOPED_TRACE(int(end));
    LoadRig rig;
    auto& hdl = *rig.grid.hdl;
    rig.grid.Add({"ALPHA0142", "", "", "BRAVO0277", ""});
    hdl.Records().SetSelected(1);
    hdl.RemoveSelected();
    hdl.Records().SetSelected(2);
    ASSERT_EQ(hdl.Records().LastSelected(), 2);
    rig.creator.SetTarget(&hdl);
    rig.creator.SetErrorMsg(QStringLiteral("An Image can\u2019t be loaded."));
    hdl.notes.clear();

    if (end == End::Failed)
      rig.creator.HandleCreateError();
    else
      rig.creator.UserCancelled();

    EXPECT_TRUE(hdl.Records().Thumbs().empty());
    EXPECT_EQ(hdl.Records().SelectedIndex(), -1);
    EXPECT_EQ(hdl.Records().LastSelected(), -1);
    EXPECT_TRUE(hdl.Records().RemovedThumbs().empty());
    EXPECT_TRUE(hdl.Records().RemovedIndices().empty());
    EXPECT_FALSE(hdl.Records().ThumbsAvailable());
    for (const char* off : {"RemoveItem off", "UndoRemoveItem off", "SortItem off", "EditMItem off"})
      EXPECT_TRUE(hdl.NotesText().contains(QString::fromLatin1(off))) << off;
    EXPECT_TRUE(hdl.stand.app().IsItemEnabled(QStringLiteral("OpenItem")));
  }
}

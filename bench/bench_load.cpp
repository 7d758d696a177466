// Folder-loading benchmark on generated shoots of realistic camera shots
// (6000 x 4000 by default), each mix in a folder of its own:
//   - the usual mix: 40 % of the shots hold a card (tilted up to 30 degrees,
//     keystoned, small, soft, under uneven light, EXIF 6 and 8), half of them
//     card-like clutter (ImagingFixtures::RandomShotSpec);
//   - the hard mix, seeded: two shots in three hold a card of 4.5-20 % of the
//     short edge, at up to 50 degrees, in strong perspective, out of focus,
//     noisy, at a light level of 0.35-1.25, stored at JPEG quality 70-92, a
//     third of them turned (ImagingFixtures::RandomHardShotSpec);
//   - cards whose symbol lost its middle to a band of glare or a finger
//     (ImagingFixtures::RandomBandedShotSpec);
//   - clutter only: shots of the hard mix without a card, every one full of
//     finder-like marks, fake symbols, chequerboards, stripes and text;
//   - the hardest cards of the usual mix: symbols of 6-9 % of the short edge;
//   - rough shots, seeded: glossy spots over a finder, paper bent into a
//     curve or a wave, camera shake, high-ISO grain at JPEG quality 40-60,
//     small symbols under grain, cards turned 60-120 degrees, each alone and
//     in pairs, at 12, 24 and 45 MP, stored with EXIF 1, 3, 6 and 8; and
//     photos of gingham, window grids, chessboards, crosswords and text
//     under the same conditions (ImagingFixtures::RoughShotSpec);
//   - life shots, seeded, on request: a small card held up in a group shot
//     (6-9 px a module), a card turned 60-69 degrees away, a glossy sleeve,
//     backlight, out of focus, colour casts, faded or banded inkjet, a fold
//     through the symbol, fingers over the card's edges, fabric beside it,
//     each alone and in pairs, at 12, 24 and 45 MP with EXIF 1, 3, 6 and 8;
//     photos of tiles, knits, gingham, window grids, chessboards, crosswords
//     and print under the same conditions (tests/support/life_shots.h).
// Prints, measured in one run:
//   - for every mix: cards read, marked unread and neither, wrong codes,
//     and shots without a card marked unread (false unread), with the reads
//     as loads made them before this pipeline and with every read;
//   - the usual mix on one worker with the single read of the reduced
//     picture, with the larger picture's read, with the reads of before and
//     with every read, side by side (the fastest of the rounds), and the time
//     of every read against the reads of before;
//   - every read without the search for symbols too small for the larger
//     picture ("no small"), beside every read, for each mix;
//   - the pipeline on all workers: throughput, speed-up, peak memory;
//   - the decode floor: the same files decoded at the same DCT scale, nothing
//     else, on one thread and on as many threads as the pipeline's workers;
//   - the time from Cancel to the end of a load;
//   - with the life mix: its time per image, and what a general-purpose
//     decoder (zxing's ReadBarcodes, every effort) reads on the whole
//     picture decoded at full size, with its time per image, beside it.
//
// Usage: bench_load [--count N] [--hard H] [--banded B] [--clutter C] [--small S] [--rough G] [--rounds R]
//                   [--distinct D] [--size WxH] [--workers W] [--dir DIR] [--keep] [--parallel-only] [--list]
//                   [--pick I,J,...] [--rough-seed S] [--life L] [--life-seed S] [--life-pick I,J,...]
//                   [--no-general]
//   --count     shots of the usual mix (default 240)
//   --hard      shots of the hard mix (default 600: 400 cards); 0: none
//   --banded    cards that lost their middle (default 30); 0: none
//   --clutter   shots of clutter only (default 200); 0: none
//   --small     shots of the hardest usual cards (default 1000); 0: none
//   --rough     rough cards (default 420: 15 of each condition alone and of
//               each pair), and a quarter as many photos; 0: none
//   --rounds    turns of the one-worker runs; the fastest of each counts (default 2)
//   --distinct  distinct shots of the usual mix; the rest are hard links to these,
//               so that a large shoot needs little disk (default: all)
//   --size      pixels of a shot (default 6000x4000)
//   --workers   workers of the all-core runs (default: one per core, at most 8)
//   --dir       generate into DIR (must not exist; removed afterwards)
//   --keep      leave DIR's shots in place, to be looked at
//   --parallel-only  only the usual mix on all workers and the parallel floor
//   --list      print every shot of the usual mix, its parameters and what was read
//   --pick      the rough mix holds only these of its shots (0 is the first), as
//               the whole mix makes them: a few cards looked at again quickly
//   --rough-seed the rough mix's first seed (default 500001): another draw of it
//   --life      life cards (default 0: none; 440 is eight of each condition alone
//               and of each pair), and a quarter as many photos
//   --life-seed the life mix's first seed (default 700001)
//   --life-pick the life mix holds only these of its shots, as --pick the rough
//   --no-general  no general-purpose decoder on the life mix (it takes seconds a shot)

#include "benchui.h"
#include "imaging/ui/progresswin.h"
#include "benchprefs.h"
#include "procstats.h"
// The generated fixtures of the tests (no test framework inside).
#include "../tests/support/imaging_fixtures.cpp"
#include "../tests/support/life_shots.h"

#include "grid/thumbnailhdl.h"
#include "imaging/imageprocessing.h"
#include "imaging/jpegregion.h"
#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "base/globals.h"
#include "base/seams.h"


#define ZX_USE_UTF8 1  // decoded text as UTF-8
#include <ZXing/ReadBarcode.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Reads = ThumbnailCreator::QrReads;

// The decode floor for one file: read it and decode it at the DCT scale the
// loader asks for, as the loader decodes it, nothing else.
void decodeAtLoaderScale(const QString& path) {
  int exif = 0;
  JpegRegion::Whole(
      QFile::encodeName(path),
      [](QSize stored) {
        int32_t w = 0, h = 0;
        ImageProcessing::ReducedDimensions(stored.width(), stored.height(), 1024, w, h);
        return QSize(w, h);
      },
      exif);
}

// Runs fn(i) for i in [0, n) on threads threads; seconds taken.
template <class Fn>
double onThreads(int n, int threads, Fn fn) {
  QElapsedTimer t;
  t.start();
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; ++k)
    pool.emplace_back([&] {
      for (int i; (i = next++) < n;) fn(i);
    });
  for (auto& th : pool) th.join();
  return double(t.nsecsElapsed()) / 1e9;
}

void waitForLoad(ThumbnailHdl& hdl) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!hdl.Creator()->Loading()) loop.quit();
  });
  poll.start(2);
  loop.exec();
}

QString shotName(int i) { return QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')); }

// A folder of generated shots.
struct Mix {
  const char* title = "";
  QDir dir;
  int count = 0;                          // shots in the folder
  std::vector<ImagingFixtures::ShotSpec> specs;  // the distinct shots (shot i is specs[i % size])
  std::map<QString, QString> cards;       // file name -> code
  std::function<QString(int)> describe;   // shot i for reports, where its ShotSpec does not tell it all
  double seconds = 0;                     // to generate
  qint64 bytes = 0;
  const ImagingFixtures::ShotSpec& Spec(int i) const { return specs[size_t(i) % specs.size()]; }
  QString Describe(int i) const { return describe ? describe(i) : Spec(i).Describe(); }
};

// Draws the mix's shots into dir (made below parent), spec(i) for shot i.
// picture, where given, draws shot i (of spec(i)) instead of the fixtures' shot.
Mix makeMix(const char* title, const QDir& parent, const QString& sub, int count, int distinct,
            const std::function<ImagingFixtures::ShotSpec(int)>& spec, int width, int height,
            const std::function<QImage(int)>& picture = {}) {
  Mix m;
  m.title = title;
  m.count = count;
  if (count <= 0) return m;
  QDir(parent).mkdir(sub);
  m.dir = QDir(parent.filePath(sub));
  distinct = distinct <= 0 || distinct > count ? count : distinct;
  m.specs.resize(size_t(distinct));
  for (int i = 0; i < distinct; ++i) m.specs[size_t(i)] = spec(i);
  std::atomic<qint64> bytes{0};
  m.seconds = onThreads(distinct, std::max(1, QThread::idealThreadCount()), [&](int i) {
    const auto& s = m.specs[size_t(i)];
    // A shot of its own size where it has one.
    const QByteArray jpeg = ImagingFixtures::Jpeg(
        picture ? picture(i) : ImagingFixtures::Shot(s.width > 0 ? s.width : width, s.width > 0 ? s.height : height, s),
        s.orientation, s.quality);
    bytes += jpeg.size();
    ImagingFixtures::WriteFile(m.dir.path(), shotName(i), jpeg);
  });
  m.bytes = bytes.load();
  for (int i = 0; i < count; ++i) {
    if (i >= distinct)
      ::link(QFile::encodeName(m.dir.filePath(shotName(i % distinct))).constData(),
             QFile::encodeName(m.dir.filePath(shotName(i))).constData());
    if (!m.Spec(i).code.isEmpty()) m.cards[shotName(i)] = m.Spec(i).code;
  }
  return m;
}

// The processor time this process has used, in seconds (all its threads).
double cpuSeconds() {
  rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Run {
  double seconds = 0;
  double cpu = 0;  // processor seconds of all threads: on a busy machine steadier than the time taken
  double peakMb = 0;
  int loaded = 0, read = 0, wrong = 0;
  int unreadCards = 0;   // cards seen, not read, and marked so
  int unreadNoCard = 0;  // shots without a card marked as unread cards
  std::map<QString, QString> codes;  // file -> code read
  std::map<QString, bool> unread;    // file -> marked as an unread card
};

// What a general-purpose decoder reads on the whole picture of each shot of
// m, decoded at full size (luminance; the decoder turns the picture itself),
// with every effort it can make; printed beside the run now of the loads.
void generalDecoder(const Mix& m, const Run& now, int threads) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  hints.setTryDownscale(true);
  std::vector<QString> got(size_t(m.count));
  std::vector<double> took(size_t(m.count));
  const double seconds = onThreads(m.count, threads, [&](int i) {
    QElapsedTimer t;
    t.start();
    const QByteArray path = QFile::encodeName(m.dir.filePath(shotName(i)));
    const QSize stored = JpegRegion::StoredSize(path);
    const QImage grey = JpegRegion::Grey(path, QRect(QPoint(0, 0), stored));
    if (!grey.isNull()) {
      const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                  int(grey.bytesPerLine()));
      for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid()) {
          got[size_t(i)] = QString::fromStdString(r.text());
          break;
        }
    }
    took[size_t(i)] = double(t.nsecsElapsed()) / 1e9;
  });
  int read = 0, wrong = 0, onlyGeneral = 0, onlyLoad = 0;
  double sum = 0;
  for (int i = 0; i < m.count; ++i) {
    const QString n = shotName(i);
    const QString want = m.cards.count(n) ? m.cards.at(n) : QString();
    const QString& g = got[size_t(i)];
    const bool loadRead = !want.isEmpty() && now.codes.count(n) && now.codes.at(n) == want;
    if (!want.isEmpty() && g == want) ++read;
    else if (!g.isEmpty()) ++wrong;
    if (!want.isEmpty() && g == want && !loadRead) {
      ++onlyGeneral;
      std::printf("  the general decoder alone reads %s/%s %s\n", qPrintable(m.dir.dirName()), qPrintable(n),
                  qPrintable(m.Describe(i)));
    }
    if (loadRead && g != want) ++onlyLoad;
    sum += took[size_t(i)];
  }
  std::printf("  general decoder, whole picture at full size: read %d / %d, wrong %d; %.0f ms per image on one "
              "thread (%.1f s for the mix on %d)\n",
              read, int(m.cards.size()), wrong, sum * 1000.0 / m.count, seconds, threads);
  std::printf("  the loads read %d %s than the general decoder: %d it alone reads, %d they alone read\n",
              std::abs(now.read - read), now.read >= read ? "more" : "fewer", onlyGeneral, onlyLoad);
}

const char* readsName(Reads r) {
  switch (r) {
    case Reads::Single: return "single read  ";
    case Reads::Larger: return "larger read  ";
    case Reads::AsBefore: return "reads before ";
    case Reads::All: return "every read   ";
  }
  return "";
}

// "I,J,..." as shot indexes (0 the first).
std::vector<int> indexes(const QString& list) {
  std::vector<int> out;
  for (const QString& v : list.split(QLatin1Char(','))) out.push_back(std::max(0, v.toInt()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 240, hard = 600, banded = 30, clutter = 200, small = 1000, rough = 420, distinct = -1, width = 6000, height = 4000,
      workers = 0, rounds = 2, life = 0;
  unsigned roughSeed = 500001, lifeSeed = 700001;
  bool parallelOnly = false, list = false, general = true, keep = false;
  std::vector<int> pick, lifePick;
  QString dirArg;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    auto value = [&] { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
    if (a == QLatin1String("--count")) count = std::max(1, value().toInt());
    else if (a == QLatin1String("--hard")) hard = std::max(0, value().toInt());
    else if (a == QLatin1String("--banded")) banded = std::max(0, value().toInt());
    else if (a == QLatin1String("--clutter")) clutter = std::max(0, value().toInt());
    else if (a == QLatin1String("--small")) small = std::max(0, value().toInt());
    else if (a == QLatin1String("--rough")) rough = std::max(0, value().toInt());
    else if (a == QLatin1String("--rounds")) rounds = std::max(1, value().toInt());
    else if (a == QLatin1String("--distinct")) distinct = value().toInt();
    else if (a == QLatin1String("--workers")) workers = value().toInt();
    else if (a == QLatin1String("--dir")) dirArg = value();
    else if (a == QLatin1String("--parallel-only")) parallelOnly = true;
    else if (a == QLatin1String("--rough-seed")) roughSeed = value().toUInt();
    else if (a == QLatin1String("--life")) life = std::max(0, value().toInt());
    else if (a == QLatin1String("--life-seed")) lifeSeed = value().toUInt();
    else if (a == QLatin1String("--no-general")) general = false;
    else if (a == QLatin1String("--list")) list = true;
    else if (a == QLatin1String("--keep")) keep = true;
    else if (a == QLatin1String("--life-pick")) lifePick = indexes(value());
    else if (a == QLatin1String("--pick")) pick = indexes(value());
    else if (a == QLatin1String("--size")) {
      const QStringList wh = value().split(QLatin1Char('x'));
      width = wh.value(0).toInt();
      height = wh.value(1).toInt();
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (workers <= 0) workers = TimerThreadIterator::DefaultParallelWorkers();
  if (parallelOnly) hard = banded = clutter = small = rough = life = 0;

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetBenchGridPrefs();
  BenchUi ui;
  Seams::setUi(&ui);
  ProgressWin::InstallAsJobView();  // the jobs show their window, as in the program
  ImageProcessing::InitializeOnce();

  std::unique_ptr<QTemporaryDir> tmp;
  QDir dir;
  if (dirArg.isEmpty()) {
    tmp = std::make_unique<QTemporaryDir>();
    dir = QDir(tmp->path());
  } else {
    if (QFileInfo::exists(dirArg) || !QDir().mkpath(dirArg)) {
      std::fprintf(stderr, "--dir must name a folder that does not exist yet\n");
      return 2;
    }
    dir = QDir(dirArg);
  }

  namespace F = ImagingFixtures;
  const Mix usual = makeMix("usual mix", dir, QStringLiteral("usual"), count, distinct, [](int i) {
    const unsigned seed = unsigned(i + 1);
    return F::RandomShotSpec(seed, i % 5 < 2 ? F::RandomCode(seed) : QString());
  }, width, height);
  const Mix hardMix = makeMix("hard mix", dir, QStringLiteral("hard"), hard, -1, [](int i) {
    const unsigned seed = unsigned(200001 + i);
    return F::RandomHardShotSpec(seed, i % 3 < 2 ? F::RandomCode(seed) : QString());
  }, width, height);
  const Mix bandedMix = makeMix("middle lost", dir, QStringLiteral("banded"), banded, -1, [](int i) {
    const unsigned seed = unsigned(400001 + i);
    return F::RandomBandedShotSpec(seed, F::RandomCode(seed));
  }, width, height);
  const Mix clutterMix = makeMix("clutter only", dir, QStringLiteral("clutter"), clutter, -1, [](int i) {
    F::ShotSpec s = F::RandomHardShotSpec(unsigned(300001 + i), QString());
    s.clutter = true;
    return s;
  }, width, height);
  const Mix smallMix = makeMix("hardest usual", dir, QStringLiteral("small"), small, -1, [](int i) {
    const unsigned seed = unsigned(100000 + i);
    F::ShotSpec s = F::RandomShotSpec(seed, F::RandomCode(seed));
    s.codeShare = 0.06 + 0.03 * ((seed * 2654435761u) % 1000) / 1000.0;
    return s;
  }, width, height);

  // Each condition alone, then each pair, in turn; the photos after the cards.
  std::vector<std::pair<int, int>> conditions;
  for (int a = 1; a <= F::kRoughConditions; ++a) conditions.push_back({a, 0});
  for (int a = 1; a <= F::kRoughConditions; ++a)
    for (int b = a + 1; b <= F::kRoughConditions; ++b) conditions.push_back({a, b});
  const int roughPhotos = rough / 4;
  const int roughTotal = pick.empty() ? rough + roughPhotos : int(pick.size());
  const Mix roughMix = makeMix("rough", dir, QStringLiteral("rough"), roughTotal, -1, [&](int k) {
    const int i = pick.empty() ? k : pick[size_t(k)];
    const unsigned seed = roughSeed + unsigned(i);
    if (i >= rough) return F::RoughShotSpec(seed, QString(), (i - rough) % (F::kRoughConditions + 1));
    const auto [a, b] = conditions[size_t(i) % conditions.size()];
    return F::RoughShotSpec(seed, F::RandomCode(seed), a, b);
  }, width, height);

  // Each condition alone, then each pair, in turn; the photos after the cards.
  std::vector<std::pair<int, int>> lifeConditions;
  for (int a = 1; a <= LifeShots::kConditions; ++a) lifeConditions.push_back({a, 0});
  for (int a = 1; a <= LifeShots::kConditions; ++a)
    for (int b = a + 1; b <= LifeShots::kConditions; ++b) lifeConditions.push_back({a, b});
  auto lifeShot = [&](int k) {
    const int i = lifePick.empty() ? k : lifePick[size_t(k)];
    const unsigned seed = lifeSeed + unsigned(i);
    if (i >= life) return LifeShots::Draw(seed, QString(), (i - life) % (LifeShots::kConditions + 1), 0);
    const auto [a, b] = lifeConditions[size_t(i) % lifeConditions.size()];
    return LifeShots::Draw(seed, F::RandomCode(seed), a, b);
  };
  const Mix lifeMix = [&] {
    Mix m = makeMix(
        "life", dir, QStringLiteral("life"), life <= 0 ? 0 : lifePick.empty() ? life + life / 4 : int(lifePick.size()), -1, [&](int i) { return lifeShot(i).spec; },
        width, height, [&](int i) { return LifeShots::Picture(lifeShot(i)); });
    m.describe = [&](int i) { return lifeShot(i).Describe(); };
    return m;
  }();

  std::printf("shots of %d x %d, generated:\n", width, height);
  for (const Mix* m : {&usual, &hardMix, &bandedMix, &clutterMix, &smallMix, &roughMix, &lifeMix})
    if (m->count > 0)
      std::printf("  %-14s %5d shots (%d distinct, %.1f MB each on average), %d cards, in %.0f s\n", m->title, m->count,
                  int(m->specs.size()), double(m->bytes) / double(m->specs.size()) / 1e6, int(m->cards.size()),
                  m->seconds);
  std::printf("usual:   symbol 6-30 %% of the short edge, tilt +-30 deg, keystone up to 1.13, blur up to 0.45 module,\n"
              "         noise 2-8, uneven light up to 0.5, clutter in half, EXIF 6/8 in a quarter, JPEG quality 90\n"
              "hard:    symbol 4.5-20 %%, tilt +-50 deg, keystone up to 1.35, foreshortened to 0.7, out of focus up to\n"
              "         0.1 %% of the short edge, noise 4-14, light level 0.35-1.25, uneven up to 0.6, JPEG quality\n"
              "         70-92, clutter in half, EXIF 6/8 in a third; middle lost: the same with a band of glare or a\n"
              "         finger 5-9 modules wide across the symbol's middle\n");
  std::printf("machine: %d cores, load average %.1f at the start; all-core runs use %d workers\n",
              QThread::idealThreadCount(), loadAverage(), workers);

  ThumbnailHdl hdl;
  // small: every read looks for symbols too small for the larger picture.
  auto pipeline = [&](const Mix& mix, int w, Reads reads, bool small = true) {
    Run r;
    ui.folder = mix.dir.absolutePath();
    hdl.Creator()->SetLoadWorkers(w);
    hdl.Creator()->SetQrReads(reads);
    hdl.Creator()->SetSmallSymbolReads(small);
    resetPeakMemory();
    QElapsedTimer t;
    t.start();
    const double cpuBefore = cpuSeconds();
    hdl.LoadThumbs();
    waitForLoad(hdl);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds() - cpuBefore;
    r.peakMb = statusMb("VmHWM:");
    r.loaded = int(hdl.Records().Thumbs().size());
    for (const auto& rec : hdl.Records().Thumbs()) {
      r.codes[rec->mFname] = rec->mQrCode;
      r.unread[rec->mFname] = rec->IsUnreadCard();
      auto it = mix.cards.find(rec->mFname);
      if (it != mix.cards.end() && rec->mQrCode == it->second) ++r.read;
      else if (!rec->mQrCode.isEmpty()) ++r.wrong;
      if (rec->IsUnreadCard()) ++(it != mix.cards.end() ? r.unreadCards : r.unreadNoCard);
    }
    return r;
  };
  auto perImage = [](const Run& r, const Mix& m) { return r.seconds * 1000.0 / m.count; };
  auto counts = [](const Run& r, const Mix& m) {
    const int cards = int(m.cards.size());
    return QStringLiteral("read %1 / %2, unread %3, neither %4, wrong %5, false unread %6 of %7 without a card")
        .arg(r.read)
        .arg(cards)
        .arg(r.unreadCards)
        .arg(cards - r.read - r.unreadCards)
        .arg(r.wrong)
        .arg(r.unreadNoCard)
        .arg(m.count - cards);
  };
  auto report = [&](const Run& r, const Mix& m, int w, Reads reads, bool small = true) {
    std::printf("  %d worker%s, %s %8.1f ms per image (processor %.1f ms)   %s%s\n", w, w == 1 ? " " : "s",
                small ? readsName(reads) : "no small     ", perImage(r, m), r.cpu * 1000.0 / m.count,
                qPrintable(counts(r, m)),
                r.loaded == m.count ? "" : qPrintable(QStringLiteral(", only %1 loaded").arg(r.loaded)));
  };
  const double rssBefore = statusMb("VmRSS:");

  // The usual mix on one worker, the kinds of reads taken in turns on the
  // same folder, the fastest of each counting, so that the machine's other
  // work weighs on all alike.
  std::map<Reads, Run> one;
  std::map<Reads, double> oneCpu;  // the least processor time of the rounds
  Run oneNoSmall;                  // every read but the search for small symbols
  double oneNoSmallCpu = 0;
  double floor1 = 0;
  const Reads kinds[] = {Reads::Single, Reads::Larger, Reads::AsBefore, Reads::All};
  std::printf("\n%s\n", usual.title);
  if (!parallelOnly) {
    for (int round = 0; round < rounds; ++round)
      for (Reads k : kinds) {
        Run r = pipeline(usual, 1, k);
        if (oneCpu[k] == 0 || r.cpu < oneCpu[k]) oneCpu[k] = r.cpu;
        if (one[k].seconds == 0 || r.seconds < one[k].seconds) one[k] = std::move(r);
        if (k == Reads::AsBefore) {  // next to every read, in turn with it
          Run n = pipeline(usual, 1, Reads::All, false);
          if (oneNoSmallCpu == 0 || n.cpu < oneNoSmallCpu) oneNoSmallCpu = n.cpu;
          if (oneNoSmall.seconds == 0 || n.seconds < oneNoSmall.seconds) oneNoSmall = std::move(n);
        }
      }
    floor1 = onThreads(count, 1, [&](int i) { decodeAtLoaderScale(usual.dir.filePath(shotName(i))); });
    for (Reads k : kinds) {
      if (k == Reads::All) report(oneNoSmall, usual, 1, k, false);
      report(one[k], usual, 1, k);
    }
    std::printf("  every read / without the search for small symbols %6.3f x; processor time %.3f x\n",
                one[Reads::All].seconds / oneNoSmall.seconds, oneCpu[Reads::All] / oneNoSmallCpu);
    std::printf("  time of every read          %8.2f x the reads before (goal <= 1.10); processor time %.2f x\n",
                one[Reads::All].seconds / one[Reads::AsBefore].seconds, oneCpu[Reads::All] / oneCpu[Reads::AsBefore]);
    std::printf("                              %8.2f x the single read; processor time %.2f x\n",
                one[Reads::All].seconds / one[Reads::Single].seconds, oneCpu[Reads::All] / oneCpu[Reads::Single]);
  }
  const Run usualBefore = pipeline(usual, workers, Reads::AsBefore);
  const Run noSmall = pipeline(usual, workers, Reads::All, false);
  const Run all = pipeline(usual, workers, Reads::All);
  const double floorN = onThreads(count, workers, [&](int i) { decodeAtLoaderScale(usual.dir.filePath(shotName(i))); });
  report(usualBefore, usual, workers, Reads::AsBefore);
  report(noSmall, usual, workers, Reads::All, false);
  report(all, usual, workers, Reads::All);
  std::printf("  time of every read          %8.2f x the reads before, %d workers; processor time %.2f x\n",
              all.seconds / usualBefore.seconds, workers, all.cpu / usualBefore.cpu);
  std::printf("  every read / without the search for small symbols %6.3f x, %d workers; processor time %.3f x\n",
              all.seconds / noSmall.seconds, workers, all.cpu / noSmall.cpu);
  std::printf("  whole folder                %8.1f s   (%.1f images per second)\n", all.seconds, count / all.seconds);
  if (!parallelOnly) {
    const double speedUp = one[Reads::All].seconds / all.seconds;
    std::printf("  speed-up over one worker    %8.2f x   = %.2f x workers\n", speedUp, speedUp / workers);
    std::printf("  decode floor, one thread    %8.1f ms per image\n", floor1 * 1000.0 / count);
  }
  std::printf("  decode floor, %d threads     %8.1f ms per image\n", workers, floorN * 1000.0 / count);
  std::printf("  pipeline / floor (%d)        %8.2f\n", workers, all.seconds / floorN);
  std::printf("  memory: %.0f MB before; peak %.0f MB with %d workers", rssBefore, all.peakMb, workers);
  if (!parallelOnly) std::printf(", %.0f MB with one", one[Reads::All].peakMb);
  std::printf(" (%d thumbnails kept)\n", all.loaded);

  // The other mixes on all workers, with the reads of before and with every read.
  std::map<const Mix*, Run> every;
  bool ok = all.loaded == count && all.read == int(usual.cards.size()) && all.wrong == 0 && all.unreadNoCard == 0;
  for (const Mix* m : {&hardMix, &bandedMix, &clutterMix, &smallMix, &roughMix, &lifeMix}) {
    if (m->count == 0) continue;
    std::printf("%s\n", m->title);
    const Run before = pipeline(*m, workers, Reads::AsBefore);
    const Run without = pipeline(*m, workers, Reads::All, false);
    const Run now = pipeline(*m, workers, Reads::All);
    report(before, *m, workers, Reads::AsBefore);
    report(without, *m, workers, Reads::All, false);
    report(now, *m, workers, Reads::All);
    if (m == &lifeMix) {
      // One worker's time a shot, every read: the mix's own figure.
      const Run one1 = pipeline(*m, 1, Reads::All);
      report(one1, *m, 1, Reads::All);
      if (general) generalDecoder(*m, now, workers);
    }
    std::printf("  time of every read          %8.2f x the reads before; processor time %.2f x\n",
                now.seconds / before.seconds, now.cpu / before.cpu);
    every[m] = now;
    const int cards = int(m->cards.size());
    ok = ok && now.loaded == m->count && now.wrong == 0 && now.unreadNoCard == 0 && now.read + now.unreadCards == cards;
    if (m == &roughMix) {
      std::printf("  read %.1f %% of the cards (goal >= 98 %%)\n", 100.0 * now.read / std::max(1, cards));
      ok = ok && now.read * 100 >= cards * 98;
    }
  }

  // Cancel in the middle of a load: how long until the job has ended.
  double cancelMs = -1;
  if (count >= 4 * workers) {
    ui.folder = usual.dir.absolutePath();
    hdl.Creator()->SetLoadWorkers(workers);
    hdl.Creator()->SetQrReads(Reads::All);
    hdl.LoadThumbs();
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer since;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool running = hdl.Creator()->Loading();
      if (!since.isValid() && running && hdl.Records().Thumbs().size() >= size_t(2 * workers)) {
        since.start();
        hdl.Creator()->CancelCreation();
      } else if (!running) {
        if (since.isValid()) cancelMs = double(since.nsecsElapsed()) / 1e6;
        loop.quit();
      }
    });
    poll.start(1);
    loop.exec();
  }
  if (cancelMs >= 0) std::printf("cancel to end of job          %8.1f ms\n", cancelMs);

  // Every shot whose card was not read as it should be (marked unread or
  // not), that shows a wrong code, or that was marked unread without a card.
  auto unexpected = [&](const Mix& m, const Run& r, bool everyShot) {
    if (m.count == 0) return;
    for (int i = 0; i < m.count; ++i) {
      const QString n = shotName(i);
      const QString want = m.cards.count(n) ? m.cards.at(n) : QString();
      const QString got = r.codes.count(n) ? r.codes.at(n) : QStringLiteral("(not loaded)");
      const bool marked = r.unread.count(n) && r.unread.at(n);
      const bool fine = (got == want && !marked) || (!want.isEmpty() && got.isEmpty() && marked);
      if (everyShot || !fine || marked)
        std::printf("  %s/%s %s code %s read \"%s\"%s\n", qPrintable(m.dir.dirName()), qPrintable(n),
                    qPrintable(m.Describe(i)), qPrintable(want), qPrintable(got), marked ? " (marked unread)" : "");
    }
  };
  unexpected(usual, all, list);
  for (const auto& [m, r] : every) unexpected(*m, r, false);
  std::printf("load average at the end %.1f\n", loadAverage());

  if (!dirArg.isEmpty() && !keep) QDir(dirArg).removeRecursively();
  return ok ? 0 : 1;
}

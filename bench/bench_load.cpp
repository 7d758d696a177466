// Folder-loading benchmark on a generated shoot of realistic camera shots
// (6000 x 4000 by default; cards tilted, keystoned, small, soft, under uneven
// light, EXIF 6 and 8, and card-like clutter: ImagingFixtures::RandomShotSpec).
// A second folder holds the hardest cards only: symbols of 6-9 % of the short
// edge, each shot otherwise drawn like the first folder's.
// Prints, measured in one run on the same folders:
//   - the real pipeline through the job runner with one worker on the first
//     folder, with the single read of the reduced picture (as loads once
//     were), with the reads of the larger picture (as loads were before they
//     looked for unread cards) and with every read, side by side, and the
//     cards each read;
//   - every card of both folders: read, wrong, and seen but not read;
//   - the pipeline on all workers: throughput, speed-up, peak memory;
//   - the decode floor: the same files decoded at the same DCT scale, nothing
//     else, on one thread and on as many threads as the pipeline's workers;
//   - the time from Cancel to the end of a load.
//
// Usage: bench_load [--count N] [--small S] [--rounds R] [--distinct D] [--size WxH] [--workers W]
//                   [--dir DIR] [--parallel-only] [--list]
//   --count     images in the folder (default 240)
//   --small     shots of the hardest cards in the second folder (default 1000; 0: none)
//   --rounds    turns of the one-worker runs; the fastest of each counts (default 2)
//   --distinct  distinct shots among them; the rest are hard links to these,
//               so that a large shoot needs little disk (default: all)
//   --size      pixels of a shot (default 6000x4000)
//   --workers   workers of the all-core runs (default: one per core, at most 8)
//   --dir       generate into DIR (must not exist; removed afterwards)
//   --parallel-only  only the all-core pipeline and the parallel floor
//   --list      print every shot's parameters and what was read

#include "benchui.h"
#include "benchprefs.h"
#include "procstats.h"
// The generated fixtures of the tests (no test framework inside).
#include "../tests/support/imaging_fixtures.cpp"

#include "grid/thumbnailhdl.h"
#include "imaging/imageprocessing.h"
#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "shell/globals.h"
#include "shell/seams.h"

#include <Magick++.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// An image that only the JPEG decoder will read, as the image service reads.
Magick::Image jpegReader() {
  Magick::Image img;
  img.magick("JPEG");
  img.fileName("JPEG:");
  return img;
}

Magick::Blob fileBlob(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  const QByteArray b = f.readAll();
  return Magick::Blob(b.constData(), size_t(b.size()));
}

// The decode floor for one file: read it and decode it at the DCT scale the
// loader asks for, nothing else.
void decodeAtLoaderScale(const QString& path) {
  Magick::Blob blob = fileBlob(path);
  Magick::Image header = jpegReader();
  header.ping(blob);
  int32_t w = 0, h = 0;
  ImageProcessing::ReducedDimensions(header.columns(), header.rows(), 1024, w, h);
  Magick::Image img = jpegReader();
  img.size(Magick::Geometry(unsigned(w), unsigned(h)));
  img.read(blob);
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
    if (!hdl.mCreator->mIterator || !hdl.mCreator->mIterator->IsStarted()) loop.quit();
  });
  poll.start(2);
  loop.exec();
}

struct Run {
  double seconds = 0;
  double peakMb = 0;
  int loaded = 0, read = 0, wrong = 0;
  int unreadCards = 0;    // cards seen, not read, and marked so
  int unreadNoCard = 0;   // marked as unread cards without being one
  std::map<QString, QString> codes;  // file -> code read
};

}  // namespace

int main(int argc, char** argv) {
  int count = 240, small = 1000, distinct = -1, width = 6000, height = 4000, workers = 0, rounds = 2;
  bool parallelOnly = false, list = false;
  QString dirArg;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    auto value = [&] { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
    if (a == QLatin1String("--count")) count = std::max(1, value().toInt());
    else if (a == QLatin1String("--small")) small = std::max(0, value().toInt());
    else if (a == QLatin1String("--rounds")) rounds = std::max(1, value().toInt());
    else if (a == QLatin1String("--distinct")) distinct = value().toInt();
    else if (a == QLatin1String("--workers")) workers = value().toInt();
    else if (a == QLatin1String("--dir")) dirArg = value();
    else if (a == QLatin1String("--parallel-only")) parallelOnly = true;
    else if (a == QLatin1String("--list")) list = true;
    else if (a == QLatin1String("--size")) {
      const QStringList wh = value().split(QLatin1Char('x'));
      width = wh.value(0).toInt();
      height = wh.value(1).toInt();
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (distinct <= 0 || distinct > count) distinct = count;
  if (workers <= 0) workers = TimerThreadIterator::DefaultParallelWorkers();

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetBenchGridPrefs();
  BenchUi ui;
  Seams::setUi(&ui);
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

  // The shoot: 40 % of the shots hold a card.
  std::vector<ImagingFixtures::ShotSpec> specs(static_cast<size_t>(distinct));
  for (int i = 0; i < distinct; ++i) {
    const unsigned seed = unsigned(i + 1);
    specs[size_t(i)] = ImagingFixtures::RandomShotSpec(
        seed, i % 5 < 2 ? ImagingFixtures::RandomCode(seed) : QString());
  }
  auto name = [](int i) { return QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')); };
  std::atomic<qint64> bytes{0};
  const double genSeconds = onThreads(distinct, std::max(1, QThread::idealThreadCount()), [&](int i) {
    const QByteArray jpeg =
        ImagingFixtures::Jpeg(ImagingFixtures::Shot(width, height, specs[size_t(i)]), specs[size_t(i)].orientation, 90);
    bytes += jpeg.size();
    ImagingFixtures::WriteFile(dir.path(), name(i), jpeg);
  });
  std::map<QString, QString> cards;  // file name -> code
  for (int i = 0; i < count; ++i) {
    const auto& spec = specs[size_t(i % distinct)];
    if (i >= distinct)
      ::link(QFile::encodeName(dir.filePath(name(i % distinct))).constData(),
             QFile::encodeName(dir.filePath(name(i))).constData());
    if (!spec.code.isEmpty()) cards[name(i)] = spec.code;
  }
  // The second folder: the smallest cards only.
  QDir smallDir(dir.filePath(QStringLiteral("small")));
  std::vector<ImagingFixtures::ShotSpec> smallSpecs(static_cast<size_t>(small));
  std::map<QString, QString> smallCards;
  double smallGenSeconds = 0;
  if (small > 0) {
    QDir(dir).mkdir(QStringLiteral("small"));
    for (int i = 0; i < small; ++i) {
      const unsigned seed = unsigned(100000 + i);
      auto& spec = smallSpecs[size_t(i)];
      spec = ImagingFixtures::RandomShotSpec(seed, ImagingFixtures::RandomCode(seed));
      spec.codeShare = 0.06 + 0.03 * ((seed * 2654435761u) % 1000) / 1000.0;
      smallCards[name(i)] = spec.code;
    }
    smallGenSeconds = onThreads(small, std::max(1, QThread::idealThreadCount()), [&](int i) {
      const auto& spec = smallSpecs[size_t(i)];
      ImagingFixtures::WriteFile(smallDir.path(), name(i),
                                 ImagingFixtures::Jpeg(ImagingFixtures::Shot(width, height, spec), spec.orientation, 90));
    });
  }
  std::printf("shoot: %d images of %d x %d (%d distinct shots, %.1f MB each on average), %d cards, "
              "generated in %.0f s\n",
              count, width, height, distinct, double(bytes.load()) / distinct / 1e6, int(cards.size()), genSeconds);
  if (small > 0)
    std::printf("hardest cards: %d more shots, each a card of 6-9 %% of the short edge, generated in %.0f s\n", small,
                smallGenSeconds);
  std::printf("shots: symbol 6-30 %% of the short edge, tilt +-30 deg, keystone up to 1.13, blur up to 0.45 module,\n"
              "       noise 2-8, uneven light up to 0.5, clutter in half, EXIF 6/8 in a quarter\n");
  std::printf("machine: %d cores, load average %.1f at the start; all-core runs use %d workers\n",
              QThread::idealThreadCount(), loadAverage(), workers);

  ThumbnailHdl hdl;
  ui.folder = dir.absolutePath();
  // reads: 1 the single read, 2 with the larger picture's read, 3 every read.
  auto pipeline = [&](int w, int reads, const std::map<QString, QString>& want) {
    Run r;
    hdl.mCreator->mLoadWorkers = w;
    hdl.mCreator->mFurtherQrReads = reads >= 2;
    hdl.mCreator->mCloserQrReads = reads >= 3;
    resetPeakMemory();
    QElapsedTimer t;
    t.start();
    hdl.LoadThumbs();
    waitForLoad(hdl);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.peakMb = statusMb("VmHWM:");
    r.loaded = int(hdl.mThumbs.size());
    for (const auto& rec : hdl.mThumbs) {
      r.codes[rec->mFname] = rec->mQrCode;
      auto it = want.find(rec->mFname);
      if (it != want.end() && rec->mQrCode == it->second) ++r.read;
      else if (!rec->mQrCode.isEmpty()) ++r.wrong;
      if (rec->IsUnreadCard()) ++(it != want.end() ? r.unreadCards : r.unreadNoCard);
    }
    return r;
  };
  auto perImage = [&](double s) { return s * 1000.0 / count; };
  const double rssBefore = statusMb("VmRSS:");

  Run once, before, single;
  double floor1 = 0;
  if (!parallelOnly) {
    // Taken in turns on the same folder, the fastest of each kind counting,
    // so that the machine's other work weighs on all three alike.
    for (int round = 0; round < rounds; ++round) {
      auto keepFaster = [](Run& best, Run r) {
        if (best.seconds == 0 || r.seconds < best.seconds) best = std::move(r);
      };
      keepFaster(once, pipeline(1, 1, cards));
      keepFaster(before, pipeline(1, 2, cards));
      keepFaster(single, pipeline(1, 3, cards));
    }
    floor1 = onThreads(count, 1, [&](int i) { decodeAtLoaderScale(dir.filePath(name(i))); });
  }
  const Run all = pipeline(workers, 3, cards);
  const double floorN = onThreads(count, workers, [&](int i) { decodeAtLoaderScale(dir.filePath(name(i))); });
  Run hardest;
  if (small > 0) {
    ui.folder = smallDir.absolutePath();
    hardest = pipeline(workers, 3, smallCards);
    ui.folder = dir.absolutePath();
  }

  // Cancel in the middle of a load: how long until the job has ended.
  double cancelMs = -1;
  if (count >= 4 * workers) {
    hdl.mCreator->mLoadWorkers = workers;
    hdl.LoadThumbs();
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer since;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool running = hdl.mCreator->mIterator && hdl.mCreator->mIterator->IsStarted();
      if (!since.isValid() && running && hdl.mThumbs.size() >= size_t(2 * workers)) {
        since.start();
        hdl.mCreator->CancelCreation();
      } else if (!running) {
        if (since.isValid()) cancelMs = double(since.nsecsElapsed()) / 1e6;
        loop.quit();
      }
    });
    poll.start(1);
    loop.exec();
  }

  if (list) {
    for (int i = 0; i < count; ++i) {
      const QString n = name(i);
      const QString want = cards.count(n) ? cards[n] : QString();
      const QString got = all.codes.count(n) ? all.codes.at(n) : QStringLiteral("(not loaded)");
      const QString before = once.codes.count(n) ? once.codes.at(n) : QString();
      std::printf("  %s %-60s %s%s\n", qPrintable(n), qPrintable(specs[size_t(i % distinct)].Describe()),
                  got == want ? "ok" : "WRONG", !parallelOnly && before != want ? " (missed by the single read)" : "");
    }
  }
  for (int i = 0; i < count; ++i) {
    const QString n = name(i);
    const QString want = cards.count(n) ? cards[n] : QString();
    const QString got = all.codes.count(n) ? all.codes.at(n) : QString();
    if (got != want)
      std::printf("  not as expected: %s %s read \"%s\"\n", qPrintable(n),
                  qPrintable(specs[size_t(i % distinct)].Describe()), qPrintable(got));
  }
  for (int i = 0; i < small; ++i) {
    const QString n = name(i);
    const QString got = hardest.codes.count(n) ? hardest.codes.at(n) : QString();
    if (got != smallCards[n])
      std::printf("  not as expected: small/%s %s read \"%s\"\n", qPrintable(n),
                  qPrintable(smallSpecs[size_t(i)].Describe()), qPrintable(got));
  }

  const int nCards = int(cards.size());
  std::printf("\n");
  if (!parallelOnly) {
    std::printf("one worker, single read       %8.1f ms per image   cards read %d / %d, wrong %d\n",
                perImage(once.seconds), once.read, nCards, once.wrong);
    std::printf("one worker, larger picture    %8.1f ms per image   cards read %d / %d, wrong %d (the reads before)\n",
                perImage(before.seconds), before.read, nCards, before.wrong);
    std::printf("one worker, every read        %8.1f ms per image   cards read %d / %d, wrong %d, unread %d\n",
                perImage(single.seconds), single.read, nCards, single.wrong, single.unreadCards + single.unreadNoCard);
    std::printf("  time of the further reads   %8.2f x the single read's pipeline (goal <= 1.10)\n",
                single.seconds / once.seconds);
    std::printf("  time of this load           %8.2f x the load with the reads before (goal <= 1.15)\n",
                single.seconds / before.seconds);
  }
  std::printf("%d workers, every read        %8.1f ms per image   cards read %d / %d, wrong %d, %d of %d loaded\n",
              workers, perImage(all.seconds), all.read, nCards, all.wrong, all.loaded, count);
  std::printf("  marked as unread cards       %d cards, %d shots without a card\n", all.unreadCards, all.unreadNoCard);
  std::printf("  whole folder                %8.1f s   (%.1f images per second)\n", all.seconds,
              count / all.seconds);
  if (!parallelOnly) {
    const double speedUp = single.seconds / all.seconds;
    std::printf("  speed-up over one worker    %8.2f x   = %.2f x workers (goal >= 0.70)\n", speedUp,
                speedUp / workers);
    std::printf("decode floor, one thread      %8.1f ms per image\n", perImage(floor1));
  }
  std::printf("decode floor, %d threads       %8.1f ms per image\n", workers, perImage(floorN));
  std::printf("  pipeline / floor (%d)        %8.2f   (goal <= 1.30)\n", workers, all.seconds / floorN);
  if (small > 0) {
    std::printf("hardest cards, %d workers     %8.1f ms per image   cards read %d / %d, wrong %d, %d of %d loaded\n",
                workers, hardest.seconds * 1000.0 / small, hardest.read, small, hardest.wrong, hardest.loaded, small);
    std::printf("  marked as unread cards       %d (cards seen whose code no read decoded)\n", hardest.unreadCards);
  }
  std::printf("memory: %.0f MB before; peak %.0f MB with %d workers", rssBefore, all.peakMb, workers);
  if (!parallelOnly) std::printf(", %.0f MB with one", single.peakMb);
  std::printf(" (%d thumbnails kept)\n", all.loaded);
  if (cancelMs >= 0) std::printf("cancel to end of job          %8.1f ms\n", cancelMs);
  std::printf("load average at the end %.1f\n", loadAverage());

  if (!dirArg.isEmpty()) QDir(dirArg).removeRecursively();
  const bool hardestOk = small == 0 || (hardest.loaded == small && hardest.read == small && hardest.wrong == 0);
  return all.loaded == count && all.read == nCards && all.wrong == 0 && hardestOk ? 0 : 1;
}

// Folder-loading benchmark on a generated shoot of realistic camera shots
// (6000 x 4000 by default; cards tilted, keystoned, small, soft, under uneven
// light, EXIF 6 and 8, and card-like clutter: ImagingFixtures::RandomShotSpec).
// Prints, measured in one run on the same folder:
//   - the real pipeline through the job runner with one worker, once with the
//     single read of the reduced picture (as loads once were) and once with the
//     further reads, side by side, and the cards each read;
//   - the pipeline on all workers: throughput, speed-up, peak memory;
//   - the decode floor: the same files decoded at the same DCT scale, nothing
//     else, on one thread and on as many threads as the pipeline's workers;
//   - the time from Cancel to the end of a load.
//
// Usage: bench_load [--count N] [--distinct D] [--size WxH] [--workers W]
//                   [--dir DIR] [--parallel-only] [--list]
//   --count     images in the folder (default 240)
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
  std::map<QString, QString> codes;  // file -> code read
};

}  // namespace

int main(int argc, char** argv) {
  int count = 240, distinct = -1, width = 6000, height = 4000, workers = 0;
  bool parallelOnly = false, list = false;
  QString dirArg;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    auto value = [&] { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
    if (a == QLatin1String("--count")) count = std::max(1, value().toInt());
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
  std::printf("shoot: %d images of %d x %d (%d distinct shots, %.1f MB each on average), %d cards, "
              "generated in %.0f s\n",
              count, width, height, distinct, double(bytes.load()) / distinct / 1e6, int(cards.size()), genSeconds);
  std::printf("shots: symbol 6-30 %% of the short edge, tilt +-30 deg, keystone up to 1.13, blur up to 0.45 module,\n"
              "       noise 2-8, uneven light up to 0.5, clutter in half, EXIF 6/8 in a quarter\n");
  std::printf("machine: %d cores, load average %.1f at the start; all-core runs use %d workers\n",
              QThread::idealThreadCount(), loadAverage(), workers);

  ThumbnailHdl hdl;
  ui.folder = dir.absolutePath();
  auto pipeline = [&](int w, bool further) {
    Run r;
    hdl.mCreator->mLoadWorkers = w;
    hdl.mCreator->mFurtherQrReads = further;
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
      auto it = cards.find(rec->mFname);
      if (it != cards.end() && rec->mQrCode == it->second) ++r.read;
      else if (!rec->mQrCode.isEmpty()) ++r.wrong;
    }
    return r;
  };
  auto perImage = [&](double s) { return s * 1000.0 / count; };
  const double rssBefore = statusMb("VmRSS:");

  Run once, single;
  double floor1 = 0;
  if (!parallelOnly) {
    once = pipeline(1, false);
    single = pipeline(1, true);
    floor1 = onThreads(count, 1, [&](int i) { decodeAtLoaderScale(dir.filePath(name(i))); });
  }
  const Run all = pipeline(workers, true);
  const double floorN = onThreads(count, workers, [&](int i) { decodeAtLoaderScale(dir.filePath(name(i))); });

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

  const int nCards = int(cards.size());
  std::printf("\n");
  if (!parallelOnly) {
    std::printf("one worker, single read       %8.1f ms per image   cards read %d / %d, wrong %d\n",
                perImage(once.seconds), once.read, nCards, once.wrong);
    std::printf("one worker, further reads     %8.1f ms per image   cards read %d / %d, wrong %d\n",
                perImage(single.seconds), single.read, nCards, single.wrong);
    std::printf("  time of the further reads   %8.2f x the single read's pipeline (goal <= 1.10)\n",
                single.seconds / once.seconds);
  }
  std::printf("%d workers, further reads     %8.1f ms per image   cards read %d / %d, wrong %d, %d of %d loaded\n",
              workers, perImage(all.seconds), all.read, nCards, all.wrong, all.loaded, count);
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
  std::printf("memory: %.0f MB before; peak %.0f MB with %d workers", rssBefore, all.peakMb, workers);
  if (!parallelOnly) std::printf(", %.0f MB with one", single.peakMb);
  std::printf(" (%d thumbnails kept)\n", all.loaded);
  if (cancelMs >= 0) std::printf("cancel to end of job          %8.1f ms\n", cancelMs);
  std::printf("load average at the end %.1f\n", loadAverage());

  if (!dirArg.isEmpty()) QDir(dirArg).removeRecursively();
  return all.loaded == count && all.read == nCards && all.wrong == 0 ? 0 : 1;
}

// Enlarged-view benchmark. Generates a folder of camera-size shots (6000 x
// 4000 by default) and steps through them with the arrow key's path in the
// fit modes, pausing between steps as a photographer looking at each image
// would. Prints, measured in one run on the same folder: the time from
// selecting the next image to its picture on screen, without and with the
// read-ahead; then the peak memory of showing a 14000 x 14000 image in the
// fit modes and of asking for it at 1:1 (refused beyond the pixel limit).
//
// Usage: bench_zoom [--count N] [--size WxH] [--pause MS] [--huge SIDE]

#include "benchui.h"
#include "benchprefs.h"
#include "procstats.h"
#include "../tests/support/imaging_fixtures.cpp"

#include "grid/thumbnail.h"
#include "grid/thumbnailhdl.h"
#include "grid/zoomwindow.h"
#include "imaging/imageprocessing.h"
#include "base/globals.h"
#include "base/seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Runs the event loop for ms milliseconds.
void idle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

// Runs the event loop until the view shows a picture; milliseconds taken
// (the canvas painted once more, as on screen), -1 after a minute.
double untilShown(ZoomWindow& w, const QElapsedTimer& since) {
  while (w.Loading() || w.DisplayPic().isNull()) {
    if (since.elapsed() > 60000) return -1;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (w.Loading()) QThread::usleep(200);
  }
  w.repaint();
  return double(since.nsecsElapsed()) / 1e6;
}

struct Steps {
  std::vector<double> ms;
  double mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / double(ms.size());
  }
  double quantile(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
  }
};

}  // namespace

int main(int argc, char** argv) {
  int count = 16, width = 6000, height = 4000, pause = 600, huge = 14000;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    auto value = [&] { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
    if (a == QLatin1String("--count")) count = std::max(3, value().toInt());
    else if (a == QLatin1String("--pause")) pause = value().toInt();
    else if (a == QLatin1String("--huge")) huge = value().toInt();
    else if (a == QLatin1String("--size")) {
      const QStringList wh = value().split(QLatin1Char('x'));
      width = wh.value(0).toInt();
      height = wh.value(1).toInt();
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetBenchGridPrefs();
  BenchUi ui;
  ui.quiet = true;  // the refusals are part of the figures
  Seams::setUi(&ui);
  ImageProcessing::InitializeOnce();

  QTemporaryDir dir;
  auto name = [](int i) { return QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')); };
  {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int k = 0; k < std::max(1, QThread::idealThreadCount()); ++k)
      pool.emplace_back([&] {
        for (int i; (i = next++) < count;) {
          const auto spec = ImagingFixtures::RandomShotSpec(unsigned(i + 1), QString());
          ImagingFixtures::WriteFile(dir.path(), name(i),
                                     ImagingFixtures::Jpeg(ImagingFixtures::Shot(width, height, spec), spec.orientation, 90));
        }
      });
    for (auto& t : pool) t.join();
  }
  std::printf("folder: %d shots of %d x %d (a quarter stored turned, EXIF 6/8); %d cores, load average %.1f\n",
              count, width, height, QThread::idealThreadCount(), loadAverage());

  const QByteArray folder = QFile::encodeName(dir.path());
  ThumbnailHdl hdl;
  for (int i = 0; i < count; ++i) {
    auto t = std::make_shared<Thumbnail>(128, 160);
    t->Caption = name(i);
    t->mFname = QFile::encodeName(name(i));
    hdl.Records().AddThumb(t);
  }
  ZoomWindow w(&hdl);
  w.resize(1400, 934);  // canvas 1400 x 900
  w.show();
  idle(100);

  // Steps through the folder in a mode; with or without reading ahead.
  auto stepThrough = [&](const QString& mode, bool readAhead) {
    Steps s;
    w.SetReadAhead(readAhead);
    w.zoomTypeBtn_Action(mode == QLatin1String("complete") ? 1 : 2);
    hdl.Records().DeselectAll();
    hdl.Records().SetSelected(0);
    w.Load(folder, QFile::encodeName(name(0)));
    QElapsedTimer first;
    first.start();
    untilShown(w, first);
    idle(pause);
    for (int i = 1; i < count; ++i) {
      QElapsedTimer since;
      since.start();
      hdl.Records().DeselectAll();
      hdl.Records().SetSelected(i);
      w.Load(folder, QFile::encodeName(name(i)));  // as the arrow key's ShowZoom does
      s.ms.push_back(untilShown(w, since));
      idle(pause);
    }
    return s;
  };
  // The model's folder is not set here, so the view is driven as ShowZoom drives it.
  const Steps plainC = stepThrough(QStringLiteral("complete"), false);
  const Steps aheadC = stepThrough(QStringLiteral("complete"), true);
  const Steps plainF = stepThrough(QStringLiteral("filling"), false);
  const Steps aheadF = stepThrough(QStringLiteral("filling"), true);
  std::printf("next image on screen, canvas 1400 x 900, %d ms between steps:\n", pause);
  std::printf("                      without read-ahead        with read-ahead\n");
  std::printf("                      mean   median   max       mean   median   max\n");
  std::printf("  complete         %7.1f %7.1f %7.1f   %7.1f %7.1f %7.1f ms   (goal <= 150 with)\n", plainC.mean(),
              plainC.quantile(0.5), plainC.quantile(1), aheadC.mean(), aheadC.quantile(0.5), aheadC.quantile(1));
  std::printf("  filling          %7.1f %7.1f %7.1f   %7.1f %7.1f %7.1f ms\n", plainF.mean(), plainF.quantile(0.5),
              plainF.quantile(1), aheadF.mean(), aheadF.quantile(0.5), aheadF.quantile(1));
  std::printf("  ratio with / without (mean): complete %.2f, filling %.2f\n", aheadC.mean() / plainC.mean(),
              aheadF.mean() / plainF.mean());

  // A huge image: the fit modes decode it reduced; 1:1 refuses it.
  if (huge > 0) {
    w.SetReadAhead(false);
    hdl.Records().DeselectAll();
    w.Unload();
    idle(200);
    {
      QImage big(huge, huge, QImage::Format_Grayscale8);
      for (int y = 0; y < huge; ++y) {
        uchar* line = big.scanLine(y);
        for (int x = 0; x < huge; ++x) line[x] = uchar((x / 7 + y / 5 + (x * y) % 13) & 0xFF);
      }
      ImagingFixtures::WriteFile(dir.path(), QStringLiteral("huge.jpg"), ImagingFixtures::Jpeg(big, 1, 85));
    }
    idle(50);
    for (const char* mode : {"complete", "filling"}) {
      w.zoomTypeBtn_Action(QString::fromLatin1(mode) == QLatin1String("complete") ? 1 : 2);
      idle(50);
      const double before = statusMb("VmRSS:");
      resetPeakMemory();
      QElapsedTimer since;
      since.start();
      w.Load(folder, "huge.jpg");
      const double ms = untilShown(w, since);
      std::printf("%d x %d in %-8s %7.1f ms, memory %.0f MB before, peak %.0f MB (+%.0f MB; goal about 600 at most)\n",
                  huge, huge, mode, ms, before, statusMb("VmHWM:"), statusMb("VmHWM:") - before);
    }
    ui.errors.clear();
    const double before = statusMb("VmRSS:");
    resetPeakMemory();
    w.zoomTypeBtn_Action(0);
    idle(100);
    std::printf("%d x %d at 1:1: %s; peak %.0f MB (+%.0f MB)\n", huge, huge,
                ui.errors.isEmpty() ? "shown" : qPrintable(QStringLiteral("refused: \"") + ui.errors.value(0) + "\""),
                statusMb("VmHWM:"), statusMb("VmHWM:") - before);
  }
  std::printf("load average at the end %.1f\n", loadAverage());
  return 0;
}

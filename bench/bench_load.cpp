// Folder-loading benchmark. Generates a folder of camera-size JPEGs (6000 x
// 4000, a QR card every 20 images, every seventh image stored turned with
// EXIF orientation 6) and prints per image:
//   - the real pipeline through the job runner (load, orient, reduce,
//     recognise, thumbnail, record handed to the model),
//   - the decode floor: the same files decoded at the same DCT scale, nothing else,
//   - the QR read alone on the reduced pictures,
//   - the naive full-size decode,
// the resident memory before, at its peak during and after the load, the time
// from Cancel to the end of a second load, and the cards recognised out of the
// cards present.
//
// Usage: bench_load [image count, default 30] [folder of your own JPEGs]
// With a folder, its JPEGs are measured instead (the count is ignored) and
// the codes found are listed, since the cards present are not known.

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
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

// Answers the folder dialog with the generated folder; prints anything shown.
class BenchUi : public Seams::Ui {
public:
  QString folder;
  void errorBox(const QString& msg) override { std::fprintf(stderr, "error box: %s\n", qPrintable(msg)); }
  int messageBox(const QString& msg, int, const QString&) override {
    std::fprintf(stderr, "message box: %s\n", qPrintable(msg));
    return Seams::kBtnOk;
  }
  int execDialog(QDialog*) override { return 0; }
  QString chooseFolder(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return folder;
  }
  QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
    return {};
  }
  QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  void beep() override {}
};

void setPrefs() {
  gPrefsDict = Dict::create();
  const char* kv[][2] = {{"thumb_size", "128"},      {"thumb_image_padding", "4"}, {"sfont_size", "12"},
                         {"small_sfont_size", "10"}, {"fname_max_letters", "20"},  {"headline_height", "32"},
                         {"col_space", "6"},         {"row_space", "6"},           {"galvora_url", ""},
                         {"mruInPath", ""},          {"logging", "no"}};
  for (auto& p : kv) gPrefsDict->set(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}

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

double ms(qint64 ns) { return double(ns) / 1e6; }

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 where there is none.
double statusMb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Starts a new peak of the resident memory (Linux: writing 5 to clear_refs).
void resetPeakMemory() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setPrefs();
  BenchUi ui;
  Seams::setUi(&ui);
  ImageProcessing::InitializeOnce();

  QTemporaryDir tmp;
  const bool own = argc > 2;
  const QDir dir(own ? QString::fromLocal8Bit(argv[2]) : tmp.path());
  std::map<QString, QString> cards;  // file name -> code
  QStringList files;
  QElapsedTimer t;
  t.start();
  if (own) {
    files = dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe")},
                          QDir::Files, QDir::Name | QDir::IgnoreCase);
    std::printf("measuring %d images of %s\n", int(files.size()), qPrintable(dir.absolutePath()));
  } else {
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
      const QString name = QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
      const QString code = i % 20 == 0 ? QStringLiteral("CARD-%1-x7Qp").arg(i / 20 + 1) : QString();
      QImage pic = ImagingFixtures::Photo(6000, 4000, code, unsigned(i + 1), 0.3);
      int exif = 1;
      if (i % 7 == 3) {  // stored as the camera held it: turned, with orientation 6
        pic = pic.transformed(QTransform().rotate(-90));
        exif = 6;
      }
      const QByteArray jpeg = ImagingFixtures::Jpeg(pic, exif, 90);
      bytes += jpeg.size();
      ImagingFixtures::WriteFile(dir.path(), name, jpeg);
      files << name;
      if (!code.isEmpty()) cards[name] = code;
    }
    std::printf("generated %d images of 6000 x 4000 (%.1f MB each on average) in %.1f s\n", count,
                double(bytes) / count / 1e6, double(t.elapsed()) / 1000.0);
  }
  const int total = int(files.size());
  if (total == 0) return 1;

  // 1. The real pipeline through the job runner.
  ThumbnailHdl hdl;
  ui.folder = dir.absolutePath();
  const double rssBefore = statusMb("VmRSS:");
  resetPeakMemory();
  t.restart();
  hdl.LoadThumbs();
  {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!hdl.mCreator->mIterator || !hdl.mCreator->mIterator->IsStarted()) loop.quit();
    });
    poll.start(2);
    loop.exec();
  }
  const qint64 pipelineNs = t.nsecsElapsed();
  const double rssPeak = statusMb("VmHWM:"), rssAfter = statusMb("VmRSS:");
  int recognised = 0, wrong = 0;
  for (const auto& rec : hdl.mThumbs) {
    if (own && !rec->mQrCode.isEmpty())
      std::printf("  %s: code of %d characters\n", rec->mFname.constData(), int(rec->mQrCode.size()));
    auto it = cards.find(QFile::decodeName(rec->mFname));
    if (it != cards.end() && rec->mQrCode == it->second) ++recognised;
    else if (!rec->mQrCode.isEmpty()) ++wrong;
  }
  const int loaded = int(hdl.mThumbs.size());

  // 2. The decode floor: read and decode at the same DCT scale, nothing else.
  ImageProcessing ip;
  qint64 floorNs = 0;
  for (const QString& f : files) {
    QElapsedTimer one;
    one.start();
    Magick::Blob blob = fileBlob(dir.filePath(f));
    Magick::Image header = jpegReader();
    header.ping(blob);
    int32_t w = 0, h = 0;
    ImageProcessing::ReducedDimensions(header.columns(), header.rows(), ip.mReducedSize, w, h);
    Magick::Image img = jpegReader();
    img.size(Magick::Geometry(unsigned(w), unsigned(h)));
    img.read(blob);
    floorNs += one.nsecsElapsed();
  }

  // 3. The QR read alone, on the pictures the pipeline reads.
  qint64 qrNs = 0;
  for (const QString& f : files) {
    GMImagePtr img = ip.LoadReducedGMImg(QFile::encodeName(dir.path()), QFile::encodeName(f));
    const QString o = ip.GetImageOrientation(img);
    ip.ReduceSize(img);
    ip.Erect(o, img);
    const QImage pic = ip.GMimg2Pic(img);
    QElapsedTimer one;
    one.start();
    ip.Recognize(pic);
    qrNs += one.nsecsElapsed();
  }

  // 4. The naive full-size decode.
  qint64 fullNs = 0;
  for (const QString& f : files) {
    QElapsedTimer one;
    one.start();
    Magick::Image img = jpegReader();
    img.read(fileBlob(dir.filePath(f)));
    fullNs += one.nsecsElapsed();
  }

  // 5. Cancel in the middle of a load: how long until the job has ended.
  double cancelMs = -1;
  if (total >= 4) {
    hdl.LoadThumbs();
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer since;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool running = hdl.mCreator->mIterator && hdl.mCreator->mIterator->IsStarted();
      if (!since.isValid() && running && hdl.mThumbs.size() >= 2) {
        since.start();
        hdl.mCreator->CancelCreation();
      } else if (!running) {
        if (since.isValid()) cancelMs = ms(since.nsecsElapsed());
        loop.quit();
      }
    });
    poll.start(1);
    loop.exec();
  }

  const double pipe = ms(pipelineNs) / total, floorMs = ms(floorNs) / total, qr = ms(qrNs) / total,
               full = ms(fullNs) / total;
  std::printf("images loaded            %d of %d\n", loaded, total);
  std::printf("pipeline (job runner)    %8.1f ms per image\n", pipe);
  std::printf("decode floor (DCT scale) %8.1f ms per image\n", floorMs);
  std::printf("QR read alone            %8.1f ms per image\n", qr);
  std::printf("naive full decode        %8.1f ms per image\n", full);
  std::printf("pipeline / (floor + QR)  %8.2f   (goal <= 1.50)\n", pipe / (floorMs + qr));
  std::printf("memory during the load   %.0f MB before, %.0f MB peak, %.0f MB after (%d thumbnails kept)\n",
              rssBefore, rssPeak, rssAfter, loaded);
  if (cancelMs >= 0) std::printf("cancel to end of job     %8.1f ms\n", cancelMs);
  if (!own)
    std::printf("cards recognised         %d / %d present (%d codes where no card was)\n", recognised,
                int(cards.size()), wrong);
  return loaded == total && recognised == int(cards.size()) ? 0 : 1;
}

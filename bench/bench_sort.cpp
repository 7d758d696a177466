// Sorting benchmark. Generates a folder of small JPEGs (a QR card every 20
// images; every fifth card is followed by a second card, so the images after
// it go into two galleries: one move and one copy), sorts them into a hot
// folder on the same file system through the real mover and its job runner,
// moves them back, and then times a plain rename(2) loop over the same files
// (there and back) in the same run. Prints files per second and the ratios.
//
// Usage: bench_sort [image count, default 2000] [folder to work in, default a temporary one]

#include "benchui.h"
#include "imaging/ui/progresswin.h"
#include "grid/thumbnail.h"
#include "base/globals.h"
#include "base/seams.h"
#include "sorting/thumbnailmover.h"
#include "sorting/ui/sortdialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QByteArray SmallJpeg(int i) {
  QImage pic(160, 120, QImage::Format_RGB32);
  pic.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
  QPainter p(&pic);
  p.drawText(10, 60, QString::number(i));
  p.end();
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  pic.save(&buf, "JPEG", 85);
  return out;
}

void WaitIdle(ThumbnailMover& m) {
  while (m.IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Measures the time the job's items spend on the worker, apart from the runner's hand-overs.
class TimedMover : public ThumbnailMover {
public:
  std::atomic<qint64> itemNs{0};
  bool MoveCopy(int i) override { return Timed([&] { return ThumbnailMover::MoveCopy(i); }); }
  bool MoveBack(int i) override { return Timed([&] { return ThumbnailMover::MoveBack(i); }); }

private:
  template <typename F>
  bool Timed(F f) {
    QElapsedTimer t;
    t.start();
    const bool ok = f();
    itemNs += t.nsecsElapsed();
    return ok;
  }
};

double PerSecond(int files, qint64 ns) { return ns > 0 ? files * 1e9 / double(ns) : 0; }

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(20, std::atoi(argv[1])) : 2000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  gPrefsDict = Dict::create();
  for (const char* k : {"mruOutPath", "mruInPath", "mruHotPath", "logging"})
    gPrefsDict->set(QString::fromLatin1(k), QString());
  BenchUi ui;
  Seams::setUi(&ui);
  ProgressWin::InstallAsJobView();  // the jobs show their window, as in the program
  SortDialogs::InstallAsSortSide();  // the sorter asks and tells through its window side

  QTemporaryDir tmp(argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("bench_sort-XXXXXX"))
                             : QDir::tempPath() + QStringLiteral("/bench_sort-XXXXXX"));
  if (!tmp.isValid()) {
    std::fprintf(stderr, "cannot make a working folder\n");
    return 1;
  }
  const QString in = tmp.filePath(QStringLiteral("in")), hot = tmp.filePath(QStringLiteral("hot")),
                plain = tmp.filePath(QStringLiteral("plain"));
  for (const QString& d : {in, hot, plain}) QDir().mkpath(d);
  ui.folder = hot;

  std::vector<std::shared_ptr<Thumbnail>> thumbs;
  QStringList names;
  int cards = 0;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    QFile f(QDir(in).filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(SmallJpeg(i)) < 0) return 1;
    auto t = std::make_shared<Thumbnail>(128, 150);
    t->Caption = name;
    t->mFname = QFile::encodeName(name);
    const bool card = i % 20 == 0 || (i % 100 == 1);  // every fifth card has a second one behind it
    if (card) t->mQrCode = QStringLiteral("CODE%1").arg(++cards);
    thumbs.push_back(t);
    names << name;
  }

  Joined<TimedMover> mover;
  // The journal beside the images, never in the preferences of whoever runs this.
  mover.SetJournalFile(tmp.filePath(QStringLiteral("journal")));
  mover.Init(SortRecordsFrom(&thumbs), QFile::encodeName(in));
  // The card question answered "no": the QR-card images stay back. (The
  // question window left without an answer would cancel the sort.)
  mover.SetQrTooQuestion([] { return std::optional<bool>(false); });
  QElapsedTimer timer;
  timer.start();
  mover.DoSort();
  WaitIdle(mover);
  const qint64 sortNs = timer.nsecsElapsed();
  const qint64 sortItemNs = mover.itemNs.exchange(0);
  const int placed = mover.JournalSize();
  int copies = 0;
  for (const JournalEntry& e : mover.Journal()) copies += e.kind == JournalEntry::Copied;

  timer.restart();
  mover.StartMove(true);
  WaitIdle(mover);
  const qint64 backNs = timer.nsecsElapsed();
  const qint64 backItemNs = mover.itemNs.exchange(0);
  const int left = mover.PendingEntries();

  // The floor: rename(2) of the same files into one folder and back.
  const QStringList present = QDir(in).entryList(QDir::Files);
  timer.restart();
  for (const QString& n : present) {
    const QByteArray from = QFile::encodeName(QDir(in).filePath(n)), to = QFile::encodeName(QDir(plain).filePath(n));
    if (std::rename(from.constData(), to.constData()) != 0) return 1;
  }
  const qint64 plainThereNs = timer.nsecsElapsed();
  timer.restart();
  for (const QString& n : present) {
    const QByteArray from = QFile::encodeName(QDir(plain).filePath(n)), to = QFile::encodeName(QDir(in).filePath(n));
    if (std::rename(from.constData(), to.constData()) != 0) return 1;
  }
  const qint64 plainBackNs = timer.nsecsElapsed();

  const double sortRate = PerSecond(placed, sortNs), backRate = PerSecond(placed, backNs);
  const double plainThere = PerSecond(int(present.size()), plainThereNs);
  const double plainBack = PerSecond(int(present.size()), plainBackNs);
  std::printf("images %d, cards %d, files put into the hot folder %d (of them copies %d), left after move back %d\n",
              count, cards, placed, copies, left);
  std::printf("sort:      %8.0f files/s  (%.1f ms)   plain rename loop: %9.0f files/s   ratio %.3f\n", sortRate,
              sortNs / 1e6, plainThere, plainThere > 0 ? sortRate / plainThere : 0);
  std::printf("move back: %8.0f files/s  (%.1f ms)   plain rename loop: %9.0f files/s   ratio %.3f\n", backRate,
              backNs / 1e6, plainBack, plainBack > 0 ? backRate / plainBack : 0);
  std::printf("time inside the items (file work): sort %.1f ms, move back %.1f ms\n", sortItemNs / 1e6,
              backItemNs / 1e6);
  return left == 0 && QDir(in).entryList(QDir::Files).size() == count ? 0 : 2;
}

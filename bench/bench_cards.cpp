// Card-writing benchmark: a run of business cards without a gallery server
// (code list, then the cards, ten to a page, framed) written to a real PDF,
// and the same number of A4 cards. Prints seconds and pages per second.
//
// Usage: bench_cards [card count, default 500] [folder to keep the PDFs in]

#include "benchui.h"
#include "cards/pdfa4hdl.h"
#include "cards/pdfbchdl.h"
#include "cards/ui/cardchoices.h"
#include "base/globals.h"
#include "base/seams.h"
#include "base/sysprefshdl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Card codes as the generator makes them: nine characters, all different.
template <class Writer>
class BenchWriter : public Writer {
protected:
  QString NextCode() override { return QStringLiteral("BX%1").arg(++mNext, 7, 10, QChar(u'0')); }

private:
  int mNext = 0;
};

template <class Writer>
void Run(BenchUi& ui, const QString& file, int count, const char* label) {
  ui.file = file;
  BenchWriter<Writer> w;
  w.SetFileChooser(PdfSaveChooser(nullptr));
  QElapsedTimer t;
  t.start();
  w.CreateAll(count, true, false);
  const double s = t.nsecsElapsed() / 1e9;
  const int pages = w.PageCount();
  std::printf("%-15s %5d cards  %4d pages  %7.3f s  %8.1f pages/s  %8.1f cards/s  %7.0f KiB\n", label, count,
              pages, s, pages / s, count / s, QFileInfo(file).size() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
  QTemporaryDir tmp;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
  BenchUi ui;
  Seams::setUi(&ui);
  BenchLauncher launcher;
  Seams::setLauncher(&launcher);
  SysPrefsHdl prefs;
  prefs.InitSysPrefs();
  SetSysPref(QStringLiteral("galvora_url"), QStringLiteral("photos.example.com"));

  Run<PdfBcHdl>(ui, folder + QStringLiteral("/bench-bc.pdf"), count, "business cards");
  Run<PdfA4Hdl>(ui, folder + QStringLiteral("/bench-a4.pdf"), count, "A4 cards");
  Seams::setLauncher(nullptr);
  Seams::setUi(nullptr);
  return 0;
}

#include "support/pdf_readers.h"

#include "imaging/imageprocessing.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {
QByteArray Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) return {};
  return p.readAllStandardOutput();
}
}  // namespace

int PdfPageCount(const QString& pdf) {
  const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {pdf}));
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& pdf, int page) {
  return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                             QString::number(page), QStringLiteral("-l"),
                                                             QString::number(page), pdf, QStringLiteral("-")}));
}

QString PdfFonts(const QString& pdf) { return QString::fromUtf8(Run(QStringLiteral("pdffonts"), {pdf})); }

std::vector<int> PdfImagesPerPage(const QString& pdf) {
  const QStringList lines =
      QString::fromUtf8(Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})).split(QChar(u'\n'));
  std::vector<int> perPage;
  for (const QString& line : lines.mid(2)) {
    const QStringList f = line.simplified().split(QChar(u' '));
    if (f.size() < 3 || f[2] != QLatin1String("image")) continue;
    const int page = f[0].toInt();
    if (page < 1) continue;
    if (int(perPage.size()) < page) perPage.resize(page, 0);
    ++perPage[page - 1];
  }
  return perPage;
}

QImage PdfPage(const QString& pdf, int page, int dpi) {
  const QByteArray png = Run(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                              QString::number(page), QStringLiteral("-l"), QString::number(page), pdf});
  return QImage::fromData(png, "PNG");
}

QString ReadQr(const QImage& pic, int dpi, double x, double y, double w, double h) {
  const double px = dpi / 2.54;
  const QImage part = pic.copy(QRectF(x * px, y * px, w * px, h * px).toRect());
  ImageProcessing proc;
  return proc.Recognize(part);
}

bool IsPdfFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

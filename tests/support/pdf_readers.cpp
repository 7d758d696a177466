/*
 * Runs command-line PDF tools in a child process and turns their output into counts, text and
 * pictures. RunTool gathers standard output through a pipe until it ends, and the Pdf functions
 * interpret the bytes it returns. A tool that cannot be started gives no output, which reaches the
 * callers as -1, an empty string, an empty vector or a null image. ReadQr works on a picture
 * already rendered, and IsPdfFile reads the file itself.
 */
#include "support/pdf_readers.h"

#include "imaging/imageprocessing.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Started with fork and exec rather than QProcess,
// whose vfork-style start ThreadSanitizer builds cannot follow. Everything the
// child needs is prepared before the fork.
QByteArray RunTool(const QString& program, const QStringList& args) {
  std::vector<std::string> words{program.toStdString()};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must stay unchanged until the child has
  // called execvp.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    if (const int devNull = ::open("/dev/null", O_WRONLY); devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent's write end has to be closed before reading: while it is open, read would never
  // report the end of the output.
  QByteArray text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n > 0) {
      // A short read is normal for a pipe, so pieces are appended until read gives 0. A read
      // interrupted by a signal is tried again.
      text.append(buf, n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  // Reaps the child so that no zombie stays behind. The status is not evaluated, so a failing
  // tool's partial output is returned as it is.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return text;
}

int PdfPageCount(const QString& pdf) {
  const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& pdf, int page) {
  return QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                             QString::number(page), QStringLiteral("-l"),
                                                             QString::number(page), pdf, QStringLiteral("-")}));
}

QString PdfFonts(const QString& pdf) { return QString::fromUtf8(RunTool(QStringLiteral("pdffonts"), {pdf})); }

std::vector<int> PdfImagesPerPage(const QString& pdf) {
  const QStringList lines =
      QString::fromUtf8(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})).split(QChar(u'\n'));
  std::vector<int> perPage;
  // The list starts with two heading lines; with fewer lines than that, mid gives an empty list.
  for (const QString& line : lines.mid(2)) {
    const QStringList f = line.simplified().split(QChar(u' '));
    // The third column is the type, so soft masks (smask) are not counted as images.
    if (f.size() < 3 || f[2] != QLatin1String("image")) continue;
    const int page = f[0].toInt();
    if (page < 1) continue;
    // One image each on pages 1 and 3 gives {1, 0, 1}. Pages after the last one with an image have
    // no element.
    if (int(perPage.size()) < page) perPage.resize(page, 0);
    ++perPage[page - 1];
  }
  return perPage;
}

QImage PdfPage(const QString& pdf, int page, int dpi) {
  const QByteArray png = RunTool(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                              QString::number(page), QStringLiteral("-l"), QString::number(page), pdf});
  return QImage::fromData(png, "PNG");
}

QString ReadQr(const QImage& pic, int dpi, double x, double y, double w, double h) {
  // Pixels per centimetre: at 300 dpi about 118.1, so x = 2 starts at pixel 236.
  const double px = dpi / 2.54;
  const QImage part = pic.copy(QRectF(x * px, y * px, w * px, h * px).toRect());
  ImageProcessing proc;
  return proc.Recognize(part);
}

bool IsPdfFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

#pragma once
// Readers of finished PDF files for tests: poppler's command-line tools
// (pdfinfo, pdftotext, pdffonts, pdfimages, pdftoppm) and the program's own
// QR reader on a rasterised page.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// The standard output of a poppler tool (any program) run with args.
QByteArray RunTool(const QString& program, const QStringList& args);

int PdfPageCount(const QString& pdf);  // -1 when pdfinfo cannot read it
QString PdfText(const QString& pdf, int page);  // pdftotext -layout of one page
QString PdfFonts(const QString& pdf);
// Images per page (pdfimages -list): element k counts the images of page k + 1.
std::vector<int> PdfImagesPerPage(const QString& pdf);
// One page rasterised at dpi.
QImage PdfPage(const QString& pdf, int page, int dpi);
// The code of the QR in the part of pic given in cm from the top-left corner.
QString ReadQr(const QImage& pic, int dpi, double x, double y, double w, double h);
// Whether the file begins as a PDF does.
bool IsPdfFile(const QString& path);

#pragma once
// Shared set-up of the card tests: default preferences, a temporary folder,
// writers whose server flag and code source the test decides, and readers of
// finished PDFs (poppler's tools and the QR reader).

#include "cards/pdfa4hdl.h"
#include "cards/pdfbchdl.h"
#include "recording_pdf.h"
#include "shell/globals.h"
#include "support/recording_seams.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A writer with the application's server flag and card-code generator
// replaced: codes come from `codes` front first, then "C<n>".
template <class Writer>
class TestWriter : public Writer {
public:
  bool server = false;
  QStringList codes;
  int made = 0;

protected:
  bool WithGalvora() const override { return server; }
  QString NextCode() override {
    ++made;
    return codes.isEmpty() ? QStringLiteral("C%1").arg(made) : codes.takeFirst();
  }
};

class CardsTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString path(const QString& name) const { return dir.filePath(name); }
  void setPref(const char* key, const QString& value);

  QTemporaryDir dir;
};

CustRecPtr Cust(int64_t id, int64_t no, const QString& password, const QString& eventname);
GalRecPtr Gal(int64_t id, int64_t no, int64_t custId, const QString& password,
              const QString& application = QString());

// Poppler readers of a finished PDF.
int PdfPageCount(const QString& pdf);
QString PdfText(const QString& pdf, int page);  // pdftotext -layout of one page
QString PdfFonts(const QString& pdf);
// Image sizes per page (pdfimages -list): page number -> count.
std::vector<int> PdfImagesPerPage(const QString& pdf);
// One page rasterised at dpi.
QImage PdfPage(const QString& pdf, int page, int dpi);
// The code of the QR in the part of pic given in cm from the top-left corner.
QString ReadQr(const QImage& pic, int dpi, double x, double y, double w, double h);

// Near within tolerance, for numbers from the recording document.
#define EXPECT_CM(a, b) EXPECT_NEAR((a), (b), 1e-6)

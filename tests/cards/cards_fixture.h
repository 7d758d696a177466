#pragma once
// Shared set-up of the card tests: default preferences, a temporary folder,
// writers whose server flag and code source the test decides; the readers of
// finished PDFs are shared (support/pdf_readers.h).

#include "cards/pdfa4hdl.h"
#include "cards/pdfbchdl.h"
#include "cards/ui/cardchoices.h"
#include "recording_pdf.h"
#include "base/globals.h"
#include "support/app_standin.h"
#include "support/pdf_readers.h"
#include "support/recording_seams.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A writer with an application stand-in of its own, whose server flag the
// test sets, and the card-code generator replaced: codes come from `codes`
// front first, then "C<n>". It asks for its file in the application's save
// chooser, as the windows that start a run hand it.
template <class Writer>
class TestWriter : public Writer {
public:
  TestWriter() { this->SetFileChooser(PdfSaveChooser(nullptr)); }
  AppStandIn stand;
  QStringList codes;
  int made = 0;
  void SetServerConfigured(bool on) { stand.SetServerConfigured(on); }

protected:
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

// Near within tolerance, for numbers from the recording document.
#define EXPECT_CM(a, b) EXPECT_NEAR((a), (b), 1e-6)

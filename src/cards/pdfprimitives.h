#pragma once
// What every PDF writer of the program shares: one document, pages measured
// in centimetres from the page's top-left corner (y downwards), the layout
// records of the page elements, and the drawing primitives.
//
// The primitives return true on success and false at the first failing
// document operation (whose error the document has shown); nothing is undone.
// Empty texts draw nothing and succeed.

#include "cards/pdfdoc.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The layout record of one page element; lengths and font size in cm.
struct TLine {
  TLine(double x, double y, double fsize) : y(y), fsize(fsize), x(x) {}

  double y;
  double fsize;
  QString content;
  double x;
};

// Layout records by element name, in the order added; names compare without
// regard to case.
class TLineDict {
public:
  void add(const QString& key, double x, double y, double fsize);
  TLine* find(const QString& key);
  const TLine* find(const QString& key) const;
  // The record of a key the writer itself added.
  const TLine& at(const QString& key) const;
  QStringList keys() const;
  int count() const { return int(mLines.size()); }

private:
  std::vector<std::pair<QString, TLine>> mLines;
};

class PdfPrimitives {
public:
  virtual ~PdfPrimitives();

  // One line of text whose baseline starts at (x, y); the text is set in the
  // Windows-1252 code page.
  virtual bool DrawString(const QString& text, double x, double y, double size, bool bold);
  // Text wrapped to width, in lines leading apart, in a box whose upper-left
  // corner is (x, y); align 0 left, 1 centred.
  virtual bool DrawAlignedString(const QString& text, double x, double y, double width, double size,
                                 double leading, bool bold, int align);
  virtual bool StartNewPage();
  virtual bool EndCurrPage();
  virtual bool DrawLine(double x1, double y1, double x2, double y2, double width);
  // Closes the document, which writes the file, and opens it in the system's viewer.
  virtual bool EndPDF();
  // Changes the content of an existing record; an unknown key changes nothing.
  virtual void SetContent(const QString& key, const QString& text);

  // The page size in cm.
  double PageW() const { return mPageW; }
  double PageH() const { return mPageH; }
  // Where the run's errors go (the document's included); see ReportPdfError.
  void SetErrorSink(PdfErrorSink sink) { mErrorSink = std::move(sink); }
  // Who is asked for the output file.
  void SetFileChooser(PdfFileChooser choose) { mChooseFile = std::move(choose); }
  // The layout records; null before the writer has set them up.
  const TLineDict* Desc() const { return mDesc.get(); }

  // The pages the run has begun so far.
  int32_t PageCount() const { return mPageCount; }

protected:
  int32_t mPageCount = 0;
  std::unique_ptr<PdfDoc> mPdf;
  double mPageH = 0;
  double mPageW = 0;
  QString mPdfFI;  // the output file
  std::shared_ptr<TLineDict> mDesc;

  // A new document on file; on failure the "Can't open file" error and false.
  bool OpenDocument(const QString& file);
  void ReportError(const QString& text) const { ReportPdfError(mErrorSink, text); }
  // The output file the chooser gives; empty when cancelled or without one.
  QString ChooseFile(const QString& startFolder, const QString& suggestedName) const {
    return mChooseFile ? mChooseFile(startFolder, suggestedName) : QString();
  }
  // The Windows-1252 or Unicode font of the library for a text.
  bool SelectFont(double size, bool bold, int codePage);

private:
  PdfErrorSink mErrorSink;
  PdfFileChooser mChooseFile;
};

// The first "%s" in text (its letter compared without regard to case) replaced
// by value, literally: neither text is ever read as a format.
QString ReplaceFirstPlaceholder(const QString& text, const QString& value);

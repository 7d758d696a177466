#pragma once
// The small PDF layer the card and list writers draw through: a document of
// A4 portrait pages with a PDF-style coordinate system. Lengths are in the
// current units (points until ScaleCoords, then whatever the scale makes
// them), y grows upwards from the page's lower edge.
//
// Where text sits relative to the point it is given:
// - WriteText: the point is the start of the text's baseline.
// - WriteFTextEx: the point is the upper-left corner of the text box; the
//   first line's baseline lies one ascent below it, the next lines follow at
//   the leading (SetLeading; 0 = the font's own line spacing).
//
// Every operation reports a failure through Event_Error before it returns
// false (or a negative number). QtPdfDoc writes the file through QSaveFile:
// the target is replaced only when CloseFile succeeds; a document dropped
// before that leaves whatever was there before untouched.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Font style bit of a bold font (weight 700).
constexpr int kPdfFontBold = 0x2BC00000;
// Text encodings of SetFont.
constexpr int kPdfCodePage1252 = 2;
constexpr int kPdfCodePageUnicode = 39;
// Flag of a warning in an error report's type.
constexpr int kPdfErrWarning = 0x02000000;
// Points per centimetre.
constexpr double kPtPerCm = 72.0 / 2.54;

// Takes the text of an error a PDF run met, for the window that started the
// run to show.
using PdfErrorSink = std::function<void(const QString& text)>;
// Hands text to sink; without one, the job's teller (imaging/jobview.h) shows
// it, as for a run whose starter has not said where its errors go.
void ReportPdfError(const PdfErrorSink& sink, const QString& text);
// Asks for the output file of a PDF run, starting in startFolder with
// suggestedName; empty when cancelled. The window that starts the run hands
// it one (cards/ui/cardchoices.h); a run without one writes nothing.
using PdfFileChooser = std::function<QString(const QString& startFolder, const QString& suggestedName)>;

// A one-row, one-column table: a text in a filled box.
class PdfTable {
public:
  virtual ~PdfTable() = default;
  // row/col -1 address all rows/columns.
  virtual bool SetFont(int row, int col, const QString& name, int style, bool embed, int codePage) = 0;
  // Adds a row of the default height (height < 0) or of the height given; the new row, or < 0.
  virtual int AddRow(double height) = 0;
  virtual bool SetFontSize(int row, int col, double size) = 0;
  virtual bool SetCellPadding(int row, int col, double left, double top, double right, double bottom) = 0;
  virtual bool SetBackColorValue(int row, int col, int colorSpace, uint32_t color) = 0;
  virtual bool SetTextColorValue(int row, int col, int colorSpace, uint32_t color) = 0;
  // hAlign 0 left, 1 centred, 2 right; vAlign 0 top, 1 bottom, 2 centred.
  virtual bool SetCellText(int row, int col, int hAlign, int vAlign, const QString& text) = 0;
  // Draws the table with its upper-left corner at (x, y); false when it could not.
  virtual bool DrawTable(double x, double y, double maxHeight) = 0;
};

class PdfDoc {
public:
  virtual ~PdfDoc() = default;

  virtual bool CreateNewPDF(const QString& path) = 0;
  // Begins a new A4 portrait page.
  virtual bool Append() = 0;
  virtual bool EndPage() = 0;
  // Finishes the document and writes the file.
  virtual bool CloseFile() = 0;
  // Size of the current page in points.
  virtual double GetPageWidth() = 0;
  virtual double GetPageHeight() = 0;
  virtual bool SaveGraphicState() = 0;
  // Undoes everything changed since the matching SaveGraphicState, scaling included.
  virtual bool RestoreGraphicState() = 0;
  virtual bool ScaleCoords(double sx, double sy) = 0;
  virtual bool SetStrokeColor(uint32_t color) = 0;
  // The font for the following text; a negative result is a failure.
  virtual int SetFont(const QString& name, int style, double size, bool embed, int codePage) = 0;
  virtual bool WriteText(double x, double y, const QString& text) = 0;
  virtual bool SetLeading(double leading) = 0;
  // Text wrapped to width in a box whose upper-left corner is (x, y); height -1
  // lets the box grow as the text needs. align 0 left, 1 centred.
  virtual bool WriteFTextEx(double x, double y, double width, double height, int align,
                            const QString& text) = 0;
  virtual double GetTextWidth(const QString& text) = 0;
  virtual bool SetLineWidth(double width) = 0;
  virtual bool MoveTo(double x, double y) = 0;
  virtual bool LineTo(double x, double y) = 0;
  virtual bool StrokePath() = 0;
  // The picture with its lower-left corner at (x, y); a negative result is a failure.
  virtual int InsertPicture(const QImage& picture, double x, double y, double width, double height) = 0;
  // A table of the given width; null on failure.
  virtual std::unique_ptr<PdfTable> CreateTable(int rows, int cols, double width, double defRowHeight) = 0;

  static uint32_t RGB(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

  // Called for every problem the document reports. Warnings go by (0); an
  // error is reported as the PDF error and abandons the operation (-1).
  virtual int Event_Error(int errNo, const QString& msg, int errType);
  void SetErrorSink(PdfErrorSink sink) { mErrorSink = std::move(sink); }

private:
  PdfErrorSink mErrorSink;
};

// Makes the documents the writers draw on: QtPdfDoc unless a test installed
// another maker (an empty function restores it).
using PdfDocMaker = std::function<std::unique_ptr<PdfDoc>()>;
std::unique_ptr<PdfDoc> NewPdfDoc();
void SetPdfDocMaker(PdfDocMaker maker);

// Text as Windows-1252 can hold it: characters outside the code page become "?".
QString ToWin1252Text(const QString& text);

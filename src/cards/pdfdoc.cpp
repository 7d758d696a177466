/*
 * Writes PDF documents through Qt's QPdfWriter behind the PdfDoc interface, and draws one-row
 * tables as a filled box with text. The calls run CreateNewPDF, then Append and EndPage around
 * each page, then CloseFile, which alone puts the file in place. Coordinates arrive in the current
 * units with y upward; toDevice scales them to points and then to the writer's pixels. Apart from
 * CreateNewPDF, a failing operation reports through Event_Error before it returns. NewPdfDoc hands
 * out this implementation unless another maker was set.
 */
#include "cards/pdfdoc.h"

#include "imaging/jobview.h"
#include "cards/pdfwords.h"
#include "base/globals.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <QTransform>

#include <cmath>
#include <vector>

void ReportPdfError(const PdfErrorSink& sink, const QString& text) {
  if (sink) sink(text);
  else JobViews::Tell(text);
}

// Warnings are dropped with 0, which means carry on; everything else is reported and gives -1,
// which fail turns into false.
int PdfDoc::Event_Error(int errNo, const QString& msg, int errType) {
  if (errType & kPdfErrWarning) return 0;
  ReportPdfError(mErrorSink,
                 PdfWords::ERR_PDF_PROCESSING() + DEOL() + QString::number(errNo) + QStringLiteral(": ") + msg);
  return -1;
}

QString ToWin1252Text(const QString& text) {
  // The printable characters of 0x80..0x9F; the rest of the code page is Latin-1.
  static const char16_t kHigh[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                   0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    bool ok = (u < 0x80) || (u >= 0xA0 && u <= 0xFF);
    for (size_t i = 0; !ok && i < std::size(kHigh); ++i) ok = kHigh[i] == u;
    out += ok ? c : QChar(u'?');
  }
  return out;
}

namespace {

// Error numbers of the Qt-based document.
enum : int {
  kErrNoPage = 1,
  kErrFont = 2,
  kErrPicture = 3,
  kErrWriter = 4,
  kErrSave = 5,
  kErrState = 6,
  kErrTable = 7,
};

// A4 in points, from its size in millimetres.
constexpr double kA4WidthPt = 210.0 / 25.4 * 72.0;
// About 841.89 points; toDevice subtracts from it to turn the upward y into the painter's downward
// one.
constexpr double kA4HeightPt = 297.0 / 25.4 * 72.0;
// Device pixels per inch of the writer: fine enough that nothing visible is rounded.
constexpr int kResolution = 1200;
constexpr double kPxPerPt = kResolution / 72.0;

class QtPdfDoc;

// Its failures are the document's: each is reported through the document's
// error event before the operation returns, as every other one is.
class QtPdfTable : public PdfTable {
public:
  QtPdfTable(QtPdfDoc* doc, double width, double defRowHeight)
      : mDoc(doc), mWidth(width), mDefRowHeight(defRowHeight) {}

  // Applies to the whole table, so row and column are ignored and it may be called before AddRow,
  // unlike the setters that check the row.
  bool SetFont(int, int, const QString& name, int style, bool, int) override {
    if (name.isEmpty()) return fail(QStringLiteral("Invalid font for the table."));
    mFontName = name;
    mStyle = style;
    return true;
  }
  int AddRow(double height) override {
    // One row is all the writers need.
    if (mHasRow) return fail(QStringLiteral("The table has its row already.")) ? 0 : -1;
    mHasRow = true;
    // A negative height asks for the default given to CreateTable; zero is taken as it stands.
    mRowHeight = height < 0 ? mDefRowHeight : height;
    return 0;
  }
  bool SetFontSize(int row, int, double size) override {
    if (!validRow(row)) return fail(noRow(row));
    if (!(size > 0)) return fail(QStringLiteral("Invalid font size for the table."));
    mFontSize = size;
    return true;
  }
  bool SetCellPadding(int row, int, double left, double top, double right, double bottom) override {
    if (!validRow(row)) return fail(noRow(row));
    mPadL = left, mPadT = top, mPadR = right, mPadB = bottom;
    return true;
  }
  bool SetBackColorValue(int row, int, int, uint32_t color) override {
    if (!validRow(row)) return fail(noRow(row));
    mBack = color;
    return true;
  }
  bool SetTextColorValue(int row, int, int, uint32_t color) override {
    if (!validRow(row)) return fail(noRow(row));
    mFore = color;
    return true;
  }
  bool SetCellText(int row, int, int hAlign, int vAlign, const QString& text) override {
    if (!validRow(row)) return fail(noRow(row));
    mHAlign = hAlign, mVAlign = vAlign, mText = text;
    return true;
  }
  bool DrawTable(double x, double y, double maxHeight) override;

private:
  bool validRow(int row) const { return mHasRow && (row == 0 || row == -1); }
  static QString noRow(int row) { return QStringLiteral("The table has no row %1.").arg(row); }
  // Reports through the document; true when its handler lets the work go on.
  bool fail(const QString& msg);

  // Not owned: the document has to outlive its tables.
  QtPdfDoc* mDoc;
  double mWidth, mDefRowHeight, mRowHeight = 0;
  QString mFontName = QStringLiteral("Helvetica");
  int mStyle = 0;
  double mFontSize = 0.35;
  double mPadL = 0, mPadT = 0, mPadR = 0, mPadB = 0;
  uint32_t mBack = 0xFFFFFF, mFore = 0;
  int mHAlign = 0, mVAlign = 0;
  QString mText;
  bool mHasRow = false;
};

class QtPdfDoc : public PdfDoc {
public:
  ~QtPdfDoc() override {
    if (mPainter.isActive()) mPainter.end();
    if (mFile.isOpen()) mFile.cancelWriting();  // an unfinished document never reaches the target
  }

  // Returns false without reporting, which leaves telling the user to the caller. mClosed is never
  // reset, so an object serves for one document.
  bool CreateNewPDF(const QString& path) override {
    if (mWriter || path.isEmpty()) return false;
    mFile.setFileName(path);
    // QSaveFile writes to a temporary file, so an existing file at path stays untouched until
    // CloseFile commits.
    if (!mFile.open(QIODevice::WriteOnly)) return false;
    mWriter = std::make_unique<QPdfWriter>(&mFile);
    mWriter->setResolution(kResolution);
    mWriter->setPageSize(QPageSize(QPageSize::A4));
    mWriter->setPageOrientation(QPageLayout::Portrait);
    // toDevice counts from the corner of the paper; margins would shift the painter's origin away
    // from it.
    mWriter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    mWriter->setCreator(QStringLiteral("Fennick"));
    return true;
  }

  bool Append() override {
    if (!mWriter || mClosed) return fail(kErrState, QStringLiteral("No open document."));
    // Beginning the painter opens the first page by itself, so newPage is needed only from the
    // second on.
    if (!mPainter.isActive()) {
      if (!mPainter.begin(mWriter.get())) return fail(kErrWriter, QStringLiteral("Can't start the PDF writer."));
    } else if (!mWriter->newPage()) {
      return fail(kErrWriter, QStringLiteral("Can't add a page."));
    }
    mPageOpen = true;
    // A page starts without a scale, so ScaleCoords has to be called again for each one; font and
    // leading carry over.
    mState = State();
    mStack.clear();
    mPath = QPainterPath();
    return true;
  }

  bool EndPage() override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    // Only bars further drawing: Qt finishes the page at the next newPage or when the painter
    // ends.
    mPageOpen = false;
    return true;
  }

  bool CloseFile() override {
    if (!mWriter || mClosed) return fail(kErrState, QStringLiteral("No open document."));
    mClosed = true;
    // A document without pages still gets one (empty) page, as PDF requires.
    if (!mPainter.isActive() && !mPainter.begin(mWriter.get()))
      return fail(kErrWriter, QStringLiteral("Can't start the PDF writer."));
    // The order matters: ending the painter writes the rest of the PDF into mFile, the writer has
    // to let go of the file, and only then may commit replace the target.
    mPainter.end();
    mWriter.reset();
    if (!mFile.commit())
      return fail(kErrSave, QStringLiteral("Can't write the file: ") + mFile.errorString());
    return true;
  }

  double GetPageWidth() override { return kA4WidthPt; }
  double GetPageHeight() override { return kA4HeightPt; }

  bool SaveGraphicState() override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    // Covers scale, stroke colour and line width; font, leading and the path under construction
    // are not part of it.
    mStack.push_back(mState);
    return true;
  }
  bool RestoreGraphicState() override {
    if (!mPageOpen || mStack.empty()) return fail(kErrState, QStringLiteral("No saved graphics state."));
    mState = mStack.back();
    mStack.pop_back();
    return true;
  }
  bool ScaleCoords(double sx, double sy) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    // Scales multiply: after 28.35 for centimetres, another 2 makes one unit 56.7 points.
    mState.ctm = QTransform::fromScale(sx, sy) * mState.ctm;
    return true;
  }
  bool SetStrokeColor(uint32_t color) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    mState.stroke = color;
    return true;
  }

  // Only stores the choice; the QFont is built at each use, because its size depends on the scale
  // in force then. Embedding and code page are ignored here.
  int SetFont(const QString& name, int style, double size, bool, int) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page.")) ? 0 : -1;
    if (name.isEmpty() || !(size > 0)) {
      fail(kErrFont, QStringLiteral("Invalid font: ") + name);
      return -1;
    }
    mFontName = name;
    mFontStyle = style;
    mFontSize = size;
    return 0;
  }

  bool WriteText(double x, double y, const QString& text) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    const QFont font = deviceFont();
    mPainter.setFont(font);
    mPainter.setPen(QColor(Qt::black));
    mPainter.drawText(toDevice(x, y), text);
    return true;
  }

  bool SetLeading(double leading) override {
    mLeading = leading;
    return true;
  }

  // y is the top edge of the text and the height is ignored, so long text simply runs on downward.
  // QTextLayout serves only to find the line breaks; each line is then drawn on a baseline counted
  // here.
  bool WriteFTextEx(double x, double y, double width, double, int align, const QString& text) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    const QFont font = deviceFont();
    const QFontMetricsF fm(font, mWriter.get());
    const double widthPx = width * mState.ctm.m11() * kPxPerPt;
    // With centimetres as units a leading of 0.43 gives 0.43 / 2.54 * 1200, about 203 pixels; zero
    // or less falls back to the font's own spacing.
    const double lineDist = mLeading > 0 ? mLeading * mState.ctm.m22() * kPxPerPt : fm.lineSpacing();
    const QPointF topLeft = toDevice(x, y);
    double baseline = topLeft.y() + fm.ascent();
    mPainter.setFont(font);
    mPainter.setPen(QColor(Qt::black));
    QString norm = text;
    // The pair is replaced first, or each CR LF would count as two line breaks.
    norm.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(u'\r'), QChar(u'\n'));
    for (const QString& para : norm.split(QChar(u'\n'))) {
      if (para.isEmpty()) {
        baseline += lineDist;
        continue;
      }
      QTextLayout layout(para, font, mWriter.get());
      QTextOption opt;
      opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(opt);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, widthPx));
        const QString part = para.mid(line.textStart(), line.textLength());
        double left = topLeft.x();
        if (align == 1) left += (widthPx - line.naturalTextWidth()) / 2;
        mPainter.drawText(QPointF(left, baseline), part.trimmed().isEmpty() ? QString() : part);
        baseline += lineDist;
      }
      layout.endLayout();
    }
    return true;
  }

  // Measures with the font last set by SetFont and answers in the caller's current units; 0 before
  // CreateNewPDF and after CloseFile.
  double GetTextWidth(const QString& text) override {
    if (!mWriter) return 0;
    const QFontMetricsF fm(deviceFont(), mWriter.get());
    return fm.horizontalAdvance(text) / (kPxPerPt * mState.ctm.m11());
  }

  bool SetLineWidth(double width) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    mState.lineWidth = width;
    return true;
  }
  bool MoveTo(double x, double y) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    // Points are mapped at once, so a later ScaleCoords doesn't move them; line width and colour
    // are read only at StrokePath.
    mPath.moveTo(toDevice(x, y));
    return true;
  }
  bool LineTo(double x, double y) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    mPath.lineTo(toDevice(x, y));
    return true;
  }
  bool StrokePath() override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page."));
    QPen pen(color(mState.stroke));
    pen.setWidthF(mState.lineWidth * mState.ctm.m11() * kPxPerPt);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    mPainter.strokePath(mPath, pen);
    mPath = QPainterPath();
    return true;
  }

  int InsertPicture(const QImage& picture, double x, double y, double width, double height) override {
    if (!mPageOpen) return fail(kErrNoPage, QStringLiteral("No open page.")) ? 0 : -1;
    if (picture.isNull() || !(width > 0) || !(height > 0)) {
      fail(kErrPicture, QStringLiteral("Invalid picture."));
      return -1;
    }
    // x and y name the lower left corner, so the upper edge is y + height. The picture is
    // stretched to the given size; keeping its proportions is up to the caller.
    const QRectF r(toDevice(x, y + height), toDevice(x + width, y));
    mPainter.drawImage(r.normalized(), picture);
    return 0;
  }

  std::unique_ptr<PdfTable> CreateTable(int rows, int cols, double width, double defRowHeight) override {
    if (!mPageOpen || rows < 1 || cols != 1 || !(width > 0)) {
      fail(kErrState, QStringLiteral("Can't create the table."));
      return nullptr;
    }
    return std::make_unique<QtPdfTable>(this, width, defRowHeight);
  }

  // For the table: the point (x, y) of the current units on the device.
  QPointF toDevice(double x, double y) const {
    // With centimetre units y = 28.7 is 813.54 points, which leaves 28.35 from the top, or 472
    // pixels: 1 cm below the upper edge.
    const QPointF p = mState.ctm.map(QPointF(x, y));
    return {p.x() * kPxPerPt, (kA4HeightPt - p.y()) * kPxPerPt};
  }
  double unitsToPx(double v) const { return v * mState.ctm.m22() * kPxPerPt; }
  // The size is in current units: 0.7 cm becomes 19.84 points. The lower bound keeps it positive,
  // which Qt demands of a point size.
  QFont fontFor(const QString& name, int style, double size) const {
    QFont f(name);
    f.setStyleHint(QFont::SansSerif);
    f.setWeight((style & kPdfFontBold) == kPdfFontBold ? QFont::Bold : QFont::Normal);
    // The writer's logical resolution is kResolution, so points are true points.
    f.setPointSizeF(std::max(0.01, size * mState.ctm.m22()));
    f.setKerning(false);
    return f;
  }
  static QColor color(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
  QPainter& painter() { return mPainter; }
  QPaintDevice* device() { return mWriter.get(); }
  bool pageOpen() const { return mPageOpen; }
  bool fail(int errNo, const QString& msg) { return Event_Error(errNo, msg, 0) == 0; }

private:
  struct State {
    // Only ever scaled, so m11 and m22 alone convert widths and heights.
    QTransform ctm;  // current units -> points, y up
    uint32_t stroke = 0;
    double lineWidth = 1.0;
  };

  QFont deviceFont() const { return fontFor(mFontName, mFontStyle, mFontSize); }

  // Members are destroyed in reverse order: the painter before the writer, and the writer before
  // the file it writes to. Keep this order.
  QSaveFile mFile;
  std::unique_ptr<QPdfWriter> mWriter;
  QPainter mPainter;
  State mState;
  std::vector<State> mStack;
  QPainterPath mPath;
  QString mFontName = QStringLiteral("Helvetica");
  int mFontStyle = 0;
  double mFontSize = 12;
  double mLeading = 0;
  bool mPageOpen = false;
  bool mClosed = false;
};

bool QtPdfTable::fail(const QString& msg) { return mDoc->fail(kErrTable, msg); }

// y is the top edge and the height limit is ignored. The background goes first, since the text is
// painted over it; text wider than the cell is not clipped.
bool QtPdfTable::DrawTable(double x, double y, double) {
  if (!mHasRow) return fail(QStringLiteral("The table has no row to draw."));
  if (!mDoc->pageOpen()) return fail(QStringLiteral("No open page."));
  QPainter& p = mDoc->painter();
  const QPointF tl = mDoc->toDevice(x, y);
  const QPointF br = mDoc->toDevice(x + mWidth, y - mRowHeight);
  const QRectF box(tl, br);
  p.fillRect(box, QtPdfDoc::color(mBack));
  const QFont font = mDoc->fontFor(mFontName, mStyle, mFontSize);
  const QFontMetricsF fm(font, mDoc->device());
  const QRectF inner = box.adjusted(mDoc->unitsToPx(mPadL), mDoc->unitsToPx(mPadT), -mDoc->unitsToPx(mPadR),
                                    -mDoc->unitsToPx(mPadB));
  double left = inner.left();
  const double textW = fm.horizontalAdvance(mText);
  if (mHAlign == 1) left += (inner.width() - textW) / 2;
  if (mHAlign == 2) left = inner.right() - textW;
  // Capitals centred in the cell, which is how a label reads as centred.
  double baseline = inner.top() + fm.ascent();
  if (mVAlign == 1) baseline = inner.bottom() - fm.descent();
  if (mVAlign == 2) baseline = inner.center().y() + fm.capHeight() / 2;
  p.setFont(font);
  p.setPen(QtPdfDoc::color(mFore));
  p.drawText(QPointF(left, baseline), mText);
  return true;
}

// A static inside the function is built on first use, so SetPdfDocMaker works even while other
// static objects are still being set up.
PdfDocMaker& Maker() {
  static PdfDocMaker maker;
  return maker;
}

}  // namespace

std::unique_ptr<PdfDoc> NewPdfDoc() {
  if (Maker()) return Maker()();
  return std::make_unique<QtPdfDoc>();
}

// An empty maker brings back the Qt document.
void SetPdfDocMaker(PdfDocMaker maker) { Maker() = std::move(maker); }

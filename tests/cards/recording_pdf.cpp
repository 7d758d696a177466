/*
 * Records PDF calls in a log instead of writing a file, so tests can check what was drawn, and
 * where, as plain numbers. Document calls pass through rec(), which stores the operation with the
 * current font and can make a chosen one fail. Lines and tables are put together from state set by
 * earlier calls and logged when they are stroked or drawn. While a RecordPdfs object lives, newly
 * made documents write to its log.
 */
#include "recording_pdf.h"

std::vector<PdfOp> PdfLog::all(const QString& op) const {
  std::vector<PdfOp> out;
  for (const PdfOp& o : ops)
    if (o.op == op) out.push_back(o);
  return out;
}

// Entries before the first Append are dropped, and a page without drawing still gets an empty
// list. For example Append, WriteText, Append gives two pages, the second one empty.
std::vector<std::vector<PdfOp>> PdfLog::byPage() const {
  std::vector<std::vector<PdfOp>> pages;
  for (const PdfOp& o : ops) {
    if (o.op == "Append") pages.emplace_back();
    static const QStringList drawing = {"WriteText", "WriteFTextEx", "InsertPicture", "Line", "Table"};
    if (!pages.empty() && drawing.contains(o.op)) pages.back().push_back(o);
  }
  return pages;
}

// The entry is logged before the failure is decided, so a failed call shows up in the log as well.
bool RecordingPdf::rec(const char* op, std::vector<double> nums, const QString& text) {
  PdfOp o{QString::fromLatin1(op), std::move(nums), text, mFont, {}};
  mLog->ops.push_back(o);
  if (!mLog->failOp.isEmpty() && mLog->failOp == o.op) {
    // failAfter counts the matching calls still allowed to succeed: with 2, the first two pass and
    // the third fails, as do later ones, because the counter then stays at 0.
    if (mLog->failAfter <= 0) {
      Event_Error(7, QStringLiteral("recorded failure of ") + o.op, 0);
      return false;
    }
    --mLog->failAfter;
  }
  return true;
}

bool RecordingPdf::CreateNewPDF(const QString& path) {
  mLog->path = path;
  return rec("CreateNewPDF", {}, path);
}

bool RecordingPdf::Append() {
  ++mLog->pages;
  return rec("Append", {});
}

bool RecordingPdf::CloseFile() {
  mLog->closed = true;
  return rec("CloseFile", {});
}

int RecordingPdf::SetFont(const QString&, int style, double size, bool, int codePage) {
  mSize = size;
  // Updated before rec(), so the SetFont entry itself already carries the new font.
  mFont = QStringLiteral("%1 %2 %3")
              .arg(style == kPdfFontBold ? QStringLiteral("bold") : QStringLiteral("regular"))
              .arg(size)
              .arg(codePage);
  return rec("SetFont", {double(style), size, double(codePage)}) ? 0 : -1;
}

bool RecordingPdf::SetLineWidth(double w) {
  mLineWidth = w;
  return rec("SetLineWidth", {w});
}

bool RecordingPdf::MoveTo(double x, double y) {
  // Starts a new path and forgets the points of the previous one.
  mPath = {x, y};
  return rec("MoveTo", {x, y});
}

bool RecordingPdf::LineTo(double x, double y) {
  mPath.push_back(x);
  mPath.push_back(y);
  return rec("LineTo", {x, y});
}

bool RecordingPdf::StrokePath() {
  if (!rec("StrokePath", {})) return false;
  // One entry per stroked line: x1, y1, x2, y2, width.
  std::vector<double> line = mPath;
  line.push_back(mLineWidth);
  // Pushed directly, not through rec(). MoveTo(1, 2), LineTo(4, 2) and a width of 0.05 give 1, 2,
  // 4, 2, 0.05.
  mLog->ops.push_back({QStringLiteral("Line"), line, {}, {}, {}});
  return true;
}

int RecordingPdf::InsertPicture(const QImage& pic, double x, double y, double w, double h) {
  if (!rec("InsertPicture", {x, y, w, h})) return -1;
  // The last entry is the one rec() has just added; only the pixel size of the image is kept.
  mLog->ops.back().picture = pic.size();
  return 0;
}

namespace {
// Models a table of a single cell: the setters ignore row and column and keep the latest value,
// and nothing reaches the log before DrawTable.
class RecordingTable : public PdfTable {
public:
  RecordingTable(RecordingPdf* doc, double width, double rowHeight)
      : mDoc(doc), mWidth(width), mRowHeight(rowHeight) {}
  bool SetFont(int, int, const QString&, int, bool, int) override { return true; }
  int AddRow(double) override { return 0; }
  bool SetFontSize(int, int, double size) override {
    mSize = size;
    return true;
  }
  bool SetCellPadding(int, int, double l, double t, double r, double b) override {
    mPad = {l, t, r, b};
    return true;
  }
  bool SetBackColorValue(int, int, int, uint32_t c) override {
    mBack = c;
    return true;
  }
  bool SetTextColorValue(int, int, int, uint32_t c) override {
    mFore = c;
    return true;
  }
  bool SetCellText(int, int, int h, int v, const QString& text) override {
    mH = h, mV = v, mText = text;
    return true;
  }
  // Table: x, y (upper-left), width, row height, font size, paddings l t r b, back, fore, hAlign, vAlign.
  bool DrawTable(double x, double y, double) override {
    std::vector<double> n = {x, y, mWidth, mRowHeight, mSize};
    n.insert(n.end(), mPad.begin(), mPad.end());
    // Makes 13 numbers in all, with paddings at index 5 to 8, colours at 9 and 10, alignments at
    // 11 and 12. A double holds any 32-bit colour exactly.
    n.insert(n.end(), {double(mBack), double(mFore), double(mH), double(mV)});
    return mDoc->rec("Table", n, mText);
  }

private:
  // Not owned; the document must outlive its tables.
  RecordingPdf* mDoc;
  double mWidth, mRowHeight, mSize = 0;
  std::vector<double> mPad = {0, 0, 0, 0};
  uint32_t mBack = 0, mFore = 0;
  int mH = 0, mV = 0;
  QString mText;
};
}  // namespace

std::unique_ptr<PdfTable> RecordingPdf::CreateTable(int rows, int cols, double width, double defRowHeight) {
  if (!rec("CreateTable", {double(rows), double(cols), width, defRowHeight})) return nullptr;
  return std::make_unique<RecordingTable>(this, width, defRowHeight);
}

RecordPdfs::RecordPdfs() {
  // The lambda captures this local copy rather than the object itself, and every document it makes
  // gets the same log.
  auto l = log;
  SetPdfDocMaker([l] { return std::make_unique<RecordingPdf>(l); });
}

// Takes the maker away again, so later tests do not record into this log.
RecordPdfs::~RecordPdfs() { SetPdfDocMaker({}); }

/*
 * Draws on one PDF document with lengths in centimetres measured from the top of the page, while
 * the document's own y runs up from the bottom, so the drawing methods pass mPageH - y. The order
 * is OpenDocument, then StartNewPage, drawing and EndCurrPage for a page, then EndPDF.
 * StartNewPage sets both the page height and the centimetre scale that the drawing methods rely
 * on.
 */
#include "cards/pdfprimitives.h"

#include "cards/pdfwords.h"
#include "base/globals.h"
#include "base/seams.h"  // the launcher

#include <QFileInfo>

void TLineDict::add(const QString& key, double x, double y, double fsize) {
  // Adding a name again replaces the whole record, so its content is emptied, but it keeps its
  // place and first spelling.
  if (TLine* t = find(key)) {
    *t = TLine(x, y, fsize);
    return;
  }
  mLines.emplace_back(key, TLine(x, y, fsize));
}

// The pointer aims into mLines; a later add may move the records, so do not keep it across one.
TLine* TLineDict::find(const QString& key) {
  for (auto& [k, t] : mLines)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

const TLine* TLineDict::find(const QString& key) const {
  return const_cast<TLineDict*>(this)->find(key);
}

const TLine& TLineDict::at(const QString& key) const {
  // An unknown key yields this shared record of zeros with empty content.
  static const TLine kNone(0, 0, 0);
  const TLine* t = find(key);
  return t ? *t : kNone;
}

QStringList TLineDict::keys() const {
  QStringList out;
  for (const auto& [k, t] : mLines) out << k;
  return out;
}

PdfPrimitives::~PdfPrimitives() = default;

bool PdfPrimitives::OpenDocument(const QString& file) {
  mPdfFI = file;
  mPdf = NewPdfDoc();
  mPdf->SetErrorSink(mErrorSink);
  if (mPdf->CreateNewPDF(file)) return true;
  ReportError(PdfWords::ERR_PDF_PROCESSING() + DEOL() + QStringLiteral("(Can't open file: ") +
              QFileInfo(file).fileName() + QStringLiteral(")"));
  return false;
}

bool PdfPrimitives::SelectFont(double size, bool bold, int codePage) {
  return mPdf->SetFont(QStringLiteral("Helvetica"), bold ? kPdfFontBold : 0, size, true, codePage) >= 0;
}

bool PdfPrimitives::DrawString(const QString& text, double x, double y, double size, bool bold) {
  if (text.isEmpty()) return true;
  const QString cp1252 = ToWin1252Text(text);
  if (!SelectFont(size, bold, kPdfCodePage1252)) return false;
  // On a page 29.7 high, y = 2 is passed as 27.7.
  return mPdf->WriteText(x, mPageH - y, cp1252);
}

bool PdfPrimitives::DrawAlignedString(const QString& text, double x, double y, double width, double size,
                                      double leading, bool bold, int align) {
  if (text.isEmpty()) return true;
  if (!mPdf->SetLeading(leading)) return false;
  if (!SelectFont(size, bold, kPdfCodePageUnicode)) return false;
  if (!mPdf->WriteFTextEx(x, mPageH - y, width, -1, align, text)) return false;
  // Leading is document state, so it goes back to 0 for the next text.
  return mPdf->SetLeading(0);
}

bool PdfPrimitives::StartNewPage() {
  if (!mPdf->Append()) return false;
  // Saved before the scaling, so that EndCurrPage can restore the unscaled state.
  if (!mPdf->SaveGraphicState()) return false;
  mPageW = mPdf->GetPageWidth() / kPtPerCm;
  mPageH = mPdf->GetPageHeight() / kPtPerCm;
  if (!mPdf->ScaleCoords(kPtPerCm, kPtPerCm)) return false;
  if (!mPdf->SetStrokeColor(0)) return false;
  ++mPageCount;
  return true;
}

bool PdfPrimitives::EndCurrPage() {
  if (!mPdf->RestoreGraphicState()) return false;
  return mPdf->EndPage();
}

bool PdfPrimitives::DrawLine(double x1, double y1, double x2, double y2, double width) {
  return mPdf->SetStrokeColor(0) && mPdf->SetLineWidth(width) && mPdf->MoveTo(x1, mPageH - y1) &&
         mPdf->LineTo(x2, mPageH - y2) && mPdf->StrokePath();
}

bool PdfPrimitives::EndPDF() {
  const bool ok = mPdf->CloseFile();
  // No message names a viewer that would not start: the PDF is written all the same.
  if (ok) Seams::launcher().openFile(QFileInfo(mPdfFI).absoluteFilePath());
  return ok;
}

void PdfPrimitives::SetContent(const QString& key, const QString& text) {
  if (!mDesc) return;
  if (TLine* t = mDesc->find(key)) t->content = text;
}

QString ReplaceFirstPlaceholder(const QString& text, const QString& value) {
  // "Page %s of %s" with "3" becomes "Page 3 of %s"; a second call fills the next one.
  const int at = int(text.indexOf(QStringLiteral("%s"), 0, Qt::CaseInsensitive));
  if (at < 0) return text;
  QString out = text;
  out.replace(at, 2, value);
  return out;
}

/*
 * Lays out one password card per A4 page and draws it, measured in centimetres. BeginPDF sets the
 * margins and then has DefaultTLines build mDesc, the shared table of positions, sizes and texts;
 * CreatePage reads that table and draws from it. SetLogo and DrawLogo work as a pair over mLogo
 * and mLogoDpi, so loading has to come first. A drawing step that fails answers false, and
 * CreatePage then stops at once.
 */
#include "cards/pdfa4hdl.h"
#include "base/prefkeys.h"

#include "cards/pdfwords.h"
#include "base/caughtcause.h"
#include "imaging/imageprocessing.h"
#include "base/globals.h"
#include "base/utilfuncs.h"

#include <Magick++.h>

#include <QFileInfo>
#include <QImageReader>

namespace {

// The horizontal resolution (pixels per inch) the picture file records; 0 when
// it records none (a JPEG with only an aspect ratio, a PNG without pHYs).
double RecordedDpi(const QString& path) {
  ImageProcessing::InitializeOnce();
  try {
    Magick::Image img;
    img.ping(path.toStdString());
    const double x = img.xResolution();
    switch (img.resolutionUnits()) {
      case MagickLib::PixelsPerInchResolution: return x;
      case MagickLib::PixelsPerCentimeterResolution: return x * 2.54;
      default: return 0;
    }
  } catch (...) {
    // Sized as a picture that records no resolution.
    Log(QStringLiteral("The logo's resolution could not be read: ") + CaughtCause());
    return 0;
  }
}

}  // namespace

bool PdfA4Hdl::BeginPDF(const QString& file) {
  if (!PdfHdlBase::BeginPDF(file)) return false;
  mPageBorder = 1.0;
  mPageLeftBorder = 5.0;
  mPWPageLeftBorder = 2.0;
  mLeading = 0.43;
  DefaultTLines();
  return true;
}

// Positions depend on mPrintOnlyCodes as it stands now, so a later change of the mode moves
// nothing until this runs again. The texts of eventname, password, code and gallery are not set
// here and have to be filled in for the single card.
void PdfA4Hdl::DefaultTLines() {
  mDesc = std::make_shared<TLineDict>();
  TLineDict& d = *mDesc;
  d.add(PrefKey::kPrintAdr, 0, 1.15, 0.325);
  d.add(PrefKey::kPrintLogo, 0, 6.15, 5.0);
  d.add(QStringLiteral("title"), 0, 5.4, 0.7);
  d.add(QStringLiteral("eventname"), 0, 7.3, 0.65);
  d.add(QStringLiteral("name"), 0, 8.265, 0.65);
  d.add(QStringLiteral("password_label"), 0, mPrintOnlyCodes ? 15.35 : 9.33, 0.5);
  // With only codes the password stands beside its label, 5.0 + 4.5 = 9.5 cm from the left edge;
  // otherwise it stands below it, at 9.95 against 9.33 cm.
  d.add(QStringLiteral("password"), mPrintOnlyCodes ? 4.5 : 0, mPrintOnlyCodes ? 15.35 : 9.95, 0.5);
  d.add(PrefKey::kPrintWelcome, 0, 10.3, 0.325);
  d.add(QStringLiteral("code"), 0, 28.0, 12.5);
  d.add(QStringLiteral("gallery"), 0, 28.7, 0.4);
  d.add(QStringLiteral("overview_headline"), 0, 2.5, 0.75);
  d.add(QStringLiteral("overview_line"), 0, 1.0, 0.5);

  SetContent(PrefKey::kPrintAdr, SysPref(PrefKey::kPrintAdr));
  SetContent(PrefKey::kPrintLogo, SysPref(PrefKey::kPrintLogo));
  SetContent(PrefKey::kPrintWelcome, SysPref(PrefKey::kPrintWelcome));
  const QString heading = SysPref(PrefKey::kPrintHeading);
  SetContent(QStringLiteral("title"), heading.isEmpty() ? PdfWords::CARD_TITLE() : heading);
  SetContent(QStringLiteral("name"), PdfWords::LABEL_NAME());
  SetContent(QStringLiteral("password_label"), PdfWords::LABEL_PASSWORD());
}

bool PdfA4Hdl::CreatePage(bool) {
  const TLineDict& d = *mDesc;
  const double L = mPageLeftBorder;
  const double B = mPageBorder;
  const auto& adr = d.at(PrefKey::kPrintAdr);
  const auto& title = d.at(QStringLiteral("title"));
  const auto& event = d.at(QStringLiteral("eventname"));
  const auto& name = d.at(QStringLiteral("name"));
  const auto& code = d.at(QStringLiteral("code"));
  const auto& pwLabel = d.at(QStringLiteral("password_label"));
  const auto& pw = d.at(QStringLiteral("password"));
  const auto& welcome = d.at(PrefKey::kPrintWelcome);
  const auto& gallery = d.at(QStringLiteral("gallery"));

  if (!StartNewPage()) return false;
  if (!mPrintOnlyCodes) {
    if (!DrawStringBox(adr.content, B, adr.y, 10.0, adr.fsize, mLeading, true)) return false;
    if (!SetLogo(d.at(PrefKey::kPrintLogo).content)) return false;
    if (!DrawLogo()) return false;
    if (!title.content.isEmpty() &&
        !DrawInvertedString(title.content, title.x + L, mPageH - title.y, title.fsize, true))
      return false;
    if (!DrawString(event.content, event.x + L, event.y, event.fsize, true)) return false;
    if (!DrawString(name.content, name.x + L, name.y, name.fsize, false)) return false;
    if (!DrawLine(L + 3.0, name.y, L + 9.5, name.y, 0.02)) return false;
  }
  // Shifted left by one module of a 21-module symbol with its one-module
  // border, so that the symbol itself begins on the text column.
  if (!DrawQrCode(code.content, L - code.fsize / 23, code.y, code.fsize)) return false;
  if (!DrawString(pwLabel.content, pwLabel.x + L, pwLabel.y, pwLabel.fsize, true)) return false;
  const QString password = pw.content.isEmpty() ? PdfWords::FOR_GROUP_IMAGES() : pw.content;
  if (!DrawString(password, pw.x + L, pw.y, pw.fsize, false)) return false;
  if (!mPrintOnlyCodes) {
    const QString text = ReplaceFirstPlaceholder(welcome.content, SysPref(PrefKey::kGalvoraUrl));
    // The width is 12.5 - 12.5 / 23, about 11.96 cm: the box begins at the text column and the
    // code one module further left, so both end at the same right edge.
    if (!DrawStringBox(text, welcome.x + L, welcome.y, code.fsize - code.fsize / 23, welcome.fsize, mLeading,
                       true))
      return false;
  }
  // Without this check an empty gallery would still print the bare label.
  if (!gallery.content.isEmpty() &&
      !DrawString(PdfWords::GALLERY() + QStringLiteral(" ") + gallery.content, gallery.x + L, gallery.y,
                  gallery.fsize, false))
    return false;
  return EndCurrPage();
}

// Clears the previous logo before anything can fail, so DrawLogo never meets a stale picture. An
// empty path means a card without a logo and succeeds; a path that names no file, or no readable
// picture, is reported and fails.
bool PdfA4Hdl::SetLogo(const QString& path) {
  mLogo = QImage();
  mLogoDpi = 0;
  if (path.isEmpty()) return true;
  const QString file = MyGetFolderItem(path, QStringLiteral("PathTypeNative"));
  if (file.isEmpty() || !QFileInfo::exists(file)) {
    ReportError(PdfWords::ERR_LOADING_LOGO() + DEOL() + QStringLiteral("(nil or non existant ") + path +
                QStringLiteral(")"));
    return false;
  }
  QImageReader reader(file);
  // Applies the orientation stored in the picture, so width and height in DrawLogo are those of
  // the upright image.
  reader.setAutoTransform(true);
  mLogo = reader.read();
  if (mLogo.isNull()) {
    ReportError(PdfWords::ERR_LOADING_LOGO() + DEOL() + QStringLiteral("(can't open image ") + path +
                QStringLiteral(")"));
    return false;
  }
  mLogoDpi = RecordedDpi(file);
  return true;
}

bool PdfA4Hdl::DrawLogo() {
  if (mLogo.isNull()) return true;
  // Without a recorded resolution one pixel counts as one point. At 300 dpi d is 118.11 pixels per
  // centimetre, so a logo 1200 pixels wide comes to 10.16 cm.
  const double d = mLogoDpi > 0 ? mLogoDpi / 2.54 : kPtPerCm;
  double w = mLogo.width() / d;
  double h = mLogo.height() / d;
  const TLine& box = mDesc->at(PrefKey::kPrintLogo);
  const double s = box.fsize;
  // Only shrinks, never enlarges, and keeps the proportions: a width of 10.16 cm in the 5 cm box
  // gives m = 2.032 and a final width of 5 cm.
  const double m = std::max(w / s, h / s);
  if (m > 1) {
    w /= m;
    h /= m;
  }
  const double x = mPageW - mPageBorder - w;
  // InsertPicture takes the lower left corner with y upward. The top edge ends up 6.15 - 5.0 =
  // 1.15 cm below the paper's edge whatever the height, level with the y of the address block.
  const double y = mPageH - (box.y - box.fsize + h);
  return mPdf->InsertPicture(mLogo, x, y, w, h) >= 0;
}

bool PdfA4Hdl::DrawInvertedString(const QString& s, double x, double y, double size, bool bold) {
  const int style = bold ? kPdfFontBold : 0;
  const QString font = QStringLiteral("Helvetica");
  // GetTextWidth measures with the document's font, not the table's, so the font is set here as
  // well as on the table.
  if (mPdf->SetFont(font, style, size, true, kPdfCodePageUnicode) < 0) return false;
  const double width = mPdf->GetTextWidth(s) + 0.18 + 0.18;
  std::unique_ptr<PdfTable> table = mPdf->CreateTable(1, 1, width, 1.25 * size);
  if (!table) return false;
  if (!table->SetFont(-1, -1, font, style, true, kPdfCodePageUnicode)) return false;
  const int row = table->AddRow(-1.0);
  if (row < 0) return false;
  if (!table->SetFontSize(row, 0, size)) return false;
  if (!table->SetCellPadding(row, 0, 0.18, 0.13, 0.18, 0.15)) return false;
  if (!table->SetBackColorValue(row, 0, 0, PdfDoc::RGB(0, 0, 0))) return false;
  if (!table->SetTextColorValue(row, 0, 0, PdfDoc::RGB(255, 255, 255))) return false;
  // Left aligned and vertically centred; the cell was made exactly as wide as the text plus its
  // two paddings of 0.18.
  if (!table->SetCellText(row, 0, 0, 2, s)) return false;
  return table->DrawTable(x, y + 0.13 + 0.13, 0);
}

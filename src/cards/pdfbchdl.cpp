/*
 * Places business cards in a grid on A4 pages. BeginPDF fixes the card measures before
 * DefaultTLines derives the offsets of the card's items from them, relative to its upper left
 * corner. CreatePage turns the running mBcCounter into a position on the page and passes it to
 * DrawBc and, if wanted, to FrameBc. A page is ended only when the next card needs a new one, so
 * the last page is still open after the last card.
 */
#include "cards/pdfbchdl.h"
#include "base/prefkeys.h"

#include "cards/pdfwords.h"
#include "base/globals.h"

bool PdfBcHdl::BeginPDF(const QString& file) {
  if (!PdfHdlBase::BeginPDF(file)) return false;
  mBcWidth = 8.5;
  mBcHeight = 5.5;
  mBcBorder = 0.3;
  mBcLHfactor = 1.2;
  mPWPageLeftBorder = 2.0;
  mBcCounter = 0;
  DefaultTLines();
  return true;
}

void PdfBcHdl::DefaultTLines() {
  constexpr double kSmall = 0.3, kMid = 0.35, kLarge = 0.4, kCode = 3.8;
  // Gives column = 4.1 and line = 0.36; the password label then stands at 2.0 + 5 * 0.36 = 3.8 cm
  // and the password at 4.25 cm.
  const double column = mBcBorder + kCode;
  const double line = kSmall * mBcLHfactor;
  mDesc = std::make_shared<TLineDict>();
  TLineDict& d = *mDesc;
  d.add(QStringLiteral("code"), mBcBorder - kCode / 23, mBcHeight - kCode / 23, kCode);
  d.add(QStringLiteral("eventname"), mBcBorder, mBcBorder + kMid, kMid);
  d.add(PrefKey::kPrintBcWelcome, mBcBorder, mBcBorder + kMid * mBcLHfactor - 0.07, kSmall);
  d.add(PrefKey::kPrintBcShop, column, 2.0 + line, kSmall);
  d.add(QStringLiteral("password_label"), column, 2.0 + 5 * line, kSmall);
  d.add(QStringLiteral("password"), column, 2.0 + 5 * line + 0.05 + kLarge, kLarge);
  d.add(QStringLiteral("gallery"), column, 2.0 + 7 * line + 0.17 + kLarge, kSmall);
  d.add(QStringLiteral("overview_headline"), 0, 2.5, 0.75);
  d.add(QStringLiteral("overview_line"), 0, 1.0, 0.5);

  SetContent(PrefKey::kPrintBcWelcome, SysPref(PrefKey::kPrintBcWelcome));
  SetContent(PrefKey::kPrintBcShop, SysPref(PrefKey::kPrintBcShop));
  SetContent(QStringLiteral("password_label"), PdfWords::LABEL_PASSWORD());
}

bool PdfBcHdl::CreatePage(bool withFrames) {
  // Counts the cards since BeginPDF, over all pages. Card n = 13 has place 3: page two, right
  // column (x = 11.0), second row (y = 1.0 + 5.5 * 1 = 6.5), since place / 2 drops the remainder.
  const int32_t n = mBcCounter;
  const int32_t place = n % 10;
  if (place == 0) {
    if (n > 0 && !EndCurrPage()) return false;
    if (!StartNewPage()) return false;
  }
  const double x = n % 2 == 0 ? 1.5 : 11.0;
  const double y = 1.0 + 5.5 * (place / 2);
  if (!DrawBc(x, y)) return false;
  if (withFrames && !FrameBc(x, y)) return false;
  // Raised only when the card is complete, so after a failure the counter still names the same
  // place.
  mBcCounter = n + 1;
  return true;
}

bool PdfBcHdl::DrawBc(double x, double y) {
  const TLineDict& d = *mDesc;
  const TLine& code = d.at(QStringLiteral("code"));
  if (!DrawQrCode(code.content, x + code.x, y + code.y, code.fsize)) return false;
  if (!mPrintOnlyCodes) {
    const TLine& event = d.at(QStringLiteral("eventname"));
    if (!DrawString(event.content, x + event.x, y + event.y, event.fsize, true)) return false;
    const TLine& welcome = d.at(PrefKey::kPrintBcWelcome);
    if (!DrawStringBox(welcome.content, x + welcome.x, y + welcome.y, mBcWidth - 2 * mBcBorder, welcome.fsize,
                       welcome.fsize * mBcLHfactor, false))
      return false;
    const TLine& shop = d.at(PrefKey::kPrintBcShop);
    const QString shopText = ReplaceFirstPlaceholder(shop.content, SysPref(PrefKey::kGalvoraUrl));
    // The width runs from the column to the right border: 8.5 - 0.3 - 4.1 = 4.1 cm.
    if (!DrawStringBox(shopText, x + shop.x, y + shop.y, mBcWidth - mBcBorder - shop.x, shop.fsize,
                       shop.fsize * mBcLHfactor, false))
      return false;
  }
  const TLine& label = d.at(QStringLiteral("password_label"));
  if (!DrawString(label.content, x + label.x, y + label.y, label.fsize, false)) return false;
  const TLine& pw = d.at(QStringLiteral("password"));
  const QString password = pw.content.isEmpty() ? PdfWords::FOR_GROUPS() : pw.content;
  if (!DrawString(password, x + pw.x, y + pw.y, pw.fsize, true)) return false;
  const TLine& gallery = d.at(QStringLiteral("gallery"));
  return DrawString(gallery.content, x + gallery.x, y + gallery.y, gallery.fsize, false);
}

// Rows lie 5.5 cm apart, exactly the card height, so the frames of cards above each other share an
// edge.
bool PdfBcHdl::FrameBc(double x, double y) {
  const double r = x + mBcWidth, b = y + mBcHeight;
  return DrawLine(x, y, r, y, 0.01) && DrawLine(r, y, r, b, 0.01) && DrawLine(x, b, r, b, 0.01) &&
         DrawLine(x, y, x, b, 0.01);
}

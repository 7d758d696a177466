/*
 * Writes a customer's pages in a fixed order: CreateCustIntro begins the page and draws the
 * heading, ResetGalStart places the row position mGalY, CreateGalLine advances it row by row, and
 * CreateFooterLine closes the page. When a row would run into the footer, CreateGalLine has
 * ResetGalStart change pages in the middle of the list. Texts pass through the entries of mDesc,
 * which BeginPDF lays out first. A step that fails ends the run before EndPDF.
 */
#include "cards/pdfoverview.h"

#include "cards/pdfwords.h"
#include "base/globals.h"
#include "base/utilfuncs.h"

#include <QStandardPaths>

void PdfOverview::SetRecords(std::vector<CustRecPtr> custRecs, std::vector<GalRecPtr> galRecs) {
  mCustRecs = std::move(custRecs);
  mGalRecs = std::move(galRecs);
}

void PdfOverview::CreateAll() {
  const QString file = GetSaveFI(QStringLiteral("CnG-Overview.pdf"));
  if (file.isEmpty()) return;
  if (!BeginPDF(file)) return;
  for (const CustRecPtr& cust : mCustRecs) {
    if (!cust) continue;
    if (!CreateCustIntro(cust) || !ResetGalStart(true, cust)) return;
    // Rows keep the order of mGalRecs; a customer without galleries still gets a page with heading
    // and footer.
    for (const GalRecPtr& gal : mGalRecs)
      if (gal && gal->cust_id == cust->id && !CreateGalLine(cust, gal)) return;
    if (!CreateFooterLine(cust) || !EndCurrPage()) return;
  }
  EndPDF();
}

QString PdfOverview::GetSaveFI(const QString& name) {
  return ChooseFile(OutsideHotfolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)), name);
}

bool PdfOverview::BeginPDF(const QString& file) {
  if (!OpenDocument(file)) return false;
  // Reset once per run, so the page numbers run on across customers.
  mPageCount = 0;
  // The borders come before the layout, because the entries below are computed from them.
  mPageBorder = 1;
  mPageLeftBorder = 4.2;
  mLeadingFactor = 1.2;
  mTopFirstGalleries = 7;
  mTopGalleries = 2;
  mGalLineDist = 1;
  mBoxW = 6.7;
  mDesc = std::make_shared<TLineDict>();
  TLineDict& d = *mDesc;
  d.add(QStringLiteral("application"), 0, 2.5, 0.5);
  d.add(QStringLiteral("eventname"), 0, 3.5, 0.5);
  d.add(QStringLiteral("custno"), 0, 4.5, 0.325);
  d.add(QStringLiteral("password"), 0, 4.9, 0.325);
  // x, y and size of an entry; y is 0 for the gallery and code because their rows take it from
  // mGalY.
  d.add(QStringLiteral("gallery"), mPageLeftBorder, 0, 0.325);
  d.add(QStringLiteral("code"), mPageLeftBorder + 1.7, 0, 0.325);
  // This entry is read differently: 0.7 is the height of the box and 0.02 the width of its lines.
  d.add(QStringLiteral("box"), mPageLeftBorder + 5.8, 0.7, 0.02);
  d.add(QStringLiteral("footer"), 0, 28, 0.325);
  d.add(QStringLiteral("page"), 21 - mPageBorder - 1, 28.3, 0.325);
  return true;
}

bool PdfOverview::CreateCustIntro(const CustRecPtr& cust) {
  QString application;
  // The heading uses the first non-empty application text among the customer's galleries and stays
  // empty if there is none.
  for (const GalRecPtr& gal : mGalRecs) {
    if (gal && gal->cust_id == cust->id && !gal->application.isEmpty()) {
      application = gal->application;
      break;
    }
  }
  SetContent(QStringLiteral("application"), application);
  SetContent(QStringLiteral("eventname"), cust->eventname);
  SetContent(QStringLiteral("password"), PdfWords::LABEL_CUST_PASS() + QStringLiteral(" ") + cust->password);
  SetContent(QStringLiteral("custno"), PdfWords::LABEL_CUST_NO() + QStringLiteral(" ") + QString::number(cust->no));
  if (!StartNewPage()) return false;
  const struct {
    const char* key;
    bool bold;
  } lines[] = {{"application", true}, {"eventname", true}, {"password", false}, {"custno", false}};
  for (const auto& l : lines) {
    const TLine& t = mDesc->at(QString::fromLatin1(l.key));
    if (!DrawAlignedString(t.content, mPageBorder, t.y, mPageW - 2 * mPageBorder, t.fsize, t.fsize * mLeadingFactor,
                           l.bold, 1))
      return false;
  }
  return true;
}

bool PdfOverview::CreateFooterLine(const CustRecPtr& cust) {
  if (!cust) return false;
  SetContent(QStringLiteral("footer"), cust->eventname + QStringLiteral(", ") + PdfWords::LABEL_CUST_NO() +
                                           QStringLiteral(" ") + QString::number(cust->no));
  SetContent(QStringLiteral("page"), QString::number(mPageCount));
  const TLine& page = mDesc->at(QStringLiteral("page"));
  const TLine& footer = mDesc->at(QStringLiteral("footer"));
  if (!DrawString(page.content, page.x, page.y, page.fsize, false)) return false;
  // The box ends where the page number starts, so the two share the bottom of the page: with
  // page.x 19 and a border of 1 it is 18 wide.
  return DrawAlignedString(footer.content, mPageBorder, footer.y, page.x - mPageBorder, footer.fsize,
                           footer.fsize * mLeadingFactor, false, 1);
}

bool PdfOverview::ResetGalStart(bool first, const CustRecPtr& cust) {
  if (first) {
    // Set one row distance too high, because CreateGalLine advances before it draws: 7 - 1 = 6
    // puts the first row at 7.
    mGalY = mTopFirstGalleries - mGalLineDist;
    return true;
  }
  // The footer has to be drawn before the page ends, and it takes its number from mPageCount
  // before the next page begins.
  if (!CreateFooterLine(cust) || !EndCurrPage() || !StartNewPage()) return false;
  mGalY = mTopGalleries - mGalLineDist;
  return true;
}

bool PdfOverview::CreateGalLine(const CustRecPtr& cust, const GalRecPtr& gal) {
  SetContent(QStringLiteral("gallery"), QStringLiteral("g") + QString::number(gal->no));
  SetContent(QStringLiteral("code"), gal->password);
  mGalY += mGalLineDist;
  const TLine& footer = mDesc->at(QStringLiteral("footer"));
  // The limit is 28 - 0.325 * 1.2 = 27.61. Rows at 7 to 27 fit, 21 on a customer's first page; the
  // next, at 28, moves to a new page, where rows start at 2.
  if (footer.y - footer.fsize * mLeadingFactor < mGalY) {
    if (!ResetGalStart(false, cust)) return false;
    // ResetGalStart again leaves mGalY one row too high. The gallery and code contents set above
    // survive the change, since the footer writes other entries.
    mGalY += mGalLineDist;
  }
  const TLine& galLine = mDesc->at(QStringLiteral("gallery"));
  const TLine& code = mDesc->at(QStringLiteral("code"));
  if (!DrawString(galLine.content, galLine.x, mGalY, galLine.fsize, false)) return false;
  if (!DrawString(code.content, code.x, mGalY, code.fsize, false)) return false;
  const TLine& box = mDesc->at(QStringLiteral("box"));
  // y grows downwards here, so b is the lower edge, 0.2 below the row's text position. For a row
  // at 7 the box spans 6.5 to 7.2, and the next one starts at 7.5.
  const double b = mGalY + 0.2, top = b - box.y, left = box.x, right = left + mBoxW;
  return DrawLine(left, b, right, b, box.fsize) && DrawLine(right, b, right, top, box.fsize) &&
         DrawLine(right, top, left, top, box.fsize) && DrawLine(left, top, left, b, box.fsize);
}

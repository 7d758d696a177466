/*
 * Takes a card run from the choice of the file to the end of the document. CreateAll picks one of
 * two sources, the server's records or fresh codes, and both loops work alike: they fill named
 * entries of mDesc through SetContent, then call the virtual CreatePage, so the contents must be
 * set anew before each card. A failure travels upwards as false and stops the run before EndPDF.
 * The QR-code maker is set up by BeginPDF, and DrawQrCode depends on it.
 */
#include "cards/pdfhdlbase.h"
#include "base/prefkeys.h"

#include "cards/pdfwords.h"
#include "imaging/imageprocessing.h"
#include "base/appservices.h"
#include "base/globals.h"
#include "base/natsorter.h"
#include "base/seams.h"  // the clock
#include "base/utilfuncs.h"
#include "server/passwordgen.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>

PdfHdlBase::PdfHdlBase() = default;
PdfHdlBase::~PdfHdlBase() = default;

void PdfHdlBase::SetRecords(std::vector<CustRecPtr> custRecs, std::vector<GalRecPtr> galRecs) {
  mCustRecs = std::move(custRecs);
  mGalRecs = std::move(galRecs);
}

// Call this after BeginPDF, which puts its own ImageProcessing into mIProc and would drop a maker
// set earlier. DrawQrCode calls the maker directly, so it must not be null once a non-empty text
// is drawn.
void PdfHdlBase::SetQrMaker(std::unique_ptr<ImageProcessing> maker) { mIProc = std::move(maker); }

bool PdfHdlBase::DrawStringBox(const QString& text, double x, double y, double width, double size,
                               double leading, bool bold) {
  return DrawAlignedString(text, x, y, width, size, leading, bold, 0);
}

bool PdfHdlBase::BeginPDF(const QString& file) {
  if (!OpenDocument(file)) return false;
  mIProc = std::make_unique<ImageProcessing>();
  mPageCount = 0;
  return true;
}

// An empty text counts as success with nothing drawn, so a card without a code does not stop the
// run.
bool PdfHdlBase::DrawQrCode(const QString& text, double x, double y, double size) {
  if (text.isEmpty()) return true;
  const QImage pic = mIProc->GenQRImage(text);
  if (pic.isNull()) {
    ReportError(PdfWords::ERR_CREATING_QR() + DEOL() + QStringLiteral("(") + mIProc->ErrorMsg() +
                QStringLiteral(", ") + text + QStringLiteral(")"));
    return false;
  }
  const double w = pic.width() / kPtPerCm;
  const double h = pic.height() / kPtPerCm;
  // Dividing both sides by the larger ratio keeps the proportions and brings the longer side to
  // exactly size. A picture of 290 by 290 pixels with size 2 gives w = 10.23 and f = 5.12, so it
  // is drawn 2 wide.
  const double f = std::max(w / size, h / size);
  // y is counted down from the page's upper edge here, while InsertPicture wants it counted up
  // from the lower one.
  return mPdf->InsertPicture(pic, x, mPageH - y, w / f, h / f) >= 0;
}

void PdfHdlBase::DefaultTLines() { mDesc = std::make_shared<TLineDict>(); }

QString PdfHdlBase::GetSaveFI(const QString& storedPath, const QString& suggestedName) {
  return ChooseFile(SaveStartFolder(storedPath), suggestedName);
}

QString PdfHdlBase::SaveStartFolder(const QString& storedPath) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  QString start;
  if (!storedPath.isEmpty()) {
    start = MyGetFolderItem(storedPath, QStringLiteral("PathTypeNative"));
    // A stored PDF that has since been deleted still leads to its folder; the desktop is the
    // fallback when that folder is gone too.
    if (!start.isEmpty() && !QFileInfo::exists(start)) start = QFileInfo(start).absolutePath();
    if (start.isEmpty() || !QFileInfo::exists(start)) start = desktop;
  } else {
    start = desktop;
  }
  // The stored item is normally the last PDF itself: the dialog opens in its folder.
  if (QFileInfo(start).isFile()) start = QFileInfo(start).absolutePath();
  return OutsideHotfolder(start);
}

QString PdfHdlBase::NextCode() {
  PasswordGen* gen = TheApp::CodeGenerator();
  return gen ? gen->Gen(-1) : QString();
}

void PdfHdlBase::CreateAll(int32_t count, bool withFrames, bool onlyCodes) {
  const bool withGalvora = TheApp::ServerConfigured();
  if (withGalvora && mGalRecs.empty()) return;
  if (!withGalvora && count <= 0) return;

  const QString file = GetSaveFI(SysPref(PrefKey::kMruOutPath), QStringLiteral("QR-Codes.pdf"));
  if (file.isEmpty()) return;
  // Remembered before anything is drawn, so the next run starts from this choice even if this one
  // fails.
  SetMruPath(PrefKey::kMruOutPath, file);

  mPrintOnlyCodes = onlyCodes;
  if (!BeginPDF(file)) return;
  const bool drawn = withGalvora ? CreateServerCards(withFrames) : CreateGeneratedCards(count, withFrames);
  if (!drawn) return;
  if (LeavesLastPageOpen() && !EndCurrPage()) return;
  EndPDF();
}

bool PdfHdlBase::CreateServerCards(bool withFrames) {
  for (const CustRecPtr& cust : mCustRecs) {
    if (!cust) continue;
    // The group galleries first (the customer's password is their code), then
    // the galleries with passwords of their own.
    for (const bool group : {true, false}) {
      for (const GalRecPtr& gal : mGalRecs) {
        // The first pass takes galleries without a password, the second those with one, so no
        // gallery is written twice for a customer. A gallery whose cust_id matches no customer
        // gets no card.
        if (!gal || gal->cust_id != cust->id || gal->password.isEmpty() != group) continue;
        SetContent(QStringLiteral("password"), gal->password);
        SetContent(QStringLiteral("code"), group ? cust->password : gal->password);
        SetContent(QStringLiteral("eventname"), cust->eventname);
        SetContent(QStringLiteral("gallery"), QStringLiteral("g") + QString::number(gal->no));
        if (!CreatePage(withFrames)) return false;
      }
    }
  }
  return true;
}

bool PdfHdlBase::CreateGeneratedCards(int32_t count, bool withFrames) {
  QStringList codes;
  codes.reserve(count);
  for (int32_t i = 0; i < count; ++i) codes << NextCode();
  // Kept now rather than at quit: after a crash and a clock set back, the
  // next run must not print these codes again.
  if (PasswordGen* gen = TheApp::CodeGenerator()) gen->StoreOffset();
  natsorter sorter;
  // Sorted before the list is printed, so the list and the cards that follow share one order.
  sorter.sort(codes);
  if (!CreatePWPage(codes)) return false;
  for (const QString& code : codes) {
    SetContent(QStringLiteral("password"), code);
    SetContent(QStringLiteral("code"), code);
    SetContent(QStringLiteral("eventname"), SysPref(PrefKey::kPrintEvent));
    SetContent(QStringLiteral("gallery"), QString());
    if (!CreatePage(withFrames)) return false;
  }
  return true;
}

// The base draws nothing and reports success; the card itself comes from an override.
bool PdfHdlBase::CreatePage(bool) { return true; }

bool PdfHdlBase::CreatePWPage(const QStringList& codes) {
  if (!StartNewPage()) return false;
  const TLine& hl = mDesc->at(QStringLiteral("overview_headline"));
  const TLine& ln = mDesc->at(QStringLiteral("overview_line"));
  const double top = mPageH - hl.y - hl.fsize - 0.5;
  // ln.y serves as the distance between lines, not as a position. The + 1 counts the line at top
  // itself: with top 26, mPageBorder 1 and ln.y 0.5, 25 / 0.5 + 1 gives 51 lines.
  const int linesPerPage = std::max(1, int(std::floor((top - mPageBorder) / ln.y + 1)));
  const int n = int(codes.size());
  // Rounds up: at 51 lines per page, 51 codes need one page and 52 need two. The max keeps one
  // page for an empty list even when a page holds a single line.
  const int pages = std::max(1, (n - 1) / linesPerPage + 1);
  const QString prefix = QString::number(n) + QStringLiteral(" ") + PdfWords::CODE_LIST() + QStringLiteral(" ") +
                         QLocale().toString(Seams::clock().now().date(), QLocale::ShortFormat) +
                         QStringLiteral(", ") + PdfWords::PAGE() + QStringLiteral(" ");
  int i = 0;
  for (int j = 1; j <= pages; ++j) {
    // The first page was begun at the top of the method, so the loop begins one from the second
    // page on.
    if (j > 1 && !StartNewPage()) return false;
    SetContent(QStringLiteral("overview_headline"),
               prefix + QString::number(j) + QStringLiteral("/") + QString::number(pages));
    if (!DrawString(mDesc->at(QStringLiteral("overview_headline")).content, mPWPageLeftBorder, hl.y, hl.fsize,
                    true))
      return false;
    // Turns top back into a distance from the upper edge, which DrawString is given; i is not
    // reset, so the codes carry on from page to page.
    double y = mPageH - top;
    for (int k = 0; k < linesPerPage && i < n; ++k, ++i) {
      if (!DrawString(codes[i], mPWPageLeftBorder, y, ln.fsize, false)) return false;
      y += ln.y;
    }
    if (!EndCurrPage()) return false;
  }
  return true;
}

#include "validation/ui/richtext.h"

#include "base/globals.h"
#include "base/seams.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
struct Look {
  qreal size;
  QColor colour;
  bool bold;
};

Look LookOf(const QString& style) {
  auto is = [&style](const char* name) { return style.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  if (is("head") || is("subhead")) return {14, Qt::black, true};
  if (is("gray")) return {11, QColor(0x88, 0x88, 0x88), false};
  if (is("small")) return {9, Qt::black, false};
  return {11, Qt::black, false};
}

// Page geometry in points of the page: millimetres at 79 units to the inch, fractions dropped.
int Units(double mm) { return static_cast<int>(mm * 79.0 / 25.4); }
const int kTextWidth = Units(210 - 20 - 25 - 15);   // 466
const int kBlockHeight = Units(297 - 20 - 20 - 20);  // 737
const int kBlockLeft = Units(25 - 10);               // 46
const int kBlockTop = Units(20 - 10);                // 31
}  // namespace

void RichText::Init(QTextEdit* area) {
  mTextArea = area;
  if (mTextArea) mTextArea->setPlainText(QString());
  runs.clear();
  mFontName = ChooseFont(QFontDatabase::families());
}

namespace {
bool HasFamily(const QStringList& families, const QString& name) {
  for (const QString& f : families)
    if (f.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}
}  // namespace

QString RichText::ChooseFont(const QStringList& families) {
  return HasFamily(families, QStringLiteral("Courier")) ? QStringLiteral("Courier") : QStringLiteral("System");
}

void RichText::AddText(const QString& text, const QString& style) {
  if (!mTextArea) return;
  QTextDocument* doc = mTextArea->document();
  RichTextRun run;
  // The position the text starts at, as the cursor counts it.
  run.st = doc->characterCount() - 1;
  run.sz = static_cast<int32_t>(text.size());
  // insertText takes the text as characters: nothing in it is read as markup.
  const bool first = doc->isEmpty();
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  // The area's own cursor stood where the first piece went in and moved along
  // with it: put it back, so that the report opens at its top line.
  if (first) mTextArea->moveCursor(QTextCursor::Start);
  run.type = style;
  runs.push_back(run);
}

void RichText::ApplyMyRuns() {
  for (const RichTextRun& run : runs) ApplyRun(run);
}

void RichText::ApplyRun(const RichTextRun& run) {
  if (!mTextArea || run.sz <= 0) return;
  const QString family = mFontName.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0
                             ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                             : mFontName;
  QTextCursor c(mTextArea->document());
  c.setPosition(run.st);
  c.setPosition(run.st + run.sz, QTextCursor::KeepAnchor);
  const Look look = LookOf(run.type);
  QTextCharFormat f;
  f.setFontFamilies({family});
  f.setFontPointSize(look.size);
  f.setForeground(look.colour);
  f.setFontWeight(look.bold ? QFont::Bold : QFont::Normal);
  c.mergeCharFormat(f);
}

bool RichText::FontAvailable(const QString& name) const { return HasFamily(QFontDatabase::families(), name); }

bool RichText::Print2DinA4(std::optional<QString>& failedAt) {
  failedAt.reset();
  if (!mTextArea) return false;
  QPrinter printer(QPrinter::HighResolution);
  if (!Seams::ui().choosePrinter(&printer)) return true;
  if (PrintTo(printer)) return true;
  failedAt = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  return false;
}

bool RichText::PrintTo(QPrinter& printer) const {
  if (!mTextArea) return false;
  // The text as the area holds it now, including what the user typed.
  std::unique_ptr<QTextDocument> doc(mTextArea->document()->clone());
  doc->documentLayout()->setPaintDevice(&printer);
  // Page points to device pixels.
  const double f = printer.resolution() / 72.0;
  const double blockHeight = kBlockHeight * f;
  doc->setDocumentMargin(0);
  // With a page height the layout moves a line that would cross a block's
  // end onto the next block, so every line belongs to exactly one page.
  doc->setPageSize(QSizeF(kTextWidth * f, blockHeight));
  // The layout runs lazily; asking for the size finishes it for the whole text.
  (void)doc->documentLayout()->documentSize();

  struct PlacedLine {
    QTextLine line;
    QPointF origin;  // the layout's position within its page
  };
  std::vector<std::vector<PlacedLine>> pages;
  if (!doc->isEmpty()) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      QTextLayout* layout = b.layout();
      if (!layout) continue;
      const QPointF pos = layout->position();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const size_t page = static_cast<size_t>(std::max(0.0, std::floor((pos.y() + line.y()) / blockHeight)));
        if (pages.size() <= page) pages.resize(page + 1);
        pages[page].push_back({line, pos - QPointF(0, page * blockHeight)});
      }
    }
  }

  QPainter g;
  if (!g.begin(&printer)) return false;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0 && !printer.newPage()) {
      g.end();
      return false;
    }
    g.save();
    g.translate(kBlockLeft * f, kBlockTop * f);
    g.setPen(Qt::black);
    for (const PlacedLine& pl : pages[p]) pl.line.draw(&g, pl.origin);
    g.restore();
  }
  const bool ok = g.end();
  return ok && printer.printerState() != QPrinter::Error;
}

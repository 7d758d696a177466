/*
 * Compares the room a label has with the room its text needs and puts any shortfall into words, so
 * an empty result means the text fits. CutOffLabels runs LabelCutOff over a window's labels and
 * puts the label's name and text before each fault. Both read the current geometry, so the layout
 * must have settled first. RememberWithALongTime stands apart: it writes one entry through a
 * MruCombo while a fixed clock is installed.
 */
#include "support/label_fit.h"

#include "controls/mrucombo.h"
#include "support/recording_seams.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace {

bool IsRich(const QLabel* label) {
  return label->textFormat() == Qt::RichText ||
         (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

}  // namespace

QString LabelCutOff(const QLabel* label) {
  const QString text = label->text();
  if (text.isEmpty()) return {};
  const int m = label->margin();
  QRect room = label->contentsRect().adjusted(m, m, -m, -m);
  // With contents 100 px wide, margin 2 and indent 10, 86 px remain. A negative indent, Qt's
  // default, takes nothing off.
  if (label->indent() > 0) room.setLeft(room.left() + label->indent());
  QSize needed;
  if (IsRich(label)) {
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    // The document's default margin would otherwise count as room the text needs.
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    if (label->wordWrap()) doc.setTextWidth(room.width());
    needed = doc.size().toSize();
  } else {
    const QFontMetrics fm(label->font());
    const int align = int(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    // The label's own layout measures the same way: a rectangle of its width
    // when it wraps, an unbounded one when it does not.
    const QRect space = label->wordWrap() ? QRect(0, 0, room.width(), 100000) : QRect(0, 0, 100000, 100000);
    needed = fm.boundingRect(space, align | (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs, text)
                 .size();
  }
  QStringList faults;
  if (needed.width() > room.width())
    faults << QStringLiteral("needs %1 px wide, has %2").arg(needed.width()).arg(room.width());
  if (needed.height() > room.height())
    faults << QStringLiteral("needs %1 px high, has %2").arg(needed.height()).arg(room.height());
  // geometry() is in the parent's coordinates, so it compares directly with the parent's rect().
  if (const QWidget* parent = label->parentWidget(); parent && !parent->rect().contains(label->geometry()))
    faults << QStringLiteral("lies outside its parent");
  return faults.join(QStringLiteral(", "));
}

QStringList CutOffLabels(const QWidget* window) {
  QStringList out;
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->text().isEmpty()) continue;
    const QString fault = LabelCutOff(label);
    if (!fault.isEmpty())
      out << label->objectName() + QStringLiteral(" (") + label->text().left(40) + QStringLiteral("): ") + fault;
  }
  return out;
}

void RememberWithALongTime(const QString& value, const QDateTime& at) {
  FixedClock clock;
  clock.at = at;
  Seams::setClock(&clock);
  MruCombo writer;
  const bool written = writer.AddEntry(value);
  // The clock is a local, so the seam must drop its address before this function returns.
  Seams::setClock(nullptr);
  if (!written) qWarning("the recent values could not be written");
}

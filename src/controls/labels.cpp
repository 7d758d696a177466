/*
 * Makes plain-text labels and turns captions into their visible form.
 */
#include "controls/labels.h"

#include <QLabel>

QString CaptionText(QString caption) { return caption.replace(QStringLiteral("&&"), QStringLiteral("&")); }

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& r, int px, bool bold) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(r);
  // With px at 0 or below the font stays as it is and bold has no effect.
  if (px > 0) {
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
  }
  return l;
}

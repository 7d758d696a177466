#pragma once
// Plain labels of the program's windows.

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// A caption as a label or a check box shows it without an access key: each
// "&&" one "&".
QString CaptionText(QString caption);

// A label of plain text (no markup is ever read from it) placed at r in
// parent; with px above 0 its font is px pixels high, bold where asked.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& r, int px = 0, bool bold = false);

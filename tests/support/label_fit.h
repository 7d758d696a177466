#pragma once
// Whether the labels of a window show their whole text at the size they are
// given, measured with each label's own font as the label lays its text out.

#include <QDateTime>
#include <QStringList>

class QLabel;
class QWidget;

// Empty when the whole text of label fits inside it (every word within its
// width, every line within its height) and the label lies inside its parent;
// otherwise what is cut off, for a test's message.
QString LabelCutOff(const QLabel* label);

// The cut-off labels among the labels of window that are shown (or would be
// shown with the window) and hold text, each as "objectName (text): what".
QStringList CutOffLabels(const QWidget* window);

// Records value as the newest recent value of the customer-number combos,
// entered at a moment that takes long to write (two-digit day, hour, minute
// and second), for the time label beside the combo.
void RememberWithALongTime(const QString& value,
                           const QDateTime& at = QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));

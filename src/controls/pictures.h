#pragma once
// The program's picture resources: the toolbar icons, the About box's picture
// and the help-button icon. Each accessor keeps its picture once loaded; a
// picture that could not be loaded is asked for again on the next call.

#include <QPixmap>
#include <QString>

namespace Pictures {
QPixmap checkqr();
QPixmap intofolders();
QPixmap openfolder();
QPixmap printerqr();
QPixmap trashbin();
QPixmap untrash();
QPixmap cng();
QPixmap helpicon();

// The resource of that file name; a null picture when there is none.
QPixmap Load(const QString& fileName);
}  // namespace Pictures

/*
 * Wraps the application's save dialog in a callable with the PDF titles and filter already filled
 * in, for a run to call when it needs its output file.
 */
#include "cards/ui/cardchoices.h"

#include "base/generalwords.h"
#include "base/seams.h"
#include "cards/pdfwords.h"

#include <QPointer>
#include <QWidget>

PdfFileChooser PdfSaveChooser(QWidget* parent) {
  // The run may outlive the window that started it.
  return [owner = QPointer<QWidget>(parent)](const QString& startFolder, const QString& suggestedName) {
    // The owner is null once the window is gone.
    return Seams::ui().chooseSaveFile(owner.data(), PdfWords::QRPDF_SAVE_DLG_TITLE(), PdfWords::QRPDF_SAVE_DLG_TXT(),
                                      startFolder, suggestedName, QStringLiteral("PDF (*.pdf)"),
                                      GeneralWords::SAVE());
  };
}

#include "cards/pdfhdlbase.h"

#include "shell/app.h"
#include "shell/generalwords.h"
#include "shell/globals.h"
#include "shell/seams.h"
#include "shell/utilfuncs.h"
#include "shell/window1.h"

#include <QFileInfo>

void PdfHdlBase::CreateAll(int32_t count, bool withFrames, bool onlyCodes) {
  // The card layouts come with the PDF output; until then the flow ends after
  // the output file has been chosen.
  Q_UNUSED(withFrames);
  Q_UNUSED(onlyCodes);
  App* app = App::instance();
  const bool withGalvora = app && app->mWithGalvora;
  if (withGalvora && mGalRecs.empty()) return;
  if (!withGalvora && count == 0) return;

  const QString startDir =
      MyGetFolderItem(SysPref(QStringLiteral("mruOutPath")), QStringLiteral("PathTypeNative"));
  QWidget* parent = app ? app->mWindow1.data() : nullptr;
  const QString path =
      Seams::ui().chooseSaveFile(parent, QString(), startDir, QStringLiteral("QR-Codes.pdf"),
                                 QStringLiteral("PDF (*.pdf)"), GeneralWords::SAVE());
  if (path.isEmpty()) return;
  SetMruPath(QStringLiteral("mruOutPath"), QFileInfo(path).absolutePath());
}

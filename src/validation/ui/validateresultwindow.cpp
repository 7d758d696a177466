#include "validation/ui/validateresultwindow.h"
#include "shell/controls/centering.h"

#include "grid/thumbnailhdl.h"
#include "base/generalwords.h"
#include "base/utilfuncs.h"
#include "validation/ui/richtawprint.h"

#include <QPushButton>

ValidateResultWindow::ValidateResultWindow(ThumbnailHdl* thumbsHdl, QWidget* parent)
    : QDialog(parent), mThumbsHdl(thumbsHdl) {
  setWindowTitle(GeneralWords::VALIDATION_REPORT());
  setFixedSize(360, 306);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  richTA = new RichTAwPrint(this);
  richTA->setGeometry(20, 12, 320, 242);
  okBtn = new QPushButton(QStringLiteral("OK"), this);
  okBtn->setGeometry(140, 266, 80, 20);
  okBtn->setDefault(true);
  okBtn->setAutoDefault(true);
  connect(okBtn, &QPushButton::clicked, this, &ValidateResultWindow::okBtn_Action);
  // Return closes the window at once; a click into the report still edits it.
  okBtn->setFocus(Qt::OtherFocusReason);

  // Opening.
  CenterAboveWindow1(this);
  if (mThumbsHdl) mThumbsHdl->BuildValidationReport(richTA);
}

void ValidateResultWindow::okBtn_Action() { accept(); }

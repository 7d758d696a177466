/*
 * Shows one validation report in a fixed-size dialog, the report control above an OK button. The
 * constructor does all the work, filling the control once, so later changes to the caller's report
 * do not appear.
 */
#include "validation/ui/validateresultwindow.h"
#include "controls/centering.h"

#include "base/generalwords.h"
#include "base/utilfuncs.h"
#include "validation/ui/richtawprint.h"

#include <QPushButton>

ValidateResultWindow::ValidateResultWindow(const ValidationReport& report, QWidget* parent) : QDialog(parent) {
  setWindowTitle(GeneralWords::VALIDATION_REPORT());
  setFixedSize(360, 306);
  // The title bar's close button rejects the dialog, while OK accepts it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  mRichTA = new RichTAwPrint(this);
  mRichTA->setGeometry(20, 12, 320, 242);
  mOkBtn = new QPushButton(QStringLiteral("OK"), this);
  mOkBtn->setGeometry(140, 266, 80, 20);
  mOkBtn->setDefault(true);
  mOkBtn->setAutoDefault(true);
  connect(mOkBtn, &QPushButton::clicked, this, &ValidateResultWindow::okBtn_Action);
  // Return closes the window at once; a click into the report still edits it.
  mOkBtn->setFocus(Qt::OtherFocusReason);

  // Opening.
  CenterAboveWindow1(this);
  // This fills the control with text; it does not open the window.
  mRichTA->Show(report);
}

void ValidateResultWindow::okBtn_Action() { accept(); }

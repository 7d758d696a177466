/*
 * Lets the user type, change or generate the code of one card, with the validation report shown
 * above the field. The constructor fills everything from the EditSubject, UseAsInsertDlg may then
 * turn the window into the insert form, and the result is left in mCode and mCanceled for the
 * caller to read after closing. The new button only fills the field; nothing reaches mCode until
 * save.
 */
#include "validation/ui/editinsertwindow.h"
#include "controls/centering.h"

#include "base/appservices.h"
#include "base/generalwords.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "server/passwordgen.h"
#include "validation/ui/qrgenwin.h"
#include "validation/ui/richtawprint.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

EditInsertWindow::EditInsertWindow(EditSubject subject, QWidget* parent)
    : QDialog(parent), mSubject(std::move(subject)) {
  setWindowTitle(EditWords::HEAD());
  setFixedSize(360, 400);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  mRichTA = new RichTAwPrint(this);
  mRichTA->setGeometry(20, 12, 320, 242);
  introLbl = new QLabel(EditWords::INTRO(), this);
  introLbl->setGeometry(20, 266, 320, 60);
  introLbl->setWordWrap(true);
  introLbl->setTextFormat(Qt::PlainText);
  mCodeTxt = new QLineEdit(this);
  mCodeTxt->setGeometry(20, 326, 320, 22);
  cancelBtn = new QPushButton(EditWords::CANCEL(), this);
  cancelBtn->setGeometry(20, 360, 100, 20);
  newBtn = new QPushButton(
      GeneralWords::NEW_LBL(), this);
  newBtn->setGeometry(140, 361, 80, 20);
  saveBtn = new QPushButton(EditWords::SAVE(), this);
  saveBtn->setGeometry(240, 360, 100, 20);
  saveBtn->setDefault(true);
  saveBtn->setAutoDefault(true);
  // With auto-default off, these buttons do not take over Enter when focused, so Enter keeps
  // meaning save.
  cancelBtn->setAutoDefault(false);
  newBtn->setAutoDefault(false);
  setTabOrder(cancelBtn, saveBtn);
  setTabOrder(saveBtn, mCodeTxt);
  setTabOrder(mCodeTxt, mRichTA);
  setTabOrder(mRichTA, newBtn);

  connect(saveBtn, &QPushButton::clicked, this, &EditInsertWindow::saveBtn_Action);
  connect(cancelBtn, &QPushButton::clicked, this, &EditInsertWindow::cancelBtn_Action);
  connect(newBtn, &QPushButton::clicked, this, &EditInsertWindow::newBtn_Action);

  // Opening.
  CenterAboveWindow1(this);
  // mCode starts as the present code, so closing by the title bar, which sets no cancel flag,
  // hands back the code unchanged.
  mCode = mSubject.code;
  mCodeTxt->setText(mCode);
  mCodeTxt->setFocus(Qt::OtherFocusReason);  // typing goes into the code from the start
  if (mSubject.report) mRichTA->Show(mSubject.report());
  mCanceled = false;
}

// Call it after construction, since it wipes the code the constructor put in.
void EditInsertWindow::UseAsInsertDlg() {
  mIsInsertDlg = true;
  setWindowTitle(EditWords::INSERT_HEAD());
  introLbl->setText(EditWords::INSERT_INTRO());
  saveBtn->setText(EditWords::INSERT_SAVE());
  mCode.clear();
  mCodeTxt->clear();
}

void EditInsertWindow::saveBtn_Action() {
  const QString code = mCodeTxt->text().trimmed();
  // Only a new image needs a code. In edit mode an empty field is accepted and means that the card
  // loses its code.
  if (mIsInsertDlg && code.isEmpty()) {
    Seams::ui().beep();
    mCodeTxt->setFocus();
    return;
  }
  mCode = code;
  accept();
}

void EditInsertWindow::cancelBtn_Action() {
  mCanceled = true;
  reject();
}

// QDialog's own Escape handling would reject without setting mCanceled, and the caller could not
// tell it from the close button.
void EditInsertWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    cancelBtn_Action();
    return;
  }
  QDialog::keyPressEvent(e);
}

// With a server, a code comes from creating a gallery there; without one, the local generator
// makes it.
void EditInsertWindow::newBtn_Action() {
  if (TheApp::ServerConfigured()) {
    if (mSubject.handler) {
      QrGenWin dlg(mSubject.handler, CenteringAnchor());
      Seams::ui().execDialog(&dlg);
      // Without a new gallery the field keeps the card's code: emptied, a
      // save would take the code off the card and merge its images into the
      // group before it.
      if (!dlg.QrCode().isEmpty()) mCodeTxt->setText(dlg.QrCode());
    }
  } else if (PasswordGen* gen = TheApp::CodeGenerator()) {
    mCodeTxt->setText(gen->Gen(-1));
    // The counter is stored right away, not on save, so a code counts as used even if this dialog
    // is then canceled.
    gen->StoreOffset();
  }
  // A gallery just created may have added records to the handler, so the report is fetched and
  // shown again.
  if (mSubject.report) mRichTA->Show(mSubject.report());
}

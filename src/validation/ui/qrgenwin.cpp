/*
 * Collects a customer number, an application text and a password choice, and has a gallery created
 * from them through the validation handler. The constructor builds the form and its opening state;
 * Generate checks the number, runs DoGen and accepts. DoGen leaves its result in mQrCode, which
 * the caller reads once the dialog has closed. Generate accepts whatever DoGen achieved, so an
 * accepted dialog can still hold an empty code.
 */
#include "validation/ui/qrgenwin.h"
#include "validation/ui/coderequests.h"
#include "controls/centering.h"

#include "controls/labels.h"
#include "base/seams.h"
#include "base/utilfuncs.h"
#include "validation/editwords.h"
#include "validation/qrcodehdl.h"
#include "server/galleryclient.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QrGenWin::QrGenWin(QrCodeHdl* hdl, QWidget* parent) : QDialog(parent), mQrCodeHdl(hdl) {
  setWindowTitle(EditWords::TITLE_GEN_CODE());
  setFixedSize(342, 209);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  Label1 = MakeLabel(this, EditWords::TXT_NEW_GAL_QR(), QRect(20, 20, 300, 40));
  Label1->setWordWrap(true);
  Label2 = MakeLabel(this, EditWords::LBL_CUST_NO(), QRect(20, 72, 150, 20));
  mCustNoTxt = new QLineEdit(this);
  mCustNoTxt->setGeometry(182, 70, 140, 22);
  Label3 = MakeLabel(this, EditWords::LBL_FOR_APPLICATION(), QRect(20, 104, 150, 20));
  mForApplicationTxt = new QLineEdit(this);
  mForApplicationTxt->setGeometry(182, 102, 140, 22);
  mWithPasswordCB = new QCheckBox(EditWords::LBL_WITH_PASSWORD(), this);
  mWithPasswordCB->setGeometry(20, 136, 253, 20);
  cancelBtn = new QPushButton(EditWords::CANCEL(), this);
  cancelBtn->setGeometry(20, 168, 120, 20);
  // Return goes to Generate even while Cancel has the focus.
  cancelBtn->setAutoDefault(false);
  genBtn = new QPushButton(EditWords::GENERATE(), this);
  genBtn->setGeometry(200, 169, 120, 20);
  genBtn->setDefault(true);
  genBtn->setAutoDefault(true);
  setTabOrder(mCustNoTxt, cancelBtn);
  setTabOrder(cancelBtn, genBtn);
  setTabOrder(genBtn, mWithPasswordCB);
  setTabOrder(mWithPasswordCB, mForApplicationTxt);
  connect(cancelBtn, &QPushButton::clicked, this, &QrGenWin::cancelBtn_Action);
  connect(genBtn, &QPushButton::clicked, this, &QrGenWin::genBtn_Action);

  // Opening.
  CenterAboveWindow1(this);
  mQrCode.clear();
  mWithPasswordCB->setChecked(true);
  mCustNoTxt->setFocus();
}

void QrGenWin::keyPressEvent(QKeyEvent* e) {
  // Plain Escape shares the button's path, so both cancel alike; other keys keep QDialog's
  // handling.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    cancelBtn_Action();
    return;
  }
  QDialog::keyPressEvent(e);
}

void QrGenWin::cancelBtn_Action() { reject(); }

void QrGenWin::genBtn_Action() {
  const QString custNo = mCustNoTxt->text().trimmed();
  // Blanks alone count as empty: "  " trims to "", and the dialog stays open with the cursor back
  // in the field.
  if (custNo.isEmpty()) {
    mCustNoTxt->setFocus();
    Seams::ui().beep();
    return;
  }
  DoGen(custNo);
  accept();
}

void QrGenWin::DoGen(const QString& custNo) {
  // Without a handler nothing is requested and mQrCode keeps its cleared value from the opening.
  if (custNo.isEmpty() || !mQrCodeHdl) return;
  mQrCode.clear();
  NewGallery gallery;
  gallery.custNo = custNo;
  gallery.application = mForApplicationTxt->text().trimmed();
  gallery.withPassword = mWithPasswordCB->isChecked();
  mQrCode = CreateGallery(*mQrCodeHdl, gallery);
}

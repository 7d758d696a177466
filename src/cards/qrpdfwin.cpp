/*
 * Builds a small fixed-size dialog with a notice and one cancel button; mCancelled is true from
 * construction on, so a caller reading it sees a cancelled run however the dialog was closed.
 */
#include "cards/qrpdfwin.h"

#include "shell/generalwords.h"
#include "shell/utilfuncs.h"
#include "validation/qrcodehdl.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QrPdfWin::QrPdfWin(QWidget* parent) : QDialog(parent), mQrCodeHdl(std::make_unique<QrCodeHdl>()) {
  setWindowTitle(GeneralWords::QR_PRINT());
  setFixedSize(400, 230);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Printing QR-code cards is not available yet."), this));
  auto* cancelBtn = new QPushButton(GeneralWords::CANCEL(), this);
  lay->addWidget(cancelBtn, 0, Qt::AlignRight);
  connect(cancelBtn, &QPushButton::clicked, this, &QrPdfWin::cancelBtn_Action);
  // Until cards can be generated every way out of the dialog is a cancel.
  mCancelled = true;
  CenterAboveWindow1(this);
}

// Defined here because the unique_ptr member needs the full QrCodeHdl type, which the header only
// declares.
QrPdfWin::~QrPdfWin() = default;

void QrPdfWin::cancelBtn_Action() {
  mCancelled = true;
  close();
}

#include "cards/qrpdfwin_wo.h"

#include "shell/generalwords.h"
#include "shell/utilfuncs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QrPdfWin_WO::QrPdfWin_WO(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GeneralWords::QR_PRINT());
  setFixedSize(400, 219);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Printing QR-code cards is not available yet."), this));
  auto* cancelBtn = new QPushButton(GeneralWords::CANCEL(), this);
  lay->addWidget(cancelBtn, 0, Qt::AlignRight);
  connect(cancelBtn, &QPushButton::clicked, this, &QrPdfWin_WO::cancelBtn_Action);
  CenterAboveWindow1(this);
}

void QrPdfWin_WO::cancelBtn_Action() {
  mCount = 0;
  close();
}

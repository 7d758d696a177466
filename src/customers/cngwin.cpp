/*
 * Shows a fixed-size dialog holding one message and a button that rejects it; no request to the
 * server starts here.
 */
#include "customers/cngwin.h"

#include "shell/generalwords.h"
#include "shell/utilfuncs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CnGWin::CnGWin(QWidget* parent) : QDialog(parent) {
  // A window title has no access keys and would show both ampersands, so the caption's pair is
  // reduced to one.
  setWindowTitle(GeneralWords::CNG_CUSTNGALS().replace(QStringLiteral("&&"), QStringLiteral("&")));
  setFixedSize(600, 312);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(
      new QLabel(QStringLiteral("Creating customers and galleries is not available yet."), this));
  auto* closeBtn = new QPushButton(GeneralWords::CANCEL(), this);
  lay->addWidget(closeBtn, 0, Qt::AlignRight);
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
  CenterAboveWindow1(this);
}

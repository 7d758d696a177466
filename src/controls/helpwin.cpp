/*
 * Builds the help dialog and keeps at most one reachable through a guarded pointer. instance()
 * creates it over the centring anchor, the caller fills in the text, and OK closes and thereby
 * deletes it.
 */
#include "controls/helpwin.h"
#include "controls/centering.h"

#include "base/generalwords.h"
#include "base/utilfuncs.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Becomes null when the dialog is deleted, which makes instance() build a new one; a plain pointer
// would dangle.
QPointer<helpWin> gHelpWin;
}

helpWin* helpWin::instance() {
  if (!gHelpWin) gHelpWin = new helpWin(CenteringAnchor());
  return gHelpWin;
}

helpWin::helpWin(QWidget* parent) : QDialog(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  // CustomizeWindowHint with the title hint alone leaves out the title bar's close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(GeneralWords::HELPHEAD());
  setFixedSize(400, 300);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
  setPalette(pal);

  mPushButton1 = new QPushButton(QStringLiteral("OK"), this);
  mPushButton1->setGeometry(160, 260, 80, 20);
  mPushButton1->setDefault(true);

  mHelpWinTxt = new QTextEdit(this);
  mHelpWinTxt->setGeometry(20, 46, 360, 202);
  mHelpWinTxt->setFrameShape(QFrame::NoFrame);
  mHelpWinTxt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mHelpWinTxt->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mHelpWinTxt->setAcceptRichText(true);
  QPalette tp = mHelpWinTxt->palette();
  // The same grey as the window, so that the text area shows no box of its own.
  tp.setColor(QPalette::Base, QColor(0xEE, 0xEE, 0xEE));
  tp.setColor(QPalette::Text, Qt::black);
  mHelpWinTxt->setPalette(tp);
  QFont tf = mHelpWinTxt->font();
  tf.setPixelSize(11);
  mHelpWinTxt->setFont(tf);

  mLabel1 = new QLabel(GeneralWords::HELPHEAD(), this);
  mLabel1->setGeometry(20, 14, 360, 20);
  QFont lf = mLabel1->font();
  lf.setBold(true);
  lf.setPixelSize(16);
  mLabel1->setFont(lf);
  QPalette lp = mLabel1->palette();
  lp.setColor(QPalette::WindowText, QColor(0x33, 0x66, 0xFF));
  mLabel1->setPalette(lp);

  setTabOrder(mPushButton1, mHelpWinTxt);
  connect(mPushButton1, &QPushButton::clicked, this, &helpWin::PushButton1_Action);
  // Has to follow setFixedSize, because the position is worked out from the dialog's size.
  CenterAboveWindow1(this);
}

void helpWin::PushButton1_Action() { close(); }

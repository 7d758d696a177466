#include "validation/ui/waitrpcwin.h"
#include "controls/centering.h"

#include "base/generalwords.h"
#include "base/globals.h"
#include "base/seams.h"
#include "controls/spinwheel.h"
#include "base/utilfuncs.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

WaitRPCWin::WaitRPCWin(std::function<void()> start, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), mStart(std::move(start)), mCancel(std::move(cancel)) {
  setWindowTitle(GeneralWords::TITLE_PLEASE_WAIT());
  setFixedSize(kWidth, kHeight);
  setModal(true);
  // No close, minimise or maximise button: the request, or Cancel, ends the wait.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  mWheel = new SpinWheel(this);
  mWheel->setObjectName(QStringLiteral("theWheel"));
  mWheel->setGeometry(20, 20, 40, 40);
  mIntroLbl = new QLabel(this);
  mIntroLbl->setGeometry(72, 20, 244, 40);
  mIntroLbl->setTextFormat(Qt::PlainText);
  mIntroLbl->setWordWrap(true);
  mIntroLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  mIntroLbl->setTextInteractionFlags(Qt::NoTextInteraction);
  // The layout's sizes count one unit a pixel, its 13-unit font included: at
  // 13 typographic points (17 pixels on a 96 dpi screen) the first line no
  // longer fits the width, wraps, and pushes "Please wait …" below the label.
  QFont f = mIntroLbl->font();
  f.setPixelSize(13);
  mIntroLbl->setFont(f);
  QPalette pal = mIntroLbl->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  mIntroLbl->setPalette(pal);
  mIntroLbl->setText(GeneralWords::TXT_PLEASE_WAIT());

  mCancelBtn = new QPushButton(GeneralWords::CANCEL_WAIT(), this);
  mCancelBtn->setObjectName(QStringLiteral("cancelBtn"));
  mCancelBtn->setGeometry(kWidth - 20 - 100, kHeight - 20 - 20, 100, 20);
  // Return must not give up the wait by accident: only a deliberate press does.
  mCancelBtn->setAutoDefault(false);
  mCancelBtn->setDefault(false);
  connect(mCancelBtn, &QPushButton::clicked, this, &WaitRPCWin::cancelBtn_Action);
}

void WaitRPCWin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (mOpened) return;
  mOpened = true;
  CenterAboveWindow1(this);
  mTimer = new QTimer(this);
  mTimer->setSingleShot(true);
  mTimer->setInterval(300);
  connect(mTimer, &QTimer::timeout, this, &WaitRPCWin::DelayedFunc);
  mTimer->start();
}

void WaitRPCWin::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), Qt::white);
}

void WaitRPCWin::DelayedFunc() {
  if (mTimer) mTimer->stop();
  if (mStart) mStart();
}

void WaitRPCWin::cancelBtn_Action() {
  if (mTimer && mTimer->isActive()) {
    // Nothing was sent yet; the requester still learns that it was given up.
    mTimer->stop();
    if (mCancel) mCancel();
    Finish(false);
    return;
  }
  if (mCancel) mCancel();
  // Whatever the request did about it, the wait is over, without success.
  if (isVisible()) Finish(false);
}

void WaitRPCWin::Finish(bool ok, const QString& note) {
  SetSuccess(ok);
  if (!note.isEmpty()) {
    // The wait is over before the box that says how it went: nothing of it
    // stays behind the box, which comes up over the window it belonged to.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    hide();
    if (owner && owner->isVisible()) {
      owner->activateWindow();
      QApplication::setActiveWindow(owner);
    }
    if (ok)
      MyMsgBox(note, Seams::kOkOnly);
    else
      ErrMsgBox(note);
  }
  QDialog::done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool RunUnderWaitWin(const std::function<void(WaitEnd end)>& start, const std::function<void()>& cancel,
                     QWidget* parent) {
  if (!parent) parent = CenteringAnchor();
  WaitRPCWin* opened = nullptr;
  WaitRPCWin win(
      [&start, &opened] {
        const QPointer<WaitRPCWin> open(opened);
        start([open](bool ok, const QString& note) {
          if (open) open->Finish(ok, note);
        });
      },
      cancel, parent);
  opened = &win;
  // Not through the dialog seam: nobody answers this window, the request ends it.
  win.exec();
  return win.Succeeded();
}

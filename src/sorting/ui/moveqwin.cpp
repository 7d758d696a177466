#include "sorting/ui/moveqwin.h"
#include "shell/controls/centering.h"
#include "base/seams.h"

#include "base/utilfuncs.h"
#include "sorting/thumbnailmoverwords.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

MoveQWin::MoveQWin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QString());
  setFixedSize(kWidth, kHeight);
  setWindowModality(Qt::ApplicationModal);
  setSizeGripEnabled(false);

  Label1 = new QLabel(ThumbnailMoverWords::TXT_MOVE_QR_IMAGES_TOO(), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(20, 20, 323, 40);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setTextInteractionFlags(Qt::NoTextInteraction);
  Label1->setAttribute(Qt::WA_TranslucentBackground);

  noBtn = new QPushButton(ThumbnailMoverWords::NO(), this);
  noBtn->setObjectName(QStringLiteral("noBtn"));
  noBtn->setGeometry(20, 72, 80, 20);
  yesBtn = new QPushButton(ThumbnailMoverWords::YES(), this);
  yesBtn->setObjectName(QStringLiteral("yesBtn"));
  yesBtn->setGeometry(263, 72, 80, 20);
  for (QPushButton* b : {noBtn, yesBtn}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  setTabOrder(noBtn, yesBtn);
  connect(noBtn, &QPushButton::clicked, this, &MoveQWin::noBtn_Action);
  connect(yesBtn, &QPushButton::clicked, this, &MoveQWin::yesBtn_Action);
}

void MoveQWin::Event_Open() { CenterAboveWindow1(this); }

void MoveQWin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Event_Open();
}

void MoveQWin::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      e->accept();  // no answer without a button
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void MoveQWin::closeEvent(QCloseEvent* e) {
  // Only an answer closes the window (a window manager's close does not).
  if (mAnswered)
    e->accept();
  else
    e->ignore();
}

void MoveQWin::Answer(bool qrToo) {
  mQrToo = qrToo;
  mAnswered = true;
  done(qrToo ? QDialog::Accepted : QDialog::Rejected);
}

void MoveQWin::noBtn_Action() { Answer(false); }
void MoveQWin::yesBtn_Action() { Answer(true); }

bool MoveQWin::Ask() {
  MoveQWin question;
  Seams::ui().execDialog(&question);
  return question.mQrToo;
}

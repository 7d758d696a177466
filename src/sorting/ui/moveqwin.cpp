/*
 * Builds a fixed-size modal window with two buttons and turns its outcome into an optional bool.
 * Both button slots go through Answer, which stores the choice before done() ends the dialog. Ask
 * then reads the stored fields rather than the dialog code, because "no" and Escape both end as
 * Rejected.
 */
#include "sorting/ui/moveqwin.h"
#include "controls/centering.h"
#include "base/seams.h"

#include "base/utilfuncs.h"
#include "sorting/thumbnailmoverwords.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

MoveQWin::MoveQWin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QString());
  // The children sit at absolute coordinates that fit this size: 263 + 80 leaves 20 of the 363
  // width, 72 + 20 leaves 20 of the 112 height.
  setFixedSize(kWidth, kHeight);
  setWindowModality(Qt::ApplicationModal);
  setSizeGripEnabled(false);

  mLabel1 = new QLabel(ThumbnailMoverWords::TXT_MOVE_QR_IMAGES_TOO(), this);
  mLabel1->setObjectName(QStringLiteral("Label1"));
  mLabel1->setGeometry(20, 20, 323, 40);
  mLabel1->setWordWrap(true);
  mLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  mLabel1->setTextInteractionFlags(Qt::NoTextInteraction);
  mLabel1->setAttribute(Qt::WA_TranslucentBackground);

  mNoBtn = new QPushButton(ThumbnailMoverWords::NO(), this);
  mNoBtn->setObjectName(QStringLiteral("noBtn"));
  mNoBtn->setGeometry(20, 72, 80, 20);
  mYesBtn = new QPushButton(ThumbnailMoverWords::YES(), this);
  mYesBtn->setObjectName(QStringLiteral("yesBtn"));
  mYesBtn->setGeometry(263, 72, 80, 20);
  // Buttons in a dialog are auto-default unless told otherwise, and Return would then click the
  // focused one before keyPressEvent saw it.
  for (QPushButton* b : {mNoBtn, mYesBtn}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  setTabOrder(mNoBtn, mYesBtn);
  connect(mNoBtn, &QPushButton::clicked, this, &MoveQWin::noBtn_Action);
  connect(mYesBtn, &QPushButton::clicked, this, &MoveQWin::yesBtn_Action);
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
      e->accept();  // neither answer is the default
      return;
    default:
      // Escape rejects the window, as closing it does: no answer.
      QDialog::keyPressEvent(e);
  }
}

void MoveQWin::Answer(bool qrToo) {
  mQrToo = qrToo;
  mAnswered = true;
  done(qrToo ? QDialog::Accepted : QDialog::Rejected);
}

void MoveQWin::noBtn_Action() { Answer(false); }
void MoveQWin::yesBtn_Action() { Answer(true); }

std::optional<bool> MoveQWin::Ask() {
  // On the stack, so its fields can still be read once the dialog has ended.
  MoveQWin question;
  Seams::ui().execDialog(&question);
  if (!question.mAnswered) return std::nullopt;
  return question.mQrToo;
}

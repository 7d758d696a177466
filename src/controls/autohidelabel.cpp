/*
 * Shows a coloured message and hides it again through a single-shot timer that Show makes afresh
 * and gives a pointer back to the label.
 */
#include "controls/autohidelabel.h"

AutoHideTimer::AutoHideTimer() {
  setSingleShot(true);
  setInterval(900);
  connect(this, &QTimer::timeout, this, &AutoHideTimer::Event_Action);
}

void AutoHideTimer::Event_Action() {
  if (mAHLabel) mAHLabel->setVisible(false);
}

void AutoHideTimer::SetAHLabelAndRun(AutoHideLabel* label) {
  mAHLabel = label;
  setSingleShot(true);
  start();
}

AutoHideLabel::AutoHideLabel(QWidget* parent) : QLabel(parent) { mPeriod = 900; }

void AutoHideLabel::Show(int32_t left, int32_t top, const QString& text, int32_t width,
                         const QColor& colour) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, colour);
  setPalette(pal);
  setText(text);
  move(left, top);
  resize(width, height());
  setVisible(true);
  // The timer of an earlier message goes without firing.
  mTimer = std::make_unique<AutoHideTimer>();
  // The period is set before SetAHLabelAndRun starts the timer, and replaces the 900 ms from the
  // timer's constructor.
  mTimer->setInterval(mPeriod);
  mTimer->SetAHLabelAndRun(this);
}

#pragma once
// A label that shows a short message in a colour at a given place and hides
// itself after mPeriod milliseconds (900 unless the caller changes it before
// Show). A second Show within the delay starts the delay anew.

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>

class AutoHideLabel;

class AutoHideTimer : public QTimer {
  Q_OBJECT
public:
  AutoHideTimer();
  void Event_Action();
  void SetAHLabelAndRun(AutoHideLabel* label);

private:
  QPointer<AutoHideLabel> mAHLabel;
};

class AutoHideLabel : public QLabel {
  Q_OBJECT
public:
  explicit AutoHideLabel(QWidget* parent = nullptr);
  virtual void Show(int32_t left, int32_t top, const QString& text, int32_t width, const QColor& colour);

  int32_t Period() const { return mPeriod; }
  // Takes effect with the next Show; a message already shown keeps its delay.
  void SetPeriod(int32_t ms) { mPeriod = ms; }
  // The timer of the message shown last; null before the first Show.
  AutoHideTimer* Timer() const { return mTimer.get(); }

private:
  std::unique_ptr<AutoHideTimer> mTimer;
  int32_t mPeriod = 900;
};

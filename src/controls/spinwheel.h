#pragma once
// A small turning wheel that shows work under way while it is visible.

#include <QTimer>
#include <QWidget>

class SpinWheel : public QWidget {
public:
  explicit SpinWheel(QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  QTimer mTimer;
  int mStep = 0;
};

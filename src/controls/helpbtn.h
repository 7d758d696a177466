#pragma once
// A small picture that turns the mouse pointer into an open hand while the
// pointer is over it. The form that places it gives it its picture and
// handles its clicks.

#include <QLabel>

class helpBtn : public QLabel {
  Q_OBJECT
public:
  explicit helpBtn(QWidget* parent = nullptr);
  ~helpBtn() override;

  void Event_MouseEnter();
  void Event_MouseExit();

signals:
  void clicked();

protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  bool mCursorSet = false;
};

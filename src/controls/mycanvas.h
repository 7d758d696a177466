#pragma once
// A drawing area with MyInvalidate, which asks for a repaint of the whole
// canvas, clearing the background first when asked to. Derived canvases draw
// in Paint.

#include <QWidget>

class QPainter;

class MyCanvas : public QWidget {
  Q_OBJECT
public:
  explicit MyCanvas(QWidget* parent = nullptr);

  virtual void Event_Open() {}
  void MyInvalidate(bool erase);

protected:
  void paintEvent(QPaintEvent* e) override;
  // Draws the canvas's content.
  virtual void Paint(QPainter& g) { Q_UNUSED(g); }

private:
  bool mErase = false;
};

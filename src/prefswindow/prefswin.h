#pragma once
// The preferences window: not modal, kept by the main window while it is open.
// Closing it writes the preferences file and lets the main window forget it.

#include <QWidget>

class PrefsWin : public QWidget {
  Q_OBJECT
public:
  explicit PrefsWin(QWidget* parent = nullptr);

protected:
  void closeEvent(QCloseEvent* e) override;
};

#pragma once
// The main window's toolbar: Cust. & Gals., Print QR-codes and Load images at
// its leading end, a flexible space, then Remove, Undo remove, Validate and
// Sort at the far end, as the command table places them. Each push item is its
// command's action, shared with the menu bar; it answers to its toolbar item name.

#include <QToolBar>

class QAction;

class W1Toolbar : public QToolBar {
  Q_OBJECT
public:
  explicit W1Toolbar(QWidget* parent = nullptr);

  // The item of that name (compared without regard to case); null when none.
  QAction* Item(const QString& name) const;
  // The toolbar item name of one of its items.
  static QString ItemName(const QAction* item);
};

class CustomToolBar : public W1Toolbar {
  Q_OBJECT
public:
  using W1Toolbar::W1Toolbar;
};

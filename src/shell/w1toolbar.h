#pragma once
// The main window's toolbar: Cust. & Gals., Print QR-codes and Load images at
// its leading end, a flexible space, then Remove, Undo remove, Validate and
// Sort at the far end. Every item carries its item name as its object name.

#include <QToolBar>

class QAction;

class W1Toolbar : public QToolBar {
  Q_OBJECT
public:
  explicit W1Toolbar(QWidget* parent = nullptr);

  // The item of that name (compared without regard to case); null when none.
  QAction* Item(const QString& name) const;

private:
  QAction* AddPushItem(const QString& name, const QString& caption, const QPixmap& icon);

  QAction* CreateItem = nullptr;
  QAction* PrintItem = nullptr;
  QAction* OpenItem = nullptr;
  QAction* ToolItem6 = nullptr;  // the flexible space
  QAction* RemoveItem = nullptr;
  QAction* UndoRemoveItem = nullptr;
  QAction* ValidateItem = nullptr;
  QAction* SortItem = nullptr;
};

class CustomToolBar : public W1Toolbar {
  Q_OBJECT
public:
  using W1Toolbar::W1Toolbar;
  // Enables or disables the first item of that name; no match changes nothing.
  void EnableItem(const QString& name, bool enabled);
};

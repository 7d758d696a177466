#include "shell/w1toolbar.h"

#include "base/commands.h"
#include "base/generalwords.h"
#include "shell/controls/pictures.h"

#include <QAction>
#include <QSizePolicy>
#include <QWidget>

W1Toolbar::W1Toolbar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("MyToolBar"));
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(32, 32));
  setContextMenuPolicy(Qt::PreventContextMenu);

  CreateItem = AddPushItem(Cmd::CreateItem, GeneralWords::CNG_CUSTNGALS(), Pictures::cng());
  PrintItem = AddPushItem(Cmd::PrintItem, GeneralWords::QR_PRINT(), Pictures::printerqr());
  OpenItem = AddPushItem(Cmd::OpenItem, GeneralWords::LOAD_IMAGES(), Pictures::openfolder());

  auto* space = new QWidget(this);
  space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  ToolItem6 = addWidget(space);
  ToolItem6->setObjectName(Cmd::ToolItem6);
  ToolItem6->setText(QStringLiteral("Untitled"));

  RemoveItem = AddPushItem(Cmd::RemoveItem, GeneralWords::REMOVE(), Pictures::trashbin());
  UndoRemoveItem =
      AddPushItem(Cmd::UndoRemoveItem, GeneralWords::UNDO_REMOVE(), Pictures::untrash());
  ValidateItem = AddPushItem(Cmd::ValidateItem, GeneralWords::VALIDATE(), Pictures::checkqr());
  SortItem = AddPushItem(Cmd::SortItem, GeneralWords::SORT(), Pictures::intofolders());
}

QAction* W1Toolbar::AddPushItem(const QString& name, const QString& caption, const QPixmap& icon) {
  auto* item = new QAction(this);
  item->setObjectName(name);
  item->setEnabled(true);
  item->setText(caption);
  // The tool button shows the icon text with the access-key convention intact
  // ("&&" displays one "&").
  item->setIconText(caption);
  item->setToolTip(QString());
  if (!icon.isNull()) item->setIcon(QIcon(icon));
  addAction(item);
  return item;
}

QAction* W1Toolbar::Item(const QString& name) const {
  for (QAction* a : actions()) {
    if (SameItemName(a->objectName(), name)) return a;
  }
  return nullptr;
}

void CustomToolBar::EnableItem(const QString& name, bool enabled) {
  if (QAction* a = Item(name)) a->setEnabled(enabled);
}

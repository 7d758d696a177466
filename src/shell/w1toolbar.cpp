#include "shell/w1toolbar.h"

#include "base/commands.h"
#include "base/generalwords.h"
#include "shell/commandactions.h"
#include "controls/pictures.h"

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
  // The command's action, which its menu item and shortcut share; its state
  // is decided elsewhere and left as it is.
  QAction* item = CommandActions::instance()->Named(name);
  if (!item) return nullptr;
  // The tool button shows the icon text with the access-key convention intact
  // ("&&" displays one "&"); the menu shows the action's text.
  item->setIconText(caption);
  // Its tip is the caption as shown, not the menu's longer text.
  QString tip;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    tip += caption[i];
  }
  item->setToolTip(tip);
  if (!icon.isNull()) item->setIcon(QIcon(icon));
  // The icon is the toolbar's: menus show texts only.
  item->setIconVisibleInMenu(false);
  addAction(item);
  return item;
}

QString W1Toolbar::ItemName(const QAction* item) { return CommandActions::ToolbarName(item); }

QAction* W1Toolbar::Item(const QString& name) const {
  for (QAction* a : actions()) {
    if (SameItemName(ItemName(a), name)) return a;
  }
  return nullptr;
}

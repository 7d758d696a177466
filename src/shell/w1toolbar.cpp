#include "shell/w1toolbar.h"

#include "base/commands.h"
#include "shell/commandactions.h"

#include <QAction>
#include <algorithm>
#include <QSizePolicy>
#include <QWidget>

W1Toolbar::W1Toolbar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("MyToolBar"));
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize(QSize(32, 32));
  setContextMenuPolicy(Qt::PreventContextMenu);

  // The commands the table puts on the toolbar, in its order; the flexible
  // space between the leading end and the far end.
  std::vector<CommandPlace> places = CommandPlaces();
  std::erase_if(places, [](const CommandPlace& p) { return p.toolbarPlace == 0; });
  std::sort(places.begin(), places.end(),
            [](const CommandPlace& a, const CommandPlace& b) { return a.toolbarPlace < b.toolbarPlace; });
  bool spaced = false;
  for (const CommandPlace& p : places) {
    if (p.toolbarPlace >= kFarEnd && !spaced) {
      auto* space = new QWidget(this);
      space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      QAction* flexible = addWidget(space);
      flexible->setObjectName(QStringLiteral("ToolItem6"));
      flexible->setText(QStringLiteral("Untitled"));
      spaced = true;
    }
    // The command's action, which its menu item and shortcut share; its state
    // is decided elsewhere and left as it is.
    addAction(CommandActions::instance()->ForToolbar(p.command));
  }
}

QString W1Toolbar::ItemName(const QAction* item) { return CommandActions::ToolbarName(item); }

QAction* W1Toolbar::Item(const QString& name) const {
  for (QAction* a : actions()) {
    if (SameItemName(ItemName(a), name)) return a;
  }
  return nullptr;
}

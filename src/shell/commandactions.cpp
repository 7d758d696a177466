#include "shell/commandactions.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QVariant>

namespace {
QPointer<CommandActions> gActions;
constexpr char kToolbarName[] = "toolbarItem";
}  // namespace

CommandActions* CommandActions::instance() {
  if (!gActions) gActions = new CommandActions();
  return gActions;
}

CommandActions::CommandActions() : QObject(QCoreApplication::instance()) {
  for (Command c : kCommands) {
    auto* a = new QAction(this);
    const QStringList names = CommandItemNames(c);
    // The menu item's name is the last; a toolbar item's the first.
    a->setObjectName(names.last());
    const std::optional<Command> toolbar = names.size() > 1 ? CommandNamed(names.first()) : std::nullopt;
    if (toolbar && names.first() != QLatin1String(Cmd::movebackEVPBtn))
      a->setProperty(kToolbarName, names.first());
    mActions[size_t(c)] = a;
  }
}

QAction* CommandActions::Named(const QString& itemName) const {
  const std::optional<Command> c = CommandNamed(itemName);
  return c ? Action(*c) : nullptr;
}

std::optional<Command> CommandActions::CommandOf(const QAction* a) const {
  for (Command c : kCommands)
    if (Action(c) == a) return c;
  return std::nullopt;
}

QString CommandActions::ToolbarName(const QAction* a) {
  if (!a) return {};
  const QVariant name = a->property(kToolbarName);
  return name.isValid() ? name.toString() : a->objectName();
}

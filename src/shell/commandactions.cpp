/*
 * A single table, kEntries, drives what the menus, the toolbar and the name lookups know about
 * each command. The constructor makes one QAction per entry and files it under its command's
 * value; ForMenu and ForToolbar later dress that same action for the place that takes it in,
 * reading the table anew. Lookups by item name go through CommandNamed, which searches the names
 * CommandItemNames gives for each command. The table holds function pointers, so texts, icons and
 * shortcuts are fetched when an action is made or dressed, not at program start.
 */
#include "shell/commandactions.h"

#include "base/generalwords.h"
#include "controls/apptexts.h"
#include "controls/commandmenubar.h"
#include "controls/pictures.h"
#include "grid/zoomwindow.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPointer>
#include <QVariant>

namespace {
// Clears itself when the application deletes the instance, so it cannot dangle.
QPointer<CommandActions> gActions;
constexpr char kToolbarName[] = "toolbarItem";

using Text = QString (*)(const QString& lang);
using Picture = QPixmap (*)();
using Keys = QKeySequence (*)();

// One entry per command: everything that offers it, and where.
struct Entry {
  Command command;
  const char* menuItem;     // its menu item's name, the action's object name
  Text text;                // the menu's text
  CommandMenu menu;
  // NoRole instead of Qt's own default, which on macOS may move an item to the application menu
  // because of its text.
  QAction::MenuRole role = QAction::NoRole;
  Keys shortcut = nullptr;
  bool separatorBefore = false;
  // On the toolbar: its item's name, its caption, icon and place.
  const char* toolbarItem = nullptr;
  // Caption and icon must both be set wherever toolbarItem is: ForToolbar calls them without a
  // check.
  Text caption = nullptr;
  Picture icon = nullptr;
  // Only the order of the values counts among neighbours: Create 1, Print 2 and Open 3 lead, while
  // Remove 100 to Sort 103 stand at the far end.
  int toolbarPlace = 0;
};

QString FennickText(const QString&) { return QStringLiteral("Fennick"); }
QKeySequence OpenKeys() { return CommandMenuBar::ShortcutFromConstant(AppTexts::OPEN_KEY()); }
QKeySequence UndoKeys() { return CommandMenuBar::ShortcutFromText(QStringLiteral("Cmd+Z")); }

// In menu order.
const Entry kEntries[] = {
    {.command = Command::Open, .menuItem = "OpenMItem", .text = &GeneralWords::LOAD_IMAGES, .menu = CommandMenu::File,
     .shortcut = &OpenKeys, .toolbarItem = "OpenItem", .caption = &GeneralWords::LOAD_IMAGES,
     .icon = &Pictures::openfolder, .toolbarPlace = 3},
    {.command = Command::Create, .menuItem = "CreateMItem", .text = &GeneralWords::CNG_MCREATE,
     .menu = CommandMenu::File, .toolbarItem = "CreateItem", .caption = &GeneralWords::CNG_CUSTNGALS,
     .icon = &Pictures::cng, .toolbarPlace = 1},
    {.command = Command::Edit, .menuItem = "EditMItem", .text = &GeneralWords::EDIT_QR, .menu = CommandMenu::Edit},
    {.command = Command::Insert, .menuItem = "InsertMItem", .text = &GeneralWords::INSERT_QR, .menu = CommandMenu::Edit},
    {.command = Command::Remove, .menuItem = "RemoveMItem", .text = &GeneralWords::REMOVE, .menu = CommandMenu::Edit,
     .toolbarItem = "RemoveItem", .caption = &GeneralWords::REMOVE, .icon = &Pictures::trashbin,
     .toolbarPlace = kFarEnd},
    {.command = Command::UndoRemove, .menuItem = "UndoRemoveMItem", .text = &GeneralWords::UNDO_REMOVE,
     .menu = CommandMenu::Edit, .shortcut = &UndoKeys, .toolbarItem = "UndoRemoveItem",
     .caption = &GeneralWords::UNDO_REMOVE, .icon = &Pictures::untrash, .toolbarPlace = kFarEnd + 1},
    {.command = Command::Print, .menuItem = "PrintMItem", .text = &GeneralWords::QR_PRINT, .menu = CommandMenu::Qr,
     .toolbarItem = "PrintItem", .caption = &GeneralWords::QR_PRINT, .icon = &Pictures::printerqr, .toolbarPlace = 2},
    {.command = Command::Validate, .menuItem = "ValidateMItem", .text = &GeneralWords::VALIDATE,
     .menu = CommandMenu::Qr, .toolbarItem = "ValidateItem", .caption = &GeneralWords::VALIDATE,
     .icon = &Pictures::checkqr, .toolbarPlace = kFarEnd + 2},
    {.command = Command::Sort, .menuItem = "SortMItem", .text = &GeneralWords::SORT, .menu = CommandMenu::Qr,
     .toolbarItem = "SortItem", .caption = &GeneralWords::SORT, .icon = &Pictures::intofolders,
     .toolbarPlace = kFarEnd + 3},
    // The way back of a sort, also while its button is out of sight (a grid
    // of another folder loaded meanwhile).
    {.command = Command::MoveBack, .menuItem = "MoveBackMItem", .text = &GeneralWords::MOVE_BACK,
     .menu = CommandMenu::Qr},
    {.command = Command::FennickWin, .menuItem = "fennickWinMItem", .text = &FennickText, .menu = CommandMenu::Window},
    {.command = Command::ZoomWin, .menuItem = "zoomWinMItem", .text = &ZoomWords::ENLARGED_VIEW,
     .menu = CommandMenu::Window},
    {.command = Command::Prefs, .menuItem = "PrefsMItem", .text = &GeneralWords::PREFERENCES,
     .menu = CommandMenu::Window, .role = QAction::PreferencesRole, .separatorBefore = true},
    {.command = Command::Update, .menuItem = "UpdateMItem", .text = &GeneralWords::CHECK_FOR_UPDATES,
     .menu = CommandMenu::Window, .role = QAction::ApplicationSpecificRole},
    {.command = Command::About, .menuItem = "AboutMItem", .text = &GeneralWords::ABOUT, .menu = CommandMenu::Window,
     .role = QAction::ApplicationSpecificRole},
};
// Each command needs exactly one entry, because the constructor fills mActions from the table.
// Only the number of entries is checked here, not that the commands differ.
static_assert(std::size(kEntries) == size_t(kCommandCount), "one entry per command");

const Entry* EntryOf(Command c) {
  for (const Entry& e : kEntries)
    if (e.command == c) return &e;
  return nullptr;
}

// The toolbar's tip is its caption as shown ("&&" shows one "&").
QString TipOf(const QString& caption) {
  QString tip;
  for (int i = 0; i < caption.size(); ++i) {
    // An "&" with a character after it is dropped and that character is taken as it is: "&Open"
    // gives "Open", "A && B" gives "A & B". A lone "&" at the end stays.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    tip += caption[i];
  }
  return tip;
}
}  // namespace

std::vector<CommandPlace> CommandPlaces() {
  std::vector<CommandPlace> places;
  // The values are matched to CommandPlace's members by position, so a change of their order there
  // must be made here too.
  for (const Entry& e : kEntries) places.push_back({e.command, e.menu, e.separatorBefore, e.toolbarPlace});
  return places;
}

QStringList CommandItemNames(Command c) {
  const Entry* e = EntryOf(c);
  if (!e) return {};
  QStringList names;
  if (e->toolbarItem) names << QString::fromLatin1(e->toolbarItem);
  // The move-back button is no toolbar item, so the table does not hold its name; it takes the
  // toolbar item's position in the list.
  if (c == Command::MoveBack) names << QString(Cmd::movebackEVPBtn);
  names << QString::fromLatin1(e->menuItem);
  return names;
}

// Names must be unique across commands: the first command with a matching name wins.
std::optional<Command> CommandNamed(const QString& name) {
  for (Command c : kCommands)
    for (const QString& n : CommandItemNames(c))
      if (SameItemName(name, n)) return c;
  return std::nullopt;
}

CommandActions* CommandActions::instance() {
  if (!gActions) gActions = new CommandActions();
  return gActions;
}

// The application object is the parent that deletes this one, so it must exist before the first
// call of instance().
CommandActions::CommandActions() : QObject(QCoreApplication::instance()) {
  for (const Entry& e : kEntries) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(e.menuItem));
    // The menu's text from the start: the context menus show it too.
    a->setText(e.text(QString()));
    if (e.toolbarItem) a->setProperty(kToolbarName, QString::fromLatin1(e.toolbarItem));
    // Indexed by the command's value, so the table can keep menu order whatever the order of the
    // enum.
    mActions[size_t(e.command)] = a;
  }
}

QAction* CommandActions::ForMenu(Command c) {
  QAction* a = Action(c);
  const Entry* e = EntryOf(c);
  if (!a || !e) return a;
  a->setText(e->text(QString()));
  a->setMenuRole(e->role);
  // An entry without a shortcut gets an empty one, which also removes whatever was set on the
  // action before.
  a->setShortcut(e->shortcut ? e->shortcut() : QKeySequence());
  return a;
}

QAction* CommandActions::ForToolbar(Command c) {
  QAction* a = Action(c);
  const Entry* e = EntryOf(c);
  if (!a || !e || !e->toolbarItem) return nullptr;
  // The tool button shows the icon text with the access-key convention intact
  // ("&&" displays one "&"); the menu shows the action's text; the tip is the
  // caption as shown, not the menu's longer text.
  const QString caption = e->caption(QString());
  // Set apart from the action's text, because one action serves both places: Create shows
  // CNG_MCREATE in the menu and CNG_CUSTNGALS on the toolbar.
  a->setIconText(caption);
  a->setToolTip(TipOf(caption));
  // A picture that comes back null leaves the action's icon as it was.
  if (const QPixmap icon = e->icon(); !icon.isNull()) a->setIcon(QIcon(icon));
  // The icon is the toolbar's: menus show texts only.
  a->setIconVisibleInMenu(false);
  return a;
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
  // The property exists only on actions with a toolbar item: Open gives "OpenItem", while Edit
  // falls back to its object name "EditMItem".
  return name.isValid() ? name.toString() : a->objectName();
}

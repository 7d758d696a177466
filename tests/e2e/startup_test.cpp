/*
 * Runs the application through whole sessions, from start to menu quit, and checks what is left in
 * the preferences file. The first test begins with no file and looks at the window, the command
 * states and the single write on quitting. The second seeds a file, quits, and starts again to see
 * that the values survive. Both queue the quit before entering the event loop, so the statements
 * after it see the application already shut down by its own menu command.
 */
#include "e2e_fixture.h"

#include "server/passwordgen.h"

#include <QTimer>

namespace E2e {
namespace {

TEST_F(AppTest, AFirstStartShowsTheMainWindowWithTheStartingCommandsAndQuitWritesThePreferencesOnce) {
  ASSERT_FALSE(QFile::exists(PrefsFilePath()));
  Start();
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(window()->isVisible());
  ASSERT_NE(app->EnlargedView(), nullptr);
  EXPECT_TRUE(model()->Records().Thumbs().empty());
  EXPECT_FALSE(app->ServerConfigured());

  // With no thumbnails loaded, commands that need pictures are expected off, while opening and
  // printing stay on. Each toolbar item is paired with its menu twin, so the two cannot drift
  // apart unnoticed.
  const QList<QPair<const char*, bool>> states = {
      {"OpenItem", true},        {"OpenMItem", true},       {"PrintItem", true},     {"PrintMItem", true},
      {"CreateItem", false},     {"CreateMItem", false},    {"RemoveItem", false},   {"RemoveMItem", false},
      {"UndoRemoveItem", false}, {"UndoRemoveMItem", false}, {"ValidateItem", false}, {"ValidateMItem", false},
      {"SortItem", false},       {"SortMItem", false},      {"EditMItem", false},    {"InsertMItem", false},
      {"PrefsMItem", true},      {"FileQuit", true}};
  for (const auto& [name, on] : states) {
    EXPECT_EQ(Shown(QString::fromLatin1(name)), on) << name;
    // Preferences and Quit are always offered and kept out of the command-state table.
    if (qstrcmp(name, "PrefsMItem") != 0 && qstrcmp(name, "FileQuit") != 0)
      EXPECT_EQ(app->IsItemEnabled(QString::fromLatin1(name)), on) << name;
  }

  // The photographer quits from the menu while the event loop runs.
  QTimer::singleShot(0, [this] { menuItem(QStringLiteral("FileQuit"))->trigger(); });
  // Blocks until the queued trigger ends the loop; a quit that failed to do so would hang here.
  QCoreApplication::exec();
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_FALSE(window()->isVisible());

  const QByteArray written = ReadFile(PrefsFilePath());
  ASSERT_FALSE(written.isEmpty());
  ASSERT_NE(gPrefsDict, nullptr);
  EXPECT_EQ(gPrefsDict->count(), 35);
  const QStringList keys = gPrefsDict->keys();
  EXPECT_TRUE(keys.contains(QStringLiteral("pass_offset")));
  // A key with an empty value may be written as a self-closing element, so either form counts.
  for (const QString& key : keys)
    EXPECT_TRUE(written.contains("<" + key.toUtf8() + ">") || written.contains("<" + key.toUtf8() + "/>"))
        << key.toStdString();
  EXPECT_TRUE(written.contains("<pass_offset>0</pass_offset>")) << written.toStdString();

  // Written once: the end of the run never writes it again.
  QFile::remove(PrefsFilePath());
  // With the file deleted first, any further write during these steps would recreate it and be
  // caught.
  app->Quit();
  app->Event_Close();
  app.reset();
  EXPECT_FALSE(QFile::exists(PrefsFilePath()));
}

TEST_F(AppTest, StoredPreferencesComeBackAtTheNextStart) {
  const QString folder = MakeShoot(QStringLiteral("shoot"), {{QStringLiteral("IMG_1.jpg")}});
  Start(PrefsXml({{QStringLiteral("pass_offset"), QStringLiteral("4711")}}));
  Open(folder);
  ASSERT_EQ(Names(), QStringList{QStringLiteral("IMG_1.jpg")});
  QTimer::singleShot(0, [this] { menuItem(QStringLiteral("FileQuit"))->trigger(); });
  QCoreApplication::exec();
  // Kept in a local because it is compared after the second start.
  const QString stored = SysPref(QStringLiteral("mruInPath"));
  ASSERT_FALSE(stored.isEmpty());
  EndRun();

  EXPECT_TRUE(ReadFile(PrefsFilePath()).contains("<pass_offset>4711</pass_offset>"));
  Start();
  EXPECT_EQ(SysPref(QStringLiteral("mruInPath")), stored);
  // The code counter goes on from where the last run left it.
  EXPECT_EQ(app->CodeGenerator()->GetLastOffset(), 4711);
}

}  // namespace
}  // namespace E2e

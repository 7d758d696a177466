#pragma once
// A started application for the shell's tests: the preferences folder emptied
// (or given a preferences file) before start, a model that records the
// commands it receives, and helpers to read the toolbar and the menus.

#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "shell/app.h"
#include "base/globals.h"
#include "shell/mainmenubar.h"
#include "base/sysprefshdl.h"
#include "shell/w1toolbar.h"
#include "shell/window1.h"
#include "support/recording_seams.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A model that records the operations the main window calls.
class CommandLogHdl : public ThumbnailHdl {
public:
  QStringList calls;
  bool scrolls = false;  // what Scroll2Selected answers

  void RemoveSelected() override { calls << QStringLiteral("RemoveSelected"); }
  void UndoRemove() override { calls << QStringLiteral("UndoRemove"); }
  void LoadThumbs() override { calls << QStringLiteral("LoadThumbs"); }
  bool QualifyThumbnails() override {
    calls << QStringLiteral("QualifyThumbnails");
    return true;
  }
  void DoSort() override { calls << QStringLiteral("DoSort"); }
  void MoveBack() override { calls << QStringLiteral("MoveBack"); }
  void ShowZoom() override { calls << QStringLiteral("ShowZoom"); }
  void SelectNextPrevious(bool previous) override {
    calls << (previous ? QStringLiteral("SelectPrevious") : QStringLiteral("SelectNext"));
  }
  bool Scroll2Selected() override {
    calls << QStringLiteral("Scroll2Selected");
    return scrolls;
  }
  void SetSelectedQR(const QString& code) override { calls << QStringLiteral("SetSelectedQR:") + code; }
  void InsertQRThumbnail(const QString& code) override {
    calls << QStringLiteral("InsertQRThumbnail:") + code;
  }
};

inline QString PrefsFilePath() {
  return QDir(SysPrefsHdl::PreferencesFolder()).filePath(QString::fromUtf8(SysPrefsHdl::kDefaultFileName));
}

inline void WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A preferences file holding the given keys and values.
inline QByteArray PrefsXml(const QList<QPair<QString, QString>>& entries) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>";
  for (const auto& [k, v] : entries)
    xml += "<" + k.toUtf8() + ">" + v.toHtmlEscaped().toUtf8() + "</" + k.toUtf8() + ">";
  xml += "</root>\n";
  return xml;
}

class ShellAppTest : public ::testing::Test {
protected:
  void SetUp() override {
    QDir folder(SysPrefsHdl::PreferencesFolder());
    folder.remove(QString::fromUtf8(SysPrefsHdl::kDefaultFileName));
    folder.remove(QStringLiteral("Tessmark mrunos.txt"));
    folder.remove(QStringLiteral("Tessmark fennick.moveback"));  // a sort another test left unfinished
  }
  void TearDown() override { app.reset(); }

  // Ends this run as the process would end: the next Start is a new run with
  // nothing of this one's preferences left in memory.
  void EndRun() {
    app.reset();
    gPrefsDict.reset();
  }

  // Starts the application (a non-null prefs is written as the preferences
  // file first) and lets its start finish.
  void Start(const QByteArray& prefs = QByteArray()) {
    Launch(prefs);
    FinishStart();
  }

  // Starts the application and returns at once: its delayed bring-to-front of
  // the main window is still pending.
  void Launch(const QByteArray& prefs = QByteArray()) {
    if (!prefs.isNull()) WriteFile(PrefsFilePath(), prefs);
    app = std::make_unique<App>();
    app->SetMainScreenAreaForTesting(QRect(0, 22, 1920, 1056));
    app->Event_Open();
  }

  // Runs the start's delayed bring-to-front now. Left to its timer, it fires
  // half a second after the start, or later on a busy machine: in the middle
  // of a test, pulling the main window over the window the test works in and
  // taking the focus from its fields.
  void FinishStart() {
    BringToFront* timer = app->FrontTimer();
    if (!timer || !timer->isActive()) return;
    timer->stop();
    timer->Event_Action();
  }

  // Puts a recording model behind the main window's pane.
  CommandLogHdl* UseCommandLog() {
    log = std::make_shared<CommandLogHdl>();
    pane()->SetThumbnailHdl(log.get());
    return log.get();
  }

  Window1* window() const { return app->MainWindow(); }
  Thumbspane* pane() const { return window()->theThumbsPane(); }
  QAction* toolItem(const QString& name) const { return window()->MyToolBar()->Item(name); }
  QAction* menuItem(const QString& name) const { return MainMenuBar::instance()->Item(name); }

  std::unique_ptr<App> app;
  std::shared_ptr<CommandLogHdl> log;
};

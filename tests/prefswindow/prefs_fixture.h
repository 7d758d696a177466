#pragma once
// The started application with its preferences window opened through the
// main window's command, as a photographer opens it.

#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "prefswindow/prefsmenubar.h"
#include "prefswindow/prefswin.h"
#include "prefswindow/printprefcontrol.h"
#include "shell/app.h"
#include "base/globals.h"
#include "support/grid_fixtures.h"
#include "support/recording_seams.h"

// The started application of the shell's own tests, with its preferences helpers.
#include "support/shell_app_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

class PrefsTest : public ShellAppTest {
protected:
  void TearDown() override {
    if (prefs) {
      prefs->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ShellAppTest::TearDown();
  }

  // Starts the program (with prefs as its preferences file when not null) and
  // opens the preferences window, active.
  void OpenPrefs(const QByteArray& prefsFile = QByteArray()) {
    Start(prefsFile);
    Reopen();
  }

  // The preferences command again (after the window closed: a fresh window).
  void Reopen() {
    window()->ActionHdl(Command::Prefs);
    prefs = window()->PrefsWindow();
    ASSERT_TRUE(prefs);
    prefs->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(prefs));
  }

  // Ends the program (closing the window first) and removes its preferences
  // file, for the next row of a table.
  void Restart() {
    if (prefs) ClosePrefs();
    EndRun();
    QFile::remove(PrefsFilePath());
  }

  // Closes the window by its close box; it is gone afterwards.
  void ClosePrefs() {
    ASSERT_TRUE(prefs);
    prefs->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prefs.isNull());
  }

  // Types text into field (replacing what it holds) after giving it the focus.
  static void Type(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    field->insert(text);
  }

  // Moves the focus from where it is to other, as a Tab or a click would.
  static void FocusTo(QWidget* other) { other->setFocus(Qt::TabFocusReason); }

  // Puts count loaded images into the main window's model.
  void LoadImages(int count) {
    for (int i = 0; i < count; ++i)
      pane()->Controller()->Records().AddThumb(
          GridMakeThumb(QString(), QStringLiteral("IMG_%1.jpg").arg(i + 1)));
  }

  PrintPrefControl* panel() const { return prefs->thePPControl(); }

  QPointer<PrefsWin> prefs;
};

/*
 * Checks logging, message boxes, system preferences and the masking of secrets through recorders.
 * testLog, testUi and testFatal keep what would be written or shown, and a fatal stop arrives as a
 * Seams::FatalStopped exception. The tests fill the global gPrefsDict themselves; it serves the
 * preference lookups and also supplies the secrets that Log masks. The last test uses the
 * production stop instead, in a child process.
 */
#include "base/globals.h"
#include "base/masking.h"
#include "base/seams.h"
#include "support/recording_seams.h"

#include <gtest/gtest.h>

TEST(Globals, LogWritesTrimmedLineOnlyWhileLoggingIsOn) {
  Log(QStringLiteral("  word \n"));
  EXPECT_TRUE(testLog().lines.isEmpty());
  // Switching on brings nothing back: the line logged before is lost, and only the next one is
  // recorded.
  SetLoggingEnabled(true);
  Log(QStringLiteral("  word \n"));
  EXPECT_EQ(testLog().lines, QStringList{QStringLiteral("word")});
}

TEST(Globals, MyMsgBoxWithType48ShowsTheErrorBoxAndReturnsZero) {
  testUi().answers.push_back(Seams::kBtnCancel);
  EXPECT_EQ(MyMsgBox(QStringLiteral("careful"), 48), 0);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_EQ(testUi().boxes[0].title, QStringLiteral("Error"));
}

TEST(Globals, DeolPutsOneEmptyLineBeforeTheDetail) {
  const QString msg = QStringLiteral("text") + DEOL() + QStringLiteral("(detail)");
  // Three pieces with an empty one in the middle mean that DEOL gives exactly two line breaks.
  EXPECT_EQ(msg.split('\n'), (QStringList{"text", "", "(detail)"}));
}

TEST(Globals, SysPrefWithUnknownKeyStopsWithItsMessage) {
  gPrefsDict = Dict::create();
  gPrefsDict->set(QStringLiteral("known"), QStringLiteral("v"));
  EXPECT_EQ(SysPref(QStringLiteral("known")), QStringLiteral("v"));
  EXPECT_THROW(SysPref(QStringLiteral("nokey")), Seams::FatalStopped);
  EXPECT_EQ(testFatal().messages.value(0),
            QStringLiteral("Trying to access a non-existing system preference: nokey, must Quit."));
  EXPECT_THROW(SetSysPref(QStringLiteral("nokey"), QStringLiteral("x")), Seams::FatalStopped);
  EXPECT_EQ(testFatal().messages.value(1),
            QStringLiteral("Trying to access a non-existing system preference: nokey"));
  // The refused write must not leave the key behind, or a later SysPref would find it.
  EXPECT_FALSE(gPrefsDict->hasKey(QStringLiteral("nokey")));
  // With no dictionary at all, even the key that was found a moment ago stops the program, with a
  // message that names no key.
  gPrefsDict.reset();
  EXPECT_THROW(SysPref(QStringLiteral("known")), Seams::FatalStopped);
  EXPECT_EQ(testFatal().messages.value(2),
            QStringLiteral("Trying to access a non-existing system preferences, must Quit."));
  // All three are plain boxes, not the error box.
  EXPECT_EQ(testFatal().plain, (std::vector<bool>{true, true, true}));
}

TEST(Globals, LogNeverWritesTheAccountKeyOrKeltCode) {
  gPrefsDict = Dict::create();
  gPrefsDict->set(QStringLiteral("license"), QStringLiteral("S3cr/t\"key"));
  gPrefsDict->set(QStringLiteral("keltcode"), QStringLiteral("kelt42"));
  SetLoggingEnabled(true);
  Log(QStringLiteral("request license=S3cr/t\"key kelt=kelt42"));
  // The same key in two more spellings: escaped for JSON, with a backslash before the quote, and
  // percent-encoded, where the slash is %2F and the quote %22.
  Log(QStringLiteral(R"({"license":"S3cr/t\"key"} S3cr%2Ft%22key)"));
  ASSERT_EQ(testLog().lines.size(), 2);
  for (const QString& line : testLog().lines) {
    EXPECT_FALSE(line.contains(QStringLiteral("S3cr"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("kelt42"))) << line.toStdString();
  }
  EXPECT_EQ(testLog().lines[0], QStringLiteral("request license=*** kelt=***"));
}

TEST(Globals, SecretsAreMaskedByOneRuleWhateverTheirLength) {
  const struct {
    const char* line;
    // The order given here must not matter. If abc were masked before abcdef, the second line
    // would come out as sid=***def and show the rest of the longer secret.
    QStringList secrets;
    const char* masked;
  } cases[] = {
      {"kelt=k4 key=k4", {"k4"}, "kelt=*** key=***"},  // short secrets too
      {"sid=abcdef tail=abc", {"abc", "abcdef"}, "sid=*** tail=***"},  // the longer first
      {R"({"v":"a\"b"} a%22b a"b)", {"a\"b"}, R"({"v":"***"} *** ***)"},
      {"nothing  to hide", {"", "  "}, "nothing  to hide"},  // blank secrets mask nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MaskSecretValues(QString::fromUtf8(c.line), c.secrets), QString::fromUtf8(c.masked));
  }
}

TEST(GlobalsDeathTest, FatalStopEndsTheProgramWithNonZeroStatus) {
  // This style starts the test program anew for the child, so threads of the parent are not
  // carried into it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child, so the exchanged seams and the reset dictionary do not reach
  // other tests. Returning normally or dying from a signal would fail; only exit status 1 passes.
  EXPECT_EXIT(
      {
        Seams::setUi(&testUi());   // the box is recorded, not shown
        Seams::setFatal(nullptr);  // the production stop
        gPrefsDict.reset();
        SysPref(QStringLiteral("thumb_size"));
      },
      ::testing::ExitedWithCode(1), "");
}

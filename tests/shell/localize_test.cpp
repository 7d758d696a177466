#include "shell/apptexts.h"
#include "shell/generalwords.h"
#include "shell/localize.h"

#include "support/shell_printers.h"

#include <gtest/gtest.h>

TEST(Localize, DefaultsComeBackExactly) {
  EXPECT_EQ(GeneralWords::TXT_PLEASE_WAIT(),
            QString::fromUtf8("Connecting Galvora on server.\nPlease wait \xE2\x80\xA6"));
  EXPECT_EQ(GeneralWords::ERR_XML_PREFS(),
            QStringLiteral("An unexpected XML error occurred while reading or writing the "
                           "preferences. \nTherfor the application must shut down."));
  EXPECT_EQ(GeneralWords::ERR_DIR_NOT_READABLE(),
            QString::fromUtf8("The selected directory isn\xE2\x80\x99t readable by you."));
  EXPECT_EQ(GeneralWords::VALIDATION_REPORT(), QStringLiteral("Result of last Inspection"));
  EXPECT_EQ(GeneralWords::CNG_CUSTNGALS(), QStringLiteral("Cust. && Gals."));
  EXPECT_EQ(GeneralWords::PREFERENCES(), QString::fromUtf8("Preferences\xE2\x80\xA6"));
  EXPECT_EQ(AppTexts::QUIT_KEY(), QStringLiteral("Cmd+Q"));
  EXPECT_EQ(AppTexts::CUT(), QStringLiteral("Cu&t"));
}

TEST(Localize, TranslationIsLookedUpAtEachCall) {
  SetTranslation(QStringLiteral("de"), QStringLiteral("GeneralWords.CANCEL"),
                 QStringLiteral("abbrechen"));
  SetTranslation(QStringLiteral("de"), QStringLiteral("App.QUIT_KEY"), QString(""));
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de")), QStringLiteral("abbrechen"));
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de_AT")), QStringLiteral("abbrechen"));
  EXPECT_EQ(AppTexts::QUIT_KEY(QStringLiteral("de")), QString());
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("fr")), QStringLiteral("cancel"));
  EXPECT_EQ(GeneralWords::SAVE(QStringLiteral("de")), QStringLiteral("save"));
  SetTranslation(QStringLiteral("de"), QStringLiteral("GeneralWords.CANCEL"),
                 QStringLiteral("Abbruch"));
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de")), QStringLiteral("Abbruch"));
  ClearTranslations();
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de")), QStringLiteral("cancel"));
}

/*
 * Checks how a text constant finds its wording: it is looked up by language under the key
 * Owner.NAME, and the built-in default stands in where no translation is stored. SetTranslation
 * changes a table shared by all the tests, so each of them ends with ClearTranslations() to keep
 * its entries from reaching the next.
 */
#include "controls/apptexts.h"
#include "base/generalwords.h"
#include "base/localize.h"

#include "support/locale_scope.h"
#include "support/shell_printers.h"

#include <gtest/gtest.h>

namespace {

namespace Sample {
FENNICK_TEXT("Sample", WAIT, "Bitte warten \xE2\x80\xA6 \xE2\x80\x9E" "Galerie\xE2\x80\x9C")
}  // namespace Sample

}  // namespace

TEST(Localize, ADefaultIsReadAsUtf8AndLookedUpAsOwnerDotName) {
  // Written in UTF-16, so the two forms agree only if the bytes of the default are decoded as
  // UTF-8: E2 80 A6 has to become the single character U+2026.
  const QString english = QString::fromUtf16(u"Bitte warten \u2026 \u201EGalerie\u201C");
  EXPECT_EQ(Sample::WAIT(), english);
  // The constant's name alone is no key: another owner may have one of that name.
  SetTranslation(QStringLiteral("fr"), QStringLiteral("WAIT"), QStringLiteral("Autre"));
  // A French text is stored under WAIT, but the lookup asks for Sample.WAIT and so falls back to
  // the default.
  EXPECT_EQ(Sample::WAIT(QStringLiteral("fr")), english);
  SetTranslation(QStringLiteral("fr"), QStringLiteral("Sample.WAIT"), QStringLiteral("Patientez"));
  EXPECT_EQ(Sample::WAIT(QStringLiteral("fr")), QStringLiteral("Patientez"));
  ClearTranslations();
}

TEST(Localize, WithoutALanguageTheUsersOwnIsAsked) {
  SetTranslation(QStringLiteral("de"), QStringLiteral("GeneralWords.CANCEL"), QStringLiteral("abbrechen"));
  {
    // The region does not matter: the German of Austria finds the text stored under plain de. The
    // block ends this scope before the next locale is set.
    LocaleScope german(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(GeneralWords::CANCEL(), QStringLiteral("abbrechen"));
  }
  {
    LocaleScope french(QLocale(QLocale::French, QLocale::France));
    // Nothing is stored for French, so the result is the default, the same as for en.
    EXPECT_EQ(GeneralWords::CANCEL(), GeneralWords::CANCEL(QStringLiteral("en")));
  }
  ClearTranslations();
}

TEST(Localize, TranslationIsLookedUpAtEachCall) {
  SetTranslation(QStringLiteral("de"), QStringLiteral("GeneralWords.CANCEL"),
                 QStringLiteral("abbrechen"));
  SetTranslation(QStringLiteral("de"), QStringLiteral("App.QUIT_KEY"), QString(""));
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de")), QStringLiteral("abbrechen"));
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de_AT")), QStringLiteral("abbrechen"));
  EXPECT_EQ(AppTexts::QUIT_KEY(QStringLiteral("de")), QString());
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("fr")), QStringLiteral("cancel"));
  // The fallback works for each constant on its own: German has a text for CANCEL but none for
  // SAVE, which keeps its default.
  EXPECT_EQ(GeneralWords::SAVE(QStringLiteral("de")), QStringLiteral("save"));
  SetTranslation(QStringLiteral("de"), QStringLiteral("GeneralWords.CANCEL"),
                 QStringLiteral("Abbruch"));
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de")), QStringLiteral("Abbruch"));
  // A null text takes one translation away, an empty one stays a translation.
  SetTranslation(QStringLiteral("de"), QStringLiteral("GeneralWords.CANCEL"), QString());
  EXPECT_EQ(GeneralWords::CANCEL(QStringLiteral("de")), QStringLiteral("cancel"));
  EXPECT_EQ(AppTexts::QUIT_KEY(QStringLiteral("de")), QString());
  ClearTranslations();
  EXPECT_EQ(AppTexts::QUIT_KEY(QStringLiteral("de")), AppTexts::QUIT_KEY(QStringLiteral("en")));
}

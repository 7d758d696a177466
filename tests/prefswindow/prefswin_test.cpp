/*
 * Drives the preferences window inside the running application and checks where each entry ends
 * up: in the fields, in the preferences held in memory (SysPref), in the server commands and in
 * the file. Leaving the address or kelt-code field stores that value in memory at once, while the
 * file is checked to change only after the window has closed or the program has ended. Tests with
 * a table call Restart() before each row, so a row begins without the previous run, window or
 * file. The pointer prefs becomes null once the window is deleted, so what a test needs from a
 * field must be read before closing.
 */
#include "prefs_fixture.h"

#include "prefswindow/prefwords.h"
#include "base/localize.h"
#include "base/utilfuncs.h"
#include "support/label_fit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDevice>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Lower-case hex is the stored form: a row below types the same digits in upper case and still
// expects this spelling.
const QString kSecretMd5 = QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");  // MD5 of "secret"

// ---------------------------------------------------------------- texts

TEST(PrefWordsTest, EveryTextIsItsEnglishDefaultWithoutATranslation) {
  // Translations outlive a single test, so one set earlier in the same process would replace a
  // default here.
  ClearTranslations();
  struct Row {
    // A call through a plain function pointer cannot use a default argument, so the loop below
    // passes QString() itself.
    QString (*text)(const QString&);
    const char* expected;
  };
  // The escapes are the UTF-8 bytes of typographic quotes, hence fromUtf8() in the loop. A hex
  // escape runs on for as long as hex digits follow, so a text changed here must not put a digit
  // or a letter from a to f straight after one; at present s, H and the closing bracket end them.
  const Row rows[] = {
      {PrefWords::PREF_TITLE, "Preferences"},
      {PrefWords::LABEL_GALVORA_URL, "Link to Your Galvora installation"},
      {PrefWords::LABEL_LICENSE, "Galvora license key"},
      {PrefWords::LABEL_KELT_CODE, "Kelt-Code/Login"},
      {PrefWords::GALVORA_INTRO,
       "For balancing QR codes/passwords with existing galleries, customers of Galvora will enter "
       "connection credentials to Galvora on their remote web server here. These credentials are "
       "needed for printing QR codes too.  "},
      {PrefWords::LABEL_TEST_CONN, "Check connectivity"},
      {PrefWords::QR_CODE_PRINTING, "QR code printing"},
      {PrefWords::LABEL_HEADING, "Heading"},
      {PrefWords::LABEL_LOGO, "Logo path (max. 5x5cm, 300dpi)"},
      {PrefWords::LABEL_ADDR_BLOCK, "Address block"},
      {PrefWords::LABEL_WELCOME, "Welcome text"},
      {PrefWords::DOLINK, "link to"},
      {PrefWords::TITLE_SELECT_LOGO, "Logo Link Path"},
      {PrefWords::TXT_SELECT_LOGO, "Select your logo, having max. 5x5cm, 300dpi, RGB"},
      {PrefWords::LABEL_GROUPNAME, "Group-/Customer\xE2\x80\x99s name"},
      {PrefWords::LABEL_GROUPNAME_SUB,
       "(= \xE2\x80\x9EHeadline, visible in customer's area\xE2\x80\x9C)"},
      {PrefWords::TXT_SET_BY_GALVORA, "set by Galvora"},
      {PrefWords::LABEL_GB_BCARDS, "Business cards"},
      {PrefWords::LABEL_GB_DINA4, "DIN A4 Pages"},
      {PrefWords::LABEL_BC_ONLINESHOP, "Online shop"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.text(QString()), QString::fromUtf8(r.expected));
  // The two blanks at the end belong to the text. This call also goes through the default
  // argument, which the table cannot reach.
  EXPECT_TRUE(PrefWords::GALVORA_INTRO().endsWith(QStringLiteral("too.  ")));
}

TEST_F(PrefsTest, EveryLabelOfBothTabsShowsItsWholeText) {
  OpenPrefs();
  // A tab widget shows one page at a time, so each page is brought to the front before its labels
  // are measured.
  for (const int tab : {0, 1}) {
    prefs->PrefPanel()->setCurrentIndex(tab);
    EXPECT_TRUE(CutOffLabels(prefs).isEmpty()) << tab << ": " << CutOffLabels(prefs).join("; ").toStdString();
  }
}

TEST_F(PrefsTest, TheWindowShowsItsTextsAsTranslatedWhenItIsBuilt) {
  ClearTranslations();
  // Translations are keyed by the language alone: a locale name such as de_DE is cut at the
  // underscore and gives de.
  const QString lang = QLocale().name().section(QLatin1Char('_'), 0, 0);
  SetTranslation(lang, QStringLiteral("PrefWords.LABEL_WELCOME"), QStringLiteral("Willkommenstext"));
  SetTranslation(lang, QStringLiteral("PrefWords.PREF_TITLE"), QStringLiteral("Einstellungen"));
  OpenPrefs();
  // Clearing before the checks proves that the widgets keep the texts they were built with. It
  // also keeps these two translations out of later tests.
  ClearTranslations();
  EXPECT_EQ(prefs->windowTitle(), QStringLiteral("Einstellungen"));
  // Both welcome labels show the one text.
  EXPECT_EQ(panel()->welcomLbl()->text(), QStringLiteral("Willkommenstext"));
  EXPECT_EQ(panel()->bcWelcomLbl()->text(), QStringLiteral("Willkommenstext"));
  // No translation was set for these texts, so they appear in their defaults beside the translated
  // ones.
  EXPECT_EQ(prefs->PrefPanel()->tabText(0), QStringLiteral("QR code printing"));
  EXPECT_EQ(prefs->PrefPanel()->tabText(1), QStringLiteral("Galvora"));
  EXPECT_EQ(prefs->testConnBtn()->text(), QStringLiteral("test ..."));
}

// ---------------------------------------------------------------- the window

TEST_F(PrefsTest, OpensFixedSizedOnTheCardTabWithEveryFieldFromThePreferences) {
  OpenPrefs(PrefsXml({{"galvora_url", "gal.example"},
                      {"license", "LIC-1"},
                      {"keltcode", "0123456789abcdef0123456789abcdef"},
                      {"print_heading", "Kennwort"},
                      {"print_logo", "/home/WOLFGANG/MEDIA/WERBEMITTEL/MUSTERMANN/LOGOS/WWM-logo.png"},
                      {"print_adr", "Studio\nStreet 1"},
                      {"print_welcome", "Welcome %s"},
                      {"print_bc_welcome", "BC welcome"},
                      {"print_bc_shop", "Shop %s"}}));
  EXPECT_EQ(prefs->PrefPanel()->currentIndex(), 0);
  EXPECT_EQ(prefs->linkTxt()->text(), QStringLiteral("gal.example"));
  EXPECT_EQ(prefs->licenseTxt()->text(), QStringLiteral("LIC-1"));
  EXPECT_EQ(prefs->keltcodeTxt()->text(), QStringLiteral("0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(prefs->licenseTxt()->echoMode(), QLineEdit::Normal);
  // Masking changes only what is drawn; text() still returns the stored digest, as checked above.
  EXPECT_EQ(prefs->keltcodeTxt()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(panel()->headingTxt()->text(), QStringLiteral("Kennwort"));
  EXPECT_EQ(panel()->LogoPath(), QStringLiteral("/home/WOLFGANG/MEDIA/WERBEMITTEL/MUSTERMANN/LOGOS/WWM-logo.png"));
  // The field holds a shortened form and the panel keeps the full path. Code that needs the real
  // path must therefore ask LogoPath() and not read the field. The next two checks pin the
  // shortening: an ellipsis inside, the file name whole at the end.
  EXPECT_EQ(panel()->logoTxt()->text(), OnlyNnoExt(panel()->LogoPath(), 40, true));
  EXPECT_TRUE(panel()->logoTxt()->text().contains(QStringLiteral("...")));
  EXPECT_TRUE(panel()->logoTxt()->text().endsWith(QStringLiteral("WWM-logo.png")));
  // Longer than its field: the field shows the path from its start.
  EXPECT_GT(QFontMetrics(panel()->logoTxt()->font()).horizontalAdvance(panel()->logoTxt()->text()),
            panel()->logoTxt()->width());
  // A line edit scrolls to its cursor, and setting a text leaves the cursor at the end. Without a
  // move back to 0 a path this long would show its tail.
  EXPECT_EQ(panel()->logoTxt()->cursorPosition(), 0);
  EXPECT_EQ(panel()->adrTA()->toPlainText(), QStringLiteral("Studio\nStreet 1"));
  EXPECT_EQ(panel()->welcomeTA()->toPlainText(), QStringLiteral("Welcome %s"));
  EXPECT_EQ(panel()->bcWelcomeTA()->toPlainText(), QStringLiteral("BC welcome"));
  EXPECT_EQ(panel()->bcOnlineShopTA()->toPlainText(), QStringLiteral("Shop %s"));

  // Fixed size: 600 x 400 below the menu bar, not resizable, no minimise or zoom box.
  ASSERT_TRUE(prefs->MenuBar());
  // Equal minimum and maximum sizes are what stops the user from resizing the window.
  EXPECT_EQ(prefs->minimumSize(), prefs->maximumSize());
  EXPECT_EQ(prefs->width(), 600);
  // The menu bar's height depends on style and font, so it is subtracted instead of being part of
  // the expected number.
  EXPECT_EQ(prefs->height() - prefs->MenuBar()->height(), 400);
  EXPECT_FALSE(prefs->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(prefs->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(prefs->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(prefs->isModal());
  // The keyboard walks the account fields in their order.
  prefs->PrefPanel()->setCurrentIndex(1);
  prefs->linkTxt()->setFocus(Qt::MouseFocusReason);
  // The casts give the list one element type, which the loop needs to deduce it. Starting from the
  // address field, the expected walk is licence, kelt code, test button.
  for (QWidget* next : {static_cast<QWidget*>(prefs->licenseTxt()), static_cast<QWidget*>(prefs->keltcodeTxt()),
                        static_cast<QWidget*>(prefs->testConnBtn())}) {
    // Each Tab goes to whatever holds the focus now, so one wrong stop makes the following checks
    // fail as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

// The kelt-code step, on each of its three paths: leaving the field, the
// connection test, closing at once (the field never lost the focus).
TEST_F(PrefsTest, TheKeltCodeIsStoredAsItsDigestAndTheFieldShowsWhatIsStored) {
  struct Row {
    const char* stored;
    const char* typed;  // null: the field is left as it opened
    QString expected;
  };
  // The rows in turn: blanks around the code are cut before hashing; a digest typed in upper case
  // counts as the stored code and is not hashed again; an untouched field keeps its digest; an
  // empty or blank field removes the code; a blank and a non-ASCII letter inside the code are part
  // of what is hashed.
  const Row rows[] = {
      {"", "  secret ", kSecretMd5},
      {"5eb65d433a752f20d1da4eb86c784c8a", "5EF50BDFAEBA5BE9DABDC9804099A663", kSecretMd5},
      {"5eb65d433a752f20d1da4eb86c784c8a", nullptr, kSecretMd5},
      {"5eb65d433a752f20d1da4eb86c784c8a", "", QString()},
      {"5eb65d433a752f20d1da4eb86c784c8a", "   ", QString()},
      {"5eb65d433a752f20d1da4eb86c784c8a", "Geheim \xC3\xA4", Dm5(QString::fromUtf8("Geheim \xC3\xA4"))},
  };
  // Both paths must end in the same stored value. With CloseAtOnce the test moves the focus
  // nowhere, so closing has to bring the step about.
  enum Path { LeaveField, CloseAtOnce };
  for (const Path path : {LeaveField, CloseAtOnce}) {
    for (const Row& r : rows) {
      // A std::string must not be built from a null pointer, so the untouched row gets a text of
      // its own.
      SCOPED_TRACE(std::string(r.typed ? r.typed : "(untouched)") + (path == LeaveField ? " left" : " closed"));
      Restart();
      OpenPrefs(PrefsXml({{"keltcode", r.stored}}));
      // Taken after opening, so the comparison below sees only what leaving the field does to the
      // file.
      const QByteArray fileAtOpening = ReadFile(PrefsFilePath());
      prefs->PrefPanel()->setCurrentIndex(1);
      // Type() would select and replace the content, so the untouched row has to skip it
      // altogether.
      if (r.typed) Type(prefs->keltcodeTxt(), QString::fromUtf8(r.typed));
      if (path == LeaveField) {
        // Qt delivers the focus change within this call, so the results can be read on the next
        // line. It needs an active window, which is why Reopen() waits for activation.
        FocusTo(prefs->licenseTxt());
        EXPECT_EQ(SysPref(QStringLiteral("keltcode")), r.expected);
        EXPECT_EQ(prefs->keltcodeTxt()->text(), r.expected);
        // Nothing reaches the file while the window is open.
        EXPECT_EQ(ReadFile(PrefsFilePath()), fileAtOpening);
      }
      ClosePrefs();
      // On the first path this is a second check: closing runs over a field that already shows the
      // digest and must not hash it once more.
      EXPECT_EQ(SysPref(QStringLiteral("keltcode")), r.expected);
      const QByteArray file = ReadFile(PrefsFilePath());
      // An empty code may be written as an empty pair of tags or as one self-closing tag, and both
      // are accepted.
      EXPECT_TRUE(file.contains("<keltcode>" + r.expected.toUtf8() + "</keltcode>") ||
                  (r.expected.isEmpty() && file.contains("<keltcode/>")))
          << file.constData();
      // The code as typed is never stored.
      const QString typed = QString::fromUtf8(r.typed ? r.typed : "").trimmed();
      // Two kinds of row are left out: an empty text, which every file contains, and a typed
      // digest, which is the stored value in another case. For "  secret " the file is searched
      // for "secret".
      if (!typed.isEmpty() && typed.compare(r.expected, Qt::CaseInsensitive) != 0)
        EXPECT_FALSE(file.contains(typed.toUtf8()));
    }
  }
}

TEST_F(PrefsTest, ClickingIntoTheKeltCodeFieldSelectsAllOfAStoredCodeOrOnlyFocusesAnEmptyOne) {
  OpenPrefs(PrefsXml({{"keltcode", "5eb65d433a752f20d1da4eb86c784c8a"}}));
  prefs->PrefPanel()->setCurrentIndex(1);
  FocusTo(prefs->linkTxt());
  // With the cursor at the start and the focus elsewhere, nothing is selected beforehand. An
  // ordinary click would only place the cursor, so a full selection has to come from the field's
  // own handling of the click.
  prefs->keltcodeTxt()->setCursorPosition(0);
  QTest::mouseClick(prefs->keltcodeTxt(), Qt::LeftButton, {}, QPoint(30, 5));
  EXPECT_TRUE(prefs->keltcodeTxt()->hasFocus());
  EXPECT_EQ(prefs->keltcodeTxt()->selectedText(), kSecretMd5);
  // Typing replaces the stored code whole.
  QTest::keyClicks(prefs->keltcodeTxt(), QStringLiteral("new"));
  EXPECT_EQ(prefs->keltcodeTxt()->text(), QStringLiteral("new"));

  // Clearing and then leaving the field also empties the stored code, so the second click meets a
  // field with nothing to select.
  prefs->keltcodeTxt()->clear();
  FocusTo(prefs->linkTxt());
  EXPECT_EQ(SysPref(QStringLiteral("keltcode")), QString());
  QTest::mouseClick(prefs->keltcodeTxt(), Qt::LeftButton, {}, QPoint(30, 5));
  EXPECT_TRUE(prefs->keltcodeTxt()->hasFocus());
  EXPECT_FALSE(prefs->keltcodeTxt()->hasSelectedText());
}

TEST_F(PrefsTest, LeavingTheAddressFieldStoresItTrimmedAndSwitchesTheServerCommands) {
  struct Row {
    const char* typed;
    int images;
    const char* stored;
    bool server, create, validate;  // validate: its state afterwards (it starts off)
  };
  // Creating depends on the address alone, validating on the address and on loaded images. The
  // first two rows differ only in the images, 0 against 2, and only the validate state changes. A
  // blank and a tab count as no address, and then even 2 images leave validating off.
  const Row rows[] = {
      {"  http://127.0.0.1:8080  ", 0, "http://127.0.0.1:8080", true, true, false},
      {"  http://127.0.0.1:8080  ", 2, "http://127.0.0.1:8080", true, true, true},
      {"", 2, "", false, false, false},
      {" \t ", 2, "", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    Restart();
    OpenPrefs();
    // Loaded before the address is typed and without a Publish() call after it, so the step run on
    // leaving the field has to take the images into account.
    LoadImages(r.images);
    prefs->PrefPanel()->setCurrentIndex(1);
    Type(prefs->linkTxt(), QString::fromUtf8(r.typed));
    FocusTo(prefs->licenseTxt());
    EXPECT_EQ(SysPref(QStringLiteral("galvora_url")), QString::fromUtf8(r.stored));
    EXPECT_EQ(prefs->linkTxt()->text(), QString::fromUtf8(r.typed));  // the field keeps its blanks
    EXPECT_EQ(app->ServerConfigured(), r.server);
    // Each command has two names, one for its toolbar item and one for its menu item, and both
    // must change together.
    for (const char* name : {"CreateItem", "CreateMItem"})
      EXPECT_EQ(app->IsItemEnabled(QString::fromLatin1(name)), r.create) << name;
    for (const char* name : {"ValidateItem", "ValidateMItem"})
      EXPECT_EQ(app->IsItemEnabled(QString::fromLatin1(name)), r.validate) << name;
    // The application's record of the state is not enough: the toolbar item itself has to follow
    // it.
    EXPECT_EQ(toolItem(QStringLiteral("CreateItem"))->isEnabled(), r.create);
  }
}

TEST_F(PrefsTest, EmptyingTheAddressTurnsOffCreateAndValidateEvenWithImagesLoaded) {
  OpenPrefs(PrefsXml({{"galvora_url", "127.0.0.1:1"}}));
  LoadImages(3);
  // The grid says what it holds now: validating comes on.
  pane()->Controller()->Publish({Command::Validate});
  // These four conditions must hold first; otherwise the checks for "off" at the end would pass
  // without anything having been switched off.
  ASSERT_TRUE(app->IsItemEnabled(QStringLiteral("ValidateItem")));
  ASSERT_TRUE(app->IsItemEnabled(QStringLiteral("ValidateMItem")));
  ASSERT_TRUE(app->ServerConfigured());
  ASSERT_TRUE(app->IsItemEnabled(QStringLiteral("CreateItem")));
  prefs->PrefPanel()->setCurrentIndex(1);
  Type(prefs->linkTxt(), QString());
  FocusTo(prefs->keltcodeTxt());
  EXPECT_FALSE(app->ServerConfigured());
  for (const char* name : {"CreateItem", "CreateMItem", "ValidateItem", "ValidateMItem"})
    EXPECT_FALSE(app->IsItemEnabled(QString::fromLatin1(name))) << name;
  EXPECT_FALSE(menuItem(QStringLiteral("ValidateMItem"))->isEnabled());
}

TEST_F(PrefsTest, ClosingWhileTheAddressFieldHasTheFocusRunsTheAddressStepFirst) {
  struct Row {
    const char* before;
    const char* typed;
    bool server;
  };
  // One row gains a server and the other loses it, so closing is shown to switch the commands in
  // both directions.
  for (const Row& r : {Row{"", "  http://127.0.0.1:9  ", true}, Row{"127.0.0.1:9", "  ", false}}) {
    SCOPED_TRACE(r.typed);
    Restart();
    OpenPrefs(PrefsXml({{"galvora_url", r.before}}));
    prefs->PrefPanel()->setCurrentIndex(1);
    Type(prefs->linkTxt(), QString::fromUtf8(r.typed));
    ASSERT_TRUE(prefs->linkTxt()->hasFocus());
    // The window's close handling itself, before anything hides the window
    // (whose hiding would take the focus out of the field as well).
    QCloseEvent close;
    // Sending the event directly runs the window's close handler at once and leaves the window in
    // place, unlike close().
    QApplication::sendEvent(prefs, &close);
    // The focus is still in the field, so the values checked next come from the close handler and
    // not from a loss of focus.
    ASSERT_TRUE(prefs->linkTxt()->hasFocus());
    EXPECT_EQ(SysPref(QStringLiteral("galvora_url")), QString::fromUtf8(r.typed).trimmed());
    EXPECT_EQ(app->ServerConfigured(), r.server);
    EXPECT_EQ(app->IsItemEnabled(QStringLiteral("CreateItem")), r.server);
    EXPECT_EQ(app->IsItemEnabled(QStringLiteral("CreateMItem")), r.server);
    // This is the real close, so the closing steps run a second time; the server state must come
    // through unchanged.
    ClosePrefs();
    EXPECT_EQ(app->ServerConfigured(), r.server);
  }
}

TEST_F(PrefsTest, ClosingStoresEveryFieldAsTypedAndWritesTheFileOwnerOnly) {
  OpenPrefs();
  // Texts that look like formats or markup are stored as typed.
  const QString welcome = QStringLiteral("Hallo %s, %1 %n %d <b>bold</b> 100%");
  prefs->PrefPanel()->setCurrentIndex(1);
  Type(prefs->linkTxt(), QStringLiteral("  https://gal.example/x  "));
  Type(prefs->licenseTxt(), QStringLiteral(" LIC %s "));
  prefs->PrefPanel()->setCurrentIndex(0);
  // These fields are filled without giving them the focus, so closing has to collect their
  // contents itself.
  panel()->headingTxt()->setText(QStringLiteral("Heading %1"));
  panel()->adrTA()->setPlainText(QStringLiteral("Line 1\nLine 2 & <i>3</i>"));
  panel()->welcomeTA()->setPlainText(welcome);
  panel()->bcWelcomeTA()->setPlainText(QStringLiteral("BC %2"));
  panel()->bcOnlineShopTA()->setPlainText(QStringLiteral("Shop:\n%s"));
  panel()->SetLogoPath(QStringLiteral("/tmp/logo.png"));
  // Nothing is written while the window is open.
  EXPECT_FALSE(QFile::exists(PrefsFilePath()));
  ClosePrefs();

  // Only the address loses its surrounding blanks. The licence key keeps them, as " LIC %s "
  // shows.
  const struct {
    const char* key;
    QString value;
  } expected[] = {
      {"galvora_url", QStringLiteral("https://gal.example/x")},
      {"license", QStringLiteral(" LIC %s ")},
      {"print_heading", QStringLiteral("Heading %1")},
      {"print_logo", QStringLiteral("/tmp/logo.png")},
      {"print_adr", QStringLiteral("Line 1\nLine 2 & <i>3</i>")},
      {"print_welcome", welcome},
      {"print_bc_welcome", QStringLiteral("BC %2")},
      {"print_bc_shop", QStringLiteral("Shop:\n%s")},
  };
  // First the values in memory; the same table is checked again below after a restart.
  for (const auto& e : expected) EXPECT_EQ(SysPref(QString::fromLatin1(e.key)), e.value) << e.key;

  // The file holds them, is readable by its owner only and is read back the same.
  const QFileInfo fi(PrefsFilePath());
  ASSERT_TRUE(fi.exists());
  // The mask keeps the read and write bits of group and others, and an empty result means that
  // none of them is set. Execute bits are not looked at.
  EXPECT_EQ(fi.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther),
            QFileDevice::Permissions());
  // Start() without an argument takes up the file the ended run left behind. The second pass over
  // the table therefore tests the way through the XML and back, including line breaks, ampersands
  // and angle brackets.
  EndRun();
  Start();
  for (const auto& e : expected) EXPECT_EQ(SysPref(QString::fromLatin1(e.key)), e.value) << e.key;
  EXPECT_FALSE(window()->PrefsWindow());
}

TEST_F(PrefsTest, TheEventNameIsStoredAtClosingOnlyWhileNoServerIsConfigured) {
  struct Row {
    const char* url;
    bool clearAddressOnTab1;
    bool backToTab0;
    const char* expected;
  };
  const Row rows[] = {
      {"", false, false, "Klasse 4b"},
      // The field said "set by Galvora": nothing of it is stored.
      {"127.0.0.1:1", false, false, "Stored name"},
      // Address cleared but the card tab not shown again: the field still said so.
      {"127.0.0.1:1", true, false, "Stored name"},
      // Back on the card tab the field is editable again and shows the stored name.
      {"127.0.0.1:1", true, true, "Klasse 4b"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.url) + (r.clearAddressOnTab1 ? " cleared" : "") + (r.backToTab0 ? " back" : ""));
    Restart();
    OpenPrefs(PrefsXml({{"galvora_url", r.url}, {"print_event", "Stored name"}}));
    // True when the first character is not the terminating zero, that is, when the row has an
    // address.
    const bool server = *r.url;
    EXPECT_EQ(panel()->eventTxt()->isEnabled(), !server);
    EXPECT_EQ(panel()->eventTxt()->text(), server ? QStringLiteral("set by Galvora") : QStringLiteral("Stored name"));
    if (r.clearAddressOnTab1) {
      prefs->PrefPanel()->setCurrentIndex(1);
      Type(prefs->linkTxt(), QString());
      FocusTo(prefs->licenseTxt());
      ASSERT_FALSE(app->ServerConfigured());
      if (r.backToTab0) {
        // Showing the card tab is the moment at which the field is brought in line with the server
        // state; clearing the address on the other tab does not touch it.
        prefs->PrefPanel()->setCurrentIndex(0);
        EXPECT_TRUE(panel()->eventTxt()->isEnabled());
        EXPECT_EQ(panel()->eventTxt()->text(), QStringLiteral("Stored name"));
      }
    }
    // Entered only where a user could type. In the third row no server is configured any more, yet
    // the field is still disabled and closing keeps "Stored name". The decision at closing thus
    // follows the state of the field, not the address at that moment.
    if (panel()->eventTxt()->isEnabled()) panel()->eventTxt()->setText(QStringLiteral("Klasse 4b"));
    ClosePrefs();
    EXPECT_EQ(SysPref(QStringLiteral("print_event")), QString::fromUtf8(r.expected));
  }
}

TEST_F(PrefsTest, ShowingTheCardTabAfterAnAddressWasEnteredSaysTheServerSetsTheName) {
  OpenPrefs(PrefsXml({{"print_event", "Stored name"}}));
  EXPECT_TRUE(panel()->eventTxt()->isEnabled());
  prefs->PrefPanel()->setCurrentIndex(1);
  Type(prefs->linkTxt(), QStringLiteral("127.0.0.1:1"));
  FocusTo(prefs->licenseTxt());
  prefs->PrefPanel()->setCurrentIndex(0);
  EXPECT_FALSE(panel()->eventTxt()->isEnabled());
  EXPECT_EQ(panel()->eventTxt()->text(), QStringLiteral("set by Galvora"));
  // The field is disabled here, so the colour has to be read from the disabled group of its
  // palette.
  EXPECT_EQ(panel()->eventTxt()->palette().color(QPalette::Disabled, QPalette::Text), QColor(128, 128, 128));
  // Closing must not take the notice shown in the field for a name, and the stored one has to
  // survive.
  ClosePrefs();
  EXPECT_EQ(SysPref(QStringLiteral("print_event")), QStringLiteral("Stored name"));
}

TEST_F(PrefsTest, ThePreferencesCommandBringsTheOpenWindowBackAndAfterClosingOpensAFreshOne) {
  OpenPrefs(PrefsXml({{"license", "L1"}}));
  Type(prefs->licenseTxt(), QStringLiteral("typed"));
  QPointer<PrefsWin> first = prefs;
  // Puts the main window in front, so that the command meets a preferences window that is open but
  // not active.
  window()->activateWindow();
  // The menu item's name leads to the same command that Reopen() gives as Command::Prefs.
  window()->ActionHdl(QStringLiteral("PrefsMItem"));
  EXPECT_EQ(window()->PrefsWindow(), first);
  EXPECT_EQ(first->licenseTxt()->text(), QStringLiteral("typed"));
  // The typed text is still only in the field: calling the command again neither stores the fields
  // nor fills them afresh.
  EXPECT_EQ(SysPref(QStringLiteral("license")), QStringLiteral("L1"));
  ClosePrefs();
  EXPECT_TRUE(window()->PrefsWindow().isNull());
  Reopen();
  EXPECT_NE(prefs, first);
  // Closing stored the field; the fresh window shows what is stored.
  EXPECT_EQ(prefs->licenseTxt()->text(), QStringLiteral("typed"));
  EXPECT_EQ(prefs->PrefPanel()->currentIndex(), 0);
}

// ---------------------------------------------------------------- menu bar

TEST_F(PrefsTest, TheMenuBarHasFileAndEditWithTheApplicationsTextsAndCtrlShortcuts) {
  ClearTranslations();
  OpenPrefs();
  PrefsMenuBar* bar = prefs->MenuBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(prefs->FileMenu()->title(), QStringLiteral("&File"));
  EXPECT_EQ(prefs->EditMenu()->title(), QStringLiteral("&Edit"));
  struct Row {
    const char* menu;
    const char* name;
    const char* text;
    QKeySequence keys;
  };
  // An empty text marks a separator, and the loop below relies on that. An empty key sequence
  // means that the item must have no shortcut, as with EditClear.
  const Row rows[] = {
      {"FileMenu", "CloseWin", "Close &Window", QKeySequence(QStringLiteral("Ctrl+W"))},
      {"FileMenu", "FileQuit", "&Quit", QKeySequence(QStringLiteral("Ctrl+Q"))},
      {"EditMenu", "EditUndo", "&Undo", QKeySequence(QStringLiteral("Ctrl+Z"))},
      {"EditMenu", "EditSeparator1", "", QKeySequence()},
      {"EditMenu", "EditCut", "Cu&t", QKeySequence(QStringLiteral("Ctrl+X"))},
      {"EditMenu", "EditCopy", "&Copy", QKeySequence(QStringLiteral("Ctrl+C"))},
      {"EditMenu", "EditPaste", "&Paste", QKeySequence(QStringLiteral("Ctrl+V"))},
      {"EditMenu", "EditClear", "&Delete", QKeySequence()},
      {"EditMenu", "EditSeparator2", "", QKeySequence()},
      {"EditMenu", "EditSelectAll", "Select &All", QKeySequence(QStringLiteral("Ctrl+A"))},
  };
  // The table looks items up by name and would miss a wrong order or an extra entry, so the
  // complete sequence of each menu is compared as well.
  QStringList fileOrder, editOrder;
  for (QAction* a : prefs->FileMenu()->actions()) fileOrder << a->objectName();
  for (QAction* a : prefs->EditMenu()->actions()) editOrder << a->objectName();
  EXPECT_EQ(fileOrder, QStringList({"CloseWin", "FileQuit"}));
  EXPECT_EQ(editOrder, QStringList({"EditUndo", "EditSeparator1", "EditCut", "EditCopy", "EditPaste",
                                    "EditClear", "EditSeparator2", "EditSelectAll"}));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QAction* a = bar->Item(QString::fromLatin1(r.name));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->isSeparator(), !*r.text);
    if (*r.text) EXPECT_EQ(a->text(), QString::fromUtf8(r.text));
    EXPECT_EQ(a->shortcut(), r.keys);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(a->isVisible());
  }
  // The window's accessors must hand out the very actions of the bar, not copies, or triggering
  // one would bypass the menu.
  EXPECT_EQ(prefs->CloseWin(), bar->Item(QStringLiteral("CloseWin")));
  EXPECT_EQ(prefs->EditSelectAll(), bar->Item(QStringLiteral("EditSelectAll")));
}

TEST_F(PrefsTest, ATranslationWithoutAShortcutLeavesTheItemWithoutOne) {
  // The one menu bar is built on first use; this test builds it with the translation.
  ClearTranslations();
  const QString lang = QLocale().name().section(QLatin1Char('_'), 0, 0);
  const QString none = QStringLiteral("");
  ASSERT_FALSE(none.isNull());  // a null text would remove the translation instead
  SetTranslation(lang, QStringLiteral("App.CUT_KEY"), none);
  SetTranslation(lang, QStringLiteral("App.CUT"), QStringLiteral("Aus&schneiden"));
  // Has to come after the translations are set and before the window opens: a bar left from an
  // earlier test would still carry its old texts and keys.
  delete PrefsMenuBar::instance();
  OpenPrefs();
  ClearTranslations();
  QAction* cut = prefs->EditCut();
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->text(), QStringLiteral("Aus&schneiden"));
  EXPECT_TRUE(cut->shortcut().isEmpty());
  // Only the key of Cut was translated, so its neighbour must keep the default shortcut.
  EXPECT_FALSE(prefs->EditCopy()->shortcut().isEmpty());
  ClosePrefs();
  // Discards the bar with the German text so that the next test builds its own. The window that
  // uses it is closed first.
  delete PrefsMenuBar::instance();
}

TEST_F(PrefsTest, CloseWindowRunsTheClosingStepsAndTheNextWindowUsesTheSameMenuBar) {
  OpenPrefs();
  PrefsMenuBar* bar = prefs->MenuBar();
  prefs->PrefPanel()->setCurrentIndex(1);
  Type(prefs->keltcodeTxt(), QStringLiteral("  secret "));
  prefs->CloseWin()->trigger();
  // The window is deleted through a posted event. No event loop runs between these lines, so the
  // event is delivered by hand; before that, prefs would not yet be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(prefs.isNull());
  EXPECT_TRUE(window()->PrefsWindow().isNull());
  // The kelt-code field still had the focus when the command ran, so its step must also take place
  // on this way of closing.
  EXPECT_TRUE(ReadFile(PrefsFilePath()).contains("<keltcode>" + kSecretMd5.toUtf8() + "</keltcode>"));
  // The bar survived its window and serves the next one, bound to that one.
  Reopen();
  EXPECT_EQ(prefs->MenuBar(), bar);
  QPointer<PrefsWin> second = prefs;
  // The same action object closed the first window. If it were still bound to that one, the second
  // window would stay open.
  prefs->CloseWin()->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
}

TEST_F(PrefsTest, TheEditCommandsActOnTheFocusedFieldOrArea) {
  OpenPrefs();
  // Starts from an empty clipboard, so what is pasted further down can only come from the cut.
  QApplication::clipboard()->clear();
  panel()->headingTxt()->setFocus(Qt::TabFocusReason);
  // setText() clears the undo history of a line edit, which leaves the cut below as the one step
  // to undo.
  panel()->headingTxt()->setText(QStringLiteral("Kennwortkarte"));
  prefs->EditSelectAll()->trigger();
  EXPECT_EQ(panel()->headingTxt()->selectedText(), QStringLiteral("Kennwortkarte"));
  prefs->EditCut()->trigger();
  EXPECT_EQ(panel()->headingTxt()->text(), QString());
  prefs->EditUndo()->trigger();
  EXPECT_EQ(panel()->headingTxt()->text(), QStringLiteral("Kennwortkarte"));

  panel()->adrTA()->setFocus(Qt::TabFocusReason);
  panel()->adrTA()->setPlainText(QStringLiteral("old"));
  prefs->EditSelectAll()->trigger();
  // Undoing the cut did not touch the clipboard. The paste therefore replaces the selected "old"
  // with the heading that was cut.
  prefs->EditPaste()->trigger();
  EXPECT_EQ(panel()->adrTA()->toPlainText(), QStringLiteral("Kennwortkarte"));
  prefs->EditSelectAll()->trigger();
  prefs->EditClear()->trigger();
  EXPECT_EQ(panel()->adrTA()->toPlainText(), QString());

  // The masked field gives its code to no one.
  prefs->PrefPanel()->setCurrentIndex(1);
  // A known text goes in first, so a copy out of the masked field would show as a changed
  // clipboard.
  QApplication::clipboard()->setText(QStringLiteral("clip"));
  prefs->keltcodeTxt()->setFocus(Qt::TabFocusReason);
  prefs->keltcodeTxt()->setText(QStringLiteral("hidden"));
  prefs->EditSelectAll()->trigger();
  prefs->EditCopy()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
}

TEST_F(PrefsTest, QuittingWithTheWindowOpenStoresItsFieldsInTheProgramsOneWrite) {
  OpenPrefs();
  prefs->PrefPanel()->setCurrentIndex(1);
  Type(prefs->keltcodeTxt(), QStringLiteral("secret"));
  panel()->headingTxt()->setText(QStringLiteral("At quit"));
  // The kelt-code field is not left beforehand, so quitting has to run its step as well as collect
  // the heading.
  prefs->FileQuit()->trigger();
  EXPECT_TRUE(app->IsQuitting());
  // The window is gone before Event_Close() runs, so its values must already be in the preferences
  // by then; there are no fields left to read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(prefs.isNull());
  // The file is read only after this call, the last step in ending the program.
  app->Event_Close();
  const QByteArray file = ReadFile(PrefsFilePath());
  EXPECT_TRUE(file.contains("<keltcode>" + kSecretMd5.toUtf8() + "</keltcode>")) << file.constData();
  EXPECT_TRUE(file.contains("<print_heading>At quit</print_heading>"));
}

}  // namespace

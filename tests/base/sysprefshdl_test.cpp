/*
 * Drives SysPrefsHdl through reading and writing an XML settings file in a folder set by
 * XDG_CONFIG_HOME. ReadPrefs puts defaults into the shared gPrefsDict and lays the file's values
 * over them; SysPref and SetSysPref work on that dictionary and WritePrefs saves it. Recording
 * seams catch boxes and fatal stops, and a stop arrives as the exception Seams::FatalStopped, so a
 * test can go on and look at the file afterwards. Two tests take the production stop instead and
 * therefore run it in a child process.
 */
#include "base/sysprefshdl.h"

#include "base/commutil.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "base/utilfuncs.h"
#include "support/recording_seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The order counts, since the list is compared with the dictionary's keys() as it stands. Its 35
// entries are also the count expected after a file of blanks only, so a new default has to be
// added in both places.
const char* const kDefaultKeys[] = {
    "col_space",   "row_space",     "headline_height",  "thumb_image_padding",
    "thumb_size",  "sfont_size",    "small_sfont_size", "fname_max_letters",
    "galvora_url", "license",       "keltcode",         "timeout",
    "w1_x",        "w1_y",          "w1_w",             "w1_h",
    "zw_x",        "zw_y",          "zw_w",             "zw_h",
    "mruInPath",   "mruOutPath",    "mruHotPath",       "print_heading",    "print_logo",
    "print_adr",   "print_welcome", "print_event",      "pass_offset",
    "logging",     "print_bc_welcome", "print_bc_shop", "print_business_cards",
    "print_bc_with_frames", "print_only_codes"};

// Each test gets its own configuration folder.
class SysPrefsTest : public ::testing::Test {
protected:
  // The old value is saved before the assertion, because TearDown runs and restores it even when
  // SetUp fails.
  void SetUp() override {
    mOldConfig = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(mDir.isValid());
    useConfigFolder(mDir.path());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", mOldConfig); }
  // Tests call this again to point to another folder, before they make the store that is to use
  // it.
  void useConfigFolder(const QString& path) { qputenv("XDG_CONFIG_HOME", path.toUtf8()); }
  // Stays with the test's own folder even after useConfigFolder has led the store elsewhere. The
  // name has to match the store's default FileName().
  QString prefsPath() const { return mDir.filePath(QStringLiteral("Tessmark fennick.xml")); }
  // Takes raw bytes, not text, so that a test can choose the encoding or write something invalid.
  void writePrefsFile(const QByteArray& content) {
    QFile f(prefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  // The end of every message about a file that could not be used: its full
  // path and that it was left as it is.
  QString kept() const {
    // Ends the messages about the content of the file. Those about the folder, the file name or a
    // failed write do not have it.
    return QStringLiteral("\n\nThe file \u201C") + prefsPath() +
           QStringLiteral("\u201D was left unchanged. Repair it, or move it away to start with the default settings.");
  }
  QByteArray prefsBytes() const {
    QFile f(prefsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // ReadPrefs must stop with exactly msg through the error box, and a later
  // WritePrefs must leave the file as it was.
  void expectFatalRead(const QString& msg) {
    // Taken before the read, so that a change made by either ReadPrefs or WritePrefs would show.
    const QByteArray before = prefsBytes();
    const bool existed = QFile::exists(prefsPath());
    SysPrefsHdl store;
    EXPECT_THROW(store.ReadPrefs(), Seams::FatalStopped);
    // Expects exactly one message since the start of the test; a test that has already caused one
    // must clear the list first.
    ASSERT_EQ(testFatal().messages.size(), 1);
    EXPECT_EQ(testFatal().messages[0], msg);
    EXPECT_FALSE(testFatal().plain[0]);  // the error box
    // The same store is used on purpose: it has to remember the failed read and leave the file
    // alone without another message. Otherwise the defaults would replace settings the user could
    // still repair.
    store.WritePrefs();
    EXPECT_EQ(testFatal().messages.size(), 1);
    // prefsBytes() gives empty bytes for a missing file too, so existence is compared separately.
    EXPECT_EQ(QFile::exists(prefsPath()), existed);
    EXPECT_EQ(prefsBytes(), before);
  }

  QTemporaryDir mDir;
  QByteArray mOldConfig;
};

}  // namespace

TEST_F(SysPrefsTest, WithoutFileTheDefaultsStandAndAreWrittenAsXml) {
  // Any value other than -1 will do; it shows that ReadPrefs really sets the height.
  gSFontHeight = 17;
  SysPrefsHdl store;
  EXPECT_EQ(store.FileName(), QStringLiteral("Tessmark fennick.xml"));
  store.ReadPrefs();
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(testFatal().messages.isEmpty());
  EXPECT_EQ(gSFontHeight, -1);
  EXPECT_EQ(gSmallSFontHeight, -1);
  QStringList expectedKeys;
  for (const char* k : kDefaultKeys) expectedKeys << QString::fromLatin1(k);
  // Compares names and order, so a missing, extra or moved default fails here.
  EXPECT_EQ(gPrefsDict->keys(), expectedKeys);
  EXPECT_EQ(SysPref("timeout"), QStringLiteral("300"));
  EXPECT_EQ(SysPref("w1_x"), QStringLiteral("-1"));
  EXPECT_EQ(SysPref("logging"), QStringLiteral("no"));
  EXPECT_EQ(SysPref("print_bc_shop"), QStringLiteral("Online-Shop:\n%s"));
  EXPECT_EQ(SysPref("print_adr").split('\n').size(), 6);
  EXPECT_EQ(SysPref("print_adr").split('\n')[1], QString::fromUtf8("Musterstraße 88"));
  // The address block has a blank line in the middle, which must also survive the way through XML
  // further down.
  EXPECT_EQ(SysPref("print_adr").split('\n')[3], QString());
  EXPECT_EQ(SysPref("print_welcome"),
            QString::fromUtf8("Liebe Eltern,\nheute haben wir Ihr Kind in der Schule fotografiert. "
                              "Sie können in 2-3 Tagen Ihre Bilder in unserem Onlineshop unter "
                              "http://%s ansehen und bestellen.\nIhre Bilder sind nicht öffentlich "
                              "sondern nur mit Ihrem persönlichen Kennwort einzusehen."));
  // Reading alone does not create the file; only WritePrefs does.
  EXPECT_FALSE(QFile::exists(prefsPath()));

  store.WritePrefs();
  const QByteArray xml = prefsBytes();
  EXPECT_TRUE(xml.contains("<root>"));
  EXPECT_TRUE(xml.contains("<thumb_size>128</thumb_size>"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(prefsPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Keeps the first dictionary alive, so that the one read back can be compared with it by
  // content.
  DictPtr written = gPrefsDict;
  SysPrefsHdl again;
  again.ReadPrefs();
  EXPECT_TRUE(*gPrefsDict == *written);  // multi-line texts included
}

// Values from the file win, defaults fill the gaps, and keys that this program does not know are
// saved again, nested ones included.
TEST_F(SysPrefsTest, FileValuesOverlayDefaultsAndUnknownKeysSurvive) {
  writePrefsFile(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
      "<thumb_size>200</thumb_size>\n<future_key>kept</future_key>\n"
      "<nested a=\"1\"><x>1</x><y>2</y></nested>\n<print_event>Sommerfest &amp; mehr</print_event>\n"
      "</root>\n");
  SysPrefsHdl store;
  store.ReadPrefs();
  EXPECT_EQ(SysPref("thumb_size"), QStringLiteral("200"));
  EXPECT_EQ(SysPref("future_key"), QStringLiteral("kept"));
  EXPECT_EQ(SysPref("print_event"), QStringLiteral("Sommerfest & mehr"));
  EXPECT_EQ(SysPref("col_space"), QStringLiteral("6"));
  // An element with children becomes a dictionary of its own instead of a text.
  ASSERT_TRUE(gPrefsDict->value("nested").isDict());
  SetSysPref("thumb_size", "160");
  store.WritePrefs();

  // Dropped so that the second read cannot pass on values still in memory.
  gPrefsDict.reset();
  SysPrefsHdl again;
  again.ReadPrefs();
  EXPECT_EQ(SysPref("thumb_size"), QStringLiteral("160"));
  EXPECT_EQ(SysPref("future_key"), QStringLiteral("kept"));
  DictPtr nested = gPrefsDict->value("nested").toDict();
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->str("y"), QStringLiteral("2"));
}

// The stored text is compared, not the number: "30" becomes "300", while "030" and "30.0" stay as
// they are, and an empty value does not fall back to the default.
TEST_F(SysPrefsTest, TimeoutOfExactlyThirtyBecomesThreeHundred) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"30", "300"}, {"31", "31"}, {"030", "030"}, {"30.0", "30.0"}, {"", ""}};
  for (const auto& c : cases) {
    writePrefsFile(QByteArray("<root><timeout>") + c.stored + "</timeout></root>");
    SysPrefsHdl store;
    store.ReadPrefs();
    EXPECT_EQ(SysPref("timeout"), QString::fromLatin1(c.expected)) << c.stored;
  }
}

// Blanks only are taken as no settings and the defaults stand, whereas a file of zero bytes stops
// the program.
TEST_F(SysPrefsTest, WhitespaceOnlyFileLeavesDefaultsWithoutTimeoutAdjustment) {
  writePrefsFile(" \n\t\n");
  SysPrefsHdl store;
  store.ReadPrefs();
  EXPECT_TRUE(testFatal().messages.isEmpty());
  EXPECT_EQ(gPrefsDict->count(), 35);
  EXPECT_EQ(SysPref("timeout"), QStringLiteral("300"));
}

TEST_F(SysPrefsTest, ZeroByteFileStopsAndStaysUntouched) {
  writePrefsFile("");
  // "(0, )" is the detail ioHelper gives for a file of zero bytes, passed on into the message.
  expectFatalRead(GeneralWords::ERR_CANT_READ_PREFS() + QStringLiteral("\n\n(0, )") + kept());
}

// Well-formed XML is not enough: a root without a single setting is refused like an unreadable
// file.
TEST_F(SysPrefsTest, RootWithoutChildrenStops) {
  writePrefsFile("<root/>");
  expectFatalRead(GeneralWords::ERR_CANT_READ_PREFS() + QStringLiteral("\n\n(prefs are empty)") + kept());
}

// The number and words of the XML error are not written down here. A first read catches the
// message and checks its frame, then a second read must stop with exactly the same one.
TEST_F(SysPrefsTest, MalformedXmlStopsWithNumberAndMessage) {
  writePrefsFile("<root><thumb_size>200</root>");
  SysPrefsHdl store;
  EXPECT_THROW(store.ReadPrefs(), Seams::FatalStopped);
  ASSERT_EQ(testFatal().messages.size(), 1);
  const QString msg = testFatal().messages[0];
  EXPECT_TRUE(msg.startsWith(GeneralWords::ERR_XML_PREFS() + QStringLiteral("\n\n(error code = ")))
      << msg.toStdString();
  EXPECT_TRUE(msg.endsWith(QStringLiteral("; during read)") + kept())) << msg.toStdString();
  // expectFatalRead counts messages from the start of the test and reads the first entry of plain,
  // so both lists are emptied.
  testFatal().messages.clear();
  testFatal().plain.clear();
  expectFatalRead(msg);
}

// Two levels are missing, and both are made on the way to the first write.
TEST_F(SysPrefsTest, MissingFolderIsCreatedOwnerOnly) {
  const QString folder = mDir.filePath("fresh/config");
  useConfigFolder(folder);
  SysPrefsHdl store;
  store.ReadPrefs();
  store.WritePrefs();
  EXPECT_TRUE(QFile::exists(folder + "/Tessmark fennick.xml"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // 0700 keeps other users from even listing the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SysPrefsTest, FolderThatCannotBeMadeStops) {
  writePrefsFile("<root><a>1</a></root>");
  useConfigFolder(prefsPath() + "/below-a-file");  // a file stands where a folder must be
  // The helper still compares the file in the test's own folder, which here stands in the way as a
  // false folder and must not be harmed.
  expectFatalRead(QStringLiteral("FATAL ERROR: Can't access preferences folder, must quit!"));
}

TEST_F(SysPrefsTest, FolderNotWritableStops) {
  QString folder = mDir.filePath("locked");
  ASSERT_TRUE(QDir().mkpath(folder));
  ::chmod(QFile::encodeName(folder).constData(), 0555);
  // Root may write in spite of the mode 0555, so the right is tried out instead of assumed.
  if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
    // Running as root: find a folder the system keeps read-only.
    folder = QStringLiteral("/proc/sys");
    // The replacement must refuse writing but allow reading; without such a folder the case cannot
    // be shown and is skipped.
    if (::access("/proc/sys", W_OK) == 0 || ::access("/proc/sys", R_OK) != 0)
      GTEST_SKIP() << "no folder here is read-only for this user";
  }
  useConfigFolder(folder);
  expectFatalRead(
      QStringLiteral("FATAL ERROR: Preferences folder isn't readable or writeable, must quit!"));
  ::chmod(QFile::encodeName(mDir.filePath("locked")).constData(), 0755);
}

TEST_F(SysPrefsTest, UnusableFileNameStops) {
  // None of these is the plain name of a file in the folder: one is empty, one has a separator,
  // one leads to the parent.
  for (const char* name : {"", "a/b.xml", ".."}) {
    testFatal().messages.clear();
    SysPrefsHdl store{QString::fromLatin1(name)};
    EXPECT_THROW(store.ReadPrefs(), Seams::FatalStopped);
    // value(0) gives an empty string when there is no message, so a missing stop fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(testFatal().messages.value(0),
              QStringLiteral("FATAL ERROR: Can't access preferences file %1, must quit!")
                  .arg(QString::fromLatin1(name)));
  }
}

TEST_F(SysPrefsTest, FileNameIsTakenFromTheConstructor) {
  SysPrefsHdl store(QStringLiteral("Other prefs.xml"));
  store.ReadPrefs();
  store.WritePrefs();
  EXPECT_TRUE(QFile::exists(mDir.filePath("Other prefs.xml")));
  EXPECT_FALSE(QFile::exists(prefsPath()));
}

TEST_F(SysPrefsTest, InvalidKeyStopsTheWriteAndKeepsTheOldFile) {
  SysPrefsHdl store;
  store.ReadPrefs();
  store.WritePrefs();
  const QByteArray before = prefsBytes();
  // A blank is not allowed in an XML name, so the dictionary cannot be turned into XML and the old
  // file must not have been touched by then.
  gPrefsDict->set(QStringLiteral("bad key"), QStringLiteral("x"));
  EXPECT_THROW(store.WritePrefs(), Seams::FatalStopped);
  const QString msg = testFatal().messages.value(0);
  EXPECT_TRUE(msg.startsWith(GeneralWords::ERR_XML_PREFS() + QStringLiteral("\n\n(error code = ")));
  EXPECT_TRUE(msg.endsWith(QStringLiteral("; during write)")));
  EXPECT_EQ(prefsBytes(), before);
}

TEST_F(SysPrefsTest, FailedWriteStopsWithWriterDetailAndKeepsTheOldFile) {
  SysPrefsHdl store;
  store.ReadPrefs();
  store.WritePrefs();
  const QByteArray before = prefsBytes();
  SetSysPref("thumb_size", "999");
  // A folder in place of the temporary file's rename target makes the write fail.
  SysPrefsHdl other{QStringLiteral("sub")};
  ASSERT_TRUE(QDir(mDir.path()).mkdir("sub"));
  EXPECT_THROW(other.WritePrefs(), Seams::FatalStopped);
  const QString msg = testFatal().messages.value(0);
  EXPECT_TRUE(msg.startsWith(GeneralWords::ERR_CANT_WRITE_PREFS() + QStringLiteral("\n\n(")))
      << msg.toStdString();
  EXPECT_FALSE(testFatal().plain[0]);
  EXPECT_EQ(prefsBytes(), before);
}

TEST_F(SysPrefsTest, AFileThatBecameALinkToAFifoStopsTheWriteAndStaysAsItIs) {
  SysPrefsHdl store;
  store.ReadPrefs();  // no file yet: the defaults
  // A second folder, so that the last check can show that nothing was left beside the link's
  // target.
  QTemporaryDir elsewhere;
  const QString fifo = elsewhere.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(fifo, prefsPath()));
  EXPECT_THROW(store.WritePrefs(), Seams::FatalStopped);
  ASSERT_EQ(testFatal().messages.size(), 1);
  // The part in brackets is the detail from ioHelper, which names both the link and what it leads
  // to.
  EXPECT_EQ(testFatal().messages[0], GeneralWords::ERR_CANT_WRITE_PREFS() + QStringLiteral("\n\n(") +
                                         QFileInfo(prefsPath()).absoluteFilePath() + QStringLiteral(", a link to ") +
                                         fifo + QStringLiteral(" is not a regular file)"));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QFileInfo(prefsPath()).isSymLink());
  EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"fifo"});
}

TEST_F(SysPrefsTest, WithoutAnySettingNothingIsWritten) {
  SysPrefsHdl store;
  store.ReadPrefs();
  store.WritePrefs();
  const QByteArray before = prefsBytes();
  // A null dictionary and an empty one are both skipped without a message. An empty one would
  // otherwise become a root without children, at which ReadPrefs stops.
  for (const DictPtr& d : {DictPtr(), Dict::create()}) {
    gPrefsDict = d;
    store.WritePrefs();
    EXPECT_TRUE(testFatal().messages.isEmpty());
    EXPECT_EQ(prefsBytes(), before);  // never a file that would stop the next start
  }
}

TEST_F(SysPrefsTest, DamagedFileEndsTheProgramWithNonZeroStatusAndStaysAsItWas) {
  // In this style the child process starts the program anew and runs the test up to EXPECT_EXIT,
  // so the lines before it must bear being run twice.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QByteArray damaged("<root><thumb_size>200</thumb_size");
  writePrefsFile(damaged);
  EXPECT_EXIT(
      {
        Seams::setUi(&testUi());
        Seams::setFatal(nullptr);  // the production stop
        SysPrefsHdl store;
        store.ReadPrefs();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(prefsBytes(), damaged);
}

TEST_F(SysPrefsTest, FatalStopOnAWorkerThreadEndsTheProgramWithoutABox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The key is missing from the empty dictionary, so SysPref stops the program from the worker.
  // The child has to end with status 1 and name the key on its error output.
  EXPECT_EXIT(
      {
        Seams::setFatal(nullptr);
        gPrefsDict = Dict::create();
        std::thread worker([] { SysPref(QStringLiteral("no_such_key")); });
        worker.join();
      },
      ::testing::ExitedWithCode(1), "no_such_key");
}

TEST_F(SysPrefsTest, ADeclaredEncodingIsHonouredAndTheFileComesBackAsUtf8) {
  // The studio's address with its accents, in the encoding the file declares.
  const QString address = QStringLiteral("Fotostudio Müller\nGänseblümchenweg 3\nÆrøskøbing");
  // The address has no character on which ISO-8859-1 and windows-1252 differ, so toLatin1() gives
  // the right bytes for both.
  const struct {
    const char* encoding;
    QByteArray bytes;  // of the address in that encoding
  } cases[] = {
      {"ISO-8859-1", address.toLatin1()},
      {"UTF-8", address.toUtf8()},
      {"windows-1252", address.toLatin1()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    writePrefsFile(QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                   "\"?>\n<root><print_adr>" + c.bytes + "</print_adr></root>\n");
    SysPrefsHdl store;
    store.ReadPrefs();
    ASSERT_TRUE(testFatal().messages.isEmpty()) << testFatal().messages.join('|').toStdString();
    EXPECT_EQ(SysPref("print_adr"), address);
    store.WritePrefs();
    const QByteArray written = prefsBytes();
    // The declaration must change together with the bytes. UTF-8 content under the old encoding
    // name would be misread at the next start.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(written.contains(address.toUtf8()));
    EXPECT_FALSE(QString::fromUtf8(written).contains(QChar(QChar::ReplacementCharacter)));
  }
}

// The byte 0xFC cannot occur in valid UTF-8, and a file without a declaration is read as UTF-8
// too. Such text is refused rather than repaired, since a later save would make the loss
// permanent.
TEST_F(SysPrefsTest, AFileNotValidInItsEncodingIsAReadFailureAndStaysAsItIs) {
  for (const QByteArray& bytes :
       {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><print_adr>M\xfcller</print_adr></root>"),
        QByteArray("<root><print_adr>M\xfcller</print_adr></root>"),
        // UTF-7 text that decodes to half a character
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><root><print_adr>a+2D0-b</print_adr></root>")}) {
    SCOPED_TRACE(bytes.toStdString());
    // The recorded messages outlast a round of the loop, and each round expects exactly one.
    testFatal().messages.clear();
    testFatal().plain.clear();
    writePrefsFile(bytes);
    SysPrefsHdl store;
    EXPECT_THROW(store.ReadPrefs(), Seams::FatalStopped);
    ASSERT_EQ(testFatal().messages.size(), 1);
    EXPECT_TRUE(testFatal().messages[0].startsWith(GeneralWords::ERR_XML_PREFS()));
    store.WritePrefs();
    EXPECT_EQ(prefsBytes(), bytes);
  }
}

TEST_F(SysPrefsTest, EveryKeyThatReadsAlsoWrites) {
  // XML 1.0 fifth-edition names, some of which older rules refused; a key the
  // reader takes must never stop the save at quit.
  const char32_t accepted[] = {0x3007, 0x2180, 0x2181, 0x2182, 0x3021, 0x3029,
                               0x212E, 0x0387, 0x06DD, 0x06DE, 0x00C0};
  QStringList keys;
  // The leading "k" puts the character inside the name, so its use as a first character is not
  // tried.
  for (char32_t cp : accepted) keys << QStringLiteral("k") + QString::fromUcs4(&cp, 1);
  // The reader knows no namespaces: a prefixed name is one key like the others.
  keys << QStringLiteral("a:b") << QStringLiteral("xmlns:x");
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    testFatal().messages.clear();
    writePrefsFile("<root><" + key.toUtf8() + ">v</" + key.toUtf8() + "><pass_offset>7</pass_offset></root>");
    SysPrefsHdl store;
    ASSERT_NO_THROW(store.ReadPrefs()) << testFatal().messages.join('|').toStdString();
    EXPECT_EQ(SysPref(key), QStringLiteral("v"));
    // A second, changing value proves that the save really took place; the old file would also
    // have given back the key under test.
    SetSysPref(QStringLiteral("pass_offset"), QStringLiteral("8"));
    ASSERT_NO_THROW(store.WritePrefs()) << testFatal().messages.join('|').toStdString();
    // Reading with a new store shows that the written name is one the reader accepts again.
    SysPrefsHdl again;
    ASSERT_NO_THROW(again.ReadPrefs()) << testFatal().messages.join('|').toStdString();
    EXPECT_EQ(SysPref(key), QStringLiteral("v"));
    EXPECT_EQ(SysPref("pass_offset"), QStringLiteral("8"));
  }
}

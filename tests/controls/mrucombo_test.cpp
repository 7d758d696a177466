/*
 * Checks the combo box of recently used entries together with the file behind it. A line the combo
 * writes holds the value, a bar and the local time as seconds since 1904; the file runs from
 * oldest to newest, while the rows show the newest on top and the label beside them the time of
 * the chosen row. Some tests write the file and look at the rows, others add entries and look at
 * the file's bytes. The file's path and the clock are shared by the whole process, so the fixture
 * clears both around each test. Failures are read from the recorded message boxes.
 */
#include "controls/mrucombo.h"
#include "base/seams.h"
#include "base/sysprefshdl.h"
#include "support/label_fit.h"
#include "support/locale_scope.h"
#include "support/recording_seams.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class MruComboTest : public ::testing::Test {
protected:
  void SetUp() override {
    QDir().mkpath(SysPrefsHdl::PreferencesFolder());
    QDir dir(SysPrefsHdl::PreferencesFolder());
    // remove() takes away a file or a link, rmdir() an empty folder; the call that does not fit
    // what is there just fails. Both are needed because one test puts a folder at this path.
    dir.remove(MruCombo::FileName());
    dir.rmdir(MruCombo::FileName());
    Seams::setClock(&clock);
  }
  void TearDown() override {
    // The clock is a member of the fixture and is destroyed with it, so the shared pointer to it
    // has to be withdrawn first.
    Seams::setClock(nullptr);
    QDir dir(SysPrefsHdl::PreferencesFolder());
    dir.remove(MruCombo::FileName());
    dir.rmdir(MruCombo::FileName());
  }
  static QString path() { return QDir(SysPrefsHdl::PreferencesFolder()).filePath(MruCombo::FileName()); }
  // Gives an empty array for a missing or unreadable file as well as for an empty one.
  static QByteArray fileText() {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves just this helper; the
  // calling test goes on.
  static void writeFile(const QByteArray& text) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  static QStringList rows(const MruCombo& c) {
    QStringList out;
    for (int i = 0; i < c.theCombo()->count(); ++i) out << c.theCombo()->itemText(i);
    return out;
  }
  int64_t secondsAt(const QDateTime& t) const { return MruCombo::SecondsSince1904(t); }

  FixedClock clock;
};

TEST_F(MruComboTest, SecondsCountFrom1904InLocalTime) {
  const QDateTime t(QDate(2026, 1, 1), QTime(12, 0, 5));
  const int64_t days = QDate(1904, 1, 1).daysTo(QDate(2026, 1, 1));
  // Counted from calendar days and the time of day, not from elapsed time, so zone and
  // daylight-saving changes since 1904 do not shift the result. Here 44561 days * 86400 + 43205 =
  // 3850113605.
  EXPECT_EQ(MruCombo::SecondsSince1904(t), days * 86400 + 12 * 3600 + 5);
  EXPECT_EQ(MruCombo::From1904(MruCombo::SecondsSince1904(t)), t);
}

TEST_F(MruComboTest, FirstUseHasAnEmptyListAndTheFirstEntryCreatesTheFile) {
  MruCombo c;
  c.show();  // opening the panel reads the file
  EXPECT_TRUE(rows(c).isEmpty());
  EXPECT_TRUE(c.theLabel()->text().isEmpty());
  EXPECT_TRUE(testUi().boxes.empty());

  ASSERT_TRUE(c.AddEntry(QStringLiteral("1-3")));
  EXPECT_EQ(fileText(), QByteArray("1-3|") + QByteArray::number(qlonglong(secondsAt(clock.at))) + "\n");
  // The mask picks the bits that would open the list to other accounts; none of them may be set on
  // the new file.
  EXPECT_EQ(QFile(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST_F(MruComboTest, TheFileKeepsTheNewestTenOldestFirst) {
  MruCombo c;
  for (int i = 1; i <= 11; ++i) {
    // Moved on before each entry, so entry i carries the time 12:00 plus i minutes.
    clock.at = clock.at.addSecs(60);
    ASSERT_TRUE(c.AddEntry(QString::number(i)));
  }
  const QList<QByteArray> lines = fileText().split('\n');
  ASSERT_EQ(lines.size(), 11);  // ten lines, each ending in a line end
  EXPECT_TRUE(lines.last().isEmpty());
  for (int i = 0; i < 10; ++i) {
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addSecs(60 * (i + 2));
    EXPECT_EQ(lines[i], QByteArray::number(i + 2) + "|" + QByteArray::number(qlonglong(secondsAt(at))));
  }
  EXPECT_EQ(rows(c), (QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}));
  EXPECT_EQ(c.theCombo()->currentIndex(), 0);
  EXPECT_FALSE(c.theLabel()->text().isEmpty());
  EXPECT_TRUE(c.theLabel()->text().contains(QStringLiteral("12:11")));
}

TEST_F(MruComboTest, TheTimeBesideTheComboIsShownWhole) {
  // Day, month, hour, minute and second all have two digits, which makes the text long in numeric
  // formats.
  clock.at = QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58));
  for (const QLocale& loc : LocaleScope::Several()) {
    SCOPED_TRACE(loc.name().toStdString());
    const LocaleScope scope(loc);
    for (const int width : {300, 360, 544}) {
      MruCombo c;
      c.resize(width, 24);
      ASSERT_TRUE(c.AddEntry(QStringLiteral("1-3")));
      const QLabel* label = c.theLabel();
      EXPECT_EQ(label->text(), loc.toString(clock.at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                   loc.toString(clock.at.time(), QLocale::LongFormat));
      EXPECT_EQ(LabelCutOff(label), QString()) << width;
      EXPECT_LT(c.theCombo()->geometry().right(), label->geometry().left()) << width;
      // QRect::right() is left + width - 1, so a label ending at the edge of a combo 300 wide
      // reports 299.
      EXPECT_EQ(label->geometry().right(), width - 1) << "the label keeps to the right edge";
    }
  }
}

TEST_F(MruComboTest, AHandEditedFileIsListedWholeAndCutAtTheNextWrite) {
  QByteArray text;
  // Blanks at both ends, CRLF line ends and an empty line after each entry: reading must still
  // give 15 entries without their blanks.
  for (int i = 1; i <= 15; ++i) text += "  v" + QByteArray::number(i) + "|" + QByteArray::number(3000000000LL + i) + " \r\n\n";
  writeFile(text);
  MruCombo c;
  ASSERT_TRUE(c.ReadAndSetEntries());
  EXPECT_EQ(c.Entries().size(), 15);
  EXPECT_EQ(rows(c).first(), QStringLiteral("v15"));
  EXPECT_EQ(rows(c).last(), QStringLiteral("v1"));

  ASSERT_TRUE(c.AddEntry(QStringLiteral("new")));
  const QList<QByteArray> lines = fileText().split('\n');
  ASSERT_EQ(lines.size(), 11);
  // With the new entry there are sixteen, and the newest ten stay: v7 to v15 and "new". The line
  // of v7 is written back without the blanks it was read with.
  EXPECT_EQ(lines.first(), QByteArray("v7|3000000007"));
  EXPECT_TRUE(lines[9].startsWith("new|"));
}

TEST_F(MruComboTest, AValueAlreadyListedShowsTwiceTheNewOnTop) {
  MruCombo c;
  // The clock stands still in this test, so all three entries have the same time and their order
  // comes from the order of adding.
  ASSERT_TRUE(c.AddEntry(QStringLiteral("5")));
  ASSERT_TRUE(c.AddEntry(QStringLiteral("6")));
  ASSERT_TRUE(c.AddEntry(QStringLiteral("5")));
  EXPECT_EQ(rows(c), (QStringList{"5", "6", "5"}));
}

TEST_F(MruComboTest, ChosenRowsAreTrimmedAndTypedTextIsNot) {
  writeFile("1-3 |3000000000\n7,9|3000000100\n");
  MruCombo c;
  c.show();
  // The newest line is row 0, so row 1 is the file's first line, whose value has a blank before
  // the bar.
  c.theCombo()->setCurrentIndex(1);
  bool fromList = false;
  EXPECT_EQ(c.GetSelected(fromList), QStringLiteral("1-3"));
  EXPECT_TRUE(fromList);
  EXPECT_FALSE(c.theLabel()->text().isEmpty());

  c.theCombo()->lineEdit()->selectAll();
  // Real key events make the line edit report the text as edited by the user, which setText()
  // would not. The selected row text is replaced by the typing.
  QTest::keyClicks(c.theCombo()->lineEdit(), QStringLiteral("12 "));
  EXPECT_EQ(c.GetSelected(fromList), QStringLiteral("12 "));
  EXPECT_FALSE(fromList);
  EXPECT_TRUE(c.theLabel()->text().isEmpty());
}

TEST_F(MruComboTest, SetTextChoosesTheNewestMatchingRowIgnoringCaseAndBlanks) {
  writeFile("abc|3000000000\nxyz|3000000050\nABC|3000000100\n");
  MruCombo c;
  ASSERT_TRUE(c.ReadAndSetEntries());
  // Both "abc" and "ABC" match. The newest is the file's last line, row 0, and the field takes
  // that row's spelling, not the one passed in.
  c.SetText(QStringLiteral("  aBc "));
  EXPECT_EQ(c.theCombo()->currentIndex(), 0);
  EXPECT_EQ(c.GetText(), QStringLiteral("ABC"));

  // Without a match no row is chosen and no time shown; the text is still trimmed, unlike text
  // that is typed.
  c.SetText(QStringLiteral(" other "));
  EXPECT_EQ(c.theCombo()->currentIndex(), -1);
  EXPECT_EQ(c.GetText(), QStringLiteral("other"));
  EXPECT_TRUE(c.theLabel()->text().isEmpty());

  c.SetText(QString());
  EXPECT_EQ(rows(c).size(), 3);
  EXPECT_TRUE(c.GetText().isEmpty());
  EXPECT_TRUE(c.theLabel()->text().isEmpty());
}

TEST_F(MruComboTest, LinesWithoutATimeAreListedWithoutOne) {
  // The second line has a bar but no number after it: the row shows the part before the bar and
  // the rest is not displayed.
  writeFile("plain\nodd|soon\n");
  MruCombo c;
  ASSERT_TRUE(c.ReadAndSetEntries());
  EXPECT_EQ(rows(c), (QStringList{"odd", "plain"}));
  EXPECT_TRUE(c.theLabel()->text().isEmpty());
}

TEST_F(MruComboTest, OnlyAWholeNumberAfterTheBarIsShownAsATime) {
  // The label beside the combo when the file's only line is chosen.
  const auto timeShownFor = [this](const QString& line) {
    writeFile(line.toUtf8() + "\n");
    MruCombo c;
    EXPECT_TRUE(c.ReadAndSetEntries());
    EXPECT_EQ(c.theCombo()->count(), 1);
    // Called directly because row 0 may already be the current one, and choosing it again would
    // then emit no change signal.
    c.theCombo_Change(0);
    return c.theLabel()->text();
  };
  // Serves as the reference for the cases below, so the test need not know how the locale writes
  // the time.
  const QString shown = timeShownFor(QStringLiteral("x|3000000000"));
  ASSERT_FALSE(shown.isEmpty());
  // Blanks around the digits and a plus sign are accepted. "3e9" means the same number as the
  // reference and still shows no time, as do a fraction and a trailing letter.
  const struct {
    const char16_t* line;
    bool hasTime;
  } cases[] = {
      {u"x| +3000000000\t", true},
      {u"x|\u00a03000000000", true},  // blanks as trimmed() knows them
      {u"x", false},
      {u"x|", false},
      {u"x|soon", false},
      {u"x|3000000000.5", false},
      {u"x|3e9", false},
      {u"x|3000000000s", false},
      {u"x|99999999999999999999", false},  // beyond 64 bits: no time rather than 1904
      {u"x|\u0663", false},                 // other scripts' digits are no digits
  };
  for (const auto& c : cases) {
    const QString line = QString::fromUtf16(c.line);
    SCOPED_TRACE(line.toStdString());
    EXPECT_EQ(timeShownFor(line), c.hasTime ? shown : QString());
  }
}

TEST_F(MruComboTest, FailuresAreShownAndLoseNothingInMemory) {
  // A folder where the file should be can neither be read nor replaced.
  ASSERT_TRUE(QDir(SysPrefsHdl::PreferencesFolder()).mkdir(MruCombo::FileName()));
  MruCombo c;
  EXPECT_FALSE(c.ReadAndSetEntries());
  EXPECT_TRUE(rows(c).isEmpty());
  ASSERT_EQ(testUi().boxes.size(), 1u);
  const QString file = QFileInfo(path()).absoluteFilePath();
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_EQ(testUi().boxes[0].text,
            QStringLiteral("Error:\nThe file ") + file + QStringLiteral(" could not be read!\n\n(not a regular file)"));

  EXPECT_FALSE(c.AddEntry(QStringLiteral("4711")));
  // One more box, not two: AddEntry() reports the failed write and adds no second message about
  // reading.
  ASSERT_EQ(testUi().boxes.size(), 2u);
  EXPECT_TRUE(testUi().boxes[1].error);
  EXPECT_EQ(testUi().boxes[1].text, QStringLiteral("Error:\nThe file ") + file +
                                        QStringLiteral(" could not be written to disk!\n\n(") + file +
                                        QStringLiteral(" is not a regular file)"));
  // The entry stays in memory with its time although it never reached the disk.
  ASSERT_EQ(c.Entries().size(), 1);
  EXPECT_TRUE(c.Entries()[0].startsWith(QStringLiteral("4711|")));
}

TEST_F(MruComboTest, ALinkToAFifoIsNeverReplacedALinkToAFileIsWrittenThrough) {
  // Both ends live in a folder of the test's own.
  QTemporaryDir elsewhere;
  const QString fifo = elsewhere.filePath("fifo");
  // A plain open of a FIFO for reading waits for a writer, and there is none here. Reading must
  // therefore notice the kind of file without such an open, or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(fifo, path()));
  MruCombo c;
  EXPECT_FALSE(c.ReadAndSetEntries());
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].text.contains(QStringLiteral("(not a regular file)")));

  EXPECT_FALSE(c.AddEntry(QStringLiteral("4711")));
  ASSERT_EQ(testUi().boxes.size(), 2u);
  const QString box = testUi().boxes[1].text;
  EXPECT_TRUE(box.contains(QStringLiteral("(") + QFileInfo(path()).absoluteFilePath() + QStringLiteral(", a link to ") +
                           fifo + QStringLiteral(" is not a regular file)")))
      << box.toStdString();
  struct stat st {};
  // The FIFO itself must still be there; a write that replaced the link's target would have left a
  // regular file under this name.
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QFileInfo(path()).isSymLink());
  // Nothing else may lie beside the FIFO, such as a temporary file left by the refused write.
  EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"fifo"});

  // A link to a regular file stays a link, and that file gets the values.
  ASSERT_TRUE(QFile::remove(path()));
  const QString real = elsewhere.filePath("mrunos.txt");
  // The target does not exist yet, so the link dangles at first and AddEntry() has to create the
  // file at its far end.
  ASSERT_TRUE(QFile::link(real, path()));
  MruCombo d;
  ASSERT_TRUE(d.AddEntry(QStringLiteral("4711")));
  EXPECT_TRUE(QFileInfo(path()).isSymLink());
  QFile f(real);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("4711|"));
  QFile::remove(path());
}

}  // namespace

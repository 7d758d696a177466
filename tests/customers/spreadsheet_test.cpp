/*
 * Checks the password list written as a spreadsheet, from the window manager down to single cells.
 * The fixture puts fixed customers and galleries into the manager, whose CreateExcel asks for a
 * path, writes the workbook and opens it; recorded boxes and launcher calls show the outcome.
 * Excel_xml is also driven directly, with scripted open errors for its retries and through
 * IsNumberCell and XmlText for what a cell may hold.
 */
#include "customers/ui/cngwinmanager.h"
#include "customers/cggenstrings.h"
#include "customers/excel_xml.h"
#include "support/recording_seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Golden(const char* name) {
  return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("data/") + name);
}

CustRecPtr Cust(int64_t id, int64_t no, const QString& pw, const QString& last, const QString& event) {
  auto c = std::make_shared<CustRec>();
  *c = {id, no, pw, last, event};
  return c;
}

GalRecPtr Gal(int64_t id, int64_t no, int64_t cust, const QString& pw, const QString& app) {
  auto g = std::make_shared<GalRec>();
  *g = {id, no, cust, pw, app};
  return g;
}

class SpreadsheetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // The records go straight into the engine, so no server takes part. Customer 501 owns
    // galleries 601, 602 and 603, and 503 has none. The passwords 0815, 4711, -3 and 1e5 fall on
    // both sides of the number cell rule.
    mgr = std::make_shared<CnGWinManager>();
    // The galleries of the two customers interleaved: order within a customer counts.
    mgr->Engine().SetRecords({Cust(501, 7, "0815", QStringLiteral("A & <B>\u0001"), "Klasse 7 ]]> ok"),
                     Cust(502, 12, "-3", "Müller", "Familie Müller"), Cust(503, 13, "X", "Ohne", "Ohne Galerie")},
                    {Gal(601, 1, 501, "", "Schulfoto"), Gal(611, 1, 502, "ZU9L3M8DR", ""),
                     Gal(602, 2, 501, "4711", "Andere"), Gal(603, 3, 501, "1e5", "")});
  }
  QTemporaryDir tmp;
  std::shared_ptr<CnGWinManager> mgr;
};

TEST_F(SpreadsheetTest, TheWorkbookEqualsTheGoldenFileByteForByte) {
  const QString path = tmp.filePath("CnG-Overview.xls");
  testUi().saveAnswers = {path};
  mgr->CreateExcel();
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join("|").toStdString();
  const QByteArray written = ReadAll(path);
  const QByteArray golden = ReadAll(Golden("password_list.xls"));
  // ReadAll returns nothing for a file it cannot open, so without this check two missing files
  // would count as equal.
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(written, golden);
  EXPECT_FALSE(written.contains('\n'));
  EXPECT_TRUE(written.endsWith("</Workbook>"));
  ASSERT_EQ(testLauncher().opened.size(), 1);
  EXPECT_EQ(testLauncher().opened[0], path);
}

TEST_F(SpreadsheetTest, CancellingTheSaveDialogWritesNothing) {
  mgr->CreateExcel();
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(SpreadsheetTest, AFileThatCannotBeCreatedIsReportedWithTheSystemError) {
  const QString path = tmp.filePath("missing/CnG-Overview.xls");
  testUi().saveAnswers = {path};
  mgr->CreateExcel();
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text,
            CGGenStrings::ERR_EXCEL_SAVE() + "\n\n(" + QString::number(ENOENT) + ")" +
                QString::fromLocal8Bit(strerror(ENOENT)));
  EXPECT_TRUE(testLauncher().opened.isEmpty());

  // An existing file stays as it was when the new one cannot be written.
  const QString kept = tmp.filePath("kept.xls");
  QFile(kept).open(QIODevice::WriteOnly);
  {
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // QSaveFile writes a temporary file beside the target and renames it at the end, so a folder
  // without write permission is enough to make it fail, although kept.xls itself stays writable.
  ASSERT_TRUE(QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  Excel_xml xls("CnG");
  xls.addRow({"new"});
  const bool written = xls.generateXML(kept);
  // Given back before the checks, as QTemporaryDir cannot empty a folder it may not write to.
  QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Root is not held back by the permission bits, so the result says nothing there.
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);
    EXPECT_EQ(xls.ErrorCode(), EACCES);
    EXPECT_EQ(ReadAll(kept), "old");
  }
}

// Creation that gives no file: counted attempts, no real waiting.
class ScriptedOpen : public Excel_xml {
public:
  using Excel_xml::Excel_xml;
  std::vector<int> errors;  // per attempt; past the end: success
  int attempts = 0;
  int pauses = 0;

protected:
  // The attempt with index n takes errors[n]; the real open runs once the list is used up. An
  // entry of 0 means no file and no error reported.
  bool OpenOnce(QSaveFile& file, int& err) override {
    const size_t i = size_t(attempts++);
    if (i < errors.size()) {
      err = errors[i];
      return false;
    }
    return Excel_xml::OpenOnce(file, err);
  }
  void PauseBeforeRetry() override { ++pauses; }
};

TEST_F(SpreadsheetTest, CreatingTheFileIsRetriedOnlyWhileNoRealErrorIsReported) {
  struct Case {
    const char* name;
    std::vector<int> errors;
    bool ok;
    int attempts;
    int code;
  };
  // Six attempts are the limit. EBUSY, EINTR, EMFILE, ETXTBSY and ENOMEM are tried again, as is a
  // failure without an error, while EACCES ends it after one. A success leaves no code behind:
  // busy twice gives 3 attempts, 2 pauses and code 0.
  const Case cases[] = {
      {"never a file, no error", std::vector<int>(6, 0), false, 6, 0},
      {"busy twice, then a file", {EBUSY, EINTR}, true, 3, 0},
      {"permission refused at once", {EACCES}, false, 1, EACCES},
      {"five passing failures, then a file", std::vector<int>(5, EMFILE), true, 6, 0},
      {"six passing failures: no file", std::vector<int>(6, EMFILE), false, 6, EMFILE},
      // The same passing conditions as every other file the program opens.
      {"program file busy, then a file", {ETXTBSY, ENOMEM}, true, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOpen xls("CnG");
    xls.errors = c.errors;
    const QString path = tmp.filePath(QString::fromUtf8(c.name) + ".xls");
    EXPECT_EQ(xls.generateXML(path), c.ok);
    EXPECT_EQ(xls.attempts, c.attempts);
    EXPECT_EQ(xls.pauses, c.attempts - 1);
    // Six failures without an error leave code 0 and no message, so only the return value of
    // generateXML tells that case from success.
    EXPECT_EQ(xls.ErrorCode(), c.code);
    EXPECT_EQ(xls.ErrorMsg().isEmpty(), c.code == 0);
    EXPECT_EQ(QFile::exists(path), c.ok);
  }
}

TEST(SpreadsheetCells, OnlyPlainWholeNumbersAreNumberCells) {
  // A number cell holds an optional minus and up to 15 digits without a leading zero. A
  // spreadsheet keeps 15 significant digits, and as numbers 0815 would turn into 815 and 1e5 into
  // 100000.
  const std::pair<const char*, bool> cases[] = {
      {"0", true},          {"7", true},     {"-3", true},     {"123456789012345", true},
      {"1234567890123456", false},           {"0815", false},  {"1e5", false},
      {"2.5", false},       {"+4", false},   {" 4", false},    {"4 ", false},
      {"", false},          {"-", false},    {"-0", false},    {"g1", false},
      {"-00", false},       {"-07", false},  {"-123456789012345", true},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(Excel_xml::IsNumberCell(text), number) << text;
}

TEST(SpreadsheetCells, TextIsWrittenAsWellFormedCharacterData) {
  // The sign > is escaped only where it ends ]]>. Characters that XML 1.0 forbids are dropped:
  // control characters other than tab, line feed and carriage return, U+FFFE and U+FFFF, and half
  // a surrogate pair; the whole pair of U+1F600 stays.
  const std::pair<QString, QString> cases[] = {
      {"A & <B>", "A &amp; &lt;B>"},
      {"a]]>b", "a]]&gt;b"},
      {"a]>b", "a]>b"},
      {QStringLiteral("x\u0001y\u001Fz\tok\r\n"), QStringLiteral("xyz\tok\r\n")},
      {QStringLiteral("\uFFFE\uFFFF"), QString()},
      {QString(QChar(0xD800)) + "lone", "lone"},
      {QStringLiteral("\U0001F600 Müller"), QStringLiteral("\U0001F600 Müller")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Excel_xml::XmlText(in), out) << in.toStdString();
}

}  // namespace

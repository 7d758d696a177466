// Printing QR password cards without a gallery server, through the running
// application: "Print QR-codes", the count dialog, the save dialog, the PDF
// with the code list and the cards, and the finished file handed to the
// system's viewer.

#include "e2e_fixture.h"

#include "base/natsorter.h"
#include "support/card_dialogs.h"
#include "support/pdf_readers.h"
#include "server/passwordgen.h"

#include <QLocale>

namespace E2e {
namespace {

class CardsE2eTest : public AppTest {
protected:
  // "Print QR-codes" with count typed into the dialog and "generate" pressed.
  void Print(const QString& count, bool businessCards, const QString& pdf) {
    testUi().saveAnswers.push_back(pdf);
    AnswerCardDialogWithoutServer(count, businessCards);
    window()->ActionHdl(Command::Print);
  }

  // The codes of a list page, below its headline.
  static QStringList ListedCodes(const QString& pageText) {
    QStringList lines = pageText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines) l = l.trimmed();
    lines.removeAll(QString());
    return lines.mid(1);
  }
};

TEST_F(CardsE2eTest, PrintQrCodesWithoutServerWritesTheListAndTheCardsAndOpensThePdf) {
  Start();
  ASSERT_FALSE(app->ServerConfigured());
  const QString pdf = QDir(tmp.path()).filePath(QStringLiteral("QR-Codes.pdf"));
  Print(QStringLiteral(" 3 "), false, pdf);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(testUi().lastSaveDialog.value(0), QStringLiteral("Save PDF as"));
  EXPECT_EQ(testUi().lastSaveDialog.value(2), QStringLiteral("QR-Codes.pdf"));
  EXPECT_EQ(testLauncher().opened, QStringList{pdf});
  ASSERT_TRUE(IsPdfFile(pdf));
  ASSERT_EQ(PdfPageCount(pdf), 4);

  const QString list = PdfText(pdf, 1);
  const QString headline = list.split(QLatin1Char('\n')).value(0).trimmed();
  EXPECT_EQ(headline, QStringLiteral("3 QR codes created on ") +
                          QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
                          QStringLiteral(", Page 1/1"));
  const QStringList codes = ListedCodes(list);
  ASSERT_EQ(codes.size(), 3);
  QStringList sorted = codes;
  natsorter().sort(sorted);
  EXPECT_EQ(codes, sorted);
  for (const QString& c : codes) EXPECT_EQ(c.size(), 9) << c.toStdString();
  for (int page = 2; page <= 4; ++page) {
    SCOPED_TRACE(page);
    const QString code = codes[page - 2];
    EXPECT_TRUE(PdfText(pdf, page).contains(code));
    EXPECT_EQ(ReadQr(PdfPage(pdf, page, 100), 100, 3.5, 15.0, 14.0, 13.3), code);
  }
  // The choices are remembered; the generator's counter is kept at once, in
  // the preferences file itself: a crash now must not give these codes again.
  EXPECT_EQ(SysPref(QStringLiteral("print_business_cards")), QStringLiteral("no"));
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), pdf);
  const auto storedCounter = [this] {
    const QByteArray written = ReadFile(PrefsFilePath());
    const qsizetype at = written.indexOf("<pass_offset>");
    return at < 0 ? QByteArray() : written.mid(at + 13, written.indexOf('<', at + 13) - at - 13);
  };
  const int64_t counter = app->CodeGenerator()->GetLastOffset();
  EXPECT_GT(counter, 0);
  EXPECT_EQ(storedCounter(), QByteArray::number(qlonglong(counter)));

  // A second run, as business cards, makes new codes.
  const QString bc = QDir(tmp.path()).filePath(QStringLiteral("cards.pdf"));
  testLauncher().opened.clear();
  Print(QStringLiteral("2"), true, bc);
  ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(testLauncher().opened, QStringList{bc});
  ASSERT_EQ(PdfPageCount(bc), 2);
  const QStringList more = ListedCodes(PdfText(bc, 1));
  ASSERT_EQ(more.size(), 2);
  for (const QString& c : more) EXPECT_FALSE(codes.contains(c)) << c.toStdString();
  EXPECT_EQ(PdfImagesPerPage(bc), (std::vector<int>{0, 2}));
  EXPECT_GE(app->CodeGenerator()->GetLastOffset(), counter + 2);
  EXPECT_EQ(storedCounter(), QByteArray::number(qlonglong(app->CodeGenerator()->GetLastOffset())));
}

TEST_F(CardsE2eTest, ACancelledSaveDialogWritesAndOpensNothing) {
  Start();
  Print(QStringLiteral("2"), false, QString());  // the save dialog is cancelled
  EXPECT_FALSE(testUi().lastSaveDialog.isEmpty());
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_TRUE(testLauncher().opened.isEmpty());
  EXPECT_TRUE(Listing(tmp.path()).isEmpty());
}

}  // namespace
}  // namespace E2e

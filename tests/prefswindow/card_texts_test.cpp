// What the card-printing panel sets reaches the printed cards: texts and logo
// set in the preferences window, the window closed, then "Print QR-codes"
// without a server, and the PDF read back with poppler.

#include "prefs_fixture.h"

#include "support/card_dialogs.h"
#include "support/pdf_readers.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

class CardTextsTest : public PrefsTest {
protected:
  // "Print QR-codes": one code, A4 or business cards, saved as pdf.
  void PrintOne(bool businessCards, const QString& pdf) {
    testUi().saveAnswers.push_back(pdf);
    AnswerCardDialogWithoutServer(QString(), businessCards);
    window()->ActionHdl(Command::Print);
  }

  QTemporaryDir tmp;
};

TEST_F(CardTextsTest, ACardPrintedAfterwardsShowsTheTextsAndTheLogoSetHere) {
  ASSERT_TRUE(tmp.isValid());
  const QString logo = tmp.filePath(QStringLiteral("LOGO.PNG"));
  QImage pic(300, 100, QImage::Format_RGB32);
  pic.fill(Qt::darkBlue);
  ASSERT_TRUE(pic.save(logo, "PNG"));

  OpenPrefs();
  PrintPrefControl* p = panel();
  p->headingTxt()->setText(QStringLiteral("Zugangskarte Müller"));
  p->adrTA()->setPlainText(QStringLiteral("Foto Sonnenschein\nAm Markt 7"));
  // Placeholders of other kinds are printed as typed.
  p->welcomeTA()->setPlainText(QStringLiteral("Ihre Bilder: %s %1 %n"));
  p->bcWelcomeTA()->setPlainText(QStringLiteral("Danke fürs Mitmachen"));
  p->bcOnlineShopTA()->setPlainText(QStringLiteral("Shop %S offen"));
  Type(p->eventTxt(), QStringLiteral("Herbstfest 2026"));
  testUi().openAnswers.push_back(logo);
  p->logoBtn()->click();
  ASSERT_EQ(p->LogoPath(), logo);
  ClosePrefs();
  testUi().clear();

  const QString a4 = tmp.filePath(QStringLiteral("a4.pdf"));
  PrintOne(false, a4);
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(PdfPageCount(a4), 2);  // the code list, then the card
  // Runs of blanks read back as one.
  const QString card = PdfText(a4, 2).simplified();
  for (const char* shown : {"Zugangskarte Müller", "Foto Sonnenschein", "Am Markt 7", "Ihre Bilder: %1 %n",
                            "Herbstfest 2026"})
    EXPECT_TRUE(card.contains(QString::fromUtf8(shown))) << shown << "\n" << card.toStdString();
  EXPECT_FALSE(card.contains(QStringLiteral("Kennwortkarte")));  // the default heading is gone
  EXPECT_EQ(PdfImagesPerPage(a4), (std::vector<int>{0, 2}));   // the logo beside the QR code

  const QString bc = tmp.filePath(QStringLiteral("bc.pdf"));
  PrintOne(true, bc);
  ASSERT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(PdfPageCount(bc), 2);
  const QString bcard = PdfText(bc, 2).simplified();
  EXPECT_TRUE(bcard.contains(QStringLiteral("Danke fürs Mitmachen"))) << bcard.toStdString();
  EXPECT_TRUE(bcard.contains(QStringLiteral("Shop offen"))) << bcard.toStdString();
}

}  // namespace

// The print command with a gallery server configured, as a photographer runs
// it: the card dialog's customer numbers go to the fake gallery server on
// 127.0.0.1 under the please-wait window, unknown numbers are reported, and the
// cards of the customers found are written, read back with poppler and the QR
// reader.

#include "cards/pdfwords.h"
#include "server/gvasynccomm.h"
#include "server/httprequest.h"
#include "support/card_dialogs.h"
#include "support/fakegalleryserver.h"
#include "support/pdf_readers.h"

// The started application of the shell's own tests.
#include "support/shell_app_fixture.h"

#include <QTemporaryDir>

namespace {

class ServerCardsTest : public ShellAppTest {
protected:
  void SetUp() override {
    ShellAppTest::SetUp();
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(server.start());
    server.addSampleData();
  }

  // Starts the program configured for the fake server, with A4 cards or
  // business cards as the remembered choice.
  void StartWithServer(bool businessCards) {
    DictPtr account = Dict::create();
    server.fillPrefs(account);
    QList<QPair<QString, QString>> entries;
    for (const QString& k : account->keys()) entries.append({k, account->str(k)});
    entries.append({QStringLiteral("print_business_cards"), businessCards ? QStringLiteral("yes") : QStringLiteral("no")});
    Start(PrefsXml(entries));
    ASSERT_TRUE(app->ServerConfigured());
    app->ServerClient()->request().SetPollInterval(10);
  }

  // "Print QR-codes" with numbers typed into the card dialog and "generate"
  // pressed; the save dialog answers pdf (cancelled when empty).
  void Print(const QString& numbers, const QString& pdf) {
    if (!pdf.isEmpty()) testUi().saveAnswers.push_back(pdf);
    AnswerCardDialogWithServer(numbers);
    window()->ActionHdl(Command::Print);
  }

  QString path(const QString& name) const { return tmp.filePath(name); }

  FakeGalleryServer server;
  QTemporaryDir tmp;
};

const QString kEntry = QStringLiteral(" 3-1, x ,5, 2,2 ");

TEST_F(ServerCardsTest, UnknownNumbersAreNamedAndTheFoundCustomersCardsFollow) {
  // The sample server knows customers 1 to 3: of the entry's 2 and 5 only 2,
  // whose group gallery (no 1) and own gallery (no 2, "WF2G7H5XB") get cards.
  StartWithServer(false);
  const QString pdf = path(QStringLiteral("QR-Codes.pdf"));
  Print(kEntry, pdf);
  ASSERT_EQ(server.countOf(QStringLiteral("cust_gal_data")), 1);
  const FakeRequest sent = server.lastRequest(QStringLiteral("cust_gal_data"));
  EXPECT_EQ(sent.json.value(QStringLiteral("cust_csv")).toString(), QStringLiteral("2,5"));
  EXPECT_EQ(sent.json.keys(), QStringList{QStringLiteral("cust_csv")});

  ASSERT_EQ(testUi().boxes.size(), 1u) << testUi().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_EQ(testUi().boxes[0].text, PdfWords::ERR_BAD_CUSTNOS() + DEOL() + QStringLiteral("5"));

  ASSERT_EQ(PdfPageCount(pdf), 2);
  EXPECT_EQ(testLauncher().opened, QStringList{pdf});
  EXPECT_EQ(SysPref(QStringLiteral("mruOutPath")), pdf);
  struct Card {
    QString code, shownPassword, gallery;
  };
  const Card cards[] = {
      {QStringLiteral("HB4T8W3ZC"), PdfWords::FOR_GROUP_IMAGES(), QStringLiteral("Gallery: g1")},
      {QStringLiteral("WF2G7H5XB"), QStringLiteral("WF2G7H5XB"), QStringLiteral("Gallery: g2")},
  };
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const Card& c = cards[page - 1];
    const QString text = PdfText(pdf, page);
    EXPECT_TRUE(text.contains(c.shownPassword)) << text.toStdString();
    EXPECT_TRUE(text.contains(c.gallery));
    EXPECT_TRUE(text.contains(QStringLiteral("Sommerfest 2026")));  // the customer's event
    // A group gallery's own (empty) password is never a code; the customer's
    // password is the group card's code and does not stand on the card as text.
    if (page == 1) EXPECT_FALSE(text.contains(QStringLiteral("HB4T8W3ZC")));
    const QImage raster = PdfPage(pdf, page, 100);
    ASSERT_FALSE(raster.isNull());
    EXPECT_EQ(ReadQr(raster, 100, 3.5, 15.0, 14.0, 13.3), c.code);
  }
}

TEST_F(ServerCardsTest, BusinessCardsOfAGroupGalleryShowTheCustomersPassword) {
  StartWithServer(true);
  const QString pdf = path(QStringLiteral("bc.pdf"));
  Print(QStringLiteral("2"), pdf);
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(PdfPageCount(pdf), 1);
  EXPECT_EQ(PdfImagesPerPage(pdf), std::vector<int>{2});
  const QString text = PdfText(pdf, 1);
  EXPECT_TRUE(text.contains(PdfWords::FOR_GROUPS())) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("WF2G7H5XB")));
  EXPECT_FALSE(text.contains(QStringLiteral("HB4T8W3ZC")));
  const QImage raster = PdfPage(pdf, 1, 150);
  // The first card (left column, x 1.5) is the group gallery's, the second (right, x 11) the own one's.
  EXPECT_EQ(ReadQr(raster, 150, 1.5, 2.3, 4.3, 4.2), QStringLiteral("HB4T8W3ZC"));
  EXPECT_EQ(ReadQr(raster, 150, 11.0, 2.3, 4.3, 4.2), QStringLiteral("WF2G7H5XB"));
  EXPECT_EQ(testLauncher().opened, QStringList{pdf});
}

TEST_F(ServerCardsTest, NoNumberKnownShowsOnlyTheBoxAndWritesNoPdf) {
  server.customers.removeIf([](const FakeCustomer& c) { return c.no == 2; });
  StartWithServer(false);
  const QString pdf = path(QStringLiteral("QR-Codes.pdf"));
  Print(kEntry, pdf);
  EXPECT_EQ(server.lastRequest(QStringLiteral("cust_gal_data")).json.value(QStringLiteral("cust_csv")).toString(),
            QStringLiteral("2,5"));
  EXPECT_EQ(testUi().texts(), QStringList{PdfWords::ERR_BAD_CUSTNOS() + DEOL() + QStringLiteral("2, 5")});
  EXPECT_TRUE(testUi().lastSaveDialog.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(pdf));
  EXPECT_TRUE(testLauncher().opened.isEmpty());
}

TEST_F(ServerCardsTest, AFailedRequestShowsTheHandlersErrorAndNothingElse) {
  StartWithServer(false);
  server.injectFault(FakeFault::serverError(FakeGalleryServer::kErrBadRequest, QStringLiteral("broken")),
                     QStringLiteral("cust_gal_data"));
  const QString pdf = path(QStringLiteral("QR-Codes.pdf"));
  Print(QStringLiteral("1-2"), pdf);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_TRUE(testUi().boxes[0].text.contains(QStringLiteral("broken"))) << testUi().boxes[0].text.toStdString();
  EXPECT_TRUE(testUi().lastSaveDialog.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ServerCardsTest, AnEntryThatNamesNoNumberAsksNothingAndFindsNoGalleries) {
  StartWithServer(false);
  Print(QStringLiteral(" x, 3-1 "), path(QStringLiteral("QR-Codes.pdf")));
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_EQ(testUi().texts(), QStringList{PdfWords::ERR_NO_GALS()});
  EXPECT_TRUE(testUi().lastSaveDialog.isEmpty());
}

}  // namespace

// Validate as a photographer uses it: a shoot is loaded, the codes go to the
// gallery server (a fake one on 127.0.0.1), the grid shows which are known
// and the report window lists them; new codes from the edit dialog.

#include "grid/thumbfacts.h"
#include "e2e_fixture.h"

#include "server/gvasynccomm.h"
#include "support/fakegalleryserver.h"
#include "support/quiet_wait.h"
#include "support/wait_cancel.h"
#include "server/passwordgen.h"
#include "validation/qrcodehdl.h"
#include "validation/ui/qrgenwin.h"
#include "validation/ui/richtawprint.h"
#include "validation/ui/validateresultwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTextEdit>

namespace E2e {
namespace {

QStringList Lines(const RichTAwPrint* r) { return r->theTArea()->toPlainText().split(QLatin1Char('\n')); }

class ValidateTest : public AppTest {
protected:
  // A server that knows one customer: Lake, no. 42, password "abc", group gallery 7.
  void StartWithServer() {
    ASSERT_TRUE(server.start());
    server.customers.append({4200, 42, QStringLiteral("abc"), QStringLiteral("Lake"), QStringLiteral("Lake family")});
    server.galleries.append({700, 7, 4200, QString(), QString()});
    StartWith(server);
  }

  // Loads a shoot of two cards ("abc" known, "zzz" unknown), each followed by a photo.
  void LoadShoot() {
    Open(MakeShoot(QStringLiteral("shoot"), {{QStringLiteral("IMG_1.jpg"), QStringLiteral("abc")},
                                            {QStringLiteral("IMG_2.jpg")},
                                            {QStringLiteral("IMG_3.jpg"), QStringLiteral("zzz")},
                                            {QStringLiteral("IMG_4.jpg")}}));
    ASSERT_EQ(Codes(), (QStringList{"abc", "", "zzz", ""}));
  }

  // Validate, with the report window read and closed by OK.
  void Validate() {
    testUi().dialogHandler = [this](QDialog* d) {
      auto* w = qobject_cast<ValidateResultWindow*>(d);
      if (!w) {
        ADD_FAILURE() << "unexpected dialog";
        return int(QDialog::Rejected);
      }
      ++reports;
      reportHeading = w->richTA()->headLabel()->text();
      reportLines = Lines(w->richTA());
      w->okBtn_Action();
      return int(QDialog::Accepted);
    };
    window()->ActionHdl(Command::Validate);
    testUi().dialogHandler = nullptr;
  }

  // The headline text and band colour of the card at index, as the painter gets them.
  std::pair<QString, QColor> Headline(int index) {
    QString text;
    QColor colour;
    BuildHeadline(*model()->QrHandler(), model()->Records().Thumbs()[index], false, text, colour);
    return {text, colour};
  }

  FakeGalleryServer server;
  int reports = 0;
  QString reportHeading;
  QStringList reportLines;
};

TEST_F(ValidateTest, KnownCodesTurnBlueUnknownRedAndTheReportListsThem) {
  StartWithServer();
  LoadShoot();
  Validate();
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_EQ(server.lastRequest(QStringLiteral("cust_gal_data")).json.value("gal_csv").toString(), "abc|zzz");

  const auto& t = model()->Records().Thumbs();
  EXPECT_EQ(t[0]->mQrKnown, CodeKnown);
  EXPECT_EQ(t[0]->mCustNo, "42");
  EXPECT_EQ(t[0]->mCustLastName, "Lake");
  EXPECT_EQ(t[0]->mGalNo, "7");
  EXPECT_EQ(t[2]->mQrKnown, CodeUnknown);
  EXPECT_EQ(t[1]->mQrKnown, CodeUnchecked);
  // A customer's own code stands for its group gallery: the blue band.
  EXPECT_EQ(Headline(0), std::make_pair(QStringLiteral("abc - g7  GROUP IMAGES: Lake no. 42"), QrCodeHdl::BlueBand()));
  EXPECT_EQ(Headline(2), std::make_pair(QStringLiteral("zzz"), QrCodeHdl::RedBand()));

  ASSERT_EQ(reports, 1);
  EXPECT_EQ(reportHeading, "Result of last Inspection");
  EXPECT_EQ(reportLines, (QStringList{"Unknown QR-codes:", "* zzz", " ", "QR-codes known:", "Lake no. 42 - abc",
                                      "* abc - g7 GROUP IMAGES", "", "(*) these QR codes are found in the images",
                                      ""}));
  // Validate stays on offer for the next round.
  EXPECT_TRUE(Shown(QStringLiteral("ValidateItem")));
}

TEST_F(ValidateTest, AServerErrorIsShownAndEveryCodeBecomesUnknown) {
  StartWithServer();
  LoadShoot();
  server.injectFault(FakeFault::serverError(FakeGalleryServer::kErrBadRequest, QStringLiteral("Bad request.")),
                     QStringLiteral("cust_gal_data"));
  Validate();
  ASSERT_EQ(testUi().boxes.size(), 1u);
  const ShownBox& box = testUi().boxes[0];
  EXPECT_TRUE(box.error);
  const QStringList parts = box.text.split(QStringLiteral("\n\n"));
  ASSERT_EQ(parts.size(), 2) << box.text.toStdString();
  EXPECT_FALSE(parts[0].isEmpty());
  EXPECT_EQ(parts[1], "(12) Bad request.");
  EXPECT_EQ(model()->Records().Thumbs()[0]->mQrKnown, CodeUnknown);
  EXPECT_EQ(model()->Records().Thumbs()[2]->mQrKnown, CodeUnknown);
  EXPECT_EQ(Headline(0).second, QrCodeHdl::RedBand());
  ASSERT_EQ(reports, 1) << "the report follows a failed validation too";
  EXPECT_EQ(reportLines, (QStringList{"Unknown QR-codes:", "* abc", "* zzz", " ", "QR-codes known:", "",
                                      "(*) these QR codes are found in the images", ""}));
}

TEST_F(ValidateTest, AValidationGivenUpWithCancelLeavesTheLastOneAsItWas) {
  StartWithServer();
  LoadShoot();
  Validate();
  ASSERT_EQ(reports, 1);
  const auto known = Headline(0), unknown = Headline(2);
  ASSERT_EQ(known.second, QrCodeHdl::BlueBand());
  const auto custRecs = model()->QrHandler()->CustRecs();
  const auto galRecs = model()->QrHandler()->GalRecs();
  // Validate again; the server does not answer and the photographer gives up.
  server.injectFault(FakeFault::hold(), QStringLiteral("cust_gal_data"));
  CancelWaitWhen cancel([this] { return server.heldCount() == 1; });
  testUi().clear();
  Validate();
  EXPECT_TRUE(cancel.clicked);
  // As if nothing had been asked: no report, no box, the same records,
  // states and bands; a Sort would find the customers as before.
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_EQ(model()->QrHandler()->CustRecs(), custRecs);
  EXPECT_EQ(model()->QrHandler()->GalRecs(), galRecs);
  const auto& t = model()->Records().Thumbs();
  EXPECT_EQ(t[0]->mQrKnown, CodeKnown);
  EXPECT_EQ(t[0]->mCustNo, "42");
  EXPECT_EQ(t[0]->mGalNo, "7");
  EXPECT_EQ(t[2]->mQrKnown, CodeUnknown);
  EXPECT_EQ(Headline(0), known);
  EXPECT_EQ(Headline(2), unknown);
  // The late answer changes nothing either.
  server.releaseHeld();
  ExpectNothingMoreWithin(300);
  EXPECT_EQ(model()->QrHandler()->CustRecs(), custRecs);
  EXPECT_EQ(t[0]->mQrKnown, CodeKnown);
}

TEST_F(ValidateTest, WithNothingLoadedTheReportHasNothingToSay) {
  StartWithServer();
  Validate();
  EXPECT_TRUE(server.requests.isEmpty());
  ASSERT_EQ(reports, 1);
  EXPECT_EQ(reportLines, (QStringList{"There is no inspection report available.", ""}));
}

TEST_F(ValidateTest, TheNewButtonCreatesAGalleryAndTheEditedCardIsKnownAtOnce) {
  StartWithServer();
  LoadShoot();
  Validate();
  ClickOn(2);  // the unknown card
  ASSERT_EQ(SelectedName(), "IMG_3.jpg");
  QString offered, reportBefore;
  testUi().dialogHandler = [&](QDialog* d) {
    if (auto* gen = qobject_cast<QrGenWin*>(d)) {
      EXPECT_TRUE(gen->withPasswordCB()->isChecked());
      gen->custNoTxt()->setText(QStringLiteral(" 42"));
      gen->genBtn_Action();
      return int(QDialog::Accepted);
    }
    auto* dlg = qobject_cast<EditInsertWindow*>(d);
    if (!dlg) return int(QDialog::Rejected);
    reportBefore = dlg->richTA()->theTArea()->toPlainText();
    dlg->newBtn_Action();
    offered = dlg->codeTxt()->text();
    // The report shows the new gallery at once, not yet found in the images.
    EXPECT_TRUE(dlg->richTA()->theTArea()->toPlainText().contains(QStringLiteral("  ") + offered + " - g8"))
        << dlg->richTA()->theTArea()->toPlainText().toStdString();
    dlg->saveBtn_Action();
    return int(QDialog::Accepted);
  };
  window()->ActionHdl(Command::Edit);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
  EXPECT_TRUE(reportBefore.contains("* zzz"));
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_EQ(offered, server.galleries.back().password);
  const FakeRequest sent = server.lastRequest(QStringLiteral("create_gal"));
  EXPECT_EQ(sent.json, (QJsonObject{{"cust_no", "42"}, {"gal_appid", ""}, {"gal_pass", "yes"}}));
  const auto card = model()->Records().Thumbs()[2];
  EXPECT_EQ(card->mQrCode, offered);
  EXPECT_EQ(card->mQrKnown, CodeKnown);
  EXPECT_EQ(card->mGalNo, "8");
  EXPECT_EQ(card->mGalPassword, offered);
  EXPECT_EQ(Headline(2), std::make_pair(offered + " - g8  Lake no. 42", QrCodeHdl::GreenBand()));
}

// "new" that makes no code leaves the card's code in the field, so that save
// keeps the card and its group as they were.
TEST_F(ValidateTest, ANewGalleryThatIsNotMadeLeavesTheCardsCodeInTheField) {
  enum Way { CancelledDialog, ServerError, WaitCancelled };
  StartWithServer();
  LoadShoot();
  Validate();
  for (const Way way : {CancelledDialog, ServerError, WaitCancelled}) {
    SCOPED_TRACE(int(way));
    testUi().clear();
    ClickOn(0);  // the known card "abc"
    ASSERT_EQ(SelectedName(), "IMG_1.jpg");
    const std::pair<QString, QColor> headline = Headline(0);
    const int created = int(server.galleries.size());
    std::unique_ptr<CancelWaitWhen> cancel;
    if (way == WaitCancelled) {
      server.injectFault(FakeFault::hold(), QStringLiteral("create_gal"));
      cancel = std::make_unique<CancelWaitWhen>([this] { return server.heldCount() == 1; });
    }
    QString afterNew;
    testUi().dialogHandler = [&](QDialog* d) {
      if (auto* gen = qobject_cast<QrGenWin*>(d)) {
        if (way == CancelledDialog) {
          gen->cancelBtn_Action();
          return int(QDialog::Rejected);
        }
        gen->custNoTxt()->setText(way == ServerError ? QStringLiteral("77") : QStringLiteral("42"));
        gen->genBtn_Action();
        return int(QDialog::Accepted);
      }
      auto* dlg = qobject_cast<EditInsertWindow*>(d);
      if (!dlg) return int(QDialog::Rejected);
      dlg->newBtn_Action();
      afterNew = dlg->codeTxt()->text();
      dlg->saveBtn_Action();
      return int(QDialog::Accepted);
    };
    window()->ActionHdl(Command::Edit);
    testUi().dialogHandler = nullptr;
    EXPECT_EQ(afterNew, "abc");
    EXPECT_EQ(Codes(), (QStringList{"abc", "", "zzz", ""}));
    EXPECT_EQ(model()->Records().Thumbs()[0]->mQrKnown, CodeKnown);
    EXPECT_EQ(Headline(0), headline);
    // Only the server's refusal says something; a cancel is silent.
    EXPECT_EQ(testUi().boxes.size(), way == ServerError ? 1u : 0u) << Boxes().join('|').toStdString();
    if (way == WaitCancelled) {
      EXPECT_TRUE(cancel->clicked);
      server.releaseHeld();
    } else {
      EXPECT_EQ(int(server.galleries.size()), created);
    }
  }
}

TEST_F(ValidateTest, WithoutAServerTheNewButtonTakesLocalCodesAndStoresTheCounter) {
  Start();
  ASSERT_FALSE(app->ServerConfigured());
  Open(MakeShoot(QStringLiteral("local"), {{QStringLiteral("IMG_1.jpg"), QStringLiteral("card10")},
                                          {QStringLiteral("IMG_2.jpg"), QStringLiteral("card2")}}));
  model()->Records().SetSelected(0);
  QStringList offered, report;
  QString heading;
  testUi().dialogHandler = [&](QDialog* d) {
    auto* dlg = qobject_cast<EditInsertWindow*>(d);
    if (!dlg) return int(QDialog::Rejected);
    heading = dlg->richTA()->headLabel()->text();
    report = Lines(dlg->richTA());
    for (int i = 0; i < 3; ++i) {
      dlg->newBtn_Action();
      offered << dlg->codeTxt()->text();
    }
    dlg->cancelBtn_Action();
    return int(QDialog::Rejected);
  };
  window()->ActionHdl(Command::Edit);
  EXPECT_EQ(heading, "Found QR codes");
  EXPECT_EQ(report, (QStringList{"Found QR codes:", "card2", "card10", ""}));
  ASSERT_EQ(offered.size(), 3);
  const QRegularExpression form(QStringLiteral("^[a-km-z1-9]{9}$"));
  for (const QString& code : offered) EXPECT_TRUE(form.match(code).hasMatch()) << code.toStdString();
  EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), 3);
  // The counter is in the preferences file already, not only at quit.
  const QByteArray written = ReadFile(PrefsFilePath());
  EXPECT_TRUE(written.contains("<pass_offset>" + QByteArray::number(app->CodeGenerator()->GetLastOffset()) +
                               "</pass_offset>"))
      << written.toStdString();
  EXPECT_EQ(Codes(), (QStringList{"card10", "card2"})) << "cancelled: nothing changed";
}

}  // namespace
}  // namespace E2e

/*
 * Drives the creation form of the customers window against the fake server. Pressing create
 * normalises the count and prefix, asks first if the count is too high, then sends one connect and
 * one create_custgals request per customer. Created customers are shown in the names dialog, their
 * numbers become the newest recent value and the output tab opens; a failure gives an error box
 * and, if nothing was created, leaves the form in front. Faults, answers and the dialog handler
 * have to be set before create is pressed, and the outcome is read after WaitIdle.
 */
#include "customers/cggenstrings.h"
#include "server/gvcommwords.h"
#include "controls/autohidelabel.h"
#include "base/numbers.h"
#include "base/seams.h"

#include "customers_fixture.h"

#include <QJsonObject>
#include <QTabBar>

namespace {

// The whole map is compared, so a member too many fails as well as a missing one. cust_num is 1
// however many customers are asked for, because each gets its own request.
const QVariantMap kDefaultRequest{{"cust_num", "1"},   {"cust_prefix", "Klasse"}, {"gal_num", "1"},
                                  {"gal_appid", ""},   {"gal_pass", "yes"},       {"group_gal", "no"}};

// What the names dialog held when it was shown, and whether it was.
struct NamesSeen {
  int shown = 0;
  QStringList rows;  // "number|password|name"
  QString label;
  QColor labelColour;
};

void RecordNamesDialog(NamesSeen& seen) {
  // The handler keeps a reference to seen, so seen must live as long as a dialog can still be
  // shown. Dialogs of other kinds are rejected and not counted.
  testUi().dialogHandler = [&seen](QDialog* dlg) {
    auto* names = qobject_cast<cgNumNameWin*>(dlg);
    if (!names) return int(QDialog::Rejected);
    ++seen.shown;
    seen.rows.clear();
    CustNameLister* list = names->cgNameListBox();
    for (int r = 0; r < list->rowCount(); ++r)
      seen.rows << list->item(r, 0)->text() + "|" + list->item(r, 1)->text() + "|" + list->item(r, 2)->text();
    // isHidden asks about the label alone; isVisible would also be false while the dialog around
    // it is not on screen, and this handler does not show it.
    seen.label = !names->cgAHLabel()->isHidden() ? names->cgAHLabel()->text() : QString();
    seen.labelColour = names->cgAHLabel()->palette().color(QPalette::WindowText);
    return int(QDialog::Accepted);
  };
}

TEST_F(CustomersTest, CreatingThreeWithTheDefaultsSendsOneConnectAndThreeEqualRequests) {
  Open();
  NamesSeen seen;
  RecordNamesDialog(seen);
  // The form opens with the defaults and the focus in the application field.
  EXPECT_EQ(create()->cgNumCustsTxt()->text(), "1");
  EXPECT_EQ(create()->cgNamePrefixTxt()->text(), "Klasse");
  EXPECT_TRUE(create()->cgGenPasswords()->isChecked());
  EXPECT_FALSE(create()->cgCreateGroupGal()->isChecked());
  EXPECT_TRUE(create()->cgCreateGroupGal()->isEnabled());

  PressCreate("3");
  // The panel is busy at once: spinner shown, every control disabled.
  EXPECT_TRUE(create()->cgCreateSpinWheel()->isVisible());
  // These checks belong before WaitIdle: once the exchange has ended the panel is enabled again.
  EXPECT_FALSE(create()->cancelBtn()->isEnabled());
  EXPECT_FALSE(win->cgPanel()->tabBar()->isEnabled());
  ASSERT_TRUE(WaitIdle());

  ASSERT_EQ(server.requests.size(), 4);
  EXPECT_EQ(server.requests[0].command, "connect");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(server.requests[i].command, "create_custgals");
    EXPECT_EQ(Members(server.requests[i]), kDefaultRequest) << i;
  }
  EXPECT_EQ(create()->cgNumCustsTxt()->text(), "3");
  EXPECT_EQ(engine().Form().count, "3");
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join("\n").toStdString();

  // The names dialog showed the three customers with the success message in light blue.
  ASSERT_EQ(seen.shown, 1);
  ASSERT_EQ(seen.rows.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // The name is the prefix and the customer number with nothing between, so number 1 gives
    // Klasse1.
    const FakeCustomer& c = server.customers[i];
    EXPECT_EQ(seen.rows[i], QString::number(c.no) + "|" + c.password + "|Klasse" + QString::number(c.no));
  }
  EXPECT_EQ(seen.label, CGGenStrings::CUSTGALS_SUCCESS());
  EXPECT_EQ(seen.labelColour, QColor(0x66, 0x99, 0xFF));
  // Afterwards the output tab shows the new numbers as the newest recent value.
  EXPECT_EQ(win->cgPanel()->currentIndex(), 1);
  EXPECT_EQ(NewestMruValue(), "1-3");
  EXPECT_EQ(out()->custNosCombo()->GetText(), "1-3");
  EXPECT_TRUE(create()->isEnabled());
  EXPECT_FALSE(create()->cgCreateSpinWheel()->isVisible());
}

TEST_F(CustomersTest, TheFormIsNormalisedBeforeAnythingIsSent) {
  struct Case {
    const char* count;
    const char* prefix;
    const char* gals;
    int requests;          // create_custgals sent
    const char* shownCount;  // the count field afterwards
    const char* sentPrefix;
    const char* sentGals;
  };
  // The count is read as far as it looks like a plain decimal number and then cut: 2.9 gives 2 and
  // 1e3 gives 1. A negative count is shown as 0, while abc stays as typed. An empty prefix becomes
  // an underscore and a gallery number of -1 becomes 0, but 2.5 galleries go out unchanged.
  const Case cases[] = {
      {"2.9", "Klasse", "1", 2, "2", "Klasse", "1"},
      {"abc", "Klasse", "1", 0, "abc", "", ""},
      {"0", "Klasse", "1", 0, "0", "", ""},
      {"-4", "Klasse", "1", 0, "0", "", ""},
      {"1e3", "Klasse", "1", 1, "1", "Klasse", "1"},
      {"1", "", "-1", 1, "1", "_", "0"},
      {" 2", "Kl 4b", "2.5", 2, "2", "Kl 4b", "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Server, recorder and client are shared by the cases, so what the last one left is cleared
    // first; the window is new each time.
    server.requests.clear();
    testUi().clear();
    Open();
    create()->cgNumGalsTxt()->setText(c.gals);
    PressCreate(c.count, c.prefix);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server.countOf("create_custgals"), c.requests);
    EXPECT_EQ(create()->cgNumCustsTxt()->text(), c.shownCount);
    if (c.requests == 0) {
      EXPECT_EQ(server.requests.size(), 0);
      EXPECT_EQ(testUi().texts(), QStringList{CGGenStrings::ERR_MUST_CREATE_CUSTOMER()});
      EXPECT_TRUE(create()->isEnabled());
      EXPECT_FALSE(create()->cgCreateSpinWheel()->isVisible());
      continue;
    }
    const QJsonObject sent = server.lastRequest("create_custgals").json;
    EXPECT_EQ(sent.value("cust_num").toString(), "1");
    EXPECT_EQ(sent.value("cust_prefix").toString(), c.sentPrefix);
    EXPECT_EQ(sent.value("gal_num").toString(), c.sentGals);
    EXPECT_EQ(create()->cgNamePrefixTxt()->text(), c.sentPrefix);
  }
}

TEST_F(CustomersTest, MoreThanAHundredCustomersAreCreatedOnlyAfterConfirmation) {
  Open();
  testUi().answers = {Seams::kBtnNo};
  PressCreate("150");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_EQ(testUi().boxes[0].text, CGGenStrings::ASK_CREATE_MANY().arg(150));
  // The mask leaves the low three bits, so other bits set in the box type do not matter here.
  EXPECT_EQ(testUi().boxes[0].type & 7, Seams::kYesNo);
  EXPECT_TRUE(server.requests.isEmpty());
  EXPECT_TRUE(create()->isEnabled());

  // A hundred is still created without asking; a count beyond 32 bits is held at the limit.
  EXPECT_EQ(ReadFormCount("100").value, 100);
  EXPECT_EQ(ReadFormCount("99999999999999999999").value, 2147483647);
  EXPECT_EQ(ReadFormCount("-0").negative, false);
  // The sign counts even where cutting the fraction would leave 0, but a minus before a plain 0
  // does not.
  EXPECT_EQ(ReadFormCount("-0.5").negative, true);
}

TEST_F(CustomersTest, CreatedNumbersAreCondensedIntoTheNewestRecentValue) {
  // 5, 6 and 7 form a run and become 5-7; 9 stands alone after the gap.
  server.nextCustomerNos = {5, 6, 7, 9};
  Open();
  NamesSeen seen;
  RecordNamesDialog(seen);
  PressCreate("4");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(NewestMruValue(), "5-7,9");
  EXPECT_EQ(win->cgPanel()->currentIndex(), 1);
  EXPECT_EQ(out()->custNosCombo()->theCombo()->currentIndex(), 0);
  EXPECT_EQ(out()->custNosCombo()->GetText(), "5-7,9");
}

TEST_F(CustomersTest, ACreationThatFailsPartWayListsWhatWasCreated) {
  NamesSeen seen;
  // Set before the helper runs, because that opens the window, presses create and waits for the
  // end.
  RecordNamesDialog(seen);
  FailTheThirdOfFive(FakeFault::serverError(33, QStringLiteral("disk full")));

  ASSERT_EQ(testUi().boxes.size(), 1u);
  const QString box = testUi().boxes[0].text;
  EXPECT_TRUE(box.startsWith(CGGenStrings::ERR_PARTLY_CREATED().arg(2).arg(5))) << box.toStdString();
  EXPECT_TRUE(box.contains("(33) disk full")) << box.toStdString();
  EXPECT_FALSE(box.contains(GvCommWords::ERR_NO_CUSTGALS_CREATED(), Qt::CaseInsensitive));
  // The two created customers are listed, offered for output, and the count is back.
  ASSERT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.rows.size(), 2);
  EXPECT_EQ(seen.label, CGGenStrings::PARTLY_CREATED().arg(2).arg(5));
  // Two numbers in a row are joined by a comma; it takes a run of three, as in 1-3, to make a
  // range.
  EXPECT_EQ(NewestMruValue(), "1,2");
  EXPECT_EQ(engine().Form().count, "5");
  EXPECT_EQ(create()->cgNumCustsTxt()->text(), "5");
  EXPECT_EQ(win->cgPanel()->currentIndex(), 1);
}

TEST_F(CustomersTest, ACreationThatFailsAtOnceSaysSoAndStaysOnTheForm) {
  struct Case {
    const char* name;
    FakeFault fault;
    const char* command;
    QString expected;  // the whole error box
    int creates;
  };
  // A failure at the first request ends the exchange, so creates is 1 and not 3, and 0 when the
  // connect itself is refused.
  const Case cases[] = {
      {"connect refused", FakeFault::serverError(10, QStringLiteral("Authentication failed.")), "connect",
       GvCommWords::ERR_FROM_GV() + "\n\n(10) Authentication failed.", 0},
      {"first create fails", FakeFault::serverError(33, QStringLiteral("disk full")), "create_custgals",
       GvCommWords::ERR_FROM_GV() + "\n\n(33) disk full", 1},
      {"reply without c0", FakeFault::plainReply("{\"x\":\"1\"}"), "create_custgals",
       CGGenStrings::ERR_IN_REPLY_AFTER_CREATION(), 1},
      {"c0 lacks its event name",
       FakeFault::plainReply("{\"c0\":{\"id\":5,\"no\":5,\"password\":\"P\",\"lastname\":\"L\"}}"),
       "create_custgals", CGGenStrings::ERR_IN_REPLY_AFTER_CREATION(), 1},
      // The server answered the first request, but what it said cannot be
      // read: the customer may exist, which the box must not deny.
      {"first reply undecipherable", FakeFault::undecipherableCode2(), "create_custgals",
       CGGenStrings::ERR_REPLY_UNREADABLE().arg(1).arg(3) + "\n\n(919) Invalid content in HTTP response.", 1},
      {"first reply not XML", FakeFault::malformedXml(), "create_custgals",
       CGGenStrings::ERR_REPLY_UNREADABLE().arg(1).arg(3) + "\n\n(919) Invalid content in HTTP response.", 1},
      {"first reply empty", FakeFault::emptyBody(), "create_custgals",
       CGGenStrings::ERR_REPLY_UNREADABLE().arg(1).arg(3) + "\n\n(918) Empty HTTP response.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.requests.clear();
    // A fault the last case did not use up would otherwise hit this one.
    server.clearFaults();
    testUi().clear();
    // Open passes client to the new window, so it has to be replaced before that. The poll
    // interval is set again because SetUp did so only for the first client.
    client = std::make_shared<GvAsyncComm>();
    client->request().SetPollInterval(10);
    server.injectFault(c.fault, c.command);
    Open();
    NamesSeen seen;
    RecordNamesDialog(seen);
    PressCreate("3");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server.countOf("create_custgals"), c.creates);
    EXPECT_EQ(testUi().texts(), QStringList{c.expected});
    EXPECT_EQ(seen.shown, 0);
    EXPECT_EQ(win->cgPanel()->currentIndex(), 0);
    EXPECT_TRUE(create()->isEnabled());
    EXPECT_TRUE(win->cgPanel()->tabBar()->isEnabled());
    EXPECT_FALSE(create()->cgCreateSpinWheel()->isVisible());
    EXPECT_EQ(engine().Form().count, "3");
    EXPECT_TRUE(MruLines().isEmpty());
  }
}

TEST_F(CustomersTest, AnUnreadableReplyPartWaySaysThatCustomerMayExistToo) {
  NamesSeen seen;
  RecordNamesDialog(seen);
  FailTheThirdOfFive(FakeFault::undecipherableCode2());
  // The box has three parts: two of five were created, the reply for customer 3 of 5 could not be
  // read, and the error behind it.
  EXPECT_EQ(testUi().texts(), QStringList{CGGenStrings::ERR_PARTLY_CREATED().arg(2).arg(5) + "\n\n" +
                                          CGGenStrings::REPLY_UNREADABLE().arg(3).arg(5) +
                                          "\n\n(919) Invalid content in HTTP response."});
  EXPECT_EQ(seen.shown, 1);
  // The third customer may exist, but its data could not be read, so it is not in the list.
  EXPECT_EQ(seen.rows.size(), 2);
}

TEST_F(CustomersTest, ThePasswordsBoxGovernsTheGroupGalleryChoice) {
  Open();
  create()->cgCreateGroupGal()->setChecked(true);
  create()->cgGenPasswords()->setChecked(false);
  EXPECT_FALSE(create()->cgCreateGroupGal()->isEnabled());
  EXPECT_FALSE(create()->groupGalLbl()->isEnabled());
  // Disabling keeps the tick, so the choice is back when passwords are generated again.
  EXPECT_TRUE(create()->cgCreateGroupGal()->isChecked());
  create()->cgGenPasswords()->setChecked(true);
  EXPECT_TRUE(create()->cgCreateGroupGal()->isEnabled());
  EXPECT_TRUE(create()->groupGalLbl()->isEnabled());

  // Typed but unused values give way to the manager's when the tab is shown again.
  create()->cgNumCustsTxt()->setText("7");
  // Leaving the tab and coming back refreshes the form. The 7 did not reach the manager, since
  // create was not pressed, so the count of 1 returns.
  win->cgPanel()->setCurrentIndex(1);
  win->cgPanel()->setCurrentIndex(0);
  EXPECT_EQ(create()->cgNumCustsTxt()->text(), "1");
}

}  // namespace

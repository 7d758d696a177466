// The validation's requests under the please-wait window, against the fake
// gallery server on 127.0.0.1.

#include "grid/thumbfacts.h"
#include "validation/qrcodehdl.h"
#include "validation/ui/coderequests.h"
#include "validation/ui/qrgenwin.h"
#include "validation/ui/waitrpcwin.h"
#include "controls/spinwheel.h"

#include "server/galleryclient.h"
#include "server/gvasynccomm.h"
#include "server/gvcommwords.h"
#include "server/httprequest.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "support/app_standin.h"
#include "support/fakegalleryserver.h"
#include "support/grid_fixtures.h"
#include "support/label_fit.h"
#include "support/recording_seams.h"
#include "support/wait_cancel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Lists the customer numbers in the order held, so one comparison covers which records are
// present, how many there are and their order.
QStringList CustNos(const QrCodeHdl& h) {
  QStringList out;
  for (const auto& c : h.CustRecs()) out << QString::number(c->no);
  return out;
}

// A handler whose requests go through the application's session client,
// which speaks to a fake server holding the sample data.
struct RequestRig {
  // The defaults go in before the server's own entries, so that its address and account win over a
  // default of the same name. The short poll interval keeps the many requests of these tests
  // quick.
  RequestRig() {
    GridSetDefaultPrefs();
    EXPECT_TRUE(server.start());
    server.addSampleData();
    server.fillPrefs(gPrefsDict);
    client->request().SetPollInterval(10);
    stand.app().SetServerClient(client);
  }
  // gPrefsDict is global and outlives the rig, so the address is emptied here; a later test would
  // otherwise inherit that of a server that has gone.
  ~RequestRig() { gPrefsDict->set(QStringLiteral("galvora_url"), QString()); }

  // The requests of the validation, by name: "codes" (the grid's codes of
  // arg), "gallery" (a new gallery with its own code for customer arg) or
  // "connection" (the connection test). Returns the wait's outcome.
  bool Run(const char* request, const QString& arg = QString()) {
    // Done alone counts as success, so a failed wait and a cancelled one both give false. Tests
    // tell them apart by the boxes shown.
    if (QLatin1String(request) == QLatin1String("codes"))
      return FetchCodeRecords(hdl, arg.split(QLatin1Char('|'))) == WaitOutcome::Done;
    if (QLatin1String(request) == QLatin1String("gallery")) {
      // CreateGallery hands back the new code, and an empty one stands for both failure and
      // cancelling. Only custNo is set, so the other members keep their defaults.
      NewGallery gallery;
      gallery.custNo = arg;
      return !CreateGallery(hdl, gallery).isEmpty();
    }
    // This request leaves no records behind. The first function starts it on the client; the
    // second takes the reply and returns an empty text, as there is nothing to keep or complain
    // about.
    return CallUnderWaitWin<ServerDone>(
               [](GalleryClient& check, GalleryClient::Done<ServerDone> done) {
                 check.CheckConnectivity(std::move(done));
               },
               [](const ServerDone&) { return QString(); }) == WaitOutcome::Done;
  }

  // Members are destroyed in reverse order, so the application object, which shares the client,
  // outlives the handler and the server.
  AppStandIn stand;
  FakeGalleryServer server;
  std::shared_ptr<GvAsyncComm> client = std::make_shared<GvAsyncComm>();
  QrCodeHdl hdl;
};

TEST(ValidationRequests, EachRequestKeepsItsResult) {
  RequestRig rig;
  // Present only to be dropped: number 7 must be missing from the list after the first codes
  // request.
  rig.hdl.AddCustRec(GridCust(7, 7, "old", "Old"));
  // The grid: codes of a gallery and of a customer; the records held before go.
  EXPECT_TRUE(rig.Run("codes", "PA3S9V7KM|hb4t8w3zc"));
  // Codes travel joined by "|" in their given letters; the lower-case one is not changed before it
  // is sent.
  EXPECT_EQ(rig.server.lastRequest("cust_gal_data").json.value("gal_csv").toString(), "PA3S9V7KM|hb4t8w3zc");
  EXPECT_EQ(CustNos(rig.hdl), (QStringList{"1", "2"}));
  EXPECT_EQ(rig.hdl.GalRecs().size(), 5u);
  EXPECT_EQ(rig.server.countOf("connect"), 1);

  // The session is still fresh, so only the command goes out.
  EXPECT_TRUE(rig.Run("codes", "RN6D5Y2LE"));
  // Customers 1 and 2 are gone, so each codes request replaces the records instead of adding to
  // them.
  EXPECT_EQ(CustNos(rig.hdl), (QStringList{"3"}));
  EXPECT_EQ(rig.server.countOf("connect"), 1);

  // A new gallery: the records stay, the reply's new gallery joins them and its code is kept.
  EXPECT_TRUE(rig.Run("gallery", "3"));
  const FakeRequest sent = rig.server.lastRequest("create_gal");
  EXPECT_EQ(sent.json.value("cust_no").toString(), "3");
  // A NewGallery with nothing but its customer number asks for a gallery with a code of its own.
  EXPECT_EQ(sent.json.value("gal_pass").toString(), "yes");
  EXPECT_EQ(CustNos(rig.hdl), (QStringList{"3"}));
  ASSERT_EQ(rig.hdl.GalRecs().size(), 2u);
  // The password comes from the server's list, so the test proves that the handler kept the code
  // of this very gallery and not the customer's.
  EXPECT_EQ(rig.hdl.GalRecs().back()->password, rig.server.galleries.back().password);
  EXPECT_EQ(rig.hdl.LastCreatedPassword(), rig.server.galleries.back().password);
  EXPECT_FALSE(rig.hdl.LastCreatedPassword().isEmpty());
  // Keeping is switched on for the gallery request alone; left on, the next codes request would
  // also leave a password behind.
  EXPECT_FALSE(rig.hdl.KeepLastPassword());
  EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QStringLiteral("|")).toStdString();
}

TEST(ValidationRequests, AFailureShowsOneBoxAndEndsTheWaitWithoutSuccess) {
  struct Case {
    const char* request;
    const char* failing;  // the command the fault hits
    bool clears;          // the request replaces the records held
  };
  // A codes request clears the records even if it already fails at connect, before its own command
  // goes out. Creating a gallery or testing the connection leaves them alone.
  const Case cases[] = {
      {"codes", "cust_gal_data", true},
      {"codes", "connect", true},
      {"gallery", "create_gal", false},
      {"connection", "connect", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " failing at " + c.failing);
    // The recorded boxes are shared by all tests and passes, so they are emptied first; otherwise
    // the count of one below would include earlier ones.
    testUi().clear();
    RequestRig rig;
    rig.hdl.AddCustRec(GridCust(1, 42, "kept", "Kept"));
    rig.server.injectFault(FakeFault::serverError(FakeGalleryServer::kErrUnknownCustomer, QStringLiteral("<b>x</b>")),
                           QString::fromUtf8(c.failing));
    EXPECT_FALSE(rig.Run(c.request, QStringLiteral("9")));
    ASSERT_EQ(testUi().boxes.size(), 1u);
    const ShownBox& box = testUi().boxes[0];
    EXPECT_TRUE(box.error);
    // message, two line ends, (code) and the detail
    EXPECT_TRUE(box.text.contains("\n\n(20) ")) << box.text.toStdString();
    // The detail from the server contains markup and has to reach the box letter for letter.
    EXPECT_TRUE(box.text.endsWith("<b>x</b>")) << box.text.toStdString();
    // For "codes" the record named "kept" must be gone, so that the cards are not matched against
    // outdated customers.
    EXPECT_EQ(rig.hdl.CustRecs().size(), c.clears ? 0u : 1u);
    EXPECT_TRUE(rig.hdl.LastCreatedPassword().isEmpty());
    // The failure has to take the wait window down as well, or the application would stay blocked
    // behind it.
    EXPECT_EQ(OpenWaitWin(), nullptr);
  }
}

TEST(ValidationRequests, ATimeOutReadsAsMinus1001) {
  RequestRig rig;
  // The preferences are filled a second time with 1, which makes the client give up before the
  // answer delayed by 3000 arrives.
  rig.server.fillPrefs(gPrefsDict, 1);
  rig.server.injectFault(FakeFault::delay(3000), QStringLiteral("connect"));
  EXPECT_FALSE(rig.Run("codes", "abc"));
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].text.contains("\n\n(-1001) Request timed out.")) << testUi().boxes[0].text.toStdString();
  // The command follows a successful connect, so after the time-out it must not be sent.
  EXPECT_EQ(rig.server.countOf("cust_gal_data"), 0);
}

TEST(ValidationRequests, WithoutAnAccountTheErrorComesAtOnce) {
  for (const char* request : {"codes", "gallery", "connection"}) {
    SCOPED_TRACE(request);
    testUi().clear();
    RequestRig rig;
    // The licence is emptied after the rig is built, since the rig's constructor fills in a
    // complete account.
    gPrefsDict->set(QStringLiteral("license"), QString());
    EXPECT_FALSE(rig.Run(request, QStringLiteral("1")));
    ASSERT_EQ(testUi().boxes.size(), 1u);
    EXPECT_TRUE(testUi().boxes[0].error);
    // The error has to come from the client itself, before anything reaches the network.
    EXPECT_TRUE(rig.server.requests.isEmpty());
  }
}

// Both callbacks do nothing, so the window can be tested without a request. The caller takes
// ownership of the returned pointer.
WaitRPCWin* IdleWait() {
  return new WaitRPCWin([] {}, [] {});
}

TEST(PleaseWaitWindow, ShowsItsTextAsPlainTextAndOnlyItsCancelButtonEndsTheWait) {
  std::unique_ptr<WaitRPCWin> owned(IdleWait());
  WaitRPCWin& win = *owned;
  EXPECT_EQ(win.windowTitle(), GeneralWords::TITLE_PLEASE_WAIT());
  EXPECT_EQ(win.introLbl()->text(), GeneralWords::TXT_PLEASE_WAIT());
  EXPECT_EQ(win.introLbl()->textFormat(), Qt::PlainText);
  // Equal minimum and maximum sizes fix the window, so the geometry checked here cannot change
  // under the user's hand.
  EXPECT_EQ(win.minimumSize(), win.maximumSize());
  EXPECT_FALSE(win.Succeeded());
  // The button stands below the text, inside the window, and Return does not press it.
  EXPECT_EQ(win.cancelBtn()->text(), GeneralWords::CANCEL_WAIT());
  EXPECT_TRUE(win.rect().contains(win.cancelBtn()->geometry()));
  EXPECT_GE(win.cancelBtn()->y(), win.introLbl()->geometry().bottom());
  // Neither default nor autoDefault may be set: in a dialog Return would otherwise press the
  // button and end the wait by accident.
  EXPECT_FALSE(win.cancelBtn()->isDefault());
  EXPECT_FALSE(win.cancelBtn()->autoDefault());
  win.show();
  // Showing the window starts the timer that launches the request. It is stopped so that nothing
  // but the events below can affect the window.
  win.delayTimer()->stop();  // no request in this test
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
  // The close box, reject and both keys are tried in a row, and one check afterwards covers them
  // all, since any of them would have hidden the window.
  win.close();
  win.reject();
  // The keys go to the focused widget as real typing would, or to the window itself if nothing in
  // it has the focus.
  QWidget* keys = win.focusWidget() ? win.focusWidget() : &win;
  QTest::keyClick(keys, Qt::Key_Escape);
  QTest::keyClick(keys, Qt::Key_Return);
  EXPECT_TRUE(win.isVisible()) << "neither Escape, Return nor the close box ends the wait";
  // Finish is the way out for the code that runs the request, and its argument becomes the answer
  // of Succeeded.
  win.Finish(true);
  EXPECT_FALSE(win.isVisible());
  EXPECT_TRUE(win.Succeeded());
}

TEST(PleaseWaitWindow, TheWheelTurnsLeftOfTheText) {
  std::unique_ptr<WaitRPCWin> owned(IdleWait());
  WaitRPCWin& win = *owned;
  QWidget* wheel = win.theWheel();
  ASSERT_TRUE(wheel);
  EXPECT_TRUE(win.rect().contains(wheel->geometry()));
  EXPECT_LT(wheel->geometry().right(), win.introLbl()->geometry().left());
  EXPECT_FALSE(wheel->geometry().intersects(win.cancelBtn()->geometry()));
  win.show();
  win.delayTimer()->stop();  // no request in this test
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
  EXPECT_TRUE(wheel->isVisible());
  // A wheel on the white window, not a filled square: the corners stay white,
  // spokes are drawn around the middle.
  const QImage first = win.grab(wheel->geometry()).toImage();
  // The sample points lie one pixel inside, so blending at the very edge does not disturb them.
  for (const QPoint corner : {QPoint(1, 1), QPoint(first.width() - 2, 1), QPoint(1, first.height() - 2),
                              QPoint(first.width() - 2, first.height() - 2)})
    EXPECT_EQ(first.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
  // Each pixel with a lightness below 160 adds one. More than 20 of them show that something is
  // drawn, without tying the test to an exact design.
  int dark = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) dark += first.pixelColor(x, y).lightness() < 160;
  EXPECT_GT(dark, 20);
  // And it turns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return win.grab(wheel->geometry()).toImage() != first; }, 5000));
  win.Finish(false);
}

TEST(PleaseWaitWindow, EveryLabelShowsItsWholeText) {
  std::unique_ptr<WaitRPCWin> win(IdleWait());
  EXPECT_TRUE(CutOffLabels(win.get()).isEmpty()) << CutOffLabels(win.get()).join(QStringLiteral("; ")).toStdString();
}

TEST(PleaseWaitWindow, CancelEndsTheWaitAtOnceAndTheLateReplyChangesNothing) {
  struct Case {
    const char* request;
    const char* held;  // the request the server does not answer
  };
  // Both halves of a codes request are held in turn: at connect the command has not gone out yet,
  // while at cust_gal_data the login is done and the reply with the records is pending.
  const Case cases[] = {
      {"codes", "connect"},
      {"codes", "cust_gal_data"},
      {"gallery", "create_gal"},
      {"connection", "connect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " held at " + c.held);
    testUi().clear();
    RequestRig rig;
    rig.hdl.AddCustRec(GridCust(1, 42, "kept", "Kept"));
    rig.server.injectFault(FakeFault::hold(), QString::fromUtf8(c.held));
    // Has to exist before Run, which returns only once the wait is over. Waiting for one held
    // request makes sure that the cancel falls in the middle of the exchange and not before it.
    CancelWaitWhen cancel([&] { return rig.server.heldCount() == 1; });
    EXPECT_FALSE(rig.Run(c.request, QStringLiteral("1")));
    EXPECT_TRUE(cancel.clicked);
    // The wait ended while the server still had not answered, without a box;
    // the records held stay as they were.
    EXPECT_EQ(rig.server.heldCount(), 1);
    EXPECT_EQ(OpenWaitWin(), nullptr);
    EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QStringLiteral("|")).toStdString();
    // The client must be free at once, although the server still holds the old request; the next
    // Run depends on it.
    EXPECT_FALSE(rig.client->IsRequestRunning());
    // Cancelling differs from failing here: a failed codes request empties the records, a
    // cancelled one leaves number 42 in place.
    EXPECT_EQ(CustNos(rig.hdl), QStringList{"42"});
    EXPECT_TRUE(rig.hdl.LastCreatedPassword().isEmpty());
    // Counted while the reply is still held, so it does not matter whether the server has already
    // carried out create_gal. Any later growth would mean that the request was sent again.
    const int galleriesBefore = int(rig.server.galleries.size());

    // The server answers late: nothing of it arrives. The next request works
    // and brings only its own result.
    rig.server.releaseHeld();
    // Read after the release because the held request may itself be a cust_gal_data. The check
    // looks for an increase of one and not for a fixed total.
    const int commandsBefore = rig.server.countOf(QStringLiteral("cust_gal_data"));
    EXPECT_TRUE(rig.Run("codes", "PA3S9V7KM"));
    EXPECT_EQ(rig.server.countOf(QStringLiteral("cust_gal_data")), commandsBefore + 1);
    // Number 42 is replaced and 1 is the only customer. A late reply mixed into this one would
    // show up as a further entry.
    EXPECT_EQ(CustNos(rig.hdl), QStringList{"1"});
    EXPECT_TRUE(testUi().boxes.empty()) << testUi().texts().join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(rig.hdl.LastCreatedPassword().isEmpty());
    EXPECT_EQ(int(rig.server.galleries.size()), galleriesBefore);
  }
}

TEST(PleaseWaitWindow, CancelBeforeTheRequestStartsSendsNothingAndKeepsTheRecords) {
  RequestRig rig;
  rig.hdl.AddCustRec(GridCust(1, 42, "kept", "Kept"));
  // The condition is true from the start, so the button is pressed in the short time before the
  // window's timer starts the request.
  CancelWaitWhen cancel([] { return true; });
  EXPECT_FALSE(rig.Run("codes", "PA3S9V7KM"));
  EXPECT_TRUE(cancel.clicked);
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_EQ(CustNos(rig.hdl), QStringList{"42"}) << "a wait given up changes no record";
  // Nothing starts later either: the next request is the first the server sees.
  EXPECT_TRUE(rig.Run("codes", "PA3S9V7KM"));
  // One connect and one cust_gal_data. If the cancelled wait had started its request after all,
  // the total would be higher.
  EXPECT_EQ(rig.server.requestCount(), 2);
  EXPECT_EQ(rig.server.countOf(QStringLiteral("connect")), 1);
}

TEST(PleaseWaitWindow, BothLinesOfItsTextFitInsideTheLabel) {
  std::unique_ptr<WaitRPCWin> owned(IdleWait());
  const QLabel* label = owned->introLbl();
  EXPECT_TRUE(owned->rect().contains(label->geometry()));
  // Each line fits the width (no third line from wrapping), and the two lines
  // the height, as the label lays them out.
  const QFontMetrics fm(label->font());
  // Measured without wrapping: a line wider than the label would break into a third one and push
  // the text out of the fixed height.
  for (const QString& line : label->text().split(QLatin1Char('\n')))
    EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
  // The label's own height for its width covers its margins, while the next check measures the
  // bare text with the same wrapping and alignment.
  EXPECT_LE(label->heightForWidth(label->width()), label->height());
  EXPECT_LE(fm.boundingRect(label->contentsRect(), Qt::TextWordWrap | label->alignment(), label->text()).height(),
            label->contentsRect().height());
}

// The grid's validation: the request, then every record qualified whatever the outcome.
TEST(GridValidation, EveryRecordIsQualifiedAfterTheWaitWhateverItsOutcome) {
  // Both passes send the same codes, so the different card states come from the outcome alone.
  for (const bool fail : {false, true}) {
    testUi().clear();
    RequestRig server;
    GridRig rig;
    // The preferences are filled again after GridRig is built, so that the server's entries are
    // the last ones written. The grid has an application object of its own, which is why the
    // client is handed over once more.
    server.server.fillPrefs(gPrefsDict);
    rig.hdl->stand.app().SetServerClient(server.client);
    rig.hdl->QrHandler()->AddCustRec(GridCust(7, 7, "old", "Old"));  // dropped by the request
    // Positions 2 and 4 share a code and position 1 is a photograph. The request should carry
    // three codes, in grid order and without repeats or blanks.
    rig.Add({"hb4t8w3zc", "", "zzz", "PA3S9V7KM", "zzz"});
    if (fail) server.server.injectFault(FakeFault::serverError(12, QStringLiteral("bad")), QStringLiteral("cust_gal_data"));
    rig.hdl->QualifyThumbnails();
    EXPECT_EQ(server.server.lastRequest("cust_gal_data").json.value("gal_csv").toString(),
              "hb4t8w3zc|zzz|PA3S9V7KM");
    const auto& t = rig.hdl->Records().Thumbs();
    // A card without a code stays unchecked in both passes; unknown is kept for codes that were
    // looked up and not found.
    EXPECT_EQ(t[1]->mQrKnown, CodeUnchecked);
    EXPECT_EQ(t[2]->mQrKnown, CodeUnknown);
    if (fail) {
      EXPECT_EQ(testUi().boxes.size(), 1u);
      // Even the old customer is gone after a failure, so the cards cannot be matched against
      // records from before the request.
      EXPECT_TRUE(rig.hdl->QrHandler()->CustRecs().empty());
      EXPECT_EQ(t[0]->mQrKnown, CodeUnknown);
      EXPECT_EQ(t[0]->mQrCode, "hb4t8w3zc") << "an unknown code keeps its own letters";
      EXPECT_EQ(t[3]->mQrKnown, CodeUnknown);
    } else {
      EXPECT_TRUE(testUi().boxes.empty());
      EXPECT_EQ(t[0]->mQrKnown, CodeKnown);
      // The card was read in lower case and takes over the spelling of the customer's password.
      EXPECT_EQ(t[0]->mQrCode, "HB4T8W3ZC");
      EXPECT_EQ(t[0]->mCustNo, "2");
      EXPECT_EQ(t[3]->mQrKnown, CodeKnown);
      // This code belongs to a gallery, so the gallery's password is filled in, as opposed to the
      // empty one of a group gallery.
      EXPECT_EQ(t[3]->mGalNo, "2");
      EXPECT_EQ(t[3]->mGalPassword, "PA3S9V7KM");
    }
  }

  // A grid without codes sends nothing and leaves every record as it was.
  RequestRig server;
  GridRig rig;
  rig.hdl->stand.app().SetServerClient(server.client);
  rig.Add({"", ""});
  // Qualifying an empty code would set it to unchecked, so the unusual state unknown on this card
  // proves that no qualifying took place.
  GridSetFacts(rig.hdl->Records(), 0, [](CodeFacts& f) { f.known = CodeUnknown; });
  rig.hdl->QualifyThumbnails();
  EXPECT_TRUE(server.server.requests.isEmpty());
  EXPECT_EQ(rig.hdl->Records().Thumbs()[0]->mQrKnown, CodeUnknown);
}

// Given up before anything was sent, the validation changes nothing either.
TEST(GridValidation, AWaitGivenUpBeforeTheRequestLeavesEveryRecordAsItWas) {
  RequestRig server;
  GridRig rig;
  rig.hdl->stand.app().SetServerClient(server.client);
  rig.Add({"hb4t8w3zc", "", "zzz"});
  QrCodeHdl& h = *rig.hdl->QrHandler();
  // With a customer and its group gallery held, the first card becomes known. That gives the test
  // a state which a needless second qualifying or clearing would destroy.
  h.AddCustRec(GridCust(102, 2, "HB4T8W3ZC", "Klasse 1b"));
  h.AddGalRec(GridGal(204, 1, 102, ""));
  rig.hdl->Records().SetAllFacts(QualifiedFacts(h, rig.hdl->Records().Thumbs()));
  ASSERT_EQ(rig.hdl->Records().Thumbs()[0]->mQrKnown, CodeKnown);
  CancelWaitWhen cancel([] { return true; });
  // The result false tells the caller that the wait was given up and nothing was updated.
  EXPECT_FALSE(rig.hdl->QualifyThumbnails());
  EXPECT_TRUE(cancel.clicked);
  EXPECT_TRUE(server.server.requests.isEmpty());
  EXPECT_TRUE(testUi().boxes.empty());
  EXPECT_EQ(rig.hdl->Records().Thumbs()[0]->mQrKnown, CodeKnown);
  EXPECT_EQ(rig.hdl->Records().Thumbs()[0]->mCustNo, "2");
  EXPECT_EQ(rig.hdl->Records().Thumbs()[2]->mQrKnown, CodeUnknown);
  EXPECT_EQ(h.CustRecs().size(), 1u);
}

TEST(GridValidation, AnEditedCodeIsQualifiedAgainstTheRecordsHeld) {
  GridRig rig;
  rig.Add({"abc", "", "zzz"});
  QrCodeHdl& h = *rig.hdl->QrHandler();
  h.AddCustRec(GridCust(1, 42, "abc", "Lake"));
  h.AddGalRec(GridGal(10, 7, 1, ""));
  rig.hdl->Records().SetAllFacts(QualifiedFacts(h, rig.hdl->Records().Thumbs()));
  // Taken once before the edits and read after each of them, so the record has to be changed in
  // place and not swapped for a new one.
  const auto card = rig.hdl->Records().Thumbs()[2];
  rig.hdl->Records().SetSelected(2);
  struct Case {
    const char* code;
    int state;
    const char* shown;
    const char* custNo;
  };
  // The rows run on the same card, so each must wipe what the last one left: "nope" has to clear
  // the number 42 set by "ABC", and the empty code has to turn unknown into unchecked.
  for (const Case c : {Case{"ABC", CodeKnown, "abc", "42"}, Case{"nope", CodeUnknown, "nope", ""},
                       Case{"", CodeUnchecked, "", ""}}) {
    rig.hdl->SetSelectedQR(c.code);
    EXPECT_EQ(card->mQrKnown, c.state) << c.code;
    EXPECT_EQ(card->mQrCode, c.shown);
    EXPECT_EQ(card->mCustNo, c.custNo);
  }
  // Without records an edited code is simply unchecked.
  GridRig bare;
  bare.Add({"abc"});
  // A match is faked for a grid that holds no records. After the edit it would be false, so both
  // the state and the customer number have to go.
  GridSetFacts(bare.hdl->Records(), 0, [](CodeFacts& f) {
    f.known = CodeKnown;
    f.custNo = "42";
  });
  bare.hdl->Records().SetSelected(0);
  bare.hdl->SetSelectedQR("other");
  EXPECT_EQ(bare.hdl->Records().Thumbs()[0]->mQrKnown, CodeUnchecked);
  EXPECT_TRUE(bare.hdl->Records().Thumbs()[0]->mCustNo.isEmpty());
}

// The new-gallery dialog, with customer no. 42 added to the server.
struct GalleryRig : RequestRig {
  // The held customer has another id and number than the one added to the server, so the reply's
  // customer cannot be dropped as a duplicate.
  GalleryRig() {
    server.customers.append({42, 42, QStringLiteral("abc"), QStringLiteral("Lake"), QStringLiteral("Lake")});
    hdl.AddCustRec(GridCust(1, 1, "held", "Held"));
  }
};

TEST(NewGalleryDialog, SendsTheTrimmedNumberAndTakesTheNewCode) {
  struct Case {
    bool checkBoxOn;
    const char* application;
    const char* wantPass;
  };
  // The ticked box asks for a gallery with its own code; unticked, the request sends "no", the
  // gallery becomes a group gallery and the customer's code "abc" is the result. The blanks around
  // "Einzel" must not reach the server.
  for (const Case c : {Case{true, "", "yes"}, Case{false, "  Einzel ", "no"}}) {
    testUi().clear();
    GalleryRig rig;
    // The dialog works on the rig's handler through a plain pointer, so the handler has to outlive
    // it.
    QrGenWin dlg(&rig.hdl);
    EXPECT_TRUE(dlg.withPasswordCB()->isChecked());
    EXPECT_TRUE(dlg.QrCode().isEmpty());
    dlg.show();
    dlg.custNoTxt()->setText("  42 ");
    dlg.forApplicationTxt()->setText(c.application);
    dlg.withPasswordCB()->setChecked(c.checkBoxOn);
    // The call returns after the wait is over, so the request, the result and the records can be
    // checked right behind it.
    dlg.genBtn_Action();
    const QJsonObject sent = rig.server.lastRequest("create_gal").json;
    // Comparing the whole object also catches any additional member in the request, and shows that
    // the customer number was trimmed.
    EXPECT_EQ(sent, (QJsonObject{{"cust_no", "42"}, {"gal_appid", QString::fromUtf8(c.application).trimmed()},
                                 {"gal_pass", c.wantPass}}));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(testUi().boxes.empty());
    // The created gallery's own code, or the customer's code for a group gallery.
    EXPECT_EQ(dlg.QrCode(), c.checkBoxOn ? rig.server.galleries.back().password : QString("abc"));
    // The records held stay; the reply's customer joins them.
    ASSERT_EQ(rig.hdl.CustRecs().size(), 2u);
    EXPECT_EQ(rig.hdl.CustRecs()[0]->password, "held");
    EXPECT_EQ(rig.hdl.CustRecs()[1]->no, 42);
  }
}

TEST(NewGalleryDialog, EveryLabelShowsItsWholeText) {
  QrCodeHdl hdl;
  QrGenWin dlg(&hdl);
  EXPECT_TRUE(CutOffLabels(&dlg).isEmpty()) << CutOffLabels(&dlg).join(QStringLiteral("; ")).toStdString();
}

TEST(NewGalleryDialog, ABlankNumberBeepsAndCancelSendsNothing) {
  GalleryRig rig;
  QrGenWin dlg(&rig.hdl);
  dlg.show();
  // Blanks alone count as no number once trimmed. The dialog beeps and stays open for another try
  // instead of asking the server.
  dlg.custNoTxt()->setText("   ");
  dlg.genBtn_Action();
  EXPECT_EQ(testUi().beeps, 1);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(rig.server.requests.isEmpty());

  // Both ways out need a dialog of their own, and a valid number is entered so that an accidental
  // request would really be sent.
  for (const bool escape : {false, true}) {
    QrGenWin d(&rig.hdl);
    d.show();
    d.custNoTxt()->setText("42");
    if (escape) {
      // The event is sent straight to the dialog, so the test does not depend on which field has
      // the focus or whether the window is active.
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&d, &esc);
    } else {
      d.cancelBtn_Action();
    }
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.QrCode().isEmpty());
  }
  EXPECT_TRUE(rig.server.requests.isEmpty());
}

TEST(NewGalleryDialog, AServerErrorGivesOneBoxAndNoCode) {
  GalleryRig rig;
  QrGenWin dlg(&rig.hdl);
  dlg.show();
  dlg.custNoTxt()->setText("77");  // no such customer
  dlg.genBtn_Action();
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].text.contains("(20) ")) << testUi().boxes[0].text.toStdString();
  // The dialog closes after the error box too, so its caller has to look at QrCode, which stays
  // empty, to see that no gallery was made.
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(dlg.QrCode().isEmpty());
  // A failed creation takes nothing away: the held customer is still there, unlike after a failed
  // codes request.
  EXPECT_EQ(rig.hdl.CustRecs().size(), 1u);
}

}  // namespace

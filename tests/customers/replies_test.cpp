/*
 * Checks how a JSON reply listing customers and their galleries becomes records, and that two
 * texts of the same wording are translated apart. Reply turns a JSON literal into nested
 * dictionaries, DecodeCustGalReply splits these into customers and galleries and notes their
 * faults, and the manager or the validation fills its own record lists from the result. The tests
 * flatten those lists to short strings, so one comparison covers content, number and order.
 */
#include "customers/cggenmanager.h"
#include "customers/cggenstrings.h"
#include "customers/ui/cngwinmanager.h"
#include "base/localize.h"
#include "server/custgalreply.h"
#include "validation/qrcodehdl.h"
#include "support/recording_seams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A reply as the client hands it on: objects become dictionaries, every
// other value text (numbers with six decimals, empty objects empty text).
DictPtr Reply(const char* json);

// Calls itself for each member, so nesting is kept at every depth. The number 17 comes out as
// 17.000000; arrays, booleans and null fall through to empty text, which is how a galleries member
// of [] turns into text below.
DictValue Convert(const QJsonValue& v) {
  if (v.isObject() && !v.toObject().isEmpty()) {
    DictPtr d = Dict::create();
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) d->set(it.key(), Convert(it.value()));
    return d;
  }
  if (v.isDouble()) return QString::number(v.toDouble(), 'f', 6);
  if (v.isString()) return v.toString();
  return QString();
}

// A literal that does not parse gives an empty object, which Convert returns as text, so the
// result is an empty dictionary and not a null pointer. A typing slip in a test's JSON therefore
// looks like a reply without customers.
DictPtr Reply(const char* json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  DictValue v = Convert(doc.object());
  return v.isDict() ? v.toDict() : Dict::create();
}

TEST(CustomerReplies, AreReadIntoRecordsByTheRulesOfTheServer) {
  // The two lists are compared even where ok is false, so a failing case also fixes which records
  // stay behind.
  struct Case {
    const char* name;
    const char* json;
    bool galleries;
    bool ok;
    QStringList custs;  // "id/no/password/lastname/eventname"
    QStringList gals;   // "id/no/cust_id/password/application"
  };
  const Case cases[] = {
      {"only text members", R"({"a":"x","b":5})", false, true, {}, {}},
      {"numbers arrive with decimals", R"({"c1":{"id":17,"no":3,"password":"P1","lastname":"L1","eventname":"E1"}})", false, true,
       {"17/3/P1/L1/E1"}, {}},
      {"the same id twice gives the first",
       R"({"a":{"id":1,"no":1,"password":"A","lastname":"A","eventname":"A"},
           "b":{"id":1,"no":2,"password":"B","lastname":"B","eventname":"B"}})",
       false, true, {"1/1/A/A/A"}, {}},
      {"a customer without eventname fails, keeping the ones before",
       R"({"a":{"id":1,"no":1,"password":"A","lastname":"A","eventname":"A"},
           "b":{"id":2,"no":2,"password":"B","lastname":"B"}})",
       false, false, {"1/1/A/A/A"}, {}},
      {"galleries as text mean none",
       R"({"a":{"id":1,"no":1,"password":"A","lastname":"A","eventname":"A","galleries":[]}})", true, true,
       {"1/1/A/A/A"}, {}},
      {"without the galleries member the read fails",
       R"({"a":{"id":1,"no":1,"password":"A","lastname":"A","eventname":"A"}})", true, false, {"1/1/A/A/A"}, {}},
      {"a gallery without cust_id is skipped, the others read",
       R"({"a":{"id":1,"no":1,"password":"A","lastname":"A","eventname":"A","galleries":{
           "g1":{"id":5,"no":1,"cust_id":1,"password":""},
           "g2":{"id":6,"no":2,"password":"X"},
           "g3":"text",
           "g4":{"id":7,"no":3,"cust_id":1,"password":"Y","application":"App"}}}})",
       true, true, {"1/1/A/A/A"}, {"5/1/1//", "7/3/1/Y/App"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGGenManager mgr;
    EXPECT_EQ(mgr.CnGFromReply(DecodeCustGalReply(Reply(c.json)), c.galleries), c.ok);
    QStringList custs, gals;
    for (const CustRecPtr& r : mgr.CustRecs())
      custs << QStringLiteral("%1/%2/%3/%4/%5").arg(r->id).arg(r->no).arg(r->password, r->lastname, r->eventname);
    // A missing application and an empty password both leave nothing after their slash: gallery 5
    // gives 5/1/1//.
    for (const GalRecPtr& g : mgr.GalRecs())
      gals << QStringLiteral("%1/%2/%3/%4/%5").arg(g->id).arg(g->no).arg(g->cust_id).arg(g->password, g->application);
    EXPECT_EQ(custs, c.custs);
    EXPECT_EQ(gals, c.gals);
  }
}

// The customers-and-galleries window and the validation read one reply with
// the same reader and apply their own rule to a bad customer: the window
// refuses the whole reply, the validation passes over the bad customer.
TEST(CustomerReplies, OneReaderTwoRulesForABadCustomer) {
  // The bad customer b stands between two good ones, which shows whether reading goes on after it,
  // and g2 is a bad gallery inside a good customer.
  const char* json = R"({
      "a":{"id":1,"no":1,"password":"A","lastname":"A","eventname":"A","galleries":{
          "g1":{"id":5,"no":1,"cust_id":1,"password":""},
          "g2":{"id":6,"no":2,"password":"X"}}},
      "b":{"id":2,"no":2,"password":"B","lastname":"B"},
      "c":{"id":3,"no":3,"password":"C","lastname":"C","eventname":"C","galleries":{
          "g3":{"id":7,"no":1,"cust_id":3,"password":"G3"}}},
      "status":"ok"})";
  const DictPtr reply = Reply(json);

  const CustGalReply decoded = DecodeCustGalReply(reply);
  // The text member status is no customer, while b counts as one although it cannot be used:
  // decoding does not drop a bad customer, it marks it.
  ASSERT_EQ(decoded.customers.size(), 3u);
  EXPECT_TRUE(decoded.customers[0].Readable());
  EXPECT_FALSE(decoded.customers[1].Readable());
  EXPECT_EQ(decoded.customers[1].absent, "eventname");
  EXPECT_TRUE(decoded.customers[1].passwordRead);
  EXPECT_FALSE(decoded.customers[0].galleries[1].Readable());
  EXPECT_EQ(decoded.Faults(), (QStringList{"gallery a/g2: cust_id missing or not text",
                                           "customer b: eventname missing or not text"}));

  auto ids = [](const std::vector<CustRecPtr>& custs, const std::vector<GalRecPtr>& gals) {
    QStringList out;
    for (const CustRecPtr& c : custs) out << QStringLiteral("c%1").arg(c->id);
    for (const GalRecPtr& g : gals) out << QStringLiteral("g%1").arg(g->id);
    return out;
  };
  CGGenManager window;
  // Reading stops at b, so c is not read, yet c1 and g5 stay in the manager: a caller has to go by
  // the return value, not by whether there are records. The bad gallery g2 is only skipped.
  EXPECT_FALSE(window.CnGFromReply(decoded, true));
  EXPECT_EQ(ids(window.CustRecs(), window.GalRecs()), (QStringList{"c1", "g5"}));

  QrCodeHdl validation;
  validation.SetKeepLastPassword(true);
  validation.AppendFromReply(decoded);
  EXPECT_EQ(ids(validation.CustRecs(), validation.GalRecs()), (QStringList{"c1", "c3", "g5", "g7"}));
  EXPECT_EQ(validation.LastCreatedPassword(), "G3");
}

TEST(CustomerTexts, TwoTextsOfTheSameWordingAreTranslatedApart) {
  // Equal wording is the precondition: with different texts the checks below would prove nothing.
  ASSERT_EQ(CGGenStrings::PASSWORD(), CGGenStrings::EXHEAD_PASSWORD());
  SetTranslation("de", "CGGenStrings.PASSWORD", "Kennwort");
  EXPECT_EQ(CGGenStrings::PASSWORD("de"), "Kennwort");
  // With only the first key translated, the second still gives its untranslated text; a lookup by
  // wording would already give Kennwort here.
  EXPECT_EQ(CGGenStrings::EXHEAD_PASSWORD("de"), CGGenStrings::EXHEAD_PASSWORD());
  SetTranslation("de", "CGGenStrings.EXHEAD_PASSWORD", "Passwort");
  EXPECT_EQ(CGGenStrings::EXHEAD_PASSWORD("de"), "Passwort");
  EXPECT_EQ(CGGenStrings::PASSWORD("de"), "Kennwort");
  ClearTranslations();
}

}  // namespace

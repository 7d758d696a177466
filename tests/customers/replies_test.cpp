#include "customers/cggenmanager.h"
#include "customers/cggenstrings.h"
#include "customers/ui/cngwinmanager.h"
#include "base/localize.h"
#include "support/recording_seams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A reply as the client hands it on: objects become dictionaries, every
// other value text (numbers with six decimals, empty objects empty text).
DictPtr Reply(const char* json);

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

DictPtr Reply(const char* json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  DictValue v = Convert(doc.object());
  return v.isDict() ? v.toDict() : Dict::create();
}

TEST(CustomerReplies, AreReadIntoRecordsByTheRulesOfTheServer) {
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
    EXPECT_EQ(mgr.CnGFromResponse(Reply(c.json), c.galleries), c.ok);
    QStringList custs, gals;
    for (const CustRecPtr& r : mgr.CustRecs())
      custs << QStringLiteral("%1/%2/%3/%4/%5").arg(r->id).arg(r->no).arg(r->password, r->lastname, r->eventname);
    for (const GalRecPtr& g : mgr.GalRecs())
      gals << QStringLiteral("%1/%2/%3/%4/%5").arg(g->id).arg(g->no).arg(g->cust_id).arg(g->password, g->application);
    EXPECT_EQ(custs, c.custs);
    EXPECT_EQ(gals, c.gals);
  }
}

TEST(CustomerReplies, AnAnswerOfAnUnknownRequestTypeIsReportedAndGoesNoFurther) {
  auto mgr = std::make_shared<CnGWinManager>();
  GvCommResponse odd(mgr, QStringLiteral("rename_all"));
  odd.ResponseHandler(0, Dict::create());
  odd.ErrorHandler(5, QStringLiteral("m"), QStringLiteral("d"));
  EXPECT_EQ(testUi().texts(), (QStringList{"FATAL: Unknown type of GvCommResponse (ResponseHandler)!",
                                           "FATAL: Unknown type of GvCommResponse (ErrorHandler)!"}));
  EXPECT_FALSE(testUi().boxes[0].error);
  EXPECT_EQ(mgr->ErrMsg(), "m\n\n(5) d");
}

TEST(CustomerTexts, TwoTextsOfTheSameWordingAreTranslatedApart) {
  ASSERT_EQ(CGGenStrings::PASSWORD(), CGGenStrings::EXHEAD_PASSWORD());
  SetTranslation("de", "CGGenStrings.PASSWORD", "Kennwort");
  EXPECT_EQ(CGGenStrings::PASSWORD("de"), "Kennwort");
  EXPECT_EQ(CGGenStrings::EXHEAD_PASSWORD("de"), CGGenStrings::EXHEAD_PASSWORD());
  SetTranslation("de", "CGGenStrings.EXHEAD_PASSWORD", "Passwort");
  EXPECT_EQ(CGGenStrings::EXHEAD_PASSWORD("de"), "Passwort");
  EXPECT_EQ(CGGenStrings::PASSWORD("de"), "Kennwort");
  ClearTranslations();
}

}  // namespace

/*
 * Checks how server replies become customer and gallery records, from the reading of single
 * numbers up to the matching of a code against the result. Replies are built as nested
 * dictionaries or parsed from JSON text, decoded by DecodeCustGalReply and handed to
 * AppendFromReply, which adds to the records already held and drops repeated ids. The remaining
 * tests cover the handler's own state: the password kept from the latest reply, and what Init
 * clears.
 */
#include "grid/thumbfacts.h"
#include "validation/qrcodehdl.h"

#include "base/commutil.h"

#include <gtest/gtest.h>

namespace {

// Values may be strings or further dictionaries, which lets a whole reply be written as one nested
// expression.
DictPtr D(std::initializer_list<std::pair<const char*, DictValue>> entries) {
  DictPtr d = Dict::create();
  for (const auto& [k, v] : entries) d->set(QString::fromUtf8(k), v);
  return d;
}

DictPtr Gallery(const char* id, const char* no, const char* custId, const char* password) {
  return D({{"id", id}, {"no", no}, {"cust_id", custId}, {"password", password}});
}

TEST(ReplyNumbers, LeadingNumberWholePart) {
  struct Case {
    const char* text;
    int64_t want;
  };
  // The fraction is cut towards zero, so "-3.5" gives -3 and not -4, and text after the digits is
  // ignored. The 18-digit row lies beyond 2^53, where a double no longer holds each whole number,
  // so a conversion by way of double would miss it.
  const Case cases[] = {
      {"12.000000", 12}, {"12", 12},   {"abc", 0},    {"", 0},
      {"7.9", 7},        {"-3.5", -3}, {"42abc", 42}, {"123456789012345678.000000", 123456789012345678},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplyNumber(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST(ReplyRecords, CustomersAndGalleriesFromAReply) {
  QrCodeHdl h;
  DictPtr reply = D({
      {"status", "ok"},  // scalar members are skipped
      {"c1", D({{"id", "12.000000"},
                {"no", "42"},
                {"password", "custpw"},
                {"lastname", "Lake"},
                {"eventname", "Class 4b"},
                {"galleries", D({{"g1", Gallery("100", "7.000000", "12", "")},
                                 {"g2", D({{"id", "101"}, {"no", "8"}, {"cust_id", "99"},
                                           {"password", "galpw"}, {"application", "app"}})},
                                 {"note", "x"}})}})},
      // the same id again: dropped, but its new galleries are still read
      {"c1dup", D({{"id", "12"},
                   {"no", "1"},
                   {"password", "other"},
                   {"lastname", "Dup"},
                   {"eventname", ""},
                   {"galleries", D({{"g", Gallery("100", "1", "12", "")},
                                    {"g3", Gallery("102", "9", "12", "p3")}})}})},
      // no galleries member, and galleries as text: appended without galleries
      {"c2", D({{"id", "13"}, {"no", "abc"}, {"password", "pw2"}, {"lastname", "B"}, {"eventname", "E"}})},
      {"c3", D({{"id", "14"}, {"no", "3"}, {"password", "pw3"}, {"lastname", "C"}, {"eventname", "E"},
                {"galleries", ""}})},
      // missing lastname: not appended, galleries not read
      {"c4", D({{"id", "15"}, {"no", "4"}, {"password", "pw4"},
                {"galleries", D({{"g", Gallery("200", "1", "15", "")}})}})},
  });
  h.AppendFromReply(DecodeCustGalReply(reply));

  // Ids 12, 13 and 14 remain of five entries: the second 12 is a duplicate, and 15 lacks its
  // lastname.
  ASSERT_EQ(h.CustRecs().size(), 3u);
  EXPECT_EQ(h.CustRecs()[0]->id, 12);
  EXPECT_EQ(h.CustRecs()[0]->no, 42);
  EXPECT_EQ(h.CustRecs()[0]->password, "custpw");
  EXPECT_EQ(h.CustRecs()[0]->lastname, "Lake");
  EXPECT_EQ(h.CustRecs()[0]->eventname, "Class 4b");
  EXPECT_EQ(h.CustRecs()[1]->id, 13);
  // The text "abc" has no leading number and reads as 0; the customer is still kept.
  EXPECT_EQ(h.CustRecs()[1]->no, 0);
  EXPECT_EQ(h.CustRecs()[2]->id, 14);

  // Gallery 100 appears twice and is held once, with no 7 from its first appearance. Gallery 102
  // arrives through the dropped duplicate customer, while 200 is lost together with customer 15.
  ASSERT_EQ(h.GalRecs().size(), 3u);
  EXPECT_EQ(h.GalRecs()[0]->id, 100);
  EXPECT_EQ(h.GalRecs()[0]->no, 7);
  EXPECT_EQ(h.GalRecs()[0]->cust_id, 12);
  EXPECT_TRUE(h.GalRecs()[0]->password.isEmpty());
  EXPECT_TRUE(h.GalRecs()[0]->application.isEmpty());
  EXPECT_EQ(h.GalRecs()[1]->cust_id, 99) << "the gallery's own cust_id counts";
  EXPECT_EQ(h.GalRecs()[1]->application, "app");
  EXPECT_EQ(h.GalRecs()[2]->id, 102);
  // Passwords did arrive, but without SetKeepLastPassword none of them is remembered.
  EXPECT_TRUE(h.LastCreatedPassword().isEmpty());

  // A later reply appends behind, duplicates by id dropped.
  h.AppendFromReply(DecodeCustGalReply(D({{"c", D({{"id", "13"}, {"no", "5"}, {"password", "x"}, {"lastname", "X"},
                                   {"eventname", ""}})},
                          {"n", D({{"id", "16"}, {"no", "6"}, {"password", "y"}, {"lastname", "Y"},
                                   {"eventname", ""}})}})));
  ASSERT_EQ(h.CustRecs().size(), 4u);
  EXPECT_EQ(h.CustRecs()[1]->no, 0) << "the record already held stays unchanged";
  EXPECT_EQ(h.CustRecs()[3]->id, 16);
}

TEST(ReplyRecords, ReadFromTheServersJsonText) {
  // Numbers arrive as JSON numbers or strings; an empty galleries array arrives as text.
  const QString json = QStringLiteral(
      R"({"status":"ok","a":{"id":12,"no":"42","password":"pw","lastname":"Lake","eventname":"4b",)"
      R"("galleries":{"g":{"id":100,"no":7,"cust_id":"12","password":""}}},)"
      R"("b":{"id":"13","no":5.0,"password":"pw2","lastname":"Hill","eventname":"","galleries":[]}})");
  QrCodeHdl h;
  // Ids and numbers come quoted in one place and bare in another, and 5.0 has to read as 5.
  // Customer 13 must survive its empty galleries array.
  h.AppendFromReply(DecodeCustGalReply(CommUtil::JsonString2Dict(json)));
  ASSERT_EQ(h.CustRecs().size(), 2u);
  EXPECT_EQ(h.CustRecs()[0]->id, 12);
  EXPECT_EQ(h.CustRecs()[0]->no, 42);
  EXPECT_EQ(h.CustRecs()[1]->id, 13);
  EXPECT_EQ(h.CustRecs()[1]->no, 5);
  ASSERT_EQ(h.GalRecs().size(), 1u);
  EXPECT_EQ(h.GalRecs()[0]->id, 100);
  EXPECT_EQ(h.GalRecs()[0]->no, 7);
  EXPECT_EQ(h.GalRecs()[0]->cust_id, 12);

  // The customer's code now matches, ignoring case.
  Thumbnail t(128, 140);
  // The match needs both records read above: customer 12 for the code and gallery 100, whose empty
  // password makes it the customer's group gallery, for number 7.
  t.mQrCode = "PW";
  QualifyThumbnail(h, t);
  EXPECT_EQ(t.mQrKnown, CodeKnown);
  EXPECT_EQ(t.mQrCode, "pw");
  EXPECT_EQ(t.mCustNo, "42");
  EXPECT_EQ(t.mGalNo, "7");
}

TEST(ReplyRecords, KeptPasswordIsTheLastOneMet) {
  struct Case {
    std::vector<const char*> galleryPasswords;
    const char* want;
  };
  // The customer's password is met first, then those of its galleries in order, and an empty one
  // replaces nothing. The first row runs custpw, skip, "own", skip and ends at "own"; the second
  // never leaves custpw.
  const Case cases[] = {
      {{"", "own", ""}, "own"},
      {{"", ""}, "custpw"},
      {{"a", "b"}, "b"},
  };
  for (const auto& c : cases) {
    QrCodeHdl h;
    h.SetKeepLastPassword(true);
    DictPtr gals = Dict::create();
    int i = 0;
    for (const char* pw : c.galleryPasswords) {
      // Each gallery needs its own id, or all but the first would be dropped as duplicates. The
      // named byte array keeps the characters alive while Gallery reads them through a plain
      // pointer.
      const QByteArray id = QByteArray::number(500 + i);
      gals->set(QStringLiteral("g%1").arg(i++), Gallery(id.constData(), "1", "1", pw));
    }
    h.AppendFromReply(DecodeCustGalReply(D({{"c", D({{"id", "1"}, {"no", "1"}, {"password", "custpw"},
                                     {"lastname", "L"}, {"eventname", "E"}, {"galleries", gals}})}})));
    EXPECT_EQ(h.LastCreatedPassword(), c.want);
  }
  QrCodeHdl h;
  h.SetKeepLastPassword(true);
  h.AppendFromReply(DecodeCustGalReply(D({{"c", D({{"id", "1"}, {"no", "1"}, {"password", "old"}, {"lastname", "L"},
                                   {"eventname", "E"}})}})));
  ASSERT_EQ(h.LastCreatedPassword(), "old");
  // A reply without customers must clear the password as well, or the caller would take "old" for
  // the code of a newer request.
  h.AppendFromReply(DecodeCustGalReply(Dict::create()));
  EXPECT_TRUE(h.LastCreatedPassword().isEmpty());
}

TEST(ReplyRecords, InitClearsOnlyWhenAsked) {
  QrCodeHdl h;
  h.AddCustRec(std::make_shared<CustRec>());
  h.AddGalRec(std::make_shared<GalRec>());
  h.SetKeepLastPassword(true);
  // Init(false) keeps the records, yet it switches the keeping of passwords off again, so that
  // switch has to be set after Init and not before.
  h.Init(false);
  EXPECT_TRUE(h.Qualifyable());
  EXPECT_FALSE(h.KeepLastPassword());
  h.Init(true);
  EXPECT_FALSE(h.Qualifyable());
}

}  // namespace

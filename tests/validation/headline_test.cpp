/*
 * Checks how scanned codes are matched to customer and gallery records, and how the caption and
 * band colour of one card or of a run of cards are built from the result. The matching test loads
 * records into a QrCodeHdl, spoils a thumbnail's derived fields and lets QualifyThumbnail rewrite
 * them. The headline tests hold no records and set those derived fields by hand, so a fault in
 * matching cannot hide one in the captions. BuildHeadline keeps its progress in the caller's
 * headline and colour, so a run has to pass the same two variables from card to card.
 */
#include "grid/thumbfacts.h"
#include "support/grid_fixtures.h"
#include "validation/qrcodehdl.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<Thumbnail> Card(const QString& code) {
  auto t = std::make_shared<Thumbnail>(128, 140);
  t->mQrCode = code;
  return t;
}

// Customers: Lake (id 1, no 42, "x") with group galleries 7 and 8; Hill (id 2,
// no 5, "hillpw") without a group gallery; a second "x" customer (id 3);
// Gallery "own" (no 9) of Lake; gallery "orphan" of an unknown customer; a
// gallery sharing Lake's password.
void FillHandler(QrCodeHdl& h) {
  // Code "x" fits Lake, customer 3 (as "X") and gallery 14 of Hill at once, so the first row of
  // RulesInOrder fails if the order of the rules or of the records changes.
  h.SetRecords({GridCust(1, 42, "x", "Lake"), GridCust(2, 5, "hillpw", "Hill"),
                 GridCust(3, 77, "X", "Other")},
               {GridGal(10, 7, 1, ""), GridGal(11, 8, 1, ""), GridGal(12, 9, 1, "Own"),
                GridGal(13, 4, 99, "orphan"), GridGal(14, 3, 2, "x")});
}

TEST(CodeMatching, RulesInOrder) {
  struct Case {
    QString code;
    int32_t state;
    QString code2, custNo, last, galNo, galPw;
  };
  const Case cases[] = {
      {"X", CodeKnown, "x", "42", "Lake", "7", ""},        // customer rule, first group gallery
      {"HILLPW", CodeUnknown, "hillpw", "", "", "", ""},  // customer without a group gallery
      {"own", CodeKnown, "Own", "42", "Lake", "9", "Own"},  // gallery rule, case from the password
      {"orphan", CodeUnknown, "orphan", "", "", "", ""},    // gallery of an unknown customer
      {"nothing", CodeUnknown, "nothing", "", "", "", ""},
      {"", CodeUnchecked, "", "", "", "", ""},
  };
  QrCodeHdl h;
  FillHandler(h);
  for (const auto& c : cases) {
    auto t = Card(c.code);
    // Leftovers of an earlier match go in first. For "orphan" the state has to drop from CodeKnown
    // to CodeUnknown and "stale" has to become empty, so a field that QualifyThumbnail forgets to
    // reset shows up.
    t->mCustNo = "stale";
    t->mQrKnown = CodeKnown;
    QualifyThumbnail(h, *t);
    EXPECT_EQ(t->mQrKnown, c.state) << c.code.toStdString();
    // A matched code takes the spelling of the record's password, even if the card ends up
    // unknown: "HILLPW" turns into "hillpw" although Hill has no group gallery.
    EXPECT_EQ(t->mQrCode, c.code2);
    EXPECT_EQ(t->mCustNo, c.custNo);
    EXPECT_EQ(t->mCustLastName, c.last);
    EXPECT_EQ(t->mGalNo, c.galNo);
    EXPECT_EQ(t->mGalPassword, c.galPw);
  }
  // After a failed request nothing is held: codes stay, all unknown.
  QrCodeHdl empty;
  auto t = Card("Abc");
  QualifyThumbnail(empty, *t);
  EXPECT_EQ(t->mQrCode, "Abc");
  EXPECT_EQ(t->mQrKnown, CodeUnknown);
  EXPECT_FALSE(empty.Qualifyable());
}

// Lake and 42 are filled in for unknown and unchecked cards too, so their bare captions show that
// BuildHeadline goes by mQrKnown and not by whether a customer is present.
std::shared_ptr<Thumbnail> State(const QString& code, int32_t state, const QString& galNo = {},
                                 const QString& galPw = {}) {
  auto t = Card(code);
  t->mQrKnown = state;
  t->mGalNo = galNo;
  t->mGalPassword = galPw;
  t->mCustLastName = "Lake";
  t->mCustNo = "42";
  return t;
}

TEST(GroupHeadlines, SingleCardsByState) {
  struct Case {
    std::shared_ptr<Thumbnail> t;
    QString headline;
    QColor colour;
  };
  // An empty gallery password marks a group gallery, which brings the words GROUP IMAGES and the
  // blue band; a password of its own gives green.
  const Case cases[] = {
      {State("X", CodeKnown, "7", ""), "X - g7  GROUP IMAGES: Lake no. 42", QrCodeHdl::BlueBand()},
      {State("X", CodeKnown, "7", "X"), "X - g7  Lake no. 42", QrCodeHdl::GreenBand()},
      {State("X", CodeUnknown), "X", QrCodeHdl::RedBand()},
      {State("X", CodeUnchecked), "X", QrCodeHdl::GreyBand()},
  };
  for (const auto& c : cases) {
    QrCodeHdl h;
    QString headline = "junk";
    QColor colour;
    BuildHeadline(h, c.t, false, headline, colour);
    EXPECT_EQ(headline, c.headline);
    EXPECT_EQ(colour, c.colour) << c.headline.toStdString();
  }
  EXPECT_EQ(QrCodeHdl::GreyBand(), QColor(0xD0, 0xD0, 0xD0));
  EXPECT_EQ(QrCodeHdl::GreenBand(), QColor(0xD0, 0xDF, 0xD0));
  EXPECT_EQ(QrCodeHdl::BlueBand(), QColor(0xC0, 0xC0, 0xDF));
  EXPECT_EQ(QrCodeHdl::RedBand(), QColor(0xDF, 0xC0, 0xC0));
}

TEST(GroupHeadlines, RunsOfCards) {
  struct Case {
    std::vector<std::shared_ptr<Thumbnail>> run;
    QString headline;
    QColor colour;
  };
  // The strongest colour met so far wins, in the order red, blue, green, grey. In the first row A
  // sets blue, and neither B's green nor C's grey replaces it; in the second U turns the blue to
  // red and B cannot turn it back.
  const Case cases[] = {
      {{State("A", CodeKnown, "1", ""), State("B", CodeKnown, "2", "B"), State("C", CodeUnchecked)},
       "A-g1 (GROUP), B-g2, C",
       QrCodeHdl::BlueBand()},
      {{State("A", CodeKnown, "1", ""), State("U", CodeUnknown), State("B", CodeKnown, "2", "B")},
       "A-g1 (GROUP), U, B-g2",
       QrCodeHdl::RedBand()},
      {{State("U", CodeUnknown), State("A", CodeKnown, "1", "")}, "U, A-g1 (GROUP)", QrCodeHdl::RedBand()},
      {{State("B", CodeKnown, "2", "B"), State("C", CodeUnchecked)}, "B-g2, C", QrCodeHdl::GreenBand()},
      {{State("C", CodeUnchecked), State("D", CodeUnchecked)}, "C, D", QrCodeHdl::GreyBand()},
  };
  for (const auto& c : cases) {
    QrCodeHdl h;
    QString headline;
    QColor colour;
    bool continuing = false;
    for (const auto& t : c.run) {
      BuildHeadline(h, t, continuing, headline, colour);
      continuing = true;
    }
    EXPECT_EQ(headline, c.headline);
    EXPECT_EQ(colour, c.colour) << c.headline.toStdString();
  }
  // A photograph ends the run: the next card starts afresh.
  QrCodeHdl h;
  QString headline;
  QColor colour;
  BuildHeadline(h, State("A", CodeUnknown), false, headline, colour);
  // The codeless card comes with continuing set to true, yet it must still empty the headline and
  // reset the band to grey.
  BuildHeadline(h, Card(""), true, headline, colour);
  EXPECT_TRUE(headline.isEmpty());
  EXPECT_EQ(colour, QrCodeHdl::GreyBand());
  BuildHeadline(h, State("B", CodeUnchecked), false, headline, colour);
  EXPECT_EQ(headline, "B");
}

}  // namespace

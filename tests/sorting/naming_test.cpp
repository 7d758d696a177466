/*
 * Checks how a list of photos and cards becomes a plan of gallery folders with their file names.
 * MakeSortPlan works from records alone, so many cases need no files; the tests built on SortTest
 * take their records from thumbnails, and some go on to run the sort and look at the disk. A plan
 * is read through its galleries table, by code or by index, through badFolderNames, and through
 * counters of images that stay behind. Records and RecordsAfterSorts turn a short notation into
 * record lists for the larger tables.
 */
#include "sort_fixture.h"

#include "sorting/thumbnailmoverwords.h"

namespace SortTests {
namespace {

struct NameCase {
  const char* what;
  const char* code;
  // The customer and gallery fields below count only when this is CodeKnown; in the other rows
  // they are empty and not passed on.
  int state;
  const char* custNo;
  const char* lastName;
  const char* galNo;
  const char* galPassword;
  const char* parent;   // expected customer folder
  const char* gallery;  // expected gallery folder; nullptr = refused
};

// For a known code the gallery folder is "g" with the number, then "group" if the password is
// empty, then the code, joined by hyphens; parts without a value drop out. So 5, no password and C
// give g5-group-C, while N with a password but no number stays N. Numbers lose leading zeros: 017
// becomes 17. Separators and control characters in a code turn into underscores, so "../x" becomes
// the plain name .._x, but "." and ".." alone are refused.
const NameCase kNames[] = {
    {"group gallery of a known customer", "C", CodeKnown, "17", "Gro\u00DFer B\u00E4r", "5", "", "Grosser Baer-17",
     "g5-group-C"},
    {"individual gallery", "P8", CodeKnown, "17", "Gro\u00DFer B\u00E4r", "8", "pw", "Grosser Baer-17", "g8-P8"},
    {"gallery without a number", "N", CodeKnown, "4", "Lee", "", "pw", "Lee-4", "N"},
    {"empty last name", "E", CodeKnown, "9", "", "3", "", "-9", "g3-group-E"},
    {"last name of other characters only", "O", CodeKnown, "6", "\u00C5\u00C5", "2", "", "_-6", "g2-group-O"},
    {"number written anew from its value", "Z", CodeKnown, "017", "Ng", "05", "", "Ng-17", "g5-group-Z"},
    {"unknown code", "XYZ", CodeUnknown, "", "", "", "", "", "XYZ"},
    {"unchecked code", "QQ", CodeUnchecked, "", "", "", "", "", "QQ"},
    {"code with a parent step", "../x", CodeUnknown, "", "", "", "", "", ".._x"},
    {"absolute code", "/etc", CodeUnknown, "", "", "", "", "", "_etc"},
    {"code with a separator", "a/b", CodeUnknown, "", "", "", "", "", "a_b"},
    {"code with a backslash and a control character", "a\\b\tc", CodeUnknown, "", "", "", "", "", "a_b_c"},
    {"known code with a separator", "k/../k", CodeKnown, "3", "Ray", "", "", "Ray-3", "group-k_.._k"},
    {"code that is the parent folder", "..", CodeUnknown, "", "", "", "", "", nullptr},
    {"code that is the folder itself", ".", CodeUnchecked, "", "", "", "", "", nullptr},
    {"customer number that is a path", "H", CodeKnown, "../x", "Ray", "1", "", "", nullptr},
    {"gallery number that is no number", "G", CodeKnown, "2", "Ray", "1/..", "", "", nullptr},
};

class Naming : public SortTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Naming, FolderNamesComeFromTheRecordAsOneSafeComponent) {
  const NameCase c = GetParam();
  auto card = Add(QStringLiteral("card.jpg"), QString::fromUtf8(c.code));
  Add(QStringLiteral("photo.jpg"));
  if (c.state == CodeKnown)
    Known(card, QString::fromUtf8(c.custNo), QString::fromUtf8(c.lastName), QString::fromUtf8(c.galNo),
          QString::fromUtf8(c.galPassword));
  else
    card->mQrKnown = c.state;
  // SortRecordsFrom gives a function that reads the list; it is called here at once, because this
  // plan is made outside the mover.
  const SortPlan plan = MakeSortPlan(SortRecordsFrom(&thumbs)(), false);

  const GalFoldNam* g = plan.galleries.Find(QString::fromUtf8(c.code));
  if (!c.gallery) {
    EXPECT_FALSE(plan.badFolderNames.isEmpty());
    EXPECT_EQ(g, nullptr);
    // The sort stops before anything is moved, naming where the folder would have gone.
    Sort(false);
    EXPECT_FALSE(mover.IsRunning());
    ASSERT_EQ(testUi().texts().size(), 1);
    EXPECT_TRUE(testUi().texts().first().startsWith(ThumbnailMoverWords::ERR_BAD_FOLDER_NAME()));
    EXPECT_TRUE(testUi().texts().first().contains(" (" + hot + "/")) << Box().toStdString();
    EXPECT_TRUE(Tree(hot).isEmpty());
    ExpectInputRestored();
    return;
  }
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(plan.badFolderNames.isEmpty());
  EXPECT_EQ(g->parentFolderName, QString::fromUtf8(c.parent));
  EXPECT_EQ(g->galleryFolderName, QString::fromUtf8(c.gallery));

  // On disk the photo lands exactly there, inside the hot folder.
  Sort(false);
  const QString parent = QString::fromUtf8(c.parent);
  const QString where = (parent.isEmpty() ? QString() : parent + '/') + QString::fromUtf8(c.gallery) + "/photo.jpg";
  EXPECT_EQ(Tree(hot), QStringList{where}) << Box().toStdString();
  // Looks through the whole temporary folder, not just the hot one, so a photo that had climbed
  // out by way of its folder name would show up here.
  EXPECT_EQ(Tree(tmp.path()).filter(QStringLiteral("photo.jpg")), QStringList{"hot/" + where});
}

INSTANTIATE_TEST_SUITE_P(Cases, Naming, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SortTest, ARefusedNameIsShownWholeWhereItWouldHaveGone) {
  // A last name too long for a folder: the message names the folder as it
  // would have been made, in the hot folder, not the customer number alone.
  const QString last = QString(300, QLatin1Char('M'));
  Known(Add(QStringLiteral("card.jpg"), QStringLiteral("LONG")), QStringLiteral("42"), last, QStringLiteral("1"),
        QString());
  Add(QStringLiteral("photo.jpg"));
  Sort(false);
  EXPECT_EQ(testUi().texts(),
            QStringList{ThumbnailMoverWords::ERR_BAD_FOLDER_NAME() + DEOL() + " (" + hot + "/" + last + "-42)"});
  EXPECT_TRUE(Tree(hot).isEmpty());
  ExpectInputRestored();
}

TEST_F(SortTest, TableHoldsOneEntryPerCodeIgnoringCasePlusUnknownAndTheLaterRecordDecides) {
  auto a = Add(QStringLiteral("a.jpg"), QStringLiteral("abc"));
  Known(a, QStringLiteral("1"), QStringLiteral("Old"), QStringLiteral("1"), QString());
  auto b = Add(QStringLiteral("b.jpg"), QStringLiteral("ABC"));
  Known(b, QStringLiteral("2"), QStringLiteral("New"), QStringLiteral("4"), QStringLiteral("pw"));
  Add(QStringLiteral("c.jpg"), QStringLiteral("UNKNOWN"));
  const SortPlan plan = MakeSortPlan(SortRecordsFrom(&thumbs)(), false);
  // Three cards, two entries: abc and ABC fall together, and UNKNOWN joins the entry for images
  // without a card.
  ASSERT_EQ(plan.galleries.Count(), 2);
  const GalFoldNam* g = plan.galleries.Find(QStringLiteral("aBc"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->parentFolderName, QStringLiteral("New-2"));
  // Number, password and spelling come from the second record too: its password drops the "group"
  // part that the first one would have had.
  EXPECT_EQ(g->galleryFolderName, QStringLiteral("g4-ABC"));
  // The card reading "unknown" has no entry of its own.
  const GalFoldNam* u = plan.galleries.Find(QStringLiteral("unknown"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->galleryFolderName, QStringLiteral("unknown"));
  EXPECT_TRUE(u->parentFolderName.isEmpty());
}

// The worked example: a, X1, b, c, Y, Z, d, X2, e.
struct AssignCase {
  bool qrToo;
  std::map<QString, QStringList> lists;
};

class Assigning : public ::testing::TestWithParam<AssignCase> {};

TEST_P(Assigning, ImagesGoToEveryCodeOfTheRunBeforeThem) {
  // The plan alone, without a folder: files by name, cards by code.
  std::vector<SortRecord> records;
  // An empty code marks a photo. The photo a comes before the first card and goes to unknown; b
  // and c follow X1; Y and Z form a run, so d is listed under both; X2 carries x, which is X
  // again, so e joins b and c.
  for (const auto& [file, code] : std::vector<std::pair<const char*, const char*>>{
           {"a", ""}, {"X1", "X"}, {"b", ""}, {"c", ""}, {"Y", "Y"}, {"Z", "Z"}, {"d", ""},
           {"X2", "x"},  // codes compare without regard to case
           {"e", ""}}) {
    SortRecord r;
    r.file = file;
    r.code = QString::fromUtf8(code);
    records.push_back(r);
  }
  const SortPlan plan = MakeSortPlan(records, GetParam().qrToo);
  std::map<QString, QStringList> got;
  for (int i = 0; i < plan.galleries.Count(); ++i)
    got[plan.galleries.KeyAt(i).toUpper()] = plan.galleries.At(i).fileNames;
  EXPECT_EQ(got, GetParam().lists);
  EXPECT_TRUE(plan.badFolderNames.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExample, Assigning,
    ::testing::Values(AssignCase{false,
                                 {{"UNKNOWN", {"a"}}, {"X", {"b", "c", "e"}}, {"Y", {"d"}}, {"Z", {"d"}}}},
                      AssignCase{true,
                                 {{"UNKNOWN", {"a"}},
                                  {"X", {"X1", "b", "c", "X2", "e"}},
                                  {"Y", {"Y", "d"}},
                                  {"Z", {"Z", "d"}}}}),
    [](const auto& info) { return std::string(info.param.qrToo ? "yes" : "no"); });

// Records by a short notation: "X" a card of code X, "?" an unread card, "~"
// before a name an image right after one still in the hot folder, anything
// else a photo named so.
std::vector<SortRecord> Records(const QStringList& notation) {
  std::vector<SortRecord> out;
  for (QString n : notation) {
    SortRecord r;
    // The mark is taken off before the checks below, so "~B" is a card of code B, with the file
    // name B, that follows an image still out.
    r.cardAway = n.startsWith('~');
    if (r.cardAway) n = n.mid(1);
    r.cardUnread = n == QLatin1String("?");
    if (!r.cardUnread && n.at(0).isUpper()) r.code = n;
    r.file = (r.cardUnread ? QStringLiteral("unread") : n).toUtf8();
    out.push_back(r);
  }
  return out;
}

struct StayCase {
  const char* what;
  QStringList records;
  bool qrToo;
  std::map<QString, QStringList> lists;  // gallery -> its files
  // Images left in the input folder, by reason. An unread card counts itself and the photos after
  // it, up to the next readable card.
  int stayUnread, stayAway;
};

TEST(StayingImages, NoImageWhoseCardIsUnreadOrAwayGoesUnderTheCardBefore) {
  // In the first row p1 goes to A, the unread card and p2 stay, which makes 2, and B takes p3. Put
  // under A, p2 could land with the wrong customer. A readable card ends the waiting at once, as
  // in the last row, where ~B collects p2 and nothing stays. Where both reasons meet, the later
  // one counts: ~p1 is away, then "?" and p2 are unread.
  const StayCase cases[] = {
      {"unread card between two cards", {"A", "p1", "?", "p2", "B", "p3"}, false,
       {{"A", {"p1"}}, {"B", {"p3"}}, {"unknown", {}}}, 2, 0},
      {"the same, cards going along", {"A", "p1", "?", "p2", "B", "p3"}, true,
       {{"A", {"A", "p1"}}, {"B", {"B", "p3"}}, {"unknown", {}}}, 2, 0},
      {"unread card first", {"?", "p1", "A", "p2"}, false, {{"A", {"p2"}}, {"unknown", {}}}, 2, 0},
      {"a read card right after an unread one", {"A", "?", "B", "p1"}, false,
       {{"A", {}}, {"B", {"p1"}}, {"unknown", {}}}, 1, 0},
      {"photos after one still out", {"A", "p1", "~p2", "p3", "B", "p4"}, false,
       {{"A", {"p1"}}, {"B", {"p4"}}, {"unknown", {}}}, 0, 2},
      {"an unread card among them", {"A", "~p1", "?", "p2", "B"}, false, {{"A", {}}, {"B", {}}, {"unknown", {}}}, 2,
       1},
      {"a card right after one still out", {"A", "p1", "~B", "p2"}, false,
       {{"A", {"p1"}}, {"B", {"p2"}}, {"unknown", {}}}, 0, 0},
  };
  for (const StayCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SortPlan plan = MakeSortPlan(Records(c.records), c.qrToo);
    std::map<QString, QStringList> got;
    for (int i = 0; i < plan.galleries.Count(); ++i) got[plan.galleries.KeyAt(i)] = plan.galleries.At(i).fileNames;
    EXPECT_EQ(got, c.lists);
    EXPECT_EQ(plan.stayUnread, c.stayUnread);
    EXPECT_EQ(plan.stayAway, c.stayAway);
  }
}

// Records as above, and "^" before a name: right after an image an earlier
// sort took away; "!" an image that can't be read.
std::vector<SortRecord> RecordsAfterSorts(const QStringList& notation) {
  std::vector<SortRecord> out;
  for (QString n : notation) {
    // The "^" comes off first and the rest goes to Records, so "^B" is a card of code B with
    // afterSorted set.
    const bool after = n.startsWith('^');
    if (after) n = n.mid(1);
    const bool unreadable = n == QLatin1String("!");
    // A damaged image passes as "?", so cardUnread is set on it as well. The plan still counts it
    // under stayUnreadable and not under stayUnread.
    std::vector<SortRecord> one = Records({unreadable ? QStringLiteral("?") : n});
    one[0].afterSorted = after;
    one[0].unreadable = unreadable;
    if (unreadable) one[0].file = "damaged";
    out.push_back(one[0]);
  }
  return out;
}

TEST(StayingImages, OnlyCardsPhotographedOneAfterTheOtherFormARunAndNoImageGoesUnderACardBeforeADamagedOne) {
  struct Case {
    const char* what;
    QStringList records;
    std::map<QString, QStringList> lists;
    int stayUnread, stayUnreadable;
  };
  // In "A", "^B", "^C", "p1" each mark breaks the run of cards, so just C gets p1; with "C"
  // unmarked, B and C stay together and both get it. On a photo the mark changes nothing: "^p2"
  // remains with A. In the last row "!" and p1 count as unreadable, "?" and p2 as unread, two
  // each.
  const Case cases[] = {
      {"cards left behind by a sort", {"A", "^B", "^C", "p1"}, {{"A", {}}, {"B", {}}, {"C", {"p1"}}, {"unknown", {}}},
       0, 0},
      {"brothers and sisters", {"A", "B", "p1"}, {{"A", {"p1"}}, {"B", {"p1"}}, {"unknown", {}}}, 0, 0},
      {"brothers and sisters after a card left behind", {"A", "^B", "C", "p1"},
       {{"A", {}}, {"B", {"p1"}}, {"C", {"p1"}}, {"unknown", {}}}, 0, 0},
      {"a photo after images sorted keeps its card", {"A", "p1", "^p2", "B", "p3"},
       {{"A", {"p1", "p2"}}, {"B", {"p3"}}, {"unknown", {}}}, 0, 0},
      {"an image that can't be read", {"A", "p1", "!", "p2", "B", "p3"},
       {{"A", {"p1"}}, {"B", {"p3"}}, {"unknown", {}}}, 0, 2},
      {"it and an unread card", {"A", "!", "p1", "?", "p2", "B"}, {{"A", {}}, {"B", {}}, {"unknown", {}}}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SortPlan plan = MakeSortPlan(RecordsAfterSorts(c.records), false);
    std::map<QString, QStringList> got;
    for (int i = 0; i < plan.galleries.Count(); ++i) got[plan.galleries.KeyAt(i)] = plan.galleries.At(i).fileNames;
    EXPECT_EQ(got, c.lists);
    EXPECT_EQ(plan.stayUnread, c.stayUnread);
    EXPECT_EQ(plan.stayUnreadable, c.stayUnreadable);
    EXPECT_EQ(plan.stayAway, 0);
  }
}

TEST_F(SortTest, FileNamesCompareExactlyAndEachStandsOncePerFolder) {
  Add(QStringLiteral("K1.jpg"), QStringLiteral("K"));
  Add(QStringLiteral("K2.jpg"), QStringLiteral("K"));  // the same code twice in one run
  Add(QStringLiteral("IMG_1.JPG"));
  Add(QStringLiteral("img_1.jpg"));
  thumbs.push_back(GridMakeThumb(QString(), QStringLiteral("img_1.jpg")));  // a duplicated record
  const SortPlan plan = MakeSortPlan(SortRecordsFrom(&thumbs)(), false);
  // Names that differ only in case are two files, and both stay. The second record of img_1.jpg
  // adds nothing, nor does the second card K in the same run.
  EXPECT_EQ(plan.galleries.Find(QStringLiteral("K"))->fileNames,
            (QStringList{QStringLiteral("IMG_1.JPG"), QStringLiteral("img_1.jpg")}));
  EXPECT_TRUE(plan.galleries.Find(QStringLiteral("unknown"))->fileNames.isEmpty());
}

}  // namespace
}  // namespace SortTests

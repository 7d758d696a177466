// The grid's records on their own, with no window and no controller: what a
// move back reports puts records away and brings them back in their places,
// and the observers hear of every change of the selection and, once for each,
// of every change of the records with what it touched.
#include "grid/gridmodel.h"
#include "validation/codefacts.h"
#include "support/grid_fixtures.h"

#include <QSignalSpy>
#include <QStringList>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Records {
  GridModel model;
  explicit Records(const QStringList& names) {
    GridSetDefaultPrefs();  // the cells are placed as the preferences say
    for (const QString& n : names) {
      auto t = std::make_shared<Thumbnail>(128, 150);
      t->Caption = n;
      t->mFname = n.toUtf8();
      model.AddThumb(t);
    }
  }
  QStringList Names() const {
    QStringList out;
    for (const auto& t : model.Thumbs()) out << t->Caption;
    return out;
  }
};

QSet<QByteArray> Set(std::initializer_list<const char*> names) {
  QSet<QByteArray> s;
  for (const char* n : names) s.insert(n);
  return s;
}

TEST(GridRecords, WhatStaysOutLeavesAndComesBackInItsPlaceAsTheMoveBackSays) {
  Records r({"A", "B", "C", "D", "E"});
  // B and C (one after the other) and D stay in the hot folder.
  EXPECT_TRUE(r.model.ApplyMoveBack({}, Set({"B", "C", "D"})));
  EXPECT_EQ(r.Names(), (QStringList{"A", "E"}));
  EXPECT_EQ(r.model.KnownNames(), Set({"A", "B", "C", "D", "E"}));
  // C comes home before B: it stands where B stood, after A.
  EXPECT_TRUE(r.model.ApplyMoveBack(Set({"C"}), Set({"B", "D"})));
  EXPECT_EQ(r.Names(), (QStringList{"A", "C", "E"}));
  EXPECT_TRUE(r.model.ApplyMoveBack(Set({"B", "D"}), {}));
  EXPECT_EQ(r.Names(), (QStringList{"A", "B", "C", "D", "E"}));
}

TEST(GridRecords, ImagesTheMoveBackDoesNotNameStayWhereTheyAre) {
  Records r({"A", "B"});
  // A card that stayed in the input folder is in no journal: nobody says it moved.
  EXPECT_FALSE(r.model.ApplyMoveBack(Set({"X"}), Set({"Y"})));
  EXPECT_EQ(r.Names(), (QStringList{"A", "B"}));
}

TEST(GridRecords, ObserversHearOfEverySelectionChangeAndOfTheModelEmptied) {
  Records r({"A", "B", "C"});
  QSignalSpy selection(&r.model, &GridModel::selectionChanged);
  int cleared = 0;
  QObject::connect(&r.model, &GridModel::changed, [&cleared](const GridChange& c) {
    if (c.kind == GridChange::Kind::Cleared) ++cleared;
  });
  r.model.SetSelected(1);
  r.model.SetSelected(7);  // no such record: nothing changes
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(r.model.SelectedIndex(), 1);
  EXPECT_TRUE(r.model.RemoveSelected());  // deselects, then selects the neighbour
  EXPECT_EQ(selection.count(), 3);
  EXPECT_EQ(r.Names(), (QStringList{"A", "C"}));
  EXPECT_EQ(r.model.SelectedIndex(), 1);
  r.model.Clear();
  EXPECT_EQ(cleared, 1);
  EXPECT_TRUE(r.model.Thumbs().empty());
  EXPECT_FALSE(r.model.ThumbsAvailable());
  EXPECT_EQ(r.model.SelectedIndex(), -1);
}

using Kind = GridChange::Kind;

// Each method that changes records says so exactly once, with its kind and
// the rows it touched; a method that finds nothing to change says nothing.
TEST(GridRecords, EveryChangeIsToldOnceWithItsKindAndRows) {
  struct Case {
    const char* name;
    std::function<void(GridModel&)> op;
    std::vector<GridChange> want;
  };
  CodeFacts known;
  known.code = "C2";
  known.known = CodeKnown;
  known.custNo = "42";
  const auto marks = [](GridModel& m) {
    std::vector<GridModel::Marks> k(m.Thumbs().size());
    k[3].cardAway = true;
    m.SetMarks(k);
  };
  const Case cases[] = {
      {"append", [](GridModel& m) { m.AddThumb(std::make_shared<Thumbnail>(128, 150)); }, {{Kind::Appended, {5}}}},
      {"remove", [](GridModel& m) { m.SetSelected(2), m.RemoveSelected(); }, {{Kind::Removed, {2}}}},
      {"remove with nothing selected", [](GridModel& m) { m.RemoveSelected(); }, {}},
      {"undo", [](GridModel& m) { m.SetSelected(4), m.RemoveSelected(), m.UndoRemove(); },
       {{Kind::Removed, {4}}, {Kind::Inserted, {4}}}},
      {"undo with nothing removed", [](GridModel& m) { m.UndoRemove(); }, {}},
      {"move before", [](GridModel& m) { m.SetSelected(3), m.InsertBefore(1); }, {{Kind::Moved, {3, 1}}}},
      {"move behind", [](GridModel& m) { m.SetSelected(0), m.InsertBehind(2); }, {{Kind::Moved, {0, 2}}}},
      {"move onto itself", [](GridModel& m) { m.SetSelected(2), m.InsertBefore(2); }, {}},
      {"typed code", [](GridModel& m) { m.SetCode(1, "NEW"); }, {{Kind::Code, {1}}}},
      {"typed code outside the list", [](GridModel& m) { m.SetCode(9, "NEW"); }, {}},
      {"facts of one", [known](GridModel& m) { m.SetFacts(2, known); }, {{Kind::Facts, {2}}}},
      {"facts of all", [](GridModel& m) { m.SetAllFacts(std::vector<CodeFacts>(5)); },
       {{Kind::Facts, {0, 1, 2, 3, 4}}}},
      {"marks", marks, {{Kind::Marks, {0, 1, 2, 3, 4}}}},
      {"mark handed over", [](GridModel& m) { m.HandOverAfterSorted(0, 3); }, {{Kind::Marks, {0, 3}}}},
      {"loaded folder shown", [](GridModel& m) { m.ShowLoadedFolder(); }, {{Kind::Shown, {}}}},
      {"grid taken away", [](GridModel& m) { m.GridTakenAway(); }, {{Kind::Shown, {}}}},
      {"move back", [](GridModel& m) { m.ApplyMoveBack({}, Set({"B"})); }, {{Kind::MovedBack, {}}}},
      {"move back changing nothing", [](GridModel& m) { m.ApplyMoveBack({}, {}); }, {}},
      {"clear", [](GridModel& m) { m.Clear(); }, {{Kind::Cleared, {}}}},
  };
  for (const Case& c : cases) {
    Records r({"A", "B", "C", "D", "E"});
    std::vector<GridChange> heard;
    QObject::connect(&r.model, &GridModel::changed, [&heard](const GridChange& g) { heard.push_back(g); });
    c.op(r.model);
    ASSERT_EQ(heard.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].kind, c.want[i].kind) << c.name;
      EXPECT_EQ(heard[i].rows, c.want[i].rows) << c.name;
    }
  }
}

// What the change methods write is what the records then say.
TEST(GridRecords, TheChangeMethodsWriteWhatTheySay) {
  Records r({"A", "B", "C", "D"});
  CodeFacts f;
  f.code = "abc";
  f.known = CodeKnown;
  f.custNo = "42";
  f.custLastName = "Lake";
  f.galNo = "7";
  f.galPassword = "pw";
  r.model.SetFacts(1, f);
  const auto b = r.model.Thumb(1);
  EXPECT_EQ((QStringList{b->mQrCode, b->mCustNo, b->mCustLastName, b->mGalNo, b->mGalPassword}),
            (QStringList{"abc", "42", "Lake", "7", "pw"}));
  EXPECT_EQ(b->mQrKnown, CodeKnown);

  // The same code in other letters keeps what validation found; another drops it.
  r.model.SetCode(1, "ABC");
  EXPECT_EQ(b->mQrCode, "ABC");
  EXPECT_EQ(b->mCustNo, "42");
  r.model.SetCode(1, "xyz");
  EXPECT_EQ(b->mQrKnown, CodeUnchecked);
  EXPECT_TRUE(b->mCustNo.isEmpty() && b->mGalNo.isEmpty() && b->mGalPassword.isEmpty());

  std::vector<GridModel::Marks> marks(4);
  marks[2] = {true, true};
  r.model.SetMarks(marks);
  EXPECT_TRUE(r.model.Thumb(2)->mCardAway && r.model.Thumb(2)->mAfterSorted);
  EXPECT_FALSE(r.model.Thumb(3)->mCardAway || r.model.Thumb(3)->mAfterSorted);
  r.model.HandOverAfterSorted(3, 2);
  EXPECT_TRUE(r.model.Thumb(3)->mAfterSorted);
  EXPECT_FALSE(r.model.Thumb(2)->mAfterSorted);
  EXPECT_TRUE(r.model.Thumb(2)->mCardAway) << "only the mark of the sorted image passes";
}

}  // namespace

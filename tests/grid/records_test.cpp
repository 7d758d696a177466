// The grid's records on their own, with no window and no controller: what a
// move back reports puts records away and brings them back in their places,
// and the observers hear of every change of the selection.
#include "grid/gridmodel.h"
#include "support/grid_fixtures.h"

#include <QSignalSpy>
#include <QStringList>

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
  QSignalSpy cleared(&r.model, &GridModel::cleared);
  r.model.SetSelected(1);
  r.model.SetSelected(7);  // no such record: nothing changes
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(r.model.SelectedIndex(), 1);
  EXPECT_TRUE(r.model.RemoveSelected());  // deselects, then selects the neighbour
  EXPECT_EQ(selection.count(), 3);
  EXPECT_EQ(r.Names(), (QStringList{"A", "C"}));
  EXPECT_EQ(r.model.SelectedIndex(), 1);
  r.model.Clear();
  EXPECT_EQ(cleared.count(), 1);
  EXPECT_TRUE(r.model.Thumbs().empty());
  EXPECT_FALSE(r.model.ThumbsAvailable());
  EXPECT_EQ(r.model.SelectedIndex(), -1);
}

}  // namespace

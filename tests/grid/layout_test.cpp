#include "support/grid_fixtures.h"

#include "grid/thumbpainter.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> Lefts(const ThumbnailHdl& h) {
  std::vector<int> v;
  for (const auto& t : h.mThumbs) v.push_back(t->Left);
  return v;
}
std::vector<int> Tops(const ThumbnailHdl& h) {
  std::vector<int> v;
  for (const auto& t : h.mThumbs) v.push_back(t->Top);
  return v;
}

TEST(GridLayout, DefaultPreferencesFitFiveCellsIn670Pixels) {
  struct Case {
    int canvas;
    std::vector<int> lefts;
    std::vector<int> rows;  // Top divided by (H + rs)
  };
  const Case cases[] = {
      {670, {6, 140, 274, 408, 542, 6}, {0, 0, 0, 0, 0, 1}},
      {669, {6, 140, 274, 408, 6, 140}, {0, 0, 0, 0, 1, 1}},
      {134, {6, 6, 6, 6, 6, 6}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    GridRig rig(c.canvas, 400);
    rig.Add({"", "", "", "", "", ""});
    rig.hdl->PlaceThumbnails();
    EXPECT_EQ(Lefts(*rig.hdl), c.lefts) << c.canvas;
    const int rowStep = rig.hdl->mPainter->ThumbHeight() + 6;
    std::vector<int> rows;
    for (int top : Tops(*rig.hdl)) rows.push_back(top / rowStep);
    EXPECT_EQ(rows, c.rows) << c.canvas;
  }
}

}  // namespace

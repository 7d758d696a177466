/*
 * Exercises putting a QR card into a loaded grid, checking the records and the input folder side
 * by side. Each rig gets its own temporary folder, and one call to InsertQRThumbnail has to yield
 * a record, a selection and a JPEG that agree. The later tests cover matching against held
 * customer data, an empty grid and a code that cannot become a file name.
 */
#include "support/grid_fixtures.h"
#include "support/recording_seams.h"

#include "imaging/thumbnailcreator.h"
#include "validation/qrcodehdl.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder is deleted before the base rig's handler is destroyed, so handler teardown must not
// need it.
struct InsertRig : GridRig {
  QTemporaryDir dir;
  InsertRig() {
    hdl->Creator()->SetInputFolder(QFile::encodeName(dir.path()));
    hdl->Creator()->SetTarget(hdl.get());
  }
};

QStringList Codes(const ThumbnailHdl& h) {
  QStringList out;
  for (const auto& t : h.Records().Thumbs()) out << (t->mQrCode.isEmpty() ? QStringLiteral("-") : t->mQrCode);
  return out;
}

TEST(QrCardInsertion, NewCardTakesThePlaceOfTheSelection) {
  // The card's file is named after the image it goes before, so that the
  // folder's natural order keeps it there.
  struct Case {
    int selected;
    QStringList want;
    int wantSelected;
    QString file;
  };
  const Case cases[] = {
      {3, {"-", "-", "-", "card1", "-", "-"}, 3, "IMG_3-card1.jpg"},
      {-1, {"card1", "-", "-", "-", "-", "-"}, 0, "IMG_0-card1.jpg"},
  };
  for (const auto& c : cases) {
    InsertRig rig;
    rig.Add({"", "", "", "", ""});
    auto& h = *rig.hdl;
    if (c.selected >= 0) h.Records().SetSelected(c.selected);
    h.InsertQRThumbnail("card1");
    EXPECT_EQ(Codes(h), c.want);
    EXPECT_EQ(h.Records().SelectedIndex(), c.wantSelected);
    EXPECT_TRUE(h.Records().Thumbs()[size_t(c.wantSelected)]->Selected);
    EXPECT_EQ(h.Records().Thumbs()[size_t(c.wantSelected)]->mFname, c.file.toUtf8());
    EXPECT_TRUE(QDir(rig.dir.path()).exists(c.file));
    EXPECT_EQ(h.Records().Thumbs()[size_t(c.wantSelected)]->mQrKnown, CodeUnchecked)
        << "no server data held: the card stays unchecked";
  }
}

TEST(QrCardInsertion, QualifiedAtOnceWhenServerDataIsHeldAndEmptyListDoesNothing) {
  InsertRig rig;
  rig.Add({"", ""});
  auto& h = *rig.hdl;
  h.QrHandler()->AddCustRec(GridCust(1, 42, "lakepw", "Lake"));
  h.QrHandler()->AddGalRec(GridGal(2, 7, 1, ""));
  // The case differs on purpose: the card must still match and take over the customer record's
  // spelling.
  h.InsertQRThumbnail("LAKEPW");
  const auto& card = *h.Records().Thumbs()[0];
  EXPECT_EQ(card.mQrKnown, CodeKnown);
  EXPECT_EQ(card.mQrCode, "lakepw");
  EXPECT_EQ(card.mCustNo, "42");

  InsertRig empty;
  empty.hdl->InsertQRThumbnail("x");
  EXPECT_TRUE(empty.hdl->Records().Thumbs().empty());
  EXPECT_TRUE(QDir(empty.dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(QrCardInsertion, FailureShowsThePipelinesMessageAndChangesNothing) {
  InsertRig rig;
  rig.Add({"", ""});
  auto& h = *rig.hdl;
  // A selection other than the first record would reveal a reset to 0 or -1.
  h.Records().SetSelected(1);
  h.InsertQRThumbnail("../escape");  // not a file name of the input folder
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_EQ(h.Records().Thumbs().size(), 2u);
  EXPECT_EQ(h.Records().SelectedIndex(), 1);
}

}  // namespace

/*
 * Builds what the grid tests stand on: a filled preference dictionary, a pane bound to a recording
 * model, and records made by hand. A rig sets the default preferences before it creates model and
 * pane, and its records go straight into the model, from which the cell lookups read them back.
 * The preferences are global, so they outlive the rig.
 */
#include "support/grid_fixtures.h"

#include "grid/thumbpainter.h"
#include "grid/thumbscanvas.h"
#include "base/globals.h"
#include "base/sysprefshdl.h"

void GridSetPref(const QString& key, const QString& value) {
  if (!gPrefsDict) gPrefsDict = Dict::create();
  gPrefsDict->set(key, value);
}

// Keys without a default keep what an earlier test gave them.
void GridSetDefaultPrefs() {
  for (const auto& [k, v] : SysPrefsHdl::DefaultPrefs()) GridSetPref(QString::fromLatin1(k), QString::fromUtf8(v));
}

GridRig::GridRig(int canvasWidth, int canvasHeight) {
  GridSetDefaultPrefs();
  hdl = std::make_unique<RecordingThumbnailHdl>();
  pane = std::make_unique<Thumbspane>();
  pane->SetThumbnailHdl(hdl.get());
  SetCanvasSize(canvasWidth, canvasHeight);
}

GridRig::~GridRig() {
  // The pane refers to the model; it goes first.
  pane.reset();
  hdl.reset();
}

void GridRig::SetCanvasSize(int canvasWidth, int canvasHeight) {
  pane->resize(canvasWidth + 15, canvasHeight);
  // Set after the resize, so the canvas ends at exactly the size asked for whatever the resize did
  // to it.
  pane->Canvas()->setGeometry(0, 0, canvasWidth, canvasHeight);
}

std::shared_ptr<Thumbnail> GridMakeThumb(const QString& code, const QString& name) {
  // Lets a record be made without a rig; a thumb_size already set is kept.
  if (!gPrefsDict || !gPrefsDict->hasKey(QStringLiteral("thumb_size"))) GridSetDefaultPrefs();
  ThumbPainter p;
  auto t = std::make_shared<Thumbnail>(p.ThumbWidth(), p.ThumbHeight());
  t->Caption = name;
  t->mFname = name.toUtf8();
  t->mQrCode = code;
  QImage pic(120, 90, QImage::Format_RGB32);
  pic.fill(QColor(0x20, 0x80, 0x40));
  t->mPic = pic;
  return t;
}

void GridRig::Add(const QStringList& codes) { Add(codes, {}); }

void GridRig::Add(const QStringList& codes, const QList<int>& unreadCards) {
  for (int i = 0; i < codes.size(); ++i) {
    // Names count on from the records already there, while unreadCards counts from the start of
    // this call.
    const int n = static_cast<int>(hdl->Records().Thumbs().size());
    auto t = GridMakeThumb(codes[i], QStringLiteral("IMG_%1.jpg").arg(n));
    t->mCardUnread = unreadCards.contains(i);
    hdl->Records().AddThumb(std::move(t));
  }
}

QRect GridCell(const Thumbspane& pane, const Thumbnail& t) {
  if (!pane.Controller()) return QRect();
  const auto& thumbs = pane.Controller()->Records().Thumbs();
  // Matched by address, so records with equal codes stay apart.
  for (size_t i = 0; i < thumbs.size(); ++i)
    if (thumbs[i].get() == &t) return pane.Layout().Cell(static_cast<int32_t>(i));
  return QRect();
}

QRect GridCell(const Thumbspane& pane, const ConstThumbnailPtr& t) { return t ? GridCell(pane, *t) : QRect(); }

void GridSetFacts(GridModel& model, int row, const std::function<void(CodeFacts&)>& edit) {
  // edit works on a copy; the model learns of the change through SetFacts.
  CodeFacts f = FactsOf(*model.Thumb(row));
  edit(f);
  model.SetFacts(row, f);
}

CustRecPtr GridCust(int64_t id, int64_t no, const QString& password, const QString& lastname) {
  auto c = std::make_shared<CustRec>();
  c->id = id;
  c->no = no;
  c->password = password;
  c->lastname = lastname;
  return c;
}

GalRecPtr GridGal(int64_t id, int64_t no, int64_t custId, const QString& password) {
  auto g = std::make_shared<GalRec>();
  g->id = id;
  g->no = no;
  g->cust_id = custId;
  g->password = password;
  return g;
}

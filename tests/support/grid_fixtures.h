#pragma once
// Fixtures of the grid tests: the preferences the grid reads, a model bound
// to a pane of a chosen canvas size, and records made to order.

#include "grid/thumbfacts.h"
#include "grid/thumbnail.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbspane.h"
#include "support/app_standin.h"
#include "server/custrec.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Puts the grid's preference defaults into the preference dictionary (creating
// it when there is none), overwriting values earlier tests changed.
void GridSetDefaultPrefs();
void GridSetPref(const QString& key, const QString& value);

// A model with an application stand-in of its own that follows its facts,
// records the changes of the commands' states and holds the server flag.
class RecordingThumbnailHdl : public ThumbnailHdl {
public:
  RecordingThumbnailHdl() { stand.app().FollowGrid(this); }
  AppStandIn stand;
  QStringList& notes = stand.notes;  // "Name on" / "Name off"
  QByteArray inputFolder;

  QStringList NotesText() const { return notes; }
  void SetServerConfigured(bool on) { stand.SetServerConfigured(on); }

protected:
  QByteArray InputFolder() const override { return inputFolder; }
};

// A model bound to a pane whose canvas is canvasWidth x canvasHeight.
struct GridRig {
  explicit GridRig(int canvasWidth = 670, int canvasHeight = 400);
  ~GridRig();
  void SetCanvasSize(int canvasWidth, int canvasHeight);
  // Appends records: a non-empty code makes a QR card. Caption/mFname "IMG_<n>.jpg".
  void Add(const QStringList& codes);
  // The same, with the records at the rows unreadCards (of those added) marked
  // as cards no read could decode, as a load marks them.
  void Add(const QStringList& codes, const QList<int>& unreadCards);
  std::unique_ptr<RecordingThumbnailHdl> hdl;
  std::unique_ptr<Thumbspane> pane;
};

// Changes what validation found of the record at row (edit gets its facts now)
// through the model, as a validation would.
void GridSetFacts(GridModel& model, int row, const std::function<void(CodeFacts&)>& edit);

// Where pane's layout puts record t (found in the model pane shows); empty
// for a record it does not show.
QRect GridCell(const Thumbspane& pane, const ConstThumbnailPtr& t);
QRect GridCell(const Thumbspane& pane, const Thumbnail& t);

// A record of the default cell size with the given code and name.
std::shared_ptr<Thumbnail> GridMakeThumb(const QString& code, const QString& name);

// Server records made to order.
CustRecPtr GridCust(int64_t id, int64_t no, const QString& password, const QString& lastname);
GalRecPtr GridGal(int64_t id, int64_t no, int64_t custId, const QString& password);

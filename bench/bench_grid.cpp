// Grid benchmark: lays out and paints a grid of many records (a QR card every
// 20 images, a quarter of the cards unknown) and prints the time per pass:
//   - the layout's placing of every cell (after every change of the list and on resize),
//   - one paint of the visible part at the top and at the end of the grid,
//   - a hit test and a drop-position search at the end of the grid,
//   - the headline composition of a whole paint pass.
//
// Usage: bench_grid [record count, default 5000]

#include "grid/thumbnailhdl.h"
#include "grid/thumbpainter.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "base/globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>

namespace {

template <typename F>
double MsPerRun(int runs, F f) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < runs; ++i) f();
  return double(t.nsecsElapsed()) / 1e6 / runs;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;

  gPrefsDict = Dict::create();
  for (const auto& [k, v] : {std::pair{"thumb_size", "128"}, {"thumb_image_padding", "4"},
                             {"small_sfont_size", "10"}, {"sfont_size", "12"},
                             {"fname_max_letters", "20"}, {"headline_height", "32"},
                             {"col_space", "6"}, {"row_space", "6"}, {"mruInPath", ""}})
    gPrefsDict->set(QString::fromLatin1(k), QString::fromLatin1(v));

  ThumbnailHdl hdl;
  Thumbspane pane;
  pane.resize(1215, 800);
  pane.show();
  QApplication::processEvents();
  pane.SetThumbnailHdl(&hdl);
  QImage pic(120, 80, QImage::Format_RGB32);
  pic.fill(QColor(0x40, 0x80, 0x60));
  for (int i = 0; i < count; ++i) {
    auto t = std::make_shared<Thumbnail>(GridLayout::CellWidth(), GridLayout::CellHeight());
    t->Caption = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    t->mFname = t->Caption.toUtf8();
    t->mPic = pic;
    if (i % 20 == 0) {
      t->mQrCode = QStringLiteral("code%1").arg(i);
      t->mQrKnown = (i / 20) % 4 == 0 ? CodeUnknown : CodeKnown;
      t->mGalNo = QStringLiteral("7");
      t->mCustNo = QStringLiteral("42");
      t->mCustLastName = QStringLiteral("Lake");
    }
    hdl.Records().AddThumb(t);
  }
  hdl.Records().SetStructuredView(true);

  const double place = MsPerRun(20, [&] { pane.PlaceCells(); });
  pane.AdjustScrollBars();
  QImage canvas(pane.Canvas()->size(), QImage::Format_RGB32);
  auto paint = [&] {
    QPainter g(&canvas);
    pane.Canvas()->DrawThumbnails(g);
  };
  const double paintTop = MsPerRun(20, paint);
  pane.VScrollBar()->setValue(pane.VScrollBar()->maximum());
  const double paintEnd = MsPerRun(20, paint);
  const QRect last = pane.Layout().Cell(static_cast<int32_t>(hdl.Records().Thumbs().size()) - 1);
  const double hit = MsPerRun(200, [&] { (void)pane.Layout().HitTest(last.x() + 5, last.y() + 5); });
  GridLayout::DropTarget target;
  const QRect visible = pane.Canvas()->VisibleContent();
  const double drop = MsPerRun(200, [&] {
    target = pane.Layout().FindDropTarget(hdl.Records(), visible, last.x() + 5, last.y() + 5);
  });

  std::printf("records %d, canvas %dx%d, content height %d px\n", count, pane.Canvas()->width(),
              pane.Canvas()->height(), pane.Layout().RowsMaxHeight());
  std::printf("GridLayout::Place      %8.3f ms\n", place);
  std::printf("paint, top of grid     %8.3f ms\n", paintTop);
  std::printf("paint, end of grid     %8.3f ms\n", paintEnd);
  std::printf("HitTest (last)         %8.4f ms\n", hit);
  std::printf("FindDropTarget (end)   %8.4f ms\n", drop);
  return 0;
}

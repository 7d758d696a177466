#include "support/grid_fixtures.h"
#include "support/imaging_fixtures.h"
#include "support/recording_seams.h"

#include "base/globals.h"
#include "grid/zoomwindow.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <Magick++.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Runs the event loop until done() or a generous limit (a hang, not a timing check).
template <typename F>
bool SpinUntil(F done) {
  QDeadlineTimer limit(20000);
  while (!done()) {
    if (limit.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

TEST(EnlargedView, PictureSizesForTheModes) {
  struct Case {
    int w, h, cw, ch;
    QSize complete, filling;
  };
  const Case cases[] = {
      {4000, 3000, 600, 366, QSize(488, 366), QSize(600, 450)},
      {3000, 4000, 600, 366, QSize(274, 366), QSize(600, 800)},
      {300, 100, 600, 366, QSize(600, 200), QSize(1098, 366)},  // small images are enlarged
      {4000, 3000, 0, 366, QSize(), QSize()},                   // no canvas size yet: no picture
      // The canvas's own proportions, at sizes where a quotient in floating
      // point falls a hair short: the picture still covers the canvas exactly.
      {1760, 1100, 800, 500, QSize(800, 500), QSize(800, 500)},
      {6000, 4000, 600, 366, QSize(549, 366), QSize(600, 400)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomWindow::CompleteSize(c.w, c.h, c.cw, c.ch), c.complete) << c.w << "x" << c.h;
    EXPECT_EQ(ZoomWindow::FillSize(c.w, c.h, c.cw, c.ch), c.filling) << c.w << "x" << c.h;
  }
}

// A load that waits until the test lets it go and records what it was asked for.
struct GatedLoads {
  std::mutex m;
  QStringList asked;
  std::atomic<bool> open{false};
  std::atomic<int> running{0};

  ZoomWindow::LoadFunction fn() {
    return [this](const ZoomWindow::LoadRequest& req) {
      {
        std::lock_guard<std::mutex> lock(m);
        asked << QString::fromUtf8(req.fname);
      }
      ++running;
      while (!open.load()) QThread::msleep(1);
      --running;
      ZoomWindow::LoadResult r;
      r.img = std::make_shared<Magick::Image>(Magick::Geometry(40, 30), Magick::Color("red"));
      r.ok = true;
      return r;
    };
  }
  QStringList Asked() {
    std::lock_guard<std::mutex> lock(m);
    return asked;
  }
};

TEST(EnlargedView, RequestsDuringALoadCollapseIntoTheLastOne) {
  GridSetDefaultPrefs();
  ZoomWindow w(nullptr);
  GatedLoads loads;
  w.SetLoadFunction(loads.fn());

  w.Load("/f", "A.jpg");
  ASSERT_TRUE(SpinUntil([&] { return loads.running.load() == 1; }));
  w.Load("/f", "B.jpg");
  w.Load("/f", "C.jpg");
  EXPECT_TRUE(w.Loading());
  loads.open = true;
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));

  EXPECT_EQ(loads.Asked(), (QStringList{"A.jpg", "C.jpg"}));
  EXPECT_EQ(w.ShownFile(), "C.jpg");
  EXPECT_TRUE(w.HasImage());
  // "filling" in the 600 x 366 canvas: a 40 x 30 image becomes 600 x 450.
  EXPECT_EQ(w.DisplayPic().size(), QSize(600, 450));
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST(EnlargedView, UnloadDuringALoadShowsNothingAfterwards) {
  GridSetDefaultPrefs();
  ZoomWindow w(nullptr);
  GatedLoads loads;
  w.SetLoadFunction(loads.fn());
  w.Load("/f", "A.jpg");
  ASSERT_TRUE(SpinUntil([&] { return loads.running.load() == 1; }));
  w.Unload();
  loads.open = true;
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  EXPECT_FALSE(w.HasImage());
  EXPECT_TRUE(w.DisplayPic().isNull());
  EXPECT_EQ(loads.Asked(), QStringList{"A.jpg"}) << "no request is pending after the unload";
}

TEST(EnlargedView, RealFilesAllModesAndOneErrorBoxForAnUnreadableFile) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  ASSERT_FALSE(ImagingFixtures::WriteFile(dir.path(), "wide.jpg",
                                          ImagingFixtures::Jpeg(ImagingFixtures::Photo(400, 300)))
                   .isEmpty());
  ASSERT_FALSE(ImagingFixtures::WriteFile(dir.path(), "broken.jpg", "not a jpeg").isEmpty());
  // Stored sideways: EXIF orientation 6 ("Right top") is shown upright, 300 wide and 400 high.
  ASSERT_FALSE(ImagingFixtures::WriteFile(dir.path(), "turned.jpg",
                                          ImagingFixtures::Jpeg(ImagingFixtures::Photo(400, 300), 6))
                   .isEmpty());

  ZoomWindow w(nullptr);
  w.Load(QFile::encodeName(dir.path()), "wide.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  ASSERT_TRUE(w.HasImage());
  EXPECT_EQ(w.DisplayPic().size(), QSize(600, 450));

  w.zoomTypeBtn_Action(1);
  EXPECT_EQ(w.Viewing(), "complete");
  EXPECT_EQ(w.DisplayPic().size(), QSize(488, 366));
  EXPECT_TRUE(w.ZoomTypeButton(1)->isChecked());
  EXPECT_FALSE(w.ZoomTypeButton(2)->isChecked());

  w.zoomTypeBtn_Action(0);
  EXPECT_EQ(w.DisplayPic().size(), QSize(400, 300));
  EXPECT_EQ(w.HScrollBar()->maximum(), 0);
  EXPECT_TRUE(w.One2One());

  w.zoomTypeBtn_Action(1);
  w.Load(QFile::encodeName(dir.path()), "turned.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  EXPECT_EQ(w.DisplayPic().size(), QSize(274, 366));

  w.Load(QFile::encodeName(dir.path()), "broken.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].error);
  EXPECT_TRUE(testUi().boxes[0].text.contains("broken.jpg"));
  EXPECT_FALSE(w.HasImage());

  // Afterwards the next request loads normally.
  w.Load(QFile::encodeName(dir.path()), "wide.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  EXPECT_TRUE(w.HasImage());
  EXPECT_EQ(testUi().boxes.size(), 1u);
}

// An image that can't be loaded is named with what became of it, in words:
// no name of the program's own steps reaches the box.
TEST(EnlargedView, AnImageThatCantBeLoadedIsSaidGoneOrDamagedInWords) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  ASSERT_FALSE(ImagingFixtures::WriteFile(dir.path(), "cut.jpg", "\xff\xd8 not a whole jpeg").isEmpty());
  struct Row {
    const char* file;
    QString why;
  };
  const Row rows[] = {{"cut.jpg", ZoomWords::WHY_IMAGE_DAMAGED()}, {"gone.jpg", ZoomWords::WHY_IMAGE_GONE()}};
  ZoomWindow w(nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    testUi().clear();
    w.Load(QFile::encodeName(dir.path()), r.file);
    ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
    ASSERT_EQ(testUi().boxes.size(), 1u);
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(r.file));
    EXPECT_EQ(testUi().boxes[0].text, QStringLiteral("An Image can\u2019t be loaded.") + DEOL() + QStringLiteral("(") +
                                          r.why.arg(path) + QStringLiteral(")"));
    for (const char* inner : {"GMImage", "open as", "fi = nil", "pic size"})
      EXPECT_FALSE(testUi().boxes[0].text.contains(QLatin1String(inner))) << inner;
  }
}

TEST(EnlargedView, OneToOneScrollRangesAndWheel) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  ImagingFixtures::WriteFile(dir.path(), "big.jpg",
                             ImagingFixtures::Jpeg(ImagingFixtures::Photo(1000, 800)));
  ZoomWindow w(nullptr);
  w.show();
  w.zoomTypeBtn_Action(0);
  w.Load(QFile::encodeName(dir.path()), "big.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  // Ranges against the whole canvas (600 x 366), centred after the load.
  EXPECT_EQ(w.HScrollBar()->maximum(), 400);
  EXPECT_EQ(w.VScrollBar()->maximum(), 434);
  EXPECT_EQ(w.HScrollBar()->value(), 200);
  EXPECT_EQ(w.VScrollBar()->value(), 217);
  EXPECT_TRUE(w.VScrollBar()->isVisible());

  EXPECT_TRUE(w.HandleMouseWheel(0, 30, false));
  EXPECT_EQ(w.VScrollBar()->value(), 247);
  // A notch towards the user moves the picture up by 60 px, over the canvas
  // and over either bar alike (the bars take no steps of their own).
  for (QWidget* target : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.VScrollBar()),
                          static_cast<QWidget*>(w.HScrollBar())}) {
    const int before = w.VScrollBar()->value();
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    EXPECT_EQ(w.VScrollBar()->value(), before + 60);
  }
  w.VScrollBar()->setValue(247);
  EXPECT_TRUE(w.HandleMouseWheel(-500, -500, true));
  EXPECT_EQ(w.HScrollBar()->value(), 0);
  EXPECT_EQ(w.VScrollBar()->value(), 0);

  // In the other modes the wheel is left to others.
  w.zoomTypeBtn_Action(2);
  EXPECT_FALSE(w.VScrollBar()->isVisible());
  EXPECT_FALSE(w.HandleMouseWheel(0, 30, false));
}

TEST(EnlargedView, ResizeRemakesThePictureAndCloseOnlyHides) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  ImagingFixtures::WriteFile(dir.path(), "a.jpg", ImagingFixtures::Jpeg(ImagingFixtures::Photo(400, 300)));
  ZoomWindow w(nullptr);
  w.show();
  w.zoomTypeBtn_Action(1);
  w.Load(QFile::encodeName(dir.path()), "a.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  EXPECT_EQ(w.DisplayPic().size(), QSize(488, 366));
  w.resize(900, 634);  // canvas 900 x 600
  QCoreApplication::processEvents();
  EXPECT_EQ(w.DisplayPic().size(), QSize(800, 600));

  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.HasImage()) << "hidden, not closed: the image stays";
  w.show();
  EXPECT_EQ(w.DisplayPic().size(), QSize(800, 600));
}

TEST(EnlargedView, ArrowKeysMoveTheGridSelection) {
  GridRig rig;
  rig.Add({"", "", ""});
  auto& h = *rig.hdl;
  ZoomWindow w(&h);
  EXPECT_EQ(h.GetZoomWindow(), &w);
  h.Records().SetSelected(1);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&w, &right);
  EXPECT_EQ(h.Records().SelectedIndex(), 2);
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(&w, &left);
  QApplication::sendEvent(&w, &left);
  EXPECT_EQ(h.Records().SelectedIndex(), 0);
  QKeyEvent other(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(&w, &other);
  EXPECT_EQ(h.Records().SelectedIndex(), 0);
}


// ------------------------------------------------------------ decoding for the view, read-ahead

TEST(EnlargedView, FitModesDecodeReducedAndOneToOneHasItsLimit) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  ImagingFixtures::WriteFile(dir.path(), "big.jpg", ImagingFixtures::Jpeg(ImagingFixtures::Photo(3000, 2000)));
  ZoomWindow w(nullptr);
  w.show();
  w.zoomTypeBtn_Action(1);
  w.Load(folder, "big.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  // Shown 549 x 366: the decoder stops at the DCT scale just above (1/4).
  EXPECT_EQ(w.DisplayPic().size(), QSize(549, 366));
  EXPECT_EQ(w.DecodedSize(), QSize(750, 500));

  // 1:1 needs every pixel: read again in full.
  w.zoomTypeBtn_Action(0);
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  EXPECT_EQ(w.DisplayPic().size(), QSize(3000, 2000));
  EXPECT_EQ(w.DecodedSize(), QSize(3000, 2000));
  w.zoomTypeBtn_Action(2);  // from the whole image: made at once
  EXPECT_FALSE(w.Loading());
  EXPECT_EQ(w.DisplayPic().size(), QSize(600, 400));

  // Beyond the pixel limit 1:1 is refused with a message; the view stays.
  const int64_t limit = w.MaxOne2OnePixels();
  EXPECT_EQ(limit, 50LL * 1000 * 1000);
  w.SetMaxOne2OnePixels(5 * 1000 * 1000);
  w.zoomTypeBtn_Action(0);
  ASSERT_EQ(testUi().boxes.size(), 1u);
  EXPECT_TRUE(testUi().boxes[0].text.contains(QStringLiteral("3000 \u00d7 2000"))) << testUi().boxes[0].text.toStdString();
  EXPECT_EQ(w.Viewing(), "filling");
  EXPECT_TRUE(w.ZoomTypeButton(2)->isChecked());
  EXPECT_EQ(w.DisplayPic().size(), QSize(600, 400));
  // A load asked for at 1:1 is refused the same way, without decoding the image whole.
  w.SetMaxOne2OnePixels(limit);
  w.zoomTypeBtn_Action(0);
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  w.SetMaxOne2OnePixels(5 * 1000 * 1000);
  w.Load(folder, "big.jpg");
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  w.SetMaxOne2OnePixels(limit);
  ASSERT_EQ(testUi().boxes.size(), 2u);
  EXPECT_TRUE(testUi().boxes[1].text.contains(QStringLiteral("3000 \u00d7 2000")));
  EXPECT_FALSE(w.HasImage());
}

TEST(EnlargedView, NeighboursReadAheadAreShownAtOnce) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  for (int i = 0; i < 4; ++i)  // the rig's records are IMG_0 to IMG_3
    ImagingFixtures::WriteFile(dir.path(), QStringLiteral("IMG_%1.jpg").arg(i),
                               ImagingFixtures::Jpeg(ImagingFixtures::Photo(1200, 800, QString(), unsigned(i + 1)), i == 1 ? 6 : 0));
  GridRig rig;
  rig.Add({"", "", "", ""});
  auto& h = *rig.hdl;
  h.inputFolder = QFile::encodeName(dir.path());
  ZoomWindow w(&h);
  w.show();
  h.Records().SetSelected(0);
  h.ShowZoom();
  // Shown, and the next two read ahead (there is no previous one).
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading() && w.CachedCount() == 2; }));

  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&w, &right);
  // On the canvas at once: no job ran, no event was processed in between.
  EXPECT_EQ(w.ShownFile(), "IMG_1.jpg");
  EXPECT_FALSE(w.Loading());
  ZoomWindow::LoadRequest req;
  req.folder = QFile::encodeName(dir.path());
  req.fname = "IMG_1.jpg";
  req.mode = w.Viewing();
  req.cw = 600;  // the canvas of a window of its first size
  req.ch = 366;
  const ZoomWindow::LoadResult plain = ZoomWindow::LoadImageFile(req);
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(w.DisplayPic(), plain.pic);  // the same picture a load makes, turned upright

  // Without reading ahead the same step waits for a load.
  ASSERT_TRUE(SpinUntil([&] { return w.CachedCount() == 3; }));  // IMG_0, IMG_2 and IMG_3 now
  w.SetReadAhead(false);
  QApplication::sendEvent(&w, &right);
  EXPECT_EQ(w.ShownFile(), "IMG_2.jpg");
  EXPECT_FALSE(w.Loading()) << "IMG_2 was read ahead before the switch";
  QApplication::sendEvent(&w, &right);
  EXPECT_EQ(w.ShownFile(), "IMG_3.jpg");
  EXPECT_TRUE(w.Loading());
  ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
  EXPECT_FALSE(w.DisplayPic().isNull());
  EXPECT_TRUE(testUi().boxes.empty());
}

// Loads that return at once, except reads of one name: the first waits for
// `first`, any later one for `later`.
struct OneSlowName {
  QByteArray slow;
  std::mutex m;
  std::map<QByteArray, int> calls;
  std::atomic<bool> first{false}, later{false};
  std::atomic<int> waiting{0};

  ZoomWindow::LoadFunction fn() {
    return [this](const ZoomWindow::LoadRequest& req) {
      int n;
      {
        std::lock_guard<std::mutex> lock(m);
        n = ++calls[req.fname];
      }
      if (req.fname == slow) {
        std::atomic<bool>& gate = n == 1 ? first : later;
        ++waiting;
        while (!gate.load()) QThread::msleep(1);
        --waiting;
      }
      ZoomWindow::LoadResult r;
      r.img = std::make_shared<Magick::Image>(Magick::Geometry(40, 30), Magick::Color("red"));
      r.pic = QImage(40, 30, QImage::Format_RGB32);
      r.ok = true;
      return r;
    };
  }
  int Calls(const QByteArray& name) {
    std::lock_guard<std::mutex> lock(m);
    return calls[name];
  }
  void OpenAll() { first = later = true; }
};

struct ReadAheadRig {
  GridRig rig;
  std::unique_ptr<ZoomWindow> w;
  OneSlowName loads;
  ReadAheadRig() {
    GridSetDefaultPrefs();
    rig.Add({"", "", "", "", ""});  // IMG_0 to IMG_4
    rig.hdl->inputFolder = "/f";
    loads.slow = "IMG_2.jpg";
    w = std::make_unique<ZoomWindow>(rig.hdl.get());
    w->SetLoadFunction(loads.fn());
    w->show();
    rig.hdl->Records().SetSelected(0);
    rig.hdl->ShowZoom();
  }
  ~ReadAheadRig() {
    loads.OpenAll();
    SpinUntil([&] { return loads.waiting.load() == 0; });
    w.reset();
  }
  void Right() {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &right);
  }
};

TEST(EnlargedView, AStepKeepsTheReadAheadOfTheNewNeighbours) {
  ReadAheadRig r;
  // IMG_0 shown; IMG_1 read ahead, IMG_2 still being read.
  ASSERT_TRUE(SpinUntil([&] { return !r.w->Loading() && r.w->CachedCount() == 1 && r.loads.waiting.load() == 1; }));
  r.Right();
  EXPECT_EQ(r.w->ShownFile(), "IMG_1.jpg");
  EXPECT_FALSE(r.w->Loading());
  r.loads.first = true;
  // IMG_2 arrives from the read under way; then IMG_0 and IMG_3 are read.
  ASSERT_TRUE(SpinUntil([&] { return r.w->CachedCount() == 3; }));
  EXPECT_EQ(r.loads.Calls("IMG_2.jpg"), 1) << "the read of the new next image was thrown away";
  r.Right();
  EXPECT_EQ(r.w->ShownFile(), "IMG_2.jpg");
  EXPECT_FALSE(r.w->Loading());
  EXPECT_TRUE(testUi().boxes.empty());
}

TEST(EnlargedView, AnImageSteppedToWhileReadAheadIsShownWhenThatReadEnds) {
  ReadAheadRig r;
  ASSERT_TRUE(SpinUntil([&] { return !r.w->Loading() && r.w->CachedCount() == 1 && r.loads.waiting.load() == 1; }));
  r.Right();
  r.Right();  // onto IMG_2 before its read ahead has ended: a load of its own starts and waits
  EXPECT_EQ(r.w->ShownFile(), "IMG_2.jpg");
  ASSERT_TRUE(SpinUntil([&] { return r.loads.waiting.load() == 2; }));
  EXPECT_TRUE(r.w->Loading());
  r.loads.first = true;
  ASSERT_TRUE(SpinUntil([&] { return !r.w->Loading(); })) << "the picture read ahead was not shown";
  EXPECT_EQ(r.w->ShownFile(), "IMG_2.jpg");
  EXPECT_FALSE(r.w->DisplayPic().isNull());
  r.loads.later = true;
  ASSERT_TRUE(SpinUntil([&] { return r.loads.waiting.load() == 0; }));
  QApplication::processEvents();
  EXPECT_EQ(r.w->ShownFile(), "IMG_2.jpg");
  EXPECT_FALSE(r.w->Loading());
  EXPECT_TRUE(testUi().boxes.empty());
}

}  // namespace

namespace {

TEST(EnlargedView, SelectedImageRemovedDuringALoad) {
  struct Case {
    int records;
    int selected;
    QStringList asked;  // what the loader was asked for, in order
    bool shown;         // an image is shown at the end
  };
  const Case cases[] = {
      {3, 1, {"IMG_1.jpg", "IMG_2.jpg"}, true},  // IMG_2 moves up into the selection
      {3, 2, {"IMG_2.jpg", "IMG_1.jpg"}, true},  // the last one: the new last is shown
      {1, 0, {"IMG_0.jpg"}, false},              // the only one: the view stays empty
  };
  for (const auto& c : cases) {
    GridRig rig;
    rig.Add(QStringList(c.records, QString()));
    auto& h = *rig.hdl;
    h.inputFolder = "/f";
    ZoomWindow w(&h);
    GatedLoads loads;
    w.SetLoadFunction(loads.fn());
    h.Records().SetSelected(c.selected);
    h.ShowZoom();
    ASSERT_TRUE(SpinUntil([&] { return loads.running.load() == 1; }));
    h.RemoveSelected();
    loads.open = true;
    ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
    EXPECT_EQ(loads.Asked(), c.asked);
    EXPECT_EQ(w.HasImage(), c.shown);
    if (c.shown) EXPECT_EQ(w.ShownFile(), c.asked.last().toUtf8());
    EXPECT_TRUE(testUi().boxes.empty());
  }
}

TEST(EnlargedView, HidingOrClosingDuringALoad) {
  GridSetDefaultPrefs();
  struct Case {
    bool quitting;  // the close request comes while the application quits
    bool shown;     // an image is there at the end
  };
  // Hidden while loading: the image arrives in the hidden window. Closed while
  // the application quits: the load is cancelled and the request waiting
  // behind it never starts.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    AppStandIn stand;
    if (c.quitting) stand.app().PrepareQuit();
    ZoomWindow w(nullptr);
    w.show();
    GatedLoads loads;
    w.SetLoadFunction(loads.fn());
    w.Load("/f", "A.jpg");
    ASSERT_TRUE(SpinUntil([&] { return loads.running.load() == 1; }));
    w.Load("/f", "B.jpg");
    w.close();
    EXPECT_FALSE(w.isVisible());
    loads.open = true;
    ASSERT_TRUE(SpinUntil([&] { return !w.Loading(); }));
    EXPECT_EQ(loads.Asked(), (c.quitting ? QStringList{"A.jpg"} : QStringList{"A.jpg", "B.jpg"}));
    EXPECT_EQ(w.HasImage(), c.shown) << c.quitting;
    if (c.shown) EXPECT_EQ(w.ShownFile(), "B.jpg");
  }
  {
    // Destroyed in the middle of a load: the worker is waited for, nothing is delivered.
    GatedLoads loads;
    auto w = std::make_unique<ZoomWindow>(nullptr);
    w->SetLoadFunction(loads.fn());
    w->Load("/f", "A.jpg");
    ASSERT_TRUE(SpinUntil([&] { return loads.running.load() == 1; }));
    // The gate opens a moment after the release has begun, so that the
    // release has to wait for the worker (a fixed delay on the other thread:
    // the release has no point to wait on from outside).
    std::thread opener([&] {
      QThread::msleep(50);
      loads.open = true;
    });
    w.reset();
    opener.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(testUi().boxes.empty());
  }
}

TEST(EnlargedView, ASupersededLoadStopsBeforeMakingItsPicture) {
  GridSetDefaultPrefs();
  QTemporaryDir dir;
  ImagingFixtures::WriteFile(dir.path(), "a.jpg", ImagingFixtures::Jpeg(ImagingFixtures::Photo(400, 300)));
  ZoomWindow::LoadRequest req;
  req.folder = QFile::encodeName(dir.path());
  req.fname = "a.jpg";
  req.mode = "filling";
  req.cw = 600;
  req.ch = 366;
  ZoomWindow::LoadResult done = ZoomWindow::LoadImageFile(req);
  EXPECT_TRUE(done.ok);
  EXPECT_EQ(done.pic.size(), QSize(600, 450));
  req.cancelled = [] { return true; };
  ZoomWindow::LoadResult dropped = ZoomWindow::LoadImageFile(req);
  EXPECT_FALSE(dropped.ok);
  EXPECT_TRUE(dropped.pic.isNull());
}

}  // namespace

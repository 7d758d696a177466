// The enlarged view's load on its worker, apart from the window.

#include "grid/zoomloader.h"
#include "base/globals.h"
#include "support/recording_seams.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// RunLoad must catch whatever the load function throws and return a failed result without an
// image: a runtime_error is logged with its own text, bad_alloc in fixed words, and even a thrown
// int gets a line.
TEST(ZoomLoad, ALoadThatThrowsFailsAndTheLogSaysWhatItMet) {
  SetLoggingEnabled(true);
  const struct {
    std::function<void()> fail;
    QString cause;
  } cases[] = {
      {[] { throw std::runtime_error("the disk went away"); }, QStringLiteral("the disk went away")},
      {[] { throw std::bad_alloc(); }, QStringLiteral("out of memory")},
      {[] { throw 7; }, QStringLiteral("an exception of unknown kind")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause.toStdString());
    // The whole list is compared below, so a line left by the previous case would fail this one.
    testLog().lines.clear();
    ZoomWindow::LoadRequest req;
    req.fname = "IMG_7.jpg";
    const ZoomWindow::LoadResult r = ZoomPics::RunLoad(
        [&](const ZoomWindow::LoadRequest&) -> ZoomWindow::LoadResult {
          c.fail();
          return {};
        },
        req);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.img);
    EXPECT_EQ(testLog().lines, QStringList{QStringLiteral("Enlarged view: loading IMG_7.jpg failed: ") + c.cause});
  }
}

}  // namespace

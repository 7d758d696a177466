// The end of a move back as the photographer meets it: its summary, and the
// move-back command following the images still out. What it came to is
// settled before (EndMoveBack), by the journal's own unit.
#include "sorting/thumbnailmover.h"

#include "imaging/jobview.h"
#include "base/seams.h"

void ThumbnailMover::ShowMoveBackSummary(const QString& msg, bool allBack, const QString& notRemoved, int out,
                                         const QString& details) {
  // The files go into a scrolling list under the headlines, so that the box
  // fits on the screen however many there are.
  // No message: the summary was shown already, as a question.
  if (!msg.isEmpty()) {
    if (details.isEmpty())
      JobViews::Tell(msg, allBack ? JobViews::Box::Note : JobViews::Box::Error);
    else
      Seams::ui().detailsBox(msg, details, !allBack);
  }
  if (!notRemoved.isEmpty()) JobViews::Tell(notRemoved);
  // Images still out keep their way back: the button stays, with how many.
  if (mOnWayBack) mOnWayBack(out > 0 ? WayBack::Kept : WayBack::Gone);
  if (mOnMovedBack) mOnMovedBack(mLastMoveBack);
}

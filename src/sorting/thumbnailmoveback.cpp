// The end of a move back as the photographer meets it: its summary, and the
// move-back command following the images still out. What it came to is
// settled before (EndMoveBack), by the journal's own unit.
#include "sorting/thumbnailmover.h"


void ThumbnailMover::ShowMoveBackSummary(const MoveBackReport& report) {
  // The side words it: headlines in the box, the files in a scrolling list
  // under them; nothing more when it asked about changed files already.
  Side().MovedBack(report);
  const int out = report.summary.out;
  // Images still out keep their way back: the button stays, with how many.
  if (mOnWayBack) mOnWayBack(out > 0 ? WayBack::Kept : WayBack::Gone);
  if (mOnMovedBack) mOnMovedBack(mLastMoveBack);
}

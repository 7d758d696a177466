#pragma once
// Where a picture reduced for loading may hold a QR symbol too small for its
// finder patterns to show: a card held up in a group shot has 6-9 pixels a
// module in a 45 MP file and under one in the reduced picture, where its
// finders are a few grey pixels. What still shows is the symbol as a whole:
// a compact patch in which neighbouring pixels differ strongly (modules dark
// and light about a pixel each), on light, even paper, a few pixels of it on
// every side. Nothing here reads or even finds a symbol: the spots are the
// parts of the file worth decoding at full size for the finder search.

#include "imaging/qrsymbols.h"

#include <QRectF>

#include <vector>

namespace QrSpots {

struct Spot {
  QRectF box;          // the patch with its paper, in the picture's pixels
  double score = 0;    // the higher, the more like a small symbol
  // Its paper only part of the ring about it (a card turned far away shows
  // a strip of it beside the symbol, the ground beyond).
  bool narrowPaper = false;
  int cells = 0;  // the patch's cells
};

// The spots of pic, most like a small symbol first, at most most of them
// and one more where one of those stands among others (print or a grid
// beside a card may take a place from it), then the likeliest of those
// whose paper is narrow, if any, and the two largest of the patches of a
// symbol's size (more cells than print's words and a grid's squares make),
// those among others counted for less, where they are none of those.
// fileScale is the file's pixels a pixel of pic: patches whose modules would
// be too few of the file's pixels to read, or so many of pic's that its
// finder search sees them itself, are left out.
std::vector<Spot> Find(const QrSymbols::Grey& pic, double fileScale, int most);

}  // namespace QrSpots

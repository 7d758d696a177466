#pragma once
// Finds where a picture holds QR symbols without decoding them: the three
// finder patterns of each symbol (dark, light, dark squares of 7, 5 and 3
// modules), and, for a symbol so found, how far its fixed parts (timing
// patterns, format information, dark module) agree with those of a real QR
// symbol. A reader that found no code asks here whether there was one at all
// and where to look closer. Nothing here ever yields a code.

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace QrSymbols {

// 8-bit luminance, one byte a pixel, rows stride bytes apart.
struct Grey {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  uint8_t at(int x, int y) const { return data[size_t(y) * size_t(stride) + size_t(x)]; }
};

// A symbol found by its finder patterns: their centres in picture
// coordinates and the module size they show.
struct Candidate {
  QPointF topLeft, topRight, bottomLeft;  // finder centres as the symbol reads
  double module = 0;                       // pixels per module
  int dimension = 0;                       // modules per side (21, 25, ...)
  // The symbol with its quiet zone (four modules), as the finders span it.
  QRectF Bounds(double quietModules = 4) const;
};

// Symbols whose three finder patterns the picture shows, most convincing
// first; at most maxCandidates. Finder patterns smaller than about one pixel
// a module, or larger than a quarter of the picture, are not looked for.
std::vector<Candidate> Locate(const Grey& pic, int maxCandidates = 6);

// What the fixed parts of a located symbol show.
struct Structure {
  int timingModules = 0;  // modules of both timing patterns
  int timingWrong = 0;    // of those, how many do not alternate as they must
  int formatErrors = 15;  // bit errors of the better format copy against the nearest valid format
  bool darkModule = false;
  int dimension = 0;      // the dimension the symbol read best with
};
// Samples the fixed parts of c in pic (for each dimension near c's estimate
// and both ways the symbol may face) and gives the best reading.
Structure Inspect(const Grey& pic, const Candidate& c);
// True when the fixed parts leave no reasonable doubt that this is a QR
// symbol: random modules between three finder-like marks pass about once in
// a thousand.
bool IsQrSymbol(const Structure& s);

}  // namespace QrSymbols
